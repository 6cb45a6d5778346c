#pragma once
#include "framework/gui/values/uvalue.h"

#include <cstdint>

// A value holding a float within a range, shown with a number of decimals
// (negative: at most two, without trailing zeros). Every integer operation
// answers from the float, so integer controls can drive it. Unlike the
// integer value, load and loadAttributes tell the target. Main thread.
class UFloatValue : public UValue, public IFloatValue
{
public:
    // Starts at the minimum, 4 decimals.
    UFloatValue(float minimum = 0.f, float maximum = 1.f);
    UFloatValue(const UFloatValue& other);

    // Also answers the IFloatValue id with that face.
    int32_t queryInterface(const FUID& iid, void** obj) override;
    int32_t addRef() override { return CmObject::addRef(); }
    int32_t release() override { return CmObject::release(); }

    bool load(FArchive& archive) override;
    bool store(FArchive& archive) const override;
    // The float "Value" only.
    bool storeAttributes(FAttributes& list) const override;
    bool loadAttributes(FAttributes& list) override;

    // Bounded; announces a change when it differs (exactly) from the stored one.
    virtual void setFloatValue(float value);
    virtual float getFloatValue() const { return value; }
    // Raised to the minimum, then lowered to the maximum.
    virtual float boundFloat(float value) const;
    virtual void setFloatValueNotify(float value);
    virtual bool getFloatDefault(float& /*value*/) const { return false; }
    virtual bool setFloatDefault(float /*value*/) { return false; }
    void setDecimals(int32_t d) override { decimals = d; }
    int32_t getDecimals() const override { return decimals; }

    void setValue(int32_t v) override { setFloatValue(float(v)); }
    int32_t getValue() const override;
    int32_t getMin() const override;
    int32_t getMax() const override;
    void setMin(int32_t m) override { setMinFloat(float(m)); }
    void setMax(int32_t m) override { setMaxFloat(float(m)); }
    float getNormalized() const override;
    void setNormalized(float fraction) override;
    // One step: 0.1 with 1 decimal, 0.01 with 2 or a negative number, else 1.
    void decrement() override;
    void increment() override;
    // A float value's float, a rational's whole quotient, else the integer.
    void setFrom(UValue* other) override;
    bool resetToDefault() override;
    bool getDefault(int32_t& v) const override;
    bool setDefault(int32_t v) override { return setFloatDefault(float(v)); }
    void toString(FTypes::String& text) const override;
    // The float is kept, not its integer part.
    void toStringFor(int32_t number, FTypes::String& text) override;
    void toStringForNormalized(float position, FTypes::String& text) override;
    // A number, or a relative edit when the text ends with an operator; ','
    // reads as the decimal point; the target is told.
    void fromString(const char* text) override;
    float getValueFloat() const override { return value; }
    void setValueFloat(float v, bool notify) override;
    float getMinFloat() const override { return minimum; }
    float getMaxFloat() const override { return maximum; }
    // A new minimum above the maximum moves the maximum; a value outside the
    // new range is moved into it.
    void setMinFloat(float m) override;
    void setMaxFloat(float m) override;
    int32_t getValueType() const override { return 2; }
    bool setDefaultFloat(float v) override { return setFloatDefault(v); }
    bool getDefaultFloat(float& v) const override { return getFloatDefault(v); }

    CM_DECLARE_CLASS(UFloatValue, UValue)

protected:
    float value;
    float minimum;
    float maximum;
    int32_t decimals = 4;
};

// A float value with a default, which need not lie in the range.
class UFloatDefValue : public UFloatValue
{
public:
    UFloatDefValue(float minimum = 0.f, float maximum = 1.f, float defaultValue = 0.f);
    UFloatDefValue(const UFloatDefValue& other) = default;

    bool getFloatDefault(float& v) const override;
    bool setFloatDefault(float v) override;

    CM_DECLARE_CLASS(UFloatDefValue, UFloatValue)

protected:
    float defaultValue;
};

// A float value whose normalized position goes through a transform; setting
// a transform takes its range from the transform's ends. Holds one reference
// on the transform.
class UFloatTransformValue : public UFloatDefValue, public IValueTransformTarget
{
public:
    explicit UFloatTransformValue(IValueTransform* transform = nullptr);
    UFloatTransformValue(const UFloatTransformValue& other);
    ~UFloatTransformValue() override;

    int32_t queryInterface(const FUID& iid, void** obj) override;
    int32_t addRef() override { return CmObject::addRef(); }
    int32_t release() override { return CmObject::release(); }

    IValueTransform* getTransform() const override { return transform; }
    void setTransform(IValueTransform* t) override;

    float getNormalized() const override;
    void setNormalized(float fraction) override;

    CM_DECLARE_CLASS_UNREGISTERED(UFloatTransformValue, UFloatDefValue)

private:
    IValueTransform* transform = nullptr;
};
