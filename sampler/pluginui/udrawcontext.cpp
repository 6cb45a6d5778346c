/*
 * Carries a hosted object's drawing calls over to a UDrawDevice, converting its plain points,
 * rectangles and packed colours into toolkit types. Pen, brush and font are set on the device and
 * stay in force for the calls that follow, so they have to be set before the shapes or text that
 * use them. Rectangles, ellipses and polygons share one mode: 0 frames, 1 fills, 2 does both, and
 * other values draw nothing. Null arguments and objects of the wrong class are ignored without an
 * error.
 */
#include "sampler/pluginui/udrawcontext.h"

#include "framework/gui/draw/ubitmap.h"
#include "framework/gui/draw/udrawdevice.h"
#include "framework/gui/draw/ufont.h"
#include "framework/gui/draw/ufonttable.h"
#include "framework/gui/draw/ukeycode.h"
#include "framework/gui/draw/upen.h"
#include "sampler/pluginui/uhostview.h"
#include "sampler/pluginui/uhostviewshared.h"

#include <algorithm>
#include <cmath>
#include <cstring>

CM_IMPLEMENT_CLASS_ABSTRACT(UDrawContext, CmObject)

UDrawContext::UDrawContext(UDrawDevice* port)
    : port(port)
{
}

int32_t UDrawContext::queryInterface(const FUID& iid, void** obj)
{
    if (!obj)
        return kInvalidArgument;
    // The reference is added before the pointer goes out, and the caller releases it. The cast
    // selects the interface's part of the object, which need not sit at the object's own address.
    if (iid == IDrawContext::iid) {
        addRef();
        *obj = static_cast<IDrawContext*>(this);
        return kResultOk;
    }
    return CmObject::queryInterface(iid, obj);
}

void UDrawContext::setPen(uint32_t rgb, int32_t width, float alpha)
{
    // Starts from a new pen, so settings other than colour, width and alpha go back to their
    // defaults.
    UPen pen(UColor::fromRGB(rgb));
    pen.width = width;
    pen.alpha = alpha;
    port->setPen(pen);
}

void UDrawContext::setBrush(uint32_t rgb, float alpha)
{
    UBrush brush(UColor::fromRGB(rgb));
    brush.alpha = alpha;
    port->setBrush(brush);
}

// The factor is worked into the size: 12 at 1.5 becomes 18, 9 at 0.5 is 4.5 and rounds to 5, and
// the result never falls below 1. A factor of zero, below zero or exactly 1 leaves the size alone.
void UDrawContext::setFont(const char* name, int32_t size, int32_t style, float scale)
{
    // Fonts carry no factor of their own: a scaled font is one of the scaled size.
    if (scale > 0.0f && scale != 1.0f)
        size = std::max(1, int32_t(std::lround(double(size) * double(scale))));
    UFont font;
    // A null or empty name keeps the device's present font and changes size and style. A given
    // name starts from the table's font, or from a default one if it is not found, so a text
    // colour set earlier is not carried over.
    if (name && *name) {
        if (UFontDesc* found = UFontTable::get().findFont(name))
            font = *found;
    } else {
        font = port->getFont();
    }
    font.setSize(size);
    font.setStyle(int16_t(style));
    port->setFont(font);
}

void UDrawContext::setFontObject(FUnknown* font)
{
    if (auto* f = cmCast<UFont>(font))
        port->setFont(*f);
}

// The text colour is part of the font, so the current font is copied, recoloured and set again,
// which keeps its face, size and style.
void UDrawContext::setTextColor(uint32_t rgb)
{
    UFont font(port->getFont());
    font.setColor(UColor::fromRGB(rgb));
    port->setFont(font);
}

void UDrawContext::drawLine(const ViewPoint* from, const ViewPoint* to)
{
    if (!from || !to)
        return;
    port->moveTo(FTypes::Point(from->x, from->y));
    port->lineTo(FTypes::Point(to->x, to->y));
}

void UDrawContext::drawRect(const ViewRect* rect, int32_t mode)
{
    if (!rect || mode < 0 || mode > 2)
        return;
    const URect r = hostview::hostRectOf(*rect);
    // Filling comes before framing, so in mode 2 the outline stays visible on top of the fill. The
    // ellipse and polygon versions keep the same order.
    if (mode >= 1)
        port->fillRect(r);
    if (mode != 1)
        port->frameRect(r);
}

void UDrawContext::drawEllipse(const ViewRect* rect, int32_t mode)
{
    if (!rect || mode < 0 || mode > 2)
        return;
    const URect r = hostview::hostRectOf(*rect);
    if (mode >= 1)
        port->fillOval(r);
    if (mode != 1)
        port->frameOval(r);
}

void UDrawContext::drawPolygon(FUnknown* polygon, int32_t mode)
{
    auto* p = cmCast<UHostPolygon>(polygon);
    if (!p || mode < 0 || mode > 2)
        return;
    if (mode >= 1)
        port->fillPolygon(p->getPolygon());
    if (mode != 1)
        port->framePolygon(p->getPolygon());
}

void UDrawContext::drawPolyline(FUnknown* polygon)
{
    if (auto* p = cmCast<UHostPolygon>(polygon))
        port->drawPolyline(p->getPolygon());
}

void UDrawContext::drawString(const char* text, const ViewRect* rect, int32_t alignment, int32_t margin)
{
    if (text && rect)
        port->drawStringInRect(text, hostview::hostRectOf(*rect), alignment, margin);
}

// The width is both returned and written through the pointer if there is one. Null text measures
// 0.
int32_t UDrawContext::getStringWidth(const char* text, int32_t* width)
{
    const int32_t w = text ? port->getStringWidth(text) : 0;
    if (width)
        *width = w;
    return w;
}

void UDrawContext::drawBitmapAt(FUnknown* bitmap, const ViewPoint* point)
{
    if (auto* b = cmCast<UBitmap>(bitmap); b && point)
        port->drawBitmap(b, FTypes::Point(point->x, point->y), 0);
}

// A null rectangle leaves the present clip as it is; it does not clear it.
void UDrawContext::setClipRect(const ViewRect* rect)
{
    if (rect)
        port->setClipRect(hostview::hostRectOf(*rect));
}

void UDrawContext::getClipRect(ViewRect* rect)
{
    if (!rect)
        return;
    FTypes::Rect r;
    port->getClipRect(r);
    *rect = hostview::hostViewRectOf(r);
}

void UDrawContext::drawBitmap(FUnknown* bitmap, const ViewRect* source, const ViewRect* destination)
{
    // Source and destination are both required; a null does not stand for the whole bitmap.
    if (auto* b = cmCast<UBitmap>(bitmap); b && source && destination)
        port->drawBitmapPart(b, hostview::hostRectOf(*source), hostview::hostRectOf(*destination), 3);
}

void UDrawContext::scrollRect(const ViewRect* rect, const ViewPoint* delta)
{
    if (rect && delta)
        port->scrollRect(hostview::hostRectOf(*rect), FTypes::Point(delta->x, delta->y));
}

void UDrawContext::drawBitmapAlpha(FUnknown* bitmap, const ViewRect* source, const ViewRect* destination,
                                   uint8_t alpha)
{
    if (auto* b = cmCast<UBitmap>(bitmap); b && source && destination)
        port->drawBitmapAlpha(b, hostview::hostRectOf(*source), hostview::hostRectOf(*destination), alpha, 6);
}
