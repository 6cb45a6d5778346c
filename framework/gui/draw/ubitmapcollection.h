#pragma once
#include "framework/gui/draw/ubitmap.h"

#include <string>
#include <vector>

class FPath;
class UBitmapCollection;

// An ordered set of bitmaps with a current one. The collection owns one
// reference of every bitmap handed to it; the current one is not counted
// again. Main thread only.
class UBitmapCollection : public CmObject
{
public:
    UBitmapCollection() = default;
    // Takes over the caller's reference; the first becomes current.
    explicit UBitmapCollection(UBitmap* first);
    // Resource bitmaps of the numbers of a list that ends at the first 0.
    UBitmapCollection(const int32_t* numbers, const FPath* module);
    // Resource bitmaps first, first + 1, ... first + count - 1.
    UBitmapCollection(int32_t first, int32_t count, const FPath* module);
    // The same bitmaps, each with a reference of its own, and the same current one.
    UBitmapCollection(const UBitmapCollection& other);
    UBitmapCollection& operator=(const UBitmapCollection&) = delete;
    ~UBitmapCollection() override;

    virtual bool isValid() const { return true; }
    // Takes over the caller's reference.
    virtual bool appendBitmap(UBitmap* bitmap);
    virtual bool addResource(int32_t number, const FPath* module);
    // Outside 0 ... count - 1 there is no current bitmap; true either way.
    virtual bool select(int32_t index);
    virtual int32_t getCount() const;
    virtual UBitmap* getCurrent() const;
    virtual UBitmap* getAt(int32_t index) const;

    CM_DECLARE_CLASS(UBitmapCollection, CmObject)

protected:
    std::vector<UBitmap*> bitmaps;
    UBitmap* current = nullptr;
};
