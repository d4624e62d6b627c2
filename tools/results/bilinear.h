// File: bilinear.h
//
// Isvarde's and Jorvick's conversions as the demonstration ran them: the
// transfer function typed into the dialogue (the answers that the run record
// keeps, demo-run-1.input), the converted form the program printed
// (Isvarde's result1.txt, Jorvick's console record), and that form converted
// back by the suite's own transform, the round trip that checks both.

#ifndef SYSID_TOOLS_RESULTS_BILINEAR_H_
#define SYSID_TOOLS_RESULTS_BILINEAR_H_

#include <filesystem>
#include <string>
#include <vector>

#include "result_files.h"

namespace sysid::results {

// A transfer function: coefficients in descending powers of s (continuous)
// or z (discrete), and the sample time.
struct TransferFunction {
  std::vector<double> numerator;
  std::vector<double> denominator;
  bool discrete = false;
  double sample_time = 1.0;
};

// The answers of the dialogue: the order N, the sample time T, the direction
// p (1: s to z, 0: z to s), then the N + 1 coefficients of the numerator and
// the N + 1 of the denominator, as typed.
struct BilinearDialogue {
  int order = 0;
  Number sample_time;
  bool s_to_z = true;
  std::vector<Number> numerator, denominator;

  // The typed function: continuous when it is converted from s to z.
  [[nodiscard]] TransferFunction Typed() const;
};

// The dialogue of `text`, as the programs take it: an order from 0 to 15, a
// direction 0 or 1, and exactly 2 (N + 1) coefficients; anything else is a
// ResultFileError naming `source`.
[[nodiscard]] BilinearDialogue ParseDialogue(const std::string& text, const std::string& source);

// The "NUMERATOR e[0]=... DENOMINATOR e[0]=..." lines of a conversion of
// order `order`: the N + 1 coefficients of each, in descending powers; a
// ResultFileError naming `source` when they are not all there.
struct PrintedCoefficients {
  std::vector<Number> numerator, denominator;
};
[[nodiscard]] PrintedCoefficients ParseConverted(const std::string& text, int order,
                                                 const std::string& source);

struct BilinearConversion {
  BilinearDialogue dialogue;
  std::string input_file;      // the answers' file in the program's folder
  std::string source;          // where the converted form was read: "result1.txt", "the console"
  PrintedCoefficients printed;
  TransferFunction converted;  // the printed form
  TransferFunction back;       // the printed form converted back to the typed domain
};

// The conversion of Isvarde (`isvarde`) or Jorvick in the folder `dir` of
// the demonstration. A ResultFileError (or RunRecordError) naming the file
// when the record, the answers or the result are missing or bad.
[[nodiscard]] BilinearConversion ReadBilinear(const std::filesystem::path& dir, bool isvarde);

}  // namespace sysid::results

#endif  // SYSID_TOOLS_RESULTS_BILINEAR_H_
