#include "korvane_dlg.h"

#include <algorithm>
#include <climits>
#include <utility>

#include <QLineEdit>

#include "signal_field_edits.h"
#include "signal_fields.h"
#include "signal_generators.h"

namespace sysid::korvane {
namespace {

// The edits of the fields, for the cursor after a refusal.
constexpr gui::SignalFieldEdits kFieldEdits{kMeanEditId, kVarianceEditId, kLengthEditId,
                                            kRegisterEditId, kStartEditId};

}  // namespace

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
  ExchangeInteger(kLengthEditId, fields_.length, FieldName(SignalField::kLength));
  ExchangeInteger(kSequenceLengthEditId, fields_.sequence_length, "the M-sequence length Mlen");
  ExchangeInteger(kStartEditId, fields_.start, FieldName(SignalField::kStart));
  ExchangeInteger(kRegisterEditId, fields_.register_length, FieldName(SignalField::kRegisterLength));
  ExchangeReal(kMeanEditId, fields_.mean, FieldName(SignalField::kMean));
  ExchangeReal(kVarianceEditId, fields_.variance, FieldName(SignalField::kVariance));
  ExchangeListIndex(kMethodListId, fields_.method);

  OnClicked(kRunButtonId, [this] { OnRun(); });
  OnTextChanged(kRegisterEditId, [this] { OnRegisterLengthChanged(); });
  OnTextChanged(kLengthEditId, [this] { OnDataLengthChanged(); });

  UpdateData(false);
  AddAboutEntry(kKorvaneAboutEntry, {"关于 Korvane", "Korvane 1.0 版"});
  start_spin_.SetBuddy(&start_edit_);
  start_spin_.SetRange(1, StartUpper());
  register_spin_.SetBuddy(&register_edit_);
  register_spin_.SetRange(kMinRegisterLength, kMaxRegisterLength);
}

int KorvaneDlg::StartUpper() const {
  const long long upper = static_cast<long long>(fields_.sequence_length) - fields_.length;
  return static_cast<int>(std::clamp<long long>(upper, INT_MIN, INT_MAX));
}

void KorvaneDlg::PinStart() {
  start_spin_.SetPosition(1);
  start_spin_.SetRange(1, 1);
}

bool KorvaneDlg::PinStartWhenTooShort(const char* message) {
  if (fields_.sequence_length >= fields_.length) return false;
  gui::ShowMessageBox(*this, message);
  PinStart();
  return true;
}

void KorvaneDlg::OnRegisterLengthChanged() {
  // A field that holds no number has been named; nothing follows from the
  // values it left.
  if (!UpdateData(true)) return;
  // 0 for a register length without an M-sequence.
  fields_.sequence_length = MSequenceLength(fields_.register_length);
  UpdateData(false);
  start_spin_.SetBuddy(&start_edit_);
  if (const FieldRefusal refusal = CheckField(SignalField::kRegisterLength, fields_.register_length,
                                              kMinRegisterLength, kMaxRegisterLength)) {
    gui::ShowMessageBox(*this, refusal.message);
    PinStart();
    return;
  }
  if (!PinStartWhenTooShort("M序列长度小于白噪声长度，请重新输入!")) {
    start_spin_.SetRange(1, StartUpper());
  }
}

void KorvaneDlg::OnDataLengthChanged() {
  // Mlen is read back from its edit, not computed again.
  if (!UpdateData(true)) return;
  start_spin_.SetBuddy(&start_edit_);
  if (!PinStartWhenTooShort("M序列长度小于数据组数，请重新输入!")) {
    start_spin_.SetPosition(1);
    start_spin_.SetRange(1, StartUpper());
  }
}

void KorvaneDlg::OnRun() {
  // A field that holds no number has been named; the run does not go on
  // with the value it held before.
  if (!UpdateData(true)) return;
  const KorvaneRunOutcome outcome = KorvaneRun(dir_, fields_, messages_);
  if (outcome.refused_field != SignalField::kNone) {
    FocusEdit(kFieldEdits.Of(outcome.refused_field));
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
