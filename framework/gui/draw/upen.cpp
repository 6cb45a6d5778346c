/*
 * Writes and reads pens and brushes as plain values in a fixed order, and brushes also as named
 * attributes. The binary form carries no field names, so each load must read exactly the sequence
 * its store wrote. A brush also holds a counted reference to a pattern bitmap, which the
 * constructors and assignment set through setPatternBitmap.
 */
#include "framework/gui/draw/upen.h"

#include "framework/base/udrawarchive.h"
#include "framework/xml/fattributes.h"

// The last number is the class version. The brush's 2 is what lets its load tell whether the
// antialias flag follows the alpha.
CM_IMPLEMENT_CLASS_VERSION(UPen, CmObject, 0)
CM_IMPLEMENT_CLASS_VERSION(UBrush, CmObject, 2)

bool UPen::store(FArchive& archive) const
{
    FStream* s = archive.getStream();
    // The chain stops at the first failure, and a missing stream counts as one.
    bool ok = color.store(archive) && s && s->writeInt16(mode) && s->writeInt16(style) && s->writeInt32(width)
        && s->writeFloat(alpha) && s->writeBool(antialias);
    return drawArchiveDone(archive, ok);
}

bool UPen::load(FArchive& archive)
{
    FStream* s = archive.getStream();
    // If a read fails midway, the fields read before it keep their new values.
    bool ok = color.load(archive) && s && s->readInt16(mode) && s->readInt16(style) && s->readInt32(width)
        && s->readFloat(alpha) && s->readBool(antialias);
    return drawArchiveDone(archive, ok);
}

UBrush::UBrush(CmObject* bitmap)
    : color(0)
{
    setPatternBitmap(bitmap);
}

UBrush::UBrush(const UBrush& other)
    : CmObject(other)
    , mode(other.mode)
    , pattern(other.pattern)
    , color(other.color)
    , alpha(other.alpha)
    , antialias(other.antialias)
{
    setPatternBitmap(other.patternBitmap);
}

UBrush& UBrush::operator=(const UBrush& other)
{
    mode = other.mode;
    pattern = other.pattern;
    color = other.color;
    alpha = other.alpha;
    antialias = other.antialias;
    // Assigning a brush to itself changes no reference count, because the pointer is the same.
    setPatternBitmap(other.patternBitmap);
    return *this;
}

UBrush::~UBrush()
{
    if (patternBitmap)
        patternBitmap->release();
}

bool UBrush::operator==(const UBrush& other) const
{
    return color.isEqual(other.color) && mode == other.mode && alpha == other.alpha && antialias == other.antialias;
}

void UBrush::setPatternBitmap(CmObject* bitmap)
{
    if (bitmap == patternBitmap)
        return;
    // The new bitmap is referenced before the old one is released, in case the old one holds the
    // last reference to it.
    if (bitmap)
        bitmap->addRef();
    if (patternBitmap)
        patternBitmap->release();
    patternBitmap = bitmap;
}

// Neither this nor storeAttributes writes the pattern bitmap, so loading leaves the bitmap the
// brush already has.
bool UBrush::store(FArchive& archive) const
{
    FStream* s = archive.getStream();
    bool ok = color.store(archive) && s && s->writeInt16(mode) && s->writeInt16(pattern) && s->writeFloat(alpha)
        && s->writeBool(antialias);
    return drawArchiveDone(archive, ok);
}

bool UBrush::load(FArchive& archive)
{
    FStream* s = archive.getStream();
    bool ok = color.load(archive) && s && s->readInt16(mode) && s->readInt16(pattern) && s->readFloat(alpha);
    // Brushes of class version 1 end after the alpha.
    if (ok && archive.getVersion() > 1)
        ok = s->readBool(antialias);
    return drawArchiveDone(archive, ok);
}

bool UBrush::storeAttributes(FAttributes& list) const
{
    list.storeObject("Color", &color);
    list.setIntAttribute("Mode", mode);
    list.setIntAttribute("Pattern", pattern);
    list.setFloat("Alpha", alpha);
    list.setIntAttribute("Antialias", antialias ? 1 : 0);
    return true;
}

bool UBrush::loadAttributes(FAttributes& list)
{
    // Without a stored colour the brush keeps its current one.
    if (list.contains("Color"))
        list.loadObject("Color", &color);
    list.getInt16("Mode", mode);
    list.getInt16("Pattern", pattern);
    list.getFloat("Alpha", alpha);
    list.getBool("Antialias", antialias);
    return true;
}
