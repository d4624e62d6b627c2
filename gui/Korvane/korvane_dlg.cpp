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

using gui::ControlKind;
using gui::kNoId;

// The method list's initial data, which the sorted list shows in the order
// of kMethodEntries.
constexpr const char* kMethodInitialData[] = {"AIC阶次递推", "纯AIC法递推", "F检验"};

constexpr gui::ControlTemplate kControls[] = {
    {kRegisterSpinId, ControlKind::kUpDown, "", {126, 25, 11, 14}, gui::kWrap | gui::kArrowKeys},
    {kRegisterEditId, ControlKind::kEdit, "", {107, 26, 18, 14}},
    {kStartSpinId, ControlKind::kUpDown, "", {128, 58, 10, 14}, gui::kWrap | gui::kArrowKeys},
    {kStartEditId, ControlKind::kEdit, "", {107, 58, 19, 14}},
    {kNoId, ControlKind::kGroupBox, "参数输出：", {149, 6, 263, 143}},
    {kRunButtonId, ControlKind::kPushButton, "确定", {81, 85, 59, 29}},
    {kCurveChartId, ControlKind::kChart, "", {7, 152, 405, 161}, gui::kSunkenFrame},
    {kMeanEditId, ControlKind::kEdit, "", {34, 26, 23, 14}},
    {kNoId, ControlKind::kLabel, "均值", {11, 28, 20, 8}},
    {kVarianceEditId, ControlKind::kEdit, "", {34, 42, 23, 14}},
    {kNoId, ControlKind::kLabel, "方差", {11, 44, 17, 8}},
    {kLengthEditId, ControlKind::kEdit, "", {34, 58, 23, 14}},
    {kNoId, ControlKind::kLabel, "长度", {11, 60, 17, 8}},
    {kNoId, ControlKind::kGroupBox, "白噪声：", {7, 13, 53, 63}},
    {kNoId, ControlKind::kLabel, "n(1-13):", {67, 28, 34, 8}},
    {kSequenceLengthEditId, ControlKind::kEdit, "", {107, 42, 31, 14}, gui::kReadOnly},
    {kNoId, ControlKind::kLabel, "长度2^n-1", {67, 44, 39, 8}},
    {kNoId, ControlKind::kGroupBox, "M序列：", {63, 13, 79, 63}},
    {kReferencePaneId, ControlKind::kChart, "", {149, 17, 86, 131}, gui::kSunkenFrame},
    {kEstimatePaneId, ControlKind::kChart, "", {237, 17, 86, 131}, gui::kSunkenFrame},
    {kErrorPaneId, ControlKind::kChart, "", {325, 17, 86, 131}, gui::kSunkenFrame},
    {kNoId, ControlKind::kLabel, "起始位置", {67, 60, 33, 8}},
    {kMethodListId, ControlKind::kDropDownList, "", {16, 100, 57, 44}, gui::kSorted, kMethodInitialData},
    {kNoId, ControlKind::kLabel, "阶次辨识方法", {17, 87, 52, 8}},
};

// The edits of the fields, for the cursor after a refusal.
constexpr gui::SignalFieldEdits kFieldEdits{kMeanEditId, kVarianceEditId, kLengthEditId,
                                            kRegisterEditId, kStartEditId};

// The template gives no size of its own: the dialog ends seven units past
// the rightmost and the lowest control.
constexpr gui::DialogTemplate kTemplate{
    "AIC准则加模型阶次递推辨识算法", {419, 320}, kControls, &gui::kKorvaneChart};

}  // namespace

KorvaneDlg::KorvaneDlg(std::filesystem::path dir, QWidget* parent)
    : gui::Dialog(kTemplate, parent),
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
