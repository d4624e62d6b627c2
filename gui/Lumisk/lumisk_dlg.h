// File: lumisk_dlg.h
//
// LumiskDlg: Lumisk's main dialog. The user sets the white noise (mean,
// variance, length N) and the M-sequence (register length n, start position
// p), writes both signal files with "生成白噪声" and "生成M序列", picks the plant
// ("模型一" or "模型二") and presses "算法执行": the estimator reads the files
// back and shows the three panes and the output chart.
//
// Each button first takes the typed values; a field that holds no number
// stops it after the message that names the field, and a field out of its
// range is refused by the button's own check (lumisk.h) with the cursor put
// in it.
//
// Curve selection: each left double-click in the dialog (the chart included)
// after a run hides one curve of the chart in turn, the actual output, then
// the CAR fit, then the CARMA fit, and the next shows all three again. The
// run's table stays with the dialog; each double-click hands the chart a new
// table built from its first N rows, N being the length field as last taken
// (at most the rows the run has).

#ifndef SYSID_GUI_LUMISK_LUMISK_DLG_H_
#define SYSID_GUI_LUMISK_LUMISK_DLG_H_

#include <filesystem>

#include "dialog.h"
#include "lumisk.h"
#include "lumisk_template.h"
#include "modal.h"
#include "static_graph.h"
#include "up_down.h"

class QMouseEvent;

namespace sysid::lumisk {

inline constexpr const char* kLumiskAboutEntry = "关于 Lumisk(&A)...";  // string 101

class LumiskDlg : public gui::Dialog {
 public:
  // The dialog with its defaults; its buttons work in `dir`.
  explicit LumiskDlg(std::filesystem::path dir, QWidget* parent = nullptr);

  const LumiskFields& fields() const { return fields_; }
  // The chart table of the last completed run; none before it.
  const gui::ChartTable& run_table() const { return run_table_; }
  int curve_selector() const { return curve_selector_; }

 protected:
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  void OnWhiteNoise();
  void OnMSequence();
  void OnRun();
  // Puts the cursor in the edit of a refused field.
  void FocusRefused(SignalField field);
  void SelectCurves();

  std::filesystem::path dir_;
  LumiskFields fields_;
  int curve_selector_ = 3;
  // The run's table, N rows of (actual output, CAR fit, CARMA fit).
  gui::ChartTable run_table_;
  int run_length_ = 0;
  gui::StaticGraph& parameters_pane_;
  gui::StaticGraph& estimates_pane_;
  gui::StaticGraph& errors_pane_;
  gui::StaticGraph& output_chart_;
  gui::DialogMessageSink messages_;
};

}  // namespace sysid::lumisk

#endif  // SYSID_GUI_LUMISK_LUMISK_DLG_H_
