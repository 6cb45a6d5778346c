#pragma once
#include "framework/base/cmobject.h"
#include "framework/base/fstring.h"
#include "framework/gui/draw/ucolor.h"

#include <cstdint>
#include <vector>

// A named, ordered list of named colours with a second list of defaults to
// return to. Colours are kept at 8 bits per channel (0x00RRGGBB). A skin
// restyles an entry by defining "ColorSet.<set>.<position>.<name>" in the
// application scheme; that colour wins whenever an entry is added.
class UColorSet : public CmObject
{
public:
    enum : uint16_t {
        kFixedSize = 0x1,
        kColorChanged = 0x2,
        kListChanged = 0x4,
        kNameChanged = 0x8,
        kHoldChanges = 0x10,
    };

    explicit UColorSet(const char* name = nullptr);
    UColorSet(const UColorSet& other) = default;

    const char* getName() const { return name.text(); }
    int32_t countColors() const { return int32_t(colors.size()); }
    // White outside the list.
    UColor getColor(int32_t index) const;
    const char* getColorName(int32_t index) const;
    int32_t indexOfColor(const UColor& color) const;
    // The last match; index -1 and false without one.
    bool findColorName(const char* name, int32_t& index) const;
    UColor getColorByName(const char* name) const;

    // An index outside the list appends.
    void addColor(const char* name, const UColor& color, int32_t index = -1);
    void setColor(int32_t index, const UColor& color);
    void setColorByName(const char* name, const UColor& color);
    void setColorName(int32_t index, const char* name);
    void removeColor(int32_t index);
    void removeAll();
    void setName(const char* name);
    void resetToDefaults();
    void takeAsDefaults();
    void darken(int32_t amount);
    void lighten(int32_t amount);
    void saturate(int32_t amount);
    void desaturate(int32_t amount);
    void holdChanges(bool hold);
    void flushChanges();

    bool isFixedSize() const { return flags & kFixedSize; }
    void setFixedSize(bool fixed) { flags = fixed ? (flags | kFixedSize) : (flags & ~kFixedSize); }
    uint16_t getFlags() const { return flags; }
    int32_t countDefaults() const { return int32_t(defaultColors.size()); }
    uint32_t getDefaultRGB(int32_t index) const { return defaultColors[size_t(index)]; }
    const char* getDefaultName(int32_t index) const { return defaultNames[size_t(index)].text(); }

    bool load(FArchive& archive) override;
    bool store(FArchive& archive) const override;
    bool storeAttributes(FAttributes& list) const override;
    bool loadAttributes(FAttributes& list) override;

    CM_DECLARE_CLASS(UColorSet, CmObject)

    void adjustHLS(int32_t component, int32_t delta);
    bool inRange(int32_t index) const { return index >= 0 && index < countColors(); }

    std::vector<uint32_t> colors;
    std::vector<uint32_t> defaultColors;
    std::vector<FString> colorNames;
    std::vector<FString> defaultNames;
    FString name;
    uint16_t flags = 0;
};
