// File: matrix.h
//
// The matrix kit: the dense product and the in-place Gauss-Jordan inversion
// from which every estimator of the suite builds its normal equations, gains
// and covariance updates.
//
// A matrix is a contiguous row-major array of doubles; element (i, j) of a
// matrix with c columns is at index i*c + j. The dimensions are never stored
// with the array: every call passes them, and neither operation checks them
// against the storage. A vector is an n-by-1 or 1-by-n matrix in the same
// storage. All storage belongs to the caller.

#ifndef SYSID_KIT_MATRIX_H_
#define SYSID_KIT_MATRIX_H_

#include <cstddef>
#include <iosfwd>
#include <vector>

namespace sysid {

// C (m-by-k) = A (m-by-n) times B (n-by-k). Each C(i, j) starts from +0.0 and
// receives the terms A(i, l) * B(l, j) in increasing l, the running sum
// rounded to a double after each term, whatever rows and columns are summed
// side by side. C must not share storage with A or B.
void matmul(const double* a, const double* b, int m, int n, int k, double* c);

// matmul on matrices whose rows lie a_stride, b_stride and c_stride doubles
// apart (each row's elements side by side), the sums formed exactly as
// matmul forms them. A stride may be negative or smaller than a row: a
// Toeplitz matrix such as the regressors of an impulse response, row i the
// values x(t0 - i) .. x(t0 - i + n - 1), is the record x itself read with row
// stride -1, and a block of a larger matrix is its corner with the larger
// matrix's stride. C's rows must not overlap one another, A or B.
void MatmulStrided(const double* a, std::ptrdiff_t a_stride, const double* b,
                   std::ptrdiff_t b_stride, int m, int n, int k, double* c,
                   std::ptrdiff_t c_stride);

// The instruction sets for which matmul is built. matmul takes the widest
// that the processor has; every one gives the same bits, and MatmulWith runs
// a chosen one so that each can be compared with the others.
enum class ProductInstructions {
  kBaseline,  // the x86-64 baseline (SSE2), or the machine's own on others
  kAvx2,      // four doubles to a register, where the processor has AVX2
};
[[nodiscard]] bool HasProductInstructions(ProductInstructions set);
// matmul in the given instruction set, which must be one the processor has.
void MatmulWith(ProductInstructions set, const double* a, const double* b, int m, int n, int k,
                double* c);

// When matinv calls a matrix singular, given the largest absolute value d left
// in the unreduced part of the matrix.
enum class SingularityTest {
  kExactZero,        // d == 0.0 (Corvath)
  kNegligiblePivot,  // d + 1.0 == 1.0, that is d <= 2^-53 (all other callers)
};

// How the caller learns of a singular matrix, besides the result 0.
struct SingularReport {
  // Receives "err**not inv\n" when the matrix is singular; nullptr writes
  // nothing (the silent form of the dialog programs). Console programs pass
  // the stream that carries the rest of their console output.
  std::ostream* message = nullptr;
};

// Replaces the n-by-n matrix A by its inverse (full-pivot Gauss-Jordan in the
// matrix's own storage) and returns 1. When A is found singular it writes the
// message of `report`, returns 0 and leaves A partly transformed, without
// meaning: the interchanges made so far are not undone. n = 0 returns 1.
int matinv(double* a, int n, SingularityTest test, SingularReport report = {});

// The product of two matrices held in vectors, through matmul: (m-by-n)
// times (n-by-k), a new m-by-k matrix.
[[nodiscard]] std::vector<double> MatrixProduct(const std::vector<double>& a,
                                                const std::vector<double>& b, int m, int n,
                                                int k);

// The transpose of the rows-by-cols matrix `a`.
[[nodiscard]] std::vector<double> Transpose(const std::vector<double>& a, int rows, int cols);

// The text written on a singular matrix.
inline constexpr const char* kSingularMessage = "err**not inv\n";

}  // namespace sysid

#endif  // SYSID_KIT_MATRIX_H_
