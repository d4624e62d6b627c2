// chart_preview: writes PNGs of both chart styles and both dialogs' result
// areas, drawn from a run of each program with its dialog's defaults, for a
// person to look at.
//
//   chart_preview [FOLDER]     (default: the working directory)
//
// Writes, in FOLDER:
//   lumisk_chart.png   Lumisk's output chart after a run of model one: 600 rows
//                      of the output, the CAR fit and the CARMA fit
//   korvane_chart.png  Korvane's AIC curve after a run of AIC阶次递推
//   lumisk_dialog.png, korvane_dialog.png
//                      the pictures of those runs that `lumisk --run --png`
//                      and `korvane --run --png` write: the panes and the
//                      chart where the dialogs' templates put them
// The runs are the programs' own (KorvaneRun; PressWhiteNoise, PressMSequence
// and RunEstimation) in a temporary folder, which is removed afterwards: only
// the four pictures reach FOLDER.

#include <filesystem>
#include <iostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "korvane.h"
#include "korvane_png.h"
#include "korvane_template.h"
#include "lumisk.h"
#include "lumisk_png.h"
#include "lumisk_template.h"
#include "message_sink.h"
#include "result_picture.h"
#include "testing/temp_dir.h"
#include "text.h"

namespace {

namespace fs = std::filesystem;
using sysid::ToOutputText;

constexpr const char* kUsage = "usage: chart_preview [FOLDER]\n";

// A run's messages go to standard error.
class ErrorSink : public sysid::MessageSink {
 public:
  void Show(std::string_view utf8_text) override {
    std::cerr << "chart_preview: " << ToOutputText(utf8_text) << '\n';
  }
};

bool Written(const fs::path& file, bool written) {
  if (!written) std::cerr << "chart_preview: cannot write " << file.string() << '\n';
  return written;
}

bool PreviewKorvane(const fs::path& run_dir, const fs::path& folder, ErrorSink& sink) {
  using namespace sysid::korvane;
  const KorvaneRunOutcome outcome = KorvaneRun(run_dir, KorvaneFields{}, sink);
  if (!outcome.result || !outcome.result->completed) {
    if (outcome.result) sink.Show("Korvane: " + outcome.result->problem);
    return false;
  }
  const KorvaneResult& result = *outcome.result;
  bool ok = true;
  const std::string problem = WriteKorvanePng(result, folder / "korvane_dialog.png");
  if (!problem.empty()) ok = Written(folder / "korvane_dialog.png", false);
  const sysid::gui::ResultPicture curve{
      {}, static_cast<int>(result.curve.size()), sysid::gui::ChartTableOf(result.curve), 1};
  ok &= Written(folder / "korvane_chart.png",
                sysid::gui::WriteChartPicture(folder / "korvane_chart.png", kKorvaneTemplate,
                                              kKorvaneResultArea, curve));
  return ok;
}

bool PreviewLumisk(const fs::path& run_dir, const fs::path& folder, ErrorSink& sink) {
  using namespace sysid::lumisk;
  LumiskFields fields;  // the dialog's defaults: model one
  if (!PressWhiteNoise(run_dir, fields, sink) || !PressMSequence(run_dir, fields, sink)) {
    return false;
  }
  const EstimationResult result = RunEstimation(run_dir, fields, sink);
  if (result.outcome != RunOutcome::kPresented) {
    if (!result.end_reason.empty()) sink.Show("Lumisk: " + result.end_reason);
    return false;
  }
  bool ok = true;
  const std::string problem =
      WriteRunPicture(result.panes, result.chart, result.length, folder / "lumisk_dialog.png");
  if (!problem.empty()) ok = Written(folder / "lumisk_dialog.png", false);
  const sysid::gui::ResultPicture outputs{
      {}, result.length, sysid::gui::ChartTableOf(result.chart), kSeries};
  ok &= Written(folder / "lumisk_chart.png",
                sysid::gui::WriteChartPicture(folder / "lumisk_chart.png", kLumiskTemplate,
                                              kLumiskResultArea, outputs));
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) {
    std::cout << kUsage;
    return 0;
  }
  if (args.size() > 1) {
    std::cerr << kUsage;
    return 2;
  }
  const fs::path folder = args.empty() ? fs::path(".") : fs::path(args[0]);
  std::error_code error;
  if (!fs::is_directory(folder, error)) {
    std::cerr << "chart_preview: " << folder.string() << " is not a folder\n" << kUsage;
    return 1;
  }
  try {
    (void)sysid::EncodingFromEnvironment();  // an unknown setting fails before anything is run
    sysid::gui::EnsureOffscreenApplication();
    // Each run in a folder of its own, removed with the run's files at the end.
    const sysid::testing::TempDir korvane_run, lumisk_run;
    ErrorSink sink;
    bool ok = PreviewKorvane(korvane_run.path(), folder, sink);
    ok &= PreviewLumisk(lumisk_run.path(), folder, sink);
    return ok ? 0 : 1;
  } catch (const std::runtime_error& e) {  // an encoding setting, a temporary folder
    std::cerr << "chart_preview: " << e.what() << '\n';
    return 1;
  }
}
