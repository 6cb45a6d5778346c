/*
 * Gives indexed and direct colour one interface, so drawing code can ask for an index, a colour or
 * a use count without knowing which kind it holds. UPalette answers from two parallel arrays that
 * it owns. URgbPalette keeps no table: it passes the number through unchanged and answers the
 * counting calls with constants.
 */
#pragma once
#include "framework/base/cmobject.h"

#include <cstdint>

class UColor;

// Small indices to packed 0xRRGGBB colours, with a count of the users of
// each entry, for indexed colour.
class UAbstractPalette : public CmObject
{
public:
    CmObject* clone() const override = 0;
    using CmObject::update;
    // Takes no arguments, unlike CmObject's update for notices, which this declaration would hide
    // without the using line above.
    virtual void update() = 0;
    virtual int32_t getHandle() = 0;
    virtual int32_t getSize() const = 0;
    virtual int32_t getUsedCount() const = 0;
    virtual uint32_t getColor(int32_t index) const = 0;
    virtual bool isValid(int32_t index, UColor& out) const = 0;
    virtual int32_t findColor(uint32_t packed) const = 0;
    // The entry's index with one more user; 0 when the colour is not there.
    virtual int32_t reserveColor(uint32_t packed) = 0;
    virtual int32_t releaseColor(uint32_t packed) = 0;
    virtual int32_t setColorRef(uint32_t packed, int32_t index) = 0;
    virtual void setColorCount(uint32_t packed, int32_t index, int32_t count) = 0;
    virtual int32_t getRefCount(int32_t index) const = 0;
    // Counts a user of one entry. The object's own addRef without arguments is a different count,
    // kept callable by the using line below.
    virtual int32_t addRef(int32_t index) = 0;
    virtual int32_t releaseRef(int32_t index) = 0;

    using CmObject::addRef;

    CM_DECLARE_CLASS_ABSTRACT(UAbstractPalette, CmObject)
};

// A table of a fixed number of entries; -1 marks a free one.
class UPalette : public UAbstractPalette
{
public:
    explicit UPalette(int32_t size = 256);
    UPalette(const UPalette& other);
    UPalette& operator=(const UPalette&) = delete;
    ~UPalette() override;

    void update() override {}
    int32_t getHandle() override;
    int32_t getSize() const override { return size; }
    int32_t getUsedCount() const override;
    uint32_t getColor(int32_t index) const override;
    bool isValid(int32_t index, UColor& out) const override;
    int32_t findColor(uint32_t packed) const override;
    int32_t reserveColor(uint32_t packed) override;
    int32_t releaseColor(uint32_t packed) override;
    int32_t setColorRef(uint32_t packed, int32_t index) override;
    void setColorCount(uint32_t packed, int32_t index, int32_t count) override;
    int32_t getRefCount(int32_t index) const override;
    int32_t addRef(int32_t index) override;
    int32_t releaseRef(int32_t index) override;
    using CmObject::addRef;

    // Leaves the entry's use count alone and marks the palette dirty only if the colour really
    // differs.
    void setColor(uint32_t packed, int32_t index);
    // Stores the count as given and, unlike releaseRef, does not mark the palette dirty when it is
    // 0.
    void setRefCount(int32_t index, int32_t count);
    bool isDirty() const { return dirty; }

private:
    // Also refuses the -1 of a failed findColor, and each index when the size is 0, where the
    // arrays are null.
    bool inRange(int32_t index) const { return index >= 0 && index < size; }

    // Signed so that -1 can mark a free entry; compare as uint32_t with packed colours. Copies
    // allocate their own arrays, since the destructor deletes both.
    int32_t* colors = nullptr;
    int32_t* counts = nullptr;
    int32_t size = 0;
    // True from the start, and set again when a colour changes or a count drops to 0.
    bool dirty = true;
    int32_t handle = 0;

    CM_DECLARE_CLASS(UPalette, UAbstractPalette)
};

// Direct 24-bit colour: every colour is its own index.
class URgbPalette : public UAbstractPalette
{
public:
    URgbPalette() = default;
    URgbPalette(const URgbPalette& other)
        : UAbstractPalette(other)
        , handle(other.handle)
    {
    }

    void update() override {}
    int32_t getHandle() override
    {
        update();
        return 0;
    }
    // 2 to the power of 24, one entry for each 0xRRGGBB value.
    int32_t getSize() const override { return 16777216; }
    int32_t getUsedCount() const override { return 16777216; }
    uint32_t getColor(int32_t index) const override { return uint32_t(index); }
    bool isValid(int32_t, UColor&) const override { return true; }
    int32_t findColor(uint32_t packed) const override { return int32_t(packed); }
    int32_t reserveColor(uint32_t packed) override { return int32_t(packed); }
    // The counting calls from here on hold no state. Release answers 1 and never 0, so a caller
    // waiting for the last user to go never sees it.
    int32_t releaseColor(uint32_t) override { return 1; }
    int32_t setColorRef(uint32_t, int32_t) override { return 0; }
    void setColorCount(uint32_t, int32_t, int32_t) override {}
    int32_t getRefCount(int32_t) const override { return 1; }
    int32_t addRef(int32_t) override { return 1; }
    int32_t releaseRef(int32_t) override { return 1; }
    using CmObject::addRef;

private:
    int32_t handle = 0;

    CM_DECLARE_CLASS(URgbPalette, UAbstractPalette)
};
