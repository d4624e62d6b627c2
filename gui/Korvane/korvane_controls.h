// File: korvane_controls.h
//
// The controls of KorvaneDlg's template that more than the dialog names: the
// three panes and the curve chart that show a run, by which the windowless
// run's JSON names them too, and the edits of the fields a run refuses. The
// template's other controls are in korvane_template.h.

#ifndef SYSID_GUI_KORVANE_KORVANE_CONTROLS_H_
#define SYSID_GUI_KORVANE_KORVANE_CONTROLS_H_

namespace sysid::korvane {

inline constexpr int kLengthEditId = 1005;
inline constexpr int kRegisterEditId = 1007;
inline constexpr int kStartEditId = 1009;
inline constexpr int kCurveChartId = 1010;
inline constexpr int kReferencePaneId = 1011;
inline constexpr int kEstimatePaneId = 1012;
inline constexpr int kErrorPaneId = 1013;

}  // namespace sysid::korvane

#endif  // SYSID_GUI_KORVANE_KORVANE_CONTROLS_H_
