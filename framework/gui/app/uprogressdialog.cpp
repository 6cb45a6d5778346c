#include "framework/gui/app/uprogressdialog.h"

#include "framework/core/fdependencies.h"
#include "framework/core/ftypesstring.h"
#include "framework/core/utranslator.h"
#include "framework/gui/app/ucontroller.h"
#include "framework/gui/app/uprogressdialogshared.h"
#include "framework/gui/app/utemplatebuilder.h"
#include "framework/gui/controls/uprogressbar.h"
#include "framework/gui/controls/utextbutton.h"
#include "framework/gui/draw/ukeycode.h"
#include "framework/gui/lists/utextview.h"
#include "framework/gui/values/uvalue.h"
#include "framework/gui/views/uscheme.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

CM_IMPLEMENT_CLASS_ABSTRACT(UProgressDialog, UModalDialog)

namespace {

// Process-wide, like the event loop they throttle.
uint32_t gProgressLastEventTurn = 0;
uint32_t gProgressLastRedraw = 0;
int32_t gProgressEventTurns = 0;
int32_t gProgressRedraws = 0;

constexpr int32_t kProgressWidth = 400;
constexpr int32_t kProgressHeight = 140;
constexpr uint8_t kVirtualKeyEscape = 6;

// Installed once, so every UProgressIntValue change takes the turn.
[[maybe_unused]] const bool gProgressKeepAliveInstalled =
    (UProgressIntValue::setKeepAlive(&UProgressDialog::keepAlive), true);

int32_t progressMetric(int32_t index, int32_t fallback)
{
    UScheme* scheme = UScheme::getDialogScheme();
    if (!scheme)
        scheme = UScheme::getCurrent();
    return scheme ? scheme->getMetric(index) : fallback;
}

} // namespace

void UProgressDialog::keepAlive()
{
    if (!gController)
        return;
    auto now = uint32_t(gController->getTicks());
    uint32_t sinceEvents = now - gProgressLastEventTurn;
    uint32_t sinceRedraw = now - gProgressLastRedraw;
    bool previous = gController->setIdleSuspended(true);
    if (sinceEvents > 250 || gController->getMouseButtons() != 0) {
        ++gProgressEventTurns;
        // Stamped first: a value changed inside the turn must not start another.
        gProgressLastEventTurn = now;
        gController->processPendingEvents();
        gProgressLastEventTurn = uint32_t(gController->getTicks());
    } else if (sinceRedraw > 30) {
        ++gProgressRedraws;
        if (gDependencies)
            gDependencies->flushDeferred(nullptr);
        gController->flushUpdates();
        gProgressLastRedraw = uint32_t(gController->getTicks());
    }
    gController->setIdleSuspended(previous);
}

int32_t UProgressDialog::getEventTurnCount()
{
    return gProgressEventTurns;
}

int32_t UProgressDialog::getRedrawCount()
{
    return gProgressRedraws;
}

void UProgressDialog::resetKeepAlive()
{
    uint32_t now = gController ? uint32_t(gController->getTicks()) : 0;
    gProgressLastEventTurn = now;
    gProgressLastRedraw = now;
    gProgressEventTurns = 0;
    gProgressRedraws = 0;
}

UProgressDialog::UProgressDialog(const char* title, bool* flag, int32_t flags, int32_t height)
    : UModalDialog(FTypes::Rect(0, 0, kProgressWidth, height), getTemplateStyle(), title)
    , cancelFlag(flag)
    , styleFlags(flags)
{
    estimateStart = gController ? gController->getTicks() : 0;
    if (cancelFlag)
        *cancelFlag = false;
}

UProgressDialog::UProgressDialog(const char* title, bool* flag, int32_t flags)
    : UProgressDialog(title ? title : "Progress", flag, flags, kProgressHeight)
{
    buildSingle();
}

void UProgressDialog::buildSingle()
{
    values.addStringValue(nullptr, kTitleTag, "title")->fromString(getName());
    values.addStringValue(this, kInfoTag, "info");
    values.addStringValue(this, kTimeTag, "time");
    values.addBoolValue(this, kAbortTag, "abort");
    values.addValue(new UProgressIntValue, nullptr, kProgressTag, "progress");
    if (buildFromTemplate())
        return;
    // No skin template: the built-in layout.
    addLine(30, 50, kInfoTag, progressdialog::kInfoTextStyle);
    mainBar = addBar(50, valueNamed("progress"));
    if (styleFlags & kShowTime)
        addLine(85, 105, kTimeTag, 1);
    finishLayout();
}

UProgressDialog::~UProgressDialog()
{
    // The template's views answer to the face, which goes with the dialog.
    if (templateFace)
        removeAllViews();
    for (int32_t i = 0; i < values.getCount(); i++)
        if (CmObject* v = values.getValueAt(i))
            v->removeDependent(this);
    values.removeAll();
}

UTextView* UProgressDialog::addLine(int32_t top, int32_t bottom, int32_t tag, int32_t textStyle)
{
    int32_t m = progressMetric(0, 10);
    auto* line = new UTextView(FTypes::Rect(m, top, getWidth() - m, bottom), "", textStyle,
                               values.findValueByTag(tag));
    addView(line);
    return line;
}

UProgressBar* UProgressDialog::addBar(int32_t top, UValue* value)
{
    int32_t m = progressMetric(0, 10);
    auto* bar = new UProgressBar(FTypes::Rect(m, top, getWidth() - m, top + 25), value, styleFlags | 0x1);
    addView(bar);
    bar->setMax(100);
    return bar;
}

void UProgressDialog::addAbortButton()
{
    int32_t m = progressMetric(0, 10);
    int32_t bh = progressMetric(1, 20);
    int32_t w = getWidth(), h = getHeight();
    const FTypes::Rect frame(w - m - 100, h - m - bh, w - m, h - m);
    UScheme* scheme = getScheme();
    UView* button = scheme ? scheme->createControl(0, frame, 0, valueNamed("abort"), translateLiteral("Abort")) : nullptr;
    if (!button)
        button = new UTextButton(frame, 0, valueNamed("abort"), translateLiteral("Abort"));
    addView(button);
}

void UProgressDialog::finishLayout()
{
    if (cancelFlag)
        addAbortButton();
    moveOnScreen();
}

namespace {

// The dialog as the skin builder's controller of its template's views.
class UProgressTemplateFace : public IController
{
public:
    explicit UProgressTemplateFace(UProgressDialog* dialog)
        : dialog(dialog)
    {
    }
    CmObject* findValue(const char* name) override { return dialog->findValue(name); }
    bool checkCondition(const char* term) override { return dialog->checkCondition(term); }
    UView* viewCreated(UView* view, FViewNode* node) override
    {
        UTemplateBuilder* builder = UTemplateBuilder::get();
        return dialog->onViewCreated(view, builder ? builder->getNodeName(node) : nullptr);
    }

private:
    UProgressDialog* dialog;
};

} // namespace

int32_t UProgressDialog::getTemplateStyle()
{
    UTemplateInfo info;
    UTemplateBuilder* builder = UTemplateBuilder::get();
    return builder && builder->getTemplateInfo("ProgressDialog", info) ? info.style : -2;
}

bool UProgressDialog::buildFromTemplate()
{
    UTemplateBuilder* builder = UTemplateBuilder::get();
    UTemplateInfo info;
    if (!builder || !builder->getTemplateInfo("ProgressDialog", info))
        return false;
    templateFace = std::make_unique<UProgressTemplateFace>(this);
    UView* view = builder->buildTemplate("ProgressDialog", templateFace.get());
    if (!view)
        return false;
    setNoChildLayout(true);
    addView(view);
    sizeToFit(0, 0);
    setNoChildLayout(false);
    moveOnScreen();
    if (cancelFlag && abortControl)
        abortControl->show();
    return true;
}

CmObject* UProgressDialog::findValue(const char* name)
{
    return values.findValue(name);
}

UValue* UProgressDialog::valueNamed(const char* name)
{
    return cmCast<UValue>(values.findValue(name));
}

bool UProgressDialog::checkCondition(const char* term) const
{
    return cancelFlag && term && FTypes::String(term).compare("canCancel", 0) == 0;
}

void UProgressDialog::update(CmObject* sender, int32_t message)
{
    (void)message;
    auto* value = cmCast<UValue>(sender);
    if (value && value->getTag() == kAbortTag && cancelFlag) {
        *cancelFlag = true;
        canceled = true;
    }
}

UView* UProgressDialog::onViewCreated(UView* view, const char* nodeName)
{
    if (!view || !nodeName)
        return view;
    FTypes::String name(nodeName);
    if (name.compare("progress", 0) == 0) {
        if (auto* bar = cmCast<UProgressBar>(view)) {
            mainBar = bar;
            bar->setStyle(styleFlags);
        }
    } else if (name.compare("abort", 0) == 0) {
        if (auto* control = cmCast<UControl>(view)) {
            abortControl = control;
            control->hide();
        }
    }
    return view;
}

void UProgressDialog::setStatusText(const char* text)
{
    if (UValue* info = valueNamed("info"))
        info->fromString(text);
    keepAlive();
}

void UProgressDialog::setProgress(int32_t v)
{
    if (UValue* progress = valueNamed("progress"))
        progress->setValue(v);
    updateEstimate();
}

void UProgressDialog::setProgressMinimum(int32_t v)
{
    if (UValue* progress = valueNamed("progress"))
        progress->setMin(v);
}

void UProgressDialog::setProgressMaximum(int32_t v)
{
    if (UValue* progress = valueNamed("progress"))
        progress->setMax(v);
}

void UProgressDialog::setBarStyle(int32_t bits)
{
    if (mainBar)
        mainBar->setStyle(bits);
}

void UProgressDialog::setCancelFlag(bool* flag)
{
    if (!cancelFlag && flag) {
        if (abortControl)
            abortControl->show();
        else
            addAbortButton();
    }
    cancelFlag = flag;
}

bool UProgressDialog::onKeyDown(const UKeyCode& key)
{
    if (cancelFlag) {
        bool commandPeriod = key.character == '.' && key.modifiers == UKeyCode::kCommand;
        if (commandPeriod || key.virtualKey == kVirtualKeyEscape) {
            *cancelFlag = true;
            canceled = true;
        }
    }
    return true;
}

bool UProgressDialog::show()
{
    if (isVisible())
        return true;
    if (!UWindow::show())
        return false;
    if (gController)
        gController->beginProgressWindow(static_cast<CmObject*>(this));
    keepAlive();
    return true;
}

void UProgressDialog::close()
{
    if (isVisible() && gController)
        gController->leaveProgressMode(this);
    UWindow::close();
}

void UProgressDialog::updateEstimate()
{
    if (UValue* progress = valueNamed("progress"))
        updateTimeEstimate(progress->getNormalized());
}

void UProgressDialog::updateTimeEstimate(float fraction)
{
    int32_t now = gController ? gController->getTicks() : 0;
    if (fraction == 0.0f) {
        estimateStart = now;
        return;
    }
    double f = std::min(double(fraction), 1.0);
    double elapsed = double(uint32_t(now - estimateStart)) / 1000.0;
    if (elapsed < 0.5)
        return;
    double remaining = std::max(elapsed / f + 0.5 - elapsed, 0.0);
    uint32_t s = remaining >= 4294967295.0 ? 0xffffffffu : uint32_t(remaining);
    if (s > 60 && f < 0.01)
        s -= s % 10;
    else if (s > 60 && f < 0.03)
        s -= s % 5;
    if (lastEstimate != kNoEstimate) {
        if (s == lastEstimate)
            return;
        if (s > lastEstimate && s - lastEstimate <= std::max<uint32_t>(5, s / 100))
            return;
    }
    lastEstimate = s;
    uint32_t h = s / 3600, min = (s % 3600) / 60, sec = s % 60;
    char text[256];
    const char* label = translateLiteral("Estimated Time Remaining:");
    if (h > 0)
        snprintf(text, sizeof(text), "%s %d%s %02d%s", label, int(h), translateLiteral("hour"), int(min),
                 translateLiteral("minutes"));
    else if (min > 0)
        snprintf(text, sizeof(text), "%s %d%s %02d%s", label, int(min), translateLiteral("minutes"), int(sec),
                 translateLiteral("sec"));
    else
        snprintf(text, sizeof(text), "%s %d%s", label, int(sec), translateLiteral("sec"));
    if (UValue* time = valueNamed("time"))
        time->fromString(text);
}
