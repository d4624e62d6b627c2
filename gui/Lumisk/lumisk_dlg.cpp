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

using gui::ControlKind;
using gui::kNoId;

constexpr gui::ControlTemplate kControls[] = {
    {kNoId, ControlKind::kGroupBox, "高斯白噪声：", {7, 11, 67, 91}},
    {kNoId, ControlKind::kLabel, "均值：", {13, 27, 25, 8}},
    {kMeanEditId, ControlKind::kEdit, "", {39, 23, 29, 16}},
    {kNoId, ControlKind::kLabel, "方差：", {13, 45, 25, 8}},
    {kVarianceEditId, ControlKind::kEdit, "", {39, 41, 29, 16}},
    {kNoId, ControlKind::kLabel, "长度：", {13, 64, 25, 8}},
    {kLengthEditId, ControlKind::kEdit, "", {39, 60, 29, 16}},
    {kWhiteNoiseButtonId, ControlKind::kPushButton, "生成白噪声", {13, 79, 55, 19}},
    {kNoId, ControlKind::kGroupBox, "M序列：", {77, 11, 67, 91}},
    {kNoId, ControlKind::kLabel, "n值：", {83, 27, 25, 8}},
    {kRegisterEditId, ControlKind::kEdit, "", {109, 23, 29, 16}},
    {kNoId, ControlKind::kLabel, "长度：", {83, 45, 25, 8}},
    {kSequenceLengthEditId, ControlKind::kEdit, "", {109, 41, 29, 16}, gui::kReadOnly},
    {kNoId, ControlKind::kLabel, "位置：", {83, 63, 25, 8}},
    {kStartEditId, ControlKind::kEdit, "", {109, 59, 19, 16}},
    {kStartSpinId, ControlKind::kUpDown, "", {129, 59, 11, 14}, gui::kArrowKeys},
    {kMSequenceButtonId, ControlKind::kPushButton, "生成M序列", {83, 79, 55, 19}},
    {kModelOneRadioId, ControlKind::kRadioButton, "模型一", {19, 111, 40, 10}},
    {kModelTwoRadioId, ControlKind::kRadioButton, "模型二", {19, 125, 40, 10}},
    {kRunButtonId, ControlKind::kPushButton, "算法执行", {77, 107, 67, 32}, gui::kDefaultButton},
    {kNoId, ControlKind::kLabel, "模型参数：", {150, 4, 60, 8}},
    {kParametersPaneId, ControlKind::kChart, "", {150, 14, 91, 129}, gui::kSunkenFrame},
    {kNoId, ControlKind::kLabel, "辨识参数：", {248, 4, 60, 8}},
    {kEstimatesPaneId, ControlKind::kChart, "", {248, 14, 91, 129}, gui::kSunkenFrame},
    {kNoId, ControlKind::kLabel, "辨识误差：", {346, 4, 60, 8}},
    {kErrorsPaneId, ControlKind::kChart, "", {346, 14, 91, 129}, gui::kSunkenFrame},
    {kOutputChartId, ControlKind::kChart, "", {7, 146, 430, 162}, gui::kSunkenFrame},
};

// The edits of the fields, for the cursor after a refusal.
constexpr gui::SignalFieldEdits kFieldEdits{kMeanEditId, kVarianceEditId, kLengthEditId,
                                            kRegisterEditId, kStartEditId};

constexpr gui::DialogTemplate kTemplate{"一次完成增广最小二乘法——模型阶次递推——AIC准则",
                                        {444, 315},
                                        kControls,
                                        &gui::kLumiskChart};

}  // namespace

LumiskDlg::LumiskDlg(std::filesystem::path dir, QWidget* parent)
    : gui::Dialog(kTemplate, parent),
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
