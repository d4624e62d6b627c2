#include "windowless.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <iostream>
#include <ostream>
#include <system_error>

#include <QCommandLineParser>
#include <QDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include "dialog_application.h"
#include "signal_fields.h"
#include "text.h"

namespace sysid::gui {
namespace {

// The arguments' bytes as Latin-1 characters: every byte maps to one
// character and back, so that no byte of a file name is lost on the way
// through QString.
QString ArgumentText(const std::string& bytes) {
  return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
}
std::string ArgumentBytes(const QString& text) { return text.toLatin1().toStdString(); }

QString Utf8(const std::string& text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// `text` with its control characters written as escapes ("\\n", "\\x1b"), so
// that a value quoted in a message keeps the message on one line.
std::string Escaped(const std::string& text) {
  std::string escaped;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\n') {
      escaped += "\\n";
    } else if (c == '\r') {
      escaped += "\\r";
    } else if (c == '\t') {
      escaped += "\\t";
    } else if (byte < 0x20 || byte == 0x7f) {
      escaped += StrFormat("\\x%02x", byte);
    } else {
      escaped += c;
    }
  }
  return escaped;
}

// `value` quoted for a message, shortened when it is long.
std::string Quoted(const std::string& value) {
  constexpr std::size_t kShown = 40;
  if (value.size() <= kShown) return "\"" + Escaped(value) + "\"";
  return "\"" + Escaped(value.substr(0, kShown)) + "...\" (" + std::to_string(value.size()) +
         " characters)";
}

// The text in the encoding setting, or as it is when the setting itself is
// what is wrong.
std::string OutputOrRaw(const std::string& utf8_text) {
  try {
    return ToOutputText(utf8_text);
  } catch (const EncodingError&) {
    return utf8_text;
  }
}

std::string FlagSpelling(const WindowlessFlag& flag) {
  std::string spelling = "--" + flag.name;
  if (flag.value != FlagValue::kNone) spelling += " " + flag.value_name;
  return spelling;
}

}  // namespace

std::string WindowlessHelp(const WindowlessProgram& program) {
  const WindowlessFlag help{"help", FlagValue::kNone, "", "print this text and end", {}};
  std::size_t width = std::string("-h, --help").size();
  for (const WindowlessFlag& flag : program.flags) width = std::max(width, FlagSpelling(flag).size());
  const std::string indent(2 + width + 2, ' ');
  std::string text = program.help_before + "\nFlags:\n";
  const auto list = [&](const std::string& spelling, const std::string& description) {
    text += "  " + spelling + std::string(width + 2 - spelling.size(), ' ');
    for (char c : description) {
      text += c;
      if (c == '\n') text += indent;
    }
    text += '\n';
  };
  for (const WindowlessFlag& flag : program.flags) list(FlagSpelling(flag), flag.help);
  list("-h, --help", help.help);
  return text + "\n" + program.help_after;
}

std::vector<WindowlessFlag> SignalFieldFlags(const SignalFieldHelp& help) {
  return {{kLengthFlag, FlagValue::kWholeNumber, "N", help.length},
          {kStartFlag, FlagValue::kWholeNumber, "p", help.start},
          {kRegisterFlag, FlagValue::kWholeNumber, "n", help.register_length},
          {kMeanFlag, FlagValue::kNumber, "m",
           StrFormat("white-noise mean (default 0), %.0f to %.0f", -kMaxNoiseMean, kMaxNoiseMean)},
          {kVarianceFlag, FlagValue::kNumber, "v",
           StrFormat("white-noise variance (default 0.1), 0 to %.0f", kMaxNoiseVariance)}};
}

struct WindowlessCommandLine::Parser {
  QCommandLineParser qt;
};

WindowlessCommandLine::WindowlessCommandLine(const WindowlessProgram& program,
                                             const std::vector<std::string>& args)
    : program_(program), parser_(std::make_unique<Parser>()) {
  QCommandLineParser& parser = parser_->qt;
  parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
  parser.addOption(QCommandLineOption(QStringList{"h", "help"}));
  for (const WindowlessFlag& flag : program.flags) {
    QCommandLineOption option(ArgumentText(flag.name));
    if (flag.value != FlagValue::kNone) option.setValueName(ArgumentText(flag.value_name));
    parser.addOption(option);
  }
  QStringList arguments{ArgumentText(program.name)};
  for (const std::string& arg : args) arguments << ArgumentText(arg);
  if (!parser.parse(arguments)) {
    usage_problem_ = ArgumentBytes(parser.errorText());
    const QStringList unknown = parser.unknownOptionNames();
    const std::string last = args.empty() ? "" : args.back();
    // Qt's own words, unless one of the cases below says it better.
    if (!unknown.isEmpty()) {
      // The argument that holds the first unknown name: "--fast", or "-x" of "-xyz".
      const std::string name = ArgumentBytes(unknown.first());
      for (const std::string& arg : args) {
        const bool long_form = arg.rfind("--", 0) == 0;
        if ((long_form && arg.substr(2, arg.find('=') - 2) == name) ||
            (!long_form && arg.size() > 1 && arg[0] == '-' && arg.find(name) != std::string::npos)) {
          usage_problem_ = "unknown flag " + Quoted(arg);
          break;
        }
      }
    } else {
      for (const WindowlessFlag& flag : program.flags) {
        if (flag.value != FlagValue::kNone && last == "--" + flag.name) {
          usage_problem_ = last + " needs a value";
        }
        for (const std::string& arg : args) {
          if (flag.value == FlagValue::kNone && arg.rfind("--" + flag.name + "=", 0) == 0) {
            usage_problem_ = "--" + flag.name + " takes no value, not " + Quoted(arg);
          }
        }
      }
    }
  } else if (!parser.positionalArguments().isEmpty()) {
    usage_problem_ = "unexpected word " + Quoted(ArgumentBytes(parser.positionalArguments().first())) +
                     ": every argument is a flag";
  }
}

WindowlessCommandLine::~WindowlessCommandLine() = default;

bool WindowlessCommandLine::help() const { return parser_->qt.isSet("help"); }

bool WindowlessCommandLine::Has(std::string_view name) const {
  return usage_problem_.empty() && parser_->qt.isSet(ArgumentText(std::string(name)));
}

std::vector<std::string> WindowlessCommandLine::Given() const {
  std::vector<std::string> given;
  for (const QString& name : parser_->qt.optionNames()) given.push_back(ArgumentBytes(name));
  return given;
}

const WindowlessFlag& WindowlessCommandLine::Flag(std::string_view name, FlagValue value) const {
  for (const WindowlessFlag& flag : program_.flags) {
    if (flag.name == name && flag.value == value) return flag;
  }
  throw std::logic_error("no flag --" + std::string(name) + " of that kind");
}

std::optional<std::string> WindowlessCommandLine::LastValue(std::string_view name) const {
  const QStringList values = parser_->qt.values(ArgumentText(std::string(name)));
  if (values.isEmpty()) return std::nullopt;
  return ArgumentBytes(values.last());
}

void WindowlessCommandLine::Read(std::string_view name, int* value) const {
  const WindowlessFlag& flag = Flag(name, FlagValue::kWholeNumber);
  const std::optional<std::string> text = LastValue(name);
  if (!text) return;
  int number = 0;
  const char* end = text->data() + text->size();
  const auto [ptr, ec] = std::from_chars(text->data(), end, number);
  if (ec == std::errc::result_out_of_range && ptr == end) {
    throw WindowlessValueError(StrFormat("--%s takes a whole number from %d to %d, not ",
                                         flag.name.c_str(), INT_MIN, INT_MAX) +
                               Quoted(*text));
  }
  if (ec != std::errc() || ptr != end || text->empty()) {
    throw WindowlessValueError("--" + flag.name + " takes a whole number, not " + Quoted(*text));
  }
  *value = number;
}

void WindowlessCommandLine::Read(std::string_view name, double* value) const {
  const WindowlessFlag& flag = Flag(name, FlagValue::kNumber);
  const std::optional<std::string> text = LastValue(name);
  if (!text) return;
  double number = 0.0;
  const char* end = text->data() + text->size();
  const auto [ptr, ec] = std::from_chars(text->data(), end, number);
  if (ec != std::errc() || ptr != end || text->empty() || !std::isfinite(number)) {
    throw WindowlessValueError("--" + flag.name + " takes a finite number, not " + Quoted(*text));
  }
  *value = number;
}

void WindowlessCommandLine::Read(std::string_view name, std::string* value) const {
  const WindowlessFlag& flag = Flag(name, FlagValue::kFileName);
  const std::optional<std::string> text = LastValue(name);
  if (!text) return;
  if (text->empty()) throw WindowlessValueError("--" + flag.name + " takes a file name, not \"\"");
  *value = *text;
}

void WindowlessCommandLine::ReadChoice(std::string_view name, int* index) const {
  const WindowlessFlag& flag = Flag(name, FlagValue::kChoice);
  const std::optional<std::string> text = LastValue(name);
  if (!text) return;
  const auto found = std::find(flag.choices.begin(), flag.choices.end(), *text);
  if (found == flag.choices.end()) {
    std::string words;
    for (std::size_t i = 0; i < flag.choices.size(); ++i) {
      words += i == 0 ? "" : i + 1 == flag.choices.size() ? " or " : ", ";
      words += flag.choices[i];
    }
    throw WindowlessValueError("--" + flag.name + " takes " + words + ", not " + Quoted(*text));
  }
  *index = static_cast<int>(found - flag.choices.begin());
}

void WindowlessCommandLine::ReadSignalFields(int* length, int* start, int* register_length,
                                             double* mean, double* variance) const {
  Read(kLengthFlag, length);
  Read(kStartFlag, start);
  Read(kRegisterFlag, register_length);
  Read(kMeanFlag, mean);
  Read(kVarianceFlag, variance);
}

std::string MessageLine(std::string_view utf8_text) {
  std::string line(utf8_text);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
  std::replace(line.begin(), line.end(), '\n', ' ');
  std::replace(line.begin(), line.end(), '\r', ' ');
  return line;
}

void WindowlessSink::Show(std::string_view utf8_text) {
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
  QJsonObject root;
  if (!result.presented) {
    root.insert("message", Utf8(result.message));
  } else {
    QJsonObject panes;
    for (const WindowlessPane& pane : result.panes) {
      panes.insert(QString::number(pane.control), Utf8(pane.text));
    }
    QJsonArray data;
    for (int value : result.chart.data) data.append(value);
    const QJsonObject chart{{"control", result.chart.control}, {"count", result.chart.count},
                            {"series", result.chart.series},   {"mode", result.chart.mode},
                            {"data", data}};
    root.insert("panes", panes);
    root.insert("chart", chart);
    if (!result.warning.empty()) root.insert("warning", Utf8(result.warning));
  }
  return QJsonDocument(root).toJson(QJsonDocument::Compact).toStdString();
}

std::string WindowlessPanesText(const WindowlessResult& result) {
  std::string text;
  for (const WindowlessPane& pane : result.panes) {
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
    out << ToOutputText(WindowlessPanesText(result));
  }
  out << std::flush;
}

int RunWindowless(const WindowlessProgram& program, const std::vector<std::string>& args,
                  std::ostream& out, std::ostream& err, const WindowlessBody& body) {
  const WindowlessCommandLine command_line(program, args);
  const auto usage = [&](const std::string& problem) {
    err << program.name << ": " << OutputOrRaw(MessageLine(problem)) << " (see " << program.name
        << " --help)\n"
        << std::flush;
    return 2;
  };
  // A run refused before it started prints its message as JSON too, as a
  // run that shows a message does.
  const bool json = std::any_of(program.flags.begin(), program.flags.end(),
                                [](const WindowlessFlag& flag) { return flag.name == kJsonFlag; }) &&
                    command_line.Has(kJsonFlag);
  const auto print_refusal = [&](const std::string& message) {
    if (!json) return;
    WindowlessResult refused;
    refused.message = MessageLine(message);
    PrintWindowlessResult(out, refused, true);
  };
  if (command_line.help()) {
    out << OutputOrRaw(WindowlessHelp(program)) << std::flush;
    return 0;
  }
  if (!command_line.usage_problem().empty()) return usage(command_line.usage_problem());
  try {
    try {
      (void)EncodingFromEnvironment();  // an unknown setting fails before anything is written
      return body(command_line);
    } catch (const WindowlessUsageError& e) {
      return usage(e.what());
    }
  } catch (const WindowlessValueError& e) {
    err << program.name << ": " << OutputOrRaw(MessageLine(e.what())) << '\n' << std::flush;
    print_refusal(e.what());
  } catch (const EncodingError& e) {
    err << MessageLine(e.what()) << '\n' << std::flush;
    print_refusal(e.what());
  }
  out << std::flush;
  return 1;
}

int DialogProgramMain(
    int argc, char** argv, const char* application_name,
    const std::function<std::unique_ptr<QDialog>(const std::filesystem::path& dir)>& make_dialog,
    const std::function<int(const std::vector<std::string>& args, const std::filesystem::path& dir,
                            std::ostream& out, std::ostream& err)>& command) {
  std::error_code ec;
  const std::filesystem::path dir = std::filesystem::current_path(ec);
  if (ec) {
    const std::string program = std::filesystem::path(argc > 0 ? argv[0] : "program").filename();
    std::cerr << program << ": cannot read the working directory: " << ec.message() << '\n';
    return 1;
  }
  if (argc <= 1) {
    return RunDialogApplication(argc, argv, application_name, [&] { return make_dialog(dir); });
  }
  return command(std::vector<std::string>(argv + 1, argv + argc), dir, std::cout, std::cerr);
}

}  // namespace sysid::gui
