/*
 * Steps an integer held as text in a separate edit. Arrow clicks and, if enabled, the buddy's Up
 * and Down keys meet in Step, which reads the buddy, moves by one and writes back through
 * SetPosition. The buddy's text takes precedence over `position_`, which serves when no integer
 * can be read.
 */
#include "up_down.h"

#include <algorithm>
#include <optional>

#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>

#include "typed_number.h"

namespace sysid::gui {
namespace {

QToolButton* ArrowButton(Qt::ArrowType arrow, QWidget* parent) {
  auto* button = new QToolButton(parent);
  button->setArrowType(arrow);
  button->setFocusPolicy(Qt::NoFocus);  // the keys stay with the buddy
  button->setAutoRepeat(true);          // held down, it keeps stepping
  return button;
}

}  // namespace

UpDownControl::UpDownControl(bool wrap, bool arrow_keys, QWidget* parent)
    : QWidget(parent),
      wrap_(wrap),
      arrow_keys_(arrow_keys),
      up_(ArrowButton(Qt::UpArrow, this)),
      down_(ArrowButton(Qt::DownArrow, this)) {
  connect(up_, &QToolButton::clicked, this, [this] { Step(+1); });
  connect(down_, &QToolButton::clicked, this, [this] { Step(-1); });
}

void UpDownControl::SetBuddy(QLineEdit* buddy) {
  // Without this the former buddy's keys would go on stepping the control.
  if (buddy_ != nullptr) buddy_->removeEventFilter(this);
  buddy_ = buddy;
  if (buddy_ != nullptr && arrow_keys_) buddy_->installEventFilter(this);
}

void UpDownControl::SetRange(int lower, int upper) {
  lower_ = lower;
  upper_ = upper;
}

int UpDownControl::Clamped(int value) const {
  // std::clamp needs its bounds in order, and the range may have been given as 5 .. 1.
  return std::clamp(value, std::min(lower_, upper_), std::max(lower_, upper_));
}

void UpDownControl::SetPosition(int position) {
  position_ = Clamped(position);
  if (buddy_ != nullptr) buddy_->setText(IntegerText(position_));
}

void UpDownControl::Step(int direction) {
  std::optional<int> shown;
  if (buddy_ != nullptr) shown = TypedInteger(buddy_->text());
  // Clamping comes before the step: in 1 .. 13 with wrapping, "900" stepped up starts at 13,
  // reaches 14 and goes to 1.
  const int from = Clamped(shown.value_or(position_));
  const int low = std::min(lower_, upper_);
  const int high = std::max(lower_, upper_);
  int to = from + direction;
  if (to > high) to = wrap_ ? low : high;
  if (to < low) to = wrap_ ? high : low;
  SetPosition(to);
}

bool UpDownControl::eventFilter(QObject* watched, QEvent* event) {
  if (watched == buddy_ && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down) {
      Step(key->key() == Qt::Key_Up ? +1 : -1);
      // Returning true consumes the key, so the edit does not act on it as well.
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void UpDownControl::resizeEvent(QResizeEvent* /*event*/) {
  // The lower button takes the odd pixel: a height of 31 splits into 15 and 16.
  const int half = height() / 2;
  up_->setGeometry(0, 0, width(), half);
  down_->setGeometry(0, half, width(), height() - half);
}

}  // namespace sysid::gui
