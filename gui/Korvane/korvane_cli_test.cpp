/*
 * Runs Korvane's windowless command in process, giving it argument lists, a temporary folder and
 * two string streams, and checks the exit status, both streams and the files left behind. Expected
 * panes and curves are not written down as numbers: the tests call KorvaneRun directly in a second
 * folder and compare its result with the printed text or JSON. Status 0 stands for a completed
 * run, even one with a warning, 1 for a refused value or a run without results, and 2 for a
 * command line of the wrong shape. The output streams and the main folder are shared by the runs
 * of one test.
 */
#include "korvane_cli.h"

#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include <sstream>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "korvane.h"
#include "testing/temp_dir.h"
#include "text.h"

namespace sysid::korvane {
namespace {

using ::sysid::testing::ScopedEnv;
using ::sysid::testing::TempDir;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// Turns any message into a test failure. It serves the reference runs, which have to complete
// without a word for their result to be worth comparing.
class NoMessages : public MessageSink {
 public:
  void Show(std::string_view text) override { ADD_FAILURE() << text; }
};

class KorvaneCommandTest : public ::testing::Test {
 protected:
  // Empties both streams first, so that each call's output is judged alone. Files in dir_ are not
  // removed between calls.
  int Run(const std::vector<std::string>& args) {
    out_.str("");
    err_.str("");
    return RunKorvaneCommand(args, dir_.path(), out_, err_);
  }
  // Parses everything on standard output as one document. Output that does not parse fails here
  // and gives an empty object, so the key checks of the caller fail as well.
  QJsonObject Json() {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(out_.str()), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << out_.str();
    return document.object();
  }
  bool DirEmpty() { return std::filesystem::is_empty(dir_.path()); }

  // Holds for the whole test, because the expected messages are UTF-8 literals and the JSON is
  // decoded as UTF-8.
  ScopedEnv utf8_{"SYSID_ENCODING", "UTF-8"};
  TempDir dir_;
  std::ostringstream out_, err_;
};

QString Utf8(const std::string& text) { return QString::fromStdString(text); }

TEST_F(KorvaneCommandTest, JsonHoldsThePanesAndTheCurveOfTheRun) {
  // Fields not named keep their defaults, as flags left out do. The fields handed to KorvaneRun
  // carry Mlen themselves, so the case with --register 9 states 2^9 - 1 = 511; its start 5 lies
  // within 511 - 200 = 311.
  struct Case {
    std::vector<std::string> args;
    KorvaneFields fields;
  } cases[] = {
      {{"--run", "--json"}, {}},
      {{"--json", "--method", "ftest", "--run"}, {.method = kFTestIndex}},
      {{"--run", "--method", "pureaic", "--json"}, {.method = kPureAicIndex}},
      {{"--run", "--json", "--method", "aic", "--length", "200", "--start", "5", "--register", "9",
        "--mean", "0.5", "--variance", "0.25"},
       {.length = 200, .sequence_length = 511, .start = 5, .register_length = 9, .mean = 0.5,
        .variance = 0.25}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    ASSERT_EQ(Run(c.args), 0) << err_.str();
    EXPECT_EQ(err_.str(), "");
    EXPECT_EQ(out_.str().find('\n'), out_.str().size() - 1);  // one line
    const QJsonObject json = Json();

    // The same run through the run button in a folder of its own.
    const TempDir other;
    NoMessages sink;
    // value() needs a run that was not refused; completed is asserted separately because a result
    // can also belong to a run that ended early.
    const KorvaneResult result = KorvaneRun(other.path(), c.fields, sink).result.value();
    ASSERT_TRUE(result.completed);

    // QJsonObject returns its keys sorted, so the lists here are alphabetical whatever the printed
    // order. Naming every key also shows that no "warning" or "message" came along.
    EXPECT_EQ(json.keys(), QStringList({"chart", "panes"}));
    const QJsonObject panes = json["panes"].toObject();
    // The control ids are written out as literals, so renumbering the constants in
    // korvane_controls.h shows up here as a change of the JSON format.
    EXPECT_EQ(panes.keys(), QStringList({"1011", "1012", "1013"}));
    EXPECT_EQ(panes["1011"].toString(), Utf8(result.reference_pane));
    EXPECT_EQ(panes["1012"].toString(), Utf8(result.estimate_pane));
    EXPECT_EQ(panes["1013"].toString(), Utf8(result.error_pane));
    const QJsonObject chart = json["chart"].toObject();
    EXPECT_EQ(chart.keys(), QStringList({"control", "count", "data", "mode", "series"}));
    EXPECT_EQ(chart["control"].toInt(), 1010);
    EXPECT_EQ(chart["count"].toInt(), static_cast<int>(result.curve.size()));
    EXPECT_EQ(chart["series"].toInt(), 1);
    EXPECT_EQ(chart["mode"].toInt(), 1);
    std::vector<int> data;
    for (const QJsonValue& value : chart["data"].toArray()) {
      // toInt() turns a value that is not a number into 0, which could pass for a point of the
      // curve, so the type is checked first.
      EXPECT_TRUE(value.isDouble());
      data.push_back(value.toInt());
    }
    EXPECT_EQ(data, result.curve);
  }
}

TEST_F(KorvaneCommandTest, TextIsTheThreePanesInTheEncodingSetting) {
  NoMessages sink;
  const TempDir other;
  const KorvaneResult result = KorvaneRun(other.path(), {}, sink).result.value();
  const std::string panes =
      result.reference_pane + "\n\n" + result.estimate_pane + "\n\n" + result.error_pane + "\n";
  ASSERT_EQ(Run({"--run"}), 0) << err_.str();
  EXPECT_EQ(out_.str(), panes);
  // Overrides the fixture's UTF-8 until the end of this test. Without an encoding name the same
  // text is expected in GBK, compared byte for byte.
  ScopedEnv gbk("SYSID_ENCODING", nullptr);
  ASSERT_EQ(Run({"--run"}), 0) << err_.str();
  EXPECT_EQ(out_.str(), EncodeText(panes, Encoding::kGbk));
}

TEST_F(KorvaneCommandTest, RunWithoutResultsExitsOneWithItsMessage) {
  // The first case sits on the limit: the default register length 10 gives Mlen 1023, and a length
  // of 1023 is refused because it has to be smaller. The other two fail on a file during the run.
  struct Case {
    std::vector<std::string> args;
    const char* blocked;  // a folder in the place of this file, or ""
    std::string message;
  } cases[] = {
      {{"--run", "--json", "--length", "1023"}, "",
       "数据长度的值必须小于M序列长度，请输入一个小于1023的数值!"},
      {{"--json", "--run", "--method", "ftest"}, "sita_f.txt", "sita_f.txt: cannot create the file"},
      // The method does not run on a signal file left from before.
      {{"--run", "--json"}, "MSerials.txt", "ERROR"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    const TempDir dir;
    // A folder with the file's name makes opening it for writing fail even for a user whom file
    // permissions would not stop.
    if (*c.blocked != '\0') std::filesystem::create_directory(dir / c.blocked);
    out_.str("");
    err_.str("");
    // Bypasses Run() because each case needs a folder of its own. The shared streams are therefore
    // emptied by hand above, and Json() still reads them.
    EXPECT_EQ(RunKorvaneCommand(c.args, dir.path(), out_, err_), 1);
    const QJsonObject json = Json();
    EXPECT_EQ(json.keys(), QStringList({"message"}));
    EXPECT_EQ(json["message"].toString(), Utf8(c.message));
    // Each message is a line of its own on standard error.
    EXPECT_EQ(err_.str(), c.message + "\n");
  }
  // The text form says it on standard error only.
  EXPECT_EQ(Run({"--run", "--start", "-1"}), 1);
  // The limit 423 is 1023 - 600, Mlen less the default length. dir_ was not used by the loop, so
  // its being empty shows that this refusal came before any file was written.
  EXPECT_EQ(out_.str(), "");
  EXPECT_EQ(err_.str(), "the start position p must be 0 to 423, not -1\n");
  EXPECT_TRUE(DirEmpty());
}

// Length 11 is the smallest that the run accepts. A singular matrix does not count as failure: the
// status stays 0, the panes and chart are printed, and the same warning goes to the JSON and to
// standard error.
TEST_F(KorvaneCommandTest, SingularRunCompletesWithAWarning) {
  ASSERT_EQ(Run({"--run", "--json", "--length", "11"}), 0);
  const QJsonObject json = Json();
  EXPECT_EQ(json.keys(), QStringList({"chart", "panes", "warning"}));
  EXPECT_THAT(json["warning"].toString().toStdString(), HasSubstr("meaningless"));
  EXPECT_THAT(err_.str(), ::testing::StartsWith("a matrix was singular"));
  EXPECT_EQ(err_.str(), json["warning"].toString().toStdString() + "\n");
}

TEST_F(KorvaneCommandTest, PngShowsThePanesAndTheCurve) {
  // The relative picture name is resolved against the folder passed to the command, which is where
  // the image is looked for next.
  ASSERT_EQ(Run({"--run", "--method", "ftest", "--png", "run.png"}), 0) << err_.str();
  const QImage picture(QString::fromStdString((dir_ / "run.png").string()));
  ASSERT_FALSE(picture.isNull());
  EXPECT_GT(picture.width(), 419);  // dialog units are wider than a pixel
  EXPECT_GT(picture.height(), 320);
  // A missing folder on the picture's path is not created; the command ends with status 1 although
  // the method's own fields are valid.
  EXPECT_EQ(Run({"--run", "--png", "missing/run.png"}), 1);
  EXPECT_THAT(err_.str(), HasSubstr("run.png: cannot create the file"));

  // A link at the picture's path is replaced; its target is untouched.
  const TempDir elsewhere;
  ::sysid::testing::WriteFile(elsewhere / "target.png", "kept");
  std::filesystem::create_symlink(elsewhere / "target.png", dir_ / "linked.png");
  ASSERT_EQ(Run({"--run", "--png", "linked.png"}), 0) << err_.str();
  EXPECT_FALSE(std::filesystem::is_symlink(dir_ / "linked.png"));
  EXPECT_FALSE(QImage(QString::fromStdString((dir_ / "linked.png").string())).isNull());
  EXPECT_EQ(::sysid::testing::ReadFile(elsewhere / "target.png"), "kept");
}

TEST_F(KorvaneCommandTest, WrongCommandLinesWriteNothing) {
  struct Case {
    std::vector<std::string> args;
    // 2 when the flags themselves do not fit together, such as an unknown flag or a missing value;
    // 1 when a known flag has a value it cannot take.
    int status;
    const char* message;  // the whole line on standard error
  } cases[] = {
      {{}, 2,
       "korvane: no command: the program started without arguments opens its dialog, and korvane "
       "--run runs a method without a window (see korvane --help)"},
      {{"--length", "600"}, 2, "korvane: these flags need --run (see korvane --help)"},
      {{"--run", "--length"}, 2, "korvane: --length needs a value (see korvane --help)"},
      {{"--run", "--bogus", "1"}, 2, "korvane: unknown flag \"--bogus\" (see korvane --help)"},
      {{"--run", "600"}, 2, "korvane: unexpected argument \"600\" (see korvane --help)"},
      {{"--run", "--method", "arx"}, 1, "korvane: --method must be aic, ftest or pureaic, not \"arx\""},
      {{"--run", "--length", "6x"}, 1,
       "korvane: --length must be a whole number from -2147483648 to 2147483647, not \"6x\""},
      {{"--run", "--start", "1.5"}, 1,
       "korvane: --start must be a whole number from -2147483648 to 2147483647, not \"1.5\""},
      {{"--run", "--variance", "inf"}, 1, "korvane: --variance must be a finite number, not \"inf\""},
      {{"--run", "--png", ""}, 1, "korvane: --png must be a file name, not \"\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    EXPECT_EQ(Run(c.args), c.status);
    EXPECT_EQ(err_.str(), std::string(c.message) + "\n");
    EXPECT_EQ(out_.str(), "");
    // The folder is shared by all the cases, so a single file written by any of them fails this
    // check from then on.
    EXPECT_TRUE(DirEmpty());
  }
  // An unknown encoding name is refused before the run starts, so no signal files appear.
  ScopedEnv bad("SYSID_ENCODING", "latin1");
  EXPECT_EQ(Run({"--run"}), 1);
  EXPECT_THAT(err_.str(), HasSubstr("SYSID_ENCODING=latin1"));
  EXPECT_TRUE(DirEmpty());
}

TEST_F(KorvaneCommandTest, HelpNamesTheOptionsAndTheDefaults) {
  EXPECT_EQ(Run({"--help"}), 0);
  // The entries that begin with a line break and two spaces match only where a flag opens its own
  // line of the option list, not where it is mentioned in running text.
  for (const char* text : {"--method aic|ftest|pureaic", "--length 600 --start 63 --register 10",
                           "--mean 0 --variance 0.1", "\"warning\"", "{\"message\": text}",
                           "\n  --png FILE ", "\n  --method M ", "\n  -h, --help "}) {
    EXPECT_THAT(out_.str(), HasSubstr(text));
  }
  EXPECT_THAT(err_.str(), IsEmpty());
}

}  // namespace
}  // namespace sysid::korvane
