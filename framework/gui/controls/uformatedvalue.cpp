/*
 * Turns second counts into text, either as unit phrases or as clock digits. Both formatters split
 * the count into hours, minutes and seconds, build the result in a local string and assign it at
 * the end, so the caller's old text is replaced.
 */
#include "framework/gui/controls/uformatedvalue.h"

#include "framework/base/cmtime.h"
#include "framework/core/ftypesstring.h"

#include <climits>

UFormatedValue::TextCell UFormatedValue::texts[kTextCount] = {
    { "KB", false },   { "MB", false },     { "GB", false },       { "Bytes", false },
    { "Mono", false }, { "Stereo", false }, { "Channels", false }, { "Copy", false },
};

namespace {

// The unit names that CmTime's unit defines, singular for exactly 1.
const char* unitName(uint32_t count, int32_t plural)
{
    // Each plural name in the table is directly followed by its singular. A count of 0 takes the
    // plural.
    return CmTime::unitNames[count == 1 ? plural + 1 : plural].text;
}

void appendPart(FTypes::String& text, uint32_t count, int32_t plural)
{
    FTypes::String part;
    part.printf("%d %s", int32_t(count), unitName(count, plural));
    if (!text.isEmpty())
        text.append(", ");
    text.append(part);
}

} // namespace

// For kDateTime the limits passed in are ignored and the full 32-bit range is used.
UFormatedValue::UFormatedValue(int32_t kind, int32_t minimum, int32_t maximum)
    : UIntValue(kind == kDateTime ? INT32_MIN : minimum, kind == kDateTime ? INT32_MAX : maximum)
    , kind(kind)
{
}

void UFormatedValue::formatDuration(FTypes::String& string, uint32_t s, bool dropSeconds)
{
    FTypes::String text;
    // Exactly 60 is still written in seconds; 61 becomes 1 minute and 1 second.
    if (s <= 60) {
        appendPart(text, s, CmTime::kSeconds);
        string = text;
        return;
    }
    // Days are folded into hours: 90061 seconds give 24 + 1 = 25 hours, then 1 minute and 1
    // second.
    const uint32_t h = (s / 86400) * 24 + (s % 86400) / 3600;
    const uint32_t m = (s % 3600) / 60;
    uint32_t r = s % 60;
    if (h > 0) {
        if (dropSeconds)
            r = 0;
        appendPart(text, h, CmTime::kHours);
    }
    if (m > 0)
        appendPart(text, m, CmTime::kMinutes);
    if (r > 0)
        appendPart(text, r, CmTime::kSeconds);
    string = text;
}

void UFormatedValue::formatTime(FTypes::String& string, uint32_t s, bool padded, int32_t unitMode)
{
    const uint32_t h = uint32_t(double(s) / 3600);
    const uint32_t m = (s % 3600) / 60;
    const uint32_t r = s % 60;
    FTypes::String text;
    uint32_t largest;
    int32_t plural;
    const char* letter;
    // The largest nonzero unit decides how many fields appear, and padding affects only the
    // leading one: 3725 gives "1:02:05" or "01:02:05", 65 gives "1:05" and 0 gives "0" or "00".
    if (h > 0) {
        text.printf(padded ? "%.2d:%.2d:%.2d" : "%d:%.2d:%.2d", int32_t(h), int32_t(m), int32_t(r));
        largest = h;
        plural = CmTime::kHours;
        letter = "h";
    } else if (m > 0) {
        text.printf(padded ? "%.2d:%.2d" : "%d:%.2d", int32_t(m), int32_t(r));
        largest = m;
        plural = CmTime::kMinutes;
        letter = "m";
    } else {
        text.printf(padded ? "%.2d" : "%d", int32_t(r));
        largest = r;
        plural = CmTime::kSeconds;
        letter = "s";
    }
    // Mode 2 appends the unit's name, any other nonzero mode its letter. Only the leading field
    // picks the unit, so 3725 in mode 1 reads "1:02:05 h".
    if (unitMode != 0) {
        text.append(' ');
        text.append(unitMode == 2 ? unitName(largest, plural) : letter);
    }
    string = text;
}
