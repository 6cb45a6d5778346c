#pragma once
#include "framework/gui/values/uintvalue.h"

#include <cstdint>

class CmDate;
class UColor;

// A two-state value that acts when on, as a push button's: once its target
// has handled the edit that turned it on, it is off again (its target is not
// told), so the switch showing it is dark and the next click acts again.
class UPushValue : public UValue
{
public:
    UPushValue() = default;
    UPushValue(const UPushValue& other) = default;

    void notifyTarget() override;

    CM_DECLARE_CLASS(UPushValue, UValue)
};

// A fraction such as a ratio or a time signature, never zero. Its integer
// face packs numerator << 16 | denominator, in a fixed range 0 to 100.
class URationalValue : public UValue
{
public:
    URationalValue();
    URationalValue(const URationalValue& other) = default;

    // The numerator from the upper 16 bits (sign kept), the denominator from
    // the low 15.
    void setValue(int32_t v) override;
    int32_t getValue() const override;
    int32_t getMin() const override { return 0; }
    int32_t getMax() const override { return 100; }
    void setMin(int32_t /*m*/) override {}
    void setMax(int32_t /*m*/) override {}
    // The numerator one down or up; the fraction is not reduced.
    void decrement() override;
    void increment() override;
    void setFrom(UValue* other) override;
    // "n/d", with a leading '-' when exactly one part is negative.
    void toString(FTypes::String& text) const override;
    // "n/d" or "n"; ',' reads as the decimal point; unreadable parts give 0/1.
    void fromString(const char* text) override;

    void setNumerator(int32_t n) { setRational(n, denominator); }
    void setDenominator(int32_t d) { setRational(numerator, d); }
    int32_t getNumerator() const { return numerator; }
    int32_t getDenominator() const { return denominator; }
    // Normalized first; announces a change when the pair changed.
    void setRational(int32_t n, int32_t d);
    void getRational(int32_t& n, int32_t& d) const
    {
        n = numerator;
        d = denominator;
    }
    void setRationalNotify(int32_t n, int32_t d);
    // A zero part becomes 1; with positiveOnly a negative denominator, else
    // a negative numerator, becomes 1.
    void normalize(int32_t& n, int32_t& d) const;
    void setPositiveOnly(bool state) { positiveOnly = state; }
    bool isPositiveOnly() const { return positiveOnly; }

    CM_DECLARE_CLASS(URationalValue, UValue)

private:
    int32_t numerator = 1;
    int32_t denominator = 1;
    bool positiveOnly = false;
};

// A calendar date as a Julian day number, shown in the user's date format
// of a style (0 short, 1 medium, 2 long). Stepped; from 1 January 1601 to
// 31 December 32767.
class UDateValue : public UIntValue
{
public:
    // Starts today.
    explicit UDateValue(int32_t dateStyle = 0);
    UDateValue(const UDateValue& other) = default;

    void toString(FTypes::String& text) const override;
    // A date in the user's short format; anything else changes nothing.
    void fromString(const char* text) override;
    // Without telling the target.
    void setDate(const CmDate& date);
    void setDateStyle(int32_t style);
    int32_t getDateStyle() const { return dateStyle; }

    CM_DECLARE_CLASS(UDateValue, UIntValue)

private:
    int32_t dateStyle;
};

// A time of day in seconds, shown in the user's medium time format.
class USecondsValue : public UIntValue
{
public:
    explicit USecondsValue(int32_t timeStyle = 0);
    USecondsValue(const USecondsValue& other) = default;

    void toString(FTypes::String& text) const override;
    // A time in one of the user's time formats; anything else changes nothing.
    void fromString(const char* text) override;
    int32_t getTimeStyle() const { return timeStyle; }

    CM_DECLARE_CLASS(USecondsValue, UIntValue)

private:
    int32_t timeStyle;
};

// A colour packed as 0xRRGGBB, shown as "#RRGGBB".
class UColorValue : public UIntValue
{
public:
    UColorValue();
    UColorValue(const UColorValue& other) = default;

    void toString(FTypes::String& text) const override;
    // "#hex" or a decimal number; nothing for an empty text or one that
    // reads nothing or -1.
    void fromString(const char* text) override;
    // Without telling the target.
    void setColor(const UColor& color);
    bool getColor(UColor& color) const;

    CM_DECLARE_CLASS(UColorValue, UIntValue)
};

// A two-state value shown as "Yes" or "No"; it reads text as the base does.
class UYesNoValue : public UValue
{
public:
    UYesNoValue() = default;
    UYesNoValue(const UYesNoValue& other) = default;

    void toString(FTypes::String& text) const override;

    CM_DECLARE_CLASS_UNREGISTERED(UYesNoValue, UValue)
};
