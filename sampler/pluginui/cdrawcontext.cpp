/*
 * Translates the widget layer's drawing calls into calls on a toolkit draw device, and its mouse
 * queries into calls on the controller. Line, fill and text settings are not kept here: setters
 * copy the device's pen, brush or font, change the copy and set it back, and getters read the
 * device. A context made without a view has no device, so drawing does nothing and getters return
 * defaults, while the mouse queries still work.
 */
#include "sampler/pluginui/cdrawcontext.h"

#include "framework/gui/app/ucontroller.h"
#include "framework/gui/description/uidescription.h"
#include "framework/gui/description/uiwizard.h"
#include "framework/gui/draw/udibitmap.h"
#include "framework/gui/draw/ufonttable.h"
#include "framework/gui/draw/uoffscreen.h"
#include "framework/gui/draw/upen.h"
#include "framework/gui/draw/upolygon.h"
#include "framework/gui/draw/uresource.h"
#include "framework/gui/views/udrawport.h"
#include "framework/gui/views/uview.h"

#include <cstdio>

// White underneath: where only red, green and blue are used, as in setFontColor and drawPoint,
// this colour shows as white.
const CColor colorTransparent { 255, 255, 255, 0 };
const CColor colorBlack { 0, 0, 0, 255 };
const CColor colorWhite { 255, 255, 255, 255 };
const CColor colorGrey { 127, 127, 127, 255 };
const CColor colorRed { 255, 0, 0, 255 };
const CColor colorGreen { 0, 255, 0, 255 };
const CColor colorBlue { 0, 0, 255, 255 };
const CColor colorYellow { 255, 255, 0, 255 };
const CColor colorMagenta { 255, 0, 255, 255 };
const CColor colorCyan { 0, 255, 255, 255 };

namespace {

struct WidgetFontRow
{
    int32_t id;
    const char* face;
    int32_t size;
};

// Maps a widget font id to a face and to the size used when the caller passes 0.
const WidgetFontRow kWidgetFonts[] = {
    { 0, "Helvetica", 12 }, { 7, "Helvetica", 18 }, { 8, "Helvetica", 14 },  { 9, "Helvetica", 12 },
    { 10, "Helvetica", 11 }, { 11, "Helvetica", 10 }, { 12, "Helvetica", 9 }, { 5, "Symbol", 13 },
};

// A toolkit colour read back: its high bytes, alpha 255.
CColor widgetColorOf(const UColor& color)
{
    // Red sits in the lowest byte: 0xFF3366CC gives red 0xCC, green 0x66 and blue 0x33.
    const uint32_t abgr = color.getPackedABGR();
    return CColor { uint8_t(abgr & 0xFF), uint8_t((abgr >> 8) & 0xFF), uint8_t((abgr >> 16) & 0xFF), 255 };
}

// Corners in order, the caller's rectangle untouched.
FTypes::Rect widgetOrdered(const URect& r)
{
    // A rectangle dragged from (30, 10) back to (10, 40) comes out as left 10, top 10, right 30,
    // bottom 40.
    FTypes::Rect o(r.left, r.top, r.right, r.bottom);
    if (o.left > o.right)
        std::swap(o.left, o.right);
    if (o.top > o.bottom)
        std::swap(o.top, o.bottom);
    return o;
}

UPolygon widgetPolygon(const UPoint* points, int32_t count)
{
    UPolygon polygon(int16_t(count > 0 ? count : 1));
    for (int32_t i = 0; i < count; ++i) {
        if (i == 0)
            polygon.moveTo(points[i]);
        else
            polygon.addPoint(points[i]);
    }
    return polygon;
}

} // namespace

CDrawContext::CDrawContext(UView* view)
    : view(view)
{
    if (!view)
        return;
    auto* port = new UDrawPort(view);
    // For a frame starting at (100, 50) the port moves by (-100, -50), so a point drawn at (105,
    // 60) lands 5 right of and 10 below the view's corner.
    port->getTransform().translate(FTypes::Point(-view->getFrame().left, -view->getFrame().top));
    device = port;
}

CDrawContext::CDrawContext() = default;

CDrawContext::~CDrawContext()
{
    // Whatever device is set by now is released, so the context must own a reference to it.
    if (device)
        device->release();
    device = nullptr;
}

void CDrawContext::drawRect(const URect& rect)
{
    if (device)
        device->frameRect(widgetOrdered(rect));
}

void CDrawContext::fillRect(const URect& rect)
{
    if (device)
        device->fillRect(widgetOrdered(rect));
}

void CDrawContext::drawEllipse(const URect& rect)
{
    if (device)
        device->frameOval(rect);
}

void CDrawContext::fillEllipse(const URect& rect)
{
    if (device)
        device->fillOval(rect);
}

void CDrawContext::drawPolygon(const UPoint* points, int32_t count)
{
    if (device && points && count > 0)
        device->framePolygon(widgetPolygon(points, count));
}

void CDrawContext::fillPolygon(const UPoint* points, int32_t count)
{
    if (device && points && count > 0)
        device->fillPolygon(widgetPolygon(points, count));
}

void CDrawContext::moveTo(const UPoint& p)
{
    if (device)
        device->moveTo(p);
}

void CDrawContext::lineTo(const UPoint& p)
{
    if (device)
        device->lineTo(p);
}

void CDrawContext::drawPoint(const UPoint& p, const CColor& color)
{
    if (!device)
        return;
    // The brush is borrowed for a one-pixel fill and put back, so the caller's fill colour and
    // draw mode survive. The colour's alpha is not used.
    const UBrush before(device->getBrush());
    device->setBrush(UBrush(UColor::fromRGB(color.packedRGB())));
    device->fillRect(FTypes::Rect(p.x, p.y, p.x + 1, p.y + 1));
    device->setBrush(before);
}

void CDrawContext::drawString(const char* text, const URect& rect, int32_t opaque, int32_t align)
{
    if (!device)
        return;
    UFont font(device->getFont());
    // The variant stays in the device's font after the call; each drawString sets it anew from its
    // own opaque argument.
    font.setVariant(opaque ? 1 : 0);
    device->setFont(font);
    device->drawStringInRect(text, rect, align, 0);
}

void CDrawContext::setLineStyle(int32_t style)
{
    if (!device)
        return;
    UPen pen(device->getPen());
    // Style 1 alone selects the pen's style 2, any other value gives 0. getLineStyle maps back:
    // after setting 1 it answers 1, after setting 3 it answers 0.
    pen.style = style == 1 ? 2 : 0;
    device->setPen(pen);
}

int32_t CDrawContext::getLineStyle() { return device && device->getPen().style != 0 ? 1 : 0; }

void CDrawContext::setLineWidth(int32_t width)
{
    if (!device)
        return;
    UPen pen(device->getPen());
    pen.width = width;
    device->setPen(pen);
}

int32_t CDrawContext::getLineWidth() { return device ? device->getPen().width : 0; }

void CDrawContext::setDrawMode(int32_t mode)
{
    if (!device)
        return;
    // Brush and pen get the same mode so that fills and outlines match; getDrawMode can therefore
    // read the pen alone.
    UBrush brush(device->getBrush());
    brush.mode = int16_t(mode);
    device->setBrush(brush);
    UPen pen(device->getPen());
    pen.mode = int16_t(mode);
    device->setPen(pen);
}

int32_t CDrawContext::getDrawMode() { return device ? device->getPen().mode : 0; }

void CDrawContext::setFrameColor(const CColor& color)
{
    if (!device)
        return;
    UPen pen(device->getPen());
    pen.color = UColor::fromRGB(color.packedRGB());
    // The alpha byte becomes a fraction: 51 gives 0.2. getFrameColor does not read it back and
    // reports 255, so saving and restoring a colour through the getter makes it opaque.
    pen.alpha = float(color.alpha) / 255.0f;
    device->setPen(pen);
}

CColor CDrawContext::getFrameColor() { return device ? widgetColorOf(device->getPen().color) : colorBlack; }

void CDrawContext::setFillColor(const CColor& color)
{
    if (!device)
        return;
    UBrush brush(device->getBrush());
    brush.color = UColor::fromRGB(color.packedRGB());
    brush.alpha = float(color.alpha) / 255.0f;
    device->setBrush(brush);
}

CColor CDrawContext::getFillColor() { return device ? widgetColorOf(device->getBrush().color) : colorBlack; }

void CDrawContext::setFontColor(const CColor& color)
{
    if (!device)
        return;
    UFont font(device->getFont());
    font.setColor(UColor::fromRGB(color.packedRGB()));
    device->setFont(font);
}

CColor CDrawContext::getFontColor() { return device ? widgetColorOf(device->getFont().getColor()) : colorBlack; }

void CDrawContext::setFont(int32_t id, int32_t size, int32_t style)
{
    // Stored even without a device, so getFontId answers the last id asked for, known or not.
    fontId = id;
    if (!device)
        return;
    UFont font(device->getFont());
    // Held across the face change and set again at the end, so choosing a font does not disturb
    // the text colour.
    const UColor color = font.getColor();
    bool matched = false;
    for (const WidgetFontRow& row : kWidgetFonts) {
        if (row.id != id)
            continue;
        matched = true;
        // A face the font table lacks leaves the current face in place, while the size below still
        // applies.
        if (UFontDesc* face = UFontTable::get().findFont(row.face))
            font.setFont(face->getFontId(), row.face);
        // Id 10 with size 0 gives 11 points, with size 20 it gives 20.
        font.setSize(size != 0 ? size : row.size);
        break;
    }
    // An unknown id keeps the current face and takes only an explicit size; the style is set in
    // either case.
    if (!matched && size != 0)
        font.setSize(size);
    font.setStyle(int16_t(style));
    font.setColor(color);
    device->setFont(font);
}

bool CDrawContext::setDefaultFont()
{
    // Id 9 with size 0 resolves to Helvetica 12 in the table.
    setFont(9, 0, 0);
    return true;
}

void CDrawContext::resetClip()
{
    auto* port = cmCast<UDrawPort>(device);
    // The frame is in the parent's coordinates, the same ones the moved port draws in. A device
    // that is no port keeps its clip.
    if (port && view)
        port->setClipRect(view->getFrame());
}

UPhysicalDrawDevice* CDrawContext::getPhysicalDevice()
{
    // A port draws through another device, which is the one wanted here; without a port the
    // context's own device is tried.
    if (auto* port = cmCast<UDrawPort>(device))
        return port->getDevice();
    return cmCast<UPhysicalDrawDevice>(device);
}

namespace {

int32_t contextButtonWord(int32_t buttons, int32_t modifiers)
{
    // Other button bits are dropped before the modifiers are added, so the word stays within
    // kButtonsAndModifiers. Primary with Shift gives kButtonPrimary | 8; primary with Control and
    // Shift gives kButtonSecondary alone, without the Shift bit.
    int32_t answer = buttons & (kButtonPrimary | kButtonMiddle | kButtonSecondary);
    if (modifiers & UKeyCode::kShift)
        answer |= kButtonShift;
    if (modifiers & UKeyCode::kCommand)
        answer |= kButtonCommand;
    if (modifiers & UKeyCode::kOption)
        answer |= kButtonOption;
    if (modifiers & UKeyCode::kControl)
        answer |= kButtonControl;
    // A Control-click stands for the secondary button.
    if ((answer & kButtonPrimary) && (answer & kButtonControl))
        return kButtonSecondary;
    return answer;
}

} // namespace

int32_t CDrawContext::getMouseButtons()
{
    if (!gController)
        return 0;
    // Buttons and keys are both read at the time of the call, so the answer may differ from the
    // press being handled; getClickButtons answers for that.
    const int32_t buttons = gController->getMouseButtons();
    return contextButtonWord(buttons, gController->readKeyModifiers());
}

int32_t CDrawContext::getClickButtons()
{
    if (!gController)
        return 0;
    // As the event layer recorded the press, with the keys held then.
    return contextButtonWord(UInputState::getEventMouseButtons(), gController->getKeyModifiers());
}

void CDrawContext::getMouseLocation(UPoint& where)
{
    FTypes::Point p;
    if (view) {
        view->getMousePosition(p);
        // The view reports the mouse from its own corner; adding the frame's origin gives the
        // coordinates drawing uses. At (5, 10) in a view framed at (100, 50) the answer is (105,
        // 60).
        p.x += view->getFrame().left;
        p.y += view->getFrame().top;
    } else if (gController) {
        // Without a view the controller's position is passed on unchanged.
        gController->getMousePosition(p);
    }
    where.x = p.x;
    where.y = p.y;
}

int32_t CDrawContext::isDoubleClick() { return gController && gController->isDoubleClick() ? 1 : 0; }

int32_t CDrawContext::isDragStart() { return gController && gController->checkDragStart() ? 1 : 0; }
