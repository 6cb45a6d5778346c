/*
 * Keeps a table of packed colours with a use count beside each entry. Calls that name a colour
 * find its index by a linear search and then work on the count at that index. Colour and count
 * change separately: an entry whose count falls to 0 keeps its colour until setColor replaces it.
 */
#include "framework/gui/draw/upalette.h"

#include <algorithm>

CM_IMPLEMENT_CLASS_ABSTRACT(UAbstractPalette, CmObject)
CM_IMPLEMENT_CLASS(UPalette, UAbstractPalette)
CM_IMPLEMENT_CLASS(URgbPalette, UAbstractPalette)

UPalette::UPalette(int32_t n)
{
    // A size of 0 or less leaves both arrays null; the searches then run over nothing and inRange
    // refuses each index.
    if (n <= 0)
        return;
    size = n;
    colors = new int32_t[size_t(size)];
    counts = new int32_t[size_t(size)];
    std::fill(colors, colors + size, -1);
    std::fill(counts, counts + size, 0);
    // Entry 1 starts as black, unused. The others read as 0xFFFFFFFF, which no 0xRRGGBB colour
    // matches.
    if (size >= 2)
        colors[1] = 0;
    update();
}

UPalette::UPalette(const UPalette& other)
    : UAbstractPalette(other)
    , size(other.size)
    , dirty(other.dirty)
    , handle(other.handle)
{
    if (size > 0) {
        colors = new int32_t[size_t(size)];
        counts = new int32_t[size_t(size)];
        std::copy(other.colors, other.colors + size, colors);
        std::copy(other.counts, other.counts + size, counts);
    }
}

UPalette::~UPalette()
{
    delete[] colors;
    delete[] counts;
}

int32_t UPalette::getHandle()
{
    update();
    return handle;
}

int32_t UPalette::getUsedCount() const
{
    return int32_t(std::count_if(counts, counts + size, [](int32_t c) { return c != 0; }));
}

uint32_t UPalette::getColor(int32_t index) const
{
    return inRange(index) ? uint32_t(colors[index]) : 0;
}

bool UPalette::isValid(int32_t, UColor&) const
{
    return true;
}

int32_t UPalette::findColor(uint32_t packed) const
{
    for (int32_t i = 0; i < size; ++i)
        if (uint32_t(colors[i]) == packed)
            return i;
    return -1;
}

int32_t UPalette::reserveColor(uint32_t packed)
{
    int32_t i = findColor(packed);
    if (i < 0)
        return 0;
    ++counts[i];
    return i;
}

int32_t UPalette::releaseColor(uint32_t packed)
{
    // A colour not in the table gives -1, which releaseRef turns into 0.
    return releaseRef(findColor(packed));
}

// The count carries on from the entry's old value, even when the colour is replaced; setColorCount
// sets it outright.
int32_t UPalette::setColorRef(uint32_t packed, int32_t index)
{
    setColor(packed, index);
    return addRef(index);
}

void UPalette::setColorCount(uint32_t packed, int32_t index, int32_t count)
{
    setColor(packed, index);
    setRefCount(index, count);
}

int32_t UPalette::getRefCount(int32_t index) const
{
    return inRange(index) ? counts[index] : 0;
}

int32_t UPalette::addRef(int32_t index)
{
    return inRange(index) ? ++counts[index] : 0;
}

int32_t UPalette::releaseRef(int32_t index)
{
    // An extra release stops at 0 and never makes the count negative.
    if (!inRange(index) || counts[index] <= 0)
        return 0;
    if (--counts[index] == 0)
        dirty = true;
    return counts[index];
}

void UPalette::setColor(uint32_t packed, int32_t index)
{
    if (!inRange(index))
        return;
    if (uint32_t(colors[index]) != packed) {
        colors[index] = int32_t(packed);
        dirty = true;
    }
}

void UPalette::setRefCount(int32_t index, int32_t count)
{
    if (inRange(index))
        counts[index] = count;
}
