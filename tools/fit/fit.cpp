/*
 * Fits a dynamic model to a recorded input and output, judges it on samples kept apart from the
 * fit, and writes the results into a folder. RunFit hands the arguments to the grammar, RequestOf
 * turns the parsed line into a request, and ComputeFit checks the record, estimates and judges
 * before Run touches the output folder. The estimation samples are streamed from the source again
 * for each pass, while the validation samples are held in memory. Run then writes the tables,
 * starts the separate figure tool on that folder and builds the HTML page last, since the page
 * needs to know which figures exist. Faults in the data travel as RunError until Run turns them
 * into command-line errors.
 */
#include "fit.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cmath>
#include <complex>
#include <cstdio>
#include <memory>
#include <numbers>
#include <ostream>
#include <system_error>

#include "run_error.h"
#include "text.h"
#include "text_file.h"
#include "validation.h"

// POSIX leaves the declaration of environ to the program; DrawFigures copies the list for the
// child process.
extern char** environ;

namespace sysid::fit {
namespace {

// The powers of q follow --nk: with nk = 1 and nb = 2, B is b1 q^-1 + b2 q^-2, and with nk = 3 it
// is b1 q^-3 + b2 q^-4.
const char* const kDescription =
    "Identifies a model of your own record: ARX by least squares, recursive least\n"
    "squares with a forgetting factor, a sliding window or recursive instrumental\n"
    "variables; ARMAX by recursive or one-shot extended least squares. The model is\n"
    "A(q) y(t) = B(q) u(t) + C(q) e(t) with A = 1 + a1 q^-1 + ... + a_na q^-na,\n"
    "B = b1 q^-nk + ... + b_nb q^-(nk+nb-1) and C = 1 + c1 q^-1 + ... + c_nc q^-nc\n"
    "(C = 1 for ARX).\n"
    "It is fitted on the first part of the record and judged on the last (or on\n"
    "--validation FILE): simulated and one-step predicted output with their fit,\n"
    "the residual tests, and the estimates with their standard errors.\n"
    "\n"
    "DATA is a text file of one sample a line, its columns separated by white space,\n"
    "commas or semicolons, with or without a header line of names (a line starting\n"
    "with # is a comment). Or give the suite's two signal files, --input-file and\n"
    "--output-file, instead of DATA.\n";

// The file names repeat those that Run and WriteTables use, so an output added or renamed there
// has to be changed here too.
const char* const kEpilogue =
    "Into --out (default: DATA's name without its extension, and -fit, in the working\n"
    "folder) it writes summary.txt (what it prints), fit.json, validation.csv,\n"
    "trajectory.csv (recursive methods), orders.csv (--orders auto), the figures\n"
    "(figures/, drawn by sysid-figures where it is installed) and fit.html.\n"
    "\n"
    "Exit status: 0 done; 1 a fault in the data (one line FILE:LINE:COLUMN: what is\n"
    "wrong), a record too short for the model, an input that does not excite it, an\n"
    "ill-conditioned problem or a value out of range, and nothing is written; 2 for\n"
    "a bad command line.\n";

// RequestOf casts the number of the chosen word straight to the enum, so the order of the names
// must be that of the enumerators of Method. The same holds for CriterionWords and Criterion.
std::vector<std::string> MethodWords() { return {std::begin(kMethodNames), std::end(kMethodNames)}; }
std::vector<std::string> CriterionWords() { return {std::begin(kCriterionNames), std::end(kCriterionNames)}; }

std::string Name(const std::filesystem::path& path) { return path.string(); }

// The smallest record length that leaves `estimation` samples to fit and
// `validation` to judge when the last `fraction` of it validates.
std::int64_t ShortestRecord(std::int64_t estimation, std::int64_t validation, double fraction) {
  // Rounds the validation part exactly as ComputeFit does, so that the length named in the error
  // message is one that ComputeFit accepts. For 20 to fit, 10 to judge and a fraction of 0.3, n =
  // 30 and 31 give only 9 validation samples; n = 32 gives 9.6, rounded to 10, leaves 22 to fit
  // and is returned. The fraction must lie strictly between 0 and 1: both parts then grow with n
  // and the loop ends.
  for (std::int64_t n = estimation + validation;; ++n) {
    const std::int64_t v = std::llround(fraction * static_cast<double>(n));
    if (n - v >= estimation && v >= validation) return n;
  }
}

// The estimation samples that the orders and the method need at least.
std::int64_t EstimationNeeded(const FitRequest& r, const Orders& o) {
  // Starts from a floor of 2p + 1 samples beyond FirstRow() for p parameters; the cases below can
  // only raise it.
  const int p = o.Parameters();
  std::int64_t needed = o.FirstRow() + 2 * p + 1;
  if (r.settings.method == Method::kWindow) needed = std::max<std::int64_t>(needed, o.FirstRow() + r.settings.window + 1);
  // The one-shot method is charged for a long auxiliary order of at least 10. With na = nb = 2, nc
  // = 1 and nk = 1 the order is max(10, 3) = 10, and the need is 10 + 1 + 40 + 1 = 52 samples.
  if (r.settings.method == Method::kEls) {
    const int order = std::max(10, std::max(o.na, o.nb) + o.nc);
    needed = std::max<std::int64_t>(needed, std::max(order, o.nk + order - 1) + o.nc + 4 * order + 1);
  }
  // A search has to be able to fit its widest candidate. With max_order = 5 and nk = 1 that takes
  // 5 + 20 + 1 = 26 samples, whatever na and nb hold before the search.
  if (r.search) needed = std::max<std::int64_t>(needed, std::max(r.max_order, o.nk + r.max_order - 1) + 4 * r.max_order + 1);
  return needed;
}

// Used in the message for a record that is too short, which is raised before a search has run;
// hence the search is described by its limit and not by the orders it would find.
std::string ModelWords(const FitRequest& r) {
  if (r.search) return "the order search up to --max-order " + std::to_string(r.max_order);
  return r.settings.orders.Name() + " by " + MethodTitle(r.settings.method);
}

// The pass over the first `count` samples of the record. The first pass
// reads on to the end and keeps the samples after them in `tail`, when given:
// the validation part, read with the estimation part at no extra reading.
SamplePass PassOver(const DataSource& source, std::int64_t count, std::vector<double>* tail_u = nullptr,
                    std::vector<double>* tail_y = nullptr) {
  // The flag sits behind a shared pointer so that copies of the returned closure share it. With a
  // flag of their own, two copies would each append the tail and the validation part would be
  // doubled. Without tail vectors it starts false, and a pass stops after `count` samples. When
  // tail_u is given, tail_y must be too, and both must outlive the passes.
  auto first = std::make_shared<bool>(tail_u != nullptr);
  return [source, count, first, tail_u, tail_y](const std::function<void(double, double)>& sample) {
    // A fresh reader for each call starts at the beginning of the record again, which lets an
    // estimator go over the samples as often as it needs without holding them.
    const std::unique_ptr<SampleReader> reader = OpenRecord(source);
    double u = 0.0, y = 0.0;
    for (std::int64_t k = 0; k < count; ++k) {
      // The count comes from an earlier reading of the same record, so running out here means that
      // the record has become shorter since.
      if (!reader->Next(u, y)) throw RunError(source.Name() + ": changed while it was read");
      sample(u, y);
    }
    // Later passes end here; reading on would cost time and append the tail a second time.
    if (!*first) return;
    *first = false;
    while (reader->Next(u, y)) {
      tail_u->push_back(u);
      tail_y->push_back(y);
    }
  };
}

// Fills the judging fields of `run` from its model and validation samples, which must be in place
// before the call. To be called once for a run: the frequency points are appended, not replaced.
void Judge(FitRun& run) {
  const int n = static_cast<int>(run.validation_output.size());
  const EquationErrorPlant& m = run.model;
  run.simulated = SimulatedOutput(m, run.validation_input, n);
  run.prediction_errors = PredictionErrors(m, run.validation_input, run.validation_output);
  run.predicted.resize(n);
  // The prediction error is measured minus predicted, so the prediction is got back by
  // subtraction: an output of 1.2 with an error of 0.2 was predicted as 1.0. This saves a second
  // run of the predictor.
  for (int k = 0; k < n; ++k) run.predicted[k] = run.validation_output[k] - run.prediction_errors[k];
  run.fit_simulated = FitPercent(run.validation_output, run.simulated);
  run.fit_predicted = FitPercent(run.validation_output, run.predicted);
  run.autocorrelation = AutocorrelationTest(run.prediction_errors);
  run.cross_correlation = CrossCorrelationTest(run.prediction_errors, run.validation_input);
  run.ljung_box = LjungBox(run.prediction_errors, kResidualLags, static_cast<int>(m.c.size()));
  // The verdict combines the three tests above, so it has to follow them.
  run.white = ResidualsWhite(run.autocorrelation, run.cross_correlation, run.ljung_box);
  run.step = StepResponse(m, kStepResponseLength);
  for (int i = 0; i < kFrequencyPoints; ++i) {
    // Even steps from 0 to pi with both ends included, hence the division by the number of points
    // less one. The frequency is in radians per sample; the sample time does not enter here.
    const double omega = std::numbers::pi * i / (kFrequencyPoints - 1);
    const std::complex<double> g = FrequencyResponse(m, omega);
    run.frequency.push_back({omega, std::abs(g), std::arg(g)});
  }
}

// The figure tool: beside this program (installed), in the build tree's
// tools/figures, or on the PATH; empty when there is none.
std::filesystem::path FigureTool() {
  std::error_code ec;
  // On Linux this link names the running program. Where it cannot be read, the two places beside
  // the program are skipped and PATH alone is searched.
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  std::vector<std::filesystem::path> candidates;
  if (!ec) {
    candidates.push_back(self.parent_path() / "sysid-figures");
    candidates.push_back(self.parent_path().parent_path() / "figures" / "sysid-figures");
  }
  if (const char* path = std::getenv("PATH")) {
    std::string list = path;
    std::size_t start = 0;
    while (start <= list.size()) {
      // A last entry without a colon makes find return npos, which min cuts to the end of the
      // list. For "/usr/bin:/bin" the entries end at 8 and 13, and start = 14 then ends the loop.
      // Empty entries are passed over, though a shell would take them as the current folder.
      const std::size_t end = std::min(list.find(':', start), list.size());
      if (end > start) candidates.push_back(std::filesystem::path(list.substr(start, end - start)) / "sysid-figures");
      start = end + 1;
    }
  }
  for (const auto& candidate : candidates) {
    // Execute permission alone is not enough: a folder of that name that may be entered passes
    // access() as well. The first match wins, so a tool beside this program is preferred to one on
    // PATH.
    if (::access(candidate.c_str(), X_OK) == 0 && std::filesystem::is_regular_file(candidate, ec)) return candidate;
  }
  return {};
}

// Runs `sysid-figures --fit OUT`, its own report silenced; its exit status.
int DrawFigures(const std::filesystem::path& tool, const std::filesystem::path& out) {
  // Returns the tool's exit status, or -1 when it could not be started or did not end by exiting,
  // for example when a signal ended it. Standard error is not redirected, so what the tool
  // complains of still reaches the user.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  const std::string program = tool.string(), flag = "--fit", folder = out.string();
  // The argument array is typed as pointers to non-const char for historical reasons; posix_spawn
  // does not change the strings, so the casts are sound. The strings must live until the spawn
  // returns.
  char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(flag.c_str()),
                  const_cast<char*>(folder.c_str()), nullptr};
  // Qt wants a runtime folder; where the session has none, one of its own
  // for the run, removed after it.
  std::vector<std::string> environment;
  for (char** e = environ; *e != nullptr; ++e) environment.emplace_back(*e);
  std::filesystem::path runtime;
  if (std::getenv("XDG_RUNTIME_DIR") == nullptr) {
    // mkdtemp writes the unique name over the six X in place, so it needs a writable string, and
    // `pattern` holds the real folder afterwards. The folder is created for its owner alone. If
    // that fails, the tool is run without the variable.
    std::string pattern = (std::filesystem::temp_directory_path() / "sysid-fit-runtime.XXXXXX").string();
    if (::mkdtemp(pattern.data()) != nullptr) {
      runtime = pattern;
      environment.push_back("XDG_RUNTIME_DIR=" + pattern);
    }
  }
  // The pointers are taken only once the list is complete: a later push_back could move the
  // strings and leave them dangling.
  std::vector<char*> envp;
  for (std::string& e : environment) envp.push_back(e.data());
  envp.push_back(nullptr);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, envp.data());
  posix_spawn_file_actions_destroy(&actions);
  // Called on both ways out, after a failed start and after the child has ended; removing the
  // folder earlier would take it from under the running tool.
  const auto remove_runtime = [&runtime] {
    std::error_code ec;
    if (!runtime.empty()) std::filesystem::remove_all(runtime, ec);
  };
  if (spawned != 0) {
    remove_runtime();
    return -1;
  }
  int status = 0;
  // A signal handled by this process can interrupt the wait with EINTR while the child still runs,
  // so the wait is taken up again.
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) break;
  }
  remove_runtime();
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void Write(const std::filesystem::path& file, const std::string& contents) {
  if (!ReplaceFileWhole(file, contents)) throw RunError(Name(file) + ": cannot be written");
}

// A long table written line by line into the file's replacement (kit
// FileReplacement), about a megabyte at a time: the file is replaced only
// once whole.
class CsvFile {
 public:
  // Close() must be called after the last line: it flushes what is pending and is the one place
  // that commits the replacement and reports a failure.
  explicit CsvFile(const std::filesystem::path& file) : file_(file), replacement_(file) {}
  void Line(const std::string& text) {
    pending_ += text;
    pending_ += '\n';
    if (pending_.size() >= kPart) Flush();
  }
  void Close() {
    Flush();
    if (!replacement_.Commit()) throw RunError(Name(file_) + ": cannot be written");
  }

 private:
  // 2^20 = 1,048,576 bytes: memory stays bounded for a long record, without a write for each line.
  static constexpr std::size_t kPart = std::size_t{1} << 20;
  void Flush() {
    (void)replacement_.Append(pending_);  // a failed write is reported by Commit
    pending_.clear();
  }

  std::filesystem::path file_;
  FileReplacement replacement_;
  std::string pending_;
};

// Seventeen significant digits give back the same double when read again; 0.1 is written as
// 0.10000000000000001. Infinities are written as nan too, so a reader of the tables meets one
// spelling for a value that is not finite.
std::string Exact(double value) {
  if (!std::isfinite(value)) return "nan";
  return StrFormat("%.17g", value);
}

void WriteTables(const FitRun& run, const std::filesystem::path& out) {
  // Validation samples cut from the end of the record keep their place in its time, while a
  // separate record starts at zero. After 700 estimation samples at a sample time of 0.5, row k =
  // 0 has t = 350 and k = 1 has t = 350.5. The column k counts from 0 in both cases.
  const double t0 = static_cast<double>(run.request.validation_file.empty() ? run.estimation_samples : 0);
  const double dt = run.request.sample_time;
  CsvFile validation(out / "validation.csv");
  validation.Line("k,t,u,y,simulated,predicted,prediction_error");
  for (std::size_t k = 0; k < run.validation_output.size(); ++k) {
    validation.Line(std::to_string(k) + "," + Exact((t0 + double(k)) * dt) + "," + Exact(run.validation_input[k]) +
                    "," + Exact(run.validation_output[k]) + "," + Exact(run.simulated[k]) + "," +
                    Exact(run.predicted[k]) + "," + Exact(run.prediction_errors[k]));
  }
  validation.Close();
  // Uses the orders in run.request, which a search has overwritten with its result, so the
  // headings fit the parameters that were estimated.
  const std::vector<std::string> names = ParameterNames(run.request.settings.orders);
  if (!run.estimate.trajectory.empty()) {
    CsvFile trajectory(out / "trajectory.csv");
    std::string header = "sample,t";
    for (const std::string& n : names) header += "," + n;
    trajectory.Line(header);
    for (std::size_t i = 0; i < run.estimate.trajectory.size(); ++i) {
      const std::int64_t k = run.estimate.trajectory_times[i];
      std::string line = std::to_string(k) + "," + Exact(double(k) * dt);
      for (double v : run.estimate.trajectory[i]) line += "," + Exact(v);
      trajectory.Line(line);
    }
    trajectory.Close();
  }
  if (run.search) {
    CsvFile orders(out / "orders.csv");
    // The last column holds the criterion's value, and its heading says which: the F statistic for
    // the F-test, the AIC for the other criteria.
    orders.Line(std::string("na,nb,loss,") + (run.search->criterion == Criterion::kFTest ? "f_statistic" : "aic"));
    for (const OrderTried& t : run.search->tried) {
      orders.Line(std::to_string(t.na) + "," + std::to_string(t.nb) + "," + Exact(t.loss) + "," + Exact(t.value));
    }
    orders.Close();
  }
}

// The figures the tool drew, in the order they are shown, with captions.
std::vector<PageFigure> DrawnFigures(const std::filesystem::path& out) {
  static const std::pair<const char*, const char*> kFigures[] = {
      {"fit-compare.png", "The model on the validation part: measured, simulated and one-step predicted output"},
      {"fit-residuals.png", "The prediction errors' autocorrelation and cross-correlation with the input, 99 % band"},
      {"fit-step.png", "The step response of the estimated model"},
      {"fit-bode-magnitude.png", "Bode magnitude of B/A up to the Nyquist frequency"},
      {"fit-bode-phase.png", "Bode phase of B/A up to the Nyquist frequency"},
      {"fit-estimates.png", "The recursive estimates over time"},
      {"fit-orders.png", "The order search's criterion against the order"}};
  std::vector<PageFigure> figures;
  std::error_code ec;
  for (const auto& [file, caption] : kFigures) {
    // The presence of the file decides, not the tool's exit status, so a run that failed halfway
    // still contributes the figures it finished.
    if (std::filesystem::is_regular_file(out / "figures" / file, ec)) figures.push_back({file, caption});
  }
  return figures;
}

// The whole computation comes before the first change to the folder, so a record that is refused
// leaves earlier results as they were.
int Run(const CommandLine& line, std::ostream& out) {
  FitRequest request = RequestOf(line);
  FitRun run;
  try {
    run = ComputeFit(request);
  } catch (const RunError& e) {
    throw CommandLineValueError(e.what());
  }
  const std::filesystem::path& folder = run.request.out;
  std::error_code ec;
  if (std::filesystem::exists(folder, ec) && !std::filesystem::is_directory(folder, ec)) {
    throw CommandLineValueError(Name(folder) + ": exists and is not a folder (--out)");
  }
  // A folder that exists already is no error here, so fitting into the same folder again is
  // allowed.
  std::filesystem::create_directories(folder, ec);
  if (ec) throw CommandLineValueError(Name(folder) + ": cannot be created (--out)");

  // What an earlier fit into the folder left and this one does not write.
  if (run.estimate.trajectory.empty()) std::filesystem::remove(folder / "trajectory.csv", ec);
  if (!run.search) std::filesystem::remove(folder / "orders.csv", ec);
  // A missing figures folder only sets `ec` and gives an empty loop. Old figures have to go before
  // the tool runs, because DrawnFigures takes whatever file it finds for a new one.
  for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator(folder / "figures", ec)) {
    const std::string name = entry.path().filename().string();
    // True only for names that begin with "fit-": fit-step.png is removed, while other files in
    // the folder are left alone.
    if (name.rfind("fit-", 0) == 0) std::filesystem::remove(entry.path(), ec);
  }

  const std::string summary = SummaryText(run);
  std::string figures_note;
  try {
    Write(folder / "summary.txt", ToOutputText(summary));
    Write(folder / "fit.json", FitJson(run));
    // The tool is given nothing but the folder, so the results must be complete in it before
    // DrawFigures is called.
    WriteTables(run, folder);
    std::vector<PageFigure> figures;
    const std::filesystem::path tool = request.figures ? FigureTool() : std::filesystem::path();
    if (!request.figures) {
      figures_note = "No figures: --no-figures.";
    } else if (tool.empty()) {
      figures_note = "No figures: the figure tool sysid-figures is not installed.";
    } else {
      const int status = DrawFigures(tool, folder);
      // Trouble with the figures does not fail the fit: it becomes a note on the page and in the
      // printed report, and the numbers are kept.
      if (status != 0) figures_note = "Some figures are missing: sysid-figures ended with status " + std::to_string(status) + ".";
      figures = DrawnFigures(folder);
    }
    Write(folder / "fit.html", FitPage(run, figures, figures_note));
  } catch (const RunError& e) {
    throw CommandLineValueError(e.what());
  }
  // Printed after the last file is written, so the list of files below is not shown for a run that
  // failed on the way.
  out << ToOutputText(summary);
  if (!figures_note.empty()) out << ToOutputText(figures_note + "\n");
  out << ToOutputText("Written into " + Name(folder) + "/: summary.txt, fit.json, fit.html, validation.csv" +
                      (run.estimate.trajectory.empty() ? "" : ", trajectory.csv") +
                      (run.search ? ", orders.csv" : "") + (figures_note.empty() ? ", figures/" : "") + "\n")
      << std::flush;
  return 0;
}

}  // namespace

const Grammar& FitGrammar() {
  // Built on the first call and kept until the program ends, so the returned reference stays
  // valid.
  static const Grammar grammar{
      "sysid-fit",
      "",
      "",
      {{"",
        "",
        {"DATA [--input COLUMN] [--output COLUMN] [flags]", "--input-file FILE --output-file FILE [flags]"},
        kDescription,
        {"DATA"},
        {{"input", "COLUMN", "1", "the input u: a column's name in the header, or its number from 1",
          Text()},
         {"output", "COLUMN", "2", "the output y: a column's name, or its number from 1", Text()},
         {"input-file", "FILE", "", "the input u as a signal file, instead of DATA", Text()},
         {"output-file", "FILE", "", "the output y as a signal file, instead of DATA", Text()},
         {"sample-time", "T", "1", "the sample time, for the axes of the responses", NumberAbove({0}, {1e9})},
         {"method", "METHOD", "ls",
          "ls (least squares), rls (forgetting factor), window (sliding\nwindow), iv (instrumental variables): "
          "ARX; rels (recursive) or\nels (one-shot extended least squares): ARMAX",
          Choice(MethodWords())},
         {"na", "N", "2", "the order of A", WholeNumber({0}, {kMaxPolynomialOrder})},
         {"nb", "N", "2", "the order of B", WholeNumber({1}, {kMaxPolynomialOrder})},
         {"nc", "N", "1", "the order of C (rels and els only)", WholeNumber({1}, {kMaxPolynomialOrder})},
         {"nk", "N", "1", "the delay: b1 weighs u(t - nk)", WholeNumber({1}, {kMaxDelay})},
         {"orders", "auto", "", "search na = nb (aic, ftest) or every (na, nb) (pureaic)\ninstead of --na and --nb",
          Choice({"auto"})},
         {"criterion", "CRITERION", "aic",
          "the search's criterion: aic (AIC order recursion), ftest\n(F-test), pureaic (pure AIC over every pair)",
          Choice(CriterionWords())},
         {"max-order", "N", "5", "the highest order the search tries", WholeNumber({1}, {kMaxPolynomialOrder})},
         {"forgetting", "LAMBDA", "0.99", "the forgetting factor of rls", NumberAbove({0}, {1})},
         {"window", "W", "200", "the rows of the sliding window", WholeNumber({10}, {10000000})},
         {"validate", "FRACTION", "0.3", "the last part of the record that judges the model",
          NumberAbove({0}, {0.9})},
         {"validation", "FILE", "", "judge on this record instead (a table like DATA)", Text()},
         {"out", "FOLDER", "", "where the results go", Text()},
         {"no-figures", "", "", "write no figures", Switch()}},
        kEpilogue,
        true}},
      "",
      true};
  return grammar;
}

// Has() tells whether a flag was typed, while the value calls also give the grammar's defaults.
// That is why conflicts are tested with Has(): --nc has the default 1, yet with ls it is refused
// only when the user wrote it.
FitRequest RequestOf(const CommandLine& line) {
  line.CheckAll();
  FitRequest r;
  const bool files = line.Has("input-file") || line.Has("output-file");
  const std::vector<std::string>& positionals = line.positionals();
  if (files) {
    if (!line.Has("input-file") || !line.Has("output-file")) {
      throw CommandLineUsageError("--input-file and --output-file go together");
    }
    if (!positionals.empty()) throw CommandLineUsageError("DATA or --input-file and --output-file, not both");
    if (line.Has("input") || line.Has("output")) throw CommandLineUsageError("--input and --output choose columns of DATA");
    if (line.Has("validation")) throw CommandLineUsageError("--validation takes a table like DATA; with signal files use --validate");
    r.source.input_file = line.CheckedText("input-file");
    r.source.output_file = line.CheckedText("output-file");
  } else {
    if (positionals.size() != 1) {
      throw CommandLineUsageError(positionals.empty() ? "DATA is missing" : "one DATA file only");
    }
    r.source.table = positionals.front();
    r.source.input = line.CheckedText("input");
    r.source.output = line.CheckedText("output");
  }
  if (line.Has("validate") && line.Has("validation")) {
    throw CommandLineUsageError("--validate and --validation exclude each other");
  }
  if (line.Has("validation")) r.validation_file = line.CheckedText("validation");
  r.validate_fraction = line.Number("validate");
  r.sample_time = line.Number("sample-time");
  r.settings.method = static_cast<Method>(line.Choice("method"));
  r.settings.lambda = line.Number("forgetting");
  r.settings.window = line.WholeNumber("window");
  Orders& o = r.settings.orders;
  o.na = line.WholeNumber("na");
  o.nb = line.WholeNumber("nb");
  o.nk = line.WholeNumber("nk");
  // nc is taken over for the ARMAX methods alone; its default of 1 must not slip into an ARX
  // model, where C = 1.
  if (IsArmax(r.settings.method)) {
    o.nc = line.WholeNumber("nc");
  } else if (line.Has("nc")) {
    throw CommandLineValueError("--nc is the order of C, which only rels and els fit");
  }
  if (line.Has("forgetting") && r.settings.method != Method::kRls) {
    throw CommandLineValueError("--forgetting is the factor of --method rls");
  }
  if (line.Has("window") && r.settings.method != Method::kWindow) {
    throw CommandLineValueError("--window is the length of --method window");
  }
  r.search = line.Has("orders");
  if (r.search && (line.Has("na") || line.Has("nb"))) {
    throw CommandLineValueError("--orders auto searches na and nb: give neither --na nor --nb");
  }
  if (!r.search && (line.Has("criterion") || line.Has("max-order"))) {
    throw CommandLineValueError("--criterion and --max-order belong to --orders auto");
  }
  r.criterion = static_cast<Criterion>(line.Choice("criterion"));
  r.max_order = line.WholeNumber("max-order");
  if (o.Parameters() > kMaxParameters) throw CommandLineValueError("at most " + std::to_string(kMaxParameters) + " parameters");
  r.figures = !line.Has("no-figures");
  if (line.Has("out")) {
    r.out = line.CheckedText("out");
  } else {
    const std::filesystem::path named = r.source.IsTable() ? r.source.table : r.source.output_file;
    // stem() drops the folders as well as the last extension: data/run1.csv gives run1-fit in the
    // working folder, and a.b.csv gives a.b-fit. With signal files the output file gives the name.
    r.out = named.stem().string() + "-fit";
  }
  return r;
}

// Works on a copy of the request inside the result, so that orders found by a search are recorded
// there and the caller's request stays unchanged. Throws RunError for a record that cannot be
// used.
FitRun ComputeFit(const FitRequest& request) {
  FitRun run;
  run.request = request;
  const DataSource& source = request.source;
  run.shape = CheckRecord(source);
  const bool separate = !request.validation_file.empty();
  // Copied from the main source so that the same column choices apply to the validation table;
  // only the file differs.
  DataSource validation_source = source;
  RecordShape validation_shape;
  if (separate) {
    validation_source.table = request.validation_file;
    validation_shape = CheckRecord(validation_source);
  }
  // An empty record is let through here and refused by the length check below, whose message fits
  // it better.
  if (run.shape.samples > 0 && run.shape.input_min == run.shape.input_max) {
    throw RunError(source.Name() + ": the input (" + run.shape.input_name + ") is constant, " +
                   Exact(run.shape.input_min) + " throughout: it does not excite any model");
  }

  // Orders to check the length against: the search's widest, or those given.
  Orders& orders = run.request.settings.orders;
  // `orders` refers into run.request, so what the search assigns to it below reaches FitModel, the
  // model and the headings of the tables.
  const std::int64_t n = run.shape.samples;
  const std::int64_t estimation = EstimationNeeded(run.request, orders);
  if (separate) {
    run.estimation_samples = n;
    run.validation_samples = validation_shape.samples;
  } else {
    run.validation_samples = std::llround(request.validate_fraction * static_cast<double>(n));
    // Taken as the remainder, so the two parts add up to the record whatever the rounding: 1000
    // samples at 0.3 give 300 to judge and 700 to fit.
    run.estimation_samples = n - run.validation_samples;
  }
  if (run.estimation_samples < estimation || (!separate && run.validation_samples < kMinValidationSamples)) {
    const std::string needed =
        separate ? std::to_string(estimation)
                 : std::to_string(ShortestRecord(estimation, kMinValidationSamples, request.validate_fraction)) + " (" +
                       std::to_string(estimation) + " to estimate, " + std::to_string(kMinValidationSamples) +
                       " to validate with --validate " + StrFormat("%g", request.validate_fraction) + ")";
    throw RunError(source.Name() + ":" + std::to_string(run.shape.last_line) + ": the record ends after " +
                   std::to_string(n) + " samples, too few for " + ModelWords(run.request) + ": it needs at least " +
                   needed);
  }
  // Checked apart from the estimation record so that the message names the validation file and its
  // last line.
  if (separate && run.validation_samples < kMinValidationSamples) {
    throw RunError(Name(request.validation_file) + ":" + std::to_string(validation_shape.last_line) +
                   ": the validation record ends after " + std::to_string(run.validation_samples) +
                   " samples; it needs at least " + std::to_string(kMinValidationSamples));
  }

  // With a single record, the first pass, made by the search or else by the fit, also fills the
  // validation vectors of `run`. They are therefore not complete until the estimation is done.
  const SamplePass pass = separate ? PassOver(source, run.estimation_samples)
                                  : PassOver(source, run.estimation_samples, &run.validation_input,
                                             &run.validation_output);
  try {
    if (request.search) {
      run.search = SearchOrders(request.criterion, request.max_order, orders.nk, pass);
      orders.na = run.search->na;
      orders.nb = run.search->nb;
    }
    run.estimate = FitModel(run.request.settings, run.estimation_samples, pass);
  } catch (const FitRefusal& e) {
    throw RunError(source.Name() + ": " + e.what());
  }
  run.model = ModelOf(orders, run.estimate.theta);
  if (separate) {
    ReadSamples(validation_source, 0, run.validation_samples, run.validation_input, run.validation_output);
  } else if (static_cast<std::int64_t>(run.validation_output.size()) != run.validation_samples) {
    // The tail must hold as many samples as were counted at the start. A record that grew or
    // shrank in between would otherwise be judged on a part that does not match the split.
    throw RunError(source.Name() + ": changed while it was read");
  }
  Judge(run);
  return run;
}

int RunFit(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  return RunCommandLine(FitGrammar(), args, out, err, [&](const CommandLine& line) { return Run(line, out); });
}

}  // namespace sysid::fit
