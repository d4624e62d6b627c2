/*
 * Tests the readers of the suite's result files against three sources: small texts typed into the
 * cases, bilinear programs run inside the test, and the folder at SYSID_TEST_DEMO. The
 * demonstration must already have run, since the largest test compares the readers with files
 * found there. Most tests are tables of cases in which a refused input has to raise an error
 * carrying the given wording, so rewording a reader's message means changing it here too. Tests
 * that need files build them in a TempDir of their own. Where the cases of a loop share that
 * folder, each one clears or overwrites what the last one left.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "bilinear.h"
#include "folder_files.h"
#include "isvarde.h"
#include "lab_csv.h"
#include "labelled_values.h"
#include "multi_step.h"
#include "program_results.h"
#include "result_files.h"
#include "judgements.h"
#include "run_record.h"
#include "testing/temp_dir.h"
#include "text.h"

namespace sysid::results {
namespace {

namespace fs = std::filesystem;
using sysid::testing::TempDir;
using sysid::testing::WriteFile;

// The demonstration of this test run (the CTest fixture demo_GBK).
const fs::path kDemo = SYSID_TEST_DEMO;

// A run record of one run with typed answers in `dir`.
void WriteTypedRun(const fs::path& dir, const std::string& command, const std::string& answers,
                   const std::string& console) {
  // The folder may not exist yet: one caller deletes it before each of its cases.
  fs::create_directories(dir);
  // The record is tab separated, and its last two columns name the console log and the input file.
  // Both names must match the files written next, because that is how a reader gets from the
  // record to the typed answers.
  WriteFile(dir / kRunRecordName, "command\tstatus\tseconds\tconsole\tinput\n" + command +
                                      "\t0\t0.001\tdemo-run-1.log\tdemo-run-1.input\n");
  WriteFile(dir / "demo-run-1.input", answers);
  WriteFile(dir / "demo-run-1.log", console);
}

// Whether `program` takes `answers`, and what it printed.
int RunDialogue(const isvarde::BilinearProgram& program, const fs::path& dir,
                const std::string& answers, std::string* printed = nullptr) {
  // String streams take the place of the keyboard and the console, so a dialogue runs without a
  // terminal. What goes to the error stream is dropped; callers judge by the status, where 0 means
  // the answers were taken.
  std::istringstream in(answers);
  std::ostringstream out, err;
  const int status = isvarde::RunBilinear(program, dir, in, out, err);
  if (printed != nullptr) *printed = out.str();
  return status;
}

// The rejecting cases matter as much as the others: they expect an empty result, not an error, so
// unlabelled text around the values is passed over.
TEST(LabelledValues, TakeWhatTheProgramsWriteAndNothingElse) {
  const struct {
    const char* text;
    LabelledValues expected;
  } cases[] = {
      {"a[1]= -1.183013   b[1]=  1.089561\n",
       {{"a[1]", {"-1.183013", -1.183013}}, {"b[1]", {"1.089561", 1.089561}}}},
      {"v3=70.576420\nt3=19.246980 \n", {{"v3", {"70.576420", 70.57642}}, {"t3", {"19.246980", 19.24698}}}},
      {"na=      5\nnb=5\n", {{"na", {"5", 5}}, {"nb", {"5", 5}}}},
      {"AIC1=   106.827154", {{"AIC1", {"106.827154", 106.827154}}}},
      {"e[0]=1.000\ne[1]=1.000", {{"e[0]", {"1.000", 1.0}}, {"e[1]", {"1.000", 1.0}}}},
      {"x=1e-05", {{"x", {"1e-05", 1e-05}}}},  // the number runs to the next blank
      {"N:0 0.000000", {}},                    // a colon is not a label
      {"=2g1[0]=2 ：a=1", {}},                 // glued to what stands before it
      {"AIC=abc\nb[]=1", {}},                  // not a number; empty index
      {"a1=1.5abc b1=-", {}},                  // a number must read whole
      {"na=\n5", {}},                          // no line end after "="
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // Number compares its text as well as its value, so a reader that turned "1.000" into "1"
    // would fail here although both are 1.0.
    EXPECT_EQ(ParseLabelledValues(c.text), c.expected);
  }
}

TEST(LabelledValues, CoefficientsInEitherFormAndOrdersInRange) {
  // The text gives coefficient a1 twice, as a[1]= -1.5 and as a1=9, so that the lookup has to
  // choose. The three orders are one good value, 2, and two bad ones, 11 and 1.5.
  const LabelledValues values =
      ParseLabelledValues("na=2\nnb=11\nnc=1.5\na[1]= -1.5 a1=9\nb2= 0.25\n");
  ASSERT_NE(FindCoefficient(values, 'a', 1), nullptr);
  EXPECT_EQ(FindCoefficient(values, 'a', 1)->value, -1.5);  // the bracketed form first
  ASSERT_NE(FindCoefficient(values, 'b', 2), nullptr);
  EXPECT_EQ(FindCoefficient(values, 'b', 2)->text, "0.25");
  // A coefficient that was not written gives a null pointer, not an error, so a caller has to test
  // the result before using it.
  EXPECT_EQ(FindCoefficient(values, 'c', 1), nullptr);
  EXPECT_EQ(OrderOf(values, "na", 10, "f.txt"), 2);
  // Each label fails for its own reason with a limit of 10: nb is 11 and too large, nc is 1.5 and
  // not whole, and nd does not appear in the text.
  for (const char* label : {"nb", "nc", "nd"}) {
    SCOPED_TRACE(label);
    try {
      (void)OrderOf(values, label, 10, "f.txt");
      // Reached only when the call returned normally. Without it a reader that accepted the bad
      // value would pass the test unnoticed.
      ADD_FAILURE() << "accepted";
    } catch (const ResultFileError& e) {
      // rfind with position 0 can match only at the start, so this asks whether the message begins
      // with the file name.
      EXPECT_EQ(std::string(e.what()).rfind("f.txt: ", 0), 0u) << e.what();
    }
  }
}

TEST(ParseCsv, SplitsFieldsAndRowsAsRfc4180Does) {
  using Rows = std::vector<std::vector<std::string>>;
  const struct {
    std::string text;
    Rows rows;
  } cases[] = {
      {"a,b\n1,2\n", {{"a", "b"}, {"1", "2"}}},
      {"a,b\r\n1,2", {{"a", "b"}, {"1", "2"}}},              // CR LF, no last line end
      {"x,,\n", {{"x", "", ""}}},                            // empty fields kept
      {"\"a,b\",\"say \"\"hi\"\"\"\n", {{"a,b", "say \"hi\""}}},  // quoted comma and quote
      {"\"two\nlines\",z\n", {{"two\nlines", "z"}}},
      {"a\n\nb\n", {{"a"}, {"b"}}},                           // a blank line is no row
      {"", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ParseCsv(c.text), c.rows);
  }
  // The quote opened before "open" takes in the line end and the rest of the text, so the input
  // ends inside a field. That is an error, not a last field cut short.
  EXPECT_THROW((void)ParseCsv("a,\"open\n1,2\n"), ResultFileError);
}

// Rows in the messages are counted from 1 and leave out the header: in "a,b", "1,2", "3" the short
// line is row 2. The accessors further down count from 0.
TEST(CsvTable, RefusesWhatIsNoTableNamingTheFile) {
  const struct {
    const char* text;
    const char* message;
  } cases[] = {
      {"", "s.csv: it is empty"},
      {"a,b\n", "s.csv: it holds its header line only"},
      {"a,b\n1,2\n3\n", "s.csv: row 2 holds 1 fields, the header 2"},
      {"a,\"b\n1,2\n", "s.csv: a quoted field from line 1 is not closed"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    try {
      const CsvTable table(c.text, "s.csv");
      ADD_FAILURE() << "accepted";
    } catch (const ResultFileError& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
  const CsvTable table("n,name\n0.1,\"a, b\"\ninf,x\n", "s.csv");
  EXPECT_EQ(table.rows(), 2u);
  EXPECT_EQ(table.Text(0, "name"), "a, b");
  EXPECT_EQ(table.Number(0, "n"), 0.1);
  // "inf" is accepted as a number, so a caller that needs finite values has to check for itself.
  EXPECT_TRUE(std::isinf(table.Number(1, "n")));
  // A cell that is not a number and a column that is not in the header both throw, so neither can
  // pass for a zero or an empty text.
  EXPECT_THROW((void)table.Number(1, "name"), ResultFileError);
  EXPECT_THROW((void)table.Text(0, "none"), ResultFileError);
}

// The reader takes a dialogue exactly when the programs do, but for answers
// beyond the last coefficient, which the programs leave unread and the
// demonstration never types.
TEST(BilinearDialogue, TakesWhatTheProgramsTakeAndRefusesWhatTheyRefuse) {
  const TempDir dir;
  // The answers are the order, the sample time, the direction, then the numerator and the
  // denominator, highest power first. An order n has n + 1 coefficients in each, so order 1 needs
  // 3 + 2 * 2 = 7 answers: "1 2 1 0 1 1 1" is complete and "1 2 1 0 1 1" is one short.
  const char* answers[] = {
      "1 2 1 0 1 1 1",     // 1/(s + 1), T = 2, s to z
      "0 0.5 0 3 4",       // order 0, z to s
      "16 1 1",            // order above 15
      "-1 1 1",            // negative order
      "1.5 1 1 1 1 1 1",   // an order that is no whole number
      "1 2 2 0 1 1 1",     // direction neither 1 nor 0
      "1 2 -1 0 1 1 1",
      "1 2 1 0 1 1",       // a coefficient short
      "1 2 1 0 x 1 1",     // a token that is no number
      "1 nan 1 0 1 1 1",
  };
  for (const char* text : answers) {
    SCOPED_TRACE(text);
    // The program's own status is the expected value, not a constant in the table. If the program
    // changes what it accepts, this test fails until the reader follows.
    const bool program_takes = RunDialogue(isvarde::kJorvick, dir.path(), text) == 0;
    bool reader_takes = true;
    try {
      (void)ParseDialogue(text, "typed.input");
    } catch (const ResultFileError& e) {
      reader_takes = false;
      EXPECT_EQ(std::string(e.what()).rfind("typed.input: ", 0), 0u) << e.what();
    }
    EXPECT_EQ(reader_takes, program_takes);
  }
  // The one intended difference: the reader refuses the eighth answer, 7, which is why this text
  // is not in the table above.
  EXPECT_THROW((void)ParseDialogue("1 2 1 0 1 1 1 7", "typed.input"), ResultFileError);
  // The same answers as the first case, split by line ends instead of blanks, must read alike.
  const BilinearDialogue d = ParseDialogue("1\n2\n1\n0 1 1 1\n", "typed.input");
  EXPECT_EQ(d.order, 1);
  EXPECT_TRUE(d.s_to_z);
  EXPECT_FALSE(d.Typed().discrete);  // typed in s, converted to z
  EXPECT_EQ(d.Typed().sample_time, 2.0);
  EXPECT_EQ(d.Typed().numerator, (std::vector<double>{0, 1}));
  // The coefficients keep their typed text, so a report can show "1" as the user entered it.
  EXPECT_EQ(d.denominator[0].text, "1");
}

// Each program run on its dialogue in a folder of its own, as the
// demonstration records it: the printed form is read back, and converted
// back it is the typed function again.
TEST(ReadBilinear, ConvertsWhatTheProgramsPrintedBackToWhatWasTyped) {
  const struct {
    bool isvarde;
    const char* answers;
  } cases[] = {
      {true, "1\n2\n1\n0 1 1 1\n"},        // 1/(s + 1) to z
      {false, "1\n2\n0\n1 1 2 0\n"},       // (z + 1)/(2z) to s
      {true, "2\n0.1\n1\n0 0 4 1 0.8 4\n"},
      {false, "2\n0.5\n0\n1 2 1 1 -0.5 0.25\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answers);
    // A new folder for each case keeps a result1.txt from an earlier run from being read in place
    // of this one's.
    const TempDir dir;
    const auto& program = c.isvarde ? isvarde::kIsvarde : isvarde::kJorvick;
    std::string printed;
    // The program has to run before the record is written: its printed text becomes the log that
    // the record names, and result1.txt has to be in the folder for the reader.
    ASSERT_EQ(RunDialogue(program, dir.path(), c.answers, &printed), 0);
    WriteTypedRun(dir.path(), std::string(program.name) + " < demo-run-1.input", c.answers, printed);
    const BilinearConversion conversion = ReadBilinear(dir.path(), c.isvarde);
    // The two programs are read from different places, one from its result file and the other from
    // its recorded console.
    EXPECT_EQ(conversion.source, c.isvarde ? "result1.txt" : "the console");
    EXPECT_EQ(conversion.input_file, "demo-run-1.input");
    // Converting switches the domain and converting back restores it: typed in s gives a discrete
    // converted form and a continuous one on the way back.
    EXPECT_EQ(conversion.converted.discrete, conversion.dialogue.s_to_z);
    EXPECT_EQ(conversion.back.discrete, !conversion.dialogue.s_to_z);
    // The printed lines, three decimals each, are the converted form.
    ASSERT_EQ(conversion.converted.numerator.size(), std::size_t(conversion.dialogue.order + 1));
    EXPECT_NE(printed.find("e[0]=" + conversion.printed.numerator[0].text), std::string::npos);
    // Back in the typed domain, equal to what was typed up to one factor
    // and the three decimals the programs print.
    const TransferFunction typed = conversion.dialogue.Typed();
    // Multiplying numerator and denominator by one factor leaves the function the same, so the
    // factor is taken from one pair of denominator coefficients. The last pair serves unless the
    // converted one is 0, and then the first does. (z + 1)/(2z) needs this: its denominator is 2
    // and 0, so only the 2 can give a ratio.
    const double scale = conversion.back.denominator.back() != 0.0
                             ? typed.denominator.back() / conversion.back.denominator.back()
                             : typed.denominator.front() / conversion.back.denominator.front();
    for (std::size_t i = 0; i < typed.numerator.size(); ++i) {
      // Each printed coefficient can be off by 0.0005, and converting back adds several of them
      // and then scales the sum, so the tolerance is wider than a single rounding.
      EXPECT_NEAR(conversion.back.numerator[i] * scale, typed.numerator[i], 2e-2) << i;
      EXPECT_NEAR(conversion.back.denominator[i] * scale, typed.denominator[i], 2e-2) << i;
    }
  }
}

// In the third case the numerator lacks e[1] while the denominator has one. The error shows that
// each section is searched on its own and that a value from the other does not fill the gap.
TEST(ReadBilinear, NamesTheFileThatIsMissingOrBad) {
  const TempDir dir;
  const struct {
    bool isvarde;
    const char* answers;
    const char* console;
    const char* result;  // result1.txt, or none
    const char* message;
  } cases[] = {
      {true, "1 2 1 0 1 1 1", "", nullptr, "result1.txt: missing"},
      {true, "1 2 1 0 1 1 1", "", "NUMERATOR\ne[0]=1.000\n", "result1.txt holds no NUMERATOR and DENOMINATOR"},
      {true, "1 2 1 0 1 1 1", "", "NUMERATOR\ne[0]=1.000\nDENOMINATOR\ne[0]=2.000\ne[1]=0.000\n",
       "result1.txt holds no value e[1]="},
      {false, "1 2 0 1 1 2 0", "NUMBERS OF ORDER N=\n", nullptr, "the console holds no NUMERATOR"},
      {false, "1 2 7 1 1 2 0", "", nullptr, "demo-run-1.input: the direction 7 is neither 1 nor 0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    const fs::path program = dir.path() / (c.isvarde ? "Isvarde" : "Jorvick");
    // The cases share a folder for each program, so a result1.txt from the case before would still
    // be there. The recreated folder holds only what this case writes.
    fs::remove_all(program);
    WriteTypedRun(program, "x < demo-run-1.input", c.answers, c.console);
    // A null result leaves the file out altogether, which is how the "missing" case differs from a
    // file with bad content.
    if (c.result != nullptr) WriteFile(program / "result1.txt", c.result);
    try {
      (void)ReadBilinear(program, c.isvarde);
      ADD_FAILURE() << "accepted";
    } catch (const std::exception& e) {
      // Only part of the message is compared, since the text around it can hold the path of the
      // temporary folder.
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}

TEST(RunRecord, AStatusThatIsNoExitStatusCountsAsAFailure) {
  const TempDir dir;
  // The last line has two fields instead of five. It yields no run at all, so five statuses are
  // expected from six lines.
  WriteFile(dir / kRunRecordName,
            "command\tstatus\tseconds\tconsole\tinput\n"
            "a\t0\t0.5\ta.log\t\n"
            "b\t3\t0.1\tb.log\t\n"
            "c\tnan\t0.1\tc.log\t\n"
            "d\t1e300\t0.1\td.log\t\n"
            "e\t\t0.1\te.log\t\n"
            "short\t0\n");
  const auto runs = ReadRunRecord(dir.path());
  ASSERT_TRUE(runs.has_value());
  std::vector<int> statuses;
  for (const RecordedRun& run : *runs) statuses.push_back(run.status);
  // Proper statuses are kept as they are, 3 included. "nan", 1e300 and an empty field become -1,
  // which is not 0 and so cannot be taken for success.
  EXPECT_EQ(statuses, (std::vector<int>{0, 3, -1, -1, -1}));
  EXPECT_EQ(runs->front().seconds, 0.5);
  // A folder without a record gives an empty optional, not an exception, so callers can tell "not
  // recorded" from "recorded badly".
  EXPECT_FALSE(ReadRunRecord(dir / "none").has_value());
  EXPECT_THROW((void)TypedAnswers(dir.path()), RunRecordError);  // no run was given answers
}

TEST(RunRecord, SecondsThatAreNoDurationAreAnErrorNamingTheRun) {
  const TempDir dir;
  // Both ends of the range are allowed, 0 as well as 86400.
  for (const std::string seconds : {"0", "0.019", "86400"}) {
    // The value under test sits in the second run, after a good one. That is why back() is checked
    // here and why the error below has to say "run 2".
    WriteFile(dir / kRunRecordName, "command\tstatus\tseconds\tconsole\tinput\n"
                                    "a\t0\t0.5\ta.log\t\nb\t0\t" + seconds + "\tb.log\t\n");
    EXPECT_EQ(ReadRunRecord(dir.path())->back().seconds, std::stod(seconds));
  }
  // Several of these would get through std::stod: it takes "nan", "inf" and the hexadecimal
  // "0x10", and it stops at the "s" of "0.5s" without complaint. The reader has to be stricter
  // than that.
  for (const std::string seconds : {"", "nan", "inf", "-0.5", "1e300", "86401", "0.5s", "0x10"}) {
    SCOPED_TRACE(seconds);
    WriteFile(dir / kRunRecordName, "command\tstatus\tseconds\tconsole\tinput\n"
                                    "a\t0\t0.5\ta.log\t\nb\t0\t" + seconds + "\tb.log\t\n");
    try {
      (void)ReadRunRecord(dir.path());
      ADD_FAILURE() << "read";
    } catch (const RunRecordError& e) {
      EXPECT_EQ(std::string(e.what()), (dir / kRunRecordName).string() + ": run 2: seconds \"" +
                                           seconds + "\" is not a number from 0 to 86400");
    }
  }
}

// What the readers open: a regular file inside the folder, links that stay
// inside followed; anything else refused in one line, without blocking.
TEST(FolderFiles, OnlyRegularFilesInsideTheFolderAreRead) {
  // Reads are confined to the program folder, not to the demonstration around it, so sibling.txt
  // one level up already counts as outside. The link to /dev/zero matters because that device
  // never ends: a reader that only read until end of file would not return.
  const TempDir dir;
  const fs::path folder = dir / "demo", program = folder / "Dumarel";
  fs::create_directories(program / "sub");
  WriteFile(program / "ok.txt", "1 2 3\n");
  WriteFile(program / "sub" / "deep.txt", "4\n");
  WriteFile(folder / "sibling.txt", "5\n");
  WriteFile(dir / "outside.txt", "secret\n");
  fs::create_symlink("ok.txt", program / "link-inside");
  fs::create_symlink("sub/deep.txt", program / "link-down");
  fs::create_symlink("../sibling.txt", program / "link-sibling");
  fs::create_symlink(dir / "outside.txt", program / "link-outside");
  fs::create_symlink("/dev/zero", program / "zero");
  fs::create_symlink("nothing.txt", program / "dangling");
  // Opening a FIFO for reading normally waits for a writer, and there is none here. A reader that
  // opened it before looking at its type would hang the test instead of failing it.
  ASSERT_EQ(mkfifo((program / "fifo").c_str(), 0644), 0);
  WriteFile(program / "big.txt", "");
  // Resizing sets the length without the test having to build 64 MB of text. This file is one byte
  // over the bound and the next one exactly at it.
  fs::resize_file(program / "big.txt", kMaxReadBytes + 1);
  WriteFile(program / "bound.txt", "");
  fs::resize_file(program / "bound.txt", kMaxReadBytes);

  struct Case {
    std::string relative;
    std::string read;  // the bytes, or the reason of the refusal
    bool refused;
  };
  // Names containing ".." are refused even when they lead back inside, as "sub/../ok.txt" does,
  // while links are judged by where they end. A dangling link is a refusal too, not a missing
  // file.
  const std::vector<Case> cases = {
      {"ok.txt", "1 2 3\n", false},
      {"sub/deep.txt", "4\n", false},
      {"link-inside", "1 2 3\n", false},
      {"link-down", "4\n", false},
      {"link-sibling", "outside its folder", true},
      {"link-outside", "outside its folder", true},
      {"../sibling.txt", "outside its folder", true},
      {"sub/../ok.txt", "outside its folder", true},
      {(dir / "outside.txt").string(), "outside its folder", true},
      {"zero", "outside its folder", true},
      {"dangling", "a symbolic link to nothing", true},
      {"fifo", "not a regular file (a FIFO)", true},
      {"sub", "not a regular file (a folder)", true},
      {"big.txt", "larger than 64 MB", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.relative);
    try {
      const auto text = ReadFolderFile(program, c.relative);
      EXPECT_FALSE(c.refused);
      ASSERT_TRUE(text.has_value());
      EXPECT_EQ(*text, c.read);
    } catch (const ResultFileError& e) {
      EXPECT_TRUE(c.refused);
      // Joining a folder with an absolute path gives the absolute path alone, so for the
      // outside.txt case the expected message names that file and not one under the program
      // folder.
      EXPECT_EQ(std::string(e.what()), (program / c.relative).string() + ": " + c.read + ", not read");
    }
  }
  // The bound itself is still allowed; only a larger file is refused.
  EXPECT_EQ(ReadFolderFile(program, "bound.txt")->size(), kMaxReadBytes);
  // A file that is not there gives an empty optional, whereas a refused one throws. Callers rely
  // on the difference to report "missing".
  EXPECT_FALSE(ReadFolderFile(program, "missing.txt").has_value());
  // The higher readers must pass through the same checks, so a FIFO or a link to a device stops
  // them as well.
  EXPECT_THROW((void)ReadResultText(program, "fifo"), ResultFileError);
  EXPECT_THROW((void)ReadNumbers(program, "zero", 3), ResultFileError);
  EXPECT_EQ(ReadNumbers(program, "link-inside", 3), (std::vector<double>{1, 2, 3}));

  // The listing names every file and why it would not be read.
  std::map<std::string, std::string> listed;
  // An empty reason means the file would be read. Subfolders are left out of the listing, although
  // asking to read one is an error.
  for (const FolderEntry& entry : ListFolder(program)) listed[entry.name.string()] = entry.refused;
  EXPECT_EQ(listed.count("sub"), 0u);
  EXPECT_EQ(listed.at("ok.txt"), "");
  EXPECT_EQ(listed.at("link-inside"), "");
  EXPECT_EQ(listed.at("fifo"), "not a regular file (a FIFO)");
  EXPECT_EQ(listed.at("link-outside"), "outside its folder");
  EXPECT_EQ(listed.at("big.txt"), "larger than 64 MB");
}

// Brevane links to a folder inside the demonstration and is accepted; the three refused links lead
// to /etc, to a folder beside the demonstration and, through "..", to its parent.
TEST(FolderFiles, AProgramFolderIsReadOnlyInsideTheDemonstrationFolder) {
  const TempDir dir;
  const fs::path folder = dir / "demo";
  fs::create_directories(folder / "Dumarel");
  fs::create_directories(dir / "elsewhere");
  fs::create_directory_symlink("Dumarel", folder / "Brevane");
  fs::create_directory_symlink("/etc", folder / "Elvaris");
  fs::create_directory_symlink(dir / "elsewhere", folder / "Garvent");
  fs::create_directory_symlink("..", folder / "Corvath");
  WriteFile(folder / "Tessary", "not a folder\n");
  EXPECT_EQ(SubFolder(folder, "Dumarel"), folder / "Dumarel");
  // The path comes back under the name that was asked for, not the link's target, so messages keep
  // the program's own name.
  EXPECT_EQ(SubFolder(folder, "Brevane"), folder / "Brevane");
  EXPECT_FALSE(SubFolder(folder, "Lumisk").has_value());
  for (const std::string name : {"Elvaris", "Garvent", "Corvath"}) {
    try {
      (void)SubFolder(folder, name);
      ADD_FAILURE() << name;
    } catch (const ResultFileError& e) {
      EXPECT_EQ(std::string(e.what()), (folder / name).string() + ": outside the demonstration folder, not read");
    }
  }
  EXPECT_THROW((void)SubFolder(folder, "Tessary"), ResultFileError);
  // Searching through a link that leaves the demonstration finds nothing and does not throw,
  // unlike SubFolder on the same name.
  EXPECT_TRUE(MatchingFiles(folder, "Elvaris", "", "").empty());
}

// ---------------------------------------------------------------------------
// The readers on the files the programs wrote in this run's demonstration.

// The last line of a result file, split at white space, as text.
std::vector<std::string> LastLineWords(const fs::path& file) {
  std::istringstream lines(sysid::testing::ReadFile(file));
  std::string line, last;
  while (std::getline(lines, line)) {
    // Blank lines do not replace the line kept so far, so empty lines at the end of a file do not
    // hide its last row. The "\r" makes a bare CR LF line count as blank.
    if (line.find_first_not_of(" \t\r") != std::string::npos) last = line;
  }
  std::istringstream words(last);
  std::vector<std::string> out;
  for (std::string word; words >> word;) out.push_back(word);
  return out;
}

// Comparing texts and not doubles shows that the reader kept each number exactly as the program
// wrote it.
std::vector<std::string> Texts(const std::vector<Number>& numbers) {
  std::vector<std::string> texts;
  for (const Number& n : numbers) texts.push_back(n.text);
  return texts;
}

TEST(ProgramResults, ReadWhatTheProgramsWroteInTheDemonstration) {
  const Trajectory dumarel = ReadDumarel(kDemo / "Dumarel");
  EXPECT_EQ(dumarel.size(), 900u);
  // The last row is split a second time by plain white space, independently of the reader, so a
  // lost row or a shifted column shows up. The file is found through ResultPath because its name
  // may be stored in either encoding.
  EXPECT_EQ(Texts(dumarel.back()), LastLineWords(ResultPath(kDemo / "Dumarel", "递推结果.txt")));

  const BrevaneResults brevane = ReadBrevane(kDemo / "Brevane");
  EXPECT_EQ(Texts(brevane.estimates.back()), LastLineWords(kDemo / "Brevane" / "mdata.txt"));
  EXPECT_EQ(Texts(brevane.truth.back()), LastLineWords(kDemo / "Brevane" / "tdata.txt"));

  const Trajectory garvent = ReadGarvent(kDemo / "Garvent");
  EXPECT_EQ(Texts(garvent.back()), LastLineWords(kDemo / "Garvent" / "Data3.txt"));

  const ElvarisResults elvaris = ReadElvaris(kDemo / "Elvaris");
  EXPECT_EQ(elvaris.steps.size(), 600u);
  EXPECT_EQ(elvaris.estimates.size(), 4u);

  const CorvathResults corvath = ReadCorvath(kDemo / "Corvath");
  EXPECT_EQ(corvath.loss.size(), 6u);
  // One fewer than the losses: a comparison needs two neighbouring orders, so six losses give
  // five.
  EXPECT_EQ(corvath.f_statistic.size(), 5u);
  EXPECT_EQ(corvath.loss[2].text, "70.576420");  // v3=70.576420
  ASSERT_EQ(corvath.estimates.size(), 10u);

  for (const auto* config : {&fenoval::kFenoval, &fenoval::kHollane}) {
    // The folder is chosen by the address of the configuration, so the loop has to point at the
    // two constants themselves and not at copies.
    const fs::path dir = kDemo / (config == &fenoval::kFenoval ? "Fenoval" : "Hollane");
    const MultiStepResults r = ReadMultiStep(dir, *config);
    EXPECT_EQ(ReadMultiStepImpulse(dir, *config).size(), std::size_t(fenoval::kImpulseTerms));
    EXPECT_EQ(r.plant.size(), std::size_t(config->plant_parameters));
    EXPECT_EQ(Texts(r.noise), LastLineWords(dir / config->result_file));
  }

  const TessaryResults tessary = ReadTessary(kDemo / "Tessary");
  EXPECT_EQ(tessary.estimates.size(), 5u);
  EXPECT_EQ(tessary.criterion_line.rfind("the NLJ target val is ", 0), 0u) << tessary.criterion_line;

  for (const bool isvarde : {true, false}) {
    const BilinearConversion c = ReadBilinear(kDemo / (isvarde ? "Isvarde" : "Jorvick"), isvarde);
    EXPECT_EQ(c.dialogue.s_to_z, isvarde);
    EXPECT_EQ(c.converted.numerator.size(), std::size_t(c.dialogue.order + 1));
  }

  // The skip leaves the function here, so checks that need the dialog programs come last and those
  // above have already run. New checks that every build can make belong above this line.
  if (!fs::exists(kDemo / "Korvane" / "sita.txt")) GTEST_SKIP() << "a build without the dialog programs";
  const KorvaneSearch aic = ReadKorvaneAic(kDemo / "Korvane");
  EXPECT_EQ(aic.fit.orders.at('a'), 5);
  EXPECT_EQ(aic.fit.coefficients.at('b').size(), 5u);
  EXPECT_EQ(aic.criterion.front().first, 1);
  const KorvaneSearch f = ReadKorvaneFTest(kDemo / "Korvane");
  EXPECT_EQ(f.criterion.front().first, 2);  // t1 compares order 2 with order 1
  const OrderedEstimates pure = ReadKorvanePure(kDemo / "Korvane");
  EXPECT_EQ(pure.coefficients.at('a').size(), std::size_t(pure.orders.at('a')));  // "a1=" form
  const KorvanePairs pairs = ReadKorvanePairs(kDemo / "Korvane");
  EXPECT_EQ(pairs.table.size(), 5u);
  const LumiskModel one = ReadLumiskModel(kDemo / "Lumisk", true);
  EXPECT_EQ(one.carma.orders.at('c'), 2);
  EXPECT_EQ(one.carma.coefficients.at('c').size(), 2u);
  EXPECT_FALSE(ReadLumiskResiduals(kDemo / "Lumisk").car.empty());
}

TEST(ProgramResults, RefuseWhatTheProgramsDoNotWriteNamingTheFile) {
  const TempDir dir;
  const struct {
    const char* file;
    const char* text;
    // Each case brings its own reader, so one loop can serve files of quite different layouts.
    std::function<void(const fs::path&)> read;
    const char* message;
  } cases[] = {
      {"fenoval.txt", "1 2 3 4 5\n1 0.4\n9\n",
       [](const fs::path& d) { (void)ReadMultiStep(d, fenoval::kFenoval); }, "fenoval.txt holds 3 lines, not 2"},
      {"fenoval.txt", "1 2 3 4\n1 0.4\n",
       [](const fs::path& d) { (void)ReadMultiStep(d, fenoval::kFenoval); }, "holds 4 numbers, not 5"},
      {"shuchu.txt", "v1=1 v2=2 v3=3 v4=4 v5=5 v6=6 t2=1 t3=1 t4=1 t5=1 t6=1\n",
       [](const fs::path& d) { (void)ReadCorvath(d); }, "shuchu.txt has no section"},
      {"shuchu.txt", "v1=1\n", [](const fs::path& d) { (void)ReadCorvath(d); }, "shuchu.txt: no value \"v2=\""},
      {"sita.txt", "na=11\nnb=1\n", [](const fs::path& d) { (void)ReadKorvanePure(d); },
       "sita.txt: na is not an order from 0 to 10"},
      {"sita.txt", "na=2\nnb=0\na1=1\n", [](const fs::path& d) { (void)ReadKorvanePure(d); },
       "sita.txt: no value \"a[2]=\""},
      {"demo-run-1.log", "1\n2\n3\n4\nthe NLJ target val is 1\n",
       [](const fs::path& d) { (void)ReadTessary(d); }, "tessary printed 5 lines"},
      {"mdata.txt", "0.1 0.2\n0.3 oops\n", [](const fs::path& d) { (void)ReadBrevane(d); },
       "mdata.txt: line 2: \"oops\" is not a number"},
  };
  // ReadBrevane needs this file as well as mdata.txt. A sound one here leaves mdata.txt as the
  // only possible cause of its error.
  WriteFile(dir / "tdata.txt", "0.8 0.5\n");
  // ReadTessary reads a console log, so it needs a record that leads from the command to
  // demo-run-1.log. The log itself is written by its case.
  WriteFile(dir / kRunRecordName, "command\tstatus\tseconds\tconsole\tinput\ntessary\t0\t1\tdemo-run-1.log\t\n");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    // Files of earlier cases stay in the folder, and a case with the same file name overwrites its
    // predecessor. This works because each reader looks only at its own files.
    WriteFile(dir / c.file, c.text);
    try {
      c.read(dir.path());
      ADD_FAILURE() << "accepted";
    } catch (const ResultFileError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
      // The folder has to be in the message too, since the same file name can occur in the folders
      // of several programs.
      EXPECT_NE(std::string(e.what()).find(dir.path().string()), std::string::npos) << e.what();
    }
  }
}

// The records a part prepared, from its own section of the log only.
TEST(PreparedCommands, AreThoseOfThePartsSection) {
  const std::string log =
      "== Dumarel ==\nprepared m.txt: mseq --register 10\nprepared w.txt: noise --length 9 --variance 0.1\n"
      "== Brevane ==\nprepared M序列.txt: mseq --register 10\nprepared: nothing\n";
  // The log line has the file name first and the command after the colon. The result puts
  // "testsignal" and the subcommand in front of the file: "m.txt: mseq --register 10" becomes
  // "testsignal mseq m.txt --register 10".
  EXPECT_EQ(PreparedCommands(log, "Dumarel"),
            (std::vector<std::string>{"testsignal mseq m.txt --register 10",
                                      "testsignal noise w.txt --length 9 --variance 0.1"}));
  // "prepared: nothing" names no file and gives no command, and the two lines of the section
  // before are not picked up.
  EXPECT_EQ(PreparedCommands(log, "Brevane"), (std::vector<std::string>{"testsignal mseq M序列.txt --register 10"}));
  // A part without a section in the log gives an empty list, not an error.
  EXPECT_TRUE(PreparedCommands(log, "Garvent").empty());
}

}  // namespace
}  // namespace sysid::results
