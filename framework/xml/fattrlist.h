#pragma once
#include "framework/base/cmobject.h"
#include "framework/base/cmtarray.h"

#include <cstdint>

class CmArray;
class FAttributes;

// A typed list kept under one member name, with a read position: a read takes
// the item at the position and moves on; the read after the last item reports
// the end and sets the position back to 0. Appending never moves it.
// One thread at a time.
class FAttrList : public CmObject
{
public:
    FAttrList() = default;
    FAttrList(const FAttrList& other) = default;

    virtual int32_t getCount() const = 0;

    int32_t getPosition() const { return position; }
    void setPosition(int32_t p) { position = p; }
    void reset() { position = 0; }

    CM_DECLARE_CLASS_ABSTRACT(FAttrList, CmObject)

protected:
    // The index to read, or -1 at the end (the position then returns to 0).
    int32_t takePosition();

    int32_t position = 0;
};

// Attribute lists; takes over the reference handed in.
class FSubList : public FAttrList
{
public:
    FSubList();
    // Clones every item.
    FSubList(const FSubList& other);
    ~FSubList() override;

    int32_t getCount() const override;
    bool add(FAttributes* list);
    FAttributes* at(int32_t index) const;
    // The item at the read position (no reference added), or null at the end.
    FAttributes* next();

    CM_DECLARE_CLASS(FSubList, FAttrList)

    CmArray* items;
};

// Objects, either owned (the list takes over the reference handed in) or
// plain pointers; the mode is fixed at creation.
class FObjectList : public FAttrList
{
public:
    explicit FObjectList(bool owned = true);
    // An owned list holds clones of the items; a plain one the same pointers.
    FObjectList(const FObjectList& other);
    ~FObjectList() override;

    bool isOwned() const { return owned; }
    int32_t getCount() const override;
    bool add(CmObject* object);
    CmObject* at(int32_t index) const;
    // The item at the read position (no reference added), or null at the end.
    CmObject* next(bool& atEnd);

    CM_DECLARE_CLASS(FObjectList, FAttrList)

    CmArray* items;
    bool owned;
};

class FIntList : public FAttrList
{
public:
    FIntList() : items(0, 10) {}

    int32_t getCount() const override { return items.getCount(); }
    bool add(int64_t v) { return items.add(v); }
    int64_t at(int32_t index) const { return const_cast<CmTArray<int64_t>&>(items).at(index); }
    bool next(int64_t& out);

    CM_DECLARE_CLASS(FIntList, FAttrList)

    CmTArray<int64_t> items;
};

class FFloatList : public FAttrList
{
public:
    FFloatList() : items(0, 10) {}

    int32_t getCount() const override { return items.getCount(); }
    bool add(double v) { return items.add(v); }
    double at(int32_t index) const { return const_cast<CmTArray<double>&>(items).at(index); }
    bool next(double& out);

    CM_DECLARE_CLASS(FFloatList, FAttrList)

    CmTArray<double> items;
};

// Texts, either private copies freed by the list or the caller's pointers;
// the flag is fixed at creation.
class FStringList : public FAttrList
{
public:
    explicit FStringList(bool ownsTexts = true);
    // A list that owns its texts gives one with copies of them.
    FStringList(const FStringList& other);
    ~FStringList() override;

    bool ownsTexts() const { return owns; }
    int32_t getCount() const override { return items.getCount(); }
    // A null text is refused.
    bool add(const char* text);
    const char* at(int32_t index) const;
    // The item at the read position, or null at the end.
    const char* next(bool& atEnd);
    // Replaces every borrowed text by a private copy and takes ownership.
    void makeOwned();

    CM_DECLARE_CLASS(FStringList, FAttrList)

    CmTArray<char*> items;
    bool owns;
};
