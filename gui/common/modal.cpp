#include "modal.h"

#include <utility>

#include <QCoreApplication>
#include <QDialog>
#include <QMessageBox>
#include <QPointer>
#include <QString>
#include <QTimer>

#include "dialog_units.h"

namespace sysid::gui {
namespace {

ModalObserver& Observer() {
  static ModalObserver observer;
  return observer;
}

}  // namespace

void SetModalObserver(ModalObserver observer) { Observer() = std::move(observer); }

Qt::WindowFlags FixedDialogFlags(bool main_dialog) {
  Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
  if (main_dialog) flags |= Qt::WindowMinimizeButtonHint;
  return flags;
}

int RunModal(QDialog& dialog) {
  if (Observer()) {
    // Runs inside the dialog's loop, once the dialog is shown.
    QPointer<QDialog> shown(&dialog);
    QTimer::singleShot(0, &dialog, [shown] {
      if (shown != nullptr && Observer()) Observer()(*shown);
    });
  }
  return dialog.exec();
}

void ShowMessageBox(QWidget& owner, std::string_view utf8_text) {
  QMessageBox box(QMessageBox::NoIcon, QCoreApplication::applicationName(),
                  QString::fromUtf8(utf8_text.data(), static_cast<qsizetype>(utf8_text.size())),
                  QMessageBox::Ok, &owner, FixedDialogFlags(false));
  box.setTextFormat(Qt::PlainText);
  // A message box is a window of its own, which takes no font from its owner.
  box.setFont(DialogFont());
  RunModal(box);
}

}  // namespace sysid::gui
