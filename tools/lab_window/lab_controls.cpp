/*
 * Builds the input control for one flag and keeps its widget, text value and allowed range in
 * step. MakeFlagControl chooses by the kind of the flag's check: single values and lists are made
 * of value boxes, a seed is a line edit. Values enter and leave as text, and edits are reported
 * through the changed callback. A range end tied to another flag starts wide open and is narrowed
 * when FollowRange brings a lookup for that flag's value.
 */
#include "lab_controls.h"

#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QLocale>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QValidator>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>
#include <array>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <vector>

namespace sysid::lab_window {
namespace {

// A whole-number range this long or shorter has a slider beside its spin box.
constexpr double kLongestWholeSlide = 10000;
// A number's slider steps through its range in this many steps, where the
// range is at most 1 long.
constexpr int kNumberSlideSteps = 1000;
// Also sets how far a value stays from an open low end: 10^-6.
constexpr int kNumberDecimals = 6;

// to_chars without a precision gives the shortest text that reads back as the same double, with a
// point whatever the locale. That takes at most 24 characters, so the buffer suffices.
std::string Shortest(double value) {
  std::array<char, 32> text;
  const auto end = std::to_chars(text.data(), text.data() + text.size(), value).ptr;
  return std::string(text.data(), end);
}

// An end of a flag's range, where it follows another flag that one's value
// (open until the control follows it).
double End(const RangeEnd& end, const FlagValue& value) {
  // With a flag named, the end's own value is an offset: "--samples - 1" at 1000 samples gives
  // 1000 + (-1) = 999.
  if (end.flag.empty()) return end.value;
  return value ? value(end.flag) + end.value : static_cast<double>(INT_MAX);
}

// Converting a double outside int's range is undefined, so it is clamped first. NaN would pass
// through the clamp and is handled before it. Fractions are cut towards zero.
int ToInt(double value) {
  if (std::isnan(value)) return 0;
  return static_cast<int>(std::clamp(value, static_cast<double>(INT_MIN), static_cast<double>(INT_MAX)));
}

// One value of a flag: a spin box, and a slider where the range allows.
class ValueBox {
 public:
  virtual ~ValueBox() = default;
  QWidget* widget() { return &row_; }
  virtual std::string Text() const = 0;
  virtual bool SetText(const std::string& text) = 0;
  virtual void SetRange(double low, double high) = 0;

 protected:
  // A member, not a heap object: a Qt parent deletes its children, so the box must be destroyed
  // before the widget that its row is placed in.
  QWidget row_;
};

// The spin box holds the value and the slider mirrors it. Dragging sets the spin box, whose signal
// then reports the change, so both ways of editing share one path to the callback.
class WholeBox : public ValueBox {
 public:
  WholeBox(double low, double high, bool slide, const std::function<void()>& changed) {
    auto* layout = new QHBoxLayout(&row_);
    layout->setContentsMargins(0, 0, 0, 0);
    spin_ = new QSpinBox;
    // Without this, typing 250 would report 2 and 25 on the way.
    spin_->setKeyboardTracking(false);
    spin_->setMinimumWidth(110);
    if (slide) {
      slider_ = new QSlider(Qt::Horizontal);
      layout->addWidget(slider_, 1);
      QObject::connect(slider_, &QSlider::valueChanged, spin_, &QSpinBox::setValue);
    }
    layout->addWidget(spin_);
    // Set before the spin box is connected, so that fitting the starting value into the range
    // reports no change.
    SetRange(low, high);
    QObject::connect(spin_, &QSpinBox::valueChanged, &row_, [this, changed](int value) {
      if (slider_ != nullptr) {
        const QSignalBlocker quiet(slider_);
        slider_->setValue(value);
      }
      changed();
    });
  }
  std::string Text() const override { return std::to_string(spin_->value()); }
  bool SetText(const std::string& text) override {
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be a number: "12x" stops early and is refused.
    if (ec != std::errc() || end != text.data() + text.size()) return false;
    // The spin box holds the value to its range. With a range of 2 to 999, "5000" shows 999 and
    // the comparison below returns false.
    spin_->setValue(value);
    return spin_->value() == value;
  }
  // The spin box goes first: a narrower range may pull its value in, which reports a change. The
  // slider then copies the settled value, blocked so that its own clamping does not write back.
  void SetRange(double low, double high) override {
    spin_->setRange(ToInt(low), ToInt(high));
    if (slider_ != nullptr) {
      const QSignalBlocker quiet(slider_);
      slider_->setRange(ToInt(low), ToInt(high));
      slider_->setValue(spin_->value());
    }
  }

 private:
  QSpinBox* spin_ = nullptr;
  QSlider* slider_ = nullptr;
};

// A number shown as it is typed and as the flag takes it: "0.1", not
// "0.100000".
class NumberSpin : public QDoubleSpinBox {
 public:
  QString textFromValue(double value) const override { return QString::fromStdString(Shortest(value)); }
};

// The slider counts steps from 0 to 1000 between the ends given at construction, while the spin
// box holds the exact value.
class NumberBox : public ValueBox {
 public:
  NumberBox(double low, double high, bool open_low, const std::function<void()>& changed)
      : low_(low), high_(high), open_low_(open_low) {
    auto* layout = new QHBoxLayout(&row_);
    layout->setContentsMargins(0, 0, 0, 0);
    spin_ = new NumberSpin;
    // Typed and shown as the lab takes numbers: "0.99", whatever the locale.
    spin_->setLocale(QLocale::c());
    spin_->setKeyboardTracking(false);
    spin_->setDecimals(kNumberDecimals);
    spin_->setMinimumWidth(110);
    if (high - low <= 1) {
      slider_ = new QSlider(Qt::Horizontal);
      // Step 0 would be the low end itself, which an open range excludes.
      slider_->setRange(open_low ? 1 : 0, kNumberSlideSteps);
      layout->addWidget(slider_, 1);
      QObject::connect(slider_, &QSlider::valueChanged, spin_, [this](int step) {
        // From 0 to 1, step 990 gives 0.99.
        spin_->setValue(low_ + (high_ - low_) * step / kNumberSlideSteps);
      });
    }
    layout->addWidget(spin_);
    SetRange(low, high);
    QObject::connect(spin_, &QDoubleSpinBox::valueChanged, &row_, [this, changed](double) {
      FollowSlider();
      changed();
    });
  }
  std::string Text() const override { return Shortest(spin_->value()); }
  bool SetText(const std::string& text) override {
    double value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars also reads "inf" and "nan", which are refused here.
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return false;
    // The value may be rounded to six decimals or held to the range, so true says just that the
    // text was a finite number.
    spin_->setValue(value);
    return true;
  }
  void SetRange(double low, double high) override {
    // An open end: the smallest step inside it.
    const double step = std::pow(10.0, -kNumberDecimals);
    // An open low end of 0 becomes 0.000001; the high end is always included.
    spin_->setRange(open_low_ ? low + step : low, high);
    spin_->setSingleStep(high - low <= 1 ? 0.01 : 0.1);
    FollowSlider();
  }

 private:
  void FollowSlider() {
    if (slider_ == nullptr) return;
    // A slider step is coarser than the spin box. Typing 0.98765 in a range from 0 to 1 puts the
    // slider at 988, and unblocked it would write 0.988 back over the typed value.
    const QSignalBlocker quiet(slider_);
    slider_->setValue(static_cast<int>(std::lround((spin_->value() - low_) / (high_ - low_) * kNumberSlideSteps)));
  }
  double low_, high_;
  bool open_low_;
  QDoubleSpinBox* spin_ = nullptr;
  QSlider* slider_ = nullptr;
};

// The value boxes that a check's values take.
std::unique_ptr<ValueBox> MakeBox(const FlagCheck& check, const std::function<void()>& changed) {
  // With no lookup yet, an end that follows a flag comes out as INT_MAX.
  const double low = End(check.low, nullptr);
  const double high = End(check.high, nullptr);
  switch (check.kind) {
    case FlagKind::kWholeNumber:
    case FlagKind::kWholeNumbers:
      // An end that follows a flag is taken up by FollowRange (a window
      // shorter than the record: short enough to slide through); until then
      // the box spans what the fixed end allows.
      return std::make_unique<WholeBox>(
          low, high, !check.high.flag.empty() || high - low <= kLongestWholeSlide, changed);
    // Reached for the number kinds alone, since MakeFlagControl gives a seed a control without
    // value boxes.
    default:
      return std::make_unique<NumberBox>(low, high, check.open_low, changed);
  }
}

// A flag of one value.
class SingleControl : public FlagControl {
 public:
  SingleControl(const FlagRow& row, const std::function<void()>& changed)
      : row_(row), box_(MakeBox(row.check, changed)) {}
  QWidget* widget() override { return box_->widget(); }
  std::string Text() const override { return box_->Text(); }
  bool SetText(const std::string& text) override { return box_->SetText(text); }
  void FollowRange(const FlagValue& value) override {
    box_->SetRange(End(row_.check.low, value), End(row_.check.high, value));
  }

 private:
  // A reference into the caller's table of flags, which must outlive the control.
  const FlagRow& row_;
  std::unique_ptr<ValueBox> box_;
};

// A flag of a list of values: a column of boxes, one added or the last
// removed by the buttons below them.
class ListControl : public FlagControl {
 public:
  // Starts without boxes; MakeFlagControl fills it through SetText before handing it out. From
  // then on there is at least one box, which the add button relies on when it copies the last
  // value.
  ListControl(const FlagRow& row, std::function<void()> changed)
      : row_(row), changed_(std::move(changed)) {
    column_ = new QVBoxLayout(&widget_);
    column_->setContentsMargins(0, 0, 0, 0);
    auto* buttons = new QHBoxLayout;
    add_ = new QPushButton("+");
    remove_ = new QPushButton("−");
    add_->setToolTip("another value");
    remove_->setToolTip("the last value removed");
    buttons->addWidget(add_);
    buttons->addWidget(remove_);
    buttons->addStretch(1);
    column_->addLayout(buttons);
    QObject::connect(add_, &QPushButton::clicked, &widget_, [this] {
      const std::string last = boxes_.back()->Text();
      AddBox(last);
      changed_();
    });
    QObject::connect(remove_, &QPushButton::clicked, &widget_, [this] {
      RemoveLast();
      // Removing a box emits no value signal, so the change is reported here.
      changed_();
    });
  }
  QWidget* widget() override { return &widget_; }
  std::string Text() const override {
    std::string text;
    for (const auto& box : boxes_) text += (text.empty() ? "" : ",") + box->Text();
    return text;
  }
  bool SetText(const std::string& text) override {
    std::vector<std::string> values;
    std::size_t from = 0;
    // Splits at the commas and keeps empty pieces: "50," gives "50" and "". Even an empty text
    // gives one piece, so the list never ends up without a box.
    while (true) {
      const std::size_t comma = text.find(',', from);
      values.push_back(text.substr(from, comma == std::string::npos ? std::string::npos : comma - from));
      if (comma == std::string::npos) break;
      from = comma + 1;
    }
    while (boxes_.size() > values.size()) RemoveLast();
    bool all = true;
    for (std::size_t i = 0; i < values.size(); ++i) {
      if (i < boxes_.size()) {
        // SetText stands before the && so that the remaining boxes are still set after one has
        // failed.
        all = boxes_[i]->SetText(values[i]) && all;
      } else {
        all = AddBox(values[i]) && all;
      }
    }
    return all;
  }
  void FollowRange(const FlagValue& value) override {
    // Kept for boxes added later, which need the same range.
    value_ = value;
    for (const auto& box : boxes_) SetBoxRange(*box);
  }

 private:
  bool AddBox(const std::string& text) {
    boxes_.push_back(MakeBox(row_.check, changed_));
    // The range comes before the text, so that the value is held to the current ends and not to
    // the open ones.
    SetBoxRange(*boxes_.back());
    // The buttons' row stays last: a third box goes in at index 2 and pushes the buttons to index
    // 3.
    column_->insertWidget(static_cast<int>(boxes_.size()) - 1, boxes_.back()->widget());
    remove_->setEnabled(boxes_.size() > 1);
    // On false the box stays in the list with the value it has.
    return boxes_.back()->SetText(text);
  }
  void RemoveLast() {
    if (boxes_.size() <= 1) return;
    // Destroying the box deletes its row widget, which also takes it out of the column.
    boxes_.pop_back();
    remove_->setEnabled(boxes_.size() > 1);
  }
  void SetBoxRange(ValueBox& box) {
    box.SetRange(End(row_.check.low, value_), End(row_.check.high, value_));
  }

  const FlagRow& row_;
  std::function<void()> changed_;
  FlagValue value_;
  QWidget widget_;
  QVBoxLayout* column_ = nullptr;
  QPushButton* add_ = nullptr;
  QPushButton* remove_ = nullptr;
  // Declared after widget_ so that it is destroyed first. The rows are children of widget_, which
  // would otherwise delete widgets that the boxes own.
  std::vector<std::unique_ptr<ValueBox>> boxes_;
};

// A seed: the digits of a whole number from 0 to 2^64 - 1.
class SeedValidator : public QValidator {
 public:
  State validate(QString& input, int&) const override {
    // Lets the edit be emptied while a new seed is typed.
    if (input.isEmpty()) return Intermediate;
    const std::string text = input.toStdString();
    std::uint64_t value = 0;
    // Reading into an unsigned type refuses a minus sign, and 18446744073709551616, which is 2^64,
    // is refused as out of range.
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size() ? Acceptable : Invalid;
  }
};

// The value given out is the last accepted text, not what stands in the edit, so a half-typed seed
// is never read.
class SeedControl : public FlagControl {
 public:
  explicit SeedControl(std::function<void()> changed) : changed_(std::move(changed)) {
    edit_.setValidator(&validator_);
    QObject::connect(&edit_, &QLineEdit::editingFinished, &edit_, [this] {
      Show(edit_.text().toStdString());
    });
  }
  QWidget* widget() override { return &edit_; }
  std::string Text() const override { return shown_; }
  bool SetText(const std::string& text) override {
    QString input = QString::fromStdString(text);
    int position = 0;
    if (validator_.validate(input, position) != QValidator::Acceptable) return false;
    edit_.setText(input);
    // Setting the text from code does not emit editingFinished, so the new value is taken over
    // here.
    Show(text);
    return true;
  }
  void FollowRange(const FlagValue&) override {}

 private:
  void Show(const std::string& text) {
    // Finishing an edit without a change, as when the focus just leaves, must not report one.
    if (text == shown_) return;
    shown_ = text;
    changed_();
  }
  std::function<void()> changed_;
  SeedValidator validator_;
  // Declared after the validator it points to, so the edit is destroyed first.
  QLineEdit edit_;
  std::string shown_;
};

}  // namespace

bool HasControl(const FlagRow& row) { return row.name != "out" && row.name != "threads"; }

std::unique_ptr<FlagControl> MakeFlagControl(const FlagRow& row, std::function<void()> changed) {
  std::unique_ptr<FlagControl> control;
  switch (row.check.kind) {
    case FlagKind::kWholeNumber:
    case FlagKind::kNumber:
      control = std::make_unique<SingleControl>(row, changed);
      break;
    case FlagKind::kWholeNumbers:
    case FlagKind::kNumbers:
      control = std::make_unique<ListControl>(row, changed);
      break;
    case FlagKind::kSeed:
      control = std::make_unique<SeedControl>(changed);
      break;
    default:
      // Other kinds have no control, so the caller must be ready for null.
      return nullptr;
  }
  control->widget()->setObjectName(QString::fromStdString(row.name));
  control->widget()->setToolTip(QString::fromStdString(row.help));
  // Showing the default may already call changed, before the caller holds the control.
  control->SetText(row.fallback);
  return control;
}

}  // namespace sysid::lab_window
