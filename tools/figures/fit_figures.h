// File: fit_figures.h
//
// The figures of a sysid-fit folder (tools/fit): from its fit.json, the
// model on the validation part (validation.csv, its first
// kFitCompareSamples samples), the residual tests, the step response and the
// Bode diagram, drawn as the judged models' figures are; the recursive
// estimates over time (trajectory.csv) and the order search's criterion
// (orders.csv) where the fit has them. Each is FOLDER/figures/fit-<what>.
#ifndef SYSID_TOOLS_FIGURES_FIT_FIGURES_H_
#define SYSID_TOOLS_FIGURES_FIT_FIGURES_H_

#include <filesystem>

#include "program_figures.h"

namespace sysid::figures {

// The samples of the validation part that the compare plot shows at most.
inline constexpr int kFitCompareSamples = 1000;

[[nodiscard]] ProgramFigures BuildFitFigures(const std::filesystem::path& folder);

}  // namespace sysid::figures

#endif  // SYSID_TOOLS_FIGURES_FIT_FIGURES_H_
