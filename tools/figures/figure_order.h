// File: figure_order.h
//
// The kinds of figure that come first in a program's section of the report,
// in their order: how a judged model is read in identification, the compare
// plot on the validation record, the residuals' correlations, the step
// response, the Bode diagram. The figure tool names those figures
// "<stem>-<kind>"; every other figure of a program (its estimates, its
// criteria, its own pictures) follows them. Plain C++, so that the report
// orders the figures by the same table without the figure tool's libraries.
#ifndef SYSID_TOOLS_FIGURES_FIGURE_ORDER_H_
#define SYSID_TOOLS_FIGURES_FIGURE_ORDER_H_

#include <array>
#include <cstddef>
#include <string_view>

namespace sysid::figures {

inline constexpr std::string_view kCompareKind = "compare";
inline constexpr std::string_view kResidualsKind = "residuals";
inline constexpr std::string_view kResidualAutocorrelationKind = "residual-acf";
inline constexpr std::string_view kStepKind = "step";
inline constexpr std::string_view kBodeMagnitudeKind = "bode-magnitude";
inline constexpr std::string_view kBodePhaseKind = "bode-phase";

inline constexpr std::array<std::string_view, 6> kLeadingFigureKinds = {
    kCompareKind, kResidualsKind, kResidualAutocorrelationKind, kStepKind, kBodeMagnitudeKind, kBodePhaseKind};

// The place of the figure file `file` ("figures/dumarel-compare.png") among a
// program's figures: the index of its kind in kLeadingFigureKinds, or the
// table's size for any other figure.
[[nodiscard]] constexpr std::size_t FigureRank(std::string_view file) {
  const std::size_t slash = file.find_last_of('/');
  if (slash != std::string_view::npos) file.remove_prefix(slash + 1);
  const std::size_t dot = file.find_last_of('.');
  if (dot != std::string_view::npos) file.remove_suffix(file.size() - dot);
  for (std::size_t i = 0; i < kLeadingFigureKinds.size(); ++i) {
    const std::string_view kind = kLeadingFigureKinds[i];
    if (file.size() > kind.size() && file.ends_with(kind) && file[file.size() - kind.size() - 1] == '-') return i;
  }
  return kLeadingFigureKinds.size();
}

}  // namespace sysid::figures

#endif  // SYSID_TOOLS_FIGURES_FIGURE_ORDER_H_
