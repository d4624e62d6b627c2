#include "matrix.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <ostream>
#include <vector>

#include "small_matrix.h"

namespace sysid {

namespace {

// Two and four doubles side by side, and their unaligned loads and stores:
// the fixed-size products' own (small_matrix.h).
using small_matrix::Load;
using small_matrix::Pair;
using small_matrix::Quad;
using small_matrix::Store;

// How far apart the rows of A, B and C lie in their storage.
struct Strides {
  std::ptrdiff_t a, b, c;
};

// C(i0 .. i0+R-1, j0 .. j0+W-1) for W of 1 to 4, or 8 (two fours side by
// side): R rows of A against W columns of B, the R * W running sums held in
// registers. Each sum starts from +0.0 and takes its terms A(i, l) * B(l, j)
// in increasing l, as one element at a time.
template <int R, int W>
[[gnu::always_inline]] inline void Block(const double* a, const double* b, int n, const Strides& s,
                                         double* c) {
  static_assert((W >= 1 && W <= 4) || W == 8);
  constexpr int kQuads = W / 4;
  constexpr bool kPair = W == 2 || W == 3;
  constexpr bool kOdd = W % 2 != 0;
  Quad quad_sum[R][kQuads > 0 ? kQuads : 1];
  Pair pair_sum[R];
  double odd_sum[R];
#pragma GCC unroll 8
  for (int r = 0; r < R; ++r) {
    for (int q = 0; q < kQuads; ++q) quad_sum[r][q] = Quad{0.0, 0.0, 0.0, 0.0};
    pair_sum[r] = Pair{0.0, 0.0};
    odd_sum[r] = 0.0;
  }
  for (int l = 0; l < n; ++l) {
    const double* b_row = b + l * s.b;
    Quad b_quad[kQuads > 0 ? kQuads : 1];
    Pair b_pair{};
    for (int q = 0; q < kQuads; ++q) Load(b_quad[q], b_row + 4 * q);
    if constexpr (kPair) Load(b_pair, b_row);
#pragma GCC unroll 8
    for (int r = 0; r < R; ++r) {
      const double x = a[r * s.a + l];
      for (int q = 0; q < kQuads; ++q) {
        quad_sum[r][q] = quad_sum[r][q] + Quad{x, x, x, x} * b_quad[q];
      }
      if constexpr (kPair) pair_sum[r] = pair_sum[r] + Pair{x, x} * b_pair;
      if constexpr (kOdd) odd_sum[r] = odd_sum[r] + x * b_row[W - 1];
    }
  }
#pragma GCC unroll 8
  for (int r = 0; r < R; ++r) {
    double* out = c + r * s.c;
    for (int q = 0; q < kQuads; ++q) Store(out + 4 * q, quad_sum[r][q]);
    if constexpr (kPair) Store(out, pair_sum[r]);
    if constexpr (kOdd) out[W - 1] = odd_sum[r];
  }
}

// R rows of C, across all k columns: blocks of kWide (4, or 8 where the
// machine holds sixteen registers of four), then of four, then the two,
// three or one left.
template <int R, int kWide>
[[gnu::always_inline]] inline void Rows(const double* a, const double* b, int n, int k,
                                        const Strides& s, double* c) {
  int j = 0;
  for (; j + kWide <= k; j += kWide) Block<R, kWide>(a, b + j, n, s, c + j);
  if constexpr (kWide > 4) {
    if (j + 4 <= k) {
      Block<R, 4>(a, b + j, n, s, c + j);
      j += 4;
    }
  }
  switch (k - j) {
    case 3:
      Block<R, 3>(a, b + j, n, s, c + j);
      break;
    case 2:
      Block<R, 2>(a, b + j, n, s, c + j);
      break;
    case 1:
      Block<R, 1>(a, b + j, n, s, c + j);
      break;
    default:
      break;
  }
}

// The whole product over blocks of rows and columns, inlined into each
// instruction set's build below.
template <int kWide>
[[gnu::always_inline]] inline void Product(const double* a, const double* b, int m, int n, int k,
                                           const Strides& s, double* c) {
  if (m <= 0 || k <= 0) return;
  const auto c_rows = [c, &s](int i) { return c + i * s.c; };
  if (n <= 0) {
    for (int i = 0; i < m; ++i) std::fill(c_rows(i), c_rows(i) + k, 0.0);
    return;
  }
  const auto a_rows = [a, &s](int i) { return a + i * s.a; };
  int i = 0;
  if (k == 1) {
    // A column has one sum per row: eight rows at a time keep eight chains
    // of additions in flight.
    for (; i + 8 <= m; i += 8) Block<8, 1>(a_rows(i), b, n, s, c_rows(i));
    if (m - i >= 4) {
      Block<4, 1>(a_rows(i), b, n, s, c_rows(i));
      i += 4;
    }
    for (; i < m; ++i) Block<1, 1>(a_rows(i), b, n, s, c_rows(i));
    return;
  }
  for (; i + 4 <= m; i += 4) Rows<4, kWide>(a_rows(i), b, n, k, s, c_rows(i));
  switch (m - i) {
    case 3:
      Rows<3, kWide>(a_rows(i), b, n, k, s, c_rows(i));
      break;
    case 2:
      Rows<2, kWide>(a_rows(i), b, n, k, s, c_rows(i));
      break;
    case 1:
      Rows<1, kWide>(a_rows(i), b, n, k, s, c_rows(i));
      break;
    default:
      break;
  }
}

void BaselineProduct(const double* a, const double* b, int m, int n, int k, const Strides& s,
                     double* c) {
  Product<4>(a, b, m, n, k, s, c);
}

#if defined(__x86_64__) && defined(__GNUC__)
#define SYSID_MATMUL_AVX2 1
// Four lanes to a register, eight columns to a block: eight chains of
// additions in flight for four rows. Without FMA in the target and with
// -ffp-contract=off no multiply is fused with its add: each lane gives the
// bits of the baseline build.
[[gnu::target("avx2")]] void Avx2Product(const double* a, const double* b, int m, int n, int k,
                                         const Strides& s, double* c) {
  Product<8>(a, b, m, n, k, s, c);
}
#endif

using ProductFunction = void (*)(const double*, const double*, int, int, int, const Strides&,
                                 double*);

ProductFunction ProductFor(ProductInstructions set) {
#ifdef SYSID_MATMUL_AVX2
  if (set == ProductInstructions::kAvx2) return Avx2Product;
#endif
  (void)set;
  return BaselineProduct;
}

}  // namespace

bool HasProductInstructions(ProductInstructions set) {
  switch (set) {
    case ProductInstructions::kBaseline:
      return true;
    case ProductInstructions::kAvx2:
#ifdef SYSID_MATMUL_AVX2
      __builtin_cpu_init();
      return __builtin_cpu_supports("avx2");
#else
      return false;
#endif
  }
  return false;
}

void MatmulWith(ProductInstructions set, const double* a, const double* b, int m, int n, int k,
                double* c) {
  ProductFor(set)(a, b, m, n, k, Strides{n, k, k}, c);
}

namespace {

// The build of matmul in use: at first one that chooses the widest
// instruction set the processor has, then that set's own.
void ChooseProduct(const double* a, const double* b, int m, int n, int k, const Strides& s,
                   double* c);
std::atomic<ProductFunction> chosen_product{ChooseProduct};

void ChooseProduct(const double* a, const double* b, int m, int n, int k, const Strides& s,
                   double* c) {
  const ProductFunction product = ProductFor(HasProductInstructions(ProductInstructions::kAvx2)
                                                 ? ProductInstructions::kAvx2
                                                 : ProductInstructions::kBaseline);
  chosen_product.store(product, std::memory_order_relaxed);
  product(a, b, m, n, k, s, c);
}

}  // namespace

void matmul(const double* a, const double* b, int m, int n, int k, double* c) {
  chosen_product.load(std::memory_order_relaxed)(a, b, m, n, k, Strides{n, k, k}, c);
}

void MatmulStrided(const double* a, std::ptrdiff_t a_stride, const double* b,
                   std::ptrdiff_t b_stride, int m, int n, int k, double* c,
                   std::ptrdiff_t c_stride) {
  chosen_product.load(std::memory_order_relaxed)(a, b, m, n, k,
                                                 Strides{a_stride, b_stride, c_stride}, c);
}

namespace {

bool IsSingular(double largest, SingularityTest test) {
  switch (test) {
    case SingularityTest::kExactZero:
      return largest == 0.0;
    case SingularityTest::kNegligiblePivot:
      return largest + 1.0 == 1.0;
  }
  return true;
}

double* Row(double* a, int n, int i) { return a + static_cast<std::ptrdiff_t>(i) * n; }

void SwapRows(double* a, int n, int r1, int r2) {
  std::swap_ranges(Row(a, n, r1), Row(a, n, r1) + n, Row(a, n, r2));
}

void SwapColumns(double* a, int n, int c1, int c2) {
  for (double* row = a; row != a + static_cast<std::ptrdiff_t>(n) * n; row += n) {
    std::swap(row[c1], row[c2]);
  }
}

// One Gauss-Jordan step on column k, the pivot row already scaled: every
// other row i takes row(i, j) - f * pivot_row(j) for j != k, f = row(i, k),
// and then row(i, k) = -f * pivot. V holds the lanes that are updated side by
// side; each element's arithmetic is its own.
template <typename V>
[[gnu::always_inline]] inline void EliminateColumn(double* a, int n, int k, double pivot) {
  constexpr int kLanes = sizeof(V) / sizeof(double);
  const double* pivot_row = Row(a, n, k);
  for (int i = 0; i < n; ++i) {
    if (i == k) continue;
    double* row = Row(a, n, i);
    const double f = row[k];
    const V ff = V{} + f;
    int j = 0;
    // Column k is updated with the rest and then set: no other element reads it.
    for (; j + kLanes <= n; j += kLanes) {
      V x, y;
      Load(x, row + j);
      Load(y, pivot_row + j);
      Store(row + j, x - ff * y);
    }
    for (; j < n; ++j) row[j] = row[j] - f * pivot_row[j];
    row[k] = -f * pivot;
  }
}

void BaselineElimination(double* a, int n, int k, double pivot) {
  EliminateColumn<Pair>(a, n, k, pivot);
}

#ifdef SYSID_MATMUL_AVX2
[[gnu::target("avx2")]] void Avx2Elimination(double* a, int n, int k, double pivot) {
  EliminateColumn<Quad>(a, n, k, pivot);
}
#endif

using EliminationFunction = void (*)(double*, int, int, double);

EliminationFunction ChooseElimination() {
#ifdef SYSID_MATMUL_AVX2
  if (HasProductInstructions(ProductInstructions::kAvx2)) return Avx2Elimination;
#endif
  return BaselineElimination;
}

}  // namespace

int matinv(double* a, int n, SingularityTest test, SingularReport report) {
  if (n <= 0) return 1;
  static const EliminationFunction eliminate = ChooseElimination();
  // The interchanges of each step: on the stack for the suite's sizes.
  constexpr int kOnStack = 64;
  int row_stack[kOnStack], col_stack[kOnStack];
  std::vector<int> row_heap, col_heap;
  int* row_pivot = row_stack;
  int* col_pivot = col_stack;
  if (n > kOnStack) {
    row_heap.resize(n);
    col_heap.resize(n);
    row_pivot = row_heap.data();
    col_pivot = col_heap.data();
  }
  for (int k = 0; k < n; ++k) {
    // Full pivot search over the unreduced block; ties keep the first met.
    double d = 0.0;
    row_pivot[k] = 0;
    col_pivot[k] = 0;
    for (int i = k; i < n; ++i) {
      const double* row = Row(a, n, i);
      for (int j = k; j < n; ++j) {
        if (std::fabs(row[j]) > d) {
          d = std::fabs(row[j]);
          row_pivot[k] = i;
          col_pivot[k] = j;
        }
      }
    }
    if (IsSingular(d, test)) {
      if (report.message != nullptr) *report.message << kSingularMessage;
      return 0;
    }
    if (row_pivot[k] != k) SwapRows(a, n, k, row_pivot[k]);
    if (col_pivot[k] != k) SwapColumns(a, n, k, col_pivot[k]);

    double* pivot_row = Row(a, n, k);
    const double pivot = 1.0 / pivot_row[k];
    pivot_row[k] = pivot;
    for (int j = 0; j < k; ++j) pivot_row[j] = pivot_row[j] * pivot;
    for (int j = k + 1; j < n; ++j) pivot_row[j] = pivot_row[j] * pivot;
    eliminate(a, n, k, pivot);
  }
  // Undo the interchanges in reverse order: rows from the column record,
  // columns from the row record.
  for (int k = n - 1; k >= 0; --k) {
    if (col_pivot[k] != k) SwapRows(a, n, k, col_pivot[k]);
    if (row_pivot[k] != k) SwapColumns(a, n, k, row_pivot[k]);
  }
  return 1;
}

std::vector<double> MatrixProduct(const std::vector<double>& a, const std::vector<double>& b,
                                  int m, int n, int k) {
  std::vector<double> c(static_cast<std::size_t>(m) * k);
  matmul(a.data(), b.data(), m, n, k, c.data());
  return c;
}

std::vector<double> Transpose(const std::vector<double>& a, int rows, int cols) {
  std::vector<double> t(a.size());
  for (int i = 0; i < rows; ++i) {
    for (int j = 0; j < cols; ++j) t[j * rows + i] = a[i * cols + j];
  }
  return t;
}

}  // namespace sysid
