#pragma once
#include "framework/gui/values/uintvalue.h"

class CmTime;

#include <cstdint>

namespace FTypes {
class String;
}

// An integer value shown with units of a fixed kind, and the shared
// number-to-text functions of such values. Main thread; the static functions
// keep no state and may be called from any thread.
class UFormatedValue : public UIntValue
{
public:
    // Kinds of text: the value as a number, a sample rate, a channel count,
    // a bit depth, a bit rate, a size in bytes, a date and time, a duration.
    enum : int32_t {
        kNumber = -1,
        kSampleRate = 0,
        kChannels = 1,
        kBitDepth = 2,
        kBitRate = 3,
        kBytes = 4,
        kDateTime = 5,
        kDuration = 6,
    };

    // A date and time takes the whole 32-bit range, whatever is given.
    UFormatedValue(int32_t kind = kNumber, int32_t minimum = 0, int32_t maximum = 1);
    UFormatedValue(const UFormatedValue& other) = default;

    int32_t getKind() const { return kind; }

    // The text of the kind (a kind outside the table shows the number).
    void toString(FTypes::String& text) const override;
    // A date and time reads as one, starting from the current value, and
    // tells the target even when the text is none; other kinds read as the
    // integer value does.
    void fromString(const char* text) override;
    // Only a date and time value answers its seconds.
    bool getTime(CmTime& time) const;
    void setTime(const CmTime& time);

    // The text of a kind into a buffer of at least 32 bytes; dates and
    // durations are copied in whole (the caller's buffer must hold them).
    // Nothing for a kind outside the table.
    static char* format(char* buffer, int64_t value, int32_t kind);
    static FTypes::String& formatText(FTypes::String& string, int64_t value, int32_t kind);
    // "Mono", "Stereo" or "<n> Channels".
    static void formatChannels(char* buffer, int32_t count);
    // With decimals < 0 at most two, without trailing zeros; never a
    // negative zero.
    static void formatFloat(char* buffer, double x, int32_t decimals);
    static void formatFloatText(FTypes::String& string, double x, int32_t decimals);
    // Bytes up to 1024, then KB, MB, GB with two decimals.
    static void formatBytes(char* buffer, double bytes);
    // Replaces the string by a duration text: "%d %s" parts for hours (whole
    // days counted as 24 hours), minutes and seconds joined by ", ", parts of
    // 0 left out, the singular unit for exactly 1; up to 60 seconds only
    // seconds. With dropSeconds the seconds are left out when there are hours.
    static void formatDuration(FTypes::String& string, uint32_t seconds, bool dropSeconds);
    // Replaces the string by a clock text of the fields needed: "h:mm:ss",
    // "m:ss" or "s" ("hh:mm:ss", "mm:ss", "ss" when padded). Unit mode 0 adds
    // nothing, 2 the unit word of the largest field, any other "h", "m" or "s".
    static void formatTime(FTypes::String& string, uint32_t seconds, bool padded, int32_t unitMode);
    // Always three fields.
    static void formatClock(char* buffer, uint32_t seconds, bool padded);
    // "Name" becomes "Name Copy", then "Name Copy 2", "Name Copy 3".
    static void makeCopyName(FTypes::String& name);
    // The short date, a blank and the short time of the seconds.
    static FTypes::String& formatDateTime(FTypes::String& string, int32_t seconds);

    // The user-interface words of the unit's texts, in English; shown through the
    // translation.
    struct TextCell
    {
        const char* text;
        bool translated;
    };
    enum : int32_t {
        kTextKB = 0,
        kTextMB,
        kTextGB,
        kTextBytes,
        kTextMono,
        kTextStereo,
        kTextChannels,
        kTextCopy,
        kTextCount,
    };
    static TextCell texts[kTextCount];

    CM_DECLARE_CLASS_UNREGISTERED(UFormatedValue, UIntValue)

private:
    int32_t kind;
};
