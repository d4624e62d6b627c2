#include "testsignal.h"

#include <charconv>
#include <cmath>
#include <functional>
#include <map>
#include <ostream>
#include <string_view>

#include "test_signals.h"
#include "text.h"

namespace sysid {
namespace {

constexpr const char* kHelp =
    "testsignal: writes a test signal in the suite's signal-file format.\n"
    "\n"
    "  testsignal noise FILE [--length N] [--mean M] [--variance V]\n"
    "      Gaussian white noise, N values (default 1000), mean M (default 0),\n"
    "      variance V (default 0.1); ten values a line, as GenerateWhiteNoise\n"
    "      writes WhiteNoise2.txt. The seeds are fixed: the same arguments give\n"
    "      the same file.\n"
    "  testsignal mseq FILE [--register n]\n"
    "      one period of the M-sequence of register length n (1 to 13, default\n"
    "      10): 2^n - 1 values of +1 and -1, twenty a line, as GenerateMSequence\n"
    "      writes MSerials.txt.\n"
    "\n"
    "FILE is created or replaced; a Chinese name such as M序列.txt is created in\n"
    "the encoding setting (SYSID_ENCODING: GBK by default, or UTF-8).\n";

// Options of one command: name -> value as typed.
using Options = std::map<std::string, std::string, std::less<>>;

struct UsageError {
  std::string message;
};

bool ParseInt(std::string_view text, int* value) {
  const auto result = std::from_chars(text.data(), text.data() + text.size(), *value);
  return result.ec == std::errc() && result.ptr == text.data() + text.size();
}

bool ParseDouble(std::string_view text, double* value) {
  const auto result = std::from_chars(text.data(), text.data() + text.size(), *value);
  return result.ec == std::errc() && result.ptr == text.data() + text.size() &&
         std::isfinite(*value);
}

int IntOption(const Options& options, const char* name, int fallback) {
  const auto it = options.find(name);
  if (it == options.end()) return fallback;
  int value = 0;
  if (!ParseInt(it->second, &value)) {
    throw UsageError{std::string("--") + name + " takes a whole number, not \"" + it->second + "\""};
  }
  return value;
}

double DoubleOption(const Options& options, const char* name, double fallback) {
  const auto it = options.find(name);
  if (it == options.end()) return fallback;
  double value = 0.0;
  if (!ParseDouble(it->second, &value)) {
    throw UsageError{std::string("--") + name + " takes a number, not \"" + it->second + "\""};
  }
  return value;
}

// The file named on the command line, in the encoding setting; a name that is
// not UTF-8 is taken byte for byte.
std::filesystem::path TargetPath(const std::filesystem::path& dir, const std::string& name) {
  try {
    return dir / ToOutputText(name);
  } catch (const EncodingError&) {
    if (EncodingFromEnvironment() == Encoding::kGbk) return dir / name;
    throw;
  }
}

class StreamSink : public MessageSink {
 public:
  explicit StreamSink(std::ostream& err) : err_(err) {}
  void Show(std::string_view text) override {
    shown_ = true;
    err_ << "testsignal: " << ToOutputText(text);
    if (text.empty() || text.back() != '\n') err_ << '\n';
  }
  bool shown() const { return shown_; }

 private:
  std::ostream& err_;
  bool shown_ = false;
};

struct Command {
  std::vector<std::string> option_names;
  std::function<void(const std::filesystem::path& file, const Options&, MessageSink&)> write;
};

const std::map<std::string, Command, std::less<>>& Commands() {
  static const std::map<std::string, Command, std::less<>> commands = {
      {"noise",
       {{"length", "mean", "variance"},
        [](const std::filesystem::path& file, const Options& options, MessageSink& sink) {
          const int length = IntOption(options, "length", 1000);
          const double mean = DoubleOption(options, "mean", 0.0);
          const double variance = DoubleOption(options, "variance", 0.1);
          if (length < 1) throw UsageError{"--length must be at least 1"};
          if (variance < 0) throw UsageError{"--variance must not be negative"};
          GenerateWhiteNoise(file, length, mean, variance, sink);
        }}},
      {"mseq",
       {{"register"},
        [](const std::filesystem::path& file, const Options& options, MessageSink& sink) {
          const int n = IntOption(options, "register", 10);
          GenerateMSequence(file, n, sink);
        }}},
  };
  return commands;
}

}  // namespace

int RunTestSignal(const std::vector<std::string>& args, const std::filesystem::path& dir,
                  std::ostream& out, std::ostream& err) {
  if (args.empty() || args[0] == "--help" || args[0] == "-h") {
    out << ToOutputText(kHelp);
    return args.empty() ? 2 : 0;
  }
  try {
    const auto command = Commands().find(args[0]);
    if (command == Commands().end()) throw UsageError{"unknown command \"" + args[0] + "\""};
    if (args.size() < 2 || args[1].starts_with("--")) throw UsageError{"no FILE given"};
    Options options;
    for (std::size_t i = 2; i < args.size(); i += 2) {
      const std::string& flag = args[i];
      bool known = false;
      for (const std::string& name : command->second.option_names) known |= flag == "--" + name;
      if (!known) throw UsageError{"unknown option \"" + flag + "\" for " + args[0]};
      if (i + 1 >= args.size()) throw UsageError{flag + " needs a value"};
      options[flag.substr(2)] = args[i + 1];
    }
    StreamSink sink(err);
    command->second.write(TargetPath(dir, args[1]), options, sink);
    return sink.shown() ? 1 : 0;
  } catch (const UsageError& e) {
    err << "testsignal: " << e.message << " (see testsignal --help)\n";
    return 2;
  } catch (const EncodingError& e) {
    err << "testsignal: " << e.what() << '\n';
    return 1;
  }
}

}  // namespace sysid
