#include "lumisk_png.h"

namespace sysid {

// This build has no chart control yet.
bool RunPictureAvailable() { return false; }

std::string WriteRunPicture(const PaneTexts&, const std::vector<int>&, int,
                            const std::filesystem::path& file) {
  return file.string() + ": --png is not available in this build";
}

}  // namespace sysid
