/*
 * Runs one of the three identification methods without a window and prints its panes and curve as
 * text or JSON. RunKorvaneCommand gives the grammar from KorvaneWindowless and the arguments to
 * gui::RunWindowless, with a callback that leads to Run. Run turns the parsed flags into a
 * KorvaneFields, has KorvaneRun work in the given folder, and prints either the results or the
 * messages gathered in a sink. The defaults of KorvaneFields serve both the run and the figures in
 * the help, so the two cannot drift apart.
 */
#include "korvane_cli.h"

#include <ostream>
#include <utility>
#include <vector>

#include "command_line.h"
#include "korvane.h"
// The run's JSON names the panes and the chart by the dialog's control ids.
#include "korvane_controls.h"
#include "text.h"

namespace sysid::korvane {
namespace {

// Written by hand, not derived from the grammar: a flag added in KorvaneWindowless must be added
// here as well.
constexpr const char* kUsage =
    "--run [--method aic|ftest|pureaic] [--length N] [--start p] [--register n] [--mean m] "
    "[--variance v] [--json] [--png FILE]";

// This is a format for StrFormat. Its six conversions take, in order, the F threshold, the length,
// the start, the register length, the mean and the variance; a literal percent sign would have to
// be doubled.
constexpr const char* kHelpBefore =
    "Identifies the order and the parameters of a fifth-order plant.\n"
    "\n"
    "korvane --run does in the working directory what the dialog's run button\n"
    "does: it checks that N is below the M-sequence length 2^n - 1, writes\n"
    "MSerials.txt (one period of the M-sequence of register length n) and\n"
    "WhiteNoise2.txt (N values of white noise of mean m and variance v), simulates\n"
    "the plant on them and runs one method:\n"
    "  aic      AIC阶次递推: least squares raised one order at a time while AIC\n"
    "           decreases; the input starts at M-sequence value p + 1;\n"
    "           writes u_aic.txt, e_aic.txt, z_aic.txt and sita_aic.txt\n"
    "  ftest    F检验: orders 1 to 10, the highest whose F statistic exceeds %g;\n"
    "           the input starts at the first M-sequence value (p is not used);\n"
    "           writes u_f.txt, e_f.txt, z_f.txt, t_f.txt and sita_f.txt\n"
    "  pureaic  纯AIC法递推: every pair of orders (na, nb) up to 5, the pair of\n"
    "           least AIC; the input starts at M-sequence value p + 1;\n"
    "           writes aic.txt, u.txt, e.txt, z.txt, aic1.txt and sita.txt\n"
    "Defaults are the dialog's: --method aic --length %d --start %d --register %d\n"
    "--mean %g --variance %g.\n"
    "Without arguments the program opens its dialog.\n";

// Appended as it stands, without StrFormat, so a percent sign needs no doubling here. The chart's
// mode and series, both 1, repeat what ResultOf sets.
constexpr const char* kHelpAfter =
    "It prints the dialog's three panes: the plant's parameters (模型参数), the\n"
    "estimates (辨识参数) and their absolute errors (辨识误差), for the selected\n"
    "orders, an empty line between two panes. --json prints them instead as one\n"
    "line of JSON (UTF-8) with the curve of the chart:\n"
    "  {\"chart\": {\"control\": 1010, \"count\": c, \"data\": [c integers], \"mode\": 1,\n"
    "             \"series\": 1},\n"
    "   \"panes\": {\"1011\": ..., \"1012\": ..., \"1013\": ...}}\n"
    "The curve is AIC(1) .. AIC(n_last) times 20000 (aic), the losses J(1) ..\n"
    "J(10) times 20000 (ftest), or the square roots of the first na*nb criteria\n"
    "times 50000 (pureaic), truncated toward zero. When a matrix was singular the\n"
    "run completes, says so on standard error, and the JSON carries \"warning\".\n"
    "\n"
    "Every message is one line on standard error. A refused run (a field outside\n"
    "its range, a flag's value that is not a number of its kind) writes nothing;\n"
    "it and a run that ends without results (a signal file cannot be written or\n"
    "read, a summary file cannot be written) exit with status 1, with --json\n"
    "also printing {\"message\": text}.\n"
    "An unknown flag, a flag without its value, or flags without --run exit with\n"
    "status 2.\n"
    "\n"
    "Messages, panes and files are in the suite's encoding, the JSON in UTF-8.\n";

// The grammar declares the flag and Run looks it up through this one name.
constexpr const char* kMethodFlag = "method";

// Used for a completed run only. The panes are listed in the order the help promises: parameters,
// estimates, errors.
gui::WindowlessResult ResultOf(const KorvaneResult& result) {
  gui::WindowlessResult shown;
  shown.presented = true;
  shown.panes = {{kReferencePaneId, "", result.reference_pane},
                 {kEstimatePaneId, "", result.estimate_pane},
                 {kErrorPaneId, "", result.error_pane}};
  // The count is taken from the curve itself, so it agrees with the data for every method, whether
  // the curve ends at the last order tried or at na*nb values.
  shown.chart = {kCurveChartId, static_cast<int>(result.curve.size()), 1, 1, result.curve};
  // A warning leaves presented true, so a run that met a singular matrix still ends with status 0.
  shown.warning = result.warning;
  return shown;
}

int Run(const CommandLine& command_line, const std::filesystem::path& dir,
        const KorvanePicture& picture, std::ostream& out, std::ostream& err) {
  // Checked before anything is computed or written. An empty command line and flags without --run
  // get different messages: "korvane --json" is told that its flags need --run.
  if (!command_line.Has(gui::kRunFlag)) {
    throw CommandLineUsageError(
        command_line.Given().empty()
            ? "no command: the program started without arguments opens its dialog, and "
              "korvane --run runs a method without a window"
            : "these flags need --run");
  }
  KorvaneFields fields;
  // Without the flag the method stays at the default of KorvaneFields.
  if (command_line.Has(kMethodFlag)) fields.method = command_line.Choice(kMethodFlag);
  gui::ReadSignalFields(command_line, &fields.length, &fields.start, &fields.register_length,
                        &fields.mean, &fields.variance);
  std::string png;
  // An empty name means that no picture was asked for.
  gui::ReadField(command_line, gui::kPngFlag, &png);
  // Must follow ReadSignalFields, since the length depends on the register length just read: a
  // register of 10 gives 2^10 - 1 = 1023, and N has to stay below that.
  fields.sequence_length = MSequenceLength(fields.register_length);

  gui::WindowlessSink sink(err);
  const KorvaneRunOutcome outcome = KorvaneRun(dir, fields, sink);
  gui::WindowlessResult shown;
  // There are three outcomes: no result, a result that stopped with a problem, and a completed
  // one. Only the last has panes and a curve to show.
  if (outcome.result && outcome.result->completed) {
    shown = ResultOf(*outcome.result);
  } else {
    // The problem has to reach the sink before MessageResult, which builds the output from what
    // the sink holds.
    if (outcome.result) sink.Show(outcome.result->problem);
    shown = gui::MessageResult(sink);
  }
  // Printed before the status is decided, so that with --json a refused run also puts its message
  // on standard output.
  PrintWindowlessResult(out, shown, command_line.Has(gui::kJsonFlag));
  // Leaving here keeps the picture code below, which dereferences outcome.result, to runs that
  // have results.
  if (!shown.presented) return 1;
  if (!png.empty()) {
    // A relative FILE lands in dir, while an absolute one replaces dir altogether, as the path
    // operator works. A caller without a window program may pass an empty picture function, which
    // gives a message instead of a call.
    const std::string problem = picture ? picture(*outcome.result, dir / png)
                                        : png + ": no picture is drawn without the window program";
    // The panes are already printed by now; a failed picture only adds its message and turns the
    // status into 1.
    if (!problem.empty()) {
      sink.Show(problem);
      return 1;
    }
  }
  return 0;
}

}  // namespace

// The grammar is built on the first call and kept until the program ends, so the returned
// reference stays valid.
const Grammar& KorvaneWindowless() {
  static const Grammar program = [] {
    std::vector<FlagRow> flags{
        {gui::kRunFlag, "", "", "run the method, as the dialog's run button does", Switch()},
        // --method's words, by the index of the dialog's method list.
        {kMethodFlag, "M", "",
         "the method: aic (AIC阶次递推, the default), ftest (F检验) or\npureaic (纯AIC法递推)",
         Choice({"aic", "ftest", "pureaic"})}};
    const KorvaneFields defaults;
    // The three texts describe length, start and register length, in that order. The rows go
    // between --method and --json.
    for (FlagRow& flag : gui::SignalFieldFlags(
             {StrFormat("white-noise length N, also the data length (default %d),\n"
                        "%d to Mlen - 1 (%d at most), Mlen = 2^n - 1",
                        defaults.length, kMinDataLength, kMaxDataLength),
              StrFormat("M-sequence start position p (default %d), 0 to Mlen - N: the\n"
                        "values that aic and pureaic skip",
                        defaults.start),
              StrFormat("M-sequence register length n (default %d), %d to %d, with\n"
                        "Mlen = 2^n - 1 above N (so %d at least)",
                        defaults.register_length, kMinRegisterLength, kMaxRegisterLength,
                        kMinUsableRegisterLength)})) {
      flags.push_back(std::move(flag));
    }
    flags.insert(flags.end(), {
        {gui::kJsonFlag, "", "", "print the panes and the curve as JSON", Switch()},
        {gui::kPngFlag, "FILE", "",
         "draw the three panes and the curve chart into the PNG file\n"
         "FILE, at the sizes the dialog gives them",
         Text()}});
    Command command{"",
                    "",
                    {kUsage},
                    StrFormat(kHelpBefore, kFTestThreshold, defaults.length, defaults.start,
                              defaults.register_length, defaults.mean, defaults.variance),
                    {},
                    std::move(flags),
                    std::string(kHelpAfter) + kEncodingHelp};
    return Grammar{"korvane", "", "", {std::move(command)}, ""};
  }();
  return program;
}

int RunKorvaneCommand(const std::vector<std::string>& args, const std::filesystem::path& dir,
                      std::ostream& out, std::ostream& err, const KorvanePicture& picture) {
  // The callback holds references to this call's arguments, so it must not be kept beyond the
  // call.
  return gui::RunWindowless(KorvaneWindowless(), args, out, err,
                            [&](const CommandLine& command_line) {
                              return Run(command_line, dir, picture, out, err);
                            });
}

}  // namespace sysid::korvane
