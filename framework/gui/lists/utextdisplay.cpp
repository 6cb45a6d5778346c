#include "framework/gui/lists/utextdisplay.h"

#include "framework/base/cmstring.h"
#include "framework/core/fmessage.h"
#include "framework/gui/draw/ucolor.h"
#include "framework/gui/values/ustringvalue.h"
#include "framework/gui/values/uvalue.h"
#include "framework/gui/views/udrawport.h"
#include "framework/gui/views/uscheme.h"
#include "framework/gui/views/uwindowservices.h"

#include <cstring>
#include <mutex>

CM_IMPLEMENT_CLASS(UTextDisplay, UControl)

namespace {

// The shared font every display hands out from getFont.
UFont& textDisplaySharedFont()
{
    static UFont font;
    return font;
}

struct TextDisplayWord
{
    const char* word;
    int32_t bit;
};

} // namespace

UTextDisplay::UTextDisplay(const FTypes::Rect& r, int32_t s, UValue* v, const char* title, int32_t width)
    : UControl(r, title, v ? v : static_cast<UValue*>(new UStringValue))
    , style(s)
    , valueWidth(width)
{
    // The display keeps the only reference on a value it made.
    if (!v)
        value->release();
    initLook();
}

UTextDisplay::UTextDisplay() = default;

UTextDisplay::UTextDisplay(const UTextDisplay& other)
    : UControl(other)
    , font(other.font)
    , brush(other.brush)
    , justification(other.justification)
    , ownLook(other.ownLook)
    , style(other.style)
    , valueWidth(other.valueWidth)
    , unit(other.unit)
{
}

UTextDisplay::~UTextDisplay() = default;

bool UTextDisplay::hasStyleWord(const char* text, const char* word)
{
    const size_t n = std::strlen(word);
    for (const char* p = std::strstr(text, word); p; p = std::strstr(p + 1, word)) {
        const bool startOk = p == text || !(std::isalnum(uint8_t(p[-1])) || p[-1] == '-');
        const char after = p[n];
        const bool endOk = !(std::isalnum(uint8_t(after)) || after == '-');
        if (startOk && endOk)
            return true;
    }
    return false;
}

int32_t UTextDisplay::parseStyleWords(const char* text)
{
    static constexpr TextDisplayWord words[] = {
        { "border", kBorder },         { "no-title", kNoTitle },       { "title-right", kTitleRight },
        { "hide-inactive", kHideInactive }, { "size-display", kSizeDisplay }, { "led", kLed },
        { "ledmixmap", kLedMixMap },   { "fit-string", kFitString },   { "no-navigation", kNoNavigation },
        { "transparent", kTransparent }, { "showdefault", kShowDefault }, { "double-click", kDoubleClick },
        { "autotooltip", kAutoTooltip }, { "nodraw", kNoDraw },
    };
    int32_t bits = 0;
    if (!text)
        return 0;
    for (const auto& w : words)
        if (hasStyleWord(text, w.word))
            bits |= w.bit;
    return bits;
}

int32_t UTextDisplay::parseJustificationWords(const char* text)
{
    static constexpr TextDisplayWord words[] = {
        { "left", kJustLeft }, { "right", kJustRight }, { "top", kJustTop },
        { "bottom", kJustBottom }, { "wordwrap", kJustWordWrap },
    };
    int32_t bits = 0;
    if (!text)
        return 0;
    for (const auto& w : words)
        if (hasStyleWord(text, w.word))
            bits |= w.bit;
    return bits;
}

UScheme* UTextDisplay::scheme() const
{
    UScheme* s = getScheme();
    return s ? s : UScheme::getCurrent();
}

int32_t UTextDisplay::borderAllowance() const
{
    if (!(style & kBorder))
        return 0;
    return (style & kLed) ? 1 : 2 * scheme()->getMetric(5);
}

int32_t UTextDisplay::getTitleWidth() const
{
    if (!getName()[0])
        return 0;
    return scheme()->getFont((style & kLed) ? 2 : 1).getStringWidth(getName());
}

void UTextDisplay::initLook()
{
    UScheme* s = scheme();
    brush = s->getBrush((style & kLed) ? 38 : 12);
    font = s->getFont((style & kLed) ? 2 : 5);
    font.setColor(s->getColor(13));
    font.setVariant(1);
    if (getName()[0] && valueWidth < 0 && !(style & kNoTitle)) {
        if (style & kSizeDisplay)
            valueWidth = frame.getWidth() - (getTitleWidth() + 4 + borderAllowance());
        else
            valueWidth = 100;
        valueWidth = std::min(valueWidth, frame.getWidth() - 20);
        justification = kJustLeft;
    }
    resetBounds();
}

void UTextDisplay::resetBounds()
{
    URect r(0, 0, frame.getWidth(), frame.getHeight());
    if (style & kBorder) {
        if (style & kLed) {
            r.right -= 1;
            r.bottom -= 1;
        } else {
            const int32_t b = scheme()->getMetric(5);
            r.left += b;
            r.top += b;
            r.right -= b;
            r.bottom -= b;
        }
    }
    if (valueWidth > 0) {
        if (style & kTitleRight)
            r.left = r.right - valueWidth;
        else
            r.right = r.left + valueWidth;
    } else if (style & kTitleRight) {
        r.left += getTitleWidth() + 4;
    }
    bounds = r;
}

const UBrush& UTextDisplay::getCurrentBrush() const
{
    if (ownLook & kOwnBrush)
        return brush;
    return scheme()->getBrush((style & kLed) ? 38 : 12);
}

UBrush* UTextDisplay::getBackground() const
{
    return const_cast<UBrush*>(&getCurrentBrush());
}

void UTextDisplay::applyBrush(UDrawPort& port) const
{
    port.setBrush(getCurrentBrush());
}

void UTextDisplay::applyFont(UDrawPort& port)
{
    port.setFont(*getFont());
}

const UColor& UTextDisplay::getLedGadgetColor()
{
    static const UColor color("datafieldledgadget", 1);
    return color;
}

const UColor& UTextDisplay::getDefaultValueColor()
{
    static const UColor color("datafielddefault", 1);
    return color;
}

void UTextDisplay::setFont(const UFont& f)
{
    font = f;
    font.setVariant(1);
    ownLook |= kOwnFont;
    if (style & kLedMixMap)
        font.setColor(scheme()->getColor(13));
}

void UTextDisplay::setBrush(const UBrush& b)
{
    brush = b;
    ownLook |= kOwnBrush;
}

void UTextDisplay::setValueWidth(int32_t width)
{
    valueWidth = std::min(width, frame.getWidth());
    resetBounds();
}

void UTextDisplay::getText(FTypes::String& out)
{
    out = "";
    if (!value || (!value->isEnabled() && (style & kHideInactive)))
        return;
    value->toString(out);
}

void UTextDisplay::setText(const char* text)
{
    if (value && value->isEnabled())
        value->fromString(text ? text : "");
}

UFont* UTextDisplay::getFont()
{
    UScheme* s = scheme();
    UFont chosen;
    const bool own = (ownLook & kOwnFont) || (style & kLed);
    if (!value || !value->isEnabled()) {
        chosen = own ? font : s->getFont(5);
        chosen.setColor(s->getColor(14));
    } else if (own) {
        chosen = font;
    } else {
        chosen = s->getFont(5);
        chosen.setColor(s->getColor((style & kTransparent) ? 20 : 13));
    }
    if (style & kTransparent)
        chosen.setVariant(0);
    if ((style & kShowDefault) && value) {
        int32_t d = 0;
        if (value->getDefault(d) && value->getValue() == d)
            chosen.setColor(getDefaultValueColor());
    }
    textDisplaySharedFont() = chosen;
    return &textDisplaySharedFont();
}

void UTextDisplay::truncateMiddle(FTypes::String& text, const UFont& f, int32_t width)
{
    const int32_t n = text.length();
    if (n < 8 || f.getStringWidth(text) <= width)
        return;
    // Drop characters from the middle until the rest and the dots fit.
    for (int32_t keep = n - 1; keep >= 2; --keep) {
        const int32_t head = (keep + 1) / 2;
        const int32_t tail = keep - head;
        FTypes::String shortened(text.text(), head);
        shortened.append("...");
        shortened.append(text.text() + n - tail);
        if (f.getStringWidth(shortened) <= width || keep == 2) {
            text = shortened;
            return;
        }
    }
}

int32_t UTextDisplay::getTextMargin() const
{
    if ((style & kTransparent) && !(style & kBorder))
        return 0;
    return (justification & kJustLeft) ? 3 : 1;
}

void UTextDisplay::composeText(FTypes::String& text, const UFont& f, int32_t width)
{
    getText(text);
    const bool hiding = value && !value->isEnabled() && (style & kHideInactive);
    if (unit.length() > 0 && !hiding) {
        text.append(" ");
        text.append(unit);
    }
    if (style & kFitString)
        truncateMiddle(text, f, width - getTextMargin());
}

void UTextDisplay::drawText(UDrawPort& port, const FTypes::Rect& r)
{
    applyBrush(port);
    applyFont(port);
    FTypes::String text;
    composeText(text, port.getFont(), r.getWidth());
    UFont plain(port.getFont());
    plain.setVariant(0);
    port.setFont(plain);
    port.drawStringInRect(text, r, justification, getTextMargin());
}

bool UTextDisplay::draw(const FTypes::Rect&)
{
    if (style & kNoDraw)
        return true;
    UDrawPort port(this);
    const URect r(0, 0, getWidth(), getHeight());
    if (!(style & kTransparent)) {
        applyBrush(port);
        port.fillRect(r);
    }
    drawText(port, r);
    return true;
}

bool UTextDisplay::drawBackground(const FTypes::Rect&)
{
    UScheme* s = scheme();
    URect r = bounds;
    if ((style & kBorder) && !(style & kLed)) {
        const int32_t b = s->getMetric(5);
        r = URect(r.left - b, r.top - b, r.right + b, r.bottom + b);
    }
    // First, while no port of this view narrows the device to the value rectangle.
    if (getName()[0])
        drawTitle(r);
    if (style & kBorder) {
        UDrawPort port(this);
        port.useContentCoordinates();
        if (style & kLed) {
            UPen pen(font.getColor());
            port.setPen(pen);
            port.frameRect(r);
        } else if (style & kTransparent) {
            s->drawFrame(port, r, false);
        } else {
            s->drawElement(port, r, (value && value->isEnabled()) ? 7 : 8, nullptr);
        }
    }
    return true;
}

void UTextDisplay::drawTitle(const FTypes::Rect& valueRect)
{
    // The title stands beside the value rectangle, outside the part of the
    // view its own port may draw in: it goes through the parent's port, in
    // whose coordinates the view's frame lies. The rectangle's numbers are
    // the view's frame-local ones (taken from the bounds). Call it while no
    // port of this view is open.
    UView* parentView = getParent();
    UDrawPort port(parentView ? parentView : this);
    URect r(valueRect);
    if (parentView)
        r.offset(frame.left, frame.top);
    UScheme* s = scheme();
    UFont titleFont = s->getFont((style & kLed) ? 2 : 1);
    if (style & kLed) {
        UColor c;
        if (!s->findColor("ledLabelColor", c))
            c = UColor(3);
        titleFont.setColor(c);
    } else {
        titleFont.setColor(s->getColor((value && value->isEnabled()) ? 20 : 21));
    }
    port.setFont(titleFont);
    const int32_t w = titleFont.getStringWidth(getName());
    URect t;
    if (style & kTitleRight) {
        t.left = r.left - w + s->getMetric(5) - 3;
        t.right = t.left + w;
        t.top = parentView ? frame.top : 0;
        t.bottom = t.top + r.getHeight();
        port.drawStringInRect(getName(), t, kJustRight, 0);
    } else {
        t.left = r.right;
        t.right = t.left + w + 3;
        t.top = parentView ? frame.top : 0;
        t.bottom = t.top + r.getHeight();
        port.drawStringInRect(getName(), t, kJustLeft, 3);
    }
}

int32_t UTextDisplay::receiveMessage(FMessage* message)
{
    if (message && message->isName("Wheel"))
        return 0;
    return UControl::receiveMessage(message);
}

bool UTextDisplay::redrawRect(const FTypes::Rect& r)
{
    if (!isVisible())
        return false;
    invalidRect(r);
    return true;
}

bool UTextDisplay::onMouseDown(const FTypes::Point& p)
{
    if (UView::onMouseDown(p))
        return true;
    if (!value || !value->isEnabled() || !value->getTarget())
        return false;
    FMessage message("TD Mouse Down");
    message.setInt("Tag", value->getTag());
    message.setObject("Control", this, 0);
    return value->getTarget()->receiveMessage(&message) != 0;
}

bool UTextDisplay::onMouseEnter(const FTypes::Point& p)
{
    if (style & kAutoTooltip) {
        FTypes::String text;
        getText(text);
        setTooltip(text);
    }
    return UControl::onMouseEnter(p);
}

void UTextDisplay::setEnabled(bool state)
{
    const bool was = UView::isEnabled();
    UControl::setEnabled(state);
    if (was != UView::isEnabled() && isVisible() && getName()[0])
        invalidateFrame();
}

bool UTextDisplay::onDragOver(const FTypes::Point&, CmObject* drag)
{
    if (!(style & kAcceptsDrop) || !drag)
        return false;
    FMessage ask("Get Text Item");
    if (!cmCast<CmString>(drag) && drag->receiveMessage(&ask) == 0)
        return false;
    UWindowServices::get().setCursor(this, 11);
    return true;
}

bool UTextDisplay::onDragLeave(const FTypes::Point&, CmObject*)
{
    if (style & kAcceptsDrop)
        UWindowServices::get().setCursor(this, -1);
    return false;
}

bool UTextDisplay::acceptsDrop(const FTypes::Point&, CmObject*)
{
    return (style & kAcceptsDrop) != 0;
}

int32_t UTextDisplay::onDrop(const FTypes::Point&, CmObject* drag)
{
    if (!(style & kAcceptsDrop) || !drag)
        return 0;
    FTypes::String text;
    if (auto* s = cmCast<CmString>(drag)) {
        text = s->text();
    } else {
        // A package answers the text of its first item.
        FMessage ask("Get Text Item");
        if (drag->receiveMessage(&ask) != 0)
            if (const char* t = ask.getString("Text"))
                text = t;
    }
    setText(text);
    invalidate();
    return 2;
}

void UTextDisplay::setName(const char* text)
{
    if (getName()[0] && parent)
        invalidateFrame();
    UControl::setName(text);
    if (getName()[0] && parent)
        invalidateFrame();
}

bool UTextDisplay::setFrame(const FTypes::Rect& r, bool redraw)
{
    if (style & kSizeDisplay)
        valueWidth += r.getWidth() - frame.getWidth();
    return UControl::setFrame(r, redraw);
}

bool UTextDisplay::onParentResized(const FTypes::Rect& oldBounds)
{
    const bool result = UControl::onParentResized(oldBounds);
    const bool widthChanged = oldBounds.getWidth() != bounds.getWidth();
    const bool heightChanged = oldBounds.getHeight() != bounds.getHeight();
    if (!widthChanged && !heightChanged)
        return result;
    if (style & kSizeDisplay) {
        invalidateFrame();
        return result;
    }
    const int32_t j = justification;
    if ((widthChanged && ((j & kJustRight) || j == kJustTop || j == kJustBottom || (style & kFitString)))
        || (heightChanged && ((j & kJustBottom) || j == kJustLeft || j == kJustRight)) || j == 0)
        invalidate();
    return result;
}

void UTextDisplay::sizeToFit(int32_t, int32_t)
{
    if (!getName()[0])
        return;
    resetBounds();
    int32_t needed = bounds.getWidth() + getTitleWidth() + 4;
    if (style & kBorder)
        needed += (style & kLed) ? 1 : 2 * scheme()->getMetric(5);
    if (needed == frame.getWidth())
        return;
    URect r = frame;
    if (style & kTitleRight)
        r.left = r.right - needed;
    else
        r.right = r.left + needed;
    if (parent)
        parent->setSubviewFrame(this, r, true);
    else
        setFrame(r, false);
}
