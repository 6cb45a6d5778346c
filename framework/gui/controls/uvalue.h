#pragma once
#include "framework/base/cmobject.h"
#include "framework/gui/controls/ivalue.h"

#include <cstdint>

namespace FTypes {
class String;
}

// The model object behind a control: one value with its range that tells its
// dependents when it changes and its target when the user edits it. The base
// class is a two-state value (0 off, 1 on, range 0 to 1). Components reach it
// through its IValue2 face. Main thread.
class UValue : public CmObject, public IValue2
{
public:
    UValue() = default;
    UValue(const UValue& other);
    ~UValue() override;

    // The ids of IValue2, IValue and IParameter answer the IValue2 face.
    int32_t queryInterface(const FUID& iid, void** obj) override;
    int32_t addRef() override { return CmObject::addRef(); }
    int32_t release() override { return CmObject::release(); }

    // Releases an owned old target; with owned the value releases the new one.
    virtual void setTarget(CmObject* target, int32_t tag, bool owned = false);
    virtual void setTag(int32_t t) { tag = t; }
    virtual int32_t getTag() const { return tag; }
    CmObject* getTarget() const { return target; }

    // Announces changed(kChanged) when the value changed; the target is not told.
    virtual void setValue(int32_t value);
    virtual int32_t getValue() const;
    virtual int32_t getMin() const { return 0; }
    virtual void setMin(int32_t /*minimum*/) {}
    virtual int32_t getMax() const { return 1; }
    virtual void setMax(int32_t /*maximum*/) {}
    // Raised to the minimum, then lowered to the maximum (which wins when the
    // range is inverted).
    virtual int32_t bound(int32_t value) const;
    // The position in the range from 0 to 1; 0 for an empty range.
    virtual float getNormalized() const;
    virtual void setNormalized(float fraction);
    // Announces changed(kChanged) when the state changed.
    virtual void setEnabled(bool state);
    virtual bool isEnabled() const { return flags & kEnabled; }
    // Sets the value, then tells the target: the way a user edit reaches the model.
    virtual void setValueNotify(int32_t value);
    // Replaces the text by the value's text form.
    virtual void toString(FTypes::String& text) const;
    // Sets the value from its text and tells the target.
    virtual void fromString(const char* text);
    // The target's update with this value and kChanged.
    virtual void notifyTarget();
    // The default of a value that has one; false, and nothing stored, otherwise.
    virtual bool getDefault(int32_t& /*value*/) const { return false; }
    virtual bool setDefault(int32_t /*value*/) { return false; }

    CM_DECLARE_CLASS(UValue, CmObject)

protected:
    enum : uint32_t {
        kModeTwoState = 0x1,
        kModeRange = 0x2,
        kModeList = 0x3,
        kModeMask = 0xF,
        kOwnsTarget = 0x20,
        kOn = 0x100,
        kEnabled = 0x200,
    };

    uint32_t flags = kModeTwoState | kEnabled;
    int32_t tag = 0;
    CmObject* target = nullptr;
};

// A value holding a float within a range, shown with a number of decimals
// (negative: at most two, without trailing zeros).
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
    // A new minimum above the maximum moves the maximum; a value outside the
    // new range is moved into it.
    virtual void setMinFloat(float minimum);
    virtual void setMaxFloat(float maximum);

    void setValue(int32_t v) override { setFloatValue(float(v)); }
    int32_t getValue() const override { return int32_t(value); }
    int32_t getMin() const override { return int32_t(minimum); }
    void setMin(int32_t m) override { setMinFloat(float(m)); }
    int32_t getMax() const override { return int32_t(maximum); }
    void setMax(int32_t m) override { setMaxFloat(float(m)); }
    float getNormalized() const override;
    void setNormalized(float fraction) override;
    void toString(FTypes::String& text) const override;
    // The number the text begins with; a text without one leaves the value.
    void fromString(const char* text) override;
    // The decimals of the text form; no notice.
    void setDecimals(int32_t d) { decimals = d; }
    int32_t getDecimals() const { return decimals; }

    CM_DECLARE_CLASS(UFloatValue, UValue)

    float value;
    float minimum;
    float maximum;
    int32_t decimals = 4;
};

// The public value interface of a framework object, with a reference for the
// caller: the value face of the wrapper the host classes give for the object's
// class, else the object's own IValue2 face; null when it has neither.
IValue* getValueInterface(CmObject* object);
