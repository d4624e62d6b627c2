// File: isvarde.h
//
// Isvarde and Jorvick: a transfer function converted between the continuous
// (s) and the discrete (z) domain by the bilinear substitution
// s = (2/T) (z - 1)/(z + 1), in either direction.
//
// Both hold the same console dialogue: the order N (0 to 15), the sample time
// T, the direction p (1: s to z, 0: z to s) and the N + 1 coefficients of the
// numerator followed by the N + 1 of the denominator, each in descending
// powers. They print the converted coefficients, again in descending powers:
//
//   NUMERATOR
//   e[0]=1.000
//   e[1]=1.000
//   DENOMINATOR
//   e[0]=2.000
//   e[1]=0.000
//
// Isvarde writes the same lines to "result1.txt"; Jorvick only prints them.
// The two programs are one piece of code: BilinearProgram holds what differs.

#ifndef SYSID_PROGRAMS_ISVARDE_ISVARDE_H_
#define SYSID_PROGRAMS_ISVARDE_ISVARDE_H_

#include <filesystem>
#include <iosfwd>
#include <string>

namespace sysid::isvarde {

// The tables hold at most 16 coefficients per polynomial, hence order 15.
inline constexpr int kMaxBilinearOrder = 15;

// Forms e_j = sum over i of c_i W[i][j], j = 0 .. N, with W the
// (N + 1) x (N + 1) row-major matrix whose entry (i, j) is the coefficient of
// x^(N-j) in (x - 1)^i (x + 1)^(N-i). With built = 0 the matrix is built in
// this call (and the binomial coefficients C(N, j) left in B); any other
// value uses W as the caller holds it. W is written back either way. B and e
// have room for N + 1 doubles, c holds N + 1.
void TransformPolynomial(double* W, double* B, double* e, const double* c, int built, int N);

// What Isvarde and Jorvick do differently.
struct BilinearProgram {
  const char* name;                // the executable, for the help text
  const char* coefficient_prompt;  // printed before the 2N + 2 coefficients
  const char* result_file;         // the file of the output lines; nullptr for none
};

inline constexpr BilinearProgram kIsvarde = {
    "isvarde", "b1=    (between numbers is seperated by space)\n", "result1.txt"};
inline constexpr BilinearProgram kJorvick = {"jorvick", "b1=\n", nullptr};

// Holds the dialogue of `program` on `in` and `out` and returns the exit
// status: 0 after a conversion. An order outside 0 .. 15, a direction other
// than 0 or 1, a token that is not a number of the kind asked for, or the end
// of the input before all numbers are read is one line on `err` and status 1,
// and no result file is created. A result file that cannot be created prints
// "File result1.txt doesn't exit" on `out` (no line end) and gives status 1.
int RunBilinear(const BilinearProgram& program, const std::filesystem::path& dir,
                std::istream& in, std::ostream& out, std::ostream& err);

// The text of `program --help`.
[[nodiscard]] std::string BilinearHelp(const BilinearProgram& program);

// main() of `program`: the dialogue on standard input and output, in the
// current directory.
int BilinearMain(const BilinearProgram& program, int argc, char** argv);

}  // namespace sysid::isvarde

#endif  // SYSID_PROGRAMS_ISVARDE_ISVARDE_H_
