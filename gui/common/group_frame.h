// File: group_frame.h
//
// The group box of the dialogs, drawn as the templates' platform draws one:
// an etched frame, a shadow line with a light line beside it, on all four
// sides, its top running through the middle of the title, which interrupts
// it. The dialogs and the pictures of their result areas draw it alike.

#ifndef SYSID_GUI_COMMON_GROUP_FRAME_H_
#define SYSID_GUI_COMMON_GROUP_FRAME_H_

#include <QGroupBox>

class QPaintEvent;

namespace sysid::gui {

class GroupFrame : public QGroupBox {
 public:
  using QGroupBox::QGroupBox;

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace sysid::gui

#endif  // SYSID_GUI_COMMON_GROUP_FRAME_H_
