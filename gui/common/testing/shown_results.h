// File: shown_results.h
//
// The check that a dialog shows what its program's windowless run printed
// as JSON: {"panes": {"<id>": text, ...}, "chart": {"control": <id>,
// "count": c, "series": s, "mode": m, "data": [c * s integers]}}.

#ifndef SYSID_GUI_COMMON_TESTING_SHOWN_RESULTS_H_
#define SYSID_GUI_COMMON_TESTING_SHOWN_RESULTS_H_

#include <string>

#include "dialog.h"

namespace sysid::gui::testing {

// Every pane of `json` holds its text in the dialog's StaticGraph of that id,
// and the chart of that id holds the table, count, series and mode.
void ExpectDialogShowsJson(const Dialog& dialog, const std::string& json);

}  // namespace sysid::gui::testing

#endif  // SYSID_GUI_COMMON_TESTING_SHOWN_RESULTS_H_
