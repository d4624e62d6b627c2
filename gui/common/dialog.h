// File: dialog.h
//
// Dialog: a dialog built from its template (dialog_template.h), with what
// the suite's dialogs do through it:
//
//   control binding   Bind<T>(id) gives the control of the template with that
//                     id as the member it is (QLineEdit, UpDownControl,
//                     StaticGraph, QComboBox, ...).
//   data exchange     ExchangeInteger / ExchangeReal / ExchangeListIndex bind a
//                     field to a control, in the order of the calls, with the
//                     field's name; UpdateData(true) reads every control back
//                     into its field in that order, UpdateData(false) writes
//                     every field into its control. A control that does not
//                     hold a number of its field's kind stops the reading
//                     there: a message box says what is wanted and names the
//                     field, the focus goes to that control, the fields read
//                     before it keep their new values and the others their old
//                     ones, and the result is false: the caller stops there
//                     rather than go on with the value the field held before.
//   message routing   OnClicked / OnTextChanged route a control's click or
//                     text change to a handler. A text change caused by a
//                     transfer (or by anything else while one runs) is not
//                     handled.
//   system menu       the dialog's context menu, which users of this platform
//                     open on the dialog itself (the window's own menu belongs
//                     to the window manager). It holds "关闭(&C)", the close
//                     command; AddAboutEntry appends a separator and the about
//                     entry, command kAboutCommand, which F1 also gives. A
//                     command goes to SystemCommand.
//   radio state       SetChecked / IsChecked on a button found by its id.
//   Enter and Escape  Enter presses the focused push button, else the
//                     template's default button, else does OnOK: the fields
//                     are read back and, if that succeeds, the dialog ends
//                     accepted. Escape (and closing the window) does OnCancel:
//                     the dialog ends rejected. Buttons kOkId and kCancelId do
//                     the same.
//   icon              the application icon is the window icon.
//   redraw            RedrawNow repaints the dialog at once.

#ifndef SYSID_GUI_COMMON_DIALOG_H_
#define SYSID_GUI_COMMON_DIALOG_H_

#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <QDialog>
#include <QMenu>
#include <QString>

#include "dialog_template.h"
#include "dialog_units.h"

class QPushButton;

namespace sysid::gui {

// The system commands of the dialog's menu. A command's low four bits are
// left to the platform; a dialog compares the command with them cleared.
inline constexpr unsigned kAboutCommand = 0x10;
inline constexpr unsigned kCloseCommand = 0xF060;

// The messages of a field that does not hold a number.
inline constexpr const char* kNotAnIntegerMessage = "此项须为整数，请重新输入!";
inline constexpr const char* kNotANumberMessage = "此项须为数值，请重新输入!";

// The message box text for the field `name` (UTF-8) that does not hold a
// number: the message above, then a line that names the field.
[[nodiscard]] std::string NotANumberText(bool whole_number, std::string_view name);

// The about box of a program: "关于 Korvane" and "Korvane 1.0 版".
struct AboutText {
  std::string caption;  // UTF-8
  std::string text;     // UTF-8
};

// A template that names a control of one kind and a program that binds it as
// another, or an id the template does not have.
class BindingError : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

class Dialog : public QDialog {
 public:
  // Builds every control of `dialog_template` at its place, in tab order,
  // with the dialog font; the dialog has a fixed size, the window of
  // FixedDialogFlags (modal.h) and the application icon. An edit's text
  // starts at its top; a read-only edit shows on the dialog's background and
  // is left out of the Tab order; a group box is an etched frame on all four
  // sides.
  explicit Dialog(const DialogTemplate& dialog_template, QWidget* parent = nullptr);

  // The control with `id`, or nullptr.
  QWidget* Control(int id) const;
  // The control with `id` as a T; a BindingError when there is none.
  template <class T>
  T& Bind(int id) const {
    auto* control = dynamic_cast<T*>(Control(id));
    if (control == nullptr) ThrowBindingError(id);
    return *control;
  }

  // Data exchange, in the order of these calls; `name` (UTF-8) names the
  // field in the message of a control that does not hold a number.
  void ExchangeInteger(int id, int& field, std::string_view name);
  void ExchangeReal(int id, double& field, std::string_view name);
  void ExchangeListIndex(int id, int& field);  // the selected entry of a drop-down list
  bool UpdateData(bool from_controls);
  // Puts the cursor in the edit `id` with its text selected, for a value
  // that must be typed again.
  void FocusEdit(int id);
  bool transferring() const { return transferring_; }

  // Message routing.
  void OnClicked(int id, std::function<void()> handler);
  void OnTextChanged(int id, std::function<void()> handler);

  void SetChecked(int id, bool checked);
  bool IsChecked(int id) const;

  // Appends a separator and the about entry `entry_text` to the system menu
  // (nothing when the text is empty); the entry, and F1, show `about`.
  void AddAboutEntry(std::string_view entry_text, AboutText about);
  QMenu& system_menu() { return system_menu_; }
  // kAboutCommand runs the about box modally; kCloseCommand ends the dialog
  // as Escape does; other commands do nothing.
  virtual void SystemCommand(unsigned command);

  virtual void OnOK();
  virtual void OnCancel();
  // Escape and the window's close button come here: OnCancel.
  void reject() override { OnCancel(); }

  void RedrawNow();

  DialogBaseUnits base_units() const { return base_units_; }

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  enum class FieldKind { kInteger, kReal, kListIndex };
  struct Exchange {
    int id;
    FieldKind kind;
    int* integer = nullptr;  // kInteger, kListIndex
    double* real = nullptr;  // kReal
    std::string name;
  };

  [[noreturn]] static void ThrowBindingError(int id);
  QWidget* CreateControl(const ControlTemplate& control, const DialogTemplate& dialog_template);
  bool ReadField(const Exchange& exchange);
  void WriteField(const Exchange& exchange);
  void AppendMenuCommand(const QString& text, unsigned command);

  DialogBaseUnits base_units_;
  std::map<int, QWidget*> controls_;
  std::vector<Exchange> exchanges_;
  bool transferring_ = false;
  QPushButton* default_button_ = nullptr;
  QMenu system_menu_;
  AboutText about_;
};

}  // namespace sysid::gui

#endif  // SYSID_GUI_COMMON_DIALOG_H_
