// File: json_writer.h
//
// A small writer of JSON text: objects, arrays, strings escaped (kit json_text), numbers with
// round-trip precision (%.17g), a number that is not finite as null. Members
// of an object stand one a line, indented; arrays stay on one line.

#ifndef SYSID_TOOLS_FIT_JSON_WRITER_H_
#define SYSID_TOOLS_FIT_JSON_WRITER_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace sysid::fit {

class JsonWriter {
 public:
  JsonWriter& BeginObject();
  JsonWriter& EndObject();
  JsonWriter& BeginArray();
  JsonWriter& EndArray();
  // The name of the next member of the object being written.
  JsonWriter& Key(std::string_view name);
  JsonWriter& String(std::string_view text);
  JsonWriter& Number(double value);
  JsonWriter& Integer(std::int64_t value);
  JsonWriter& Bool(bool value);
  JsonWriter& Numbers(const std::vector<double>& values);

  // The text, ending in a line end once every object and array is closed.
  [[nodiscard]] std::string Text() const;

 private:
  void BeforeValue();

  struct Level {
    bool object;
    bool empty = true;
  };
  std::string out_;
  std::vector<Level> levels_;
  bool after_key_ = false;
};

}  // namespace sysid::fit

#endif  // SYSID_TOOLS_FIT_JSON_WRITER_H_
