/*
 * Shows one colour of a shared colour set as a filled rectangle and lets the user pick another
 * from a row of swatches. The bound value carries the choice, with -1 for the default colour.
 * Drawing reads that value directly, while opening the row shifts it by one into the entry
 * numbering of UColorSetView and writes the answer back with a notification.
 */
#include "framework/gui/skins/ucolorsetpopup.h"

#include "framework/core/fmessage.h"
#include "framework/gui/draw/upen.h"
#include "framework/gui/draw/upolygon.h"
#include "framework/gui/skins/ucolorset.h"
#include "framework/gui/values/uvalue.h"
#include "framework/gui/views/udrawport.h"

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
    // The copy shares the set, so it needs a reference of its own for its destructor to give back.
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
    // An own colour is marked by -1 and also serves when there is no set. An index past the end of
    // the set gives white.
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
        // Centres the marker, which is 4 wide and 8 high: a control of 22 by 16 moves it by 9 and
        // 4.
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
    // The value counts from -1 but the entries from 0, so value 2 goes in as entry 3. If entry 5
    // is picked, choose sets index to 4, which is stored as it is.
    int32_t index = (getValue() ? getValue()->getValue() : -1) + 1;
    if (UColorSetView::choose(set, index, anchor, getCurrentColor(), kSwatchWidth, h) && getValue())
        getValue()->setValueNotify(index);
    // True means the row was shown, even when nothing was picked.
    return true;
}
