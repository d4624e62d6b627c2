// File: korvane_template.h
//
// The template of KorvaneDlg: its caption, size and controls in dialog units,
// in tab order. The dialog is built from it, and the picture of a run
// (`korvane --run --png`, korvane_png.h) takes the places of the three panes,
// the curve chart and the caption "参数输出：" from it.

#ifndef SYSID_GUI_KORVANE_KORVANE_TEMPLATE_H_
#define SYSID_GUI_KORVANE_KORVANE_TEMPLATE_H_

#include "dialog_template.h"
#include "korvane.h"
#include "static_graph.h"

namespace sysid::korvane {

// Controls of the template besides those of korvane.h.
inline constexpr int kMethodListId = 1001;
inline constexpr int kRunButtonId = 1002;
inline constexpr int kMeanEditId = 1003;
inline constexpr int kVarianceEditId = 1004;
inline constexpr int kSequenceLengthEditId = 1008;
inline constexpr int kStartSpinId = 1017;
inline constexpr int kRegisterSpinId = 1019;

// The method list's initial data, which the sorted list shows in the order
// of kMethodEntries.
inline constexpr const char* kMethodInitialData[] = {"AIC阶次递推", "纯AIC法递推", "F检验"};

inline constexpr gui::ControlTemplate kKorvaneControls[] = {
    {kRegisterSpinId, gui::ControlKind::kUpDown, "", {126, 25, 11, 14},
     gui::kWrap | gui::kArrowKeys},
    {kRegisterEditId, gui::ControlKind::kEdit, "", {107, 26, 18, 14}},
    {kStartSpinId, gui::ControlKind::kUpDown, "", {128, 58, 10, 14},
     gui::kWrap | gui::kArrowKeys},
    {kStartEditId, gui::ControlKind::kEdit, "", {107, 58, 19, 14}},
    {gui::kNoId, gui::ControlKind::kGroupBox, "参数输出：", {149, 6, 263, 143}, gui::kResultCaption},
    {kRunButtonId, gui::ControlKind::kPushButton, "确定", {81, 85, 59, 29}},
    {kCurveChartId, gui::ControlKind::kChart, "", {7, 152, 405, 161}, gui::kSunkenFrame},
    {kMeanEditId, gui::ControlKind::kEdit, "", {34, 26, 23, 14}},
    {gui::kNoId, gui::ControlKind::kLabel, "均值", {11, 28, 20, 8}},
    {kVarianceEditId, gui::ControlKind::kEdit, "", {34, 42, 23, 14}},
    {gui::kNoId, gui::ControlKind::kLabel, "方差", {11, 44, 17, 8}},
    {kLengthEditId, gui::ControlKind::kEdit, "", {34, 58, 23, 14}},
    {gui::kNoId, gui::ControlKind::kLabel, "长度", {11, 60, 17, 8}},
    {gui::kNoId, gui::ControlKind::kGroupBox, "白噪声：", {7, 13, 53, 63}},
    {gui::kNoId, gui::ControlKind::kLabel, "n(1-13):", {67, 28, 34, 8}},
    {kSequenceLengthEditId, gui::ControlKind::kEdit, "", {107, 42, 31, 14}, gui::kReadOnly},
    {gui::kNoId, gui::ControlKind::kLabel, "长度2^n-1", {67, 44, 39, 8}},
    {gui::kNoId, gui::ControlKind::kGroupBox, "M序列：", {63, 13, 79, 63}},
    {kReferencePaneId, gui::ControlKind::kChart, "", {149, 17, 86, 131}, gui::kSunkenFrame},
    {kEstimatePaneId, gui::ControlKind::kChart, "", {237, 17, 86, 131}, gui::kSunkenFrame},
    {kErrorPaneId, gui::ControlKind::kChart, "", {325, 17, 86, 131}, gui::kSunkenFrame},
    {gui::kNoId, gui::ControlKind::kLabel, "起始位置", {67, 60, 33, 8}},
    {kMethodListId, gui::ControlKind::kDropDownList, "", {16, 100, 57, 44}, gui::kSorted,
     kMethodInitialData},
    {gui::kNoId, gui::ControlKind::kLabel, "阶次辨识方法", {17, 87, 52, 8}},
};

// The template gives no size of its own: the dialog ends seven units past
// the rightmost and the lowest control.
inline constexpr gui::DialogTemplate kKorvaneTemplate{
    "AIC准则加模型阶次递推辨识算法", {419, 320}, kKorvaneControls, &gui::kKorvaneChart};

// What a run fills: the reference, estimate and error panes and the curve.
inline constexpr gui::ResultArea kKorvaneResultArea{
    {kReferencePaneId, kEstimatePaneId, kErrorPaneId}, kCurveChartId};
static_assert(gui::HasResultArea(kKorvaneTemplate, kKorvaneResultArea));

}  // namespace sysid::korvane

#endif  // SYSID_GUI_KORVANE_KORVANE_TEMPLATE_H_
