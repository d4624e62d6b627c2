/*
 * Turns a demonstration folder into a DemoReport. CollectDemo takes the encoding and the part
 * statuses from demo-parts.tsv, calls CollectProgram for each name of the manifest, lays the
 * part's verdict over the result and adds the laboratory's experiments. CollectProgram gathers
 * runs, files and figures, then hands over to the program's entry in Readers(), which fills the
 * estimate tables. Trouble with the folder's contents mostly ends up as text in `failure`, where
 * the earliest reason is kept, so the order of the reading steps decides which reason the reader
 * of the report sees.
 */
#include "report.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <system_error>
#include <utility>

#include "dumarel.h"
#include "elvaris.h"
#include "figure_order.h"
#include "corvath.h"
#include "garvent.h"
#include "multi_step.h"
#include "program_results.h"
#include "bilinear.h"
#include "folder_files.h"
#include "run_record.h"
#include "testsignal.h"
#include "korvane.h"
#include "lumisk.h"
#include "suite_parts.h"

namespace sysid::report {
namespace {

// What a program's reader has at hand.
struct Context {
  std::filesystem::path dir;  // the program's folder
  Encoding encoding;
};

using results::Number;

// The part of a reader's message that names a file of the program's folder,
// without the folder.
std::string WithoutFolder(std::string message, const std::filesystem::path& dir) {
  // Removes each occurrence of the folder with its slash: for dir /tmp/demo/Garvent,
  // "/tmp/demo/Garvent/Data3.txt: bad" becomes "Data3.txt: bad". The loop ends because the prefix
  // is never empty, so each erase shortens the message.
  const std::string prefix = dir.string() + "/";
  for (std::size_t at; (at = message.find(prefix)) != std::string::npos;) message.erase(at, prefix.size());
  return message;
}

// Keeps the estimate twice: its text as the file has it, for display, and its value, for the
// error. A truth of 1.5 and the text "1.48" give an error of 0.02.
Comparison Compare(std::string name, double truth, const Number& estimate) {
  return {std::move(name), truth, estimate.text, estimate.value, std::fabs(estimate.value - truth)};
}

// Rows named `names`, the estimates beside `truth`, both in the same order.
EstimateTable CompareAll(std::string caption, const std::vector<std::string>& names,
                         const std::vector<double>& truth, const std::vector<Number>& estimates) {
  EstimateTable table;
  table.caption = std::move(caption);
  // `names` sets the number of rows. The other two lists are indexed without a check, so they must
  // be at least as long and in the same order.
  for (std::size_t i = 0; i < names.size(); ++i) {
    table.rows.push_back(Compare(names[i], truth[i], estimates[i]));
  }
  return table;
}

// ---- The programs -----------------------------------------------------------

void ReadDumarel(const Context& c, ProgramReport& p) {
  // Used in the caption only; the file itself is found by results::ReadDumarel.
  const std::string file = "递推结果.txt";
  p.tables.push_back(CompareAll("The estimates after the last of the 900 steps (" + file +
                                    ", last line), against the plant from sample 300 on",
                                {"a", "b"}, {dumarel::kTrueParametersAfterSwitch.a, dumarel::kTrueParametersAfterSwitch.b},
                                results::ReadDumarel(c.dir).back()));
}

void ReadBrevane(const Context& c, ProgramReport& p) {
  // tdata.txt holds the true parameters of every sample, as the program knows them.
  const results::BrevaneResults r = results::ReadBrevane(c.dir);
  // Here the truth is not a library constant but comes from a result file too, so both sides are
  // the last entry of their own list.
  p.tables.push_back(CompareAll(
      "The last window step (mdata.txt, last line), against the true parameters of the last "
      "sample (tdata.txt, last line)",
      {"a", "b"}, results::Values(r.truth.back()), r.estimates.back()));
}

void ReadGarvent(const Context& c, ProgramReport& p) {
  const auto& t = garvent::kGarventTruth;
  p.tables.push_back(CompareAll("The estimates of the last step (Data3.txt, last line)",
                                {"a1", "a2", "b1", "b2", "c1", "c2"},
                                {t.begin(), t.end()}, results::ReadGarvent(c.dir).back()));
}

void ReadElvaris(const Context& c, ProgramReport& p) {
  const auto& t = elvaris::kElvarisTruth;
  p.tables.push_back(CompareAll("The estimates after 600 steps (result.txt)",
                                {"a1", "a2", "b1", "b2"}, {t.begin(), t.end()},
                                results::ReadElvaris(c.dir).estimates));
}

void ReadCorvath(const Context& c, ProgramReport& p) {
  // The truth is paired with the names by position, and the names alternate a and b for each lag,
  // so the constant has to be interleaved in the same way.
  const auto& t = corvath::kCorvathTruth;
  p.tables.push_back(CompareAll("The fifth-order model (closing section of shuchu.txt)",
                                {"a1", "b1", "a2", "b2", "a3", "b3", "a4", "b4", "a5", "b5"},
                                {t.begin(), t.end()}, results::ReadCorvath(c.dir).estimates));
}

// Serves two programs that differ in their config: the name of the result file and how many plant
// parameters are estimated.
void ReadMultiStep(const Context& c, ProgramReport& p, const fenoval::MultiStepConfig& config) {
  const std::string file = config.result_file;
  const int plant_count = config.plant_parameters;
  const results::MultiStepResults r = results::ReadMultiStep(c.dir, config);
  const std::vector<std::string> names = {"a1", "a2", "a3", "b1", "b2", "b3"};
  const auto& t = fenoval::kPlantTruth;
  // The same count cuts the names and the truth, so they stay aligned: a count of 5 keeps a1, a2,
  // a3, b1 and b2. It must not exceed the six names above.
  p.tables.push_back(CompareAll("Stage 2, the plant (" + file + ", first line)",
                                {names.begin(), names.begin() + plant_count},
                                {t.begin(), t.begin() + plant_count}, r.plant));
  const auto& d = fenoval::kNoiseFilterTruth;
  p.tables.push_back(CompareAll("Stage 3, the noise filter (" + file + ", second line)",
                                {"d1", "d2"}, {d.begin(), d.end()}, r.noise));
}

void ReadTessary(const Context& c, ProgramReport& p) {
  const results::TessaryResults r = results::ReadTessary(c.dir);
  const auto& t = testsignal::kTrueParameters;
  EstimateTable table = CompareAll("The estimates as printed, against the parameters that made simu.txt",
                                   {"p0", "p1", "p2", "p3", "p4"}, {t.begin(), t.end()}, r.estimates);
  // The criterion is a line of the program's own output, still in the encoding of the run, so it
  // is decoded before it enters the UTF-8 note.
  table.note = "The lowest criterion: \"" + DecodeText(r.criterion_line, c.encoding) + "\".";
  p.tables.push_back(std::move(table));
}

// The coefficients divided by the first non-zero one of the denominator, so
// that two forms of one transfer function compare equal.
std::vector<double> Normalised(const results::TransferFunction& f) {
  // Stays 1 when every denominator coefficient is zero, so the division below never divides by
  // zero. Numerator {2} over denominator {0, 4, 1} takes the scale 4 and gives 0.5, 0, 1, 0.25.
  double scale = 1.0;
  for (const double value : f.denominator) {
    if (value != 0.0) {
      scale = value;
      break;
    }
  }
  std::vector<double> values;
  // Numerator first, then denominator, in one flat list; ReadBilinear relies on this order to name
  // its rows.
  for (const auto* list : {&f.numerator, &f.denominator}) {
    for (const double value : *list) values.push_back(value / scale);
  }
  return values;
}

// The round trip of one conversion: what was typed, against the printed
// result converted back, both normalised.
void ReadBilinear(const Context& c, ProgramReport& p, bool isvarde) {
  const results::BilinearConversion conversion = results::ReadBilinear(c.dir, isvarde);
  const results::BilinearDialogue& typed = conversion.dialogue;
  // Both sides are scaled by their own leading coefficient, because a conversion there and back
  // may return the same transfer function multiplied by a constant. What is left in the error
  // column is the loss of the round trip.
  const std::vector<double> want = Normalised(typed.Typed());
  const std::vector<double> got = Normalised(conversion.back);
  EstimateTable table;
  table.caption = std::string("The printed ") + (typed.s_to_z ? "z" : "s") +
                  "-domain coefficients (" + (isvarde ? conversion.source : "console") +
                  ") converted back and compared with what was typed, both divided by the "
                  "first non-zero denominator coefficient";
  table.truth_heading = "typed";
  table.estimate_heading = "converted back";
  table.error_heading = "|difference|";
  // Splits the flat list again: with three numerator coefficients, index 2 is "numerator e[2]" and
  // index 3 is "denominator e[0]".
  const std::size_t n = typed.numerator.size();
  for (std::size_t i = 0; i < want.size(); ++i) {
    const std::string name = (i < n ? "numerator e[" + std::to_string(i) : "denominator e[" + std::to_string(i - n)) + "]";
    // Built without Compare, since the converted value was computed here and has no text from a
    // file; ShowNumber supplies it. `got` is read up to the length of `want`, so both forms need
    // the same number of coefficients.
    table.rows.push_back({name, want[i], ShowNumber(got[i]), got[i], std::fabs(got[i] - want[i])});
  }
  std::string printed;
  for (const auto* list : {&conversion.printed.numerator, &conversion.printed.denominator}) {
    for (const Number& t : *list) printed += (printed.empty() ? "" : " ") + t.text;
  }
  std::string numerator, denominator;
  for (const Number& t : typed.numerator) numerator += " " + t.text;
  for (const Number& t : typed.denominator) denominator += " " + t.text;
  table.note = "Typed (" + conversion.input_file + "): order " + std::to_string(typed.order) + ", T = " +
               ShowNumber(typed.sample_time.value) + ", numerator" + numerator + ", denominator" +
               denominator + ". Printed coefficients (numerator, then denominator): " + printed + ".";
  p.tables.push_back(std::move(table));
}

// The estimates of a results file of an order search beside `truth`(letter, lag).
EstimateTable CompareOrders(const results::OrderedEstimates& fit, std::string caption,
                            const std::string& letters, int plant_order,
                            const std::function<double(char, int)>& truth) {
  EstimateTable table;
  table.caption = std::move(caption) + " (" + fit.file + ")";
  std::string orders;
  // Only lags up to the selected order get a row. With orders a = 2 and b = 1 the rows are a1, a2,
  // b1 and the note starts "Selected orders na = 2, nb = 1". An order chosen below the plant's
  // therefore shows in the note, not as an error.
  for (char letter : letters) {
    const std::string order_name = std::string("n") + letter;
    const int order = fit.orders.at(letter);
    orders += (orders.empty() ? "" : ", ") + order_name + " = " + std::to_string(order);
    for (int i = 1; i <= order; ++i) {
      const std::string name = std::string(1, letter) + std::to_string(i);
      // Lags count from 1 and the coefficients from 0, hence i - 1. A letter that the fit does not
      // hold makes at() throw, which CollectProgram turns into a failure.
      table.rows.push_back(Compare(name, truth(letter, i), fit.coefficients.at(letter)[std::size_t(i - 1)]));
    }
  }
  table.note = "Selected orders " + orders + "; the plant's order is " + std::to_string(plant_order) + ".";
  return table;
}

void ReadKorvane(const Context& c, ProgramReport& p) {
  // Whatever is not 'a' is taken as b, which fits the letters "ab" passed below.
  const auto truth = [](char letter, int i) {
    return letter == 'a' ? korvane::PlantA(i) : korvane::PlantB(i);
  };
  // Each table is stored before the next file is read, so a bad file later on leaves the earlier
  // tables in the report.
  p.tables.push_back(CompareOrders(results::ReadKorvaneAic(c.dir).fit, "AIC order recursion", "ab", 5, truth));
  p.tables.push_back(CompareOrders(results::ReadKorvaneFTest(c.dir).fit, "F-test", "ab", 5, truth));
  p.tables.push_back(CompareOrders(results::ReadKorvanePure(c.dir), "Pure AIC search", "ab", 5, truth));
}

void ReadLumisk(const Context& c, ProgramReport& p) {
  for (const bool model_one : {true, false}) {
    const lumisk::LumiskPlant& plant = lumisk::PlantOf(model_one);
    const auto truth = [&plant](char letter, int i) {
      // The reference is stored lag by lag, with one column per letter: c at lag 2 is element
      // kSeries + 2. Lags beyond kMaxOrder have no stored value and their true coefficient is 0,
      // so a fit of too high an order is still compared.
      const int column = letter - 'a';
      return i <= lumisk::kMaxOrder ? plant.reference[(i - 1) * lumisk::kSeries + column] : 0.0;
    };
    const results::LumiskModel model = results::ReadLumiskModel(c.dir, model_one);
    p.tables.push_back(CompareOrders(model.carma,
                                     std::string("CARMA fit, ") +
                                         (model_one ? "model one (second order)" : "model two (fifth order)"),
                                     "abc", plant.order, truth));
  }
}

// ---- What the report knows of each program ---------------------------------

// How the report reads each program of the suite's manifest (suite_parts.h,
// which gives its method, what it estimates and its result files).
struct ProgramReader {
  // Must equal the name in the manifest, by which CollectProgram looks the reader up.
  std::string_view name;
  // May throw on a file it cannot make sense of; CollectProgram catches that and keeps the tables
  // added so far.
  std::function<void(const Context&, ProgramReport&)> read;
  bool round_trip = false;
};

const std::vector<ProgramReader>& Readers() {
  // The order here has no effect on the report, which follows ProgramNames(). A manifest program
  // without an entry here makes CollectProgram throw std::logic_error, so a new program needs a
  // line in both places.
  static const std::vector<ProgramReader> kReaders = {
      {"Dumarel", ReadDumarel},
      {"Brevane", ReadBrevane},
      {"Garvent", ReadGarvent},
      {"Elvaris", ReadElvaris},
      {"Corvath", ReadCorvath},
      {"Fenoval", [](const Context& c, ProgramReport& p) { ReadMultiStep(c, p, fenoval::kFenoval); }},
      {"Hollane", [](const Context& c, ProgramReport& p) { ReadMultiStep(c, p, fenoval::kHollane); }},
      {"Tessary", ReadTessary},
      {"Isvarde", [](const Context& c, ProgramReport& p) { ReadBilinear(c, p, true); }, true},
      {"Jorvick", [](const Context& c, ProgramReport& p) { ReadBilinear(c, p, false); }, true},
      {"Korvane", ReadKorvane},
      {"Lumisk", ReadLumisk},
  };
  return kReaders;
}

// The file `relative` of the program's folder decoded; a file that is
// missing or refused reads as none and sets `failure` (the first one).
std::optional<std::string> ReadDecoded(const std::filesystem::path& dir, const std::string& relative,
                                       Encoding encoding, std::string& failure) {
  // A missing file comes back as none and a refused one as an exception; both end as nullopt, with
  // a reason that names the file. An earlier reason in `failure` is left alone.
  try {
    if (const auto text = results::ReadFolderFile(dir, relative, relative)) return DecodeText(*text, encoding);
    if (failure.empty()) failure = relative + ": missing (a file that " + results::kRunRecordName + " names)";
  } catch (const results::ResultFileError& e) {
    if (failure.empty()) failure = e.what();
  }
  return std::nullopt;
}

// The runs of the record `dir`/demo-run.tsv, their console output and typed
// answers decoded.
std::vector<Run> ReadRuns(const std::filesystem::path& dir, Encoding encoding, std::string& failure) {
  std::vector<Run> runs;
  std::optional<std::vector<results::RecordedRun>> record;
  try {
    record = results::ReadRunRecord(dir);
  } catch (const std::exception& e) {  // ResultFileError, RunRecordError
    // Assigned without looking at the old value: CollectProgram calls this first, while `failure`
    // is still empty.
    failure = WithoutFolder(e.what(), dir);
    return runs;
  }
  if (!record) {
    failure = std::string("the program did not run: its run record ") + results::kRunRecordName + " is missing";
    return runs;
  }
  for (const results::RecordedRun& recorded : *record) {
    Run run;
    run.command = DecodeText(recorded.command, encoding);
    run.status = recorded.status;
    run.seconds = recorded.seconds;
    run.console_file = recorded.console_file;
    run.input_file = recorded.input_file;
    const auto console = ReadDecoded(dir, run.console_file, encoding, failure);
    // A run whose console file cannot be read stays in the list with empty text; files_read tells
    // the page not to link its files.
    run.console = console.value_or("");
    run.files_read = console.has_value();
    if (!run.input_file.empty()) {
      const auto answers = ReadDecoded(dir, run.input_file, encoding, failure);
      run.answers = answers.value_or("");
      run.files_read = run.files_read && answers.has_value();
    }
    // The exit status becomes the reason only if nothing went wrong before it, be it an unreadable
    // file of this run or trouble in an earlier run.
    if (run.status != 0 && failure.empty()) {
      failure = "\"" + run.command + "\" exited with status " + std::to_string(run.status);
    }
    runs.push_back(std::move(run));
  }
  // With this line, an empty list of runs always comes with a reason in `failure`, which
  // CollectProgram counts on when it returns early.
  if (runs.empty() && failure.empty()) failure = "the program did not run: its run record is empty";
  return runs;
}

// Every file of the program's folder that may be read, results first, each
// group by name; a result file that is refused sets `failure`.
std::vector<FolderFile> FilesOf(const std::filesystem::path& dir, Encoding encoding,
                                const std::vector<std::string>& results, std::string& failure) {
  std::vector<FolderFile> files;
  for (const results::FolderEntry& entry : results::ListFolder(dir)) {
    FolderFile file;
    file.disk_name = entry.name.string();
    file.name = DecodeText(file.disk_name, encoding);
    file.bytes = entry.bytes;
    // Compared after decoding, because the result names come from the manifest while the name on
    // disk is in the encoding of the run.
    file.result = std::any_of(results.begin(), results.end(),
                              [&](const std::string& name) { return file.name == name; });
    // A refused entry is left out of the list in either case, but it fails the program only if it
    // is one of its results.
    if (!entry.refused.empty()) {
      if (file.result && failure.empty()) failure = results::Refusal(file.name, entry.refused);
      continue;
    }
    files.push_back(std::move(file));
  }
  std::sort(files.begin(), files.end(), [](const FolderFile& a, const FolderFile& b) {
    // When just one of the two is a result, that one goes first; otherwise the names decide.
    return a.result != b.result ? a.result : a.name < b.name;
  });
  return files;
}

// What is wrong with the numbers of a line of FOLDER/demo-parts.tsv (name,
// status, seconds, ...), or "".
std::string PartRecordProblem(const std::vector<std::string>& fields, const std::filesystem::path& folder) {
  // Reads fields 0 to 2 unchecked; CollectDemo keeps only lines of four fields or more, so they
  // are there.
  const std::string record = "demo-parts.tsv";
  if (fields[1] != "skipped" && results::StatusField(fields[1]) < 0) {
    return record + ": part " + fields[0] + ": status \"" + fields[1] + "\" is not an exit status";
  }
  // The seconds are parsed only to see whether they are valid; the value is dropped, and the
  // report's times come from the run records.
  try {
    (void)results::SecondsField(fields[2], record, "part " + fields[0]);
  } catch (const results::RunRecordError& e) {
    return WithoutFolder(e.what(), folder);
  }
  return "";
}

}  // namespace

double EstimateTable::LargestError() const {
  // A table without rows gives 0, which looks like a perfect fit; ProgramReport::LargestError
  // skips such tables for that reason.
  double largest = 0.0;
  for (const Comparison& row : rows) largest = std::max(largest, row.error);
  return largest;
}

std::optional<double> ProgramReport::LargestError() const {
  // Stays none until a table with rows turns up, so "nothing was read" differs from an error of 0.
  // Tables with largest errors 0.01 and 0.03 give 0.03.
  std::optional<double> largest;
  for (const EstimateTable& table : tables) {
    if (!table.rows.empty()) largest = std::max(largest.value_or(0.0), table.LargestError());
  }
  return largest;
}

double ProgramReport::Seconds() const {
  double seconds = 0.0;
  for (const Run& run : runs) seconds += run.seconds;
  return seconds;
}

std::string ProgramReport::Anchor() const {
  std::string anchor = name;
  // The cast to unsigned char is needed because std::tolower is undefined for negative values
  // other than EOF. The result is also the file prefix by which CollectProgram finds the figures.
  for (char& ch : anchor) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return anchor;
}

bool DemoReport::ok() const {
  // A skipped program has an empty `failure` and so passes. Without a lab folder only the programs
  // count.
  return std::all_of(programs.begin(), programs.end(), [](const ProgramReport& p) { return p.ok(); }) &&
         (!lab || std::all_of(lab->begin(), lab->end(), [](const LabExperiment& e) { return e.ok(); }));
}

const std::vector<std::string>& ProgramNames() {
  // Filled once from the manifest, whose order becomes the order of the report.
  static const std::vector<std::string> kNames = [] {
    std::vector<std::string> names;
    for (const parts::Program& program : parts::Programs()) names.emplace_back(program.name);
    return names;
  }();
  return kNames;
}

ProgramReport CollectProgram(const std::filesystem::path& folder, const std::string& name,
                             Encoding encoding) {
  const parts::Program* info = parts::FindProgram(name);
  // An unknown name or a missing reader is a mistake in the calling code and throws; a folder that
  // is missing or refused is reported through `failure`.
  if (info == nullptr) throw std::invalid_argument("no program called " + name);
  const auto reader = std::find_if(Readers().begin(), Readers().end(),
                                   [&](const ProgramReader& r) { return r.name == name; });
  if (reader == Readers().end()) throw std::logic_error("the report has no reader for " + name);
  std::vector<std::string> results;
  for (const parts::DemoFile& file : info->results) results.emplace_back(file.name);
  ProgramReport p;
  p.name = info->name;
  p.method = info->method;
  p.estimated = info->estimates;
  p.explanation = info->explanation;
  p.round_trip = reader->round_trip;
  std::optional<std::filesystem::path> program_dir;
  try {
    program_dir = results::SubFolder(folder, name);
  } catch (const results::ResultFileError& e) {
    p.failure = WithoutFolder(e.what(), folder);
    return p;
  }
  if (!program_dir) {
    p.failure = "the program did not run: its folder " + name + "/ is missing";
    return p;
  }
  const std::filesystem::path& dir = *program_dir;
  // The runs come before the files, so a failed run is named as the reason ahead of the result
  // files it may have left unwritten.
  p.runs = ReadRuns(dir, encoding, p.failure);
  p.files = FilesOf(dir, encoding, results, p.failure);
  for (const std::string& result : results) {
    // A refused result is absent from p.files as well, but FilesOf has already set the reason, so
    // it is not reported as missing.
    if (std::none_of(p.files.begin(), p.files.end(), [&](const FolderFile& f) { return f.name == result; })) {
      if (p.failure.empty()) p.failure = "the result file " + result + " is missing";
    }
  }
  // Two sources of figures: FOLDER/figures/ with the program's prefix, such as "dumarel-", and
  // below it the PNG files among the program's own results.
  p.figures = results::MatchingFiles(folder, "figures", p.Anchor() + "-", ".png");
  for (const FolderFile& file : p.files) {
    if (file.result && file.name.size() > 4 && file.name.substr(file.name.size() - 4) == ".png") {
      // Uses the name on disk, not the decoded one, because this is a path that has to lead to the
      // file. The program's name in front makes it relative to the demonstration folder.
      p.figures.push_back(name + "/" + file.disk_name);
    }
  }
  // The judged model's figures first, in the figure tool's order (the compare
  // plot, the residuals, the step response, the Bode diagram), then the rest
  // by name.
  std::sort(p.figures.begin(), p.figures.end(), [](const std::string& a, const std::string& b) {
    // Pairs compare the rank first and the name second, so figures of equal rank have a fixed
    // order.
    return std::pair(figures::FigureRank(a), a) < std::pair(figures::FigureRank(b), b);
  });
  // Without a recorded run, files in the folder are not taken as this program's estimates;
  // ReadRuns has already given the reason.
  if (p.runs.empty()) return p;
  try {
    reader->read(Context{dir, encoding}, p);
  } catch (const std::exception& e) {  // ResultFileError, RunRecordError, EncodingError
    // A failed run often leaves files that cannot be read, so the earlier reason is kept as the
    // more useful one.
    if (p.failure.empty()) p.failure = WithoutFolder(e.what(), dir);
  }
  return p;
}

DemoReport CollectDemo(const std::filesystem::path& folder) {
  DemoReport report;
  report.folder = folder;
  std::map<std::string, std::vector<std::string>> parts;
  std::optional<std::vector<std::vector<std::string>>> record;
  std::string parts_refused;  // why the record of the parts was not read
  try {
    record = results::ReadRecordLines(folder / "demo-parts.tsv");
  } catch (const results::ResultFileError& e) {
    parts_refused = WithoutFolder(e.what(), folder);
  }
  if (record) {
    for (const auto& fields : *record) {
      // A shorter line is passed over, and its program is then treated as one without a record. If
      // a name occurs twice, the later line wins.
      if (fields.size() >= 4) {
        parts[fields[0]] = fields;
        // One line that says UTF-8 sets the encoding for the whole report. This has to be finished
        // before the loop below, which passes the encoding to every CollectProgram call.
        if (fields[3] == "UTF-8") report.encoding = Encoding::kUtf8;
      }
    }
  }
  for (const std::string& name : ProgramNames()) {
    ProgramReport program = CollectProgram(folder, name, report.encoding);
    const auto part = parts.find(name);
    // Has to come first among these cases: it clears `failure`, so the missing folder of a skipped
    // program does not count against it.
    if (part != parts.end() && part->second[1] == "skipped") {
      // Whatever an earlier demonstration left in the folder is not this one's.
      program.runs.clear();
      program.tables.clear();
      program.files.clear();
      program.figures.clear();
      program.failure.clear();
      // The reason is an optional fifth field.
      program.skipped = part->second.size() > 4 ? part->second[4] : "not in this build";
    } else if (part == parts.end()) {
      // Good files without a record of the part still fail the program, but a reason found by
      // CollectProgram is more precise and is kept.
      if (program.ok()) {
        program.failure = parts_refused.empty() ? "the demonstration has no record of this program's part"
                                                : parts_refused;
      }
    } else if (const std::string problem = PartRecordProblem(part->second, folder); !problem.empty()) {
      // Unlike the first-reason rule elsewhere, both are shown here, as in "the result file
      // result.txt is missing; " followed by the record's problem.
      program.failure = program.ok() ? problem : program.failure + "; " + problem;
    } else if (part->second[1] != "0") {
      const std::string reason = "the demonstration's part failed with status " + part->second[1] +
                                 " (its output is in demo.log)";
      program.failure = program.ok() ? reason : program.failure + "; " + reason;
    }
    // Done last, when the part's verdict is in, so failed and skipped programs keep an empty
    // judgement.
    if (program.ok() && program.skipped.empty()) program.judgement = results::JudgeProgram(folder, name, report.encoding);
    report.programs.push_back(std::move(program));
  }
  report.lab = CollectLab(folder);
  return report;
}

// %.6g drops trailing zeros and changes to an exponent for large values: 0.25 stays 0.25 and
// 1234567 becomes 1.23457e+06.
std::string ShowNumber(double value) { return StrFormat("%.6g", value); }

std::string SummaryLine(const ProgramReport& program) {
  if (!program.ok()) return "failed: " + program.failure;
  if (!program.skipped.empty()) return "skipped: " + program.skipped;
  const auto largest = program.LargestError();
  // Both labels are ten characters wide so that the columns line up. The string from ShowNumber
  // lives until the end of the full expression, which keeps its c_str() valid during the call. A
  // program without any estimate rows shows "-".
  return StrFormat("ok      %s %-10s %7.3f s", program.round_trip ? "round trip" : "|error|   ",
                   largest ? ShowNumber(*largest).c_str() : "-", program.Seconds());
}

}  // namespace sysid::report
