#include "windowless.h"

#include <climits>
#include <sstream>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "testing/temp_dir.h"
#include "text.h"

namespace sysid::gui {
namespace {

using ::sysid::testing::ScopedEnv;
using ::testing::HasSubstr;

// A program with one flag of every kind.
const WindowlessProgram& Program() {
  static const WindowlessProgram program{
      "prog",
      "prog: a test program.\n",
      {{kRunFlag, FlagValue::kNone, "", "run"},
       {kLengthFlag, FlagValue::kWholeNumber, "N", "the length,\nabove 10"},
       {kMeanFlag, FlagValue::kNumber, "m", "the mean"},
       {"method", FlagValue::kChoice, "M", "the method", {"aic", "ftest", "pureaic"}},
       {kPngFlag, FlagValue::kFileName, "FILE", "the picture"},
       {kJsonFlag, FlagValue::kNone, "", "JSON"}},
      "After the flags.\n"};
  return program;
}

TEST(WindowlessCommandLine, ValuesOfTheirKindOnly) {
  struct Case {
    std::string flag, value;
    std::string problem;  // "" when the value is taken
  } cases[] = {
      {"length", "2147483647", ""},
      {"length", "-2147483648", ""},
      {"length", "0", ""},
      {"length", "2147483648",
       "--length takes a whole number from -2147483648 to 2147483647, not \"2147483648\""},
      {"length", "-99999999999999999999999999999999999999999999999",
       "--length takes a whole number from -2147483648 to 2147483647, not "
       "\"-999999999999999999999999999999999999999...\" (48 characters)"},
      {"length", "1.5", "--length takes a whole number, not \"1.5\""},
      {"length", "1e3", "--length takes a whole number, not \"1e3\""},
      {"length", "", "--length takes a whole number, not \"\""},
      {"length", "+5", "--length takes a whole number, not \"+5\""},
      {"length", " 5", "--length takes a whole number, not \" 5\""},
      {"length", "0x10", "--length takes a whole number, not \"0x10\""},
      // A control character is written as its escape: the message stays one line.
      {"length", "1\n2", "--length takes a whole number, not \"1\\n2\""},
      {"length", "5\r\x1b", "--length takes a whole number, not \"5\\r\\x1b\""},
      {"mean", "1e308", ""},
      {"mean", "-0.5", ""},
      {"mean", "2147483648", ""},
      {"mean", "1e309", "--mean takes a finite number, not \"1e309\""},
      {"mean", "nan", "--mean takes a finite number, not \"nan\""},
      {"mean", "-inf", "--mean takes a finite number, not \"-inf\""},
      {"mean", "1,5", "--mean takes a finite number, not \"1,5\""},
      {"mean", "abc", "--mean takes a finite number, not \"abc\""},
      {"method", "ftest", ""},
      {"method", "FTEST", "--method takes aic, ftest or pureaic, not \"FTEST\""},
      {"png", "", "--png takes a file name, not \"\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flag + " " + c.value);
    const WindowlessCommandLine command_line(Program(), {"--run", "--" + c.flag, c.value});
    ASSERT_EQ(command_line.usage_problem(), "");
    std::string problem;
    try {
      int whole = 0;
      double number = 0;
      std::string name;
      if (c.flag == "length") {
        command_line.Read(c.flag, &whole);
        EXPECT_EQ(std::to_string(whole), c.value);
      } else if (c.flag == "mean") {
        command_line.Read(c.flag, &number);
        EXPECT_EQ(number, std::stod(c.value));
      } else if (c.flag == "method") {
        command_line.ReadChoice(c.flag, &whole);
        EXPECT_EQ(whole, 1);
      } else {
        command_line.Read(c.flag, &name);
      }
    } catch (const WindowlessValueError& e) {
      problem = e.what();
    }
    EXPECT_EQ(problem, c.problem);
  }
}

TEST(WindowlessCommandLine, FlagsAbsentKeepTheFieldAndTheLastValueCounts) {
  const WindowlessCommandLine command_line(Program(), {"--length", "5", "--run", "--length=7"});
  int length = 600;
  double mean = 0.25;
  command_line.Read(kLengthFlag, &length);
  command_line.Read(kMeanFlag, &mean);
  EXPECT_EQ(length, 7);
  EXPECT_EQ(mean, 0.25);
  EXPECT_EQ(command_line.Given(), (std::vector<std::string>{"length", "run", "length"}));
  // A value that looks like a flag is the flag's value, a negative number above all.
  const WindowlessCommandLine negative(Program(), {"--length", "-5", "--png", "--run"});
  negative.Read(kLengthFlag, &length);
  EXPECT_EQ(length, -5);
  EXPECT_FALSE(negative.Has(kRunFlag));
}

TEST(WindowlessCommandLine, FileNamesKeepTheirBytes) {
  const std::string gbk_name = "\xb2\xe2\xca\xd4.png";  // not UTF-8
  const WindowlessCommandLine command_line(Program(), {"--run", "--png", gbk_name});
  std::string png;
  command_line.Read(kPngFlag, &png);
  EXPECT_EQ(png, gbk_name);
}

TEST(WindowlessCommandLine, WhatCannotBeParsed) {
  struct Case {
    std::vector<std::string> args;
    std::string problem;
  } cases[] = {
      {{"--run", "--fast"}, "unknown flag \"--fast\""},
      {{"--run", "--fa\nst"}, "unknown flag \"--fa\\nst\""},
      {{"--fast=1", "--run"}, "unknown flag \"--fast=1\""},
      {{"-x"}, "unknown flag \"-x\""},
      {{"--run", "--length"}, "--length needs a value"},
      {{"--run=1"}, "--run takes no value, not \"--run=1\""},
      {{"--run", "run.png"}, "unexpected word \"run.png\": every argument is a flag"},
      {{"--run", "--", "--length"}, "unexpected word \"--length\": every argument is a flag"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    const WindowlessCommandLine command_line(Program(), c.args);
    EXPECT_EQ(command_line.usage_problem(), c.problem);
    EXPECT_FALSE(command_line.help());
  }
  EXPECT_TRUE(WindowlessCommandLine(Program(), {"--fast", "-h"}).help());
  EXPECT_TRUE(WindowlessCommandLine(Program(), {"--run", "--help", "--length"}).help());
}

TEST(WindowlessHelp, ListsEveryFlagWithItsValueAndLinesUpTheDescriptions) {
  EXPECT_EQ(WindowlessHelp(Program()),
            "prog: a test program.\n"
            "\n"
            "Flags:\n"
            "  --run       run\n"
            "  --length N  the length,\n"
            "              above 10\n"
            "  --mean m    the mean\n"
            "  --method M  the method\n"
            "  --png FILE  the picture\n"
            "  --json      JSON\n"
            "  -h, --help  print this text and end\n"
            "\n"
            "After the flags.\n");
}

TEST(WindowlessSink, EachMessageIsOneLineInTheEncodingSetting) {
  ScopedEnv utf8("SYSID_ENCODING", "UTF-8");
  std::ostringstream err;
  WindowlessSink sink(err);
  EXPECT_FALSE(sink.shown_any());
  sink.Show("cannot open the file :WhiteNoise2.txt\n");
  sink.Show("ERROR");
  sink.Show("two\nlines\r\n");
  EXPECT_TRUE(sink.shown_any());
  EXPECT_EQ(err.str(), "cannot open the file :WhiteNoise2.txt\nERROR\ntwo lines\n");
  EXPECT_EQ(sink.shown(), "cannot open the file :WhiteNoise2.txt\nERROR\ntwo lines");

  ScopedEnv gbk("SYSID_ENCODING", "GBK");
  std::ostringstream gbk_err;
  WindowlessSink gbk_sink(gbk_err);
  gbk_sink.Show("数据长度");
  EXPECT_EQ(gbk_err.str(), EncodeText("数据长度\n", Encoding::kGbk));
  EXPECT_EQ(gbk_sink.shown(), "数据长度");
}

WindowlessResult Presented() {
  WindowlessResult result;
  result.presented = true;
  result.panes = {{1009, "模型参数：", "a1=-1.500\nb1=1.000\n"}, {1011, "", "辨识参数：\na1=-1.49"}};
  result.chart = {1010, 2, 3, 1, {1, 2, 3, -4, 5, 2147483647}};
  return result;
}

TEST(WindowlessResult, JsonIsOneLineWithEveryPaneAndTheChart) {
  WindowlessResult result = Presented();
  EXPECT_EQ(WindowlessJson(result),
            "{\"chart\":{\"control\":1010,\"count\":2,\"data\":[1,2,3,-4,5,2147483647],\"mode\":1,"
            "\"series\":3},\"panes\":{\"1009\":\"a1=-1.500\\nb1=1.000\\n\",\"1011\":\"辨识参数："
            "\\na1=-1.49\"}}");
  result.warning = "singular";
  EXPECT_THAT(WindowlessJson(result), HasSubstr(",\"warning\":\"singular\"}"));
  WindowlessResult message;
  message.message = "所取M序列长度小于白噪声长度，请重新输入!\nsecond";
  EXPECT_EQ(WindowlessJson(message),
            "{\"message\":\"所取M序列长度小于白噪声长度，请重新输入!\\nsecond\"}");
}

TEST(WindowlessResult, PanesAsTextStandUnderTheirHeadingsWithAnEmptyLineBetween) {
  EXPECT_EQ(WindowlessPanesText(Presented()),
            "模型参数：\na1=-1.500\nb1=1.000\n\n辨识参数：\na1=-1.49\n");
  ScopedEnv gbk("SYSID_ENCODING", nullptr);
  std::ostringstream out;
  PrintWindowlessResult(out, Presented(), false);
  EXPECT_EQ(out.str(), EncodeText(WindowlessPanesText(Presented()), Encoding::kGbk));
  std::ostringstream nothing;
  PrintWindowlessResult(nothing, WindowlessResult{}, false);
  EXPECT_EQ(nothing.str(), "");
}

TEST(RunWindowless, ExitStatusesAndOneLineOnStandardError) {
  ScopedEnv utf8("SYSID_ENCODING", "UTF-8");
  const auto body = [](const WindowlessCommandLine& command_line) {
    if (!command_line.Has(kRunFlag)) throw WindowlessUsageError("these flags need --run");
    int length = 600;
    command_line.Read(kLengthFlag, &length);
    if (length == 13) throw EncodingError("no GBK form");
    return length == 1 ? 1 : 0;
  };
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string err;
    std::string out = "";
  } cases[] = {
      {{"--run"}, 0, ""},
      {{"--run", "--length", "1"}, 1, ""},
      {{"--run", "--length", "x"}, 1, "prog: --length takes a whole number, not \"x\"\n"},
      {{"--run", "--length", "x", "--json"}, 1, "prog: --length takes a whole number, not \"x\"\n",
       "{\"message\":\"--length takes a whole number, not \\\"x\\\"\"}\n"},
      {{"--run", "--length", "13"}, 1, "no GBK form\n"},
      {{"--run", "--length", "13", "--json"}, 1, "no GBK form\n", "{\"message\":\"no GBK form\"}\n"},
      {{"--length", "1"}, 2, "prog: these flags need --run (see prog --help)\n"},
      {{"--length", "1", "--json"}, 2, "prog: these flags need --run (see prog --help)\n"},
      {{"--run", "--fast"}, 2, "prog: unknown flag \"--fast\" (see prog --help)\n"},
      {{"--fast", "--help"}, 0, "", WindowlessHelp(Program())},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    std::ostringstream out, err;
    EXPECT_EQ(RunWindowless(Program(), c.args, out, err, body), c.status);
    EXPECT_EQ(err.str(), c.err);
    EXPECT_EQ(out.str(), c.out);
  }
  std::ostringstream out, err;
  ScopedEnv bad("SYSID_ENCODING", "latin1");
  EXPECT_EQ(RunWindowless(Program(), {"--run"}, out, err, body), 1);
  EXPECT_THAT(err.str(), HasSubstr("SYSID_ENCODING=latin1"));
  EXPECT_EQ(err.str().find('\n'), err.str().size() - 1);
  std::ostringstream help;
  EXPECT_EQ(RunWindowless(Program(), {"-h"}, help, err, body), 0);
  EXPECT_EQ(help.str(), WindowlessHelp(Program()));  // UTF-8 when the setting is unknown
}

}  // namespace
}  // namespace sysid::gui
