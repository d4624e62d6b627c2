#include "lumisk_cli.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <ostream>
#include <type_traits>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include "lumisk_png.h"
#include "text.h"

namespace sysid::lumisk {
namespace {

enum class Action { kNoise, kMSequence, kRun };

struct Command {
  std::vector<Action> actions;
  LumiskFields fields;
  bool json = false;
  std::optional<std::string> png;
};

struct UsageError {
  std::string message;
};

template <typename T>
T ParseValue(const std::string& flag, const std::string& text) {
  T value{};
  const char* end = text.data() + text.size();
  const auto result = std::from_chars(text.data(), end, value);
  if (result.ec != std::errc() || result.ptr != end || !std::isfinite(static_cast<double>(value))) {
    throw UsageError{flag + (std::is_integral_v<T> ? " takes a whole number" : " takes a number") +
                     ", not \"" + text + "\""};
  }
  return value;
}

Command ParseCommand(const std::vector<std::string>& args) {
  Command command;
  LumiskFields& fields = command.fields;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& flag = args[i];
    if (flag == "--noise") {
      command.actions.push_back(Action::kNoise);
    } else if (flag == "--mseq") {
      command.actions.push_back(Action::kMSequence);
    } else if (flag == "--run") {
      command.actions.push_back(Action::kRun);
    } else if (flag == "--json") {
      command.json = true;
    } else {
      static const char* const kValued[] = {"--model", "--length", "--start", "--register",
                                            "--mean",  "--variance", "--png"};
      if (std::find(std::begin(kValued), std::end(kValued), flag) == std::end(kValued)) {
        throw UsageError{"unknown option \"" + flag + "\""};
      }
      if (i + 1 >= args.size()) throw UsageError{flag + " needs a value"};
      const std::string& value = args[++i];
      if (flag == "--model") {
        if (value != "1" && value != "2") throw UsageError{"--model takes 1 or 2, not \"" + value + "\""};
        fields.model_one = value == "1";
      } else if (flag == "--length") {
        fields.length = ParseValue<int>(flag, value);
      } else if (flag == "--start") {
        fields.start = ParseValue<int>(flag, value);
      } else if (flag == "--register") {
        fields.register_length = ParseValue<int>(flag, value);
      } else if (flag == "--mean") {
        fields.mean = ParseValue<double>(flag, value);
      } else if (flag == "--variance") {
        fields.variance = ParseValue<double>(flag, value);
      } else {
        command.png = value;
      }
    }
  }
  if (fields.register_length < kMinRegisterLength || fields.register_length > kMaxRegisterLength) {
    throw UsageError{"--register takes 1 to 13, not " + std::to_string(fields.register_length)};
  }
  fields.mseq_length = MSequenceLength(fields.register_length);
  return command;
}

// Keeps the messages an action shows, for the caller to print as text or JSON.
class CollectingSink : public MessageSink {
 public:
  void Show(std::string_view utf8_text) override { messages_.emplace_back(utf8_text); }
  const std::vector<std::string>& messages() const { return messages_; }

 private:
  std::vector<std::string> messages_;
};

// One line of `utf8_text` in the encoding setting.
void PrintLine(std::ostream& stream, const std::string& utf8_text) {
  stream << ToOutputText(utf8_text);
  if (utf8_text.empty() || utf8_text.back() != '\n') stream << '\n';
}

void PrintPanes(std::ostream& out, const PaneTexts& panes) {
  out << ToOutputText("模型参数：\n" + panes.parameters + "\n辨识参数：\n" + panes.estimates +
                      "\n辨识误差：\n" + panes.errors);
}

// Runs "算法执行" and prints what it shows; the exit status.
int Run(const Command& command, const std::filesystem::path& dir, CollectingSink& sink,
        std::ostream& out, std::ostream& err) {
  const EstimationResult result = RunEstimation(dir, command.fields, sink);
  if (result.outcome == RunOutcome::kRefused) return 1;
  for (const std::string& unwritten : result.unwritten) PrintLine(err, unwritten);
  if (result.outcome == RunOutcome::kEndedEarly) {
    if (result.unwritten.empty() || result.unwritten.back() != result.end_reason) {
      PrintLine(err, result.end_reason);
    }
    return 1;
  }
  if (command.json) {
    out << RunJson(result) << '\n';
  } else {
    PrintPanes(out, result.panes);
  }
  if (!result.warning.empty()) PrintLine(err, result.warning);
  int status = result.unwritten.empty() ? 0 : 1;
  if (command.png) {
    const std::string problem = WriteRunPicture(result.panes, result.chart, result.length,
                                                dir / *command.png);
    if (!problem.empty()) {
      PrintLine(err, problem);
      status = 1;
    }
  }
  return status;
}

int RunActions(const Command& command, const std::filesystem::path& dir, std::ostream& out,
               std::ostream& err) {
  LumiskFields fields = command.fields;
  for (Action action : command.actions) {
    CollectingSink sink;
    int status = 0;
    switch (action) {
      case Action::kNoise:
        PressWhiteNoise(dir, fields, sink);
        break;
      case Action::kMSequence:
        PressMSequence(dir, fields, sink);
        if (sink.messages().empty() && !command.json) {
          out << StrFormat("Mlen = %d\n", fields.mseq_length);
        }
        break;
      case Action::kRun:
        status = Run(command, dir, sink, out, err);
        break;
    }
    for (const std::string& message : sink.messages()) {
      if (command.json) {
        out << MessageJson(message) << '\n';
      } else {
        PrintLine(err, message);
      }
    }
    if (!sink.messages().empty()) status = 1;
    if (status != 0) return status;
  }
  out << std::flush;
  return 0;
}

}  // namespace

std::string RunJson(const EstimationResult& result) {
  const QJsonObject panes{{"1009", QString::fromStdString(result.panes.parameters)},
                          {"1011", QString::fromStdString(result.panes.estimates)},
                          {"1012", QString::fromStdString(result.panes.errors)}};
  QJsonArray data;
  for (int value : result.chart) data.append(value);
  const QJsonObject chart{{"control", 1010}, {"count", result.length}, {"series", kSeries},
                          {"mode", 1},       {"data", data}};
  QJsonObject root{{"panes", panes}, {"chart", chart}};
  if (!result.warning.empty()) root.insert("warning", QString::fromStdString(result.warning));
  return QJsonDocument(root).toJson(QJsonDocument::Compact).toStdString();
}

std::string MessageJson(const std::string& utf8_text) {
  const QJsonObject root{{"message", QString::fromStdString(utf8_text)}};
  return QJsonDocument(root).toJson(QJsonDocument::Compact).toStdString();
}

int RunLumisk(const std::vector<std::string>& args, const std::filesystem::path& dir,
              std::ostream& out, std::ostream& err) {
  for (const std::string& arg : args) {
    if (arg == "--help" || arg == "-h") {
      try {
        out << ToOutputText(kLumiskHelp);
      } catch (const EncodingError&) {
        out << kLumiskHelp;
      }
      return 0;
    }
  }
  Command command;
  try {
    command = ParseCommand(args);
  } catch (const UsageError& e) {
    err << "lumisk: " << e.message << " (see lumisk --help)\n";
    return 2;
  }
  if (command.png &&
      std::find(command.actions.begin(), command.actions.end(), Action::kRun) ==
          command.actions.end()) {
    err << "lumisk: --png draws a run: give --run as well (see lumisk --help)\n";
    return 2;
  }
  if (command.actions.empty()) {
    err << "lumisk: no action: the program started without arguments opens its dialog, and "
           "--noise, --mseq and --run run its buttons without it (see lumisk --help)\n";
    return 2;
  }
  try {
    (void)EncodingFromEnvironment();
    return RunActions(command, dir, out, err);
  } catch (const EncodingError& e) {
    err << "lumisk: " << e.what() << '\n';
    return 1;
  }
}

}  // namespace sysid::lumisk
