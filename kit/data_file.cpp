/*
 * Turns a row-major matrix into text in memory and then hands the whole text to WriteWholeFile, so
 * formatting can be checked without touching the disk.
 */
#include "data_file.h"

#include "text.h"
#include "text_file.h"

namespace sysid {

std::string FormatDataFile(const double* matrix, int rows, int cols, DataFileFormat format) {
  std::string text;
  for (int i = 0; i < rows; ++i) {
    for (int j = 0; j < cols; ++j) {
      const double value = matrix[i * cols + j];
      switch (format) {
        case DataFileFormat::kSignAligned:
          // The blank takes the place of a minus sign, so digits line up: 1.5 gives "
          // 1.500000000000  " and -2.25 gives "-2.250000000000  ".
          StrAppendFormat(text, value >= 0 ? " %6.12f  " : "%6.12f  ", value);
          break;
        case DataFileFormat::kFixedWidth:
          StrAppendFormat(text, "%12.6f  ", value);
          break;
      }
    }
    text += '\n';
  }
  return text;
}

bool WriteDataFile(const std::filesystem::path& dir, std::string_view base_name,
                   const double* matrix, int rows, int cols, DataFileFormat format) {
  const std::filesystem::path file = OutputPath(dir, std::string(base_name) + ".txt");
  return WriteWholeFile(file, FormatDataFile(matrix, rows, cols, format));
}

}  // namespace sysid
