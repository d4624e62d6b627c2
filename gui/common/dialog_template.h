// File: dialog_template.h
//
// A dialog template as data: the caption, the size and the controls of a
// dialog, every position and size in dialog units of the dialog font
// (dialog_units.h). The controls are listed in tab order; a later control
// lies above an earlier one, except that group boxes lie beneath everything.
//
//   constexpr ControlTemplate kControls[] = {
//       {1003, ControlKind::kEdit, "", {34, 26, 23, 14}},
//       {kNoId, ControlKind::kLabel, "均值", {11, 28, 20, 8}},
//       {1002, ControlKind::kPushButton, "确定", {81, 85, 59, 29}},
//   };
//   constexpr DialogTemplate kTemplate{"caption", {419, 320}, kControls, &kKorvaneChart};
//
// A program's template is its one statement of where its controls stand: the
// dialog is built from it, and the picture of a run (result_picture.h) takes
// the controls of its ResultArea, by id, and its kResultCaption texts from it.

#ifndef SYSID_GUI_COMMON_DIALOG_TEMPLATE_H_
#define SYSID_GUI_COMMON_DIALOG_TEMPLATE_H_

#include <array>
#include <span>

#include <QRect>
#include <QSize>

namespace sysid::gui {

struct ChartVariant;

// The id of a control that nothing refers to (labels, group boxes).
inline constexpr int kNoId = -1;
// The ordinary ids of the buttons that end a dialog.
inline constexpr int kOkId = 1;
inline constexpr int kCancelId = 2;

enum class ControlKind {
  kEdit,          // one line of typed text
  kPushButton,    // a command; its click goes to the dialog by the control's id
  kRadioButton,   // one of the radio buttons of the dialog
  kGroupBox,      // a titled frame around other controls
  kLabel,         // a line of text
  kIcon,          // the application icon
  kChart,         // a StaticGraph of the dialog's chart variant
  kUpDown,        // a pair of arrows that steps the integer of its buddy edit
  kDropDownList,  // a list to choose one entry from, filled from `items`
};

// Flags of a control; they combine with |.
enum ControlFlags : unsigned {
  kReadOnly = 1u << 0,       // edit: shows its text, takes none
  kDefaultButton = 1u << 1,  // push button: Enter presses it wherever the focus is
  kSunkenFrame = 1u << 2,    // chart: a sunken black frame around it
  kWrap = 1u << 3,           // up-down: a step past one end goes to the other end
  kArrowKeys = 1u << 4,      // up-down: the Up and Down keys in the buddy step it
  kSorted = 1u << 5,         // drop-down list: entries in sorted order
  kResultCaption = 1u << 6,  // label, group box: the caption of result controls,
                             // which the picture of a run shows with them
};

struct ControlTemplate {
  int id = kNoId;
  ControlKind kind = ControlKind::kLabel;
  const char* text = "";  // UTF-8
  QRect units;            // x, y, width, height in dialog units
  unsigned flags = 0;
  std::span<const char* const> items = {};  // a drop-down list's initial entries (UTF-8)
};

struct DialogTemplate {
  const char* caption = "";  // UTF-8
  QSize size;                // width, height in dialog units
  std::span<const ControlTemplate> controls;
  // The chart style of the template's kChart controls (static_graph.h).
  const ChartVariant* chart_variant = nullptr;
};

// The controls of a template that show a run's results: three text panes and
// a chart, all of kind kChart, by id.
struct ResultArea {
  std::array<int, 3> panes;  // in the order of the run's pane texts
  int chart;
};

// The control of `dialog_template` with `id`; nullptr when it has none.
constexpr const ControlTemplate* FindControl(const DialogTemplate& dialog_template, int id) {
  if (id == kNoId) return nullptr;
  for (const ControlTemplate& control : dialog_template.controls) {
    if (control.id == id) return &control;
  }
  return nullptr;
}

// Whether every control of `area` is a chart control of `dialog_template`.
// (Written without FindControl: a build with -fsanitize=undefined cannot
// compare its pointer at compile time.)
constexpr bool HasResultArea(const DialogTemplate& dialog_template, const ResultArea& area) {
  const auto is_chart = [&](int id) {
    for (const ControlTemplate& control : dialog_template.controls) {
      if (control.id == id) return control.kind == ControlKind::kChart;
    }
    return false;
  };
  for (int id : area.panes) {
    if (!is_chart(id)) return false;
  }
  return is_chart(area.chart);
}

}  // namespace sysid::gui

#endif  // SYSID_GUI_COMMON_DIALOG_TEMPLATE_H_
