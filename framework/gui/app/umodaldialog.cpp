/*
 * Runs windows modally through the global controller: runModal enters its loop and close ends it.
 * The constructor that takes a frame makes the dialog scheme current and the destructor puts the
 * earlier one back, so nested dialogs must be destroyed in reverse order. addButtons builds the
 * row of buttons and makes OK the default control, which onKeyDown presses on Return or Enter.
 * runView and runTemplate wrap a view in a UStandardDialog, run it and read its result before
 * releasing it.
 */
#include "framework/gui/app/umodaldialog.h"

#include "framework/core/fcontroller.h"
#include "framework/core/fmessage.h"
#include "framework/core/fmessenger.h"
#include "framework/core/utranslator.h"
#include "framework/gui/app/ucontroller.h"
#include "framework/gui/app/uonlinehelp.h"
#include "framework/gui/app/utemplatebuilder.h"
#include "framework/gui/controls/ucontrol.h"
#include "framework/gui/values/uvalue.h"
#include "framework/gui/views/urowcolumn.h"
#include "framework/gui/views/uscheme.h"

#include <climits>
#include <vector>

CM_IMPLEMENT_CLASS(UModalDialog, UWindow)

namespace {

constexpr uint8_t kDialogKeyReturn = 4;
constexpr uint8_t kDialogKeyEscape = 6;
constexpr uint8_t kDialogKeyEnter = 19;
constexpr uint32_t kDialogNoFrame = 0x10000000;

uint32_t modalDialogStyle(int32_t given)
{
    // -2 selects a complete style of its own, to which the usual dialog bits are not added.
    if (given == -2)
        return 0x40040;
    uint32_t s = uint32_t(given) | UWindow::kDialogStyle;
    // The frameless flag clears bits 4 to 7 even if the dialog style has just set them: a low byte
    // of 0xF2 becomes 0x02.
    if (uint32_t(given) & kDialogNoFrame)
        s &= ~0xf0u;
    return s;
}

// A press as the user's: the maximum with notice.
bool pressControl(UControl* control, bool releaseAfter)
{
    // A control without a value has nothing to press, but the key still counts as handled.
    UValue* v = control->getValue();
    if (!v)
        return true;
    v->setValueNotify(v->getMax());
    // The way back to the minimum uses the plain setter, so the press is announced once and not a
    // second time on release.
    if (releaseAfter)
        v->setValue(v->getMin());
    return true;
}

// A control is listed before the controls inside it, in subview order. onKeyDown relies on this
// order when two controls share a shortcut: the first one gets the key.
void collectControls(UView* view, std::vector<UControl*>& out)
{
    if (const auto* list = view->getSubviews())
        for (UView* v : *list) {
            if (v->isKindOf("UControl"))
                out.push_back(static_cast<UControl*>(v));
            collectControls(v, out);
        }
}

// A skin's named colour "windowTransparency" in the application scheme sets
// how opaque its frameless dialogs are: its grey level, white opaque.
void applyWindowTransparency(UWindow* window)
{
    UScheme* scheme = UScheme::getApplicationScheme();
    UColor color;
    if (!scheme || !scheme->findColor("windowTransparency", color))
        return;
    UColor::RGBColor rgb;
    color.getRGBColor(rgb);
    // Each component goes up to 65535, so the average is scaled to 0 through 1; three components
    // of 32767 give about 0.5.
    window->setOpacity(float((double(rgb.red) + rgb.green + rgb.blue) / (3.0 * 65535.0)));
}

} // namespace

UModalDialog::UModalDialog() = default;

UModalDialog::UModalDialog(const FTypes::Rect& frame, int32_t windowStyle, const char* title)
    : UWindow(frame, title, modalDialogStyle(windowStyle))
{
    UModalDialog::createPlatformWindow();
    resetBounds();
    // The current scheme has to be remembered before the dialog scheme replaces it, since the
    // destructor restores this value.
    previousScheme = UScheme::getCurrent();
    if (UScheme* dialogScheme = UScheme::getDialogScheme())
        UScheme::setCurrent(dialogScheme);
    moveOnScreen();
}

UModalDialog::UModalDialog(const UModalDialog& other)
    : UWindow(other)
    , defaultControl(other.defaultControl)
    , previousScheme(other.previousScheme)
{
    // The copy shares the control and needs a reference of its own to match the release in its
    // destructor.
    if (defaultControl)
        defaultControl->incRef();
}

UModalDialog::~UModalDialog()
{
    if (defaultControl) {
        defaultControl->release();
        defaultControl = nullptr;
    }
    removeAllViews();
    // Messages still queued for this dialog are withdrawn, so that none is delivered to a
    // destroyed object.
    if (gMessenger)
        gMessenger->cancelPosted(static_cast<CmObject*>(this));
    if (previousScheme)
        UScheme::setCurrent(previousScheme);
}

void UModalDialog::update(CmObject* sender, int32_t message)
{
    if (!controller)
        return;
    // Notices from values are passed on to the object behind the controller; without a controller
    // they are dropped.
    if (CmObject* o = controller->getObject())
        o->update(sender, message);
}

UScheme* UModalDialog::getScheme() const
{
    UScheme* s = UScheme::getDialogScheme();
    return s ? s : UScheme::getCurrent();
}

bool UModalDialog::onKeyDown(const UKeyCode& key)
{
    // The default control comes before the shortcuts, so it gets Return and Enter even if another
    // control claims them. It is left at its maximum, not released.
    if (defaultControl && (key.virtualKey == kDialogKeyReturn || key.virtualKey == kDialogKeyEnter))
        return pressControl(defaultControl, false);
    if (key.virtualKey == kDialogKeyEscape
        || ((key.character == '.' || key.character == 'w' || key.character == 'W')
            && key.modifiers == UKeyCode::kCommand)) {
        requestClose();
        return true;
    }
    std::vector<UControl*> controls;
    collectControls(this, controls);
    for (UControl* c : controls) {
        UKeyCode shortcut;
        if (c->getShortcutKey(shortcut) && shortcut == key)
            return pressControl(c, true);
    }
    return UWindow::onKeyDown(key);
}

void UModalDialog::close()
{
    // State is stored only for a window that was really opened. Ending the modal loop does not
    // release the dialog; that stays with whoever ran it.
    if (state & kOpened)
        storeState();
    if (gController)
        gController->endModal(this);
}

bool UModalDialog::createPlatformWindow()
{
    bool made = UWindow::createPlatformWindow();
    // The frame is read back from the platform window before the bounds are reset, so that both
    // follow the window actually made.
    UWindow::updateFrameFromPlatform();
    UWindow::resetBounds();
    return made;
}

bool UModalDialog::runModal()
{
    if (!(state & kStateApplied))
        moveOnScreen();
    // Without a controller there is no loop to run, and the call returns true at once.
    if (!gController)
        return true;
    return gController->runModalLoop(this) != 0;
}

void UModalDialog::setDefaultControl(UControl* control)
{
    // Leaving early for the same control also protects it: releasing it first could drop its last
    // reference before incRef is reached.
    if (control == defaultControl)
        return;
    if (defaultControl) {
        defaultControl->setDefaultButton(false);
        defaultControl->release();
    }
    defaultControl = control;
    if (defaultControl) {
        defaultControl->incRef();
        defaultControl->setDefaultButton(true);
    }
}

void UModalDialog::addButtons(int32_t okTag, int32_t cancelTag, FTypes::Point* firstButton)
{
    if (controller && controller->checkCondition("hasOwnButtons"))
        return;
    UScheme* scheme = getScheme();
    int32_t m = scheme->getMetric(0);
    int32_t h = scheme->getMetric(1);
    int32_t w = getWidth();
    int32_t hh = getHeight();
    // With width 300, height 200, m 10 and h 20 the strip is 20, 160, 280, 200. The offset below
    // moves it to 30, 170, 290, 210, so buttons 20 high end 10 above the window's bottom and 10
    // from its right edge.
    URect strip(2 * m, hh - h - 2 * m, w - 2 * m, hh);
    if (style & kSizeGrip)
        strip.right -= scheme->getMetric(6);
    bool skin = style & kSkinStyle;
    if (skin)
        strip.offset(0, 2);
    else
        strip.offset(m, m);
    auto* row = new URowColumn(FTypes::Rect(0, 0, 0, h), UViewLayouter::kHorizontal);
    row->setSpacing(skin ? -2 : m, 0);
    CmObject* okValue = controller ? controller->findValue("ok") : nullptr;
    CmObject* cancelValue = controller ? controller->findValue("cancel") : nullptr;
    auto makeButton = [&](CmObject* value, const char* title, int32_t tag) {
        UValue* v = value && value->isKindOf("UValue") ? static_cast<UValue*>(value) : nullptr;
        UView* b = scheme->createControl(0, FTypes::Rect(0, 0, scheme->getMetric(2), h), 1, v, translateLiteral(title));
        if (!b)
            return static_cast<UControl*>(nullptr);
        b->sizeToFit(0, 0);
        auto* c = static_cast<UControl*>(b);
        // A button bound to a controller's value reports through that value. Only one without it
        // targets the dialog, whose update then receives the tag.
        if (!v)
            c->setTarget(this, tag);
        return c;
    };
    UControl* ok = makeButton(okValue, "OK", okTag);
    // A cancel tag of -2 means no Cancel button. Cancel is added before OK and so comes first in
    // the row.
    if (cancelTag != -2)
        if (UControl* cancel = makeButton(cancelValue, "Cancel", cancelTag))
            row->addView(cancel);
    if (ok) {
        row->addView(ok);
        setDefaultControl(ok);
    }
    row->sizeToFit(0, 0);
    // The row stands at the strip's right edge and follows it.
    int32_t rowWidth = row->getFrame().getWidth();
    int32_t rowHeight = row->getFrame().getHeight();
    URect rowFrame(strip.right - rowWidth, strip.top, strip.right, strip.top + rowHeight);
    row->setFrame(rowFrame, false);
    row->setAttachment(int16_t(kAttachRight | kAttachBottom));
    addView(row);
    int32_t stripWidth = strip.getWidth();
    // With m 10, a row 240 wide needs a strip of 280; a strip of 260 widens the window by 20. The
    // row is already attached to the right edge by now, so it moves along.
    if (stripWidth < rowWidth + 4 * m) {
        URect f = getFrame();
        f.right += rowWidth + 4 * m - stripWidth;
        setFrame(f, true);
    }
    // The button's frame is relative to the row, so the row's origin is added to get window
    // coordinates. This comes after the widening, which may have moved the row.
    if (firstButton && row->getFirstSubview()) {
        const URect& bf = row->getFirstSubview()->getFrame();
        firstButton->x = bf.left + row->getFrame().left;
        firstButton->y = bf.top + row->getFrame().top;
    }
}

void UModalDialog::addHelpButton(const char* locator)
{
    if (!UOnlineHelp::get())
        return;
    UScheme* scheme = getScheme();
    int32_t m = scheme->getMetric(0);
    int32_t h = scheme->getMetric(1);
    int32_t w = scheme->getMetric(2);
    int32_t hh = getHeight();
    // The button stands in the bottom left corner, m away from both edges, and carries the locator
    // as its text argument.
    if (UView* b = scheme->createControl(1, FTypes::Rect(m, hh - m - h, m + w, hh - m), 1, nullptr, locator)) {
        b->setAttachment(int16_t(kAttachBottom));
        addView(b);
    }
}

// Searches depth first and returns the first control with the tag, so with duplicate tags the
// earlier one wins. The view passed in is not tested itself.
UControl* UModalDialog::findControl(UView* view, int32_t tag)
{
    if (!view)
        return nullptr;
    if (const auto* list = view->getSubviews())
        for (UView* v : *list) {
            if (v->isKindOf("UControl") && static_cast<UControl*>(v)->getTag() == tag)
                return static_cast<UControl*>(v);
            if (UControl* c = findControl(v, tag))
                return c;
        }
    return nullptr;
}

bool UModalDialog::runView(UView* view, int32_t windowStyle, bool hasCancel, const char* title)
{
    if (!view)
        return false;
    auto* dialog = new UStandardDialog(view, windowStyle, hasCancel, title, nullptr, nullptr);
    dialog->runModal();
    // The result lives in the dialog and must be fetched before the release.
    bool result = dialog->getResult();
    dialog->release();
    return result;
}

bool UModalDialog::runTemplate(const char* templateName, IController* controller, int32_t style, const char* title,
                               CmObject* /*wizard*/, const char* windowId, UScheme* scheme)
{
    UTemplateBuilder* builder = UTemplateBuilder::get();
    // The application scheme is current by default: restore that as no scheme, held by nobody.
    UScheme* saved = UScheme::getCurrent() == UScheme::getApplicationScheme() ? nullptr : UScheme::getCurrent();
    if (!scheme)
        scheme = UScheme::getDialogScheme();
    // The scheme has to be current before the template is built, so that the views are created
    // under it. Both ways out put the saved one back.
    if (scheme)
        UScheme::setCurrent(scheme);
    UView* view = builder ? builder->buildTemplate(templateName, controller) : nullptr;
    if (!view) {
        UScheme::setCurrent(saved);
        return false;
    }
    UTemplateInfo info;
    bool found = builder->getTemplateInfo(templateName, info);
    // Bit 0x2 of the template's button mask asks for a Cancel button; without template information
    // there is none.
    bool withCancel = found && (info.buttons & 0x2);
    FTypes::String text(title && *title ? title : "");
    if (text.isEmpty() && found)
        text = info.title.text();
    if (style == 0 && found)
        style = info.style;
    // The title falls back step by step: the caller's text, the template's title, the view's name
    // and finally the template's name.
    if (text.isEmpty())
        text = view->getName() && *view->getName() ? view->getName() : (templateName ? templateName : "");
    auto* dialog = new UStandardDialog(view, style, withCancel, text.text(), found ? info.help.text() : nullptr,
                                       controller);
    dialog->setDefaultsName(windowId && *windowId ? windowId : templateName, 0);
    // A default control already set on the dialog takes precedence over one marked in the
    // template.
    if (!dialog->getDefaultControl()) {
        std::vector<UView*> pending { view };
        while (!pending.empty()) {
            UView* v = pending.back();
            pending.pop_back();
            if (v->isKindOf("UControl") && static_cast<UControl*>(v)->isDefaultButton()) {
                dialog->setDefaultControl(static_cast<UControl*>(v));
                break;
            }
            // Children are pushed in reverse, so the stack yields them in their original order and
            // the first control marked as default is the one chosen.
            if (const auto* list = v->getSubviews())
                pending.insert(pending.end(), list->rbegin(), list->rend());
        }
    }
    const URect& limits = info.sizeLimit;
    // A rectangle of four zeros stands for no limits and leaves the dialog's own in place.
    if (found && (limits.left || limits.top || limits.right || limits.bottom))
        dialog->setSizeLimits(limits);
    if (dialog->getStyle() & UWindow::kSkinStyle)
        applyWindowTransparency(dialog);
    dialog->moveOnScreen();
    dialog->runModal();
    bool result = dialog->getResult();
    // The controller belongs to the caller and is detached first, so the dialog's teardown no
    // longer goes through it.
    dialog->setController(nullptr);
    dialog->release();
    // This must follow the release: the dialog's destructor makes the scheme current that it found
    // at construction, which is the one chosen for the template.
    UScheme::setCurrent(saved);
    return result;
}
