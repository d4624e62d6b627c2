// File: lab_controls.h
//
// The controls of an experiment's settings, made from the rows of sysid-lab's
// own table of flags (kit/command_line.h, tools/lab): a whole number or a
// number as a spin box within the range that the flag's check enforces, with
// a slider beside it where the range is short enough to drag through; a
// list as a column of such controls with buttons that add and remove one;
// a seed as an edit that takes only what a seed may be. A range whose end
// follows another flag ("2 to --samples - 1") follows that flag's control.
// Each control gives its value as text, as the flag takes it.

#ifndef SYSID_TOOLS_LAB_WINDOW_LAB_CONTROLS_H_
#define SYSID_TOOLS_LAB_WINDOW_LAB_CONTROLS_H_

#include <functional>
#include <memory>
#include <string>

#include "command_line.h"

class QWidget;

namespace sysid::lab_window {

// The value of the whole-number flag named, for a range end that follows it.
using FlagValue = std::function<double(const std::string& flag)>;

class FlagControl {
 public:
  virtual ~FlagControl() = default;
  [[nodiscard]] virtual QWidget* widget() = 0;
  // The value as the flag takes it: "0.99", "50,100,200".
  [[nodiscard]] virtual std::string Text() const = 0;
  // Shows `text` (held to the control's range); false when it is not a
  // value of the flag's kind.
  virtual bool SetText(const std::string& text) = 0;
  // Takes up the ends of its range that follow other flags.
  virtual void FollowRange(const FlagValue& value) = 0;
};

// Whether the window shows a control for `row`: not for the flags that
// change no result (--out, --threads).
[[nodiscard]] bool HasControl(const FlagRow& row);

// The control of `row`, showing its default; `changed` is called after each
// change of its value.
[[nodiscard]] std::unique_ptr<FlagControl> MakeFlagControl(const FlagRow& row,
                                                           std::function<void()> changed);

}  // namespace sysid::lab_window

#endif  // SYSID_TOOLS_LAB_WINDOW_LAB_CONTROLS_H_
