/*
 * Keeps bitmaps in order together with a pointer to the chosen one. Bitmaps enter the vector
 * through a constructor or an append call, select moves the pointer, and the destructor gives back
 * one reference per entry. Because the current pointer is not counted, it may only be null or
 * point at a bitmap still in the vector.
 */
#include "framework/gui/draw/ubitmapcollection.h"

#include "framework/gui/draw/uresource.h"
#include "framework/gui/draw/uskinbitmap.h"

#include <algorithm>

CM_IMPLEMENT_CLASS(UBitmapCollection, CmObject)

UBitmapCollection::UBitmapCollection(UBitmap* first)
{
    // A null first is skipped by appendBitmap, so getAt(0) then yields null and the collection
    // starts empty.
    appendBitmap(first);
    current = getAt(0);
}

UBitmapCollection::UBitmapCollection(const int32_t* numbers, const FPath* module)
{
    for (const int32_t* n = numbers; n && *n; ++n)
        bitmaps.push_back(new UBitmapResource(*n, module));
    current = bitmaps.empty() ? nullptr : bitmaps.front();
}

UBitmapCollection::UBitmapCollection(int32_t first, int32_t count, const FPath* module)
{
    for (int32_t i = 0; i < count; ++i)
        bitmaps.push_back(new UBitmapResource(first + i, module));
    current = bitmaps.empty() ? nullptr : bitmaps.front();
}

UBitmapCollection::UBitmapCollection(const UBitmapCollection& other)
    : CmObject(other)
    , bitmaps(other.bitmaps)
    , current(other.current)
{
    for (UBitmap* b : bitmaps)
        b->addRef();
}

UBitmapCollection::~UBitmapCollection()
{
    for (UBitmap* b : bitmaps)
        b->release();
    bitmaps.clear();
    current = nullptr;
}

// Appending leaves current alone: in a collection that began empty it stays null until select is
// called.
bool UBitmapCollection::appendBitmap(UBitmap* bitmap)
{
    if (bitmap)
        bitmaps.push_back(bitmap);
    return true;
}

bool UBitmapCollection::addResource(int32_t number, const FPath* module)
{
    bitmaps.push_back(new UBitmapResource(number, module));
    return true;
}

bool UBitmapCollection::select(int32_t index)
{
    current = getAt(index);
    return true;
}

int32_t UBitmapCollection::getCount() const
{
    return int32_t(bitmaps.size());
}

UBitmap* UBitmapCollection::getCurrent() const
{
    return current;
}

UBitmap* UBitmapCollection::getAt(int32_t index) const
{
    return index >= 0 && index < int32_t(bitmaps.size()) ? bitmaps[size_t(index)] : nullptr;
}
