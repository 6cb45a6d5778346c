/*
 * Keeps an element's attributes as text and converts numbers, points, rectangles and colours on
 * the way in and out. The writing methods end in setAttribute and the typed readers start from
 * findAttribute; both scan the pairs in order, so the first pair of a name is the one that counts.
 * Parsing is left to UISyntax, while this code decides what a caller gets when the text is absent
 * or does not parse.
 */
#include "framework/gui/description/uiattributes.h"

#include "framework/core/utranslator.h"
#include "framework/files/fstream.h"
#include "framework/gui/description/ftagnode.h"
#include "framework/gui/description/fviewnode.h"
#include "framework/gui/description/uidescription.h"
#include "framework/gui/description/uiwizard.h"
#include "framework/gui/draw/utranslator.h"
#include "framework/gui/views/uscheme.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

void UIAttributes::setAttribute(const char* name, const char* value)
{
    for (Pair& p : pairs)
        if (UISyntax::namesEqual(p.name.text(), name)) {
            p.value = value ? value : "";
            return;
        }
    // Appending can move the pairs, so a pointer got from findAttribute must not be kept across
    // this call.
    pairs.push_back({ FString(name ? name : ""), FString(value ? value : "") });
}

void UIAttributes::setIntAttribute(const char* name, int32_t value)
{
    FTypes::String text;
    text.printf("%d", value);
    setAttribute(name, text.text());
}

void UIAttributes::setIntAttributeHex(const char* name, int32_t value, bool hex)
{
    FTypes::String text;
    // The value is printed unsigned: 255 becomes "#FF" and -1 becomes "#FFFFFFFF". getIntAttribute
    // reads this form back; readIntAttribute is for the decimal one.
    if (hex)
        text.printf("#%X", unsigned(value));
    else
        text.printf("%d", value);
    setAttribute(name, text.text());
}

void UIAttributes::setPointAttribute(const char* name, const UPoint& point)
{
    FTypes::String text;
    text.printf("%d,%d", point.x, point.y);
    setAttribute(name, text.text());
}

void UIAttributes::copyAttributes(const UIAttributes& other)
{
    // A name present in both takes the other's value but keeps its place here; names found only
    // here stay.
    for (const Pair& p : other.pairs)
        setAttribute(p.name.text(), p.value.text());
}

void UIAttributes::appendAttribute(const char* name, const char* text, char separator)
{
    const char* present = findAttribute(name);
    // The present text is copied first because it lives in the pair that setAttribute overwrites
    // below. "a" and "b" with '|' give "a|b"; an empty text leaves "a" without a trailing
    // separator.
    FTypes::String value(present ? present : "");
    if (!value.isEmpty() && text && *text && separator)
        value.append(separator);
    value.append(text ? text : "");
    setAttribute(name, value.text());
}

const char* UIAttributes::findAttribute(const char* name) const
{
    for (const Pair& p : pairs)
        if (UISyntax::namesEqual(p.name.text(), name))
            return p.value.text();
    return nullptr;
}

int32_t UIAttributes::getIntAttribute(const char* name, int32_t defaultValue) const
{
    int32_t value = 0;
    const char* text = findAttribute(name);
    return text && UISyntax::parseInteger(text, value) ? value : defaultValue;
}

bool UIAttributes::readIntAttribute(const char* name, int32_t& out) const
{
    const char* text = findAttribute(name);
    if (!text)
        return false;
    // Text without a number still counts as present, so the result is true with 0; only an absent
    // name leaves the output alone.
    if (!UISyntax::parseDecimal(text, out))
        out = 0;
    return true;
}

bool UIAttributes::getPointAttribute(const char* name, UPoint& out) const
{
    const char* text = findAttribute(name);
    int32_t x = 0;
    int32_t y = 0;
    // parseDecimal moves the pointer past what it read: for "10,20" it stops at the comma, which
    // is checked here and then skipped.
    if (!text || !UISyntax::parseDecimal(text, x) || *text != ',')
        return false;
    ++text;
    if (!UISyntax::parseDecimal(text, y))
        return false;
    out = UPoint(x, y);
    return true;
}

bool UIAttributes::getRectAttribute(const char* name, URect& out) const
{
    int32_t v[4];
    const char* text = findAttribute(name);
    if (!text || !UISyntax::parseFour(text, v))
        return false;
    out = URect(v[0], v[1], v[2], v[3]);
    return true;
}

bool UIAttributes::getOriginSizeAttribute(const char* name, UPoint& origin, int32_t& width, int32_t& height) const
{
    int32_t v[4];
    const char* text = findAttribute(name);
    if (!text || !UISyntax::parseFour(text, v))
        return false;
    origin = UPoint(v[0], v[1]);
    width = v[2];
    height = v[3];
    return true;
}

bool UIAttributes::getColorAttribute(const char* name, UColor& out) const
{
    const char* text = findAttribute(name);
    return text && UISyntax::parseColor(text, out);
}
