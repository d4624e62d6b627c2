/*
 * Compares pictures of dialogs by their pixels. ResultAreaScreenshot hides the controls outside
 * the result area for the length of one grab, and InkDifference then compares that grab with a
 * stored picture while ignoring differences between light pixels. An empty string means agreement,
 * so a test can print any other result as its failure message.
 */
#include "testing/screenshot.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include <QGroupBox>
#include <QLabel>

#include "render.h"
#include "text.h"

namespace sysid::gui::testing {

bool HasColour(const QImage& image, const QRect& rect, QRgb colour) {
  // Clipping keeps pixel() within the image; a rectangle wholly outside leaves nothing to scan and
  // gives false.
  const QRect inside = rect & image.rect();
  for (int y = inside.top(); y <= inside.bottom(); ++y) {
    for (int x = inside.left(); x <= inside.right(); ++x) {
      if (image.pixel(x, y) == colour) return true;
    }
  }
  return false;
}

namespace {

// Whether `widget` shows the text of a control that the template marks as a
// caption of the results.
bool IsResultCaption(const QWidget& widget, const DialogTemplate& dialog_template) {
  QString text;
  if (const auto* label = qobject_cast<const QLabel*>(&widget)) text = label->text();
  if (const auto* box = qobject_cast<const QGroupBox*>(&widget)) text = box->title();
  if (text.isEmpty()) return false;
  for (const ControlTemplate& control : dialog_template.controls) {
    if ((control.flags & kResultCaption) && text == QString::fromUtf8(control.text)) return true;
  }
  return false;
}

// Below this grey level a pixel is ink.
constexpr int kInkGrey = 0xc0;

// qGray weighs the channels: pure red gives 87 and is ink, pure yellow gives 215 and is not.
bool IsInk(QRgb pixel) { return qGray(pixel) < kInkGrey; }

}  // namespace

QImage ResultAreaScreenshot(Dialog& dialog, const DialogTemplate& dialog_template,
                            const ResultArea& area) {
  std::vector<QWidget*> shown;
  for (int id : area.panes) shown.push_back(dialog.Control(id));
  shown.push_back(dialog.Control(area.chart));
  std::vector<QWidget*> hidden;
  for (QWidget* child : dialog.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    // Controls already hidden are passed over, so the restoring loop below does not show them.
    // Only direct children are looked at, since hiding one hides whatever is inside it.
    if (child->isHidden() || std::find(shown.begin(), shown.end(), child) != shown.end() ||
        IsResultCaption(*child, dialog_template)) {
      continue;
    }
    child->hide();
    hidden.push_back(child);
  }
  // The grab has to fall between hiding and showing again.
  QImage image = dialog.grab().toImage().convertToFormat(QImage::Format_RGB32);
  for (QWidget* child : hidden) child->show();
  return image;
}

std::string InkDifference(const QImage& a, const QImage& b) {
  if (a.size() != b.size()) {
    return StrFormat("the sizes differ: %dx%d and %dx%d", a.width(), a.height(), b.width(),
                     b.height());
  }
  // One common format makes the pixel values comparable, whatever format a loaded file arrives in.
  const QImage first = a.convertToFormat(QImage::Format_RGB32);
  const QImage second = b.convertToFormat(QImage::Format_RGB32);
  QRect differing;
  int count = 0;
  for (int y = 0; y < first.height(); ++y) {
    for (int x = 0; x < first.width(); ++x) {
      const QRgb p = first.pixel(x, y);
      const QRgb q = second.pixel(x, y);
      // One dark pixel of the pair is enough, so ink that is missing from either image counts.
      if (p != q && (IsInk(p) || IsInk(q))) {
        ++count;
        // Grows the bounding box: differences at (2,3) and (5,4) are reported as "2 pixels differ
        // within 2,3 4x2".
        differing |= QRect(x, y, 1, 1);
      }
    }
  }
  if (count == 0) return "";
  return StrFormat("%d pixels differ within %d,%d %dx%d", count, differing.x(), differing.y(),
                   differing.width(), differing.height());
}

std::string PictureDiffersFromDialog(const std::filesystem::path& picture, Dialog& dialog,
                                     const DialogTemplate& dialog_template,
                                     const ResultArea& area) {
  const QImage image(QString::fromStdString(picture.string()));
  // An unreadable file returns before any control of the dialog is hidden.
  if (image.isNull()) return picture.string() + ": not a picture";
  return InkDifference(image, ResultAreaScreenshot(dialog, dialog_template, area));
}

bool KeepScreenshotIfAsked(const QImage& image, const char* file_name) {
  const char* folder = std::getenv("SYSID_SCREENSHOT_DIR");
  if (folder == nullptr || *folder == '\0') return true;
  return SavePng(image, std::filesystem::path(folder) / file_name);
}

}  // namespace sysid::gui::testing
