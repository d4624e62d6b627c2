// File: lumisk_template.h
//
// Template 102, LumiskDlg: its caption, size and controls in dialog units, in
// tab order. The dialog is built from it, and the picture of a run
// (`lumisk --run --png`, lumisk_png.h) takes the places of the three panes,
// their labels and the output chart from it.

#ifndef SYSID_GUI_LUMISK_LUMISK_TEMPLATE_H_
#define SYSID_GUI_LUMISK_LUMISK_TEMPLATE_H_

#include "dialog_template.h"
#include "lumisk_controls.h"
#include "static_graph.h"

namespace sysid::lumisk {

// The controls of template 102.
inline constexpr int kMeanEditId = 1000;
inline constexpr int kVarianceEditId = 1001;
inline constexpr int kLengthEditId = 1002;
// The run reads the files that this button and kMSequenceButtonId write, so both are pressed
// before kRunButtonId, and again after a change of length.
inline constexpr int kWhiteNoiseButtonId = 1003;
inline constexpr int kRegisterEditId = 1004;
// Read-only in the table below: the length follows from the register length n as 2^n - 1, so n =
// 10 gives 1023.
inline constexpr int kSequenceLengthEditId = 1005;
// A start p with N white-noise numbers needs p + N numbers of the M sequence: 423 + 600 just fits
// 1023, and 424 is refused.
inline constexpr int kStartEditId = 1006;
inline constexpr int kMSequenceButtonId = 1007;
inline constexpr int kRunButtonId = 1008;
inline constexpr int kStartSpinId = 1014;
inline constexpr int kModelOneRadioId = 1015;
inline constexpr int kModelTwoRadioId = 1016;

// Each row is id, kind, text, then x, y, width and height, with an optional style. Row order is
// the tab order, so moving a row changes how the keyboard walks the dialog. Rows with kNoId cannot
// be looked up by id. The panes are 91 wide and step by 98 (150, 248, 346), which leaves gaps of
// 7; the last ends at 437, as does the chart (7 + 430).
inline constexpr gui::ControlTemplate kLumiskControls[] = {
    {gui::kNoId, gui::ControlKind::kGroupBox, "高斯白噪声：", {7, 11, 67, 91}},
    {gui::kNoId, gui::ControlKind::kLabel, "均值：", {13, 27, 25, 8}},
    {kMeanEditId, gui::ControlKind::kEdit, "", {39, 23, 29, 16}},
    {gui::kNoId, gui::ControlKind::kLabel, "方差：", {13, 45, 25, 8}},
    {kVarianceEditId, gui::ControlKind::kEdit, "", {39, 41, 29, 16}},
    {gui::kNoId, gui::ControlKind::kLabel, "长度：", {13, 64, 25, 8}},
    {kLengthEditId, gui::ControlKind::kEdit, "", {39, 60, 29, 16}},
    {kWhiteNoiseButtonId, gui::ControlKind::kPushButton, "生成白噪声", {13, 79, 55, 19}},
    {gui::kNoId, gui::ControlKind::kGroupBox, "M序列：", {77, 11, 67, 91}},
    {gui::kNoId, gui::ControlKind::kLabel, "n值：", {83, 27, 25, 8}},
    {kRegisterEditId, gui::ControlKind::kEdit, "", {109, 23, 29, 16}},
    {gui::kNoId, gui::ControlKind::kLabel, "长度：", {83, 45, 25, 8}},
    {kSequenceLengthEditId, gui::ControlKind::kEdit, "", {109, 41, 29, 16}, gui::kReadOnly},
    {gui::kNoId, gui::ControlKind::kLabel, "位置：", {83, 63, 25, 8}},
    {kStartEditId, gui::ControlKind::kEdit, "", {109, 59, 19, 16}},
    {kStartSpinId, gui::ControlKind::kUpDown, "", {129, 59, 11, 14}, gui::kArrowKeys},
    {kMSequenceButtonId, gui::ControlKind::kPushButton, "生成M序列", {83, 79, 55, 19}},
    {kModelOneRadioId, gui::ControlKind::kRadioButton, "模型一", {19, 111, 40, 10}},
    {kModelTwoRadioId, gui::ControlKind::kRadioButton, "模型二", {19, 125, 40, 10}},
    {kRunButtonId, gui::ControlKind::kPushButton, "算法执行", {77, 107, 67, 32}, gui::kDefaultButton},
    {gui::kNoId, gui::ControlKind::kLabel, "模型参数：", {150, 4, 60, 8}, gui::kResultCaption},
    {kParametersPaneId, gui::ControlKind::kChart, "", {150, 14, 91, 129}, gui::kSunkenFrame},
    {gui::kNoId, gui::ControlKind::kLabel, "辨识参数：", {248, 4, 60, 8}, gui::kResultCaption},
    {kEstimatesPaneId, gui::ControlKind::kChart, "", {248, 14, 91, 129}, gui::kSunkenFrame},
    {gui::kNoId, gui::ControlKind::kLabel, "辨识误差：", {346, 4, 60, 8}, gui::kResultCaption},
    {kErrorsPaneId, gui::ControlKind::kChart, "", {346, 14, 91, 129}, gui::kSunkenFrame},
    {kOutputChartId, gui::ControlKind::kChart, "", {7, 146, 430, 162}, gui::kSunkenFrame},
};

// The size leaves a margin of 7 beyond the outermost controls: 437 + 7 = 444 across, and 146 + 162
// + 7 = 315 down. Enlarging the chart or a pane at the edge means enlarging this too.
inline constexpr gui::DialogTemplate kLumiskTemplate{"一次完成增广最小二乘法——模型阶次递推——AIC准则",
                                               {444, 315},
                                               kLumiskControls,
                                               &gui::kLumiskChart};

// What a run fills: the reference, estimate and error panes and the chart.
inline constexpr gui::ResultArea kLumiskResultArea{
    {kParametersPaneId, kEstimatesPaneId, kErrorsPaneId}, kOutputChartId};
// Checked while compiling, so a result area that does not match the template stops the build
// instead of spoiling a picture at run time.
static_assert(gui::HasResultArea(kLumiskTemplate, kLumiskResultArea));

}  // namespace sysid::lumisk

#endif  // SYSID_GUI_LUMISK_LUMISK_TEMPLATE_H_
