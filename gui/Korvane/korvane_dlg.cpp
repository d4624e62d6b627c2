#include "korvane_dlg.h"

#include <utility>

#include <QLineEdit>

#include "signal_generators.h"

namespace sysid::korvane {

KorvaneDlg::KorvaneDlg(std::filesystem::path dir, QWidget* parent)
    : gui::Dialog(kKorvaneTemplate, parent),
      dir_(std::move(dir)),
      reference_pane_(Bind<gui::StaticGraph>(kReferencePaneId)),
      estimate_pane_(Bind<gui::StaticGraph>(kEstimatePaneId)),
      error_pane_(Bind<gui::StaticGraph>(kErrorPaneId)),
      curve_chart_(Bind<gui::StaticGraph>(kCurveChartId)),
      register_edit_(Bind<QLineEdit>(kRegisterEditId)),
      start_edit_(Bind<QLineEdit>(kStartEditId)),
      register_spin_(Bind<gui::UpDownControl>(kRegisterSpinId)),
      start_spin_(Bind<gui::UpDownControl>(kStartSpinId)),
      messages_(*this) {
  ExchangeInteger(kLengthEditId, fields_.length);
  ExchangeInteger(kSequenceLengthEditId, fields_.sequence_length);
  ExchangeInteger(kStartEditId, fields_.start);
  ExchangeInteger(kRegisterEditId, fields_.register_length);
  ExchangeReal(kMeanEditId, fields_.mean);
  ExchangeReal(kVarianceEditId, fields_.variance);
  ExchangeListIndex(kMethodListId, fields_.method);

  OnClicked(kRunButtonId, [this] { OnRun(); });
  OnTextChanged(kRegisterEditId, [this] { OnRegisterLengthChanged(); });
  OnTextChanged(kLengthEditId, [this] { OnDataLengthChanged(); });

  UpdateData(false);
  AddAboutEntry(kKorvaneAboutEntry, {"关于 Korvane", "Korvane 1.0 版"});
  start_spin_.SetBuddy(&start_edit_);
  start_spin_.SetRange(1, fields_.sequence_length - fields_.length);
  register_spin_.SetBuddy(&register_edit_);
  register_spin_.SetRange(kMinRegisterLength, kMaxRegisterLength);
}

bool KorvaneDlg::PinStartWhenTooShort(const char* message) {
  if (fields_.sequence_length >= fields_.length) return false;
  gui::ShowMessageBox(*this, message);
  start_spin_.SetPosition(1);
  start_spin_.SetRange(1, 1);
  return true;
}

void KorvaneDlg::OnRegisterLengthChanged() {
  UpdateData(true);
  fields_.sequence_length = MSequenceLength(fields_.register_length);
  UpdateData(false);
  start_spin_.SetBuddy(&start_edit_);
  if (!PinStartWhenTooShort("M序列长度小于白噪声长度，请重新输入!")) {
    start_spin_.SetRange(1, fields_.sequence_length - fields_.length);
  }
}

void KorvaneDlg::OnDataLengthChanged() {
  // Mlen is read back from its edit, not computed again.
  UpdateData(true);
  start_spin_.SetBuddy(&start_edit_);
  if (!PinStartWhenTooShort("M序列长度小于数据组数，请重新输入!")) {
    start_spin_.SetPosition(1);
    start_spin_.SetRange(1, fields_.sequence_length - fields_.length);
  }
}

void KorvaneDlg::OnRun() {
  // A field that is not a number has been reported; the run goes on with the
  // fields as they stand.
  UpdateData(true);
  const KorvaneRunOutcome outcome = KorvaneRun(dir_, fields_, messages_);
  if (outcome.refused_control != 0) {
    Bind<QLineEdit>(outcome.refused_control).setFocus();
    return;
  }
  // A run that ended early leaves the panes and the chart as they were.
  if (outcome.result && outcome.result->completed) Present(*outcome.result);
}

void KorvaneDlg::Present(const KorvaneResult& result) {
  reference_pane_.SetText(result.reference_pane);
  estimate_pane_.SetText(result.estimate_pane);
  error_pane_.SetText(result.error_pane);
  // The new curve replaces the old one, which goes once neither the dialog
  // nor the chart holds it.
  curve_ = gui::ChartTableOf(result.curve);
  curve_chart_.SetData(static_cast<int>(result.curve.size()), curve_, 1, 1);
  curve_chart_.Redraw();
  RedrawNow();
}

}  // namespace sysid::korvane
