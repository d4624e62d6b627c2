/*
 * Exercises the command-line parser, its value checks, the help text and the runner against small
 * grammars built in memory. Cases sit in tables: each row gives the arguments and the exact
 * problem, refusal or status expected, so a reworded message fails here. Parsing and checking are
 * tested apart, since a badly formed line is reported by usage_problem() while a bad value
 * surfaces only when it is read. The last test joins the two through RunCommandLine, where they
 * become exit statuses and lines on the error stream.
 */
#include "command_line.h"

#include <sstream>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace sysid {
namespace {

using ::testing::HasSubstr;

// A tool with two commands and a flag of every kind.
const Grammar& Tool() {
  // Static because a CommandLine keeps a reference to its grammar and a pointer to one of its
  // commands, so the table must outlive every line parsed from it. Two rows have an upper end tied
  // to --samples: --windows reaches its value, and --steady its value minus 299, which is 601 at
  // the default of 900. Several expectations below depend on these defaults and ranges, so change
  // them together.
  static const Grammar grammar{
      "tool",
      "EXPERIMENT",
      "tool: a test tool.\n",
      {{"run",
        "runs it",
        {},
        "",
        {},
        {{"runs", "N", "200", "number of runs", WholeNumber({1}, {100000000})},
         {"seed", "S", "1", "noise seed", Seed()},
         {"band", "B", "0.05", "band", NumberAbove({0}, {1})},
         {"samples", "N", "900", "record length", WholeNumber({300}, {10000000})},
         {"windows", "W", "50,100", "windows", WholeNumbers({2}, {0, "samples"})},
         {"steady", "S", "200", "steady samples", WholeNumber({2}, {-299, "samples"})},
         {"lambdas", "L", "1,0.99", "forgetting factors", NumbersAbove({0}, {1})},
         {"params", "P", "1,2,3", "parameters", FiniteNumbers(3)},
         {"method", "M", "aic", "the method", Choice({"aic", "ftest", "pureaic"})},
         {"json", "", "", "JSON", Switch()},
         {"out", "DIR", ".", "folder", Text()},
         {"line", "FOLDER NAME", "", "two values", Text(), 2}},
        ""},
       {"write", "writes FILE", {}, "", {"FILE"}, {{"length", "N", "", "length", AnyWholeNumber()},
                                                   {"mean", "m", "", "mean", AnyNumber()}},
        ""}},
      "After the commands.\n"};
  return grammar;
}

// Whether the line parses, and what it gives.
TEST(CommandLine, ParsesEachFormOrNamesItsProblem) {
  // `runs` starts as the table's default, so a row that leaves it out also checks that an absent
  // flag reads as "200". Values here need only parse, not pass their check: -5 is below the range
  // of --runs and still comes back as text.
  struct Case {
    std::vector<std::string> args;
    std::string problem;       // "" when it parses
    std::string runs = "200";  // --runs as read
  } cases[] = {
      {{"run"}, ""},
      {{"run", "--runs", "5"}, "", "5"},
      {{"run", "--runs=5"}, "", "5"},
      {{"run", "--runs", "5", "--runs=7"}, "", "7"},  // the last value counts
      {{"run", "--runs", "-5"}, "", "-5"},            // a negative number is a value
      {{"run", "--line", "a", "b", "--runs", "3"}, "", "3"},
      {{"run", "--runs"}, "--runs needs a value"},
      {{"run", "--runs="}, "--runs needs a value"},
      {{"run", "--line", "a"}, "--line needs 2 values"},
      {{"run", "--window", "50"}, "unknown flag \"--window\""},
      {{"run", "--window=50"}, "unknown flag \"--window=50\""},
      {{"run", "-x"}, "unknown flag \"-x\""},
      {{"run", "-runs", "5"}, "unknown flag \"-runs\""},
      {{"run", "--a\nb"}, "unknown flag \"--a\\nb\""},
      {{"run", "--json=yes"}, "--json takes no value, not \"--json=yes\""},
      {{"run", "5"}, "unexpected argument \"5\""},
      {{"run", "--", "--runs"}, "unexpected argument \"--runs\""},
      {{"sweep"}, "unknown command \"sweep\" (one of: run, write)"},
      {{}, "no command given"},
      {{"--runs", "5"}, "unknown flag \"--runs\""},
      {{"write"}, "no FILE given"},
      {{"write", "x.txt", "y.txt"}, "unexpected argument \"y.txt\""},
      {{"write", "x.txt", "--runs", "5"}, "unknown flag \"--runs\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    const CommandLine line(Tool(), c.args);
    EXPECT_EQ(line.usage_problem(), c.problem);
    EXPECT_FALSE(line.help());
    // The order of the conditions matters: a line such as "sweep" names no known command and
    // leaves command() null, but its problem is not empty, so the pointer is never followed. The
    // name is tested because the "write" command has no --runs row to read.
    if (c.problem.empty() && line.command()->name == "run") {
      EXPECT_EQ(line.Text("runs"), c.runs);
    }
  }
  // This grammar leaves each_flag_once off, so a second --json is accepted and listed again in its
  // place. The two words after --line are its values and appear neither as flags nor as unexpected
  // arguments.
  const CommandLine order(Tool(), {"run", "--json", "--runs", "5", "--json", "--line", "f", "n"});
  EXPECT_EQ(order.Given(), (std::vector<std::string>{"json", "runs", "json", "line"}));
  EXPECT_EQ(order.Values("line"), (std::vector<std::string>{"f", "n"}));
  EXPECT_TRUE(order.Has("json"));
  EXPECT_FALSE(order.Has("band"));
  // The "=" form also carries a negative number, and a flag after the positional does not disturb
  // it.
  const CommandLine write(Tool(), {"write", "x.txt", "--length=-3"});
  EXPECT_EQ(write.positionals(), std::vector<std::string>{"x.txt"});
  EXPECT_EQ(write.WholeNumber("length"), -3);
}

// A tool that takes each flag once refuses the second, whatever its kind,
// except on a row that may be repeated.
TEST(CommandLine, EachFlagOnceRefusesAFlagGivenTwice) {
  // With a single nameless command the arguments start directly at the flags, with no command
  // word. The closing `true` is each_flag_once, and the `true` on the "tag" row exempts that flag
  // from it.
  static const Grammar once{
      "once",
      "",
      "",
      {{"",
        "",
        {},
        "",
        {},
        {{"runs", "N", "200", "number of runs", WholeNumber({1}, {100})},
         {"json", "", "", "JSON", Switch()},
         {"line", "FOLDER NAME", "", "two values", Text(), 2},
         {"tag", "T", "", "a tag, repeatable", Text(), 1, true}},
        ""}},
      "",
      true};
  // What counts is how often the flag occurs, not what it is given: "--runs 5 --runs 5" is refused
  // although the values agree, and one --line with its two values counts once.
  struct Case {
    std::vector<std::string> args;
    std::string problem;
  } cases[] = {
      {{"--runs", "5", "--json", "--line", "f", "n", "--tag", "a"}, ""},
      {{"--tag", "a", "--tag", "b"}, ""},
      {{"--runs", "5", "--runs=7"}, "--runs given twice"},
      {{"--runs", "5", "--runs", "5"}, "--runs given twice"},
      {{"--json", "--json"}, "--json given twice"},
      {{"--line", "f", "n", "--line", "g", "m"}, "--line given twice"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    EXPECT_EQ(CommandLine(once, c.args).usage_problem(), c.problem);
  }
  std::ostringstream out, err;
  // The body would return 0, so status 2 shows that the parse problem decided the outcome. The
  // message starts with "once" alone because the command has no name to add.
  EXPECT_EQ(RunCommandLine(once, {"--runs", "1", "--runs", "2"}, out, err,
                           [](const CommandLine&) { return 0; }),
            2);
  EXPECT_EQ(err.str(), "once: --runs given twice (see once --help)\n");
}

TEST(CommandLine, HelpCountsAnywhereAndNamesTheCommand) {
  // Help wins over problems elsewhere on the line: a flag still waiting for its value, an unknown
  // flag, or a command named only after --help. An unknown command such as "sweep" falls back to
  // the tool's help.
  struct Case {
    std::vector<std::string> args;
    const char* command;  // nullptr: the tool's help
  } cases[] = {
      {{"--help"}, nullptr},
      {{"-h"}, nullptr},
      {{"run", "--help"}, "run"},
      {{"run", "--runs", "5", "--help"}, "run"},
      {{"run", "--runs", "--help"}, "run"},
      {{"run", "--bogus", "-h"}, "run"},
      {{"--help", "write"}, "write"},
      {{"sweep", "--help"}, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    const CommandLine line(Tool(), c.args);
    EXPECT_TRUE(line.help());
    if (c.command == nullptr) {
      EXPECT_EQ(line.command(), nullptr);
    } else {
      // An assertion rather than an expectation, because the next line dereferences the pointer.
      ASSERT_NE(line.command(), nullptr);
      EXPECT_EQ(line.command()->name, c.command);
    }
  }
}

// Each check refuses in the one wording "--flag must be <check>, not <value>".
TEST(CommandLine, ValuesAreHeldToTheirChecks) {
  // Rows hold only the flags; "run" is put in front below. Ends that follow --samples are shown in
  // a refusal as their computed number: with --samples 600, --windows stops at 600 and --steady at
  // 600 - 299 = 301, so 302 is refused.
  struct Case {
    std::vector<std::string> flags;
    std::string refusal;  // "" when taken
  } cases[] = {
      {{"--runs", "100000000"}, ""},
      {{"--runs", "0"}, "--runs must be a whole number from 1 to 100000000, not \"0\""},
      {{"--runs", "1.5"}, "--runs must be a whole number from 1 to 100000000, not \"1.5\""},
      {{"--runs", ""}, "--runs must be a whole number from 1 to 100000000, not \"\""},
      {{"--runs", "+5"}, "--runs must be a whole number from 1 to 100000000, not \"+5\""},
      {{"--runs", "99999999999999999999"},
       "--runs must be a whole number from 1 to 100000000, not \"99999999999999999999\""},
      {{"--seed", "18446744073709551615"}, ""},
      {{"--seed", "-1"}, "--seed must be a whole number from 0 to 18446744073709551615, not \"-1\""},
      {{"--band", "1"}, ""},
      {{"--band", "0"}, "--band must be a number in (0, 1], not \"0\""},
      {{"--band", "nan"}, "--band must be a number in (0, 1], not \"nan\""},
      {{"--band", "0.05x"}, "--band must be a number in (0, 1], not \"0.05x\""},
      {{"--windows", "2,900"}, ""},
      {{"--windows", "50,901"},
       "--windows must be whole numbers from 2 to 900 separated by commas, not \"50,901\""},
      {{"--samples", "600", "--windows", "601"},
       "--windows must be whole numbers from 2 to 600 separated by commas, not \"601\""},
      {{"--samples", "600", "--steady", "302"},
       "--steady must be a whole number from 2 to 301, not \"302\""},
      {{"--lambdas", "0.99,,0.8"},
       "--lambdas must be numbers in (0, 1] separated by commas, not \"0.99,,0.8\""},
      {{"--lambdas", "0.99,0"},
       "--lambdas must be numbers in (0, 1] separated by commas, not \"0.99,0\""},
      {{"--params", "1,2,3,4"}, "--params must be 3 finite numbers separated by commas, not \"1,2,3,4\""},
      {{"--params", "1,inf,3"}, "--params must be 3 finite numbers separated by commas, not \"1,inf,3\""},
      {{"--method", "FTEST"}, "--method must be aic, ftest or pureaic, not \"FTEST\""},
      {{"--out", ""}, "--out must be a file name, not \"\""},
      {{"--runs", "1\n2"}, "--runs must be a whole number from 1 to 100000000, not \"1\\n2\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.flags));
    std::vector<std::string> args = {"run"};
    args.insert(args.end(), c.flags.begin(), c.flags.end());
    const CommandLine line(Tool(), args);
    // A bad value is not a usage problem, so each row must parse first. That includes an empty
    // string given as a separate argument, which counts as a value, whereas "--runs=" is reported
    // as a missing one.
    ASSERT_EQ(line.usage_problem(), "");
    std::string refusal;
    try {
      // CheckAll covers the whole table, defaults included, and the first refusal ends it. Each
      // row therefore holds one bad value at most, and the other defaults must still fit: with
      // --samples 600, the default 200 of --steady is within 301. --line, neither given nor
      // defaulted, must not be refused.
      line.CheckAll();
    } catch (const CommandLineValueError& e) {
      refusal = e.what();
    }
    EXPECT_EQ(refusal, c.refusal);
  }
  // Indexes follow the order of the command line, not of the table: "ftest" is word 1 and "aic"
  // word 0.
  const CommandLine methods(Tool(), {"run", "--method", "ftest", "--method=aic"});
  EXPECT_EQ(methods.Choices("method"), (std::vector<int>{1, 0}));
  // Choice reads only the last value, so the bad "arx" before it goes unnoticed; Choices holds
  // every one to the check and throws.
  const CommandLine bad_method(Tool(), {"run", "--method", "arx", "--method", "aic"});
  EXPECT_EQ(bad_method.Choice("method"), 0);  // the last counts
  EXPECT_THROW((void)bad_method.Choices("method"), CommandLineValueError);
  // Both numbers are just too large for their type: 2147483648 is one more than a 32-bit int
  // holds, and 1e309 exceeds the largest finite double, about 1.8e308.
  const CommandLine write(Tool(), {"write", "x", "--length", "2147483648", "--mean", "1e309"});
  EXPECT_THROW((void)write.WholeNumber("length"), CommandLineValueError);
  EXPECT_THROW((void)write.Number("mean"), CommandLineValueError);
  // A value of 50 characters keeps its first 40, and the full length follows the closing quote.
  EXPECT_EQ(QuotedValue(std::string(50, '9')), "\"" + std::string(40, '9') + "...\" (50 characters)");
}

// The help of a command states each check and default of the table.
TEST(CommandLine, HelpStatesEveryCheckAndDefault) {
  const std::string help = HelpText(Tool(), &Tool().commands[0]);
  EXPECT_THAT(help, ::testing::StartsWith("tool run: runs it\n\nUsage: tool run [--runs N] [--seed S]"));
  for (const FlagRow& row : Tool().commands[0].flags) {
    SCOPED_TRACE(row.name);
    EXPECT_THAT(help, HasSubstr("\n  --" + row.name));
    // A row whose check is not stated leaves the range to its own help line, and a switch has no
    // value to describe.
    if (row.check.stated && row.check.kind != FlagKind::kSwitch) {
      EXPECT_THAT(help, HasSubstr(CheckText(row.check)));
    }
    if (!row.fallback.empty()) {
      EXPECT_THAT(help, HasSubstr("default " + row.fallback));
    }
  }
  // Without a flag_value function, an end tied to another flag is written as that flag, since help
  // has no parsed line to take a number from.
  EXPECT_THAT(help, HasSubstr("whole numbers from 2 to --samples separated by commas"));
  EXPECT_THAT(help, HasSubstr("a whole number from 2 to --samples - 299, default 200"));
  const std::string tool = HelpText(Tool(), nullptr);
  EXPECT_THAT(tool, HasSubstr("\nExperiments:\n  run    runs it\n  write  writes FILE\n"));
  EXPECT_THAT(tool, HasSubstr("\n  -h, --help  "));
}

TEST(RunCommandLine, StatusesAndOneLine) {
  // The body reaches each outcome in its own way: a thrown usage error, a refusal thrown by
  // reading --runs, or a plain status. With --runs 7 it returns 1 itself, which must pass through
  // with nothing on the error stream, unlike the 1 of a refused value.
  const auto body = [](const CommandLine& line) {
    if (line.Has("json")) throw CommandLineUsageError("--json needs --out");
    return line.WholeNumber("runs") == 7 ? 1 : 0;
  };
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string err;
  } cases[] = {
      {{"run"}, 0, ""},
      {{"run", "--runs", "7"}, 1, ""},
      {{"run", "--runs", "0"}, 1,
       "tool run: --runs must be a whole number from 1 to 100000000, not \"0\"\n"},
      {{"run", "--json"}, 2, "tool run: --json needs --out (see tool run --help)\n"},
      {{"run", "--runs"}, 2, "tool run: --runs needs a value (see tool run --help)\n"},
      {{"sweep"}, 2, "tool: unknown command \"sweep\" (one of: run, write) (see tool --help)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    std::ostringstream out, err;
    EXPECT_EQ(RunCommandLine(Tool(), c.args, out, err, body), c.status);
    EXPECT_EQ(err.str(), c.err);
    EXPECT_EQ(out.str(), "");
  }
  // --runs 0 is refused on its own, yet with --help the status is 0 and the command's help is
  // printed.
  std::ostringstream out, err;
  EXPECT_EQ(RunCommandLine(Tool(), {"run", "--runs", "0", "--help"}, out, err, body), 0);
  EXPECT_EQ(out.str(), HelpText(Tool(), &Tool().commands[0]));
}

}  // namespace
}  // namespace sysid
