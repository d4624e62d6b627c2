/*
 * Judges the models a program estimated in a demonstration folder and words the conditions they
 * were judged under. JudgeProgram sets the run's encoding, has the program's files checked, then
 * takes one of three ways: Korvane from its dialog defaults, Lumisk by a re-run in a temporary
 * folder, the console programs through the table in ConsoleJudges. A console judge also hands back
 * the records it read, from which RecordSentences describes the input and noise. An exception on
 * the way becomes the result's failure text, so one program's trouble does not stop the caller.
 */
#include "judgements.h"

#include <stdlib.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <functional>
#include <map>
#include <sstream>
#include <stdexcept>

#include "brevane_judgement.h"
#include "corvath_judgement.h"
#include "dumarel_judgement.h"
#include "elvaris_judgement.h"
#include "garvent_judgement.h"
#include "korvane.h"
#include "korvane_judgement.h"
#include "lumisk.h"
#include "lumisk_judgement.h"
#include "message_sink.h"
#include "multi_step_judgement.h"
#include "folder_files.h"
#include "result_files.h"
#include "run_record.h"
#include "text.h"

namespace sysid::results {
namespace {

// Six significant digits at most, without trailing zeros: 0.5 shows as 0.5 and 1.0/3 as 0.333333.
std::string Show(double value) { return StrFormat("%.6g", value); }

// The records a console program ran on, in sentences.
std::vector<std::string> RecordSentences(const ProgramRecords& records,
                                         const std::vector<std::string>& commands) {
  // Stands unless a prepared noise command carries a seed; if several do, the last one wins.
  std::string seed = "0, the suite's own noise";
  for (const std::string& command : commands) {
    const std::size_t at = command.find("--seed ");
    if (command.rfind("testsignal noise", 0) == 0 && at != std::string::npos) {
      // Skips the seven characters of "--seed " and takes the rest of the command, so "testsignal
      // noise e.txt --seed 12" gives 12. The seed has to be the last option for the sentence to
      // show it alone.
      seed = command.substr(at + 7);
    }
  }
  return {StrFormat("The run read %zu input values u (the M-sequence) and %zu values of white noise e, "
                    "of sample variance %s (seed %s).",
                    records.input.size(), records.noise.size(), Show(SampleVariance(records.noise)).c_str(),
                    seed.c_str())};
}

std::string ValidationSentence(const ModelJudgement& j) {
  // The cast makes the seed match %llu whatever integer type the platform uses for it.
  return StrFormat("%s is judged on a validation record of %d samples: the same kind of input through the "
                   "true plant, with new white noise of variance %s drawn from seed %llu.",
                   j.model.c_str(), j.validation_length, Show(j.validation_noise_variance).c_str(),
                   static_cast<unsigned long long>(j.validation_seed));
}

// A judgement reads the records of the program's folder with the programs'
// own readers, which know nothing of the demonstration folder: every file
// there must first pass the readers' checks (inside the folder, a regular
// file, within the bound), or the program is not judged.
void CheckFolderFiles(const std::filesystem::path& folder, const std::string& name) {
  const std::optional<std::filesystem::path> dir = results::SubFolder(folder, name);
  if (!dir) throw results::ResultFileError("its folder " + name + "/ is missing");
  // ListFolder has already put each entry through the checks, so a single refused file, even one
  // the program does not read, leaves the whole program unjudged.
  for (const results::FolderEntry& entry : results::ListFolder(*dir)) {
    if (!entry.refused.empty()) {
      throw results::ResultFileError(results::Refusal(name + "/" + entry.name.string(), entry.refused));
    }
    (void)results::CheckedFile(*dir, entry.name, name + "/" + entry.name.string());
  }
}

// The programs' readers name their files in the encoding that SYSID_ENCODING
// selects: set to the demonstration's while its records are read.
class EncodingOfTheRun {
 public:
  explicit EncodingOfTheRun(Encoding encoding) {
    // The old value is copied before setenv, which may invalidate the pointer that getenv
    // returned. The environment belongs to the whole process, so no other thread should read or
    // change it while this object lives.
    if (const char* value = std::getenv(kVariable)) previous_ = value;
    setenv(kVariable, encoding == Encoding::kUtf8 ? "UTF-8" : "GBK", 1);
  }
  ~EncodingOfTheRun() {
    // An unset variable is unset again rather than left empty, as the two can mean different
    // things to a reader.
    if (previous_) {
      setenv(kVariable, previous_->c_str(), 1);
    } else {
      unsetenv(kVariable);
    }
  }
  EncodingOfTheRun(const EncodingOfTheRun&) = delete;
  EncodingOfTheRun& operator=(const EncodingOfTheRun&) = delete;

 private:
  static constexpr const char* kVariable = "SYSID_ENCODING";
  std::optional<std::string> previous_;
};

// A folder of its own under the temporary folder, removed with all it holds
// (file names in GBK too, which QTemporaryDir cannot remove).
struct TemporaryFolder {
  TemporaryFolder() {
    std::string name = (std::filesystem::temp_directory_path() / "sysid-report-XXXXXX").string();
    // mkdtemp writes the chosen name over the six X's in place, so it needs a mutable string. When
    // it fails, the constructor throws, the destructor does not run and nothing is removed.
    if (mkdtemp(name.data()) == nullptr) throw std::runtime_error("no temporary folder to re-run Lumisk in");
    path = name;
  }
  ~TemporaryFolder() {
    // The error is dropped because an exception leaving a destructor would end the process.
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;
  std::filesystem::path path;
};

// Discards the messages of Lumisk's re-run; only its returned result is used.
struct Quiet : MessageSink {
  void Show(std::string_view) override {}
};

std::string DialogSentence(int length, int register_length, int start, double mean, double variance,
                           const char* files) {
  return StrFormat("The run takes the dialog's defaults: N = %d samples of the M-sequence of register length "
                   "%d from position %d, and white noise of mean %s and variance %s (seed 0, the suite's own "
                   "noise), which it writes as %s.",
                   length, register_length, start, Show(mean).c_str(), Show(variance).c_str(), files);
}

void JudgeKorvane(ProgramJudgement& out) {
  // Default-constructed fields stand for the dialog's defaults. The three runs below differ from
  // them in the method alone, and their models appear in the order of the loop.
  const korvane::KorvaneFields fields;
  out.conditions.push_back(DialogSentence(fields.length, fields.register_length, fields.start, fields.mean,
                                          fields.variance, "MSerials.txt and WhiteNoise2.txt"));
  for (const int method : {korvane::kOrderRecursionAicIndex, korvane::kFTestIndex, korvane::kPureAicIndex}) {
    korvane::KorvaneFields run = fields;
    run.method = method;
    out.models.push_back(korvane::Judge(run, method));
  }
}

// Lumisk's two models re-run on the signal files of its folder, in a
// temporary folder: the demonstration's folder is left as it is.
void JudgeLumisk(const std::filesystem::path& dir, ProgramJudgement& out) {
  const lumisk::LumiskFields defaults;
  out.conditions.push_back(DialogSentence(defaults.length, defaults.register_length, defaults.start,
                                          defaults.mean, defaults.variance, "WhiteNoise2.txt and MSerials.txt"));
  // Lives until the function returns, so the folder outlasts both runs and is removed even when
  // one of them throws.
  const TemporaryFolder temporary;
  const std::filesystem::path& work = temporary.path;
  for (const char* file : {"MSerials.txt", "WhiteNoise2.txt"}) {
    if (!std::filesystem::is_regular_file(dir / file)) {
      throw std::runtime_error(std::string("Lumisk's folder holds no ") + file);
    }
    // The copy may be read-only like the folder's file; the run and the
    // temporary folder's removal need it writable.
    std::filesystem::copy_file(dir / file, work / file);
    std::filesystem::permissions(work / file, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  }
  for (const bool model_one : {true, false}) {
    lumisk::LumiskFields fields = defaults;
    fields.model_one = model_one;
    Quiet quiet;
    const lumisk::EstimationResult run = lumisk::RunEstimation(work, fields, quiet);
    // Any other outcome gives no model to judge; the exception ends the whole judgement, and
    // JudgeProgram then drops a first model already stored.
    if (run.outcome != lumisk::RunOutcome::kPresented) {
      throw std::runtime_error("Lumisk's re-run on the files of its folder did not finish");
    }
    out.models.push_back(lumisk::Judge(fields, run));
  }
}

using ConsoleJudge = std::function<ModelJudgement(const std::filesystem::path&, ProgramRecords&)>;

// Joins a program's record reader and its judge into one call of the common ConsoleJudge type. The
// records go out through the reference because JudgeProgram describes them afterwards.
template <typename Program>
ConsoleJudge Console(Program records_in, ModelJudgement (*judge)(const ProgramRecords&, std::uint64_t)) {
  return [records_in, judge](const std::filesystem::path& dir, ProgramRecords& records) {
    records = records_in(dir);
    return judge(records, kValidationSeed);
  };
}

ConsoleJudge MultiStep(const fenoval::MultiStepConfig& config) {
  // Only a reference to the configuration is captured, so it must outlive the returned function.
  // That holds for the namespace-level configurations in the table below; a temporary would
  // dangle.
  return [&config](const std::filesystem::path& dir, ProgramRecords& records) {
    records = fenoval::RecordsIn(config, dir);
    return fenoval::Judge(config, records, kValidationSeed);
  };
}

const std::map<std::string, ConsoleJudge>& ConsoleJudges() {
  static const std::map<std::string, ConsoleJudge> kJudges = {
      {"Dumarel", Console(dumarel::RecordsIn, dumarel::Judge)},
      {"Brevane", Console(brevane::RecordsIn, brevane::Judge)},
      {"Garvent", Console(garvent::RecordsIn, garvent::Judge)},
      {"Elvaris", Console(elvaris::RecordsIn, elvaris::Judge)},
      {"Corvath", Console(corvath::RecordsIn, corvath::Judge)},
      {"Fenoval", MultiStep(fenoval::kFenoval)},
      {"Hollane", MultiStep(fenoval::kHollane)},
  };
  return kJudges;
}

}  // namespace

bool JudgesModels(const std::string& name) {
  // Korvane and Lumisk are named apart because JudgeProgram has its own branch for each. A further
  // name added here without a table entry or a branch would make the at() there throw.
  return ConsoleJudges().count(name) > 0 || name == "Korvane" || name == "Lumisk";
}

Encoding DemoEncoding(const std::filesystem::path& folder) {
  // The first row with UTF-8 in its fourth field decides. Shorter rows are passed over, and
  // without the record or such a row the answer is GBK.
  if (const auto record = results::ReadRecordLines(folder / "demo-parts.tsv")) {
    for (const auto& fields : *record) {
      if (fields.size() >= 4 && fields[3] == "UTF-8") return Encoding::kUtf8;
    }
  }
  return Encoding::kGbk;
}

std::vector<std::string> PreparedCommands(const std::string& demo_log, const std::string& name) {
  std::vector<std::string> commands;
  std::istringstream in(demo_log);
  bool inside = false;
  const std::string heading = "== " + name + " ==";
  const std::string prepared = "prepared ";
  for (std::string line; std::getline(in, line);) {
    // Each heading line opens or closes the section, so only lines between the program's own
    // heading and the next one count.
    if (line.rfind("== ", 0) == 0) {
      inside = line == heading;
    } else if (inside && line.rfind(prepared, 0) == 0) {
      const std::size_t colon = line.find(": ", prepared.size());
      if (colon == std::string::npos) continue;
      const std::string file = line.substr(prepared.size(), colon - prepared.size());
      const std::string kind_and_options = line.substr(colon + 2);
      const std::size_t space = kind_and_options.find(' ');
      const std::string kind = kind_and_options.substr(0, space);
      const std::string options = space == std::string::npos ? "" : kind_and_options.substr(space);
      // Kind and file change places, and the options keep their leading space: "prepared e.txt:
      // noise --seed 12" becomes "testsignal noise e.txt --seed 12". Without options the command
      // ends at the file name.
      commands.push_back("testsignal " + kind + " " + file + options);
    }
  }
  return commands;
}

ProgramJudgement JudgeProgram(const std::filesystem::path& folder, const std::string& name,
                              Encoding encoding) {
  ProgramJudgement out;
  if (!JudgesModels(name)) return out;
  // Declared outside the try block, so the encoding stays set through the judging and is put back
  // on each return, the failing one included.
  const EncodingOfTheRun of_the_run(encoding);
  const std::filesystem::path dir = folder / name;
  try {
    // Has to come before any branch, since the programs' own readers open the files without these
    // checks.
    CheckFolderFiles(folder, name);
    if (name == "Korvane") {
      JudgeKorvane(out);
    } else if (name == "Lumisk") {
      JudgeLumisk(dir, out);
    } else {
      // A missing demo.log counts as empty: no commands are listed and the seed sentence keeps its
      // default.
      out.commands = PreparedCommands(results::ReadFolderFile(folder, "demo.log").value_or(""), name);
      ProgramRecords records;
      // Fills `records` as a side effect, so it must run before RecordSentences reads them.
      out.models.push_back(ConsoleJudges().at(name)(dir, records));
      out.conditions = RecordSentences(records, out.commands);
    }
  } catch (const std::exception& e) {  // RunError, ResultFileError, filesystem errors
    // A failed program shows no models, not even those judged before the exception; commands and
    // conditions gathered so far stay in the result.
    out.models.clear();
    out.failure = e.what();
    return out;
  }
  for (const ModelJudgement& j : out.models) out.conditions.push_back(ValidationSentence(j));
  return out;
}

}  // namespace sysid::results
