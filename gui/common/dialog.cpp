/*
 * Turns a dialog template into live Qt widgets and carries values, clicks and commands between
 * them and the program. The constructor creates the controls and keeps those with an id in a map;
 * binding looks them up there, and UpdateData walks the registered exchanges in order. A flag
 * raised during a transfer silences the click and text handlers, so writing a field into its edit
 * does not set off the reaction to typing. Menu entries and F1 meet in SystemCommand, and the
 * dialog ends through OnOK or OnCancel.
 */
#include "dialog.h"

#include <algorithm>
#include <optional>
#include <utility>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QRadioButton>
#include <QStringList>

#include "about_box.h"
#include "app_icon.h"
#include "group_frame.h"
#include "modal.h"
#include "static_graph.h"
#include "text.h"
#include "typed_number.h"
#include "up_down.h"

namespace sysid::gui {
namespace {

// The size of the application icon in the about box, in pixels.
constexpr int kIconPixels = 32;

QString Utf8(const char* text) { return QString::fromUtf8(text); }

// Sets `flag` for as long as the object lives.
class FlagScope {
 public:
  // Remembers the earlier value and puts it back at the end, also when a transfer throws, so a
  // scope nested in another does not clear the flag while the outer one still runs.
  explicit FlagScope(bool& flag) : flag_(flag), old_(flag) { flag_ = true; }
  ~FlagScope() { flag_ = old_; }
  FlagScope(const FlagScope&) = delete;
  FlagScope& operator=(const FlagScope&) = delete;

 private:
  bool& flag_;
  bool old_;
};

// An edit that shows its text and takes none: on the dialog's own
// background, so that it does not look like a field to type in, and out of
// the Tab order; a click still selects its text for copying.
void ShowOnly(QLineEdit& edit) {
  edit.setReadOnly(true);
  edit.setFocusPolicy(Qt::ClickFocus);
  QPalette palette = edit.palette();
  palette.setColor(QPalette::Base, palette.color(QPalette::Window));
  edit.setPalette(palette);
}

QComboBox* DropDownList(const ControlTemplate& control, QWidget* parent) {
  auto* list = new QComboBox(parent);
  // The dropped list is a window of its own, which takes no font from the dialog.
  list->view()->setFont(DialogFont());
  QStringList entries;
  for (const char* item : control.items) entries.append(Utf8(item));
  // Sorted before the list is filled, so an exchanged index counts positions in the sorted list:
  // items "b", "a" show "a" at index 0. QString compares by code unit here, not by the rules of a
  // language.
  if (control.flags & kSorted) std::sort(entries.begin(), entries.end());
  list->addItems(entries);
  return list;
}

}  // namespace

Dialog::Dialog(const DialogTemplate& dialog_template, QWidget* parent)
    : QDialog(parent, FixedDialogFlags(parent == nullptr)),
      base_units_(BaseUnitsOf(DialogFont())),
      system_menu_(this) {
  setFont(DialogFont());
  // The menu is a window of its own, which takes no font from the dialog.
  system_menu_.setFont(DialogFont());
  setWindowTitle(Utf8(dialog_template.caption));
  setWindowIcon(ApplicationIcon());
  setFixedSize(DialogSizeToPixels(dialog_template.size, base_units_));

  QWidget* previous_stop = nullptr;
  QWidget* first_stop = nullptr;
  std::vector<QWidget*> group_boxes;
  for (const ControlTemplate& control : dialog_template.controls) {
    QWidget* widget = CreateControl(control, dialog_template);
    if (control.kind == ControlKind::kGroupBox) group_boxes.push_back(widget);
    // A repeated id leaves the later control in the map; a control with kNoId gets no entry and
    // cannot be bound.
    if (control.id != kNoId) controls_[control.id] = widget;
    if (widget->focusPolicy() & Qt::TabFocus) {
      // Each stop is chained to the one before it, so Tab follows the order of the template's
      // controls whatever their places on the dialog.
      if (previous_stop != nullptr) setTabOrder(previous_stop, widget);
      if (first_stop == nullptr) first_stop = widget;
      previous_stop = widget;
    }
  }
  // A group box frames the controls inside it and takes no click of theirs.
  for (QWidget* box : group_boxes) box->lower();
  if (first_stop != nullptr) first_stop->setFocus();

  AppendMenuCommand(Utf8("关闭(&C)"), kCloseCommand);
  // The lambda calls the virtual OnOK at click time, so an override in a derived class runs
  // although the connection is made in this constructor.
  if (Control(kOkId) != nullptr) OnClicked(kOkId, [this] { OnOK(); });
  if (Control(kCancelId) != nullptr) OnClicked(kCancelId, [this] { OnCancel(); });
}

QWidget* Dialog::CreateControl(const ControlTemplate& control, const DialogTemplate& dialog_template) {
  // The template's rectangle in pixels; the icon and drop-down cases change its size before it
  // becomes the widget's geometry at the end.
  QRect place = DialogRectToPixels(control.units, base_units_);
  QWidget* widget = nullptr;
  switch (control.kind) {
    case ControlKind::kEdit: {
      auto* edit = new QLineEdit(Utf8(control.text), this);
      // The text starts at the top of the edit, just inside its frame, where
      // the template's labels beside it expect it; centred in an edit of the
      // template's height it would sit several pixels low.
      edit->setAlignment(Qt::AlignLeft | Qt::AlignTop);
      if (control.flags & kReadOnly) ShowOnly(*edit);
      widget = edit;
      break;
    }
    case ControlKind::kPushButton: {
      auto* button = new QPushButton(Utf8(control.text), this);
      // Enter is the dialog's to route (keyPressEvent), as it is on Windows.
      button->setAutoDefault(false);
      if (control.flags & kDefaultButton) {
        button->setDefault(true);
        default_button_ = button;
      }
      widget = button;
      break;
    }
    // Radio buttons have the dialog itself as parent, and Qt makes those of one parent exclusive,
    // so a group box around some of them does not form a separate group.
    case ControlKind::kRadioButton: widget = new QRadioButton(Utf8(control.text), this); break;
    case ControlKind::kGroupBox: {
      widget = new GroupFrame(Utf8(control.text), this);
      widget->setAttribute(Qt::WA_TransparentForMouseEvents);
      break;
    }
    case ControlKind::kLabel: {
      auto* label = new QLabel(Utf8(control.text), this);
      label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
      widget = label;
      break;
    }
    case ControlKind::kIcon: {
      auto* icon = new QLabel(this);
      icon->setPixmap(ApplicationIconPixmap(kIconPixels));
      // An icon control takes the size of its icon.
      place.setSize({kIconPixels, kIconPixels});
      widget = icon;
      break;
    }
    case ControlKind::kChart: {
      // The variant is dereferenced next, so a template with a chart control must name one.
      if (dialog_template.chart_variant == nullptr) ThrowBindingError(control.id);
      auto* chart = new StaticGraph(*dialog_template.chart_variant, this);
      if (control.flags & kSunkenFrame) chart->setFrameStyle(QFrame::Panel | QFrame::Sunken);
      widget = chart;
      break;
    }
    case ControlKind::kUpDown:
      widget = new UpDownControl((control.flags & kWrap) != 0, (control.flags & kArrowKeys) != 0, this);
      break;
    case ControlKind::kDropDownList: {
      widget = DropDownList(control, this);
      // The template's height includes the dropped list; the closed list has
      // the height of one entry.
      place.setHeight(widget->sizeHint().height());
      break;
    }
  }
  widget->setGeometry(place);
  return widget;
}

QWidget* Dialog::Control(int id) const {
  const auto found = controls_.find(id);
  return found == controls_.end() ? nullptr : found->second;
}

void Dialog::ThrowBindingError(int id) {
  throw BindingError(StrFormat("the dialog has no control %d of the kind bound to it", id));
}

std::string NotANumberText(bool whole_number, std::string_view name) {
  // For a whole-number field named "n" the second line reads "(n takes a whole number)".
  return std::string(whole_number ? kNotAnIntegerMessage : kNotANumberMessage) + "\n(" +
         std::string(name) + (whole_number ? " takes a whole number)" : " takes a number)");
}

void Dialog::ExchangeInteger(int id, int& field, std::string_view name) {
  // The result is unused: binding here makes a wrong id or kind of control throw at registration
  // rather than in the middle of a transfer. The field's address is kept, so the field must stay
  // in place for as long as UpdateData can run.
  Bind<QLineEdit>(id);
  exchanges_.push_back({id, FieldKind::kInteger, &field, nullptr, std::string(name)});
}

void Dialog::ExchangeReal(int id, double& field, std::string_view name) {
  Bind<QLineEdit>(id);
  exchanges_.push_back({id, FieldKind::kReal, nullptr, &field, std::string(name)});
}

void Dialog::ExchangeListIndex(int id, int& field) {
  Bind<QComboBox>(id);
  exchanges_.push_back({id, FieldKind::kListIndex, &field, nullptr, ""});
}

bool Dialog::UpdateData(bool from_controls) {
  const Exchange* refused = nullptr;
  {
    FlagScope transfer(transferring_);
    for (const Exchange& exchange : exchanges_) {
      if (!from_controls) {
        WriteField(exchange);
      } else if (!ReadField(exchange)) {
        refused = &exchange;
        break;
      }
    }
  }
  if (refused == nullptr) return true;
  // Shown after the inner block has ended, so the transfer flag is back to its earlier value while
  // the message box is open. A list index is never refused, so the refused id belongs to an edit
  // and FocusEdit can bind it.
  ShowMessageBox(*this, NotANumberText(refused->kind == FieldKind::kInteger, refused->name));
  FocusEdit(refused->id);
  return false;
}

void Dialog::FocusEdit(int id) {
  auto& edit = Bind<QLineEdit>(id);
  edit.setFocus();
  edit.selectAll();
}

bool Dialog::ReadField(const Exchange& exchange) {
  switch (exchange.kind) {
    case FieldKind::kInteger: {
      // Parsed into an optional first, so refused text leaves the field as it was.
      const std::optional<int> value = TypedInteger(Bind<QLineEdit>(exchange.id).text());
      if (!value) return false;
      *exchange.integer = *value;
      return true;
    }
    case FieldKind::kReal: {
      const std::optional<double> value = TypedReal(Bind<QLineEdit>(exchange.id).text());
      if (!value) return false;
      *exchange.real = *value;
      return true;
    }
    // Cannot fail; a list with nothing selected gives -1.
    case FieldKind::kListIndex: *exchange.integer = Bind<QComboBox>(exchange.id).currentIndex(); return true;
  }
  return true;
}

void Dialog::WriteField(const Exchange& exchange) {
  if (exchange.kind == FieldKind::kListIndex) {
    Bind<QComboBox>(exchange.id).setCurrentIndex(*exchange.integer);
    return;
  }
  auto& edit = Bind<QLineEdit>(exchange.id);
  const QString text =
      exchange.kind == FieldKind::kInteger ? IntegerText(*exchange.integer) : RealText(*exchange.real);
  // An edit that already shows the text keeps its cursor.
  if (edit.text() != text) edit.setText(text);
}

void Dialog::OnClicked(int id, std::function<void()> handler) {
  // Each call adds a connection, so a second handler for the same id runs as well as the first.
  // The flag is tested when the signal arrives, not when it is connected.
  connect(&Bind<QAbstractButton>(id), &QAbstractButton::clicked, this, [this, handler = std::move(handler)] {
    if (!transferring_) handler();
  });
}

void Dialog::OnTextChanged(int id, std::function<void()> handler) {
  // textChanged is emitted for setText in code as well as for typing, so without the flag test
  // WriteField would run the handler. Outside a transfer, a program's own setText does reach it.
  connect(&Bind<QLineEdit>(id), &QLineEdit::textChanged, this, [this, handler = std::move(handler)] {
    if (!transferring_) handler();
  });
}

// setChecked does not emit clicked, so handlers from OnClicked do not run. Qt ignores a false for
// the checked button of an exclusive group; check another one instead.
void Dialog::SetChecked(int id, bool checked) { Bind<QAbstractButton>(id).setChecked(checked); }
bool Dialog::IsChecked(int id) const { return Bind<QAbstractButton>(id).isChecked(); }

void Dialog::AppendMenuCommand(const QString& text, unsigned command) {
  QAction* action = system_menu_.addAction(text);
  connect(action, &QAction::triggered, this, [this, command] { SystemCommand(command); });
}

void Dialog::AddAboutEntry(std::string_view entry_text, AboutText about) {
  // Returns before about_ is stored, so without an earlier entry the caption stays empty and F1
  // shows nothing.
  if (entry_text.empty()) return;
  about_ = std::move(about);
  system_menu_.addSeparator();
  AppendMenuCommand(QString::fromUtf8(entry_text.data(), static_cast<qsizetype>(entry_text.size())),
                    kAboutCommand);
}

void Dialog::SystemCommand(unsigned command) {
  // Clears the low four bits before comparing: 0x13 becomes 0x10 and still counts as the about
  // command.
  if ((command & ~0xFu) == kAboutCommand) {
    if (!about_.caption.empty()) RunAboutBox(*this, about_);
  } else if (command == kCloseCommand) {
    OnCancel();
  }
}

void Dialog::OnOK() {
  // When a field is refused the dialog stays open, with the focus on that edit.
  if (UpdateData(true)) QDialog::accept();
}

// The qualified call matters: a plain reject() is the override that comes back to OnCancel and
// would recurse without end.
void Dialog::OnCancel() { QDialog::reject(); }

// repaint draws before it returns, where update would wait for the event loop, so a handler can
// show a change while it is still running.
void Dialog::RedrawNow() { repaint(); }

void Dialog::keyPressEvent(QKeyEvent* event) {
  // The number pad's Enter carries KeypadModifier, so it is accepted beside the unmodified keys;
  // Enter with Shift, Ctrl or Alt goes on to QDialog.
  const bool plain = event->modifiers() == Qt::NoModifier ||
                     (event->modifiers() == Qt::KeypadModifier && event->key() == Qt::Key_Enter);
  if (plain && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
    if (auto* focused = qobject_cast<QPushButton*>(focusWidget())) {
      focused->click();
    } else if (default_button_ != nullptr) {
      // A disabled default button uses up the key: Enter then does nothing and does not fall
      // through to OnOK.
      if (default_button_->isEnabled()) default_button_->click();
    } else {
      OnOK();
    }
    return;
  }
  if (event->modifiers() == Qt::NoModifier && event->key() == Qt::Key_F1) {
    SystemCommand(kAboutCommand);
    return;
  }
  // QDialog turns Escape into the virtual reject(), which leads to OnCancel.
  QDialog::keyPressEvent(event);
}

// exec returns when the menu has closed; a chosen entry reaches SystemCommand through its
// triggered signal.
void Dialog::contextMenuEvent(QContextMenuEvent* event) { system_menu_.exec(event->globalPos()); }

}  // namespace sysid::gui
