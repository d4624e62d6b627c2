// chart_preview: writes PNGs of both chart styles with data like the dialogs'
// own, for a person to look at.
//
//   chart_preview [FOLDER]     (default: the working directory)
//
// Writes, in FOLDER:
//   lumisk_chart.png   Lumisk's output chart, 600 samples of model one in
//                      three columns: the output y(k) and two one-step
//                      predictions of it from the true plant, the second with
//                      the noise terms, both 0 in their first ten rows
//   korvane_chart.png  Korvane's AIC curve, AIC(1) .. AIC(6) of a recursion
//                      that stops at order 6
//   lumisk_dialog.png, korvane_dialog.png
//                      the three text panes and the chart of each dialog at
//                      their template positions and sizes
// Inputs are the suite's own generators: the M-sequence of register length 10
// from position 103 and 600 values of white noise, mean 0, variance 0.1.

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>

#include "dialog_units.h"
#include "render.h"
#include "result_picture.h"
#include "static_graph.h"
#include "signal_generators.h"

namespace {

using sysid::gui::ChartTable;
using sysid::gui::DialogSizeToPixels;
using sysid::gui::StaticGraph;

constexpr int kSamples = 600;

// Chart units of Lumisk: ten per unit of output, truncated toward zero.
int ChartValue(double value) { return static_cast<int>(10 * value); }

ChartTable LumiskTable() {
  const std::vector<int> m = sysid::MSequenceValues(10);
  const std::vector<double> e = sysid::WhiteNoiseValues(kSamples, 0.0, 0.1);
  std::vector<double> u(kSamples), y(kSamples, 0.0);
  for (int k = 0; k < kSamples; ++k) u[k] = m[k + 103];
  const auto at = [](const std::vector<double>& v, int k) { return k >= 0 ? v[k] : 0.0; };
  auto table = std::make_shared<int[]>(3 * kSamples);
  for (int k = 0; k < kSamples; ++k) {
    // y(k) = 1.5 y(k-1) - 0.7 y(k-2) + u(k-1) + 0.5 u(k-2) + e(k) - e(k-1) + 0.2 e(k-2)
    const double plant = 1.5 * at(y, k - 1) - 0.7 * at(y, k - 2) + at(u, k - 1) + 0.5 * at(u, k - 2);
    const double colour = -at(e, k - 1) + 0.2 * at(e, k - 2);
    y[k] = plant + e[k] + colour;
    table[3 * k] = ChartValue(y[k]);
    if (k >= 10) {
      table[3 * k + 1] = ChartValue(plant);
      table[3 * k + 2] = ChartValue(plant + colour);
    }
  }
  return table;
}

ChartTable KorvaneTable() {
  // Mean squared residuals J(n)/s of orders 1 .. 6 for s = 590 equations:
  // AIC(n) = s log10(J(n)/s) + 4n + s falls to order 5 and rises at 6.
  const double s = 590;
  const double mean_square[] = {0.9, 0.35, 0.16, 0.11, 0.0985, 0.0984};
  auto table = std::make_shared<int[]>(6);
  for (int n = 1; n <= 6; ++n) {
    const double aic = s * std::log10(mean_square[n - 1]) + 4 * n + s;
    table[n - 1] = static_cast<int>(aic * 20000);
  }
  return table;
}

bool Write(const std::filesystem::path& file, bool written) {
  if (!written) std::fprintf(stderr, "chart_preview: cannot write %s\n", file.string().c_str());
  return written;
}

}  // namespace

int main(int argc, char** argv) {
  sysid::gui::UseOffscreenPlatformUnlessSet();
  QApplication app(argc, argv);
  const std::filesystem::path dir = argc > 1 ? argv[1] : ".";
  const sysid::gui::DialogBaseUnits base = sysid::gui::BaseUnitsOf(sysid::gui::DialogFont());

  const sysid::gui::ResultLayout lumisk{{444, 315},
                                       {{{150, 14, 91, 129}, {248, 14, 91, 129}, {346, 14, 91, 129}}},
                                       {7, 146, 430, 162},
                                       {}};
  // Korvane's template gives the controls only: the picture ends 7 units past
  // the rightmost and the lowest of them.
  const sysid::gui::ResultLayout korvane{{419, 320},
                                        {{{149, 17, 86, 131}, {237, 17, 86, 131}, {325, 17, 86, 131}}},
                                        {7, 152, 405, 161},
                                        {}};
  const char* const lumisk_texts[3] = {
      "a1=-1.500\na2=0.700\nb1=1.000\nb2=0.500\nc1=-1.000\nc2=0.200\n",
      "a1=-1.497312\na2=0.698170\nb1=1.003561\nb2=0.497926\nc1=-0.981204\nc2=0.187415\n",
      "a1: 0.002688\na2: 0.001830\nb1: 0.003561\nb2: 0.002074\nc1: 0.018796\nc2: 0.012585\n"};
  const char* const korvane_texts[3] = {
      "模型参数：\na1=-1.185\na2=0.814\na3=-0.518\na4=0.349\na5=-0.117\nb1=1.080\nb2=-0.745\n"
      "b3=0.475\nb4=-0.253\nb5=0.123",
      "辨识参数：\na1=-1.180411\na2=0.806522\na3=-0.512970\na4=0.351208\na5=-0.119655\n"
      "b1=1.081094\nb2=-0.740285\nb3=0.471836\nb4=-0.250117\nb5=0.124702",
      "辨识误差：\na1=0.004589\na2=0.007478\na3=0.005030\na4=0.002208\na5=0.002655\n"
      "b1=0.001094\nb2=0.004715\nb3=0.003164\nb4=0.002883\nb5=0.001702"};

  StaticGraph lumisk_chart(sysid::gui::kLumiskChart);
  lumisk_chart.SetData(kSamples, LumiskTable(), 3, 1);
  StaticGraph korvane_chart(sysid::gui::kKorvaneChart);
  korvane_chart.SetData(6, KorvaneTable(), 1, 1);

  bool ok = true;
  ok &= Write(dir / "lumisk_chart.png",
              sysid::gui::RenderToPng(lumisk_chart, DialogSizeToPixels(lumisk.chart.size(), base),
                                      dir / "lumisk_chart.png"));
  ok &= Write(dir / "korvane_chart.png",
              sysid::gui::RenderToPng(korvane_chart, DialogSizeToPixels(korvane.chart.size(), base),
                                      dir / "korvane_chart.png"));
  ok &= Write(dir / "lumisk_dialog.png",
              sysid::gui::WriteResultPicture(
                  dir / "lumisk_dialog.png", lumisk, sysid::gui::kLumiskChart,
                  {{lumisk_texts[0], lumisk_texts[1], lumisk_texts[2]}, kSamples, LumiskTable(), 3}));
  ok &= Write(dir / "korvane_dialog.png",
              sysid::gui::WriteResultPicture(
                  dir / "korvane_dialog.png", korvane, sysid::gui::kKorvaneChart,
                  {{korvane_texts[0], korvane_texts[1], korvane_texts[2]}, 6, KorvaneTable(), 1}));
  return ok ? 0 : 1;
}
