#pragma once
#include "framework/base/cmobject.h"
#include "framework/core/funknown.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Vst {

// Maps a parameter's values to texts and back.
class IValueType : public FUnknown
{
public:
    virtual const char* getName() const = 0;
    virtual bool getText(float value, char* buffer, int32_t size) const = 0;
    virtual bool getValue(const char* text, float& value) const = 0;

    static constexpr FUID iid { 0x6E27CC6C, 0x29CE4972, 0xAB031419, 0xE25FA184 };

protected:
    ~IValueType() = default;
};

} // namespace Vst

// One labelled range of values; the high end is included only when flagged.
class VSTValueRange : public CmObject
{
public:
    std::string label;
    float low = -1.0f;
    float high = -1.0f;
    bool highIncluded = false;

    bool holds(float value) const { return low <= value && (highIncluded ? value <= high : value < high); }
};

class VSTValueType : public CmObject, public Vst::IValueType
{
public:
    int32_t queryInterface(const FUID& iid, void** obj) override;
    int32_t addRef() override { return CmObject::addRef(); }
    int32_t release() override { return CmObject::release(); }

    const char* getName() const override { return name.c_str(); }
    // The first range holding the value gives its label; false when none.
    bool getText(float value, char* buffer, int32_t size) const override;
    // The low end of the first range of that label.
    bool getValue(const char* text, float& value) const override;
    int32_t getRangeCount() const { return int32_t(ranges.size()); }

    std::string name;
    std::vector<VSTValueRange> ranges;
};
