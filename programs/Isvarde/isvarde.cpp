/*
 * Converts a transfer function between s and z, asking for the numbers on one stream and printing
 * the new coefficients on another. RunBilinear holds the dialogue first, then opens the result
 * file if the program has one, and converts the numerator before the denominator. Both conversions
 * go through TransformPolynomial and share the matrix W, which the first call fills and the second
 * reuses. Bad answers are thrown as RunError. BilinearMain connects all this to the command line
 * and std::cin.
 */
#include "isvarde.h"

#include <fstream>
#include <iostream>
#include <istream>
#include <ostream>
#include <string>
#include <vector>

#include "console.h"
#include "signal_file.h"
#include "text.h"

namespace sysid::isvarde {

// Computes e = c W, where row i of W holds the coefficients of (x - 1)^i (x + 1)^(N-i), highest
// power first. W is row-major with (N + 1)^2 entries, and N must not exceed kMaxBilinearOrder
// because work has a fixed size. If built is 0 the rows are made here and B receives row 0;
// otherwise W must come from an earlier call with the same N, and B is left alone. For N = 2 the
// rows are 1 2 1, 1 0 -1 and 1 -2 1.
void TransformPolynomial(double* W, double* B, double* e, const double* c, int built, int N) {
  constexpr int kSize = kMaxBilinearOrder + 1;
  double work[kSize][kSize] = {};
  for (int i = 0; i <= N; ++i) {
    for (int j = 0; j <= N; ++j) work[i][j] = W[i * (N + 1) + j];
  }
  if (built == 0) {
    // Row 0: the binomial coefficients of (x + 1)^N, one pass per power; a
    // pass runs downwards so that each sum uses the values before it.
    B[0] = 1;
    for (int j = 1; j <= N; ++j) B[j] = 0;
    for (int i = 1; i <= N; ++i) {
      // For N = 2 the first pass leaves 1 1 0 and the second 1 2 1. Running upwards would add sums
      // already changed in the same pass.
      for (int j = i; j >= 1; --j) B[j] = B[j] + B[j - 1];
      B[i] = 1;
    }
    for (int j = 0; j <= N; ++j) work[0][j] = B[j];
    work[0][0] = 1;
    work[0][N] = 1;
    // Each product has leading coefficient 1, which fills column 0 and gives the recurrence its
    // start.
    for (int i = 1; i <= N; ++i) work[i][0] = 1;
    // (x - 1)^i (x + 1)^(N-i) (x + 1) = (x - 1)^(i-1) (x + 1)^(N-i+1) (x - 1).
    for (int j = 1; j <= N; ++j) {
      // Compares the coefficients on both sides of that identity. Columns go outermost because an
      // entry needs its left neighbour and two entries of the row above. For N = 1, work[1][1] = 1
      // - 1 - 1 = -1, the constant term of x - 1.
      for (int i = 1; i <= N; ++i) work[i][j] = work[i - 1][j] - work[i - 1][j - 1] - work[i][j - 1];
    }
  }
  for (int j = 0; j <= N; ++j) {
    e[j] = 0;
    for (int i = 0; i <= N; ++i) e[j] += c[i] * work[i][j];
  }
  // Hands the matrix back to the caller, so that a later call with built other than 0 can skip the
  // construction.
  for (int i = 0; i <= N; ++i) {
    for (int j = 0; j <= N; ++j) W[i * (N + 1) + j] = work[i][j];
  }
}

namespace {

// The typed numbers, read one token at a time after each prompt.
class Dialogue {
 public:
  Dialogue(std::istream& in, std::ostream& out) : in_(in), out_(out) {}

  void Prompt(const char* text) { out_ << text << std::flush; }

  // The next token as a number of `kind`; `what` names it in a failure.
  double Read(const std::string& what, NumberKind kind) {
    std::string token;
    // Extraction skips white space and line ends, so all answers may be typed on a single line,
    // ahead of their prompts.
    if (!(in_ >> token)) throw RunError("the input ended before " + what + " was typed");
    double value = 0.0;
    if (!ParseSignalNumber(token, kind, &value)) {
      throw RunError(what + ": \"" + token + "\" is not " +
                     (kind == NumberKind::kInteger ? "a whole number" : "a number"));
    }
    return value;
  }

 private:
  std::istream& in_;
  std::ostream& out_;
};

// The typed transfer function.
struct Request {
  int order = 0;
  double sample_time = 0.0;
  int direction = 0;
  std::vector<double> numerator, denominator;
};

Request HoldDialogue(const BilinearProgram& program, std::istream& in, std::ostream& out) {
  Dialogue dialogue(in, out);
  Request request;
  dialogue.Prompt("NUMBERS OF ORDER N=\n");
  // A whole number is within the range of int, so the conversion is exact.
  request.order = static_cast<int>(dialogue.Read("the order N", NumberKind::kInteger));
  // Checked before anything else is asked, since the order sets the coefficient count below and
  // indexes fixed arrays later.
  if (request.order < 0 || request.order > kMaxBilinearOrder) {
    throw RunError("the order N must be 0 to " + std::to_string(kMaxBilinearOrder) + ", not " +
                   std::to_string(request.order));
  }
  dialogue.Prompt("SAMPLE TIME T=\n");
  request.sample_time = dialogue.Read("the sample time T", NumberKind::kReal);
  dialogue.Prompt("IF S TO Z THEN P=1,IF Z TO S THEN P=0\n");
  dialogue.Prompt("p=\n");
  request.direction = static_cast<int>(dialogue.Read("the direction p", NumberKind::kInteger));
  if (request.direction != 0 && request.direction != 1) {
    throw RunError("the direction p must be 1 (s to z) or 0 (z to s), not " +
                   std::to_string(request.direction));
  }
  dialogue.Prompt(program.coefficient_prompt);
  // For N = 1 four numbers are read: indexes 0 and 1 go to the numerator, 2 and 3 to the
  // denominator.
  const int count = 2 * (request.order + 1);
  for (int i = 0; i < count; ++i) {
    const double b = dialogue.Read(
        "coefficient " + std::to_string(i + 1) + " of " + std::to_string(count), NumberKind::kReal);
    (i <= request.order ? request.numerator : request.denominator).push_back(b);
  }
  return request;
}

// The output lines of one polynomial b converted in the requested direction;
// W is built on the first call (built = 0) and reused after it.
std::string ConvertPolynomial(const Request& request, const std::vector<double>& b, double* W,
                              int built) {
  const int N = request.order;
  const double T = request.sample_time;
  double B[kMaxBilinearOrder + 1] = {}, c[kMaxBilinearOrder + 1] = {}, e[kMaxBilinearOrder + 1] = {};
  if (request.direction == 1) {
    // c_i = (2/T)^i b_(N-i), the weight doubled and divided by T once per i.
    double weight = T / 2;
    for (int i = 0; i <= N; ++i) {
      weight = weight * 2 / T;
      // b has its highest power first, so b[N - i] belongs to s^i. With T = 2, the denominator s +
      // 1 gives c = (1, 1) and e = (2, 0), that is 2z; the numerator 1 gives e = (1, 1), so 1/(s +
      // 1) becomes (z + 1)/(2z).
      c[i] = weight * b[N - i];
    }
    TransformPolynomial(W, B, e, c, built, N);
  } else {
    // c_i = (-1)^i b_i, then e_(N-i) scaled by (T/2)^i.
    for (int i = 0; i <= N; ++i) c[i] = i % 2 == 0 ? b[i] : -b[i];
    TransformPolynomial(W, B, e, c, built, N);
    double weight = 2 / T;
    for (int i = 0; i <= N; ++i) {
      weight = weight * T / 2;
      // Turns powers of w back into powers of s; e[N - i] belongs to w^i. With T = 2, the
      // polynomial 2z gives c = (2, 0) and e = (2, 2), that is 2s + 2.
      e[N - i] = weight * e[N - i];
    }
  }
  std::string lines;
  for (int j = 0; j <= N; ++j) StrAppendFormat(lines, "e[%d]=%.3lf\n", j, e[j]);
  return lines;
}

}  // namespace

int RunBilinear(const BilinearProgram& program, const std::filesystem::path& dir,
                std::istream& in, std::ostream& out, std::ostream& err) {
  // Set from inside the lambda, which reports an unopened result file by returning normally
  // instead of throwing.
  int status = 0;
  const auto convert = [&](const std::filesystem::path& where, std::ostream& console) {
    // The whole dialogue comes before the file is opened, because opening truncates it: a rejected
    // answer leaves the earlier result in place.
    const Request request = HoldDialogue(program, in, console);
    std::ofstream file;
    if (program.result_file != nullptr) {
      file.open(OutputPath(where, program.result_file), std::ios::binary | std::ios::trunc);
      if (!file) {
        console << "File " << program.result_file << " doesn't exit";
        status = 1;
        return;
      }
    }
    const int size = request.order + 1;
    std::vector<double> W(static_cast<std::size_t>(size) * size);
    // The numerator builds the transform matrix, the denominator reuses it.
    std::string lines = "NUMERATOR\n";
    lines += ConvertPolynomial(request, request.numerator, W.data(), 0);
    lines += "DENOMINATOR\n";
    // Any value other than 0 marks W as built, so this call must come after the numerator's.
    lines += ConvertPolynomial(request, request.denominator, W.data(), 999);
    console << lines;
    if (program.result_file != nullptr) {
      file << lines;
      // Closing flushes the buffered text, so a write that fails only at that point still shows in
      // the check that follows.
      file.close();
      if (!file) throw RunError(std::string(program.result_file) + ": could not be written completely");
    }
  };
  const int run_status = RunConsoleMethod(convert, dir, out, err);
  // A failure reported by RunConsoleMethod takes precedence; otherwise the lambda's own status
  // counts.
  return run_status != 0 ? run_status : status;
}

std::string BilinearHelp(const BilinearProgram& program) {
  std::string help = std::string(program.name) +
                     ": converts a transfer function between s and z by the bilinear\n"
                     "transform s = (2/T)(z - 1)/(z + 1).\n"
                     "\n"
                     "Run it without arguments and answer its questions: the order N (0 to 15),\n"
                     "the sample time T, the direction p (1: s to z, 0: z to s), then the N + 1\n"
                     "numerator coefficients and the N + 1 denominator coefficients, highest\n"
                     "power first, separated by white space. For 1/(s + 1) with T = 2, from s to z:\n"
                     "  1  2  1  0 1 1 1\n";
  if (program.result_file != nullptr) {
    help += "It prints the converted coefficients and writes the same lines to " +
            std::string(program.result_file) + ".\n";
  } else {
    help += "It prints the converted coefficients; it writes no file.\n";
  }
  return help;
}

int BilinearMain(const BilinearProgram& program, int argc, char** argv) {
  // The lambda supplies std::cin, which the callback's three arguments don't include; RunBilinear
  // itself accepts any input stream.
  return ConsoleMain(argc, argv, BilinearHelp(program),
                     [&](const std::filesystem::path& dir, std::ostream& out, std::ostream& err) {
                       return RunBilinear(program, dir, std::cin, out, err);
                     });
}

}  // namespace sysid::isvarde
