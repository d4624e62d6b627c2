// Every flag of both windowless programs with extreme, negative, zero,
// fractional and non-numeric values, run through the built binaries: no case
// may abort, run longer than its time limit or allocate without bound; each
// ends with status 0, 1 or 2, says why in one line on standard error when it
// is not 0, and a refused case leaves every file of the folder as it was and,
// with --json, prints its message as one line of JSON.
//
// Run the binary itself (not through CTest) for the figures: the number of
// cases, the longest case and the largest peak memory of a case.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "korvane_cli.h"
#include "lumisk_cli.h"
#include "testing/printed_numbers.h"
#include "testing/temp_dir.h"
#include "windowless.h"

namespace sysid::gui {
namespace {

using ::sysid::testing::ReadFile;
using ::sysid::testing::RefusedRange;
using ::sysid::testing::TempDir;
using ::sysid::testing::WholeNumbersIn;
using ::sysid::testing::WriteFile;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

// A case's time limit; the sanitized build runs several times slower.
constexpr double kTimeLimitSeconds = kSanitized ? 20.0 : 5.0;
// The address space a case may take (not under the sanitizer, which maps
// its shadow memory beyond any such limit, and has its own allocation limit).
constexpr rlim_t kAddressSpaceLimit = rlim_t{3} << 30;

struct Outcome {
  bool timed_out = false;
  int signal = 0;   // the signal that ended it, or 0
  int status = -1;  // the exit status when it exited
  std::string out, err;
  double seconds = 0;
  long peak_kb = 0;  // the largest resident set
};

// Runs `binary` with `args` in `dir`, with the time limit and, outside the
// sanitizer, the address-space limit.
Outcome RunBinary(const std::string& binary, const std::vector<std::string>& args,
                  const std::filesystem::path& dir) {
  int out_pipe[2], err_pipe[2];
  if (pipe(out_pipe) != 0 || pipe(err_pipe) != 0) {
    ADD_FAILURE() << "pipe: " << std::strerror(errno);
    return {};
  }
  std::vector<std::string> argv_text{binary};
  argv_text.insert(argv_text.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& arg : argv_text) argv.push_back(arg.data());
  argv.push_back(nullptr);
  const std::string dir_text = dir.string();

  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(out_pipe[1], 1);
    dup2(err_pipe[1], 2);
    close(out_pipe[0]);
    close(err_pipe[0]);
    if (chdir(dir_text.c_str()) != 0) _exit(125);
    if (!kSanitized) {
      const rlimit limit{kAddressSpaceLimit, kAddressSpaceLimit};
      setrlimit(RLIMIT_AS, &limit);
    }
    execv(argv[0], argv.data());
    _exit(126);
  }
  close(out_pipe[1]);
  close(err_pipe[1]);
  Outcome outcome;
  pollfd fds[2] = {{out_pipe[0], POLLIN, 0}, {err_pipe[0], POLLIN, 0}};
  std::string* texts[2] = {&outcome.out, &outcome.err};
  int open_pipes = 2;
  while (open_pipes > 0) {
    const double elapsed =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (elapsed > kTimeLimitSeconds) {
      outcome.timed_out = true;
      kill(pid, SIGKILL);
      break;
    }
    if (poll(fds, 2, 100) < 0 && errno != EINTR) break;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || (fds[i].revents & (POLLIN | POLLHUP | POLLERR)) == 0) continue;
      char buffer[65536];
      const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        texts[i]->append(buffer, static_cast<std::size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        close(fds[i].fd);
        fds[i].fd = -1;
        --open_pipes;
      }
    }
  }
  for (const pollfd& fd : fds) {
    if (fd.fd >= 0) close(fd.fd);
  }
  int wait_status = 0;
  rusage usage{};
  wait4(pid, &wait_status, 0, &usage);
  outcome.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  outcome.peak_kb = usage.ru_maxrss;
  if (WIFEXITED(wait_status)) outcome.status = WEXITSTATUS(wait_status);
  if (WIFSIGNALED(wait_status)) outcome.signal = WTERMSIG(wait_status);
  return outcome;
}

// What the contract allows a case to end with.
struct Allowed {
  std::set<int> statuses;
  // The flag's value is not of its kind: the line on standard error names it.
  bool names_flag = false;
  // The case may fail at an output file after the run (an unwritable
  // picture): a status 1 that is no refusal, so the folder may change.
  bool output_may_fail = false;
};

enum class Program { kKorvane, kLumisk };

struct Case {
  Program program;
  std::string action;  // "run", or lumisk's "noise", "mseq", "run"
  std::string flag;    // the flag under test
  std::string value;
  std::vector<std::string> args;
  Allowed allowed;
  std::string name;
};

// The case's name for GoogleTest's messages, in the place of its bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

const std::string kHuge(400, '9');

// The values tried for each kind of flag.
std::vector<std::string> ValuesOf(const FlagRow& flag) {
  switch (flag.check.kind) {
    case FlagKind::kWholeNumber:
      return {"2147483647", "-2147483648", "2147483648", "-2147483649", kHuge, "-" + kHuge,
              "1e308", "-1", "0", "1", "1.5", "-0.5", "0.0", "1e99", "abc", "", "nan", "inf",
              "0x10", "+5", " 5", "5 ", "1\n2", "5\r"};
    case FlagKind::kNumber:
      return {"1e308", "-1e308", "1e309", "-1e309", "2147483647", "-2147483648", kHuge,
              std::string(30, '9'), "4.9e-324", "-1", "0", "0.5", "-0.5", "1", "abc", "",
              "nan", "inf", "-inf", "1,5", "0x1p3", "0.5\n1"};
    case FlagKind::kChoice: {
      std::vector<std::string> values = flag.check.choices;
      for (const char* other :
           {"", "abc", "0", "-1", "3", "2147483647", "1.5", "1e308", "1\n", "\x1b[2J"}) {
        values.push_back(other);
      }
      return values;
    }
    case FlagKind::kText:
      return {"run.png", "", "missing/run.png", std::string(300, 'a') + ".png", "."};
    default:
      break;
  }
  return {};
}

std::optional<int> WholeNumber(const std::string& text) {
  int value = 0;
  const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || ec != std::errc() || ptr != text.data() + text.size()) return std::nullopt;
  return value;
}

std::optional<double> Number(const std::string& text) {
  double value = 0;
  const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || ec != std::errc() || ptr != text.data() + text.size() ||
      !std::isfinite(value)) {
    return std::nullopt;
  }
  return value;
}

const std::set<int> kDone{0}, kRefused{1}, kUsage{2};

// The contract for a value of the flag's kind: the fields' ranges (README,
// "A field outside its range"), with the other fields at their defaults,
// N = 600, p = 63 (korvane) or 103 (lumisk), n = 10 (Mlen = 1023), mean 0,
// variance 0.1. A field outside its own range refuses every action before
// any runs; what a field must be for the record the action reads refuses
// only that action.
std::set<int> RangeContract(Program program, const std::string& action, const std::string& flag,
                            const std::string& value) {
  const bool korvane = program == Program::kKorvane;
  const bool run = action == kRunFlag;
  const auto in = [](double v, double low, double high) {
    return v >= low && v <= high ? kDone : kRefused;
  };
  if (flag == kLengthFlag) {
    const int n = *WholeNumber(value);
    if (korvane) return in(n, 11, 1023 - 1);
    if (n < 11 || n > 8191) return kRefused;
    return run ? in(n, 11, 600) : kDone;  // the folder's WhiteNoise2.txt holds 600 values
  }
  if (flag == kStartFlag) {
    const int p = *WholeNumber(value);
    if (p < 0) return kRefused;
    return run ? in(p, 0, 1023 - 600) : kDone;
  }
  if (flag == kRegisterFlag) {
    const int n = *WholeNumber(value);
    if (n < 1 || n > 13) return kRefused;
    // A run needs 2^n - 1 above N = 600 (and p + N for lumisk).
    return run && n < 10 ? kRefused : kDone;
  }
  if (flag == kMeanFlag) return in(*Number(value), -1e6, 1e6);
  if (flag == kVarianceFlag) return in(*Number(value), 0, 1e6);
  return kDone;  // --method, --model: a word among the choices
}

Allowed Contract(Program program, const std::string& action, const FlagRow& flag,
                 const std::string& value) {
  Allowed allowed;
  const bool lumisk = program == Program::kLumisk;
  if (lumisk && flag.name == kPngFlag && action != kRunFlag) {
    allowed.statuses = kUsage;  // --png draws a run
    return allowed;
  }
  switch (flag.check.kind) {
    case FlagKind::kWholeNumber:
      if (!WholeNumber(value)) {
        allowed.statuses = kRefused;
        allowed.names_flag = true;
      } else {
        allowed.statuses = RangeContract(program, action, flag.name, value);
      }
      break;
    case FlagKind::kNumber:
      if (!Number(value)) {
        allowed.statuses = kRefused;
        allowed.names_flag = true;
      } else {
        allowed.statuses = RangeContract(program, action, flag.name, value);
      }
      break;
    case FlagKind::kChoice:
      if (std::find(flag.check.choices.begin(), flag.check.choices.end(), value) ==
          flag.check.choices.end()) {
        allowed.statuses = kRefused;
        allowed.names_flag = true;
      } else {
        allowed.statuses = kDone;
      }
      break;
    case FlagKind::kText:
      if (value.empty()) {
        allowed.statuses = kRefused;
        allowed.names_flag = true;
      } else if (value == "run.png") {
        allowed.statuses = kDone;
      } else {
        allowed.statuses = kRefused;  // the picture cannot be written, after the run
        allowed.output_may_fail = true;
      }
      break;
    default:
      break;
  }
  return allowed;
}

// A part of a case's name: letters and digits, "m" for a minus sign, "p" for
// a point; a long value by its start and its length.
std::string NamePart(const std::string& text) {
  if (text.size() > 24) return NamePart(text.substr(0, 8)) + "_" + std::to_string(text.size()) + "chars";
  std::string part;
  for (char c : text) {
    if (std::isalnum(static_cast<unsigned char>(c))) {
      part += c;
    } else {
      part += c == '-' ? "m" : c == '.' ? "p" : c == '+' ? "plus" : c == ' ' ? "blank" : "_";
    }
  }
  return part.empty() ? "empty" : part;
}

std::vector<Case> AllCases() {
  std::vector<Case> cases;
  const auto add = [&](Program program, const std::string& action, const std::string& flag,
                       const std::string& value, std::vector<std::string> args, Allowed allowed) {
    const std::string program_name = program == Program::kKorvane ? "korvane" : "lumisk";
    const std::string name = program_name + "_" + action + "_" + NamePart(flag) + "_" + NamePart(value);
    cases.push_back({program, action, flag, value, std::move(args), std::move(allowed), name});
  };
  const struct {
    Program program;
    const Grammar& windowless;
    std::vector<std::string> actions;
  } programs[] = {
      {Program::kKorvane, korvane::KorvaneWindowless(), {kRunFlag}},
      {Program::kLumisk, lumisk::LumiskWindowless(), {"noise", "mseq", kRunFlag}},
  };
  for (const auto& p : programs) {
    for (const std::string& action : p.actions) {
      for (const FlagRow& flag : p.windowless.commands.front().flags) {
        if (flag.check.kind == FlagKind::kSwitch) {
          // A flag without a value given one, then a flag that wants one last.
          add(p.program, action, flag.name, "=1", {"--" + action, "--" + flag.name + "=1"},
              {kUsage});
          continue;
        }
        for (const std::string& value : ValuesOf(flag)) {
          add(p.program, action, flag.name, value, {"--" + action, "--" + flag.name, value},
              Contract(p.program, action, flag, value));
        }
        add(p.program, action, flag.name, "missing", {"--" + action, "--" + flag.name}, {kUsage});
      }
      // The pair that once froze lumisk's M-sequence for half a minute: no
      // sequence for n = 31, and N far beyond any.
      add(p.program, action, kRegisterFlag, "31_length_999999999",
          {"--" + action, "--" + std::string(kRegisterFlag), "31", "--" + std::string(kLengthFlag),
           "999999999"},
          {kRefused});
      add(p.program, action, "unknown", "", {"--" + action, "--" + std::string(kHuge)}, {kUsage});
      add(p.program, action, "unknown", "newline", {"--" + action, "--a\nb"}, {kUsage});
    }
  }
  return cases;
}

// Every file of `dir`, by name, with its bytes.
std::map<std::string, std::string> Snapshot(const std::filesystem::path& dir) {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir)) {
    if (entry.is_regular_file()) {
      files[std::filesystem::relative(entry.path(), dir).string()] = ReadFile(entry.path());
    }
  }
  return files;
}

// The files of the last good run that a case finds: valid signal files, and
// every result file of both programs and the picture holding "earlier run".
void PrepareFolder(const std::filesystem::path& dir, const std::filesystem::path& signals) {
  for (const char* name : {"MSerials.txt", "WhiteNoise2.txt"}) {
    std::filesystem::copy_file(signals / name, dir / name);
  }
  for (const char* name :
       {"u_aic.txt", "e_aic.txt", "z_aic.txt", "sita_aic.txt", "u_f.txt", "e_f.txt", "z_f.txt",
        "t_f.txt", "sita_f.txt", "aic.txt", "u.txt", "e.txt", "z.txt", "aic1.txt", "sita.txt",
        "e_CAR.txt", "e_CARMA.txt", "ZZZ.txt", "sita_模型一_CAR.txt", "sita_模型一_CARMA.txt",
        "sita_模型二_CAR.txt", "sita_模型二_CARMA.txt", "run.png"}) {
    WriteFile(dir / name, "earlier run\n");
  }
}

struct Figures {
  int cases = 0;
  int runs = 0;  // each case runs twice: as text and with --json
  double longest_seconds = 0;
  std::string longest_case;
  long peak_kb = 0;
  std::string peak_case;
};
Figures figures;

class WindowlessFuzz : public ::testing::TestWithParam<Case> {
 protected:
  static void SetUpTestSuite() {
    setenv("SYSID_ENCODING", "UTF-8", 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    if (kSanitized) setenv("ASAN_OPTIONS", "max_allocation_size_mb=1024:detect_leaks=0", 1);
    signals_ = std::make_unique<TempDir>();
    const Outcome made = RunBinary(LUMISK_BINARY, {"--noise", "--mseq"}, signals_->path());
    ASSERT_EQ(made.status, 0) << made.err;
  }
  static void TearDownTestSuite() {
    signals_.reset();
    if (figures.cases > 1) {
      std::printf(
          "windowless fuzz: %d cases, %d runs; longest run %.3f s (%s); largest peak memory of "
          "a run %ld KB (%s)\n",
          figures.cases, figures.runs, figures.longest_seconds, figures.longest_case.c_str(),
          figures.peak_kb, figures.peak_case.c_str());
    }
  }
  static std::unique_ptr<TempDir> signals_;
};
std::unique_ptr<TempDir> WindowlessFuzz::signals_;

TEST_P(WindowlessFuzz, EndsInTimeWithItsStatusAndOneLineAndWritesNothingWhenRefused) {
  const Case& c = GetParam();
  ++figures.cases;
  for (const bool json : {false, true}) {
    SCOPED_TRACE(json ? "with --json" : "text");
    std::vector<std::string> args = c.args;
    if (json) args.insert(args.begin(), "--json");  // before a flag that lacks its value
    const TempDir dir;
    PrepareFolder(dir.path(), signals_->path());
    const auto before = Snapshot(dir.path());
    const Outcome outcome =
        RunBinary(c.program == Program::kKorvane ? KORVANE_BINARY : LUMISK_BINARY, args, dir.path());

    ++figures.runs;
    if (outcome.seconds > figures.longest_seconds) {
      figures.longest_seconds = outcome.seconds;
      figures.longest_case = c.name + (json ? " --json" : "");
    }
    if (outcome.peak_kb > figures.peak_kb) {
      figures.peak_kb = outcome.peak_kb;
      figures.peak_case = c.name + (json ? " --json" : "");
    }

    ASSERT_FALSE(outcome.timed_out) << "longer than " << kTimeLimitSeconds << " s";
    ASSERT_EQ(outcome.signal, 0) << "ended by signal " << outcome.signal << ":\n" << outcome.err;
    ASSERT_TRUE(outcome.status >= 0 && outcome.status <= 2) << outcome.status << "\n" << outcome.err;
    EXPECT_TRUE(c.allowed.statuses.contains(outcome.status))
        << "status " << outcome.status << "; standard error:\n" << outcome.err;
    if (outcome.status != 0) {
      EXPECT_FALSE(outcome.err.empty());
      EXPECT_EQ(outcome.err.find('\n'), outcome.err.size() - 1) << "not one line:\n" << outcome.err;
      if (c.allowed.names_flag) {
        EXPECT_NE(outcome.err.find("--" + c.flag), std::string::npos) << outcome.err;
      }
      if (!c.allowed.output_may_fail) {
        EXPECT_TRUE(Snapshot(dir.path()) == before) << "a refused case changed the folder";
      }
      // A refusal is a message in the JSON too; a usage problem prints nothing.
      if (outcome.status == 2) {
        EXPECT_EQ(outcome.out, "");
      } else if (json && !c.allowed.output_may_fail) {
        EXPECT_TRUE(outcome.out.starts_with("{\"message\":\"") && outcome.out.ends_with("\"}\n") &&
                    outcome.out.find('\n') == outcome.out.size() - 1)
            << outcome.out;
      }
    }
  }
}

// The lines of `help` that describe --flag: its own and the continuation
// lines below it.
std::string FlagHelp(const std::string& help, const std::string& flag) {
  const std::size_t start = help.find("\n  --" + flag + " ");
  if (start == std::string::npos) return "";
  const std::size_t end = help.find("\n  -", start + 1);
  return help.substr(start + 1, end == std::string::npos ? std::string::npos : end - start - 1);
}

// Each signal field's refusal names a range; the help of its flag gives both
// ends of it, so that the help and the run cannot drift apart.
TEST(WindowlessHelp, EachFlagGivesTheEndsOfTheRangeItsRefusalNames) {
  setenv("SYSID_ENCODING", "UTF-8", 1);
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  struct Case {
    Program program;
    std::string flag;
    std::vector<std::string> args;
  } cases[] = {
      {Program::kKorvane, kLengthFlag, {"--run", "--register", "13", "--length", "5"}},
      {Program::kKorvane, kRegisterFlag, {"--run", "--register", "14"}},
      {Program::kKorvane, kRegisterFlag, {"--run", "--register", "3", "--length", "6"}},
      {Program::kKorvane, kMeanFlag, {"--run", "--mean", "1e7"}},
      {Program::kKorvane, kVarianceFlag, {"--run", "--variance", "-1"}},
      {Program::kLumisk, kLengthFlag, {"--noise", "--length", "-5"}},
      {Program::kLumisk, kLengthFlag, {"--run", "--length", "5"}},
      {Program::kLumisk, kRegisterFlag, {"--mseq", "--register", "31"}},
      {Program::kLumisk, kMeanFlag, {"--noise", "--mean", "-1e7"}},
      {Program::kLumisk, kVarianceFlag, {"--noise", "--variance", "-0.5"}},
  };
  const TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    const char* binary = c.program == Program::kKorvane ? KORVANE_BINARY : LUMISK_BINARY;
    const Outcome refused = RunBinary(binary, c.args, dir.path());
    ASSERT_EQ(refused.status, 1) << refused.err;
    const auto range = RefusedRange(refused.err);
    ASSERT_TRUE(range) << refused.err;
    const std::string help = FlagHelp(RunBinary(binary, {"--help"}, dir.path()).out, c.flag);
    ASSERT_FALSE(help.empty()) << "no --" << c.flag << " in the help";
    EXPECT_TRUE(WholeNumbersIn(help).contains(range->first)) << range->first << " not in\n" << help;
    EXPECT_TRUE(WholeNumbersIn(help).contains(range->second)) << range->second << " not in\n" << help;
  }
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

// Each program's help lists every flag of its table with its value and, for
// a choice, every word it takes, from the same table the parser reads.
TEST(WindowlessHelp, ListsEveryFlagOfTheTableAndEveryWordOfAChoice) {
  setenv("SYSID_ENCODING", "UTF-8", 1);
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  const TempDir dir;
  const struct {
    const char* binary;
    const Grammar& grammar;
  } programs[] = {{KORVANE_BINARY, korvane::KorvaneWindowless()},
                  {LUMISK_BINARY, lumisk::LumiskWindowless()}};
  for (const auto& p : programs) {
    SCOPED_TRACE(p.grammar.tool);
    const Outcome help = RunBinary(p.binary, {"--run", "--length", "x", "--help"}, dir.path());
    ASSERT_EQ(help.status, 0) << help.err;
    EXPECT_TRUE(help.out.starts_with("Usage: " + p.grammar.tool + " ")) << help.out;
    for (const FlagRow& flag : p.grammar.commands.front().flags) {
      const std::string lines = FlagHelp(help.out, flag.name);
      EXPECT_TRUE(lines.starts_with("  --" + flag.name +
                                    (flag.value_name.empty() ? "" : " " + flag.value_name)))
          << flag.name << ":\n" << help.out;
      for (const std::string& word : flag.check.choices) {
        EXPECT_NE(lines.find(word), std::string::npos) << word << " not in\n" << lines;
      }
    }
  }
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

INSTANTIATE_TEST_SUITE_P(EveryFlag, WindowlessFuzz, ::testing::ValuesIn(AllCases()),
                         [](const ::testing::TestParamInfo<Case>& info) { return info.param.name; });

}  // namespace
}  // namespace sysid::gui
