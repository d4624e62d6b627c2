// File: windowless.h
//
// What the two dialog programs share when they run without a window: the
// command line (the kit's grammar, kit/command_line.h, over one table of
// flags, which the help lists too), the message sink that writes each
// message as one line on standard error, the result of an action (panes,
// chart, warning or the message shown instead) and its JSON, and the exit
// statuses:
//
//   0  done, a warning included
//   1  a message was shown instead of results; a flag's value is not a number
//      of its kind or not among its words (the action writes nothing); a
//      file could not be read or created; an unknown encoding setting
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
#include <string>
#include <string_view>
#include <vector>

#include "command_line.h"
#include "message_sink.h"

namespace sysid::gui {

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
// defaults and ranges in both). Their ranges are the method's to check, with
// its own messages: the command line takes any int or finite number.
[[nodiscard]] std::vector<FlagRow> SignalFieldFlags(const SignalFieldHelp& help);

// The value of --name into `value`, which keeps what it holds when the flag
// is not given; a CommandLineValueError naming the flag for a value that is
// not of its kind.
void ReadField(const CommandLine& line, std::string_view name, int* value);
void ReadField(const CommandLine& line, std::string_view name, double* value);
void ReadField(const CommandLine& line, std::string_view name, std::string* value);
// The five flags of SignalFieldFlags.
void ReadSignalFields(const CommandLine& line, int* length, int* start, int* register_length,
                      double* mean, double* variance);

// The arguments without Qt's own (-platform offscreen, -style=fusion,
// -reverse, ...), which QApplication takes.
[[nodiscard]] std::vector<std::string> WithoutQtArguments(const std::vector<std::string>& args);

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
// 1, or throws CommandLineUsageError or CommandLineValueError.
using WindowlessBody = std::function<int(const CommandLine& line)>;

// Runs a windowless command line: --help prints the help (exit 0); a command
// line that cannot be parsed is one line "<name>: ... (see <name> --help)",
// exit 2; an unknown encoding setting one line, exit 1; then `body`, whose
// CommandLineUsageError is reported as a command line that cannot be parsed,
// and whose CommandLineValueError or EncodingError is one line, exit 1, with
// --json (when the program has it) also {"message":text} on `out`.
int RunWindowless(const Grammar& program, const std::vector<std::string>& args,
                  std::ostream& out, std::ostream& err, const WindowlessBody& body);

// The working directory; an empty path, with one line on `err` naming the
// program `argv0`, when it cannot be read.
[[nodiscard]] std::filesystem::path WorkingDirectory(const char* argv0, std::ostream& err);

// A program's windowless run: the command line `args` (Qt's own left out) in
// `dir`, on `out` and `err`; returns the exit status.
using WindowlessCommand =
    std::function<int(const std::vector<std::string>& args, const std::filesystem::path& dir,
                      std::ostream& out, std::ostream& err)>;

// Whether the command line `args` (Qt's own left out) needs the window
// program: none, which opens the dialog, or one that draws a picture (--png).
[[nodiscard]] bool NeedsWindowProgram(const Grammar& program, const std::vector<std::string>& args);

// main() of a dialog program that loads no window system for a run without a
// window: a command line that needs one (NeedsWindowProgram) is handed whole,
// Qt's own arguments included, to `window_program` (the program that links
// Qt, found in the suite's private folder beside the installed programs, or
// beside this one in the build); any other runs `command` in the working
// directory on standard output and standard error.
int WindowlessProgramMain(int argc, char** argv, const Grammar& program,
                          const char* window_program, const WindowlessCommand& command);

}  // namespace sysid::gui

#endif  // SYSID_GUI_COMMON_WINDOWLESS_H_
