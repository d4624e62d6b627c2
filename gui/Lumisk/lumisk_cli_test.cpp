/*
 * Runs the windowless program inside the test process, with an argument list and a temporary
 * working directory, and checks the exit status, the two captured streams and the files left
 * behind. The figures expected in the JSON come from calling the estimator directly on the signal
 * files that the run has just written, so no estimates are stored here. Calls in one test share
 * the directory: signal files written by an earlier call serve a later one that gives --run alone.
 * Status 0 stands for completed actions, 1 for a refused value or a failed action, 2 for a command
 * line that cannot be followed.
 */
#include "lumisk_cli.h"

#include <sstream>
#include <string>
#include <vector>

#include <QJsonArray>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "lumisk.h"
#include "testing/temp_dir.h"

namespace sysid::lumisk {
namespace {

using ::sysid::testing::ScopedEnv;
using ::sysid::testing::TempDir;
using ::sysid::testing::WriteFile;
using ::testing::HasSubstr;

// RunEstimation needs somewhere to send messages; the comparison below uses its returned panes and
// chart, so messages are dropped.
class NoSink : public MessageSink {
 public:
  void Show(std::string_view) override {}
};

class LumiskCliTest : public ::testing::Test {
 protected:
  // Both streams are emptied first, so out_ and err_ hold the output of the latest call alone. The
  // files in dir_ stay from call to call.
  int Run(const std::vector<std::string>& args) {
    out_.str("");
    err_.str("");
    return RunLumisk(args, dir_.path(), out_, err_);
  }
  // Output that is not a JSON object gives an empty object, so a wrong format shows up as failed
  // key checks.
  QJsonObject Json() const {
    return QJsonDocument::fromJson(QByteArray::fromStdString(out_.str())).object();
  }

  // The expected texts are UTF-8 literals, so the encoding is fixed here and does not depend on
  // the environment the tests are started from.
  ScopedEnv utf8_{"SYSID_ENCODING", "UTF-8"};
  TempDir dir_;
  std::ostringstream out_, err_;
};

TEST_F(LumiskCliTest, ButtonsInTurnPrintTheRunAsJson) {
  for (const char* model : {"1", "2"}) {
    SCOPED_TRACE(model);
    // --model stands after --run and must still count for it: field flags apply wherever they are
    // placed, while the order of the action flags is the order of work.
    ASSERT_EQ(Run({"--noise", "--mseq", "--run", "--json", "--model", model}), 0) << err_.str();
    EXPECT_EQ(err_.str(), "");
    EXPECT_EQ(out_.str().back(), '\n');
    EXPECT_EQ(out_.str().find('\n'), out_.str().size() - 1);  // one line

    // The other fields keep their defaults, as they did on the command line, and the signal files
    // are those the call above left in dir_.
    LumiskFields fields;
    fields.model_one = model == std::string("1");
    NoSink sink;
    const EstimationResult expected = RunEstimation(dir_.path(), fields, sink);
    const QJsonObject root = Json();
    // QJsonObject::keys() is sorted, hence the alphabetical lists. The exact match also shows that
    // a clean run has no "warning" key.
    EXPECT_EQ(root.keys(), (QStringList{"chart", "panes"}));
    const QJsonObject panes = root["panes"].toObject();
    EXPECT_EQ(panes.keys(), (QStringList{"1009", "1011", "1012"}));
    EXPECT_EQ(panes["1009"].toString().toStdString(), expected.panes.parameters);
    EXPECT_EQ(panes["1011"].toString().toStdString(), expected.panes.estimates);
    EXPECT_EQ(panes["1012"].toString().toStdString(), expected.panes.errors);
    const QJsonObject chart = root["chart"].toObject();
    EXPECT_EQ(chart.keys(), (QStringList{"control", "count", "data", "mode", "series"}));
    EXPECT_EQ(chart["control"].toInt(), 1010);
    EXPECT_EQ(chart["count"].toInt(), 600);
    EXPECT_EQ(chart["series"].toInt(), 3);
    EXPECT_EQ(chart["mode"].toInt(), 1);
    const QJsonArray data = chart["data"].toArray();
    // 600 rows of 3 values, row by row: the value of series s in row k is at k * 3 + s.
    ASSERT_EQ(data.size(), 1800);
    for (int i = 0; i < 1800; ++i) ASSERT_EQ(data[i].toInt(), expected.chart[i]) << i;
  }
}

TEST_F(LumiskCliTest, TextModePrintsMlenAndTheThreePanes) {
  // A register of 8 gives 2^8 - 1 = 255 values. The length has to come down with it: from the
  // default start 103, 150 samples end at 253 and fit, the default 600 would not.
  ASSERT_EQ(Run({"--noise", "--register", "8", "--mseq", "--length", "150", "--run"}), 0)
      << err_.str();
  const std::string text = out_.str();
  EXPECT_THAT(text, ::testing::StartsWith("Mlen = 255\n模型参数：\na1=-1.500\n"));
  EXPECT_THAT(text, HasSubstr("c2=0.200\n\n辨识参数：\na1="));
  EXPECT_THAT(text, HasSubstr("\n\n辨识误差：\na1: "));
}

TEST_F(LumiskCliTest, MessageInsteadOfResults) {
  // With the defaults the last start that fits is 1023 - 600 = 423, so 424 is one too far. The
  // second case is below the smallest length, 11.
  struct Case {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{"--run", "--start", "424"}, "所取M序列长度小于白噪声长度，请重新输入!"},
      {{"--run", "--length", "8"}, "the white-noise length N must be 11 to 8191, not 8"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    // The signal files are put in place first, so that the refusal comes from the flag under test
    // and not from an absent file.
    ASSERT_EQ(Run({"--noise", "--mseq"}), 0);
    EXPECT_EQ(Run(c.args), 1);
    EXPECT_THAT(err_.str(), ::testing::StartsWith(c.message));
    EXPECT_EQ(err_.str().back(), '\n');
    EXPECT_EQ(out_.str(), "");
    // With --json the message is given twice: as a plain line on standard error and as the sole
    // key of the object on standard output.
    std::vector<std::string> json = c.args;
    json.push_back("--json");
    EXPECT_EQ(Run(json), 1);
    EXPECT_EQ(err_.str().find('\n'), err_.str().size() - 1);  // the message, one line
    EXPECT_THAT(Json()["message"].toString().toStdString(), ::testing::StartsWith(c.message));
    EXPECT_EQ(Json().keys(), QStringList{"message"});
  }
}

TEST_F(LumiskCliTest, ActionsRunInTheOrderGivenAndStopAtAFailure) {
  // The run comes first and finds no signal files: nothing after it runs.
  EXPECT_EQ(Run({"--run", "--noise", "--mseq"}), 1);
  EXPECT_EQ(err_.str(), "MSerials.txt: cannot open the file\n");
  EXPECT_EQ(out_.str(), "");
  EXPECT_FALSE(std::filesystem::exists(dir_ / "WhiteNoise2.txt"));

  // A directory under the file's name makes opening it for writing fail whatever rights the tests
  // run with.
  std::filesystem::create_directory(dir_ / "WhiteNoise2.txt");
  EXPECT_EQ(Run({"--noise", "--mseq", "--json"}), 1);
  EXPECT_EQ(out_.str(), "{\"message\":\"cannot open the file :WhiteNoise2.txt\"}\n");
  EXPECT_EQ(err_.str(), "cannot open the file :WhiteNoise2.txt\n");
  EXPECT_FALSE(std::filesystem::exists(dir_ / "MSerials.txt"));
}

TEST_F(LumiskCliTest, SingularRunCompletesWithAWarning) {
  ASSERT_EQ(Run({"--noise"}), 0);
  // 1023 zeros are as many values as the default register length 10 calls for, so the length check
  // passes and the zero input makes the normal matrix singular.
  std::string zeros;
  for (int i = 0; i < 1023; ++i) zeros += "  0 ";
  WriteFile(dir_ / "MSerials.txt", zeros);
  EXPECT_EQ(Run({"--run", "--json"}), 0);
  EXPECT_THAT(err_.str(), HasSubstr("the estimates are without meaning"));
  // The warning leaves the status at 0 and has the same text in both places, apart from the
  // newline.
  EXPECT_EQ(Json()["warning"].toString().toStdString() + "\n", err_.str());
  EXPECT_EQ(Json()["chart"].toObject()["data"].toArray().size(), 1800);
}

TEST_F(LumiskCliTest, OutputFileThatCannotBeCreatedFailsTheRun) {
  ASSERT_EQ(Run({"--noise", "--mseq"}), 0);
  // The signals are already written, so the blocked output file is the one thing that can fail:
  // the status is 1 although the panes are printed.
  std::filesystem::create_directory(dir_ / "ZZZ.txt");
  EXPECT_EQ(Run({"--run"}), 1);
  EXPECT_EQ(err_.str(), "ZZZ.txt: cannot create the file\n");
  EXPECT_THAT(out_.str(), HasSubstr("辨识参数："));  // the run itself completed
}

TEST_F(LumiskCliTest, PngShowsTheRunAtTheDialogsSize) {
  ASSERT_EQ(Run({"--noise", "--mseq", "--run", "--model", "2", "--png", "run.png"}), 0)
      << err_.str();
  const QImage picture(QString::fromStdString((dir_ / "run.png").string()));
  ASSERT_FALSE(picture.isNull());
  EXPECT_GT(picture.width(), 444);  // dialog units are wider than a pixel
  EXPECT_GT(picture.height(), 315);
  EXPECT_EQ(Run({"--noise", "--mseq", "--run", "--png", "missing/run.png"}), 1);
  EXPECT_THAT(err_.str(), HasSubstr("run.png: cannot create the file"));

  // A link at the picture's path is replaced; its target is untouched.
  const TempDir elsewhere;
  WriteFile(elsewhere / "target.png", "kept");
  std::filesystem::create_symlink(elsewhere / "target.png", dir_ / "linked.png");
  // Uses the signal files of the calls above. Writing through the link would put the picture into
  // target.png, and "kept" would be gone.
  ASSERT_EQ(Run({"--run", "--png", "linked.png"}), 0) << err_.str();
  EXPECT_FALSE(std::filesystem::is_symlink(dir_ / "linked.png"));
  EXPECT_FALSE(QImage(QString::fromStdString((dir_ / "linked.png").string())).isNull());
  EXPECT_EQ(::sysid::testing::ReadFile(elsewhere / "target.png"), "kept");
}

TEST_F(LumiskCliTest, CommandLineErrors) {
  // Status 2 goes with flags that are unknown, incomplete or do not fit together, status 1 with a
  // value that is refused. "6o0" is refused whole rather than read as 6, and 99999999999 is above
  // the largest int. The last message has no "lumisk: " prefix because it is the button's own
  // range check.
  struct Case {
    std::vector<std::string> args;
    int status;
    const char* message;  // the whole line on standard error
  } cases[] = {
      {{}, 2,
       "lumisk: no action: the program started without arguments opens its dialog, and --noise, "
       "--mseq and --run run its buttons without it (see lumisk --help)"},
      {{"--model", "2"}, 2,
       "lumisk: no action: the program started without arguments opens its dialog, and --noise, "
       "--mseq and --run run its buttons without it (see lumisk --help)"},
      {{"--run", "--start"}, 2, "lumisk: --start needs a value (see lumisk --help)"},
      {{"--run", "--fast"}, 2, "lumisk: unknown flag \"--fast\" (see lumisk --help)"},
      {{"--run", "-x"}, 2, "lumisk: unknown flag \"-x\" (see lumisk --help)"},
      {{"--run", "--json=yes"}, 2,
       "lumisk: --json takes no value, not \"--json=yes\" (see lumisk --help)"},
      {{"--noise", "--png", "run.png"}, 2,
       "lumisk: --png draws a run: give --run as well (see lumisk --help)"},
      {{"--run", "--model", "3"}, 1, "lumisk: --model must be 1 or 2, not \"3\""},
      {{"--run", "--length", "6o0"}, 1,
       "lumisk: --length must be a whole number from -2147483648 to 2147483647, not \"6o0\""},
      {{"--noise", "--length", "99999999999"}, 1,
       "lumisk: --length must be a whole number from -2147483648 to 2147483647, not \"99999999999\""},
      {{"--run", "--variance", "nan"}, 1, "lumisk: --variance must be a finite number, not \"nan\""},
      {{"--mseq", "--register", "14"}, 1, "the register length n must be 1 to 13, not 14"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    EXPECT_EQ(Run(c.args), c.status);
    EXPECT_EQ(err_.str(), std::string(c.message) + "\n");
    EXPECT_EQ(out_.str(), "");
  }
  // The cases with --noise leave no file either, so flags and their values are checked before the
  // first action writes.
  EXPECT_TRUE(std::filesystem::is_empty(dir_.path()));
}

TEST_F(LumiskCliTest, HelpAndEncodingSetting) {
  // Without signal files --run would end with 1; status 0 shows that --help takes the place of the
  // actions.
  EXPECT_EQ(Run({"--run", "--help"}), 0);
  EXPECT_THAT(out_.str(), HasSubstr("[--register n] [--mean m] [--variance v] [--json] [--png FILE]"));
  EXPECT_THAT(out_.str(), HasSubstr("\n  --model 1|2 "));
  // Overrides the fixture's UTF-8 setting. The folder must still be empty at the end, so the
  // setting is refused before --noise writes its file.
  ScopedEnv bad("SYSID_ENCODING", "latin1");
  EXPECT_EQ(Run({"--noise"}), 1);
  EXPECT_THAT(err_.str(), HasSubstr("SYSID_ENCODING=latin1"));
  EXPECT_TRUE(std::filesystem::is_empty(dir_.path()));
}

}  // namespace
}  // namespace sysid::lumisk
