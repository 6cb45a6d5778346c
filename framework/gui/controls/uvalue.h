#pragma once
#include "framework/base/cmobject.h"

#include <cstdint>

// The model object behind a control: one value that tells its dependents when
// it changes and its target when the user edits it. The base class is a
// two-state value (0 off, 1 on). Main thread.
class UValue : public CmObject
{
public:
    UValue() = default;
    UValue(const UValue& other);
    ~UValue() override;

    // Releases an owned old target; with owned the value releases the new one.
    virtual void setTarget(CmObject* target, int32_t tag, bool owned = false);
    virtual void setTag(int32_t t) { tag = t; }
    virtual int32_t getTag() const { return tag; }
    CmObject* getTarget() const { return target; }

    // Announces changed(kChanged) when the value changed; the target is not told.
    virtual void setValue(int32_t value);
    virtual int32_t getValue() const;
    // Sets the value from its text and tells the target.
    virtual void fromString(const char* text);
    // The target's update with this value and kChanged.
    void notifyTarget();

    CM_DECLARE_CLASS(UValue, CmObject)

protected:
    enum : uint32_t {
        kModeTwoState = 0x1,
        kModeRange = 0x2,
        kModeMask = 0xF,
        kOwnsTarget = 0x20,
        kOn = 0x100,
        kEnabled = 0x200,
    };

    uint32_t flags = kModeTwoState | kEnabled;
    int32_t tag = 0;
    CmObject* target = nullptr;
};

// A value holding a float within a range.
class UFloatValue : public UValue
{
public:
    UFloatValue(float minimum = 0.f, float maximum = 1.f);
    UFloatValue(const UFloatValue& other) = default;

    // Bounded to the range; announces changed(kChanged) when it changed.
    virtual void setFloatValue(float value);
    virtual float getFloatValue() const { return value; }
    float getMinFloat() const { return minimum; }
    float getMaxFloat() const { return maximum; }

    void setValue(int32_t v) override { setFloatValue(float(v)); }
    int32_t getValue() const override { return int32_t(value); }
    // The number the text begins with; a text without one leaves the value.
    void fromString(const char* text) override;

    CM_DECLARE_CLASS(UFloatValue, UValue)

    float value;
    float minimum;
    float maximum;
};
