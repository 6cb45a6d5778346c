/*
 * Keeps one dictionary entry's key and icons alive by reference count. The main constructor takes
 * over the references it is given, the copy constructor adds its own, and the destructor gives
 * back one for the key and one for each filled slot. Any nonzero index selects the second slot.
 */
#include "framework/gui/draw/uiconentry.h"

#include "framework/base/cmstring.h"
#include "framework/base/cmtlinkedlist.h"
#include "framework/files/ffiletype.h"
#include "framework/files/fnativefilesystem.h"
#include "framework/files/fnpath.h"
#include "framework/files/furl.h"
#include "framework/gui/draw/ubitmap.h"
#include "framework/gui/draw/udibitmap.h"
#include "framework/gui/draw/uicondict.h"
#include "framework/gui/draw/uoffscreen.h"
#include "framework/gui/draw/upen.h"
#include "framework/gui/draw/upolygon.h"
#include "framework/gui/draw/uskinbitmap.h"
#include "platform/fs/desktopicons.h"

#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

UIconEntry::UIconEntry(CmObject* k, UBitmap* icon, int16_t index)
    : key(k)
{
    icons[index ? 1 : 0] = icon;
}

UIconEntry::UIconEntry(const UIconEntry& other)
    : CmILink()
    , key(other.key)
{
    if (key)
        key->incRef();
    for (int i = 0; i < 2; ++i)
        if ((icons[i] = other.icons[i]) != nullptr)
            icons[i]->incRef();
}

UIconEntry::~UIconEntry()
{
    if (key)
        key->decRef();
    for (UBitmap* icon : icons)
        if (icon)
            icon->decRef();
}

// The pointer is lent: no reference is added for the caller.
UBitmap* UIconEntry::getIcon(int16_t index) const
{
    return icons[index ? 1 : 0];
}

void UIconEntry::setIcon(int16_t index, UBitmap* icon)
{
    UBitmap*& slot = icons[index ? 1 : 0];
    // Without this test, setting the held icon again could release its last reference and then
    // keep the pointer.
    if (slot == icon)
        return;
    if (slot)
        slot->decRef();
    slot = icon;
}
