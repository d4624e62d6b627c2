// File: up_down.h
//
// UpDownControl: a pair of arrow buttons beside an edit, its buddy. Each step
// takes the integer the buddy shows, moves it one up or down within the
// control's range and writes it back into the buddy as plain digits; the
// buddy itself still takes whatever is typed into it. With wrapping a step
// past one end of the range goes to the other end, without it the step stops
// at the end. With arrow keys the Up and Down keys typed in the buddy step
// the control too.

#ifndef SYSID_GUI_COMMON_UP_DOWN_H_
#define SYSID_GUI_COMMON_UP_DOWN_H_

#include <QWidget>

class QLineEdit;
class QToolButton;

namespace sysid::gui {

class UpDownControl : public QWidget {
 public:
  UpDownControl(bool wrap, bool arrow_keys, QWidget* parent = nullptr);

  // The edit whose integer the control steps; nullptr detaches it.
  void SetBuddy(QLineEdit* buddy);
  QLineEdit* buddy() const { return buddy_; }
  // The range lower .. upper (given either way round, it is the same range);
  // the position and the buddy stay as they are.
  void SetRange(int lower, int upper);
  int lower() const { return lower_; }
  int upper() const { return upper_; }
  // Moves to `position`, brought into the range, and writes it into the buddy.
  void SetPosition(int position);
  int position() const { return position_; }
  // One step up (+1) or down (-1) from the buddy's integer, as a click on an
  // arrow does. A buddy that shows no integer steps from the last position.
  void Step(int direction);

  QToolButton* up_button() const { return up_; }
  QToolButton* down_button() const { return down_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  int Clamped(int value) const;

  bool wrap_;
  bool arrow_keys_;
  QLineEdit* buddy_ = nullptr;
  QToolButton* up_;
  QToolButton* down_;
  int lower_ = 0;
  int upper_ = 100;
  int position_ = 0;
};

}  // namespace sysid::gui

#endif  // SYSID_GUI_COMMON_UP_DOWN_H_
