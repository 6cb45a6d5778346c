/*
 * Draws a text that is kept as the view's name, so a change of the bound value and the result of
 * the modal editor both end in setName(), which redraws only when the text differs. An editable
 * view also answers a click with that editor and offers copying in its context menu, both through
 * UTextEditServices. The value is held by a counted reference, the edit target by a plain pointer
 * that must stay valid while it is set.
 */
#include "framework/gui/lists/utextview.h"

#include "framework/base/cmstring.h"
#include "framework/core/fmessage.h"
#include "framework/core/utranslator.h"
#include "framework/gui/lists/ucontextmenu.h"
#include "framework/gui/lists/utexteditor.h"
#include "framework/gui/values/uvalue.h"
#include "framework/gui/views/udrawport.h"
#include "framework/gui/views/uscheme.h"

CM_IMPLEMENT_CLASS(UTextView, UView)

UTextView::UTextView(const FTypes::Rect& r, const char* text, int32_t flags, UValue* v)
    : UView(r, text)
    , font(UScheme::getCurrent()->getFont(1))
    , textFlags(flags)
    , value(v)
{
    if (value) {
        value->incRef();
        // Fetches the present text by hand, since the view is not yet a dependent and no change
        // may follow.
        update(value, kChanged);
        value->addDependent(this);
    }
}

UTextView::UTextView()
    : font(UScheme::getCurrent()->getFont(1))
{
}

UTextView::UTextView(const UTextView& other)
    : UView(other)
    , dialogRect(other.dialogRect)
    , font(other.font)
    , textFlags(other.textFlags)
    , editTarget(other.editTarget)
    , value(other.value)
{
    if (value)
        value->incRef();
}

UTextView::~UTextView()
{
    if (value) {
        value->removeDependent(this);
        value->decRef();
    }
}

void UTextView::update(CmObject* sender, int32_t message)
{
    if (sender == value && value && message == kChanged) {
        FTypes::String text;
        value->toString(text);
        setName(text);
        return;
    }
    UView::update(sender, message);
}

void UTextView::setName(const char* text)
{
    // Null counts as an empty text here.
    if (FTypes::String(getName()).compare(text ? text : "") == 0)
        return;
    UView::setName(text);
    ++redraws;
    redraw();
}

bool UTextView::onParentResized(const FTypes::Rect& oldBounds)
{
    const bool result = UView::onParentResized(oldBounds);
    // A new height alone leaves the shown text as it was; the width decides how it is shortened.
    if (getName()[0] && oldBounds.getWidth() != bounds.getWidth()) {
        ++redraws;
        redraw();
    }
    return result;
}

bool UTextView::redrawRect(const FTypes::Rect&)
{
    // The rectangle is ignored because draw() lays out the whole text again.
    return invalidate();
}

void UTextView::getShownText(FTypes::String& out, int32_t width) const
{
    out = getName();
    if (textFlags & kShortenMiddle)
        UTextDisplay::truncateMiddle(out, font, width);
}

bool UTextView::draw(const FTypes::Rect&)
{
    UDrawPort port(this);
    const URect r(0, 0, getWidth(), getHeight());
    port.setFont(font);
    FTypes::String text;
    getShownText(text, r.getWidth());
    // This view's own two bits are taken out before the rest goes to the port: 0x3001 arrives as
    // 0x1.
    port.drawStringInRect(text, r, textFlags & ~(kEditable | kShortenMiddle), 0);
    return true;
}

int32_t UTextView::receiveMessage(FMessage* message)
{
    if (!(textFlags & kEditable) || !message)
        return 0;
    if (message->isName("ContextMenu")) {
        if (auto* menu = cmCast<UContextMenu>(message->getObject("ContextMenu"))) {
            // The 1 is the tag that the MenuSelect branch below tests for, so the two must change
            // together.
            menu->addItem(translateLiteral("Copy"), 1, this);
            return 2;
        }
        return 0;
    }
    if (message->isName("MenuSelect") && message->getInt("Tag") == 1) {
        UTextEditServices::get().putClipboardText(getName());
        return 1;
    }
    return 0;
}

bool UTextView::onMouseDown(const FTypes::Point& p)
{
    if (!(textFlags & kEditable))
        return UView::onMouseDown(p);
    const URect size = dialogRect.isEmpty() ? getClientRect() : dialogRect;
    // The editor works on a copy, so cancelling leaves the name as it was.
    FString text(getName());
    if (!UTextEditServices::get().editTextModally(size, translateLiteral("Edit"), font, text))
        return true;
    setName(text.text());
    // Told after setName(), so the target can read the new text from the view.
    if (editTarget) {
        FMessage edited("Text Edit");
        edited.setObject("TextView", this, 0);
        editTarget->receiveMessage(&edited);
    }
    return true;
}
