/*
 * Matches the arguments against one grammar and writes the signal that the command names.
 * RunTestSignal lets RunCommandLine parse them, checks the values, then looks up the writer by the
 * command's name and calls it. Writers return nothing: they report a failure by showing a message
 * in the sink, and the exit status follows from whether one was shown. The command names in the
 * grammar and in Writers must therefore agree, as must the flag names in the grammar and those the
 * writers ask for.
 */
#include "testsignal.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <functional>
#include <map>
#include <ostream>
#include <string_view>

#include "command_line.h"

#include "tessary.h"
#include "seeded_noise.h"
#include "signal_fields.h"
#include "signal_generators.h"
#include "text.h"

namespace sysid::testsignal {
namespace {

using namespace tessary;

// The defaults of the flags.
constexpr int kDefaultNoiseLength = 1000;
constexpr double kDefaultNoiseMean = 0.0;
// The grammar formats this with %g, which keeps six significant digits; a default with more digits
// would be rounded there.
constexpr double kDefaultNoiseVariance = 0.1;
constexpr int kDefaultRegisterLength = 10;
constexpr int kMinNoiseLength = 1;

// The file named on the command line, in the encoding setting; a name that is
// not UTF-8 is taken byte for byte.
std::filesystem::path TargetPath(const std::filesystem::path& dir, const std::string& name) {
  try {
    return dir / ToOutputText(name);
  } catch (const EncodingError&) {
    // Only under GBK are the bytes of a refused name used as they stand. In another encoding the
    // exception goes on to RunTestSignal, which prints it and returns 1.
    if (EncodingFromEnvironment() == Encoding::kGbk) return dir / name;
    throw;
  }
}

// Prints each message after the tool's name and remembers that there was one, which is how a
// writer's failure reaches the exit status. It holds a reference, so the stream must outlive it.
class StreamSink : public MessageSink {
 public:
  explicit StreamSink(std::ostream& err) : err_(err) {}
  void Show(std::string_view text) override {
    shown_ = true;
    err_ << "testsignal: " << ToOutputText(text);
    // The test for empty comes first because back() is undefined on an empty view. A message that
    // brings its own newline gets no second one.
    if (text.empty() || text.back() != '\n') err_ << '\n';
  }
  bool shown() const { return shown_; }

 private:
  std::ostream& err_;
  bool shown_ = false;
};

// Creates or replaces `file` with `text`, reporting as the generators do.
void WriteSignal(const std::filesystem::path& file, const std::string& text, MessageSink& sink) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  if (out) {
    out << text;
    // Closing flushes what is still buffered, so a write that fails only at this point also sets
    // the stream's state before the test below.
    out.close();
  }
  // Only the last part of the path is shown: "no-such-dir/x.txt" gives "cannot open the file
  // :x.txt".
  if (!out) sink.Show("cannot open the file :" + file.filename().string() + "\n");
}

using Write = void (*)(const std::filesystem::path& file, const CommandLine& line, MessageSink& sink);

void WriteNoise(const std::filesystem::path& file, const CommandLine& line, MessageSink& sink) {
  const int length = line.WholeNumber("length");
  const double mean = line.Number("mean");
  const double variance = line.Number("variance");
  const std::uint64_t seed = line.Seed("seed");
  // The suite's seed takes the kit's own generator, which is given the file itself. Any other seed
  // draws its values here, and WriteSignal writes them out.
  if (seed == kSuiteNoiseSeed) {
    GenerateWhiteNoise(file, length, mean, variance, sink);
  } else {
    WriteSignal(file, FormatWhiteNoise(SeededWhiteNoise(seed, length, mean, variance)), sink);
  }
}

void WriteMSequence(const std::filesystem::path& file, const CommandLine& line, MessageSink& sink) {
  GenerateMSequence(file, line.WholeNumber("register"), sink);
}

void WriteRandomTable(const std::filesystem::path& file, const CommandLine&, MessageSink& sink) {
  WriteSignal(file, RandomTableText(), sink);
}

void WriteTrajectory(const std::filesystem::path& file, const CommandLine& line, MessageSink& sink) {
  const std::vector<double> values = line.Numbers("params");
  Parameters p;
  // The copy has no bound of its own. It fits because the grammar's FiniteNumbers(kParameterCount)
  // refuses any other count, such as "1,2,3,4", so CheckAll has to run before this.
  std::copy(values.begin(), values.end(), p.begin());
  WriteSignal(file, TrajectoryText(p), sink);
}

// The table is built on the first call. A command added to the grammar needs an entry here too,
// because the lookup uses at(), which throws std::out_of_range for a name it does not find.
const std::map<std::string, Write, std::less<>>& Writers() {
  static const std::map<std::string, Write, std::less<>> writers = {
      {"noise", WriteNoise},
      {"mseq", WriteMSequence},
      {"random", WriteRandomTable},
      {"trajectory", WriteTrajectory},
  };
  return writers;
}

}  // namespace

// Built once, on the first call. The defaults are texts formatted from the constants, so the help
// cannot state a different value: kTrueParameters becomes "40,90,110,45,12".
const Grammar& TestSignalGrammar() {
  // The count is also fixed by the format of the params default below, which lists p[0] to p[4]
  // one by one.
  static_assert(kParameterCount == 5, "the help names p0 .. p4");
  static const Grammar grammar = [] {
    const Parameters& p = kTrueParameters;
    // Every command takes this same list, which is why RunTestSignal can read positionals()[0]
    // whatever the command is.
    const std::vector<std::string> file = {"FILE"};
    return Grammar{
        "testsignal",
        "COMMAND",
        "Writes a test signal in the suite's signal-file format into FILE, which is\n"
        "created or replaced; a Chinese name such as M序列.txt is created in the\n"
        "suite's encoding (below). The same arguments give the same file.\n",
        {{"noise",
          "Gaussian white noise, laid out as GenerateWhiteNoise writes WhiteNoise2.txt",
          {},
          "Gaussian white noise, N values of mean M and variance V, ten values a line,\n"
          "as GenerateWhiteNoise writes WhiteNoise2.txt.\n",
          file,
          {{"length", "N", StrFormat("%d", kDefaultNoiseLength), "number of values",
            WholeNumber({kMinNoiseLength}, {kMaxWhiteNoiseLength})},
           {"mean", "M", StrFormat("%g", kDefaultNoiseMean), "mean",
            Number({-kMaxNoiseMean}, {kMaxNoiseMean})},
           {"variance", "V", StrFormat("%g", kDefaultNoiseVariance), "variance",
            Number({0}, {kMaxNoiseVariance})},
           {"seed", "S", StrFormat("%ju", std::uintmax_t{kSuiteNoiseSeed}),
            StrFormat("%ju draws the suite's own noise, any other seed a normal transform\n"
                      "of std::mt19937_64 seeded with S",
                      std::uintmax_t{kSuiteNoiseSeed}),
            Seed()}},
          ""},
         {"mseq",
          "an M-sequence, laid out as GenerateMSequence writes MSerials.txt",
          {},
          "One period of the M-sequence of register length n: 2^n - 1 values of +1 and\n"
          "-1, twenty a line, as GenerateMSequence writes MSerials.txt.\n",
          file,
          {{"register", "n", StrFormat("%d", kDefaultRegisterLength), "register length",
            WholeNumber({kMinRegisterLength}, {kMaxRegisterLength})}},
          ""},
         {"random",
          StrFormat("the random table of tessary (%s)", kRandomTableFile),
          {},
          StrFormat("The random table of tessary (%s): %d rows of %d numbers in [-1, 1],\n"
                    "six decimals, from a fixed seed.\n",
                    kRandomTableFile, kTrialCount, kRandomColumns),
          file,
          {},
          ""},
         {"trajectory",
          StrFormat("the measured trajectory of tessary (%s)", kMeasurementFile),
          {},
          StrFormat("The measured trajectory of tessary (%s): the model integrated from its\n"
                    "initial state with the parameters p0 .. p4, %d Runge-Kutta steps of %g,\n"
                    "one row of the %d states a line, every number written exactly (\"%%.17g\").\n",
                    kMeasurementFile, kTrajectorySteps, kStepSize, kStateCount),
          file,
          {{"params", "p0,p1,p2,p3,p4", StrFormat("%g,%g,%g,%g,%g", p[0], p[1], p[2], p[3], p[4]),
            "the model's parameters", FiniteNumbers(kParameterCount)}},
          ""}},
        "Exit status: 0 written; 1 a value that its check refuses (one line on\n"
        "standard error names the flag; FILE is not touched), or FILE cannot be\n"
        "written; 2 an unknown command or flag, a flag given twice, a flag without its\n"
        "value, or no FILE.\n"
        "\n" +
            std::string(kEncodingHelp),
        true};
  }();
  return grammar;
}

int RunTestSignal(const std::vector<std::string>& args, const std::filesystem::path& dir,
                  std::ostream& out, std::ostream& err) {
  // Usage errors and --help are settled before the callback runs, so it sees only a known command
  // with its FILE.
  return RunCommandLine(TestSignalGrammar(), args, out, err, [&](const CommandLine& line) {
    // Every value is checked before FILE is touched.
    line.CheckAll();
    try {
      StreamSink sink(err);
      // The name is converted before the writer is entered, so a name that cannot be converted
      // leaves no file behind.
      Writers().at(line.command()->name)(TargetPath(dir, line.positionals()[0]), line, sink);
      return sink.shown() ? 1 : 0;
    } catch (const EncodingError& e) {
      // The sink is out of scope here, so the prefix and the newline are written out by hand.
      err << "testsignal: " << e.what() << '\n';
      return 1;
    }
  });
}

}  // namespace sysid::testsignal
