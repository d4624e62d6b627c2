#include "matrix.h"

#include <cmath>
#include <ostream>
#include <utility>
#include <vector>

namespace sysid {

void matmul(const double* a, const double* b, int m, int n, int k, double* c) {
  // Each C(i, j) is its own running sum over l in increasing order. Four
  // columns are summed side by side so that the four chains of additions
  // overlap; every sum still receives its terms in the same order, so the
  // result is the same to the last bit as one column at a time.
  for (int i = 0; i < m; ++i) {
    const double* row = a + i * n;
    double* out = c + i * k;
    int j = 0;
    for (; j + 4 <= k; j += 4) {
      double s0 = 0.0, s1 = 0.0, s2 = 0.0, s3 = 0.0;
      for (int l = 0; l < n; ++l) {
        const double x = row[l];
        const double* col = b + l * k + j;
        s0 = s0 + x * col[0];
        s1 = s1 + x * col[1];
        s2 = s2 + x * col[2];
        s3 = s3 + x * col[3];
      }
      out[j] = s0;
      out[j + 1] = s1;
      out[j + 2] = s2;
      out[j + 3] = s3;
    }
    for (; j < k; ++j) {
      double sum = 0.0;
      for (int l = 0; l < n; ++l) sum = sum + row[l] * b[l * k + j];
      out[j] = sum;
    }
  }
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

void SwapRows(double* a, int n, int r1, int r2) {
  for (int j = 0; j < n; ++j) std::swap(a[r1 * n + j], a[r2 * n + j]);
}

void SwapColumns(double* a, int n, int c1, int c2) {
  for (int i = 0; i < n; ++i) std::swap(a[i * n + c1], a[i * n + c2]);
}

}  // namespace

int matinv(double* a, int n, SingularityTest test, SingularReport report) {
  std::vector<int> row_pivot(n > 0 ? n : 0);
  std::vector<int> col_pivot(n > 0 ? n : 0);
  for (int k = 0; k < n; ++k) {
    // Full pivot search over the unreduced block; ties keep the first met.
    double d = 0.0;
    for (int i = k; i < n; ++i) {
      for (int j = k; j < n; ++j) {
        if (std::fabs(a[i * n + j]) > d) {
          d = std::fabs(a[i * n + j]);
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

    double& pivot = a[k * n + k];
    pivot = 1.0 / pivot;
    for (int j = 0; j < n; ++j) {
      if (j != k) a[k * n + j] = a[k * n + j] * pivot;
    }
    for (int i = 0; i < n; ++i) {
      if (i == k) continue;
      for (int j = 0; j < n; ++j) {
        if (j != k) a[i * n + j] = a[i * n + j] - a[i * n + k] * a[k * n + j];
      }
    }
    for (int i = 0; i < n; ++i) {
      if (i != k) a[i * n + k] = -a[i * n + k] * pivot;
    }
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
