/*
 * Builds the about box from a fixed table of controls and runs it modally. The table leaves the
 * text empty; RunAboutBox fills in the caller's caption and text before the box is shown.
 */
#include "about_box.h"

#include <QLabel>
#include <QString>

#include "modal.h"

namespace sysid::gui {
namespace {

constexpr int kAboutTextId = 1000;

constexpr ControlTemplate kAboutControls[] = {
    {kNoId, ControlKind::kIcon, "", {11, 17, 21, 20}},
    {kAboutTextId, ControlKind::kLabel, "", {40, 10, 119, 8}},
    {kOkId, ControlKind::kPushButton, "确定", {178, 7, 50, 14}, kDefaultButton},
};

}  // namespace

void RunAboutBox(QWidget& owner, const AboutText& about) {
  Dialog box({"", {235, 55}, kAboutControls}, &owner);
  box.setWindowTitle(QString::fromStdString(about.caption));
  box.Bind<QLabel>(kAboutTextId).setText(QString::fromStdString(about.text));
  RunModal(box);
}

}  // namespace sysid::gui
