/*
 * Stores packed colours in a table whose length is fixed at construction, and looks them up by
 * index or by value. Indexes outside the table are tolerated everywhere.
 */
#include "framework/gui/draw/udibpalette.h"

#include "framework/core/utranslator.h"
#include "framework/files/ffiletype.h"
#include "framework/files/fstream.h"
#include "framework/gui/draw/ubitmapfilehandler.h"
#include "framework/gui/draw/ucolor.h"
#include "framework/gui/draw/udibitmap.h"
#include "framework/xml/fattributes.h"
#include "platform/sys/byteorder.h"

#include <cstring>
#include <memory>
#include <vector>

CM_IMPLEMENT_CLASS(UDibPalette, UAbstractPalette)

UDibPalette::UDibPalette(int32_t count)
{
    if (count > 0)
        entries.assign(size_t(count), 0);
}

// An index outside the table gives 0, the same as a stored black; isValid tells the two apart.
uint32_t UDibPalette::getColor(int32_t index) const
{
    return index >= 0 && index < getSize() ? entries[size_t(index)] : 0;
}

bool UDibPalette::isValid(int32_t index, UColor& out) const
{
    if (index < 0 || index >= getSize())
        return false;
    uint32_t c = entries[size_t(index)];
    out.setRGB(c);
    return true;
}

// The match is exact, with no nearest colour, and among duplicates the lowest index wins.
int32_t UDibPalette::findColor(uint32_t packed) const
{
    for (size_t i = 0; i < entries.size(); i++)
        if (entries[i] == packed)
            return int32_t(i);
    return -1;
}

void UDibPalette::setEntry(int32_t index, uint32_t packed)
{
    // The table does not grow: writes past its end are dropped.
    if (index >= 0 && index < getSize())
        entries[size_t(index)] = packed;
}
