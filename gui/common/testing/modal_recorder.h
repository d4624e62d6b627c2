// File: modal_recorder.h
//
// ModalRecorder: while it lives, every dialog run by RunModal (message boxes,
// the about box) is recorded as it is shown and then closed by its default
// button, OK, as a user would close it.
//
//   ModalRecorder modals;
//   dialog.Bind<QPushButton>(1002).click();
//   EXPECT_THAT(modals.texts(), ElementsAre("M序列长度小于白噪声长度，请重新输入!"));

#ifndef SYSID_GUI_COMMON_TESTING_MODAL_RECORDER_H_
#define SYSID_GUI_COMMON_TESTING_MODAL_RECORDER_H_

#include <string>
#include <vector>

class QWidget;

namespace sysid::gui::testing {

struct ShownModal {
  std::string caption;  // UTF-8
  // A message box's text; for another dialog its labels' texts, one a line.
  std::string text;
  const QWidget* owner = nullptr;
  bool ok_only = false;   // a message box with the OK button alone
  bool has_icon = false;  // a dialog that shows the application icon
};

class ModalRecorder {
 public:
  ModalRecorder();
  ~ModalRecorder();
  ModalRecorder(const ModalRecorder&) = delete;
  ModalRecorder& operator=(const ModalRecorder&) = delete;

  const std::vector<ShownModal>& shown() const { return shown_; }
  std::vector<std::string> texts() const;
  void clear() { shown_.clear(); }

 private:
  std::vector<ShownModal> shown_;
};

}  // namespace sysid::gui::testing

#endif  // SYSID_GUI_COMMON_TESTING_MODAL_RECORDER_H_
