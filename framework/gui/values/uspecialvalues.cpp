/*
 * Gives values a special meaning on top of an integer: a push action, a fraction, a date, a time
 * of day, a colour and a yes or no. Each class mainly replaces the conversion to and from text.
 * Typed text takes the notifying route that tells the target, whereas setDate, setColor and
 * setRational change the value without telling it. Text that cannot be read leaves a date, time or
 * colour alone, but a fraction falls back to defaults.
 */
#include "framework/gui/values/uspecialvalues.h"

#include "framework/base/cmdate.h"
#include "framework/base/cmnumber.h"
#include "framework/base/cmtime.h"
#include "framework/base/fstring.h"
#include "framework/core/ftypesstring.h"
#include "framework/core/utranslator.h"
#include "framework/gui/draw/ucolor.h"

#include <cstdio>
#include <cstdlib>
#include <string>

CM_IMPLEMENT_CLASS(UPushValue, UValue)
CM_IMPLEMENT_CLASS(URationalValue, UValue)
CM_IMPLEMENT_CLASS(UDateValue, UIntValue)
CM_IMPLEMENT_CLASS(USecondsValue, UIntValue)
CM_IMPLEMENT_CLASS(UColorValue, UIntValue)

namespace {

// A part of a fraction text: ',' as the decimal point, "%f".
bool uspecialReadPart(std::string part, double& out)
{
    const size_t comma = part.find(',');
    if (comma != std::string::npos)
        part[comma] = '.';
    float v;
    // On failure out is left untouched; part is a copy, so replacing the comma does not alter the
    // caller's text.
    if (sscanf(part.c_str(), "%f", &v) != 1)
        return false;
    out = v;
    return true;
}

// A Julian day number as the integer value; one beyond 32 bits is the largest.
int32_t uspecialDayValue(uint32_t dayNumber)
{
    return dayNumber > uint32_t(INT32_MAX) ? INT32_MAX : int32_t(dayNumber);
}

} // namespace

void UPushValue::notifyTarget()
{
    // The target's handler may drop the last other reference, and the object is still needed for
    // the reset below.
    incRef();
    UValue::notifyTarget();
    if (getValue() != 0)
        setValue(0);
    decRef();
}

URationalValue::URationalValue()
{
    flags = kModeRange | kEnabled;
}

void URationalValue::setValue(int32_t v)
{
    // Undoes the packing of getValue: 3/4 is 3 * 65536 + 4 = 196612 and comes back as 3 and 4.
    // Parts from 1 to 32767 survive the round trip; a plain 4 has a zero numerator and becomes
    // 1/4.
    setRational(v >> 16, v & 0x7FFF);
}

int32_t URationalValue::getValue() const
{
    return int32_t((uint32_t(numerator) << 16) | uint32_t(denominator));
}

void URationalValue::decrement()
{
    // The limit test avoids signed overflow. Stepping down from 1/4 gives 0/4, which normalize
    // turns back into 1/4, so the numerator stops at 1.
    setRationalNotify(numerator == INT32_MIN ? numerator : numerator - 1, denominator);
}

void URationalValue::increment()
{
    setRationalNotify(numerator == INT32_MAX ? numerator : numerator + 1, denominator);
}

void URationalValue::setFrom(UValue* other)
{
    if (!other)
        return;
    // Copying the pair directly keeps parts that would not fit the 16-bit packing of getValue.
    if (auto* r = cmCast<URationalValue>(other))
        setRationalNotify(r->getNumerator(), r->getDenominator());
    else
        setValueNotify(other->getValue());
}

void URationalValue::toString(FTypes::String& text) const
{
    // Negating as unsigned also works for INT32_MIN, whose magnitude 2147483648 has no int32_t
    // form.
    const auto magnitude = [](int32_t v) { return v < 0 ? uint32_t(0) - uint32_t(v) : uint32_t(v); };
    const bool negative = (numerator < 0) != (denominator < 0);
    text.printf(negative ? "-%lu/%lu" : "%lu/%lu", (unsigned long)magnitude(numerator),
                (unsigned long)magnitude(denominator));
}

void URationalValue::fromString(const char* text)
{
    const std::string t = text ? text : "";
    double n = 0.0;
    double d = 1.0;
    const size_t slash = t.find('/');
    if (slash != std::string::npos) {
        if (!uspecialReadPart(t.substr(0, slash), n))
            n = 0.0;
        if (!uspecialReadPart(t.substr(slash + 1), d))
            d = 1.0;
    } else if (!uspecialReadPart(t, n)) {
        n = 0.0;
    }
    // Fractions are cut, not rounded, and zeros are then replaced: "7,9/2" becomes 7/2, "3/"
    // becomes 3/1, and "abc" reads as 0/1 and ends as 1/1.
    setRationalNotify(truncateToInt32(n), truncateToInt32(d));
}

void URationalValue::normalize(int32_t& n, int32_t& d) const
{
    if (d == 0)
        d = 1;
    if (n == 0)
        n = 1;
    else if (positiveOnly) {
        if (d < 0)
            d = 1;
        else if (n < 0)
            n = 1;
    }
}

void URationalValue::setRational(int32_t n, int32_t d)
{
    // Normalizing before the comparison means that setting 0/4 on a value of 1/4 announces
    // nothing.
    normalize(n, d);
    if (n == numerator && d == denominator)
        return;
    numerator = n;
    denominator = d;
    changed(kChanged);
}

void URationalValue::setRationalNotify(int32_t n, int32_t d)
{
    setRational(n, d);
    // The target is told even when the pair did not change.
    notifyTarget();
}

UDateValue::UDateValue(int32_t dateStyle)
    : UIntValue(uspecialDayValue(CmDate::julianDay(1, 1, 1601)), uspecialDayValue(CmDate::julianDay(31, 12, 32767)))
    , dateStyle(dateStyle)
{
    flags |= kStepped;
    CmDate today;
    today.setToday();
    // Written directly, since nothing can depend on the value during construction; bound keeps a
    // system date outside the range from getting in.
    value = bound(uspecialDayValue(today.getDayNumber()));
}

void UDateValue::toString(FTypes::String& text) const
{
    FString s;
    // A negative number would turn into a huge day number in the cast, so it is shown as an empty
    // text instead.
    if (value >= 0 && CmDate(uint32_t(value)).toString(s, dateStyle))
        text.assign(s.text());
    else
        text.assign("");
}

void UDateValue::fromString(const char* text)
{
    CmDate date;
    if (text && date.fromString(text))
        setValueNotify(uspecialDayValue(date.getDayNumber()));
}

void UDateValue::setDate(const CmDate& date)
{
    setValue(uspecialDayValue(date.getDayNumber()));
}

void UDateValue::setDateStyle(int32_t style)
{
    if (style == dateStyle)
        return;
    dateStyle = style;
    // The number is the same but its text is not, so views still need a notice.
    changed(kChanged);
}

USecondsValue::USecondsValue(int32_t timeStyle)
    : UIntValue(0, INT32_MAX)
    , timeStyle(timeStyle)
{
}

void USecondsValue::toString(FTypes::String& text) const
{
    CmTime time;
    time.setSeconds(uint32_t(value));
    FString s;
    if (time.toString(s, true))
        text.assign(s.text());
    else
        text.assign("");
}

void USecondsValue::fromString(const char* text)
{
    CmTime time;
    // Compared as unsigned before the cast, so an oversized count becomes INT32_MAX instead of
    // negative.
    if (text && time.fromString(text))
        setValueNotify(time.getSeconds() > uint32_t(INT32_MAX) ? INT32_MAX : int32_t(time.getSeconds()));
}

UColorValue::UColorValue()
    : UIntValue(0, INT32_MAX)
{
}

void UColorValue::toString(FTypes::String& text) const
{
    // Six digits is the least width, so blue, 255, is padded to "#0000FF".
    text.printf("#%06X", uint32_t(value));
}

void UColorValue::fromString(const char* text)
{
    if (!text || !text[0])
        return;
    // -1 marks that nothing was read, so a text that itself yields -1, such as "#FFFFFFFF", is
    // ignored as well. "#FF8000" gives 16744448.
    long long number = -1;
    if (text[0] == '#') {
        unsigned int hex;
        if (sscanf(text + 1, "%X", &hex) == 1)
            number = int32_t(hex);
    } else {
        int decimal;
        if (sscanf(text, "%d", &decimal) == 1)
            number = decimal;
    }
    if (number != -1)
        setValueNotify(int32_t(number));
}

void UColorValue::setColor(const UColor& color)
{
    // The mask keeps the three colour bytes, so the result fits the range and cannot be negative.
    setValue(int32_t(color.getRGB() & 0xFFFFFF));
}

bool UColorValue::getColor(UColor& color) const
{
    color = UColor::fromRGB(uint32_t(value));
    return true;
}

void UYesNoValue::toString(FTypes::String& text) const
{
    // Translated once, on the first call, and kept from then on; a later change of language does
    // not reach these texts.
    static const char* yes = translateLiteral("Yes");
    static const char* no = translateLiteral("No");
    text.assign(getValue() ? yes : no);
}
