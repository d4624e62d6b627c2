/*
 * Builds JSON text in one string as the calls come in, with a stack of open objects and arrays
 * that decides on commas and indentation. Each value first passes through BeforeValue, while Key
 * writes its own separator and marks that a value is due. Calls must nest properly, and Key needs
 * an open object, since the top of the stack is read unchecked.
 */
#include "json_writer.h"

#include <cmath>
#include <cstdio>

#include "json_text.h"

namespace sysid::fit {

void JsonWriter::BeforeValue() {
  // Key has already placed the comma, so a member's value adds none; the comma below serves array
  // elements, as in "[1e-300, -2.5]".
  if (after_key_) {
    after_key_ = false;
    return;
  }
  if (levels_.empty()) return;
  Level& level = levels_.back();
  if (!level.empty) out_ += ", ";
  level.empty = false;
}

JsonWriter& JsonWriter::BeginObject() {
  BeforeValue();
  out_ += "{";
  levels_.push_back({true});
  return *this;
}

JsonWriter& JsonWriter::EndObject() {
  const bool empty = levels_.back().empty;
  levels_.pop_back();
  // Indented after the pop, so the brace lines up with the outer level.
  if (!empty) out_ += "\n" + std::string(2 * levels_.size(), ' ');
  out_ += "}";
  return *this;
}

JsonWriter& JsonWriter::BeginArray() {
  BeforeValue();
  out_ += "[";
  levels_.push_back({false});
  return *this;
}

JsonWriter& JsonWriter::EndArray() {
  levels_.pop_back();
  out_ += "]";
  return *this;
}

JsonWriter& JsonWriter::Key(std::string_view name) {
  Level& level = levels_.back();
  if (!level.empty) out_ += ",";
  level.empty = false;
  out_ += "\n" + std::string(2 * levels_.size(), ' ') + JsonString(name) + ": ";
  after_key_ = true;
  return *this;
}

JsonWriter& JsonWriter::String(std::string_view text) {
  BeforeValue();
  out_ += JsonString(text);
  return *this;
}

JsonWriter& JsonWriter::Number(double value) {
  BeforeValue();
  // JSON has no spelling for NaN or infinity.
  if (!std::isfinite(value)) {
    out_ += "null";
    return *this;
  }
  char text[32];
  std::snprintf(text, sizeof text, "%.17g", value);
  out_ += text;
  return *this;
}

JsonWriter& JsonWriter::Integer(std::int64_t value) {
  BeforeValue();
  out_ += std::to_string(value);
  return *this;
}

JsonWriter& JsonWriter::Bool(bool value) {
  BeforeValue();
  out_ += value ? "true" : "false";
  return *this;
}

JsonWriter& JsonWriter::Numbers(const std::vector<double>& values) {
  BeginArray();
  for (double v : values) Number(v);
  return EndArray();
}

std::string JsonWriter::Text() const { return out_ + "\n"; }

}  // namespace sysid::fit
