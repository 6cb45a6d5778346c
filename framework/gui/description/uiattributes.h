#pragma once
#include "framework/base/fstring.h"
#include "framework/base/upoint.h"
#include "framework/base/urect.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class FStream;
class FViewNode;
class UColor;
class UIDescription;

// The attributes of one element: name/value pairs in the order they were
// added, names unique when set through setAttribute. Names compare with the
// framework's default text comparison.
class UIAttributes
{
public:
    struct Pair
    {
        FString name;
        FString value;
    };

    // Replaces the value of a present name, else appends.
    void setAttribute(const char* name, const char* value);
    void setIntAttribute(const char* name, int32_t value);
    void setIntAttributeHex(const char* name, int32_t value, bool hex);
    void setPointAttribute(const char* name, const UPoint& point);
    void copyAttributes(const UIAttributes& other);
    // The present value, the separator (when both sides are non-empty), the text.
    void appendAttribute(const char* name, const char* text, char separator);
    // The value ("" for a pair without one), or null when absent.
    const char* findAttribute(const char* name) const;
    // "#" and hexadecimal digits, or a signed decimal; the default when
    // absent or without digits.
    int32_t getIntAttribute(const char* name, int32_t defaultValue) const;
    // Decimal only; false when absent, 0 when the text holds no number.
    bool readIntAttribute(const char* name, int32_t& out) const;
    // False, the output unchanged, when absent or malformed.
    bool getPointAttribute(const char* name, UPoint& out) const;
    bool getRectAttribute(const char* name, URect& out) const;
    bool getOriginSizeAttribute(const char* name, UPoint& origin, int32_t& width, int32_t& height) const;
    bool getColorAttribute(const char* name, UColor& out) const;

    int32_t getCount() const { return int32_t(pairs.size()); }
    const Pair& at(int32_t index) const { return pairs[size_t(index)]; }
    void clear() { pairs.clear(); }

    std::vector<Pair> pairs;
};
