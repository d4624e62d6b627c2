// File: windowless.h
//
// What the two dialog programs share when they run without a window: the
// command line (Qt's QCommandLineParser over one table of flags, which the
// help lists too), the message sink that writes each message as one line on
// standard error, the result of an action (panes, chart, warning or the
// message shown instead) and its JSON, and the exit statuses:
//
//   0  done, a warning included
//   1  a message was shown instead of results; a flag's value is not a number
//      of its kind or outside its range (the action writes nothing); a file
//      could not be read or created; an unknown encoding setting
//   2  an unknown flag, a flag without its value, a word that is no flag, or
//      a command line that names no action
//
// Every line on standard error and every text on standard output is in the
// encoding setting (SYSID_ENCODING); the JSON is UTF-8.

#ifndef SYSID_GUI_COMMON_WINDOWLESS_H_
#define SYSID_GUI_COMMON_WINDOWLESS_H_

#include <filesystem>
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "message_sink.h"

class QDialog;

namespace sysid::gui {

// What a flag takes after it.
enum class FlagValue {
  kNone,         // a switch or an action: --json, --run
  kWholeNumber,  // an int: --length 600
  kNumber,       // a finite double: --mean 0.5
  kChoice,       // one of the words in `choices`: --method ftest
  kFileName,     // a file name, not empty: --png run.png
};

// One flag of a windowless command line, as the help lists it.
struct WindowlessFlag {
  std::string name;        // "length" for --length
  FlagValue value = FlagValue::kNone;
  std::string value_name;  // "N" in "--length N"; "" for kNone
  std::string help;        // UTF-8; each "\n" starts a continuation line
  std::vector<std::string> choices = {};  // kChoice: the words it takes
};

// A windowless program: its name, its flags and the help around their list.
struct WindowlessProgram {
  std::string name;                   // "korvane"
  std::string help_before;            // UTF-8: what the program does, its synopsis
  std::vector<WindowlessFlag> flags;  // listed in this order; -h, --help is added
  std::string help_after;             // UTF-8: output and exit statuses
};

// The whole help text of `program` (UTF-8).
[[nodiscard]] std::string WindowlessHelp(const WindowlessProgram& program);

// The flags that both programs take, spelled alike.
inline constexpr const char* kRunFlag = "run";
inline constexpr const char* kLengthFlag = "length";
inline constexpr const char* kStartFlag = "start";
inline constexpr const char* kRegisterFlag = "register";
inline constexpr const char* kMeanFlag = "mean";
inline constexpr const char* kVarianceFlag = "variance";
inline constexpr const char* kJsonFlag = "json";
inline constexpr const char* kPngFlag = "png";

// What the help says of the dialogs' signal fields that differ between the
// programs, in each program's words.
struct SignalFieldHelp {
  std::string length;           // N, the white-noise length
  std::string start;            // p, the M-sequence start position
  std::string register_length;  // n, the M-sequence register length
};

// The signal fields as flags, alike in both programs: --length N, --start p,
// --register n (whole numbers), --mean m, --variance v (numbers, the same
// defaults and ranges in both).
[[nodiscard]] std::vector<WindowlessFlag> SignalFieldFlags(const SignalFieldHelp& help);

// A command line that cannot run as it stands: exit status 2.
class WindowlessUsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A flag's value that the flag does not take: exit status 1, before anything
// is written.
class WindowlessValueError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A command line parsed against the program's flags. The arguments' bytes
// pass through unchanged, so a file name keeps the encoding it was typed in.
class WindowlessCommandLine {
 public:
  WindowlessCommandLine(const WindowlessProgram& program, const std::vector<std::string>& args);
  ~WindowlessCommandLine();
  WindowlessCommandLine(const WindowlessCommandLine&) = delete;
  WindowlessCommandLine& operator=(const WindowlessCommandLine&) = delete;

  // -h or --help anywhere.
  [[nodiscard]] bool help() const;
  // Why the command line cannot be parsed, or "" (without the program name).
  [[nodiscard]] const std::string& usage_problem() const { return usage_problem_; }

  [[nodiscard]] bool Has(std::string_view name) const;
  // The flags given, in their order, a flag given twice twice.
  [[nodiscard]] std::vector<std::string> Given() const;

  // The last value given for --name into `value`, which keeps what it holds
  // when the flag is not given. Throws WindowlessValueError, naming the flag,
  // for a value that is not of the flag's kind: "1.5", "abc", "", "1e99" or
  // "2147483648" for a whole number; "nan", "inf", "1e999" or "1,5" for a
  // number; a word not among the choices; an empty file name.
  void Read(std::string_view name, int* value) const;
  void Read(std::string_view name, double* value) const;
  void Read(std::string_view name, std::string* value) const;
  // The same for a kChoice flag: the index of the word in `choices`.
  void ReadChoice(std::string_view name, int* index) const;
  // The five flags of SignalFieldFlags.
  void ReadSignalFields(int* length, int* start, int* register_length, double* mean,
                        double* variance) const;

 private:
  const WindowlessFlag& Flag(std::string_view name, FlagValue value) const;
  std::optional<std::string> LastValue(std::string_view name) const;

  struct Parser;
  const WindowlessProgram& program_;
  std::unique_ptr<Parser> parser_;
  std::string usage_problem_;
};

// Writes every message shown to it as one line on standard error, in the
// encoding setting (line ends inside a message become blanks, those at its
// end are dropped), and keeps the lines for the JSON.
class WindowlessSink : public MessageSink {
 public:
  explicit WindowlessSink(std::ostream& err) : err_(err) {}
  void Show(std::string_view utf8_text) override;
  [[nodiscard]] bool shown_any() const { return !lines_.empty(); }
  // The lines shown so far, joined by "\n" (UTF-8).
  [[nodiscard]] std::string shown() const;

 private:
  std::ostream& err_;
  std::vector<std::string> lines_;
};

// The message of one line that `utf8_text` becomes on standard error.
[[nodiscard]] std::string MessageLine(std::string_view utf8_text);

// A pane of a dialog's results.
struct WindowlessPane {
  int control = 0;      // the StaticGraph's id, the pane's key in the JSON
  std::string heading;  // printed on a line of its own before the text; ""
                        // when the text starts with its own heading
  std::string text;     // UTF-8, as the pane holds it
};

// The chart of a dialog's results, as the run hands it to SetData.
struct WindowlessChart {
  int control = 0;
  int count = 0;
  int series = 1;
  int mode = 1;
  std::vector<int> data;  // count rows of `series` values, row by row
};

// What one action of a windowless run leaves: the panes and the chart of a
// run that presented its results, with its warning, or the message shown
// instead of results.
struct WindowlessResult {
  bool presented = false;
  std::vector<WindowlessPane> panes;
  WindowlessChart chart;
  std::string warning;  // UTF-8; "" when the run found nothing to warn about
  std::string message;  // UTF-8; the lines shown when nothing was presented
};

// The result of an action that presented nothing: the lines `sink` showed.
[[nodiscard]] WindowlessResult MessageResult(const WindowlessSink& sink);

// One line of JSON, without its line end:
//   {"chart":{"control":c,"count":n,"data":[...],"mode":m,"series":s},
//    "panes":{"<id>":text,...}} with "warning":text when there is one,
// or {"message":text} for a result that was not presented.
[[nodiscard]] std::string WindowlessJson(const WindowlessResult& result);

// The panes as text (UTF-8): each pane's heading and text, its lines ended
// by "\n", and an empty line between two panes.
[[nodiscard]] std::string WindowlessPanesText(const WindowlessResult& result);

// Prints `result` on `out`: with `json` its JSON line; otherwise the panes of
// a presented result in the encoding setting, and nothing for a message
// (the sink has written it on standard error).
void PrintWindowlessResult(std::ostream& out, const WindowlessResult& result, bool json);

// A program's work on its parsed command line: returns the exit status 0 or
// 1, or throws WindowlessUsageError or WindowlessValueError.
using WindowlessBody = std::function<int(const WindowlessCommandLine& command_line)>;

// Runs a windowless command line: --help prints the help (exit 0); a command
// line that cannot be parsed is one line "<name>: ... (see <name> --help)",
// exit 2; an unknown encoding setting one line, exit 1; then `body`, whose
// WindowlessUsageError is reported as a command line that cannot be parsed,
// and whose WindowlessValueError or EncodingError is one line, exit 1, with
// --json (when the program has it) also {"message":text} on `out`.
int RunWindowless(const WindowlessProgram& program, const std::vector<std::string>& args,
                  std::ostream& out, std::ostream& err, const WindowlessBody& body);

// main() of a dialog program: without arguments `make_dialog` opens the
// dialog in the working directory; with arguments `command` runs them there
// on standard output and standard error.
int DialogProgramMain(
    int argc, char** argv, const char* application_name,
    const std::function<std::unique_ptr<QDialog>(const std::filesystem::path& dir)>& make_dialog,
    const std::function<int(const std::vector<std::string>& args, const std::filesystem::path& dir,
                            std::ostream& out, std::ostream& err)>& command);

}  // namespace sysid::gui

#endif  // SYSID_GUI_COMMON_WINDOWLESS_H_
