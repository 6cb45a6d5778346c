/*
 * Keeps an integer within a movable range and lets it be set by number, by fraction or by typed
 * text. A moved limit is announced even when the value itself stays the same.
 */
#include "framework/gui/values/uintvalue.h"

#include "framework/base/cmnumber.h"
#include "framework/core/ftypesstring.h"

#include <cstdio>
#include <cstring>
#include <string>

CM_IMPLEMENT_CLASS(UIntValue, UValue)
CM_IMPLEMENT_CLASS(UIntDefValue, UIntValue)

UIntValue::UIntValue(int32_t minimum, int32_t maximum)
    : value(minimum)
    , minimum(minimum)
    , maximum(maximum)
{
    flags = kModeRange | kEnabled;
}

void UIntValue::setValue(int32_t v)
{
    v = bound(v);
    if (v != value) {
        value = v;
        changed(kChanged);
    }
}

void UIntValue::setMin(int32_t m)
{
    if (m == minimum)
        return;
    minimum = m;
    if (maximum < m)
        maximum = m;
    // One notice per call: setValue sends it when the value has to move, otherwise it is sent here
    // for the limit alone.
    if (value < m)
        setValue(m);
    else
        changed(kChanged);
}

void UIntValue::setMax(int32_t m)
{
    if (m == maximum)
        return;
    maximum = m;
    if (value > m)
        setValue(m);
    else
        changed(kChanged);
}

void UIntValue::setNormalized(float fraction)
{
    // The span is computed in 64 bits because maximum - minimum can exceed int32_t. In a range of
    // 0 to 127 a fraction of 0.5 gives 63.5 + 0.5, so 64.
    setValue(truncateToInt32(minimum + int64_t(float(int64_t(maximum) - minimum) * fraction + 0.5f)));
}

void UIntValue::toString(FTypes::String& text) const
{
    text.printf("%d", value);
}

void UIntValue::fromString(const char* text)
{
    std::string t = text ? text : "";
    // Only the last character counts as an operator, and sscanf stops before it: with a value of
    // 12, "5-" gives 7, while "-5" ends in a digit and asks for -5. A text without a number reads
    // as 0.
    const char op = t.empty() ? 0 : t.back();
    const size_t comma = t.find(',');
    if (comma != std::string::npos)
        t[comma] = '.';
    float n = 0.f;
    if (sscanf(t.c_str(), "%f", &n) != 1)
        n = 0.f;
    int32_t result;
    switch (op) {
    case '*':
        result = truncateToInt32(double(value) * n);
        break;
    case '+':
        // Sums drop the operand's fraction first, so "2.7+" adds 2; products keep it, so "1.5*"
        // turns 10 into 15.
        result = truncateToInt32(double(truncateToInt32(n)) + value);
        break;
    case '-':
        result = truncateToInt32(double(value) - truncateToInt32(n));
        break;
    case '/':
        result = n == 0.f ? value : truncateToInt32(double(value) / n);
        break;
    default:
        result = truncateToInt32(n);
        break;
    }
    setValueNotify(result);
}

UIntDefValue::UIntDefValue(int32_t minimum, int32_t maximum, int32_t defaultValue)
    : UIntValue(minimum, maximum)
    , defaultValue(defaultValue)
{
}

bool UIntDefValue::getDefault(int32_t& v) const
{
    v = defaultValue;
    return true;
}

bool UIntDefValue::setDefault(int32_t v)
{
    // Neither bounded nor announced, and the current value stays as it is.
    defaultValue = v;
    return true;
}
