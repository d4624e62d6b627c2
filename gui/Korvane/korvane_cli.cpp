#include "korvane_cli.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include <charconv>
#include <cmath>
#include <ostream>
#include <string_view>
#include <type_traits>

#include "korvane.h"
#include "korvane_png.h"
#include "text.h"

namespace sysid::korvane {
namespace {

struct UsageError {
  std::string message;
};

struct Command {
  KorvaneFields fields;
  bool json = false;
  std::string png;  // "" without --png
};

// --method's names, by the index of the dialog's method list.
constexpr const char* kMethodNames[] = {"aic", "ftest", "pureaic"};

template <typename Number>
Number ParseValue(const std::string& option, const std::string& text) {
  Number value{};
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  if (result.ec != std::errc() || result.ptr != text.data() + text.size() ||
      !std::isfinite(static_cast<double>(value))) {
    throw UsageError{option + (std::is_integral_v<Number> ? " takes a whole number" : " takes a number") +
                     ", not \"" + text + "\""};
  }
  return value;
}

Command ParseCommand(const std::vector<std::string>& args) {
  Command command;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& option = args[i];
    if (option == "--run") continue;
    if (option == "--json") {
      command.json = true;
      continue;
    }
    if (i + 1 >= args.size()) throw UsageError{"unknown option \"" + option + "\""};
    const std::string& value = args[i + 1];
    KorvaneFields& f = command.fields;
    if (option == "--method") {
      f.method = -1;
      for (int m = 0; m < 3; ++m) {
        if (value == kMethodNames[m]) f.method = m;
      }
      if (f.method < 0) throw UsageError{"--method is aic, ftest or pureaic, not \"" + value + "\""};
    } else if (option == "--length") {
      f.length = ParseValue<int>(option, value);
    } else if (option == "--start") {
      f.start = ParseValue<int>(option, value);
    } else if (option == "--register") {
      f.register_length = ParseValue<int>(option, value);
    } else if (option == "--mean") {
      f.mean = ParseValue<double>(option, value);
    } else if (option == "--variance") {
      f.variance = ParseValue<double>(option, value);
    } else if (option == "--png") {
      command.png = value;
    } else {
      throw UsageError{"unknown option \"" + option + "\""};
    }
    ++i;
  }
  command.fields.sequence_length = MSequenceLength(command.fields.register_length);
  return command;
}

// Shows every message on `err` and keeps it for the JSON.
class CommandSink : public MessageSink {
 public:
  explicit CommandSink(std::ostream& err) : err_(err) {}
  void Show(std::string_view utf8_text) override {
    std::string text(utf8_text);
    while (!text.empty() && text.back() == '\n') text.pop_back();
    err_ << "korvane: " << ToOutputText(text) << '\n' << std::flush;
    if (!shown_.empty()) shown_ += '\n';
    shown_ += text;
  }
  const std::string& shown() const { return shown_; }

 private:
  std::ostream& err_;
  std::string shown_;
};

QString Utf8(const std::string& text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

void PrintJson(std::ostream& out, const QJsonObject& object) {
  const QByteArray bytes = QJsonDocument(object).toJson(QJsonDocument::Indented);
  out.write(bytes.constData(), bytes.size());
  out << std::flush;
}

QJsonObject ResultJson(const KorvaneResult& result) {
  QJsonObject panes;
  panes[QString::number(kReferencePaneId)] = Utf8(result.reference_pane);
  panes[QString::number(kEstimatePaneId)] = Utf8(result.estimate_pane);
  panes[QString::number(kErrorPaneId)] = Utf8(result.error_pane);
  QJsonArray data;
  for (int value : result.curve) data.append(value);
  QJsonObject chart;
  chart["control"] = kCurveChartId;
  chart["count"] = static_cast<int>(result.curve.size());
  chart["series"] = 1;
  chart["mode"] = 1;
  chart["data"] = data;
  QJsonObject object;
  object["panes"] = panes;
  object["chart"] = chart;
  if (!result.warning.empty()) object["warning"] = Utf8(result.warning);
  return object;
}

int Run(const Command& command, const std::filesystem::path& dir, std::ostream& out,
        std::ostream& err) {
  CommandSink sink(err);
  const KorvaneRunOutcome outcome = KorvaneRun(dir, command.fields, sink);
  if (outcome.result && !outcome.result->completed) sink.Show(outcome.result->problem);
  if (!outcome.result || !outcome.result->completed) {
    if (command.json) PrintJson(out, QJsonObject{{"message", Utf8(sink.shown())}});
    return 1;
  }
  const KorvaneResult& result = *outcome.result;
  if (command.json) {
    PrintJson(out, ResultJson(result));
  } else {
    out << ToOutputText(result.reference_pane + "\n\n" + result.estimate_pane + "\n\n" +
                        result.error_pane + "\n")
        << std::flush;
  }
  if (!command.png.empty()) {
    const std::string problem = WriteKorvanePng(result, dir / command.png);
    if (!problem.empty()) {
      err << "korvane: " << ToOutputText(problem) << '\n';
      return 1;
    }
  }
  return 0;
}

bool Has(const std::vector<std::string>& args, std::string_view option) {
  for (const std::string& arg : args) {
    if (arg == option) return true;
  }
  return false;
}

}  // namespace

int RunKorvaneCommand(const std::vector<std::string>& args, const std::filesystem::path& dir,
                      std::ostream& out, std::ostream& err) {
  try {
    (void)EncodingFromEnvironment();  // an unknown setting fails before anything is written
    if (Has(args, "--help") || Has(args, "-h")) {
      out << ToOutputText(kKorvaneHelp);
      return 0;
    }
    if (args.empty()) {
      err << "korvane: no command: the program started without arguments opens its dialog,\n"
             "and korvane --run runs a method without a window (see korvane --help)\n";
      return 2;
    }
    const Command command = ParseCommand(args);
    if (!Has(args, "--run")) throw UsageError{"these options need --run"};
    return Run(command, dir, out, err);
  } catch (const UsageError& e) {
    err << "korvane: " << e.message << " (see korvane --help)\n";
    return 2;
  } catch (const EncodingError& e) {
    err << "korvane: " << e.what() << '\n';
    return 1;
  }
}

}  // namespace sysid::korvane
