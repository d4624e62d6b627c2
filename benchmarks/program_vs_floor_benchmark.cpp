// Whole-process runs of the suite's programs beside their I/O floor: each
// iteration starts the program in a folder that holds its inputs and then
// io_floor, which reads and parses the same inputs and writes the same bytes
// (recorded from a first run), so that the ratio of the two stays meaningful
// while the machine's speed drifts. The time reported is the program's wall
// time; the counters give the floor's and the ratio, and the CPU times of
// both (user + system, as the kernel accounts them for the finished child).
//
// SYSID_BENCHMARK_PROGRAMS=DIR times the programs of another build instead
// (DIR/<program>), for figures before and after a change.

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "benchmark_programs.h"
#include "testing/temp_dir.h"

namespace sysid::benchmarks {
namespace {

namespace fs = std::filesystem;

struct ProgramCase {
  const char* name;                                  // the benchmark's name after the slash
  const char* program;                               // the executable
  std::vector<std::string> args;                     // its command line
  std::vector<std::vector<std::string>> signals;     // testsignal command lines that prepare its inputs
  std::vector<std::string> reads;                    // the files it reads, in order
  std::string input;                                 // its standard input
  // How the floor prints the console text: in one write, or a line at a time
  // with a flush at each line end, as a program that must show each console
  // line when it is made (Brevane) writes it; such a program is timed beside
  // both floors.
  bool flushed_lines = false;
};

const std::vector<ProgramCase>& Cases() {
  static const std::vector<ProgramCase> cases = {
      {"dumarel", "dumarel", {},
       {{"mseq", "m.txt", "--register", "10"}, {"noise", "whitenoise.txt", "--length", "1000", "--variance", "0.1"}},
       {"m.txt", "whitenoise.txt"}, ""},
      {"brevane", "brevane", {},
       {{"mseq", "M序列.txt", "--register", "10"}, {"noise", "Gauss2.txt", "--length", "902", "--variance", "0.01"}},
       {"M序列.txt", "Gauss2.txt"}, ""},
      {"brevane-flushed", "brevane", {},
       {{"mseq", "M序列.txt", "--register", "10"}, {"noise", "Gauss2.txt", "--length", "902", "--variance", "0.01"}},
       {"M序列.txt", "Gauss2.txt"}, "", true},
      {"garvent", "garvent", {},
       {{"mseq", "data1.txt", "--register", "10"}, {"noise", "data2.txt", "--length", "600", "--variance", "0.0004"}},
       {"data1.txt", "data2.txt"}, ""},
      {"elvaris", "elvaris", {},
       {{"mseq", "m.txt", "--register", "10"}, {"noise", "wnoise.txt", "--length", "607", "--variance", "0.01"}},
       {"m.txt", "wnoise.txt"}, ""},
      {"corvath", "corvath", {},
       {{"mseq", "mxulie1.txt", "--register", "8"}, {"noise", "baizaosheng1.txt", "--length", "620", "--variance", "0.1"}},
       {"mxulie1.txt", "baizaosheng1.txt"}, ""},
      {"fenoval", "fenoval", {},
       {{"mseq", "M.txt", "--register", "10"}, {"noise", "wnoise1.txt", "--length", "651", "--variance", "0.1"}},
       {"M.txt", "wnoise1.txt"}, ""},
      {"hollane", "hollane", {},
       {{"mseq", "M.txt", "--register", "10"}, {"noise", "wnoise2.txt", "--length", "851", "--variance", "0.1"}},
       {"M.txt", "wnoise2.txt"}, ""},
      {"tessary", "tessary", {}, {{"random", "rand.txt"}, {"trajectory", "simu.txt"}},
       {"rand.txt", "simu.txt"}, ""},
      {"isvarde", "isvarde", {}, {}, {}, "1\n2\n1\n0 1 1 1\n"},
      {"jorvick", "jorvick", {}, {}, {}, "1\n2\n0\n1 1 2 0\n"},
      {"korvane-aic", "korvane", {"--run", "--method", "aic"}, {},
       {"MSerials.txt", "WhiteNoise2.txt"}, ""},
      {"korvane-pureaic", "korvane", {"--run", "--method", "pureaic"}, {},
       {"MSerials.txt", "WhiteNoise2.txt"}, ""},
      {"korvane-pureaic-8000", "korvane",
       {"--run", "--method", "pureaic", "--length", "8000", "--register", "13", "--start", "0"}, {},
       {"MSerials.txt", "WhiteNoise2.txt"}, ""},
      {"lumisk", "lumisk", {"--noise", "--mseq", "--run"}, {},
       {"MSerials.txt", "WhiteNoise2.txt", "e_CARMA.txt"}, ""},
      {"lumisk-8000", "lumisk",
       {"--noise", "--mseq", "--run", "--length", "8000", "--register", "13", "--start", "0"}, {},
       {"MSerials.txt", "WhiteNoise2.txt", "e_CARMA.txt"}, ""},
  };
  return cases;
}

// Where the executable `name` is: the build's own, or SYSID_BENCHMARK_PROGRAMS's.
std::string ProgramPath(const std::string& name) {
  if (const char* dir = std::getenv("SYSID_BENCHMARK_PROGRAMS"); dir != nullptr && *dir != '\0') {
    return (fs::path(dir) / name).string();
  }
  for (const BuiltProgram& built : kBuiltPrograms) {
    if (name == built.name) return built.path;
  }
  return "";
}

struct Finished {
  int status = -1;
  double wall = 0.0;  // seconds
  double cpu = 0.0;   // user + system seconds
};

// Runs `argv` in `dir` with `input` on standard input and `output` (a file)
// as standard output; standard error goes to dir/stderr.txt.
Finished RunProcess(const std::vector<std::string>& argv, const fs::path& dir,
                    const fs::path& input, const fs::path& output) {
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(126);
    const int in = open(input.c_str(), O_RDONLY);
    const int out = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = open((dir / "stderr.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0 || err < 0) _exit(126);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    execv(args[0], args.data());
    _exit(127);
  }
  Finished finished;
  if (pid < 0) return finished;
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid) return finished;
  finished.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  finished.cpu = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                 1e-6 * static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
  finished.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return finished;
}

// The regular files of `dir` with their bytes.
std::map<std::string, std::string> FilesOf(const fs::path& dir) {
  std::map<std::string, std::string> files;
  for (const fs::directory_entry& entry : fs::directory_iterator(dir)) {
    if (entry.is_regular_file()) files[entry.path().filename().string()] = testing::ReadFile(entry.path());
  }
  return files;
}

void BM_ProgramVsFloor(benchmark::State& state, const ProgramCase& c) {
  testing::ScopedEnv encoding("SYSID_ENCODING", "UTF-8");
  const std::string program = ProgramPath(c.program);
  const std::string floor = kIoFloor;
  testing::TempDir root;
  const fs::path run = root / "run", record = root / "record", floor_dir = root / "floor";
  for (const fs::path& dir : {run, record, floor_dir}) fs::create_directory(dir);
  testing::WriteFile(root / "input.txt", c.input);
  for (const std::vector<std::string>& signal : c.signals) {
    std::vector<std::string> argv = {ProgramPath("testsignal")};
    argv.insert(argv.end(), signal.begin(), signal.end());
    if (RunProcess(argv, run, "/dev/null", root / "testsignal.txt").status != 0) {
      state.SkipWithError("testsignal could not prepare the inputs");
      return;
    }
  }
  for (const auto& [name, bytes] : FilesOf(run)) testing::WriteFile(floor_dir / name, bytes);

  // The recorded run: what the program writes, and what it prints.
  std::vector<std::string> argv = {program};
  argv.insert(argv.end(), c.args.begin(), c.args.end());
  const std::map<std::string, std::string> before = FilesOf(run);
  const Finished first = RunProcess(argv, run, root / "input.txt", record / "stdout.txt");
  if (first.status != 0) {
    state.SkipWithError(("the recorded run of " + program + " failed").c_str());
    return;
  }
  std::vector<std::string> floor_argv = {floor};
  for (const auto& [name, bytes] : FilesOf(run)) {
    if (name == "stderr.txt") continue;
    const auto earlier = before.find(name);
    if (earlier != before.end() && earlier->second == bytes) continue;
    testing::WriteFile(record / name, bytes);
    floor_argv.insert(floor_argv.end(), {"--write", (record / name).string(), name});
  }
  for (const std::string& name : c.reads) floor_argv.insert(floor_argv.end(), {"--read", name});
  if (!c.input.empty()) floor_argv.push_back("--stdin");
  floor_argv.insert(floor_argv.end(),
                    {c.flushed_lines ? "--print-lines" : "--print", (record / "stdout.txt").string()});

  double program_wall = 0.0, floor_wall = 0.0, program_cpu = 0.0, floor_cpu = 0.0;
  for (auto _ : state) {
    const Finished ran = RunProcess(argv, run, root / "input.txt", "/dev/null");
    const Finished floored = RunProcess(floor_argv, floor_dir, root / "input.txt", "/dev/null");
    if (ran.status != 0 || floored.status != 0) {
      state.SkipWithError(ran.status != 0 ? "a run of the program failed" : "a run of io_floor failed");
      break;
    }
    state.SetIterationTime(ran.wall);
    program_wall += ran.wall;
    floor_wall += floored.wall;
    program_cpu += ran.cpu;
    floor_cpu += floored.cpu;
  }
  const double n = static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
  state.counters["floor_ms"] = 1e3 * floor_wall / n;
  state.counters["vs_floor"] = floor_wall > 0 ? program_wall / floor_wall : 0.0;
  state.counters["cpu_ms"] = 1e3 * program_cpu / n;
  state.counters["floor_cpu_ms"] = 1e3 * floor_cpu / n;
  state.counters["cpu_vs_floor"] = floor_cpu > 0 ? program_cpu / floor_cpu : 0.0;
}

const bool kRegistered = [] {
  for (const ProgramCase& c : Cases()) {
    // A build without the dialog programs times the console programs alone.
    if (ProgramPath(c.program).empty()) continue;
    benchmark::RegisterBenchmark(("BM_ProgramVsFloor/" + std::string(c.name)).c_str(),
                                 [&c](benchmark::State& state) { BM_ProgramVsFloor(state, c); })
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
  }
  return true;
}();

}  // namespace
}  // namespace sysid::benchmarks
