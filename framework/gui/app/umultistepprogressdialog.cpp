/*
 * Builds a progress dialog with two bars and derives one time estimate from both. The constructor
 * registers the named values, places the lines and bars that show them, and then finishes the
 * layout. The step setters look their value up by name on each call and leave it alone when it is
 * missing. A new step position also renews the estimate.
 */
#include "framework/gui/app/umultistepprogressdialog.h"

#include "framework/core/utranslator.h"
#include "framework/gui/app/uprogressdialog.h"
#include "framework/gui/app/uprogressdialogshared.h"
#include "framework/gui/controls/uprogressbar.h"
#include "framework/gui/values/uvalue.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

CM_IMPLEMENT_CLASS_ABSTRACT(UMultiStepProgressDialog, UProgressDialog)

namespace {

constexpr int32_t kMultiStepHeight = 210;

} // namespace

UMultiStepProgressDialog::UMultiStepProgressDialog(const char* title, bool* flag, int32_t flags)
    : UProgressDialog(title ? title : translateLiteral("Progress"), flag, flags, kMultiStepHeight)
{
    // The values come first because the bars below are given theirs by valueNamed, which needs
    // them registered.
    values.addValue(new UProgressIntValue, nullptr, kProgressTag, "progress");
    values.addStringValue(this, kStepTag, "step");
    values.addValue(new UProgressIntValue, nullptr, kStepBarTag, "progressstepbar");
    values.addBoolValue(this, kAbortTag, "abort");
    values.addStringValue(this, kTimeTag, "time");
    values.addStringValue(this, kInfoTag, "info");
    addLine(30, 50, kInfoTag, progressdialog::kInfoTextStyle);
    mainBar = addBar(50, valueNamed("progress"));
    // The time value exists in either case; the flag decides only whether a line shows it.
    if (styleFlags & kShowTime)
        addLine(85, 105, kTimeTag, 1);
    addLine(110, 130, kStepTag, 1);
    stepBar = addBar(130, valueNamed("progressstepbar"));
    finishLayout();
}

void UMultiStepProgressDialog::setStepText(const char* text)
{
    if (UValue* step = valueNamed("step"))
        step->fromString(text);
    keepAlive();
}

void UMultiStepProgressDialog::setStepProgress(int32_t v)
{
    if (UValue* steps = valueNamed("progressstepbar"))
        steps->setValue(v);
    updateEstimate();
}

void UMultiStepProgressDialog::setStepMinimum(int32_t v)
{
    if (UValue* steps = valueNamed("progressstepbar"))
        steps->setMin(v);
}

void UMultiStepProgressDialog::setStepMaximum(int32_t v)
{
    if (UValue* steps = valueNamed("progressstepbar"))
        steps->setMax(v);
}

int32_t UMultiStepProgressDialog::getStepProgress()
{
    UValue* steps = valueNamed("progressstepbar");
    return steps ? steps->getValue() : 0;
}

void UMultiStepProgressDialog::updateEstimate()
{
    UValue* steps = valueNamed("progressstepbar");
    if (!steps)
        return;
    int32_t count = steps->getMax();
    if (count == 0)
        count = 1;
    // The main bar adds its filled share of the current step: with 2 steps done, the bar half full
    // and a maximum of 4, the estimate gets (2 + 0.5) / 4 = 0.625.
    float part = mainBar && mainBar->getValue() ? mainBar->getValue()->getNormalized() : 0.0f;
    updateTimeEstimate((float(steps->getValue()) + part) / float(count));
}
