/*
 * Installs an observer that answers modal dialogs, so a test that opens one is not left waiting
 * for a user. Each dialog is first described into `shown_` and then closed by a button press. The
 * record holds copied strings and flags, so it can be read after the dialog has gone.
 */
#include "testing/modal_recorder.h"

#include <QDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QStringList>

#include "modal.h"

namespace sysid::gui::testing {
namespace {

ShownModal Describe(QDialog& dialog) {
  ShownModal shown;
  shown.caption = dialog.windowTitle().toStdString();
  shown.owner = dialog.parentWidget();
  if (auto* box = qobject_cast<QMessageBox*>(&dialog)) {
    shown.text = box->text().toStdString();
    // Both tests are needed: standardButtons() leaves out custom buttons, which the count of
    // buttons() includes.
    shown.ok_only = box->standardButtons() == QMessageBox::Ok && box->buttons().size() == 1;
    return shown;
  }
  QStringList lines;
  for (const QLabel* label : dialog.findChildren<QLabel*>()) {
    if (!label->text().isEmpty()) lines.append(label->text());
    if (!label->pixmap().isNull()) shown.has_icon = true;
  }
  shown.text = lines.join('\n').toStdString();
  return shown;
}

void PressDefault(QDialog& dialog) {
  if (auto* box = qobject_cast<QMessageBox*>(&dialog)) {
    box->button(QMessageBox::Ok)->click();
    return;
  }
  for (QPushButton* button : dialog.findChildren<QPushButton*>()) {
    if (button->isDefault()) {
      button->click();
      return;
    }
  }
  // With no default button, rejecting still ends the dialog.
  dialog.reject();
}

}  // namespace

ModalRecorder::ModalRecorder() {
  SetModalObserver([this](QDialog& dialog) {
    shown_.push_back(Describe(dialog));
    PressDefault(dialog);
  });
}

// The observer captured `this`, so it must not outlive the recorder.
ModalRecorder::~ModalRecorder() { SetModalObserver({}); }

std::vector<std::string> ModalRecorder::texts() const {
  std::vector<std::string> texts;
  for (const ShownModal& shown : shown_) texts.push_back(shown.text);
  return texts;
}

}  // namespace sysid::gui::testing
