// File: korvane_dlg.h
//
// KorvaneDlg: Korvane's main dialog. The user sets the white noise (mean,
// variance, length N) and the M-sequence (register length n, start position
// p; the length Mlen = 2^n - 1 follows), picks a method in the list and
// presses "确定": the run writes both signal files in the working directory,
// runs the method and shows its three panes and its curve.
//
//   register length changed (every edit of n)  Mlen follows; when it falls
//       below N, "M序列长度小于白噪声长度，请重新输入!" and the start position
//       is pinned to 1, otherwise its spin covers 1 .. Mlen - N
//   data length changed (every edit of N)  the start position goes back to 1
//       and its spin covers 1 .. Mlen - N; when Mlen is below N,
//       "M序列长度小于数据组数，请重新输入!" and it is pinned to 1
//   register length outside 1 .. 13  Mlen shows 0, a message names the range
//       and the start position is pinned to 1
//   run ("确定")  a field that holds no number stops it after its message;
//       KorvaneRun refuses N >= Mlen, naming Mlen, and every field out of
//       its range, with the cursor in that field; otherwise the method's
//       panes and curve
// A change of n or N whose fields cannot all be read stops after the
// message that names the field.

#ifndef SYSID_GUI_KORVANE_KORVANE_DLG_H_
#define SYSID_GUI_KORVANE_KORVANE_DLG_H_

#include <filesystem>

#include "dialog.h"
#include "korvane.h"
#include "korvane_template.h"
#include "modal.h"
#include "static_graph.h"
#include "up_down.h"

class QLineEdit;

namespace sysid::korvane {

inline constexpr const char* kKorvaneAboutEntry = "关于 Korvane(&A)...";  // string 101

class KorvaneDlg : public gui::Dialog {
 public:
  // The dialog with its defaults; a run works in `dir`.
  explicit KorvaneDlg(std::filesystem::path dir, QWidget* parent = nullptr);

  const KorvaneFields& fields() const { return fields_; }
  // The curve of the last run, shared with the chart; none before a run.
  const gui::ChartTable& curve() const { return curve_; }

 private:
  void OnRegisterLengthChanged();
  void OnDataLengthChanged();
  void OnRun();
  void Present(const KorvaneResult& result);
  // Pins the start position to 1 when Mlen < N, showing `message`.
  bool PinStartWhenTooShort(const char* message);
  void PinStart();
  // The start spin's upper end, Mlen - N, for any typed N.
  int StartUpper() const;

  std::filesystem::path dir_;
  gui::ChartTable curve_;
  gui::StaticGraph& reference_pane_;
  gui::StaticGraph& estimate_pane_;
  gui::StaticGraph& error_pane_;
  gui::StaticGraph& curve_chart_;
  QLineEdit& register_edit_;
  QLineEdit& start_edit_;
  gui::UpDownControl& register_spin_;
  gui::UpDownControl& start_spin_;
  KorvaneFields fields_;
  gui::DialogMessageSink messages_;
};

}  // namespace sysid::korvane

#endif  // SYSID_GUI_KORVANE_KORVANE_DLG_H_
