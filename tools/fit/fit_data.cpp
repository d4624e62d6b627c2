/*
 * Reads a text record as a stream of (u, y) pairs, one pair for each successful Next. OpenRecord
 * picks a reader: one takes two columns of a table and settles header, width and columns while it
 * opens, the other draws one number in turn from each of two signal files. Both parse through
 * ParseView, so they accept the same numbers, and bad data is thrown as a RunError from opening or
 * from Next. CheckRecord and ReadSamples each open a reader of their own, so each starts again at
 * the beginning of the record and shares no position with another reading.
 */
#include "fit_data.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <string_view>
#include <utility>

#include "command_line.h"
#include "run_error.h"

namespace sysid::fit {
namespace {

// A field of a line: its text, trimmed, and the column it starts at (from 1).
struct Field {
  // A view into the line that was split: it is valid only until the next getline overwrites that
  // buffer.
  std::string_view text;
  int column;
};

// The carriage return counts as blank, so files with CRLF line ends read the same as those with
// LF.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

// The fields of a line: split at each comma or semicolon where it holds one
// (an empty field between two is kept), else at every run of white space.
void SplitFields(std::string_view line, std::vector<Field>& fields) {
  fields.clear();
  // One separator anywhere decides for the whole line: "1 2,3" has two fields, "1 2" and "3", and
  // the first is then not a number.
  const bool separated = line.find_first_of(",;") != std::string_view::npos;
  std::size_t i = 0;
  if (separated) {
    while (true) {
      std::size_t end = line.find_first_of(",;", i);
      if (end == std::string_view::npos) end = line.size();
      std::size_t a = i, b = end;
      while (a < b && IsBlank(line[a])) ++a;
      while (b > a && IsBlank(line[b - 1])) --b;
      fields.push_back({line.substr(a, b - a), static_cast<int>(a) + 1});
      // Tested after the push, so a separator at the end of the line leaves one more, empty field:
      // "1,2," has three fields.
      if (end == line.size()) break;
      i = end + 1;
    }
    return;
  }
  while (i < line.size()) {
    while (i < line.size() && IsBlank(line[i])) ++i;
    // Blanks at the end of the line must not add an empty field.
    if (i == line.size()) break;
    std::size_t end = i;
    while (end < line.size() && !IsBlank(line[end])) ++end;
    fields.push_back({line.substr(i, end - i), static_cast<int>(i) + 1});
    i = end;
  }
}

// from_chars ignores the locale but takes no leading plus, so one is removed first, unless another
// sign follows: "+4" is 4, "+-4" is refused. The whole token must be used up ("1.5x" fails), and
// "inf" and "nan", which from_chars accepts, are refused as not finite. The target is written only
// on success.
bool ParseView(std::string_view token, double* value) {
  if (token.size() > 1 && token.front() == '+' && token[1] != '-' && token[1] != '+') token.remove_prefix(1);
  double parsed = 0.0;
  const auto [end, error] = std::from_chars(token.data(), token.data() + token.size(), parsed);
  if (error != std::errc() || end != token.data() + token.size() || !std::isfinite(parsed)) return false;
  *value = parsed;
  return true;
}

// The line is a comment or holds nothing.
bool Skipped(std::string_view line) {
  std::size_t i = 0;
  while (i < line.size() && IsBlank(line[i])) ++i;
  return i == line.size() || line[i] == '#';
}

std::string Unquoted(std::string_view name) {
  if (name.size() >= 2 && (name.front() == '"' || name.front() == '\'') && name.back() == name.front()) {
    name = name.substr(1, name.size() - 2);
  }
  return std::string(name);
}

// An empty text is not a number here, and neither is one with a sign; Column then looks it up as a
// name.
bool AllDigits(const std::string& text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Columns count from 1, so 0 stands for "no column" and leaves only file and line.
std::string Location(const std::string& file, int line, int column = 0) {
  std::string where = file + ":" + std::to_string(line);
  if (column > 0) where += ":" + std::to_string(column);
  return where;
}

std::string NotANumber(std::string_view token) {
  return QuotedValue(token) + " is not a number";
}

// A table: the two chosen columns of every line after the header.
class TableReader : public SampleReader {
 public:
  // Opening reads as far as the first line that is neither blank nor a comment. That line fixes
  // the width the later lines must have, and is either the header or the first sample.
  TableReader(const std::filesystem::path& path, const std::string& input, const std::string& output)
      : name_(path.string()), in_(path) {
    if (!in_) throw RunError(name_ + ": cannot be opened");
    // The first line that holds anything: a header when a field is not a number.
    while (std::getline(in_, text_)) {
      ++line_;
      if (Skipped(text_)) continue;
      SplitFields(text_, fields_);
      width_ = static_cast<int>(fields_.size());
      double value;
      // One field that is not a number makes the line a header: "t,1,2" is one, "0,1,2" is a
      // sample.
      for (const Field& f : fields_) {
        if (!ParseView(f.text, &value)) header_ = true;
      }
      break;
    }
    if (width_ == 0) throw RunError(name_ + ": holds no samples");
    std::vector<std::string> names;
    if (header_) {
      for (const Field& f : fields_) names.push_back(Unquoted(f.text));
      header_line_ = line_;
    } else {
      // The line is a sample and already split in fields_; without this mark the first Next would
      // read on and lose it.
      pending_ = true;
    }
    // The choices are resolved here, once width and names are known, so a wrong column fails on
    // opening and not in the middle of a reading.
    input_ = Column(input, "--input", names);
    output_ = Column(output, "--output", names);
    input_name_ = header_ ? names[input_] : "column " + std::to_string(input_ + 1);
    output_name_ = header_ ? names[output_] : "column " + std::to_string(output_ + 1);
  }

  bool Next(double& u, double& y) override {
    while (true) {
      if (pending_) {
        pending_ = false;
      } else {
        if (!std::getline(in_, text_)) return false;
        ++line_;
        if (Skipped(text_)) continue;
        SplitFields(text_, fields_);
      }
      // The width is checked for the whole line, columns that are not used included. The column
      // reported is the one just past the end of the line.
      if (static_cast<int>(fields_.size()) != width_) {
        const int column = static_cast<int>(text_.size()) + 1;
        throw RunError(Location(name_, line_, column) + ": " + std::to_string(fields_.size()) +
                       (fields_.size() == 1 ? " value" : " values") + " where the " +
                       (header_ ? "header names " : "first line holds ") + std::to_string(width_) +
                       ": columns of different lengths");
      }
      // Only the two chosen fields are parsed; the other columns may hold text, such as a date.
      u = Value(input_, input_name_);
      y = Value(output_, output_name_);
      return true;
    }
  }

  std::string Where() const override { return Location(name_, line_); }
  int Line() const override { return line_; }
  std::string InputName() const override { return input_name_; }
  std::string OutputName() const override { return output_name_; }

 private:
  int Column(const std::string& chosen, const char* flag, const std::vector<std::string>& names) const {
    // Digits alone are a position, even where the header has a column of that name.
    if (AllDigits(chosen)) {
      // More than six digits are not converted but taken as 1000000, so stol cannot overflow and
      // throw an exception of its own.
      const long number = chosen.size() > 6 ? 1000000 : std::stol(chosen);
      if (number < 1 || number > width_) {
        throw RunError(Location(name_, header_ ? header_line_ : line_) + ": " + flag + " " + chosen +
                       " asks for column " + chosen + ", the line has " + std::to_string(width_));
      }
      return static_cast<int>(number) - 1;
    }
    if (!header_) {
      throw RunError(name_ + ": no header line, so " + flag + " " + QuotedValue(chosen) +
                     " names no column; give its number");
    }
    // The match is exact, upper and lower case apart, against the names without their quotes; of
    // two columns with the same name the first is taken.
    const auto found = std::find(names.begin(), names.end(), chosen);
    if (found == names.end()) {
      std::string list;
      for (const std::string& n : names) list += (list.empty() ? "" : ", ") + n;
      throw RunError(Location(name_, header_line_) + ": no column named " + QuotedValue(chosen) + " (" +
                     flag + "); the header names " + list);
    }
    return static_cast<int>(found - names.begin());
  }

  double Value(int index, const std::string& column_name) const {
    const Field& f = fields_[index];
    // Tested before parsing, so that a gap is reported as missing and not as a bad number. Only
    // lines split at commas or semicolons can have one.
    if (f.text.empty()) {
      throw RunError(Location(name_, line_, f.column) + ": missing value in " + column_name);
    }
    double value;
    if (!ParseView(f.text, &value)) {
      throw RunError(Location(name_, line_, f.column) + ": " + NotANumber(f.text) + " (" + column_name + ")");
    }
    return value;
  }

  std::string name_;
  std::ifstream in_;
  std::string text_;
  std::vector<Field> fields_;
  int line_ = 0, header_line_ = 0, width_ = 0;
  bool header_ = false, pending_ = false;
  int input_ = 0, output_ = 1;
  std::string input_name_, output_name_;
};

// The numbers of a signal file, one after another.
class NumberStream {
 public:
  explicit NumberStream(const std::filesystem::path& path) : name_(path.string()), in_(path) {
    if (!in_) throw RunError(name_ + ": cannot be opened");
  }

  // Line ends count as any other white space, so a line may hold one number, several or none.
  // There are no comments here: a '#' is reported as not a number.
  bool Next(double& value) {
    while (true) {
      while (pos_ < text_.size() && IsBlank(text_[pos_])) ++pos_;
      if (pos_ < text_.size()) break;
      if (!std::getline(in_, text_)) return false;
      ++line_;
      pos_ = 0;
    }
    std::size_t end = pos_;
    while (end < text_.size() && !IsBlank(text_[end])) ++end;
    const std::string_view token(text_.data() + pos_, end - pos_);
    column_ = static_cast<int>(pos_) + 1;
    pos_ = end;
    if (!ParseView(token, &value)) throw RunError(Location(name_, line_, column_) + ": " + NotANumber(token));
    ++count_;
    return true;
  }

  const std::string& name() const { return name_; }
  int line() const { return line_; }
  std::int64_t count() const { return count_; }

 private:
  std::string name_;
  std::ifstream in_;
  std::string text_;
  std::size_t pos_ = 0;
  int line_ = 0, column_ = 0;
  std::int64_t count_ = 0;
};

// The input and the output signal files side by side.
class SignalPairReader : public SampleReader {
 public:
  SignalPairReader(const std::filesystem::path& input, const std::filesystem::path& output)
      : u_(input), y_(output) {}

  bool Next(double& u, double& y) override {
    // Both files are read on each call, even when the first has ended; otherwise a longer output
    // file would go unnoticed. With 5 inputs and 3 outputs the fourth call finds a u but no y, and
    // the count of the ended file, 3, is the number of pairs used.
    const bool has_u = u_.Next(u);
    const bool has_y = y_.Next(y);
    if (has_u && has_y) return true;
    // As the suite's readers do, the longer file is read only as far as the
    // shorter one goes.
    if (has_u || has_y) {
      const NumberStream& ended = has_u ? y_ : u_;
      const NumberStream& other = has_u ? u_ : y_;
      note_ = other.name() + " holds more numbers than " + ended.name() + ": the first " +
              std::to_string(ended.count()) + " of each are used";
    }
    return false;
  }

  // The position is that of the output file; a bad number in the input file is reported by its own
  // NumberStream, with its own place.
  std::string Where() const override { return Location(y_.name(), y_.line()); }
  int Line() const override { return y_.line(); }
  std::string InputName() const override { return u_.name(); }
  std::string OutputName() const override { return y_.name(); }
  std::string Note() const override { return note_; }

 private:
  NumberStream u_, y_;
  std::string note_;
};

}  // namespace

std::string DataSource::Name() const { return IsTable() ? table.string() : output_file.string(); }

bool ParseNumber(const std::string& token, double* value) { return ParseView(token, value); }

std::unique_ptr<SampleReader> OpenRecord(const DataSource& source) {
  if (source.IsTable()) return std::make_unique<TableReader>(source.table, source.input, source.output);
  return std::make_unique<SignalPairReader>(source.input_file, source.output_file);
}

RecordShape CheckRecord(const DataSource& source) {
  const std::unique_ptr<SampleReader> reader = OpenRecord(source);
  RecordShape shape;
  double u = 0.0, y = 0.0;
  while (reader->Next(u, y)) {
    // The first sample sets both ends of the range; starting from 0 would put 0 into the range of
    // an input that runs from 5 to 7. A record without samples keeps 0 and 0.
    if (shape.samples == 0) {
      shape.input_min = shape.input_max = u;
    } else {
      shape.input_min = std::min(shape.input_min, u);
      shape.input_max = std::max(shape.input_max, u);
    }
    ++shape.samples;
    shape.last_line = reader->Line();
  }
  // Asked for only after the loop, because the signal-file reader learns of unequal lengths when
  // Next returns false.
  shape.note = reader->Note();
  shape.input_name = reader->InputName();
  shape.output_name = reader->OutputName();
  return shape;
}

void ReadSamples(const DataSource& source, std::int64_t first, std::int64_t count, std::vector<double>& u,
                 std::vector<double>& y) {
  const std::unique_ptr<SampleReader> reader = OpenRecord(source);
  double a = 0.0, b = 0.0;
  // The readers cannot jump ahead, so the samples before `first` are read, checked and dropped:
  // first = 700 with count = 300 reads 1000 pairs and appends 300.
  for (std::int64_t k = 0; k < first + count; ++k) {
    if (!reader->Next(a, b)) throw RunError(source.Name() + ": changed while it was read");
    if (k < first) continue;
    u.push_back(a);
    y.push_back(b);
  }
}

}  // namespace sysid::fit
