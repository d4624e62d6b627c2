// File: fit.h
//
// sysid-fit: the suite's estimators, order tests and validation on a record
// of anybody's data (fit_data.h, fit_model.h). A run reads and checks the
// whole record first, fits the model on the estimation part (streamed, never
// held whole), judges it on the validation part (held: its input, output,
// simulated and predicted output and prediction errors), and only then
// writes into --out: summary.txt (what it prints, in the encoding setting),
// fit.json, validation.csv (and trajectory.csv for a recursive method,
// orders.csv for a search), the figures through the suite's figure tool
// where it is there, and fit.html; the JSON, the tables and the page in UTF-8.

#ifndef SYSID_TOOLS_FIT_FIT_H_
#define SYSID_TOOLS_FIT_FIT_H_

#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "command_line.h"
#include "fit_data.h"
#include "fit_model.h"
#include "judgement.h"
#include "residual_tests.h"

namespace sysid::fit {

// The validation samples at least: the residual tests look 25 lags deep.
inline constexpr int kMinValidationSamples = kResidualLags + 5;

// What the command line asks for.
struct FitRequest {
  DataSource source;
  std::filesystem::path validation_file;  // empty: the last part of the record
  double validate_fraction = 0.3;
  double sample_time = 1.0;
  FitSettings settings;
  bool search = false;
  Criterion criterion = Criterion::kAic;
  int max_order = 5;
  std::filesystem::path out;
  bool figures = true;
};

// A finished fit, everything the outputs show.
struct FitRun {
  FitRequest request;
  RecordShape shape;
  std::int64_t estimation_samples = 0, validation_samples = 0;
  std::optional<OrderSearch> search;
  Estimate estimate;
  EquationErrorPlant model;
  std::vector<double> validation_input, validation_output, simulated, predicted, prediction_errors;
  double fit_simulated = 0.0, fit_predicted = 0.0;
  CorrelationTest autocorrelation, cross_correlation;
  PortmanteauTest ljung_box;
  bool white = false;
  std::vector<double> step;
  std::vector<FrequencyPoint> frequency;  // omega in radians per sample
};

// The grammar of sysid-fit's command line.
[[nodiscard]] const Grammar& FitGrammar();

// The request of a parsed command line; a CommandLineValueError or
// CommandLineUsageError for flags that do not go together.
[[nodiscard]] FitRequest RequestOf(const CommandLine& line);

// Reads, checks, fits and judges; a RunError or FitRefusal (the message
// naming the file) when the data cannot give the model asked for.
[[nodiscard]] FitRun ComputeFit(const FitRequest& request);

// The summary printed (UTF-8).
[[nodiscard]] std::string SummaryText(const FitRun& run);
// fit.json.
[[nodiscard]] std::string FitJson(const FitRun& run);
// The page fit.html, its figures those of `figures` (file names in
// figures/, each with its caption); `figures_note` says why there are none.
struct PageFigure {
  std::string file, caption;
};
[[nodiscard]] std::string FitPage(const FitRun& run, const std::vector<PageFigure>& figures,
                                  const std::string& figures_note);

// The whole program: exit status 0, 1 (bad data or value) or 2 (usage).
int RunFit(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace sysid::fit

#endif  // SYSID_TOOLS_FIT_FIT_H_
