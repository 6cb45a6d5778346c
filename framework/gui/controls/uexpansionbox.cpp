/*
 * Draws a small plus or minus sign in a box and lets skins create the control by name. The sign
 * follows the value unless the style fixes it, and both drawing and the sign's geometry start from
 * getBoxRect. Since draw paints only that box, redrawRect goes through the window when anything
 * around or behind it must be repainted. Skin nodes arrive at createFromNode through the
 * registered class and are turned into style bits, a value and colours.
 */
#include "framework/gui/controls/uexpansionbox.h"

#include "framework/core/fcontroller.h"
#include "framework/core/fstartup.h"
#include "framework/gui/draw/upen.h"
#include "framework/gui/values/uvalue.h"
#include "framework/gui/views/ucontrolclasses.h"
#include "framework/gui/views/udrawport.h"
#include "framework/gui/views/uscheme.h"
#include "framework/gui/views/uwindow.h"

#include <cstring>

CM_IMPLEMENT_CLASS(UExpansionBox, USwitchBase)

namespace {

const FInitializer gExpansionBoxInitializer(&UExpansionBox::registerControlClass, "UExpansionBox");

} // namespace

// A box with a fixed sign keeps the caller's switch mode; one whose sign follows the value also
// gets kOnOff.
UExpansionBox::UExpansionBox(const FTypes::Rect& frame, UValue* v, int32_t style, int32_t switchMode)
    : USwitchBase(frame, v, nullptr, (style & (kMinus | kPlus)) ? switchMode : (switchMode | kOnOff))
    , boxStyle(style)
{
}

FTypes::Rect UExpansionBox::getBoxRect() const
{
    FTypes::Rect box(0, 0, 9, 9);
    box.centerIn(getClientRect());
    if (getWidth() % 2 == 0)
        box.right -= 1;
    if (getHeight() % 2 == 0)
        box.bottom -= 1;
    return box;
}

bool UExpansionBox::showsPlus() const
{
    // kMinus wins if both sign bits are set. Without either, a value at its minimum or no value at
    // all shows plus: in a range of 0 to 1, 0 gives plus and 1 gives minus.
    if (boxStyle & kMinus)
        return false;
    if (boxStyle & kPlus)
        return true;
    return !(value && value->getValue() > value->getMin());
}

bool UExpansionBox::draw(const FTypes::Rect&)
{
    UDrawPort port(this);
    FTypes::Rect box = getBoxRect();
    if (boxStyle & kFramed) {
        // The fill comes first because it would cover the outline.
        port.setBrush(UBrush(backColor));
        port.fillRect(box);
        port.setPen(UPen(penColor));
        port.frameRect(box);
    } else if (UScheme* scheme = getScheme()) {
        scheme->drawGroove(port, box, true);
    }
    port.setPen(UPen(penColor));
    // The width serves for both axes: a side of 9 or 8 halves to 4 either way. In a 9 x 9 box at
    // 0, 0 the strokes cross at 4, 4 and run from 2 to 6.
    int32_t h = box.getWidth() / 2;
    port.moveTo(FTypes::Point(box.left + 2, box.top + h));
    port.lineTo(FTypes::Point(box.right - 3, box.top + h));
    if (showsPlus()) {
        port.moveTo(FTypes::Point(box.left + h, box.top + 2));
        port.lineTo(FTypes::Point(box.left + h, box.bottom - 3));
    }
    return true;
}

bool UExpansionBox::redrawRect(const FTypes::Rect& r)
{
    // A wider or transparent box leaves pixels that draw does not cover, so the window has to
    // repaint what lies beneath.
    if ((!(boxStyle & kTransparent) && getWidth() <= 9) || !isVisible())
        return USwitchBase::redrawRect(r);
    invalidRect(r);
    if (!isUpdateDeferred())
        if (UWindow* window = getWindow())
            window->redrawWindow(true);
    return true;
}

UView* UExpansionBox::createFromNode(FViewNode* node, IController* controller)
{
    IControlNodeReader* reader = IControlNodeReader::get();
    if (!reader || !node)
        return nullptr;
    UValue* v = nullptr;
    const char* name = reader->getName(node);
    if (controller && name && *name)
        v = dynamic_cast<UValue*>(controller->findValue(name));
    const char* words = reader->getAttribute(node, "boxStyle");
    int32_t style = kFramed;
    if (words) {
        // The words are found anywhere in the text and are case-sensitive. "transparent" replaces
        // kFramed, and "plus" is preferred over "minus".
        style = std::strstr(words, "transparent") ? kTransparent : kFramed;
        if (std::strstr(words, "plus"))
            style |= kPlus;
        else if (std::strstr(words, "minus"))
            style |= kMinus;
    }
    auto* box = new UExpansionBox(reader->getRect(node), v, style, kPush | kImmediate);
    UColor c;
    if (!(style & kTransparent)) {
        const char* text = reader->getAttribute(node, "backCol");
        if (text && reader->parseColor(text, c))
            box->setBackColor(c);
    }
    const char* text = reader->getAttribute(node, "penCol");
    if (text && reader->parseColor(text, c))
        box->setPenColor(c);
    return box;
}

bool UExpansionBox::registerControlClass()
{
    UControlClasses::add("ExpansionBox", &UExpansionBox::createFromNode);
    return true;
}
