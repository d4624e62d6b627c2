// File: program_results.h
//
// One reader per program of what it left in its folder of a demonstration
// (FOLDER/<Name>/): what the report and the figures need of each, read once
// by the same rules. The readers take what the programs write and refuse
// anything else with a ResultFileError (or RunRecordError) that names the
// file. The true values are not here: they are the constants each program's
// own library exports.

#ifndef SYSID_TOOLS_RESULTS_PROGRAM_RESULTS_H_
#define SYSID_TOOLS_RESULTS_PROGRAM_RESULTS_H_

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "labelled_values.h"
#include "result_files.h"

namespace sysid::fenoval {
struct MultiStepConfig;
}

namespace sysid::results {

namespace fs = std::filesystem;

// The estimates of a recursion, one row per step, in the columns the
// program writes.
using Trajectory = std::vector<std::vector<Number>>;

// Dumarel's 递推结果.txt: a(k), b(k) after each of the 900 steps.
[[nodiscard]] Trajectory ReadDumarel(const fs::path& dir);

// Brevane's tdata.txt (the true a, b of every sample) and mdata.txt (a, b
// after the batch estimate and each window step, up to the step where both
// lie within the tolerance).
struct BrevaneResults {
  Trajectory truth;
  Trajectory estimates;
};
[[nodiscard]] BrevaneResults ReadBrevane(const fs::path& dir);

// Garvent's Data3.txt after its header: a1, a2, b1, b2, c1, c2 per step.
[[nodiscard]] Trajectory ReadGarvent(const fs::path& dir);

// Elvaris's IV.txt after its header (a1, a2, b1, b2 per step, each line led
// by "N:n") and the four estimates of result.txt.
struct ElvarisResults {
  Trajectory steps;
  std::vector<Number> estimates;
};
[[nodiscard]] ElvarisResults ReadElvaris(const fs::path& dir);

// Corvath's shuchu.txt: the loss v1 .. v6 of each order, the F statistic
// t2 .. t6 of each order against the one below, and the fifth-order model of
// its closing section (a1, b1, a2, b2, ...).
struct CorvathResults {
  std::vector<Number> loss;         // v(1) .. v(6)
  std::vector<Number> f_statistic;  // t(2) .. t(6)
  std::vector<Number> estimates;
};
[[nodiscard]] CorvathResults ReadCorvath(const fs::path& dir);

// Fenoval's or Hollane's two-line result file (fenoval.txt, hollane.txt):
// the plant's parameters, then the noise filter's d1 d2.
struct MultiStepResults {
  std::vector<Number> plant;
  std::vector<Number> noise;
};
[[nodiscard]] MultiStepResults ReadMultiStep(const fs::path& dir, const fenoval::MultiStepConfig& config);
// Their impulse response g(0) .. g(50) (h1.txt, h2.txt).
[[nodiscard]] std::vector<double> ReadMultiStepImpulse(const fs::path& dir,
                                                       const fenoval::MultiStepConfig& config);

// What Tessary printed (its run record keeps it): the five estimates, one a
// line, then the line of the lowest criterion.
struct TessaryResults {
  std::vector<Number> estimates;
  std::string criterion_line;
};
[[nodiscard]] TessaryResults ReadTessary(const fs::path& dir);

// A results file of an order search (Korvane's sita files, Lumisk's): the
// chosen orders "na=", "nb=" (and "nc=") and coefficients a[i], b[i], c[i]
// (or a1, b1) up to them.
struct OrderedEstimates {
  std::string file;
  std::map<char, int> orders;                        // 'a' -> na
  std::map<char, std::vector<Number>> coefficients;  // 'a' -> a1 .. a_na
  LabelledValues values;                             // everything labelled in the file
};
// The estimates of `file` in `dir` for the orders of `letters` ("ab",
// "abc"), each order a whole number from 0 to `highest`.
[[nodiscard]] OrderedEstimates ReadOrderedEstimates(const fs::path& dir, const std::string& file,
                                                    const std::string& letters, int highest);
// The coefficients of `letter` of `fit`, padded with 0 (or cut) to `n`.
[[nodiscard]] std::vector<double> CoefficientsUpTo(const OrderedEstimates& fit, char letter, int n);

// A criterion against the order: (order, value) in the order of the file.
using Criterion = std::vector<std::pair<int, double>>;

// Korvane's three methods. The order recursion (sita_aic.txt) with the AIC
// of each order (AIC1 ..), the F-test (sita_f.txt) with the F statistic of
// each order against the one below (t1 .., t_i belongs to order i + 1), the
// pure AIC search's estimates (sita.txt), and its table of AIC over (na, nb)
// (aic.txt, row na, column nb) with the chosen pair (aic1.txt).
struct KorvaneSearch {
  OrderedEstimates fit;
  Criterion criterion;
};
[[nodiscard]] KorvaneSearch ReadKorvaneAic(const fs::path& dir);
[[nodiscard]] KorvaneSearch ReadKorvaneFTest(const fs::path& dir);
[[nodiscard]] OrderedEstimates ReadKorvanePure(const fs::path& dir);
struct KorvanePairs {
  std::vector<std::vector<double>> table;
  int na = 0, nb = 0;
};
[[nodiscard]] KorvanePairs ReadKorvanePairs(const fs::path& dir);

// Lumisk's CAR and CARMA estimates of one model (sita_模型一_CAR.txt,
// sita_模型一_CARMA.txt, 模型二 for model two).
struct LumiskModel {
  OrderedEstimates car, carma;
};
[[nodiscard]] LumiskModel ReadLumiskModel(const fs::path& dir, bool model_one);

// The residuals of Lumisk's last run (ZZZ.txt: output, CAR fit, CARMA fit
// per sample, from sample kFirstRow on) and which model it was: the one
// whose CARMA results file is the newer.
struct LumiskResiduals {
  bool model_one = true;
  std::vector<double> car, carma;  // output minus fit
};
[[nodiscard]] LumiskResiduals ReadLumiskResiduals(const fs::path& dir);

}  // namespace sysid::results

#endif  // SYSID_TOOLS_RESULTS_PROGRAM_RESULTS_H_
