/*
 * Turns integers, floats, byte counts and times into display text, and reads date texts back into
 * seconds. toString picks the text by kind: dates and durations are written straight into a
 * string, the others pass through format and a small character buffer. format and formatText call
 * each other, each handing over the kinds that the other one builds. Unit words are looked up
 * through the translation on each use, so results follow the user's language.
 */
#include "framework/gui/values/uformatedvalue.h"

#include "framework/base/cmdate.h"
#include "framework/base/cmtime.h"
#include "framework/base/fstring.h"
#include "framework/core/ftypesstring.h"
#include "framework/core/utranslator.h"

#include <cctype>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

// The order must match the kText constants that index this table. KB, MB and GB must also stay
// adjacent and ascending, because formatBytes steps from one to the next by adding 1.
UFormatedValue::TextCell UFormatedValue::texts[kTextCount] = {
    { "KB", false },   { "MB", false },     { "GB", false },       { "Bytes", false },
    { "Mono", false }, { "Stereo", false }, { "Channels", false }, { "Copy", false },
};

namespace {

// A word of the unit in the user's language. The cells keep their English
// texts: the translation answers from its own cache, and the formatting
// functions may run on any thread, so nothing here is written.
const char* uformatedWord(int32_t index)
{
    return translateLiteral(UFormatedValue::texts[index].text);
}


} // namespace

UFormatedValue::UFormatedValue(int32_t kind, int32_t minimum, int32_t maximum)
    : UIntValue(kind == kDateTime ? INT32_MIN : minimum, kind == kDateTime ? INT32_MAX : maximum)
    , kind(kind)
{
}

void UFormatedValue::toString(FTypes::String& text) const
{
    if (kind == kDateTime) {
        formatDateTime(text, value);
        return;
    }
    if (kind == kDuration) {
        formatDuration(text, uint32_t(value), true);
        return;
    }
    // format writes nothing for an unknown kind, and the buffer below starts uninitialized, so
    // such kinds have to be handled before it.
    if (kind < kNumber || kind > kDuration) {
        text.printf("%d", value);
        return;
    }
    char buffer[64];
    format(buffer, value, kind);
    text.assign(buffer);
}

void UFormatedValue::fromString(const char* text)
{
    if (kind != kDateTime) {
        UIntValue::fromString(text);
        return;
    }
    CmTime time;
    time.setSeconds(uint32_t(value));
    if (text)
        time.fromString(text);
    setValueNotify(int32_t(time.getSeconds()));
}

bool UFormatedValue::getTime(CmTime& time) const
{
    if (kind != kDateTime)
        return false;
    time.setSeconds(uint32_t(value));
    return true;
}

void UFormatedValue::setTime(const CmTime& time)
{
    setValue(int32_t(time.getSeconds()));
}

char* UFormatedValue::format(char* buffer, int64_t v, int32_t k)
{
    switch (k) {
    case kNumber:
        snprintf(buffer, 32, "%lld", (long long)v);
        break;
    case kSampleRate:
        // 44100 becomes "44.100 kHz".
        snprintf(buffer, 32, "%.3f kHz", double(v) / 1000.0);
        break;
    case kChannels:
        formatChannels(buffer, int32_t(v));
        break;
    case kBitDepth:
        if (v == 32)
            strcpy(buffer, "32 bit float");
        else
            snprintf(buffer, 32, "%d bit", int32_t(v));
        break;
    case kBitRate:
        // The division drops the remainder: 128500 gives "128 kBit/s".
        snprintf(buffer, 32, "%ld kBit/s", long(v / 1000));
        break;
    case kBytes:
        formatBytes(buffer, double(v));
        break;
    case kDateTime:
    case kDuration: {
        FTypes::String text;
        // formatText answers these two kinds without coming back to format, so the two functions
        // do not recurse endlessly.
        formatText(text, v, k);
        memcpy(buffer, text.text(), strlen(text.text()) + 1);
        break;
    }
    default:
        break;
    }
    return buffer;
}

FTypes::String& UFormatedValue::formatText(FTypes::String& string, int64_t v, int32_t k)
{
    if (k == kDateTime)
        return formatDateTime(string, int32_t(v));
    if (k == kDuration) {
        formatDuration(string, uint32_t(v), true);
        return string;
    }
    // Zeroed so that a kind format does not know yields an empty string.
    char buffer[64] = {};
    format(buffer, v, k);
    string.assign(buffer);
    return string;
}

void UFormatedValue::formatChannels(char* buffer, int32_t count)
{
    if (count == 1)
        snprintf(buffer, 32, "%s", uformatedWord(kTextMono));
    else if (count == 2)
        snprintf(buffer, 32, "%s", uformatedWord(kTextStereo));
    else
        snprintf(buffer, 32, "%d %s", count, uformatedWord(kTextChannels));
}

void UFormatedValue::formatFloat(char* buffer, double x, int32_t decimals)
{
    FTypes::String text;
    formatFloatText(text, x, decimals);
    // The caller's 32 bytes: a longer number is cut, never overrun.
    snprintf(buffer, 32, "%s", text.text());
}

void UFormatedValue::formatFloatText(FTypes::String& string, double x, int32_t decimals)
{
    if (decimals < 0) {
        // The first snprintf only measures, since a large double can need hundreds of digits; the
        // second writes into a string of exactly that length.
        std::string text(size_t(snprintf(nullptr, 0, "%.2lf", x)), '\0');
        snprintf(text.data(), text.size() + 1, "%.2lf", x);
        const size_t point = text.find('.');
        if (point != std::string::npos && point + 2 < text.size() + 1) {
            // 3.00 becomes "3" and 3.10 becomes "3.1", while 3.14 stays whole. Infinity has no
            // point and is left as printed.
            if (text[point + 1] == '0' && text[point + 2] == '0')
                text.resize(point);
            else if (text[point + 2] == '0')
                text.resize(point + 2);
        }
        string.assign(text.c_str());
        return;
    }
    // More decimals than a double holds say nothing.
    if (decimals > 17)
        decimals = 17;
    // A negative number that would round to zero loses its sign. With 2 decimals, -0.004 scales to
    // 0.4 and prints "0.00"; -0.006 scales to 0.6 and prints "-0.01".
    if (x < 0 && std::fabs(x * std::pow(10.0, decimals)) < 0.5)
        x = 0.0;
    string.printf("%.*lf", int(decimals), x);
}

void UFormatedValue::formatBytes(char* buffer, double bytes)
{
    if (bytes <= 1024) {
        // Converting a double outside the int32_t range is undefined, so the range is tested first
        // and INT32_MIN stands in for anything below it.
        const int32_t whole = (bytes >= -2147483648.0 && bytes <= 2147483647.0) ? int32_t(bytes) : INT32_MIN;
        snprintf(buffer, 32, "%d %s", whole, uformatedWord(kTextBytes));
        return;
    }
    int32_t unit = kTextKB;
    bytes /= 1024;
    // The comparison is strict, so exactly 1024 of a unit stays in that unit: 1048576 bytes print
    // as "1024.00 KB", while 3145728 bytes print as "3.00 MB".
    while (bytes > 1024 && unit < kTextGB) {
        bytes /= 1024;
        ++unit;
    }
    char number[32];
    snprintf(number, sizeof number, "%.2f", bytes);
    // Terabytes and beyond stay in GB; the number is cut rather than the unit.
    snprintf(buffer, 32, "%.20s %s", number, uformatedWord(unit));
}

void UFormatedValue::formatDuration(FTypes::String& string, uint32_t s, bool dropSeconds)
{
    CmTime::formatDuration(string, s, dropSeconds);
}

void UFormatedValue::formatTime(FTypes::String& string, uint32_t s, bool padded, int32_t unitMode)
{
    // 3725 seconds split into 1, 2 and 5 and print as "1:02:05". Only the leading field depends on
    // padding; those after it take two digits regardless.
    const uint32_t h = uint32_t(double(s) / 3600);
    const uint32_t m = (s % 3600) / 60;
    const uint32_t r = s % 60;
    FTypes::String text;
    uint32_t largest;
    int32_t plural;
    const char* letter;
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
    if (unitMode != 0) {
        text.append(' ');
        text.append(unitMode == 2 ? CmTime::unitName(largest, plural) : letter);
    }
    string = text;
}

void UFormatedValue::formatClock(char* buffer, uint32_t s, bool padded)
{
    // 90 seconds give "0:01:30" here, where formatTime gives "1:30".
    snprintf(buffer, 32, padded ? "%.2d:%.2d:%.2d" : "%d:%.2d:%.2d", int32_t(s / 3600), int32_t(s % 3600 / 60),
             int32_t(s % 60));
}

void UFormatedValue::makeCopyName(FTypes::String& name)
{
    const char* word = uformatedWord(kTextCopy);
    // The search uses the translated word, so a copy named under another language may not be
    // recognized and gets the current word appended. Taking the last match keeps an earlier one in
    // the name: "Copy Room Copy" becomes "Copy Room Copy 2".
    const int32_t found = name.findLast(word);
    FTypes::String result;
    if (found < 0) {
        result.printf("%s %s", name.text(), word);
        name = result;
        return;
    }
    // The cutting is done on a duplicate because rest points into name, which must stay unchanged
    // until the number has been read.
    FTypes::String base(name.text());
    base.remove(found);
    base.trimTrailing();
    const char* rest = name.text() + found + strlen(word);
    while (*rest && isspace(uint8_t(*rest)))
        ++rest;
    long n;
    // The LONG_MAX test keeps n + 1 from overflowing. Without a usable number the count starts at
    // 2, as the plain "Copy" stands for the first.
    if (sscanf(rest, "%ld", &n) == 1 && n < LONG_MAX)
        result.printf("%s %s %ld", base.text(), word, n + 1);
    else
        result.printf("%s %s %ld", base.text(), word, 2L);
    name = result;
}

FTypes::String& UFormatedValue::formatDateTime(FTypes::String& string, int32_t seconds)
{
    CmTime time;
    // Seconds are kept in a signed integer but read as unsigned: 3000000000 is held as
    // -1294967296, and this cast restores it.
    time.setSeconds(uint32_t(seconds));
    FString date;
    FString clock;
    time.date().toString(date, CmDate::kShortStyle);
    time.toString(clock, false);
    string.printf("%s %s", date.text(), clock.text());
    return string;
}
