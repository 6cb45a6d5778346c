#include "framework/gui/skins/ucolorsetpopup.h"

#include "framework/core/fmessage.h"
#include "framework/core/utranslator.h"
#include "framework/gui/draw/upen.h"
#include "framework/gui/draw/upolygon.h"
#include "framework/gui/skins/ucolorset.h"
#include "framework/gui/values/uvalue.h"
#include "framework/gui/views/udrawport.h"
#include "framework/gui/views/uscheme.h"
#include "framework/gui/views/uwindow.h"
#include "framework/gui/views/uwindowshape.h"

namespace {

const char* colorSetText(bool noChange)
{
    static const char* defaultText = translateLiteral("Default Color");
    static const char* noChangeText = translateLiteral("No Change");
    return noChange ? noChangeText : defaultText;
}

constexpr uint32_t kSwatchPopupStyle = 0x10000000;

} // namespace

// ---- UColorSetPopup

UColorSetPopup::UColorSetPopup(UColorSet* set, const FTypes::Rect& frame, int32_t style, UValue* value)
    : UOptionPopup(frame, style | 0x8000 | 0x0200, value, nullptr, 0)
    , set(set)
{
    if (set)
        set->incRef();
}

UColorSetPopup::UColorSetPopup(const UColorSetPopup& other)
    : UOptionPopup(other)
    , set(other.set)
    , defaultIndex(other.defaultIndex)
    , ownColor(other.ownColor)
{
    if (set)
        set->incRef();
}

UColorSetPopup::~UColorSetPopup()
{
    if (set)
        set->release();
}

void UColorSetPopup::setDefaultIndex(int32_t index)
{
    defaultIndex = index;
    ownColor = UColor(int32_t(7));
}

void UColorSetPopup::setDefaultColor(const UColor& color)
{
    defaultIndex = -1;
    ownColor = color;
}

UColor UColorSetPopup::getCurrentColor() const
{
    if (defaultIndex == -1 || !set)
        return ownColor;
    return set->getColor(defaultIndex);
}

bool UColorSetPopup::draw(const FTypes::Rect&)
{
    if ((style & kOnlyWhenEnabled) && !isEnabled())
        return true;
    FTypes::Rect r(0, 0, getWidth(), getHeight());
    int32_t current = getValue() ? getValue()->getValue() : -1;
    UColor color;
    if (current == -1) {
        if (style & kHideDefault)
            return true;
        color = ownColor;
    } else {
        color = set ? set->getColor(current) : UColor(int32_t(1));
    }
    UDrawPort port(this);
    port.setBrush(UBrush(color));
    port.fillRect(r);
    if (style & kTriangle) {
        UPolygon marker;
        marker.moveTo(FTypes::Point(0, 0));
        marker.addPoint(FTypes::Point(4, 4));
        marker.addPoint(FTypes::Point(0, 8));
        marker.addPoint(FTypes::Point(0, 0));
        marker.offset((r.getWidth() - 4) / 2, (r.getHeight() - 8) / 2);
        int32_t h = 0, l = 0, s = 0;
        color.getHLS(h, l, s);
        port.setBrush(UBrush(int32_t(l < 110 ? 1 : 0)));
        port.fillPolygon(marker);
    }
    return true;
}

int32_t UColorSetPopup::receiveMessage(FMessage* message)
{
    if ((style & kNoWheel) && message && message->isName("Wheel"))
        return 0;
    return UOptionPopup::receiveMessage(message);
}

bool UColorSetPopup::showPopup()
{
    if (style & kNoPopup)
        return false;
    FTypes::Rect visible;
    if (!getVisibleRect(visible))
        visible = FTypes::Rect(0, 0, getWidth(), getHeight());
    const int32_t w = visible.getWidth();
    const int32_t h = visible.getHeight();
    FTypes::Point origin(0, 0);
    localToGlobal(origin);
    FTypes::Point anchor(origin.x + w, origin.y);
    int32_t index = (getValue() ? getValue()->getValue() : -1) + 1;
    if (UColorSetView::choose(set, index, anchor, getCurrentColor(), kSwatchWidth, h) && getValue())
        getValue()->setValueNotify(index);
    return true;
}

// ---- UColorSetView

UColorSetView::UColorSetView(int32_t swatchWidth, int32_t swatchHeight, UColorSet* set, const UColor& defaultColor,
                             bool withText)
    : UView(FTypes::Rect(0, 0, 1, 1))
    , UPopupSelector(this)
    , set(set)
    , defaultColor(defaultColor)
{
    swatchRect = URect(0, 0, swatchWidth * entryCount(), swatchHeight);
    swatchRect.offset(2, 2);
    URect frame = swatchRect;
    if (withText) {
        textRect = measureTexts();
        textRect.moveTo(FTypes::Point(swatchRect.left, swatchRect.bottom));
        textRect.offset(0, 4);
        frame.join(textRect);
    }
    frame.right += 4;
    frame.bottom += 4;
    setFrame(frame, false);
}

UColorSetView::~UColorSetView()
{
    if (shape)
        shape->release();
}

int32_t UColorSetView::entryCount() const
{
    return (set ? set->countColors() : 0) + 1;
}

URect UColorSetView::measureTexts() const
{
    UScheme* scheme = UScheme::getCurrent();
    const UFont& font = scheme->getFont(5);
    URect all;
    auto measure = [&](const char* text) {
        FTypes::Rect extent;
        font.getStringExtent(text, extent);
        all.join(extent);
    };
    measure(colorSetText(false));
    measure(colorSetText(true));
    for (int32_t i = 0; set && i < set->countColors(); i++)
        measure(set->getColorName(i));
    all.right += 16;
    all.bottom += 4;
    return all;
}

void UColorSetView::setHighlight(int32_t index)
{
    highlight = index;
    if (isVisible()) {
        invalidate();
        if (UWindow* window = getWindow())
            window->redrawWindow(true);
    }
}

bool UColorSetView::draw(const FTypes::Rect&)
{
    UScheme* app = UScheme::getApplicationScheme();
    if (!app)
        app = UScheme::getCurrent();
    UDrawPort port(this);
    port.setBrush(app->getBrush(32));
    port.fillRect(FTypes::Rect(0, 0, getWidth(), getHeight()));
    port.setPen(app->getPen(33));
    port.frameRect(swatchRect);
    const int32_t n = entryCount() - 1;
    const int32_t ew = swatchRect.getWidth() / (n + 1);
    for (int32_t i = 0; i <= n; i++) {
        FTypes::Rect r(swatchRect.left + i * ew, swatchRect.top, swatchRect.left + (i + 1) * ew, swatchRect.bottom);
        UColor c = i == 0 ? defaultColor : set->getColor(i - 1);
        if (i == highlight) {
            port.setBrush(UBrush(int32_t(0)));
            port.fillRect(r);
            r = FTypes::Rect(r.left + 2, r.top + 2, r.right - 2, r.bottom - 2);
        }
        port.setBrush(UBrush(c));
        port.fillRect(r);
    }
    if (!textRect.isEmpty()) {
        port.setBrush(app->getBrush(32));
        port.fillRect(textRect);
        port.setFont(getScheme()->getFont(5));
        const char* text = highlight < 0 || highlight > n ? colorSetText(true)
            : highlight == 0                              ? colorSetText(false)
                                                          : set->getColorName(highlight - 1);
        port.drawStringInRect(text, textRect, 1, 8);
    }
    return true;
}

bool UColorSetView::hitTest(const FTypes::Point& p, int32_t& row, int32_t& column)
{
    if (p.x < 0 || p.y < 0 || p.x >= getWidth() || p.y >= getHeight())
        return false;
    const int32_t ew = getWidth() / entryCount();
    if (ew == 0)
        return false;
    row = p.x / ew;
    column = 0;
    return true;
}

bool UColorSetView::setHighlight(int32_t row, int32_t, bool on)
{
    if (on)
        setHighlight(row);
    return true;
}

bool UColorSetView::getSelection(int32_t& row, int32_t& column)
{
    row = highlight;
    column = 0;
    return true;
}

IWindowShape* UColorSetView::getWindowShape()
{
    if (!shape) {
        URect outer = swatchRect;
        outer.inset(-1);
        shape = new UWindowShape(outer);
        if (!textRect.isEmpty()) {
            auto* text = new UWindowShape(textRect);
            shape->combine(text, 0);
            text->release();
        }
    }
    return shape;
}

bool UColorSetView::choose(UColorSet* set, int32_t& index, const FTypes::Point& anchor, const UColor& defaultColor,
                           int32_t swatchWidth, int32_t swatchHeight)
{
    auto* view = new UColorSetView(swatchWidth, swatchHeight, set, defaultColor, true);
    view->highlight = index;
    int32_t row = index;
    int32_t column = 0;
    bool chosen = UPopupSelector::popup(view, anchor, row, column, kSwatchPopupStyle);
    if (chosen)
        index = row - 1;
    view->release();
    return chosen;
}

int32_t UColorSetView::chooseIndex(UColorSet* set, int32_t index, const FTypes::Point& anchor,
                                   const UColor& defaultColor, int32_t swatchWidth, int32_t swatchHeight)
{
    int32_t result = index;
    return choose(set, result, anchor, defaultColor, swatchWidth, swatchHeight) ? result : index;
}
