/*
 * Runs the noise, M-sequence and estimation actions from a command line. RunLumisk hands the
 * parsed line to RunActions, which fills one LumiskFields, checks it for every requested action,
 * and then performs the actions in order until one gives a nonzero status. Each action reports
 * through a sink of its own, and for the two generators a shown message is what marks failure. An
 * estimation goes through Run, which prints the panes or JSON and can draw a picture.
 */
#include "lumisk_cli.h"

#include <algorithm>
#include <ostream>
#include <utility>
#include <vector>

#include "command_line.h"
#include "lumisk.h"
#include "lumisk_controls.h"
#include "signal_fields.h"
#include "signal_generators.h"
#include "text.h"

namespace sysid::lumisk {
namespace {

// Flag names are kept without their dashes, the form in which RunActions compares and looks them
// up.
constexpr const char* kNoiseFlag = "noise";
constexpr const char* kMSequenceFlag = "mseq";
constexpr const char* kModelFlag = "model";

constexpr const char* kHelpBefore =
    "One-shot extended least squares with order recursion and AIC (Akaike's\n"
    "information criterion): the Lumisk dialog's buttons, run without a window.\n"
    "\n"
    "The actions --noise, --mseq and --run run in the working directory in the\n"
    "order given; the dialog's fields hold for every action, wherever they stand.\n"
    "Without arguments the program opens its dialog.\n";

constexpr const char* kHelpAfter =
    "Before any action runs, every field is checked against its range and\n"
    "--run checks Mlen - p >= N, else it shows the message\n"
    "  \"所取M序列长度小于白噪声长度，请重新输入!\";\n"
    "it reads N + p values of MSerials.txt (the first p skipped) and N of\n"
    "WhiteNoise2.txt, simulates the plant, fits the CAR model (lags of -y, u) and\n"
    "then the CARMA model (lags of -y, u and the CAR residuals as noise\n"
    "estimate), raising the order while AIC falls (10 at most). It writes u.txt,\n"
    "z.txt, e_CAR.txt, e_CARMA.txt, ZZZ.txt and the results files\n"
    "sita_模型一_CAR.txt, sita_模型一_CARMA.txt (模型二 for model two), and prints\n"
    "the three panes: 模型参数： (the true coefficients), 辨识参数： (the estimates\n"
    "of the selected order) and 辨识误差： (their absolute errors), each under its\n"
    "heading, an empty line between two panes. --mseq prints Mlen.\n"
    "\n"
    "--json prints each run instead as one line of JSON (UTF-8):\n"
    "  {\"chart\": {\"control\": 1010, \"count\": N, \"data\": [3N integers], \"mode\": 1,\n"
    "             \"series\": 3},\n"
    "   \"panes\": {\"1009\": text, \"1011\": text, \"1012\": text}}\n"
    "data holds the chart row by row: (output, CAR fit, CARMA fit) in chart units,\n"
    "(int)(10 value), times 4 for model two. \"warning\" is added when a singular\n"
    "matrix makes the estimates meaningless; a message shown instead of results\n"
    "also prints {\"message\": text}.\n"
    "\n"
    "Every message and warning is one line on standard error. Exit status: 0 done\n"
    "(a warning included); 1 a message was shown, a flag's value is not a number\n"
    "of its kind or outside its range (nothing is written), or a file could not\n"
    "be read or created (the actions after it do not run); 2 an unknown flag, a\n"
    "flag without its value, or no action.\n"
    "\n"
    "Messages, panes and files are in the suite's encoding, the JSON in UTF-8.\n";


// Meant for a presented outcome only, since it marks the result as presented without looking; Run
// checks the outcome first.
gui::WindowlessResult ResultOf(const EstimationResult& result) {
  gui::WindowlessResult shown;
  shown.presented = true;
  shown.panes = {{kParametersPaneId, "模型参数：", result.panes.parameters},
                 {kEstimatesPaneId, "辨识参数：", result.panes.estimates},
                 {kErrorsPaneId, "辨识误差：", result.panes.errors}};
  shown.chart = {kOutputChartId, result.length, kSeries, 1, result.chart};
  shown.warning = result.warning;
  return shown;
}

// "算法执行", printing what it shows; the exit status.
int Run(const LumiskFields& fields, const std::string& png, const LumiskPicture& picture,
        bool json, const std::filesystem::path& dir, gui::WindowlessSink& sink,
        std::ostream& out) {
  const EstimationResult result = RunEstimation(dir, fields, sink);
  // These come before the reason for ending, and the check below relies on the last of them having
  // been shown.
  for (const std::string& unwritten : result.unwritten) sink.Show(unwritten);
  gui::WindowlessResult shown;
  if (result.outcome == RunOutcome::kPresented) {
    shown = ResultOf(result);
  } else {
    // When the CARMA results file fails, the reason equals the last unwritten entry and is not
    // shown twice. A refused run has already shown its message through the sink, so it adds
    // nothing here.
    if (result.outcome == RunOutcome::kEndedEarly &&
        (result.unwritten.empty() || result.unwritten.back() != result.end_reason)) {
      sink.Show(result.end_reason);
    }
    // Built after the messages have been shown, because it takes its content from the sink.
    shown = gui::MessageResult(sink);
  }
  // Printed before the status is decided, so a run that failed still gives its JSON message.
  PrintWindowlessResult(out, shown, json);
  if (!shown.presented) return 1;
  // The warning follows the printed results and leaves the exit status alone.
  if (!result.warning.empty()) sink.Show(result.warning);
  // A missing output file makes the status 1 even though the results were printed, and the picture
  // is still attempted.
  int status = result.unwritten.empty() ? 0 : 1;
  if (!png.empty()) {
    // An empty picture function stands for a program that cannot draw and turns into a message.
    // Joining the paths leaves an absolute PNG path as given, while a relative one lands in the
    // working directory.
    const std::string problem =
        picture ? picture(result.panes, result.chart, result.length, dir / png)
                : png + ": no picture is drawn without the window program";
    if (!problem.empty()) {
      sink.Show(problem);
      status = 1;
    }
  }
  return status;
}

// The first field that the button `action` refuses, as it checks them; for
// no action, the first field outside its own range.
FieldRefusal FieldRefusalOf(const std::string& action, const LumiskFields& fields) {
  if (action == kNoiseFlag) return WhiteNoiseRefusal(fields);
  if (action == kMSequenceFlag) return MSequenceRefusal(fields);
  if (action == gui::kRunFlag) return RunRefusal(fields);
  // Reached with the empty action name. It covers the fields that the given buttons did not look
  // at, so a bad mean is refused even if only --mseq was asked for.
  FieldRefusal refusal = WhiteNoiseRefusal(fields);
  if (!refusal) refusal = MSequenceRefusal(fields);
  // Only the lower end is checked here; the upper end, Mlen - N, concerns a run.
  if (!refusal) refusal = CheckNotNegative(SignalField::kStart, fields.start);
  return refusal;
}

int RunActions(const CommandLine& command_line, const std::filesystem::path& dir,
               const LumiskPicture& picture, std::ostream& out, std::ostream& err) {
  std::vector<std::string> actions = command_line.Given();
  // Leaves only the actions, still in the order given, since the list also names field and output
  // flags.
  std::erase_if(actions, [](const std::string& flag) {
    return flag != kNoiseFlag && flag != kMSequenceFlag && flag != gui::kRunFlag;
  });
  // Thrown before any field is read or file written, as is the error for a missing action.
  if (command_line.Has(gui::kPngFlag) && !command_line.Has(gui::kRunFlag)) {
    throw CommandLineUsageError("--png draws a run: give --run as well");
  }
  if (actions.empty()) {
    throw CommandLineUsageError(
        "no action: the program started without arguments opens its dialog, and --noise, --mseq "
        "and --run run its buttons without it");
  }
  LumiskFields fields;
  // The choice is an index into the listed values, so 0 stands for "1", model one.
  if (command_line.Has(kModelFlag)) fields.model_one = command_line.Choice(kModelFlag) == 0;
  gui::ReadSignalFields(command_line, &fields.length, &fields.start, &fields.register_length,
                        &fields.mean, &fields.variance);
  std::string png;
  gui::ReadField(command_line, gui::kPngFlag, &png);
  // Mlen follows --register here, for --run too: the windowless run has no
  // field that keeps the M-sequence length of an earlier "生成M序列".
  fields.mseq_length = MSequenceLength(fields.register_length);
  const bool json = command_line.Has(gui::kJsonFlag);

  // Before any button runs: the checks of each button given, in its own
  // order and with its own messages, then every field against its range. A
  // refused field writes nothing.
  actions.push_back("");
  FieldRefusal refusal;
  // Ends at the first refusal, so the user gets one message even if several fields are wrong.
  for (std::size_t a = 0; a < actions.size() && !refusal; ++a) {
    refusal = FieldRefusalOf(actions[a], fields);
  }
  // The empty name must go before the actions run, because the last branch of that loop would take
  // it for --run.
  actions.pop_back();
  if (refusal) {
    gui::WindowlessSink sink(err);
    sink.Show(refusal.message);
    PrintWindowlessResult(out, gui::MessageResult(sink), json);
    return 1;
  }

  for (const std::string& action : actions) {
    // A new sink for each action, so that a message shown earlier cannot count against this one.
    gui::WindowlessSink sink(err);
    int status = 0;
    if (action == kNoiseFlag) {
      // The returned value is not needed: a failure is noticed below by the message in the sink.
      PressWhiteNoise(dir, fields, sink);
    } else if (action == kMSequenceFlag) {
      PressMSequence(dir, fields, sink);
      // With --json a successful generator prints nothing, which keeps the output to JSON lines.
      if (!sink.shown_any() && !json) out << StrFormat("Mlen = %d\n", fields.mseq_length);
    } else {
      status = Run(fields, png, picture, json, dir, sink, out);
    }
    // Run is left out because it has printed its own result, and because a mere warning in its
    // sink must not turn the status into 1.
    if (action != gui::kRunFlag && sink.shown_any()) {
      PrintWindowlessResult(out, gui::MessageResult(sink), json);
      status = 1;
    }
    if (status != 0) return status;
  }
  out << std::flush;
  return 0;
}

}  // namespace

const Grammar& LumiskWindowless() {
  // Built on the first call and kept for the rest of the program, so the returned reference stays
  // valid.
  static const Grammar program = [] {
    std::vector<FlagRow> flags{
        {kNoiseFlag, "", "",
         "\"生成白噪声\": N values of white noise of mean m and variance v\ninto WhiteNoise2.txt",
         Switch()},
        {kMSequenceFlag, "", "",
         "\"生成M序列\": one period of the M-sequence of register length n,\n"
         "Mlen = 2^n - 1 values of +1 and -1, into MSerials.txt",
         Switch()},
        {gui::kRunFlag, "", "", "\"算法执行\": the estimation (below)", Switch()},
        {kModelFlag, "1|2", "",
         "the plant: 1 \"模型一\", second order (the default);\n2 \"模型二\", fifth order",
         Choice({"1", "2"})}};
    // The help takes its defaults from the same default-constructed fields that RunActions starts
    // with, so the two cannot drift apart.
    const LumiskFields defaults;
    for (FlagRow& flag : gui::SignalFieldFlags(
             {StrFormat("record length N, also the white-noise length (default %d),\n"
                        "%d to %d",
                        defaults.length, kMinLength, kMaxLength),
              StrFormat("start position p in the M-sequence (default %d), 0 to\nMlen - N",
                        defaults.start),
              StrFormat("M-sequence register length n (default %d), %d to %d; Mlen\n"
                        "follows as 2^n - 1 (%d)",
                        defaults.register_length, kMinRegisterLength, kMaxRegisterLength,
                        MSequenceLength(defaults.register_length))})) {
      // The rows are moved out of a temporary list that the loop itself keeps alive.
      flags.push_back(std::move(flag));
    }
    flags.insert(flags.end(), {
        {gui::kJsonFlag, "", "", "print each run as JSON (below)", Switch()},
        {gui::kPngFlag, "FILE", "",
         "draw the panes and the output chart of the run into the PNG\n"
         "file FILE, as the dialog shows them (needs --run)",
         Text()}});
    Command command{"", "", {}, kHelpBefore, {}, std::move(flags),
                    std::string(kHelpAfter) + kEncodingHelp};
    return Grammar{"lumisk", "", "", {std::move(command)}, ""};
  }();
  return program;
}

int RunLumisk(const std::vector<std::string>& args, const std::filesystem::path& dir,
              std::ostream& out, std::ostream& err, const LumiskPicture& picture) {
  return gui::RunWindowless(LumiskWindowless(), args, out, err,
                            [&](const CommandLine& command_line) {
                              // The references captured here are used only during the call. Usage
                              // errors thrown in RunActions leave it through RunWindowless.
                              return RunActions(command_line, dir, picture, out, err);
                            });
}

}  // namespace sysid::lumisk
