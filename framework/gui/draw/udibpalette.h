/*
 * Offers a plain vector of colours through the general palette interface, so that code working
 * with palettes can use a table read from a file. Entries are set by index and then only looked
 * up; reserving colours and counting references have no effect here.
 */
#pragma once
#include "framework/base/fstring.h"
#include "framework/gui/draw/ugraphicfilehandler.h"
#include "framework/gui/draw/upalette.h"

#include <cstdint>
#include <vector>

class FFileType;

// A BMP colour table while a file is read: packed 0xRRGGBB entries.
class UDibPalette : public UAbstractPalette
{
public:
    explicit UDibPalette(int32_t count = 0);

    void update() override {}
    int32_t getHandle() override { return 0; }
    int32_t getSize() const override { return int32_t(entries.size()); }
    int32_t getUsedCount() const override { return int32_t(entries.size()); }
    uint32_t getColor(int32_t index) const override;
    bool isValid(int32_t index, UColor& out) const override;
    int32_t findColor(uint32_t packed) const override;
    // Reserving or releasing a colour is answered with -1, the value findColor gives for no entry.
    int32_t reserveColor(uint32_t) override { return -1; }
    int32_t releaseColor(uint32_t) override { return -1; }
    int32_t setColorRef(uint32_t, int32_t) override { return 0; }
    void setColorCount(uint32_t, int32_t, int32_t) override {}
    int32_t getRefCount(int32_t) const override { return 0; }
    // This overload would hide the addRef inherited from CmObject, so the using line below keeps
    // it callable.
    int32_t addRef(int32_t) override { return 0; }
    int32_t releaseRef(int32_t) override { return 0; }
    using CmObject::addRef;

    void setEntry(int32_t index, uint32_t packed);

    CM_DECLARE_CLASS(UDibPalette, UAbstractPalette)

    std::vector<uint32_t> entries;
};
