// The laboratory's part of the report: what sysid-lab wrote into FOLDER/lab/.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <system_error>

#include "folder_files.h"
#include "lab_csv.h"
#include "report.h"
#include "result_files.h"
#include "suite_parts.h"

namespace sysid::report {
namespace {

namespace fs = std::filesystem;

// What the page says beside an experiment's question: how to read its
// summary, and what its figures show that a reader would not expect.
std::vector<std::string> ExperimentNotes(const std::string& name) {
  // This text stops in mid-sentence on purpose: the bias and convergence branches each append
  // their own ending, so a new wording must still read on into both.
  const std::string robust =
      "Beside each mean the summary gives robust figures: the median, the robust spread "
      "(1.4826 median absolute deviations, which equals the standard deviation for normal "
      "estimates) and beyond_5_spreads, the runs farther than five robust spreads from the median. "
      "Recursive instrumental variables started from P = 10^6 I is chaotic on rare records (about "
      "one in thousands gives a1 near -0.54 where the rest lie within 0.01 of the truth): on those "
      "records its standard deviation";
  if (name == "bias") {
    return {robust + " and its bias in standard errors describe those few records, not the "
                     "method; its median and robust spread describe the method, and "
                     "beyond_5_spreads counts the records."};
  }
  if (name == "convergence") {
    return {robust + " and rms error describe those few records, not the method; the median "
                     "error and its robust spread describe the method, and beyond_5_spreads counts "
                     "the records."};
  }
  if (name == "order") {
    return {"At N = 200 and low noise the AIC order recursion chooses order 2 in most runs, "
            "not 5: it raises the order while each criterion falls below the best so far and "
            "stops at the first that does not, that is at the first local minimum of AIC(n). At "
            "N = 200 the criterion rises from order 2 to 3 before it falls to its lowest value "
            "at 5 (the pure AIC search, which compares every pair, chooses 5 there), and the "
            "recursion never gets that far; with more samples (N = 600) the rise mostly goes and "
            "it finds 5.",
            "The pure AIC search looks only at the pairs (na, nb) up to order 5, the true order: "
            "it cannot choose an order above 5, so its empty columns 6 .. 10 say nothing of "
            "overfitting, unlike the F-test's, which searches up to 10."};
  }
  // An experiment without a branch above gets no notes.
  return {};
}

// The experiment's files in `lab`: runs, summary, settings. sysid-lab
// replaces them together and writes the settings file last, so a settings
// file that is missing or older than a CSV file marks an experiment that did
// not finish.
LabExperiment CollectExperiment(const fs::path& folder, const fs::path& lab, const parts::Experiment& info) {
  // Name, question and notes are set before any file is looked at, so an experiment that never ran
  // still carries them.
  LabExperiment e;
  e.name = info.name;
  e.question = info.question;
  e.notes = ExperimentNotes(e.name);
  const std::string runs = e.name + "_runs.csv", summary = e.name + "_summary.csv",
                    settings = e.name + "_settings.txt";
  std::vector<std::string> missing;
  std::optional<std::string> summary_text;
  std::string settings_text, refused;
  // Both times start at the lowest value, so whatever CSV file is found raises newest_csv.
  fs::file_time_type newest_csv = fs::file_time_type::min(), settings_time = fs::file_time_type::min();
  // A file that is refused or missing does not end the loop; the others are still collected, so a
  // failed experiment shows what it has.
  for (const std::string& file : {runs, summary, settings}) {
    std::optional<std::string> text;
    std::optional<fs::path> path;
    try {
      // The runs are only listed: their size follows --runs.
      if (file == runs) {
        // The size limit is lifted because the runs are never read. The empty string only marks
        // the file as found, or the test below would count it as missing.
        path = results::CheckedFile(lab, file, "lab/" + file, UINTMAX_MAX);
        if (path) text.emplace();
      } else {
        path = results::CheckedFile(lab, file, "lab/" + file);
        text = results::ReadFolderFile(lab, file, "lab/" + file);
      }
    } catch (const results::ResultFileError& error) {
      // The first refusal is the one reported. Setting ran makes the experiment count as failed
      // rather than not run, even when nothing else of it is found.
      if (refused.empty()) refused = error.what();
      e.ran = true;
      continue;
    }
    if (!text || !path) {
      missing.push_back("lab/" + file);
      continue;
    }
    e.files.push_back("lab/" + file);
    std::error_code ec;
    // With an error code the call does not throw but returns the lowest time: an unreadable time
    // on the settings file then looks older than the CSV files, and one on a CSV file leaves
    // newest_csv as it was.
    const fs::file_time_type written = fs::last_write_time(*path, ec);
    if (file == settings) {
      settings_text = std::move(*text);
      settings_time = written;
    } else {
      newest_csv = std::max(newest_csv, written);
      if (file == summary) summary_text = std::move(*text);
    }
  }
  // A figure alone is enough to count as a run, which then fails for its three missing files.
  e.figures = results::MatchingFiles(folder, "lab/figures", e.name, ".png");
  e.ran = e.ran || !e.files.empty() || !e.figures.empty();
  // Leaving here keeps failure empty: with no trace at all, the three names in missing mean "not
  // run", not an error.
  if (!e.ran) return e;
  // A refusal takes precedence over missing files. With only the summary absent, bias gets
  // "lab/bias_summary.csv is missing".
  if (!refused.empty()) {
    e.failure = refused;
  } else if (!missing.empty()) {
    std::string names;
    for (const std::string& name : missing) names += (names.empty() ? "" : ", ") + name;
    e.failure = names + (missing.size() == 1 ? " is missing" : " are missing");
  }
  // Equal times pass, so files written within one tick of the file system's clock are not taken
  // for an unfinished run.
  if (e.failure.empty() && settings_time < newest_csv) {
    e.failure = "lab/" + settings + " is older than the experiment's CSV files: its last run did not finish";
  }
  // Settings and summary are still read after a failure, so that the page can show them beside the
  // reason.
  std::istringstream lines(settings_text);
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty()) e.settings.push_back(line);
  }
  if (!summary_text) return e;
  try {
    const results::CsvTable table(*summary_text, "lab/" + summary);
    e.header = table.header();
    e.rows = table.cells();
  } catch (const results::ResultFileError& error) {
    // An unusable table is a failure of its own, but it does not overwrite a reason found earlier.
    if (e.failure.empty()) e.failure = error.what();
  }
  return e;
}

}  // namespace

// For tracking this gives "lab-tracking", the id of its section on the page; its summary row has
// "row-" in front of that.
std::string LabExperiment::Anchor() const { return "lab-" + name; }

const std::vector<std::string>& LabExperimentNames() {
  // Built once, on the first call, so the returned reference stays valid for later callers.
  static const std::vector<std::string> kNames = [] {
    std::vector<std::string> names;
    for (const parts::Experiment& info : parts::Experiments()) names.emplace_back(info.name);
    return names;
  }();
  return kNames;
}

// Gives nullopt without a lab folder, otherwise one entry per experiment in the order of
// parts::Experiments(), including those that did not run.
std::optional<std::vector<LabExperiment>> CollectLab(const fs::path& folder) {
  std::optional<fs::path> lab;
  std::vector<LabExperiment> experiments;
  try {
    lab = results::SubFolder(folder, "lab");
  } catch (const results::ResultFileError& error) {
    // Every experiment fails on the refused folder, named from FOLDER on.
    std::string message = error.what();
    // Only a match at the very start is cut: for the folder /tmp/demo, a message opening with
    // "/tmp/demo/lab" then opens with "lab". Other messages stay whole.
    if (const std::string prefix = folder.string() + "/"; message.rfind(prefix, 0) == 0) {
      message.erase(0, prefix.size());
    }
    for (const parts::Experiment& info : parts::Experiments()) {
      LabExperiment e;
      e.name = info.name;
      e.question = info.question;
      e.ran = true;
      e.failure = message;
      experiments.push_back(std::move(e));
    }
    return experiments;
  }
  if (!lab) return std::nullopt;
  for (const parts::Experiment& info : parts::Experiments()) experiments.push_back(CollectExperiment(folder, *lab, info));
  return experiments;
}

}  // namespace sysid::report
