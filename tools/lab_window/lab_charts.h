// File: lab_charts.h
//
// The figures of one computation of sysid-lab-window, in the figure tool's
// look (tools/figures/figure_kit.h): for the tracking experiment the mean
// estimate of a and of b over time, with a band of one standard deviation
// over the runs for each forgetting factor and window and the truth dashed;
// then, for every experiment, the figures that sysid-figures draws of the
// summary that sysid-lab writes for the same command line (lab_figures.h),
// drawn from the summary held in memory.

#ifndef SYSID_TOOLS_LAB_WINDOW_LAB_CHARTS_H_
#define SYSID_TOOLS_LAB_WINDOW_LAB_CHARTS_H_

#include <vector>

#include "figure_kit.h"
#include "lab_computation.h"

namespace sysid::lab_window {

// The figures of `outcome`, in the order the window shows them. A
// FigureInputError when one cannot be drawn.
[[nodiscard]] std::vector<figures::Figure> OutcomeFigures(const LabOutcome& outcome);

}  // namespace sysid::lab_window

#endif  // SYSID_TOOLS_LAB_WINDOW_LAB_CHARTS_H_
