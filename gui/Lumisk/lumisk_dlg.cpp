#include "lumisk_dlg.h"

#include <algorithm>
#include <memory>
#include <utility>

#include <QLineEdit>
#include <QMouseEvent>

#include "signal_field_edits.h"
#include "signal_fields.h"
#include "signal_generators.h"

namespace sysid::lumisk {
namespace {

// The edits of the fields, for the cursor after a refusal.
constexpr gui::SignalFieldEdits kFieldEdits{kMeanEditId, kVarianceEditId, kLengthEditId,
                                            kRegisterEditId, kStartEditId};

}  // namespace

LumiskDlg::LumiskDlg(std::filesystem::path dir, QWidget* parent)
    : gui::Dialog(kLumiskTemplate, parent),
      dir_(std::move(dir)),
      parameters_pane_(Bind<gui::StaticGraph>(kParametersPaneId)),
      estimates_pane_(Bind<gui::StaticGraph>(kEstimatesPaneId)),
      errors_pane_(Bind<gui::StaticGraph>(kErrorsPaneId)),
      output_chart_(Bind<gui::StaticGraph>(kOutputChartId)),
      messages_(*this) {
  ExchangeReal(kMeanEditId, fields_.mean, FieldName(SignalField::kMean));
  ExchangeReal(kVarianceEditId, fields_.variance, FieldName(SignalField::kVariance));
  ExchangeInteger(kLengthEditId, fields_.length, FieldName(SignalField::kLength));
  ExchangeInteger(kRegisterEditId, fields_.register_length, FieldName(SignalField::kRegisterLength));
  ExchangeInteger(kSequenceLengthEditId, fields_.mseq_length, "the M-sequence length Mlen");
  ExchangeInteger(kStartEditId, fields_.start, FieldName(SignalField::kStart));

  OnClicked(kWhiteNoiseButtonId, [this] { OnWhiteNoise(); });
  OnClicked(kMSequenceButtonId, [this] { OnMSequence(); });
  OnClicked(kRunButtonId, [this] { OnRun(); });
  OnClicked(kModelOneRadioId, [this] { fields_.model_one = true; });
  OnClicked(kModelTwoRadioId, [this] { fields_.model_one = false; });

  UpdateData(false);
  AddAboutEntry(kLumiskAboutEntry, {"关于 Lumisk", "Lumisk 1.0 版"});
  // The spin's range is set once, from the defaults.
  auto& start_spin = Bind<gui::UpDownControl>(kStartSpinId);
  start_spin.SetBuddy(&Bind<QLineEdit>(kStartEditId));
  start_spin.SetRange(0, fields_.mseq_length - fields_.length);
  SetChecked(kModelOneRadioId, true);
  fields_.model_one = true;
}

void LumiskDlg::OnWhiteNoise() {
  // A field that holds no number has been named; the button does not go on
  // with the value it held before. So do the other two.
  if (!UpdateData(true)) return;
  SignalField refused = SignalField::kNone;
  if (!PressWhiteNoise(dir_, fields_, messages_, &refused)) FocusRefused(refused);
}

void LumiskDlg::OnMSequence() {
  if (!UpdateData(true)) return;
  SignalField refused = SignalField::kNone;
  const bool written = PressMSequence(dir_, fields_, messages_, &refused);
  // Mlen follows n, unless n was refused.
  UpdateData(false);
  if (!written) FocusRefused(refused);
}

void LumiskDlg::FocusRefused(SignalField field) {
  if (field != SignalField::kNone) FocusEdit(kFieldEdits.Of(field));
}

void LumiskDlg::OnRun() {
  if (!UpdateData(true)) return;
  curve_selector_ = 3;
  const EstimationResult result = RunEstimation(dir_, fields_, messages_);
  FocusRefused(result.refused_field);
  // A refused run has shown its message; one that ended early shows nothing
  // and leaves the panes and the chart as they were.
  if (result.outcome != RunOutcome::kPresented) return;
  parameters_pane_.SetText(result.panes.parameters);
  estimates_pane_.SetText(result.panes.estimates);
  errors_pane_.SetText(result.panes.errors);
  // The previous run's table goes once neither the dialog nor the chart holds
  // it.
  run_table_ = gui::ChartTableOf(result.chart);
  run_length_ = result.length;
  output_chart_.SetData(run_length_, run_table_, kSeries, 1);
  output_chart_.Redraw();
  RedrawNow();
  if (!result.warning.empty()) messages_.Show(result.warning);
}

void LumiskDlg::SelectCurves() {
  ++curve_selector_;
  const int hidden = curve_selector_ % 4;  // 3: none
  // N rows of the typed length, but never more than the run's table holds
  // (N may have been typed and taken since the run).
  const int rows = std::clamp(fields_.length, 0, run_length_);
  // The table shown before is released when the chart lets go of it; the
  // run's table stays with the dialog.
  auto shown = std::make_shared<int[]>(kSeries * rows);
  for (int k = 0; k < rows; ++k) {
    for (int column = 0; column < kSeries; ++column) {
      if (column != hidden) shown[k * kSeries + column] = run_table_[k * kSeries + column];
    }
  }
  output_chart_.SetData(rows, std::move(shown), kSeries, 1);
  output_chart_.Redraw();
  RedrawNow();
  if (curve_selector_ == 11 && fields_.model_one) messages_.Show("  ");
}

void LumiskDlg::mouseDoubleClickEvent(QMouseEvent* event) {
  // Before the first run there is no table to select from.
  if (event->button() == Qt::LeftButton && run_table_ != nullptr) SelectCurves();
  gui::Dialog::mouseDoubleClickEvent(event);
}

}  // namespace sysid::lumisk
