// File: korvane_controls.h
//
// The controls of KorvaneDlg's template by id: the three panes and the curve
// chart that show a run, the edits of the fields and the rest. The dialog
// binds them; the windowless run names its panes and its chart by them.

#ifndef SYSID_GUI_KORVANE_KORVANE_CONTROLS_H_
#define SYSID_GUI_KORVANE_KORVANE_CONTROLS_H_

namespace sysid::korvane {

inline constexpr int kMethodListId = 1001;
inline constexpr int kRunButtonId = 1002;
inline constexpr int kMeanEditId = 1003;
inline constexpr int kVarianceEditId = 1004;
inline constexpr int kLengthEditId = 1005;
inline constexpr int kRegisterEditId = 1007;
inline constexpr int kSequenceLengthEditId = 1008;
inline constexpr int kStartEditId = 1009;
inline constexpr int kCurveChartId = 1010;
inline constexpr int kReferencePaneId = 1011;
inline constexpr int kEstimatePaneId = 1012;
inline constexpr int kErrorPaneId = 1013;
inline constexpr int kStartSpinId = 1017;
inline constexpr int kRegisterSpinId = 1019;

}  // namespace sysid::korvane

#endif  // SYSID_GUI_KORVANE_KORVANE_CONTROLS_H_
