// File: command_line.h
//
// The command-line grammar of the suite's tools. A tool is a table: its
// commands (sysid-lab's experiments, testsignal's signals, or one nameless
// command for a tool without any), and for each command a row per flag with
// its name, value name, default, line of help and the check its value is
// held to. The table drives the parser (CLI11), the help text, which states
// every range and default that a check enforces, and the checks themselves.
//
//   --flag value and --flag=value both work; --help or -h anywhere prints the
//   help of the command named on the line, or of the tool.
//   A usage error (an unknown flag, command or argument, a flag without its
//   value) is one line "<tool>: <problem> (see <tool> --help)", status 2.
//   A refused value is one line "<tool>: --flag must be <check>, not "<value>"",
//   status 1, e.g. --runs must be a whole number from 1 to 100000000, not "0".

#ifndef SYSID_KIT_COMMAND_LINE_H_
#define SYSID_KIT_COMMAND_LINE_H_

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace sysid {

// The exit statuses of a command line that does not run.
inline constexpr int kUsageStatus = 2;
inline constexpr int kRefusedStatus = 1;

// A command line that cannot run as it stands: exit status 2.
class CommandLineUsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A flag's value that its check refuses: exit status 1, before anything is
// written.
class CommandLineValueError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

enum class FlagKind {
  kSwitch,        // --json
  kWholeNumber,   // --runs 200
  kNumber,        // --band 0.05
  kWholeNumbers,  // --windows 50,100
  kNumbers,       // --lambdas 1,0.99
  kSeed,          // --seed 1: 0 to 2^64 - 1
  kChoice,        // --method ftest
  kText,          // --out results, --png run.png: not empty
};

// An end of a range: a number, or the value of the whole-number flag `flag`
// plus `value` ("from 2 to --samples").
struct RangeEnd {
  double value = 0;
  std::string flag = "";
};

// The check a flag's value is held to.
struct FlagCheck {
  FlagKind kind = FlagKind::kSwitch;
  RangeEnd low, high;
  bool open_low = false;              // the low end itself is refused
  bool stated = true;                 // the help states the check (else the row's help does)
  std::vector<std::string> choices;   // kChoice
  int count = 0;                      // kNumbers: exactly this many; 0 any
};

// The checks, by what they take.
[[nodiscard]] FlagCheck Switch();
[[nodiscard]] FlagCheck WholeNumber(RangeEnd low, RangeEnd high);
[[nodiscard]] FlagCheck AnyWholeNumber();  // an int; the row's help gives its field's range
[[nodiscard]] FlagCheck Number(RangeEnd low, RangeEnd high);
[[nodiscard]] FlagCheck NumberAbove(RangeEnd low, RangeEnd high);  // (low, high]
[[nodiscard]] FlagCheck AnyNumber();  // finite; the row's help gives its field's range
[[nodiscard]] FlagCheck WholeNumbers(RangeEnd low, RangeEnd high);
[[nodiscard]] FlagCheck Numbers(RangeEnd low, RangeEnd high);
[[nodiscard]] FlagCheck NumbersAbove(RangeEnd low, RangeEnd high);
[[nodiscard]] FlagCheck FiniteNumbers(int count);
[[nodiscard]] FlagCheck Seed();
[[nodiscard]] FlagCheck Choice(std::vector<std::string> words);
[[nodiscard]] FlagCheck Text();

// One flag of a command.
struct FlagRow {
  std::string name;        // "runs" for --runs
  std::string value_name;  // "N" in "--runs N"; "" for a switch
  std::string fallback;    // the default as typed; "" when there is none
  std::string help;        // UTF-8; each "\n" starts a continuation line
  FlagCheck check;
  int values = 1;          // values the flag takes after it ("--line FOLDER NAME": 2)
  bool repeatable = false; // may be given more than once under Grammar::each_flag_once
};

// One command of a tool; a tool without commands has one, named "".
struct Command {
  std::string name;
  std::string summary;                   // one line, in the tool's list of commands
  std::vector<std::string> usage;        // forms after "<tool> <command> "; "" from the table
  std::string description;               // UTF-8, before the flags
  std::vector<std::string> positionals;  // "FILE": each one required, unless optional below
  std::vector<FlagRow> flags;
  std::string epilogue;                  // UTF-8, after the flags
  bool positionals_optional = false;     // the command checks their number itself
};

struct Grammar {
  std::string tool;                 // "sysid-lab"
  std::string command_word;         // "EXPERIMENT" in the tool's usage; "" without commands
  std::string description;          // UTF-8: the tool's help, before its commands
  std::vector<Command> commands;
  std::string epilogue;             // UTF-8: the tool's help, after its commands
  // A flag given twice is a usage problem ("--runs given twice"), unless its
  // row is repeatable. Off for tools whose flags are actions in order.
  bool each_flag_once = false;
};

// The words of a check as a refusal and the help state it: "a whole number
// from 1 to 100000000", "numbers in (0, 1] separated by commas",
// "aic, ftest or pureaic". An end that follows another flag is written as
// that flag ("--samples - 299"), or as its value when `flag_value` gives one.
[[nodiscard]] std::string CheckText(
    const FlagCheck& check,
    const std::function<std::optional<double>(const std::string& flag)>& flag_value = nullptr);

// The help of the tool (command null, or a tool without commands) or of one
// command ("<tool> <command>: <summary>" first): "Usage:" lines, the
// description, the commands or flags (each
// flag's line "  --name VALUE  help", then "(its check, default D)"), and the
// epilogue. UTF-8.
[[nodiscard]] std::string HelpText(const Grammar& grammar, const Command* command);

// `value` quoted for a message, control characters escaped and a long value
// shortened, so that the message stays one short line.
[[nodiscard]] std::string QuotedValue(std::string_view value);

// A command line parsed against a grammar. Parsing never throws: a line that
// cannot be parsed keeps its problem for usage_problem(), so that --help
// still counts wherever it stands. The values are checked when they are read.
class CommandLine {
 public:
  CommandLine(const Grammar& grammar, const std::vector<std::string>& args);

  [[nodiscard]] const Grammar& grammar() const { return grammar_; }
  // -h or --help anywhere.
  [[nodiscard]] bool help() const { return help_; }
  // Why the line cannot run, or "" (without the tool's name).
  [[nodiscard]] const std::string& usage_problem() const { return usage_problem_; }
  // The command named (the nameless one of a tool without commands), or null.
  [[nodiscard]] const Command* command() const { return command_; }
  // "sysid-lab tracking", or the tool's name alone.
  [[nodiscard]] std::string Name() const;
  [[nodiscard]] const std::vector<std::string>& positionals() const { return positionals_; }

  [[nodiscard]] bool Has(std::string_view flag) const;
  // The flags given, in their order, a flag given twice twice.
  [[nodiscard]] const std::vector<std::string>& Given() const { return given_; }
  // The last value given, or the default.
  [[nodiscard]] std::string Text(std::string_view flag) const;
  // The last values of a flag that takes several.
  [[nodiscard]] std::vector<std::string> Values(std::string_view flag) const;
  // Every value given for a flag that may be repeated ("--program A --program B").
  [[nodiscard]] std::vector<std::string> AllValues(std::string_view flag) const;

  // The value read and held to its check; a CommandLineValueError naming the
  // flag when the check refuses it.
  [[nodiscard]] int WholeNumber(std::string_view flag) const;
  [[nodiscard]] double Number(std::string_view flag) const;
  [[nodiscard]] std::vector<int> WholeNumbers(std::string_view flag) const;
  [[nodiscard]] std::vector<double> Numbers(std::string_view flag) const;
  [[nodiscard]] std::uint64_t Seed(std::string_view flag) const;
  [[nodiscard]] int Choice(std::string_view flag) const;  // the index of the word
  // Every word given for a repeated choice, each held to it: their indexes.
  [[nodiscard]] std::vector<int> Choices(std::string_view flag) const;
  [[nodiscard]] std::string CheckedText(std::string_view flag) const;

  // Every flag's value held to its check, in the table's order.
  void CheckAll() const;

 private:
  const FlagRow& Row(std::string_view flag) const;
  [[nodiscard]] std::optional<double> EndValue(const std::string& flag) const;
  [[nodiscard]] CommandLineValueError Refusal(const FlagRow& row, const std::string& value) const;
  [[nodiscard]] double Bound(const RangeEnd& end) const;

  const Grammar& grammar_;
  bool help_ = false;
  std::string usage_problem_;
  const Command* command_ = nullptr;
  std::vector<std::string> positionals_;
  std::vector<std::string> given_;
  // Per flag of the command, in the table's order: every value given.
  std::vector<std::vector<std::string>> values_;
};

// The line of a usage problem: "<name>: <problem> (see <name> --help)".
[[nodiscard]] std::string UsageLine(const CommandLine& line, std::string_view problem);

// Runs a command line: --help prints the help on `out` (exit 0); a usage
// problem, or a CommandLineUsageError from `body`, is its one line on `err`
// (exit 2); a CommandLineValueError from `body` is "<name>: <message>"
// (exit 1). Otherwise the status `body` returns. Texts are written in the
// encoding setting.
int RunCommandLine(const Grammar& grammar, const std::vector<std::string>& args,
                   std::ostream& out, std::ostream& err,
                   const std::function<int(const CommandLine& line)>& body);

}  // namespace sysid

#endif  // SYSID_KIT_COMMAND_LINE_H_
