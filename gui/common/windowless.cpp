#include "windowless.h"

#include <algorithm>
#include <iostream>
#include <ostream>
#include <system_error>

#include <QDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include "dialog_application.h"
#include "signal_fields.h"
#include "text.h"

namespace sysid::gui {
namespace {

QString Utf8(const std::string& text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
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

// Qt's own arguments that QApplication takes, with the number of values
// after each.
struct QtArgument {
  const char* name;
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
      if (args[i] == name || (argument.values > 0 && args[i].starts_with(name + "="))) {
        qt = &argument;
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
  const bool json = std::any_of(flags.begin(), flags.end(),
                                [](const FlagRow& flag) { return flag.name == kJsonFlag; }) &&
                    line.Has(kJsonFlag);
  const auto print_refusal = [&](const std::string& message) {
    if (!json) return;
    WindowlessResult refused;
    refused.message = MessageLine(message);
    PrintWindowlessResult(out, refused, true);
  };
  if (line.help()) {
    out << OutputOrRaw(HelpText(program, nullptr)) << std::flush;
    return 0;
  }
  if (!line.usage_problem().empty()) return usage(line.usage_problem());
  try {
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
    err << MessageLine(e.what()) << '\n' << std::flush;
    print_refusal(e.what());
  }
  out << std::flush;
  return kRefusedStatus;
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
  const std::vector<std::string> args = WithoutQtArguments({argv + 1, argv + argc});
  if (args.empty()) {
    return RunDialogApplication(argc, argv, application_name, [&] { return make_dialog(dir); });
  }
  return command(args, dir, std::cout, std::cerr);
}

}  // namespace sysid::gui
