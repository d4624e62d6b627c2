#include "testsignal.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <ostream>
#include <string_view>

#include "tessary.h"
#include "seeded_noise.h"
#include "signal_fields.h"
#include "signal_generators.h"
#include "text.h"

namespace sysid::testsignal {
namespace {

using namespace tessary;

// The defaults of the options.
constexpr int kDefaultNoiseLength = 1000;
constexpr double kDefaultNoiseMean = 0.0;
constexpr double kDefaultNoiseVariance = 0.1;
constexpr int kDefaultRegisterLength = 10;

// The ranges of the options that the kit's constants do not give.
constexpr int kMinNoiseLength = 1;
constexpr double kMinNoiseVariance = 0.0;
constexpr std::uint64_t kMinSeed = std::numeric_limits<std::uint64_t>::min();
constexpr std::uint64_t kMaxSeed = std::numeric_limits<std::uint64_t>::max();


// The help, its ranges and defaults filled in from the constants that the
// options are read with and checked against.
std::string HelpText() {
  static_assert(kParameterCount == 5, "the help names p0 .. p4");
  const Parameters& p = kTrueParameters;
  return StrFormat(
      "testsignal: writes a test signal in the suite's signal-file format.\n"
      "\n"
      "  testsignal noise FILE [--length N] [--mean M] [--variance V] [--seed S]\n"
      "      Gaussian white noise, N values (%d to %d, default %d), mean M\n"
      "      (%.0f to %.0f, default %g), variance V (%.0f to %.0f, default\n"
      "      %g); ten values a line, as GenerateWhiteNoise writes WhiteNoise2.txt.\n"
      "      The seeds are fixed: the same arguments give the same file. --seed S\n"
      "      (a whole number from %ju, default %ju) draws another record: %ju is the\n"
      "      suite's own noise, any other seed a normal transform of\n"
      "      std::mt19937_64 seeded with S.\n"
      "  testsignal mseq FILE [--register n]\n"
      "      one period of the M-sequence of register length n (%d to %d, default\n"
      "      %d): 2^n - 1 values of +1 and -1, twenty a line, as GenerateMSequence\n"
      "      writes MSerials.txt.\n"
      "  testsignal random FILE\n"
      "      the random table of tessary (%s): %d rows of %d numbers in\n"
      "      [-1, 1], six decimals, from a fixed seed.\n"
      "  testsignal trajectory FILE [--params p0,p1,p2,p3,p4]\n"
      "      the measured trajectory of tessary (%s): the model integrated\n"
      "      from its initial state with the given parameters (default\n"
      "      %g,%g,%g,%g,%g), %d Runge-Kutta steps of %g, one row of the %d\n"
      "      states a line, every number written exactly (\"%%.17g\").\n"
      "\n"
      "FILE is created or replaced; a Chinese name such as M序列.txt is created in\n"
      "the suite's encoding (below).\n"
      "\n"
      "Exit status: 0 written; 1 a value that is not a number or lies outside its\n"
      "range (one line on standard error names the option; FILE is not touched),\n"
      "or FILE cannot be written; 2 an unknown command or option, or one without\n"
      "its value.\n",
      kMinNoiseLength, kMaxWhiteNoiseLength, kDefaultNoiseLength, -kMaxNoiseMean, kMaxNoiseMean,
      kDefaultNoiseMean, kMinNoiseVariance, kMaxNoiseVariance, kDefaultNoiseVariance,
      std::uintmax_t{kMinSeed}, std::uintmax_t{kSuiteNoiseSeed}, std::uintmax_t{kSuiteNoiseSeed},
      kMinRegisterLength, kMaxRegisterLength, kDefaultRegisterLength, kRandomTableFile,
      kTrialCount, kRandomColumns, kMeasurementFile, p[0], p[1], p[2], p[3], p[4],
      kTrajectorySteps, kStepSize, kStateCount);
}

// Options of one command: name -> value as typed.
using Options = std::map<std::string, std::string, std::less<>>;

struct UsageError {
  std::string message;
};

// An option whose value is not a number of its kind or lies outside its range.
struct ValueError {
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
    throw ValueError{std::string("--") + name + " takes a whole number, not \"" + it->second + "\""};
  }
  return value;
}

double DoubleOption(const Options& options, const char* name, double fallback) {
  const auto it = options.find(name);
  if (it == options.end()) return fallback;
  double value = 0.0;
  if (!ParseDouble(it->second, &value)) {
    throw ValueError{std::string("--") + name + " takes a number, not \"" + it->second + "\""};
  }
  return value;
}

// The noise seed of --seed: a whole number from kMinSeed to kMaxSeed.
std::uint64_t SeedOption(const Options& options) {
  const auto it = options.find("seed");
  if (it == options.end()) return kSuiteNoiseSeed;
  std::uint64_t seed = 0;
  const std::string& text = it->second;
  const auto result = std::from_chars(text.data(), text.data() + text.size(), seed);
  if (result.ec != std::errc() || result.ptr != text.data() + text.size()) {
    throw ValueError{StrFormat("--seed takes a whole number from %ju to %ju, not \"",
                               std::uintmax_t{kMinSeed}, std::uintmax_t{kMaxSeed}) +
                     text + "\""};
  }
  return seed;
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

// The parameters of --params: five numbers separated by commas.
Parameters ParametersOption(const Options& options, const Parameters& fallback) {
  const auto it = options.find("params");
  if (it == options.end()) return fallback;
  Parameters p;
  std::string_view rest = it->second;
  for (int l = 0; l < kParameterCount; ++l) {
    const std::size_t comma = l + 1 < kParameterCount ? rest.find(',') : rest.size();
    if (comma == std::string_view::npos || !ParseDouble(rest.substr(0, comma), &p[l])) {
      throw ValueError{"--params takes five numbers separated by commas, not \"" + it->second +
                       "\""};
    }
    rest.remove_prefix(std::min(comma + 1, rest.size()));
  }
  return p;
}

// Creates or replaces `file` with `text`, reporting as the generators do.
void WriteSignal(const std::filesystem::path& file, const std::string& text, MessageSink& sink) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  if (out) {
    out << text;
    out.close();
  }
  if (!out) sink.Show("cannot open the file :" + file.filename().string() + "\n");
}

struct Command {
  std::vector<std::string> option_names;
  std::function<void(const std::filesystem::path& file, const Options&, MessageSink&)> write;
};

const std::map<std::string, Command, std::less<>>& Commands() {
  static const std::map<std::string, Command, std::less<>> commands = {
      {"noise",
       {{"length", "mean", "variance", "seed"},
        [](const std::filesystem::path& file, const Options& options, MessageSink& sink) {
          const int length = IntOption(options, "length", kDefaultNoiseLength);
          const double mean = DoubleOption(options, "mean", kDefaultNoiseMean);
          const double variance = DoubleOption(options, "variance", kDefaultNoiseVariance);
          if (length < kMinNoiseLength || length > kMaxWhiteNoiseLength) {
            throw ValueError{
                RangeMessage("--length", length, kMinNoiseLength, kMaxWhiteNoiseLength)};
          }
          if (!InRange(mean, -kMaxNoiseMean, kMaxNoiseMean)) {
            throw ValueError{RangeMessage("--mean", mean, -kMaxNoiseMean, kMaxNoiseMean)};
          }
          if (!InRange(variance, kMinNoiseVariance, kMaxNoiseVariance)) {
            throw ValueError{
                RangeMessage("--variance", variance, kMinNoiseVariance, kMaxNoiseVariance)};
          }
          const std::uint64_t seed = SeedOption(options);
          if (seed == kSuiteNoiseSeed) {
            GenerateWhiteNoise(file, length, mean, variance, sink);
          } else {
            WriteSignal(file, FormatWhiteNoise(SeededWhiteNoise(seed, length, mean, variance)), sink);
          }
        }}},
      {"mseq",
       {{"register"},
        [](const std::filesystem::path& file, const Options& options, MessageSink& sink) {
          const int n = IntOption(options, "register", kDefaultRegisterLength);
          if (n < kMinRegisterLength || n > kMaxRegisterLength) {
            throw ValueError{RangeMessage("--register", n, kMinRegisterLength, kMaxRegisterLength)};
          }
          GenerateMSequence(file, n, sink);
        }}},
      {"random",
       {{},
        [](const std::filesystem::path& file, const Options&, MessageSink& sink) {
          WriteSignal(file, RandomTableText(), sink);
        }}},
      {"trajectory",
       {{"params"},
        [](const std::filesystem::path& file, const Options& options, MessageSink& sink) {
          WriteSignal(file, TrajectoryText(ParametersOption(options, kTrueParameters)), sink);
        }}},
  };
  return commands;
}

}  // namespace

int RunTestSignal(const std::vector<std::string>& args, const std::filesystem::path& dir,
                  std::ostream& out, std::ostream& err) {
  if (args.empty() || args[0] == "--help" || args[0] == "-h") {
    out << ToOutputText(HelpText() + "\n" + kEncodingHelp);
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
  } catch (const ValueError& e) {
    err << "testsignal: " << e.message << '\n';
    return 1;
  } catch (const EncodingError& e) {
    err << "testsignal: " << e.what() << '\n';
    return 1;
  }
}

}  // namespace sysid::testsignal
