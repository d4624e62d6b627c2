#include "text_file.h"

#include <fstream>
#include <string>

#include "run_error.h"
#include "text.h"

namespace sysid {

bool WriteWholeFile(const std::filesystem::path& file, std::string_view contents) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  out.write(contents.data(), static_cast<std::streamsize>(contents.size()));
  out.close();
  return static_cast<bool>(out);
}

void WriteTextFile(const std::filesystem::path& dir, std::string_view utf8_name,
                   std::string_view contents) {
  std::ofstream out(OutputPath(dir, utf8_name), std::ios::binary | std::ios::trunc);
  if (!out) throw RunError(std::string(utf8_name) + ": cannot create the file");
  out.write(contents.data(), static_cast<std::streamsize>(contents.size()));
  out.close();
  if (!out) throw RunError(std::string(utf8_name) + ": could not be written completely");
}

}  // namespace sysid
