// File: count_histogram.h
//
// The exact median of whole-number counts (samples until an estimate is
// tracked), taken from a histogram that grows with the largest count, not
// with the number of values: a value "never" (-1) counts as +infinity.

#ifndef SYSID_TOOLS_LAB_COUNT_HISTOGRAM_H_
#define SYSID_TOOLS_LAB_COUNT_HISTOGRAM_H_

#include <cstdint>
#include <limits>
#include <vector>

namespace sysid::lab {

class CountHistogram {
 public:
  // A count of 0 or more, or -1 for never.
  void Add(int count) {
    ++total_;
    if (count < 0) {
      ++never_;
      return;
    }
    if (static_cast<std::size_t>(count) >= counts_.size()) counts_.resize(count + 1, 0);
    ++counts_[count];
  }

  std::int64_t never() const { return never_; }

  // The median of the values added, as of the values sorted: the middle one,
  // or the mean of the middle two; NaN when there are none.
  double Median() const {
    if (total_ == 0) return std::numeric_limits<double>::quiet_NaN();
    if (total_ % 2 == 1) return Value(total_ / 2);
    return (Value(total_ / 2 - 1) + Value(total_ / 2)) / 2;
  }

 private:
  // The k-th smallest value (from 0).
  double Value(std::int64_t k) const {
    for (std::size_t c = 0; c < counts_.size(); ++c) {
      if (k < counts_[c]) return static_cast<double>(c);
      k -= counts_[c];
    }
    return std::numeric_limits<double>::infinity();
  }

  std::vector<std::int64_t> counts_;
  std::int64_t never_ = 0;
  std::int64_t total_ = 0;
};

}  // namespace sysid::lab

#endif  // SYSID_TOOLS_LAB_COUNT_HISTOGRAM_H_
