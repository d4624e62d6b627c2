#include "testing/screenshot.h"

#include <cstdlib>
#include <filesystem>

#include "render.h"

namespace sysid::gui::testing {

bool HasColour(const QImage& image, const QRect& rect, QRgb colour) {
  const QRect inside = rect & image.rect();
  for (int y = inside.top(); y <= inside.bottom(); ++y) {
    for (int x = inside.left(); x <= inside.right(); ++x) {
      if (image.pixel(x, y) == colour) return true;
    }
  }
  return false;
}

bool KeepScreenshotIfAsked(const QImage& image, const char* file_name) {
  const char* folder = std::getenv("SYSID_SCREENSHOT_DIR");
  if (folder == nullptr || *folder == '\0') return true;
  return SavePng(image, std::filesystem::path(folder) / file_name);
}

}  // namespace sysid::gui::testing
