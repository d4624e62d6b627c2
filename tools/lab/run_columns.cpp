#include "run_columns.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <string>
#include <system_error>

#include "experiment.h"

namespace sysid::lab {
namespace {

// The rows written to or read from the file at a time: about 1 MB.
constexpr std::size_t kChunkBytes = std::size_t{1} << 20;

// Each selection pass splits a column's key range into at most 2^11 bins.
constexpr int kDigitBits = 11;

constexpr std::uint64_t kSignBit = std::uint64_t{1} << 63;

// A key whose unsigned order is the order of the values (-0 just before +0).
std::uint64_t Key(double value) {
  const auto bits = std::bit_cast<std::uint64_t>(value);
  return (bits & kSignBit) != 0 ? ~bits : bits | kSignBit;
}

double FromKey(std::uint64_t key) {
  return std::bit_cast<double>((key & kSignBit) != 0 ? key & ~kSignBit : ~key);
}

// The median of the values of ranks n/2 - 1 and n/2, as MedianInPlace takes it.
double Middle(std::int64_t n, double below_middle, double middle) {
  return n % 2 == 1 ? middle : (below_middle + middle) / 2;
}

}  // namespace

RunColumns::RunColumns(std::size_t columns, std::filesystem::path folder, std::size_t budget)
    : columns_(columns),
      folder_(std::move(folder)),
      budget_(budget),
      sums_(columns, 0.0),
      squares_(columns, 0.0) {
  // Room for the whole budget at once: growing by doubling would hold twice
  // the budget while it moves. Pages not yet filled take no memory.
  rows_.reserve(budget_ / sizeof(double) + columns_);
}

RunColumns::~RunColumns() {
  if (file_ >= 0) close(file_);
}

void RunColumns::Fail() const {
  throw LabError{"cannot write the temporary file of the summary in " + folder_.string() + ": " +
                 std::strerror(errno)};
}

void RunColumns::Append(std::span<const double> row) {
  for (std::size_t c = 0; c < columns_; ++c) {
    sums_[c] += row[c];
    squares_[c] += row[c] * row[c];
  }
  rows_.insert(rows_.end(), row.begin(), row.begin() + static_cast<std::ptrdiff_t>(columns_));
  ++runs_;
  if (file_ < 0) {
    if (rows_.size() * sizeof(double) <= budget_) return;
    // Over the budget: from here on the rows go to an unlinked file.
    if (folder_.empty()) {
      std::error_code ec;
      folder_ = std::filesystem::temp_directory_path(ec);
      if (ec) folder_ = "/tmp";
    }
    std::string name = (folder_ / ".sysid-lab-summary-XXXXXX").string();
    file_ = mkostemp(name.data(), O_CLOEXEC);
    if (file_ < 0) Fail();
    unlink(name.c_str());
    Flush();
    rows_.shrink_to_fit();
    rows_.reserve(std::max(columns_, kChunkBytes / sizeof(double) / columns_ * columns_));
  } else if (rows_.size() * sizeof(double) >= kChunkBytes) {
    Flush();
  }
}

void RunColumns::Flush() {
  const char* data = reinterpret_cast<const char*>(rows_.data());
  std::size_t left = rows_.size() * sizeof(double);
  while (left > 0) {
    const ssize_t written = write(file_, data, left);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      if (written == 0) errno = EIO;
      Fail();
    }
    data += written;
    left -= static_cast<std::size_t>(written);
  }
  rows_.clear();
}

template <typename Visit>
void RunColumns::ForEachRow(Visit visit) {
  if (file_ < 0) {
    for (std::size_t i = 0; i < rows_.size(); i += columns_) visit(rows_.data() + i);
    return;
  }
  Flush();
  const std::size_t chunk_rows = std::max<std::size_t>(1, kChunkBytes / sizeof(double) / columns_);
  std::vector<double> chunk(chunk_rows * columns_);
  for (std::int64_t first = 0; first < runs_; first += static_cast<std::int64_t>(chunk_rows)) {
    const std::size_t count = std::min<std::size_t>(chunk_rows, static_cast<std::size_t>(runs_ - first));
    char* data = reinterpret_cast<char*>(chunk.data());
    std::size_t left = count * columns_ * sizeof(double);
    off_t offset = static_cast<off_t>(first) * static_cast<off_t>(columns_ * sizeof(double));
    while (left > 0) {
      const ssize_t got = pread(file_, data, left, offset);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) {
        if (got == 0) errno = EIO;
        Fail();
      }
      data += got;
      offset += got;
      left -= static_cast<std::size_t>(got);
    }
    for (std::size_t i = 0; i < count; ++i) visit(chunk.data() + i * columns_);
  }
}

std::vector<double> RunColumns::SquaredDeviations(const std::vector<double>& centres) {
  std::vector<double> sums(columns_, 0.0);
  ForEachRow([&](const double* row) {
    for (std::size_t c = 0; c < columns_; ++c) sums[c] += (row[c] - centres[c]) * (row[c] - centres[c]);
  });
  return sums;
}

template <typename Transform>
void RunColumns::Select(std::int64_t rank, Transform transform, std::vector<double>& at_rank,
                        std::vector<double>& below_rank) {
  // Each column's key range [lo, hi] holds `inside` values and has `below`
  // values under it; it narrows, one bin of a histogram a pass, round the
  // value of rank `rank` until no more than `limit` values are left in it
  // (or all of them are one value), and those are then held and selected.
  struct Range {
    std::uint64_t lo = 0, hi = ~std::uint64_t{0};
    std::int64_t below = 0, inside = 0;
    int shift = 0;
    bool narrowing = false;
    std::vector<std::uint32_t> counts;
    std::vector<std::uint64_t> held;
    std::uint64_t largest_below = 0;  // the largest key under lo
  };
  const auto limit = static_cast<std::int64_t>(budget_ / sizeof(double) / columns_);
  std::vector<Range> ranges(columns_);
  for (Range& r : ranges) r.inside = runs_;
  for (;;) {
    bool narrowing = false;
    for (Range& r : ranges) {
      r.narrowing = r.inside > limit && r.lo < r.hi;
      if (!r.narrowing) continue;
      narrowing = true;
      r.shift = std::max(0, static_cast<int>(std::bit_width(r.hi - r.lo)) - kDigitBits);
      r.counts.assign(((r.hi - r.lo) >> r.shift) + 1, 0);
    }
    if (!narrowing) break;
    ForEachRow([&](const double* row) {
      for (std::size_t c = 0; c < columns_; ++c) {
        Range& r = ranges[c];
        if (!r.narrowing) continue;
        const std::uint64_t key = Key(transform(c, row[c]));
        if (key >= r.lo && key <= r.hi) ++r.counts[(key - r.lo) >> r.shift];
      }
    });
    for (Range& r : ranges) {
      if (!r.narrowing) continue;
      std::size_t bin = 0;
      while (r.below + r.counts[bin] <= rank) r.below += r.counts[bin++];
      const std::uint64_t lo = r.lo + (static_cast<std::uint64_t>(bin) << r.shift);
      const std::uint64_t span = (std::uint64_t{1} << r.shift) - 1;
      if (r.hi - lo > span) r.hi = lo + span;
      r.lo = lo;
      r.inside = r.counts[bin];
      r.counts = {};
    }
  }
  ForEachRow([&](const double* row) {
    for (std::size_t c = 0; c < columns_; ++c) {
      Range& r = ranges[c];
      const std::uint64_t key = Key(transform(c, row[c]));
      if (key < r.lo) {
        r.largest_below = std::max(r.largest_below, key);
      } else if (key <= r.hi && r.inside <= limit) {
        r.held.push_back(key);
      }
    }
  });
  at_rank.assign(columns_, 0.0);
  below_rank.assign(columns_, 0.0);
  for (std::size_t c = 0; c < columns_; ++c) {
    Range& r = ranges[c];
    const auto i = static_cast<std::ptrdiff_t>(rank - r.below);
    if (r.held.empty()) {
      // Every value left in the range is the one value of key lo.
      at_rank[c] = below_rank[c] = FromKey(r.lo);
    } else {
      std::nth_element(r.held.begin(), r.held.begin() + i, r.held.end());
      at_rank[c] = FromKey(r.held[static_cast<std::size_t>(i)]);
      if (i > 0) below_rank[c] = FromKey(*std::max_element(r.held.begin(), r.held.begin() + i));
    }
    if (i == 0 && rank > 0) below_rank[c] = FromKey(r.largest_below);
  }
}

std::vector<RobustFigures> RunColumns::Robust() {
  std::vector<RobustFigures> figures;
  if (file_ < 0 || runs_ == 0) {
    for (std::size_t c = 0; c < columns_; ++c) {
      std::vector<double> values;
      values.reserve(static_cast<std::size_t>(runs_));
      for (std::size_t i = c; i < rows_.size(); i += columns_) values.push_back(rows_[i]);
      figures.push_back(lab::Robust(std::move(values)));
    }
    return figures;
  }
  const std::int64_t n = runs_;
  std::vector<double> at, below, median(columns_), spread(columns_);
  Select(n / 2, [](std::size_t, double v) { return v; }, at, below);
  for (std::size_t c = 0; c < columns_; ++c) median[c] = Middle(n, below[c], at[c]);
  const auto deviation = [&](std::size_t c, double v) { return std::fabs(v - median[c]); };
  Select(n / 2, deviation, at, below);
  std::vector<double> threshold(columns_);
  for (std::size_t c = 0; c < columns_; ++c) {
    spread[c] = kMadToStd * Middle(n, below[c], at[c]);
    threshold[c] = kOutlierSpreads * spread[c];
  }
  std::vector<std::int64_t> beyond(columns_, 0);
  ForEachRow([&](const double* row) {
    for (std::size_t c = 0; c < columns_; ++c) beyond[c] += deviation(c, row[c]) > threshold[c];
  });
  for (std::size_t c = 0; c < columns_; ++c) {
    figures.push_back({median[c], spread[c], static_cast<int>(beyond[c])});
  }
  return figures;
}

}  // namespace sysid::lab
