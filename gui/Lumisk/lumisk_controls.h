// File: lumisk_controls.h
//
// The controls of LumiskDlg's template that more than the dialog names: the
// three panes and the output chart that show a run, by which the windowless
// run's JSON names them too. The template's other controls are in
// lumisk_template.h.

#ifndef SYSID_GUI_LUMISK_LUMISK_CONTROLS_H_
#define SYSID_GUI_LUMISK_LUMISK_CONTROLS_H_

namespace sysid::lumisk {

inline constexpr int kParametersPaneId = 1009;
inline constexpr int kOutputChartId = 1010;
inline constexpr int kEstimatesPaneId = 1011;
inline constexpr int kErrorsPaneId = 1012;

}  // namespace sysid::lumisk

#endif  // SYSID_GUI_LUMISK_LUMISK_CONTROLS_H_
