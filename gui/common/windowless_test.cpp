/*
 * Checks the windowless side of the dialogs from the command line to the printed result, against
 * one small grammar that most of the tests share. A CommandLine parses the arguments, ReadField
 * moves a flag's value into a field, and a WindowlessResult then goes out as JSON or as plain
 * text. RunWindowless joins these steps, so its test pins the exit status and the exact bytes on
 * both streams. The encoding of the output comes from the SYSID_ENCODING setting, which the tests
 * that depend on it set for their own scope.
 */
#include "windowless.h"

#include <climits>
#include <sstream>
#include <string>
#include <vector>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "testing/temp_dir.h"
#include "text.h"

namespace sysid::gui {
namespace {

using ::sysid::testing::ScopedEnv;
using ::testing::HasSubstr;

// A program with one flag of every kind the dialogs take.
const Grammar& Program() {
  // The one command has an empty name, so HelpText and CommandLine treat the grammar as having no
  // command word and the flags follow the program's name directly. It is static because a
  // CommandLine keeps a pointer to a command inside the grammar it was given, so the grammar has
  // to outlive the line.
  static const Grammar program{
      "prog",
      "",
      "",
      {{"",
        "",
        {},
        "A test program.\n",
        {},
        {{kRunFlag, "", "", "run", Switch()},
         {kLengthFlag, "N", "", "the length,\nabove 10", AnyWholeNumber()},
         {kMeanFlag, "m", "", "the mean", AnyNumber()},
         {"method", "M", "", "the method", Choice({"aic", "ftest", "pureaic"})},
         {kPngFlag, "FILE", "", "the picture", Text()},
         {kJsonFlag, "", "", "JSON", Switch()}},
        "After the flags.\n"}},
      ""};
  return program;
}

// The dialogs' fields take any value of their kind: their ranges are the
// method's to check, in its own words.
TEST(ReadField, ValuesOfTheirKindOnly) {
  struct Case {
    std::string flag, value;
    std::string problem;  // "" when the value is taken
  } cases[] = {
      {"length", "2147483647", ""},
      {"length", "-2147483648", ""},
      {"length", "0", ""},
      {"length", "2147483648",
       "--length must be a whole number from -2147483648 to 2147483647, not \"2147483648\""},
      {"length", "-99999999999999999999999999999999999999999999999",
       "--length must be a whole number from -2147483648 to 2147483647, not "
       "\"-999999999999999999999999999999999999999...\" (48 characters)"},
      {"length", "1.5", "--length must be a whole number from -2147483648 to 2147483647, not \"1.5\""},
      {"length", "0x10", "--length must be a whole number from -2147483648 to 2147483647, not \"0x10\""},
      // A control character is written as its escape: the message stays one line.
      {"length", "5\r\x1b",
       "--length must be a whole number from -2147483648 to 2147483647, not \"5\\r\\x1b\""},
      {"mean", "1e308", ""},
      {"mean", "-0.5", ""},
      {"mean", "2147483648", ""},
      {"mean", "1e309", "--mean must be a finite number, not \"1e309\""},
      {"mean", "nan", "--mean must be a finite number, not \"nan\""},
      {"mean", "1,5", "--mean must be a finite number, not \"1,5\""},
      {"png", "", "--png must be a file name, not \"\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flag + " " + c.value);
    const CommandLine line(Program(), {"--run", "--" + c.flag, c.value});
    // Parsing takes any text as a flag's value. The kind is checked later, when the field is read,
    // so even the refused values must get past this point without a usage problem.
    ASSERT_EQ(line.usage_problem(), "");
    std::string problem;
    // A refused value throws out of ReadField, which skips the comparison after it and leaves the
    // message in problem. An accepted value leaves problem empty, which is what its row expects.
    try {
      int whole = 0;
      double number = 0;
      std::string name;
      if (c.flag == "length") {
        ReadField(line, c.flag, &whole);
        // Comparing as text works because the accepted rows are spelled as std::to_string writes
        // them. A row such as "007" would be read as 7 and fail here.
        EXPECT_EQ(std::to_string(whole), c.value);
      } else if (c.flag == "mean") {
        ReadField(line, c.flag, &number);
        EXPECT_EQ(number, std::stod(c.value));
      } else {
        ReadField(line, c.flag, &name);
      }
    } catch (const CommandLineValueError& e) {
      problem = e.what();
    }
    EXPECT_EQ(problem, c.problem);
  }
}

TEST(ReadField, FlagsAbsentKeepTheFieldAndTheLastValueCounts) {
  const CommandLine line(Program(), {"--length", "5", "--run", "--length=7"});
  // The starting values are ones the command line does not contain, so a field that is wrongly
  // written shows up. The absent --mean has to leave 0.25 alone, while 600 gives way to 7, the
  // later of the two lengths.
  int length = 600;
  double mean = 0.25;
  ReadField(line, kLengthFlag, &length);
  ReadField(line, kMeanFlag, &mean);
  EXPECT_EQ(length, 7);
  EXPECT_EQ(mean, 0.25);
  // Given keeps the order of the command line and repeats a flag given twice, in either spelling,
  // "--length 5" or "--length=7".
  EXPECT_EQ(line.Given(), (std::vector<std::string>{"length", "run", "length"}));
  // A value that looks like a flag is the flag's value, a negative number above all.
  const CommandLine negative(Program(), {"--length", "-5", "--png", "--run"});
  ReadField(negative, kLengthFlag, &length);
  EXPECT_EQ(length, -5);
  // "--run" was taken as the file name for --png, so the switch itself counts as not given.
  EXPECT_FALSE(negative.Has(kRunFlag));
}

TEST(ReadField, FileNamesKeepTheirBytes) {
  // A file name has to reach the field byte for byte, since a converted name would point to a
  // different file.
  const std::string gbk_name = "\xb2\xe2\xca\xd4.png";  // not UTF-8
  const CommandLine line(Program(), {"--run", "--png", gbk_name});
  std::string png;
  ReadField(line, kPngFlag, &png);
  EXPECT_EQ(png, gbk_name);
}

// Qt's own arguments go to QApplication, with their values.
TEST(WithoutQtArguments, LeavesTheProgramsOwn) {
  // Three shapes are removed here: a name with its value in the next argument, a name joined to
  // its value by "=", and a name with no value.
  EXPECT_EQ(WithoutQtArguments({"-platform", "offscreen", "-style=fusion", "-reverse"}),
            std::vector<std::string>{});
  // The "-5" starts with a single dash as Qt's arguments do, but it is the value of --length and
  // must stay.
  EXPECT_EQ(WithoutQtArguments({"--run", "-platform", "offscreen", "--length", "-5"}),
            (std::vector<std::string>{"--run", "--length", "-5"}));
  // With two dashes the same word belongs to the program and is kept, along with the argument
  // after it.
  EXPECT_EQ(WithoutQtArguments({"--platform", "x"}), (std::vector<std::string>{"--platform", "x"}));
}

// Only the dialog and a run that draws a picture need the window program; a
// command line that cannot be parsed or asks for help is answered without it.
TEST(NeedsWindowProgram, TheDialogAndThePictures) {
  // The rows with --help, with a --png that lacks its value and with an unknown flag show that
  // help and parse failures are decided before the picture is considered.
  const struct {
    std::vector<std::string> args;
    bool needs;
  } cases[] = {
      {{}, true},
      {{"--run", "--png", "run.png"}, true},
      {{"--png=run.png", "--run"}, true},
      {{"--run"}, false},
      {{"--run", "--json", "--length", "50"}, false},
      {{"--help", "--png", "run.png"}, false},
      {{"--png"}, false},
      {{"--unknown", "--png", "run.png"}, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(NeedsWindowProgram(Program(), c.args), c.needs) << ::testing::PrintToString(c.args);
  }
}

TEST(WindowlessHelp, ListsEveryFlagWithItsValueAndLinesUpTheDescriptions) {
  // A null command is enough because a grammar without a command word always shows its single
  // command. The longest left entries, "--length N" and "-h, --help", have 10 characters, so
  // descriptions start after 2 + 10 + 2 = 14 characters, and the second line of --length is
  // indented by the same 14.
  EXPECT_EQ(HelpText(Program(), nullptr),
            "Usage: prog [--run] [--length N] [--mean m] [--method M] [--png FILE] [--json]\n"
            "\n"
            "A test program.\n"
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
  // The line end inside becomes a blank and the "\r\n" at the end goes, so the message still takes
  // one line.
  sink.Show("two\nlines\r\n");
  EXPECT_TRUE(sink.shown_any());
  EXPECT_EQ(err.str(), "cannot open the file :WhiteNoise2.txt\nERROR\ntwo lines\n");
  // The collected text separates messages with a line end but has none after the last, unlike the
  // stream.
  EXPECT_EQ(sink.shown(), "cannot open the file :WhiteNoise2.txt\nERROR\ntwo lines");

  // This setting covers the earlier one until the end of the test. Locals are destroyed in reverse
  // order, so it also ends first.
  ScopedEnv gbk("SYSID_ENCODING", "GBK");
  std::ostringstream gbk_err;
  WindowlessSink gbk_sink(gbk_err);
  gbk_sink.Show("数据长度");
  EXPECT_EQ(gbk_err.str(), EncodeText("数据长度\n", Encoding::kGbk));
  // Only the stream is encoded; the collected text stays UTF-8 under either setting.
  EXPECT_EQ(gbk_sink.shown(), "数据长度");
}

// A result with two panes and a chart, shared by the tests below, whose expected strings spell out
// its contents. One pane has a heading and ends with a line end, the other has neither, and the
// chart holds 2 * 3 = 6 numbers to match its count and series.
WindowlessResult Presented() {
  WindowlessResult result;
  result.presented = true;
  result.panes = {{1009, "模型参数：", "a1=-1.500\nb1=1.000\n"}, {1011, "", "辨识参数：\na1=-1.49"}};
  result.chart = {1010, 2, 3, 1, {1, 2, 3, -4, 5, 2147483647}};
  return result;
}

TEST(WindowlessResult, JsonIsOneLineWithEveryPaneAndTheChart) {
  WindowlessResult result = Presented();
  // Keys stand in alphabetical order, both at the top and inside the chart, and the pane headings
  // are left out.
  EXPECT_EQ(WindowlessJson(result),
            "{\"chart\":{\"control\":1010,\"count\":2,\"data\":[1,2,3,-4,5,2147483647],\"mode\":1,"
            "\"series\":3},\"panes\":{\"1009\":\"a1=-1.500\\nb1=1.000\\n\",\"1011\":\"辨识参数："
            "\\na1=-1.49\"}}");
  result.warning = "singular";
  // The warning sorts after the panes, so it closes the object.
  EXPECT_THAT(WindowlessJson(result), HasSubstr(",\"warning\":\"singular\"}"));
  // A result that was not presented carries its message and nothing else, neither panes nor chart.
  WindowlessResult message;
  message.message = "所取M序列长度小于白噪声长度，请重新输入!\nsecond";
  EXPECT_EQ(WindowlessJson(message),
            "{\"message\":\"所取M序列长度小于白噪声长度，请重新输入!\\nsecond\"}");
}

// The JSON as Qt's own writer gives it, compact.
std::string QtJson(const WindowlessResult& result) {
  const auto text = [](const std::string& utf8) {
    // The size is passed so that the length does not depend on a terminating zero. Qt puts
    // replacement characters where the bytes are not well-formed UTF-8, and the other writer has
    // to match that.
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
  };
  QJsonObject root;
  if (!result.presented) {
    root.insert("message", text(result.message));
  } else {
    QJsonObject panes;
    for (const WindowlessPane& pane : result.panes) {
      // QJsonObject keeps its keys sorted as strings, so the order of the inserts does not matter,
      // but the control numbers sort as text.
      panes.insert(QString::number(pane.control), text(pane.text));
    }
    QJsonArray data;
    for (int value : result.chart.data) data.append(value);
    root.insert("panes", panes);
    root.insert("chart", QJsonObject{{"control", result.chart.control},
                                     {"count", result.chart.count},
                                     {"series", result.chart.series},
                                     {"mode", result.chart.mode},
                                     {"data", data}});
    if (!result.warning.empty()) root.insert("warning", text(result.warning));
  }
  return QJsonDocument(root).toJson(QJsonDocument::Compact).toStdString();
}

// The windowless programs write their JSON without Qt: byte for byte what
// Qt's writer gives, for every ASCII character, Chinese text, text that is
// not well-formed UTF-8 and the extremes of the chart's integers.
TEST(WindowlessResult, JsonIsQtsOwn) {
  std::string ascii;
  // Starts at 1, which leaves out the zero character.
  for (int c = 1; c < 128; ++c) ascii += static_cast<char>(c);
  // The literal "a\x80" "b" is in two pieces because a hex escape takes as many hex digits as
  // follow, and b is one.
  const std::vector<std::string> texts = {
      "", ascii, "模型参数：\na1=-1.500", "\xff", "a\x80" "b", "\xc0\x80", "\xed\xa0\x80", "\xf4\x90\x80\x80",
      "\xe4\xb8", "\xe4\xb8x", "\xf0\x9f\x98\x80 \xf0\x9f\x98", "\xef\xbf\xbf\xc2\xa0\x7f"};
  for (const std::string& text : texts) {
    SCOPED_TRACE(::testing::PrintToString(text));
    WindowlessResult message;
    message.message = text;
    EXPECT_EQ(WindowlessJson(message), QtJson(message));
    WindowlessResult presented = Presented();
    presented.panes.push_back({1013, "", text});
    // Control 7 comes after "1009", "1011" and "1013" in the output, since "7" is greater than "1"
    // as text. The added "!" shows what happens to a broken sequence when another character
    // follows it.
    presented.panes.push_back({7, "", text + "!"});
    presented.warning = text;
    presented.chart.data.insert(presented.chart.data.end(), {INT_MIN, INT_MAX, 0, -1});
    EXPECT_EQ(WindowlessJson(presented), QtJson(presented));
  }
}

TEST(WindowlessResult, PanesAsTextStandUnderTheirHeadingsWithAnEmptyLineBetween) {
  // A pane without a heading starts with its own text. The line end missing from the second pane
  // is added, and the one the first pane already has is not doubled before the empty line.
  EXPECT_EQ(WindowlessPanesText(Presented()),
            "模型参数：\na1=-1.500\nb1=1.000\n\n辨识参数：\na1=-1.49\n");
  // With a null value in place of an encoding name, the output is expected in GBK.
  ScopedEnv gbk("SYSID_ENCODING", nullptr);
  std::ostringstream out;
  PrintWindowlessResult(out, Presented(), false);
  EXPECT_EQ(out.str(), EncodeText(WindowlessPanesText(Presented()), Encoding::kGbk));
  std::ostringstream nothing;
  // A result that was neither presented nor given a message prints nothing.
  PrintWindowlessResult(nothing, WindowlessResult{}, false);
  EXPECT_EQ(nothing.str(), "");
}

TEST(RunWindowless, ExitStatusesAndOneLineOnStandardError) {
  ScopedEnv utf8("SYSID_ENCODING", "UTF-8");
  // Stands in for a dialog's run and reaches each ending through its flags: a usage error without
  // --run, a refused value from ReadField, an encoding failure for length 13, and its own status 1
  // for length 1 or 0 otherwise.
  const auto body = [](const CommandLine& command_line) {
    if (!command_line.Has(kRunFlag)) throw CommandLineUsageError("these flags need --run");
    int length = 600;
    ReadField(command_line, kLengthFlag, &length);
    if (length == 13) throw EncodingError("no GBK form");
    return length == 1 ? 1 : 0;
  };
  // With --json a refused value or a failed run also puts its message on standard output, while a
  // usage error stays on standard error alone. Usage errors end with status 2 and point to --help;
  // the other failures end with status 1.
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string err;
    std::string out = "";
  } cases[] = {
      {{"--run"}, 0, ""},
      {{"--run", "--length", "1"}, 1, ""},
      {{"--run", "--length", "x"}, 1,
       "prog: --length must be a whole number from -2147483648 to 2147483647, not \"x\"\n"},
      {{"--run", "--length", "x", "--json"}, 1,
       "prog: --length must be a whole number from -2147483648 to 2147483647, not \"x\"\n",
       "{\"message\":\"--length must be a whole number from -2147483648 to 2147483647, not "
       "\\\"x\\\"\"}\n"},
      {{"--run", "--length", "13"}, 1, "no GBK form\n"},
      {{"--run", "--length", "13", "--json"}, 1, "no GBK form\n", "{\"message\":\"no GBK form\"}\n"},
      {{"--length", "1"}, 2, "prog: these flags need --run (see prog --help)\n"},
      {{"--length", "1", "--json"}, 2, "prog: these flags need --run (see prog --help)\n"},
      {{"--run", "--fast"}, 2, "prog: unknown flag \"--fast\" (see prog --help)\n"},
      {{"--fast", "--help"}, 0, "", HelpText(Program(), nullptr)},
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
  // The first line end is the last character, so the message is exactly one line.
  EXPECT_EQ(err.str().find('\n'), err.str().size() - 1);
  std::ostringstream help;
  // Help is still given, with status 0, under a setting that makes a run fail.
  EXPECT_EQ(RunWindowless(Program(), {"-h"}, help, err, body), 0);
  EXPECT_EQ(help.str(), HelpText(Program(), nullptr));  // UTF-8 when the setting is unknown
}

}  // namespace
}  // namespace sysid::gui
