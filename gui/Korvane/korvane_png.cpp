#include "korvane_png.h"

namespace sysid {

// The chart control is not part of this build yet.
bool KorvanePngAvailable() { return false; }

std::string WriteKorvanePng(const KorvaneResult&, const std::filesystem::path&) {
  return "--png is not available in this build";
}

}  // namespace sysid
