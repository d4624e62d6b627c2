// File: modal.h
//
// Modal dialogs and message boxes.
//
// RunModal runs a dialog until it is closed and returns its result; the about
// box and the message boxes run this way, and so does each program's main
// dialog. A message box belongs to the dialog that shows it, has an OK button
// only and the application's name (QCoreApplication::applicationName) as its
// caption.
//
// Tests have no one to press OK: a ModalObserver, while it is set, is called
// with each dialog that RunModal has just shown, from inside the dialog's own
// loop, and can look at it and close it (testing/modal_recorder.h).

#ifndef SYSID_GUI_COMMON_MODAL_H_
#define SYSID_GUI_COMMON_MODAL_H_

#include <functional>
#include <string_view>

#include <Qt>

#include "message_sink.h"

class QDialog;
class QWidget;

namespace sysid::gui {

// The window of a dialog of fixed size: a caption with the system menu and a
// close button, and no maximise button; a main dialog (one without an owner)
// can be minimised, as it stands in the task bar. Only these decorations are
// asked for, so a window manager adds none of its own.
Qt::WindowFlags FixedDialogFlags(bool main_dialog);

// Runs `dialog` modally and returns its result code once it is closed.
int RunModal(QDialog& dialog);

// Shows `utf8_text` in a message box owned by `owner` and returns when the
// box is closed.
void ShowMessageBox(QWidget& owner, std::string_view utf8_text);

// The messages of the suite's plain code (generators, estimators) shown in
// message boxes owned by one dialog.
class DialogMessageSink : public MessageSink {
 public:
  explicit DialogMessageSink(QWidget& owner) : owner_(owner) {}
  void Show(std::string_view utf8_text) override { ShowMessageBox(owner_, utf8_text); }

 private:
  QWidget& owner_;
};

using ModalObserver = std::function<void(QDialog& shown)>;
// Sets the observer of every dialog run by RunModal; an empty one removes it.
void SetModalObserver(ModalObserver observer);

}  // namespace sysid::gui

#endif  // SYSID_GUI_COMMON_MODAL_H_
