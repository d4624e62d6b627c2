/*
 * Turns a dialog program's command line into one run with an exit status, and the run's result
 * into JSON or plain text. WindowlessProgramMain strips Qt's arguments, then either calls the
 * given command in this process or replaces the process with the window program. RunWindowless
 * parses the arguments, settles help and usage problems first, checks the encoding setting and
 * only then calls the body, turning command-line and encoding exceptions into one line on `err`
 * and a status. Text is held as UTF-8; messages are converted as they are written, or go out
 * unconverted when that fails.
 */
#include "windowless.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iostream>
#include <map>
#include <ostream>
#include <system_error>

#include "json_text.h"
#include "signal_fields.h"
#include "text.h"

namespace sysid::gui {
namespace {

// A JSON object whose members are written in the order of their keys, as
// JSON readers and writers that keep objects sorted give them.
class JsonObject {
 public:
  // A key set twice keeps the last value, here and in the two setters below, because each assigns
  // into the map.
  void Text(const std::string& key, std::string_view text) {
    std::string value;
    AppendJsonString(value, text);
    members_[key] = std::move(value);
  }
  void Number(const std::string& key, long long value) { members_[key] = std::to_string(value); }
  // The text goes in unescaped, so it must already be a complete JSON value, such as [1,2].
  void Raw(const std::string& key, std::string json) { members_[key] = std::move(json); }
  [[nodiscard]] std::string Json() const {
    std::string json = "{";
    for (const auto& [key, value] : members_) {
      // A size above 1 means a member already follows the opening brace, so the first gets no
      // comma and an empty object gives {}.
      if (json.size() > 1) json += ',';
      AppendJsonString(json, key);
      json += ':';
      json += value;
    }
    json += '}';
    return json;
  }

 private:
  // Values are finished JSON text, keys are still unescaped. Keys sort as strings, so "10" is
  // written before "9".
  std::map<std::string, std::string> members_;
};

// The text in the encoding setting, or as it is when the setting itself is
// what is wrong.
std::string OutputOrRaw(const std::string& utf8_text) {
  try {
    return ToOutputText(utf8_text);
  } catch (const EncodingError&) {
    return utf8_text;
  }
}

// Qt's own arguments that QApplication takes, with the number of values
// after each.
struct QtArgument {
  const char* name;
  // With 1, the value may be the next argument or follow "=" in the same one; with 0, only the
  // bare name matches.
  int values;
};
constexpr QtArgument kQtArguments[] = {
    {"-platform", 1}, {"-platformpluginpath", 1}, {"-platformtheme", 1}, {"-plugin", 1},
    {"-qwindowgeometry", 1}, {"-qwindowicon", 1}, {"-qwindowtitle", 1}, {"-session", 1},
    {"-style", 1}, {"-stylesheet", 1}, {"-display", 1}, {"-geometry", 1},
    {"-reverse", 0}, {"-widgetcount", 0}, {"-nograb", 0}, {"-dograb", 0}, {"-sync", 0},
};

}  // namespace

std::vector<FlagRow> SignalFieldFlags(const SignalFieldHelp& help) {
  return {{kLengthFlag, "N", "", help.length, AnyWholeNumber()},
          {kStartFlag, "p", "", help.start, AnyWholeNumber()},
          {kRegisterFlag, "n", "", help.register_length, AnyWholeNumber()},
          {kMeanFlag, "m", "",
           StrFormat("white-noise mean (default 0), %.0f to %.0f", -kMaxNoiseMean, kMaxNoiseMean),
           AnyNumber()},
          {kVarianceFlag, "v", "",
           StrFormat("white-noise variance (default 0.1), 0 to %.0f", kMaxNoiseVariance),
           AnyNumber()}};
}

void ReadField(const CommandLine& line, std::string_view name, int* value) {
  if (line.Has(name)) *value = line.WholeNumber(name);
}

void ReadField(const CommandLine& line, std::string_view name, double* value) {
  if (line.Has(name)) *value = line.Number(name);
}

void ReadField(const CommandLine& line, std::string_view name, std::string* value) {
  if (line.Has(name)) *value = line.CheckedText(name);
}

// The first value of the wrong kind throws, so fields read before it are already stored and those
// after it keep what they held.
void ReadSignalFields(const CommandLine& line, int* length, int* start, int* register_length,
                      double* mean, double* variance) {
  ReadField(line, kLengthFlag, length);
  ReadField(line, kStartFlag, start);
  ReadField(line, kRegisterFlag, register_length);
  ReadField(line, kMeanFlag, mean);
  ReadField(line, kVarianceFlag, variance);
}

std::vector<std::string> WithoutQtArguments(const std::vector<std::string>& args) {
  std::vector<std::string> rest;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const QtArgument* qt = nullptr;
    for (const QtArgument& argument : kQtArguments) {
      const std::string name = argument.name;
      // Comparing the whole name, or the name with "=", keeps -style from claiming -stylesheet.
      if (args[i] == name || (argument.values > 0 && args[i].starts_with(name + "="))) {
        qt = &argument;
        // For {"-style", "fusion", "--run"} i goes from 0 to 1 here and to 2 by the loop's own
        // step, so only --run is kept. When the value is missing, i reaches the end and the loop
        // stops; args[i] is not read again in this pass.
        if (args[i] == name) i += static_cast<std::size_t>(argument.values);
        break;
      }
    }
    if (qt == nullptr) rest.push_back(args[i]);
  }
  return rest;
}

std::string MessageLine(std::string_view utf8_text) {
  std::string line(utf8_text);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
  // Line ends at the end are gone by now; each inner character becomes its own blank, so
  // "a\r\nb\n" gives "a", two blanks and "b".
  std::replace(line.begin(), line.end(), '\n', ' ');
  std::replace(line.begin(), line.end(), '\r', ' ');
  return line;
}

void WindowlessSink::Show(std::string_view utf8_text) {
  // The line is stored before conversion, so shown() stays UTF-8 whatever the encoding setting.
  lines_.push_back(MessageLine(utf8_text));
  err_ << OutputOrRaw(lines_.back()) << '\n' << std::flush;
}

std::string WindowlessSink::shown() const {
  std::string text;
  for (const std::string& line : lines_) text += (text.empty() ? "" : "\n") + line;
  return text;
}

WindowlessResult MessageResult(const WindowlessSink& sink) {
  WindowlessResult result;
  result.message = sink.shown();
  return result;
}

std::string WindowlessJson(const WindowlessResult& result) {
  JsonObject root;
  if (!result.presented) {
    root.Text("message", result.message);
  } else {
    JsonObject panes;
    // The control id is the key, so of two panes with the same id only the later text would
    // remain. Headings are not part of the JSON.
    for (const WindowlessPane& pane : result.panes) panes.Text(std::to_string(pane.control), pane.text);
    std::string data = "[";
    for (int value : result.chart.data) {
      if (data.size() > 1) data += ',';
      data += std::to_string(value);
    }
    data += ']';
    JsonObject chart;
    chart.Number("control", result.chart.control);
    chart.Number("count", result.chart.count);
    chart.Number("series", result.chart.series);
    chart.Number("mode", result.chart.mode);
    chart.Raw("data", std::move(data));
    root.Raw("panes", panes.Json());
    root.Raw("chart", chart.Json());
    if (!result.warning.empty()) root.Text("warning", result.warning);
  }
  return root.Json();
}

std::string WindowlessPanesText(const WindowlessResult& result) {
  std::string text;
  for (const WindowlessPane& pane : result.panes) {
    // The pane before already ended its last line, so this one more line end makes the empty line
    // between them.
    if (!text.empty()) text += '\n';
    if (!pane.heading.empty()) text += pane.heading + '\n';
    text += pane.text;
    if (pane.text.empty() || pane.text.back() != '\n') text += '\n';
  }
  return text;
}

void PrintWindowlessResult(std::ostream& out, const WindowlessResult& result, bool json) {
  if (json) {
    out << WindowlessJson(result) << '\n';
  } else if (result.presented) {
    // Unlike OutputOrRaw, this lets an EncodingError through to the caller. The whole text is
    // converted before the stream gets it, so a failed conversion prints no part of the panes.
    out << ToOutputText(WindowlessPanesText(result));
  }
  out << std::flush;
}

int RunWindowless(const Grammar& program, const std::vector<std::string>& args,
                  std::ostream& out, std::ostream& err, const WindowlessBody& body) {
  const CommandLine line(program, args);
  const auto usage = [&](const std::string& problem) {
    err << OutputOrRaw(UsageLine(line, problem)) << '\n' << std::flush;
    return kUsageStatus;
  };
  // A run refused before it started prints its message as JSON too, as a
  // run that shows a message does.
  const std::vector<FlagRow>& flags = program.commands.front().flags;
  // The line is asked for --json only when the table of the first command lists that flag; the
  // grammar must have at least one command.
  const bool json = std::any_of(flags.begin(), flags.end(),
                                [](const FlagRow& flag) { return flag.name == kJsonFlag; }) &&
                    line.Has(kJsonFlag);
  const auto print_refusal = [&](const std::string& message) {
    if (!json) return;
    WindowlessResult refused;
    refused.message = MessageLine(message);
    PrintWindowlessResult(out, refused, true);
  };
  // Help is tested before the usage problem, so when the parser reports both, the help is printed
  // and the status is 0.
  if (line.help()) {
    out << OutputOrRaw(HelpText(program, nullptr)) << std::flush;
    return 0;
  }
  if (!line.usage_problem().empty()) return usage(line.usage_problem());
  try {
    // A usage error returns from the inner handler, without JSON, while anything thrown in that
    // handler can still reach the outer ones.
    try {
      (void)EncodingFromEnvironment();  // an unknown setting fails before anything is written
      return body(line);
    } catch (const CommandLineUsageError& e) {
      return usage(e.what());
    }
  } catch (const CommandLineValueError& e) {
    err << program.tool << ": " << OutputOrRaw(MessageLine(e.what())) << '\n' << std::flush;
    print_refusal(e.what());
  } catch (const EncodingError& e) {
    // Written unconverted, since the encoding is what failed.
    err << MessageLine(e.what()) << '\n' << std::flush;
    print_refusal(e.what());
  }
  // Reached only from the two outer handlers, as the try block itself returns on every normal
  // path.
  out << std::flush;
  return kRefusedStatus;
}

std::filesystem::path WorkingDirectory(const char* argv0, std::ostream& err) {
  std::error_code ec;
  // With ec given, a failure does not throw but yields an empty path, which WindowlessProgramMain
  // tests for.
  const std::filesystem::path dir = std::filesystem::current_path(ec);
  if (ec) {
    const std::string program = std::filesystem::path(argv0 != nullptr ? argv0 : "program").filename();
    err << program << ": cannot read the working directory: " << ec.message() << '\n';
  }
  return dir;
}

bool NeedsWindowProgram(const Grammar& program, const std::vector<std::string>& args) {
  // Qt's arguments are already removed, so a command line of just "-style fusion" counts as empty
  // too.
  if (args.empty()) return true;
  const CommandLine line(program, args);
  // A usage problem or --help gives false even beside --png, so both are answered without the
  // window program.
  return line.usage_problem().empty() && !line.help() && line.Has(kPngFlag);
}

int WindowlessProgramMain(int argc, char** argv, const Grammar& program,
                          const char* window_program, const WindowlessCommand& command) {
  const std::filesystem::path dir = WorkingDirectory(argc > 0 ? argv[0] : nullptr, std::cerr);
  if (dir.empty()) return 1;
  const std::vector<std::string> args = WithoutQtArguments({argv + 1, argv + argc});
  if (!NeedsWindowProgram(program, args)) return command(args, dir, std::cout, std::cerr);
  // The dialog and the pictures are drawn by the window program: installed,
  // in the suite's private folder; in the build, beside this program.
  std::error_code ec;
  // If the link cannot be read, the candidates are skipped and target stays empty, which leads to
  // the "not found" message.
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  std::filesystem::path target;
  if (!ec && self.is_absolute()) {
    for (const std::filesystem::path& candidate :
         {self.parent_path() / SYSID_WINDOW_PROGRAM_DIR / window_program,
          self.parent_path() / window_program}) {
      if (access(candidate.c_str(), X_OK) == 0) {
        target = candidate;
        break;
      }
    }
  }
  // On success execv does not return: the window program takes over this process and its working
  // directory, with the original argv. The lines below run only when no candidate was found or
  // execv failed.
  if (!target.empty()) execv(target.c_str(), argv);
  std::cerr << program.tool << ": cannot start the window program " << window_program << ": "
            << (target.empty() ? "not found beside " + self.string() : std::strerror(errno)) << '\n';
  return kRefusedStatus;
}

}  // namespace sysid::gui
