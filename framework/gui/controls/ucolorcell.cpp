/*
 * Paints the colour held by a colour value as a cell, and lays out the system palette as two rows
 * of such cells. A click on a single cell leaves its value alone and sends a message to the
 * value's target, whereas a click on the array stores a palette index in the array's own value.
 * Cells made from a skin get their style bits from words and their colour from the scheme or the
 * controller. The dialog background is one colour shared by all cells.
 */
#include "framework/gui/controls/ucolorcell.h"

#include "framework/core/fcontroller.h"
#include "framework/core/fmessage.h"
#include "framework/gui/controls/uframe.h"
#include "framework/gui/draw/upen.h"
#include "framework/gui/values/uspecialvalues.h"
#include "framework/gui/views/udrawport.h"
#include "framework/gui/views/uscheme.h"
#include "framework/gui/views/uwindow.h"
#include "framework/gui/views/uwindowservices.h"
#include "framework/base/upoint.h"

#include <cstring>
#include <string>

CM_IMPLEMENT_CLASS(UColorCell, UControl)
CM_IMPLEMENT_CLASS(UColorCellArray, UControl)

namespace {

UColor gColorCellDialogBackground(0);

struct UColorCellWord
{
    const char* word;
    int32_t bit;
};

constexpr UColorCellWord kColorCellWords[] = {
    { "offscreen", UColorCell::kOffscreen }, { "border", UColorCell::kBorder },
    { "outline", UColorCell::kOutline },     { "selection", UColorCell::kSelection },
    { "click", UColorCell::kClick },         { "dblclick", UColorCell::kDoubleClick },
    { "clickthrough", UColorCell::kClickThrough },
};

bool colorCellWordChar(char c)
{
    // Hyphen and underscore belong to a word, so "no-border" is one unknown word and doesn't
    // switch the border on.
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

void colorCellLine(UDrawPort& port, int32_t paletteIndex, std::initializer_list<FTypes::Point> points)
{
    port.setPen(UPen(paletteIndex));
    bool first = true;
    for (const FTypes::Point& p : points) {
        if (first)
            port.moveTo(p);
        else
            port.lineTo(p);
        first = false;
    }
}

} // namespace

// Compares whole words, with case, and ignores unknown ones: "border, click" gives 0x2 | 0x10 =
// 0x12, and "dblclick" gives 0x20 without the bit of "click".
int32_t UColorCell::styleFromWords(const char* words)
{
    if (!words)
        return 0;
    int32_t bits = 0;
    const std::string text(words);
    size_t at = 0;
    while (at < text.size()) {
        while (at < text.size() && !colorCellWordChar(text[at]))
            ++at;
        size_t end = at;
        while (end < text.size() && colorCellWordChar(text[end]))
            ++end;
        const std::string word = text.substr(at, end - at);
        for (const UColorCellWord& entry : kColorCellWords)
            if (word == entry.word)
                bits |= entry.bit;
        at = end;
    }
    return bits;
}

// Cells read this colour as they draw and nothing is repainted here, so a visible cell shows the
// change at its next draw.
void UColorCell::setDialogBackground(const UColor& color)
{
    gColorCellDialogBackground = color;
}

const UColor& UColorCell::getDialogBackground()
{
    return gColorCellDialogBackground;
}

UColorCell::UColorCell(const FTypes::Rect& r, UColorValue* v, int32_t s, int32_t rad)
    : UControl(r, nullptr, v)
    , style(s)
    , radius(rad)
{
    setFocusable(true);
}

UColorCell::UColorCell(const FTypes::Rect& r, const UColor& color, int32_t s, int32_t rad)
    : UControl(r, nullptr, nullptr)
    , style(s)
    , radius(rad)
{
    // Replaces the integer value the base made for the null. setValue takes a reference of its
    // own, so dropping the creator's leaves the cell as the holder.
    auto* own = new UColorValue;
    own->setColor(color);
    setValue(own);
    own->decRef();
    setFocusable(true);
}

UColorCell* UColorCell::createFromSkin(const char* name, const char* styleText, int32_t rad,
                                       const FTypes::Rect& r, IController* controller)
{
    const int32_t bits = styleFromWords(styleText);
    // This word has no style bit; it is searched for anywhere in the text and only selects where
    // the colour comes from.
    if (styleText && std::strstr(styleText, "schemelookup")) {
        UScheme* scheme = UScheme::getApplicationScheme();
        UColor color;
        if (!scheme || !scheme->findColor(name, color))
            return nullptr;
        return new UColorCell(r, color, bits, rad);
    }
    CmObject* found = controller ? controller->findValue(name) : nullptr;
    // The type is tested first because the static_cast below checks nothing.
    if (!found || !found->isKindOf("UColorValue"))
        return nullptr;
    return new UColorCell(r, static_cast<UColorValue*>(found), bits, rad);
}

void UColorCell::setColor(const UColor& color)
{
    // The value may be of another kind, such as the integer one the control makes for a null; the
    // call then does nothing.
    if (auto* v = cmCast<UColorValue>(value))
        v->setColor(color);
}

bool UColorCell::getColor(UColor& color) const
{
    auto* v = cmCast<UColorValue>(value);
    return v && v->getColor(color);
}

void UColorCell::setSelected(bool state)
{
    if (state == selected)
        return;
    selected = state;
    redrawRect(getClientRect());
}

// Paints from the outside in, each layer shrinking r for the next. A 20 by 20 cell with selection
// and border loses 1 and then 2 pixels a side, which leaves 14 by 14 for the colour.
bool UColorCell::draw(const FTypes::Rect&)
{
    UDrawPort port(this);
    FTypes::Rect r = getClientRect();
    if (style & kSelection) {
        port.setBrush(UBrush(gColorCellDialogBackground));
        port.fillRect(r);
        if (selected) {
            port.setPen(UPen(0));
            port.frameRect(r);
        }
        r.inset(1);
    }
    if (style & kBorder) {
        // Right and bottom lie outside the rectangle, hence the - 1. The upper left stroke stops a
        // pixel short so that the lower right one owns its corner.
        colorCellLine(port, 9, { { r.left, r.bottom - 1 }, { r.left, r.top }, { r.right - 2, r.top } });
        colorCellLine(port, 1,
                      { { r.right - 1, r.top }, { r.right - 1, r.bottom - 1 }, { r.left + 1, r.bottom - 1 } });
        r.inset(1);
        colorCellLine(port, 11, { { r.left, r.bottom - 1 }, { r.left, r.top }, { r.right - 2, r.top } });
        colorCellLine(port, 5,
                      { { r.right - 1, r.top }, { r.right - 1, r.bottom - 1 }, { r.left + 1, r.bottom - 1 } });
        r.inset(1);
    } else if (radius == 0) {
        port.setBrush(UBrush(6));
        port.fillRect(r);
    }
    if (style & kOutline) {
        port.setPen(UPen(0));
        port.frameRect(r);
        r.inset(1);
    }
    // Without a border this leaves a one pixel ring between the selection frame or outline and the
    // colour; with radius 0 it shows the fill of palette colour 6.
    if ((style & kSelection) && !(style & kBorder))
        r.inset(1);
    UColor color;
    getColor(color);
    port.setBrush(UBrush(color));
    if (radius)
        port.fillRoundRect(r, radius);
    else
        port.fillRect(r);
    return true;
}

bool UColorCell::redrawRect(const FTypes::Rect& r)
{
    if (!isVisible())
        return true;
    if (isUpdateDeferred()) {
        invalidRect(r);
        return true;
    }
    // Drawn at once; an offscreen cell composes the same pixels.
    draw(r);
    return true;
}

bool UColorCell::onMouseDown(const FTypes::Point&)
{
    // Tested before the target, so a click-through cell reports the click as not handled and sends
    // no message.
    if (style & kClickThrough)
        return false;
    CmObject* target = value->getTarget();
    if (!target)
        return true;
    FMessage message("ColorCell Selected");
    message.setObject("ColorCell", this, 0);
    // The receiver gets the cell's lower left corner in global coordinates, not the point clicked.
    FTypes::Point corner(getBounds().left, getBounds().bottom);
    localToGlobal(corner);
    auto* where = new UPoint(corner);
    message.setObject("where", where, 2);
    where->decRef();
    // The entry exists only with this style bit; other cells send no double click information at
    // all.
    if (style & kDoubleClick)
        message.setInt("Dbl Click", UWindowServices::get().isDoubleClick() ? 1 : 0);
    target->receiveMessage(&message);
    return true;
}

int32_t UColorCell::receiveMessage(FMessage* message)
{
    // Keeps the wheel from the base class, which would step the value as if it were a number.
    if (message && message->isName("Wheel"))
        return -1;
    return UControl::receiveMessage(message);
}

UColorCellArray::UColorCellArray(const FTypes::Rect& r, UValue* v)
    : UControl(r, nullptr, v)
{
    const FTypes::Rect b = getBounds();
    // The longer second row sets the width, so that its last cell fits too.
    cellWidth = b.getWidth() / (kCellCount - kFirstRow);
    const int32_t rowHeight = r.getHeight() / 2;
    for (int32_t i = 0; i < kCellCount; ++i) {
        const int32_t x = i < kFirstRow ? b.left + i * cellWidth : (i - kFirstRow) * cellWidth;
        const int32_t y = i < kFirstRow ? b.top : b.top + rowHeight;
        auto* cellFrame = new UFrame(FTypes::Rect(x, y, x + cellWidth, y + rowHeight), UFrame::kGroupFrame, nullptr);
        addView(cellFrame);
        // Placed in the frame's coordinates, and 5 smaller each way to stay within it. The loop
        // index is the palette index, the same number indexAt returns for this place.
        auto* cell = new UColorCell(FTypes::Rect(0, 0, cellWidth - 5, rowHeight - 5), UColor(i), 0, 0);
        cellFrame->addView(cell);
    }
}

int32_t UColorCellArray::indexAt(const FTypes::Point& p) const
{
    // Guards the division: the width is 0 in a default-constructed array or one narrower than 17
    // pixels.
    if (cellWidth <= 0)
        return 0;
    // With cells 20 wide, x = 330 is column 16: past the end of the first row, so -1, but index 16
    // + 16 = 32 in the second.
    const int32_t column = p.x / cellWidth;
    if (p.y > getHeight() / 2)
        return column < kCellCount - kFirstRow ? kFirstRow + column : -1;
    return column < kFirstRow ? column : -1;
}

bool UColorCellArray::onMouseDown(const FTypes::Point& where)
{
    if (const int32_t index = indexAt(where); index >= 0)
        value->setValueNotify(index);
    return true;
}
