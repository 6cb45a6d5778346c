#include "framework/gui/draw/ushadow.h"

#include "framework/base/udrawarchive.h"
#include "framework/xml/fattributes.h"

CM_IMPLEMENT_CLASS(UShadow, CmObject)

UShadow::UShadow()
{
    rebuildDrawingColor();
}

UShadow::UShadow(const FTypes::Point& p)
    : offset(p)
{
    rebuildDrawingColor();
}

UShadow::UShadow(const FTypes::Point& p, const UColor& c, float blur, float a)
    : offset(p)
    , color(c)
    , alpha(a)
    , blurFactor(blur)
{
    rebuildDrawingColor();
}

UShadow::UShadow(const UShadow& other)
    : CmObject(other)
    , offset(other.offset)
    , color(other.color)
    , alpha(other.alpha)
    , blurFactor(other.blurFactor)
{
    rebuildDrawingColor();
}

UShadow& UShadow::operator=(const UShadow& other)
{
    offset = other.offset;
    alpha = other.alpha;
    blurFactor = other.blurFactor;
    setColor(other.color);
    return *this;
}

void UShadow::setColor(const UColor& c)
{
    color = c;
    rebuildDrawingColor();
}

void UShadow::setAlpha(float a)
{
    alpha = a;
    rebuildDrawingColor();
}

void UShadow::rebuildDrawingColor()
{
    drawingColor = UColor::DeviceColor { color.red / 65536.0, color.green / 65536.0, color.blue / 65536.0, alpha };
}

bool UShadow::operator==(const UShadow& other) const
{
    return offset.x == other.offset.x && offset.y == other.offset.y && color.isEqual(other.color)
        && blurFactor == other.blurFactor && alpha == other.alpha;
}

bool UShadow::store(FArchive& archive) const
{
    FStream* s = archive.getStream();
    bool ok = offset.store(archive) && color.store(archive) && s && s->writeFloat(alpha) && s->writeFloat(blurFactor);
    return drawArchiveDone(archive, ok);
}

bool UShadow::load(FArchive& archive)
{
    FStream* s = archive.getStream();
    bool ok = offset.load(archive) && color.load(archive) && s && s->readFloat(alpha) && s->readFloat(blurFactor);
    rebuildDrawingColor();
    return drawArchiveDone(archive, ok);
}

bool UShadow::storeAttributes(FAttributes& list) const
{
    list.storeObject("Offset", &offset);
    list.storeObject("Color", &color);
    list.setFloat("Alpha", alpha);
    list.setFloat("BlurFactor", blurFactor);
    return true;
}

bool UShadow::loadAttributes(FAttributes& list)
{
    if (list.contains("Offset"))
        list.loadObject("Offset", &offset);
    if (list.contains("Color"))
        list.loadObject("Color", &color);
    list.getFloat("Alpha", alpha);
    list.getFloat("BlurFactor", blurFactor);
    rebuildDrawingColor();
    return true;
}
