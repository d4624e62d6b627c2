// File: data_file.h
//
// The data-file writer of the dialog programs: a row-major matrix, one row a
// line, in the number format of the calling program.

#ifndef SYSID_KIT_DATA_FILE_H_
#define SYSID_KIT_DATA_FILE_H_

#include <filesystem>
#include <string>
#include <string_view>

namespace sysid {

// The number formats of the two dialog programs' data files.
enum class DataFileFormat {
  kSignAligned,  // Lumisk: " %6.12f  " for a value >= 0, "%6.12f  " when negative
  kFixedWidth,   // Korvane: "%12.6f  " for every value
};

// The text of a data file: `rows` lines of `cols` values of the row-major
// matrix, each line ending in "\n".
[[nodiscard]] std::string FormatDataFile(const double* matrix, int rows, int cols,
                                         DataFileFormat format);

// Writes the data file "<base_name>.txt" in `dir`. A file that cannot be
// created is skipped: nothing is written and nothing is said. Returns true
// when the file was written.
bool WriteDataFile(const std::filesystem::path& dir, std::string_view base_name,
                   const double* matrix, int rows, int cols, DataFileFormat format);

}  // namespace sysid

#endif  // SYSID_KIT_DATA_FILE_H_
