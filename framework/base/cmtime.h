#pragma once
#include "framework/base/cmdate.h"

#include <cstdint>

class FString;
namespace FTypes {
class String;
}

// A time for code that knows only interfaces. Results are interface result codes.
class ITime : public FUnknown
{
public:
    virtual int32_t getHour(int32_t& hour) = 0;
    virtual int32_t getMinute(int32_t& minute) = 0;
    virtual int32_t getSecond(int32_t& second) = 0;
    virtual int32_t setNow() = 0;
    // Sets the CmDate behind the interface to this time's date; 2 when the
    // interface is no CmDate.
    virtual int32_t getDate(FUnknown* date) = 0;

    static constexpr FUID iid { 0xAB108A08, 0x4C06492A, 0xB99ED679, 0x43466024 };

protected:
    ~ITime() = default;
};

// A point in time held as seconds since 1 January 1901 00:00:00 in local
// standard time (daylight saving removed); the range ends in February 2037.
// A value made from hours, minutes and seconds alone is a plain count of
// seconds: a time of day or a duration. Wall-clock queries add the daylight
// saving shift where and as far as the local zone's rules (TZ) put one.
// One thread at a time.
class CmTime : public CmObject, public ITime
{
public:
    static constexpr uint32_t kSecondsPerDay = 86400;

    CmTime() = default;
    CmTime(int32_t hours, int32_t minutes, int32_t seconds);
    CmTime(const CmTime& other)
        : CmObject(other)
        , ITime()
        , seconds(other.seconds)
    {
    }
    // A local wall-clock time of the date; the daylight saving shift is taken
    // off where it applies.
    CmTime(const CmDate& date, int32_t hour, int32_t minute, int32_t second);
    // The date at the wall-clock time of day of the other time.
    CmTime(const CmDate& date, const CmTime& time);
    CmTime& operator=(const CmTime& other)
    {
        seconds = other.seconds;
        return *this;
    }
    ~CmTime() override = default;

    // 1 January 1901, the day that seconds count from.
    static const CmDate referenceDate;
    static constexpr uint32_t kReferenceDayNumber = 2415386;

    // The fields taken as standard time, in unsigned 32-bit arithmetic.
    static uint32_t fromDateTime(const CmDate& date, int32_t hour, int32_t minute, int32_t second);

    uint32_t getSeconds() const { return seconds; }
    void setSeconds(uint32_t s) { seconds = s; }

    // Whether the local zone keeps daylight saving time at this moment.
    bool isDST() const;
    // A copy, shifted as the wall clock is while daylight saving time holds.
    CmTime wallTime() const;
    // The wall-clock date.
    CmDate date() const;
    uint32_t hour() const;
    uint32_t minute() const;
    uint32_t standardHour() const;
    uint32_t standardMinute() const;
    uint32_t second() const;

    // The wall-clock time of day in the user's locale: medium style with
    // seconds when withSeconds is set, else short.
    bool toString(FString& string, bool withSeconds = false) const;
    // Reads a time in the locale's short, medium, long or full time style;
    // false, the time unchanged, when none reads it. A text holding only a
    // clock time gives a plain time of day.
    bool fromString(const char* text);
    // A file time, in seconds since 1970-01-01 UTC, as the local date and
    // time of that moment; false, the time unchanged, when the moment lies
    // outside the range of the seconds.
    bool setFromUTCDateTime(int64_t utcSeconds);
    // The seconds as a duration text ("1 hour, 2 minutes"); with dropSeconds
    // the seconds are left out when there are hours.
    void durationText(FTypes::String& string, bool dropSeconds = false) const;

    int32_t queryInterface(const FUID& iid, void** obj) override;
    int32_t addRef() override { return CmObject::addRef(); }
    int32_t release() override { return CmObject::release(); }

    // ITime. setNow takes the current local time.
    int32_t getHour(int32_t& hour) override;
    int32_t getMinute(int32_t& minute) override;
    int32_t getSecond(int32_t& second) override;
    int32_t setNow() override;
    int32_t getDate(FUnknown* date) override;

    bool isEqual(const CmObject* other) const override;
    int32_t compare(const CmObject* other) const override;
    uint32_t hash(uint32_t size) const override;
    // The seconds as one unsigned 32-bit value; a failed read leaves 0.
    bool load(FArchive& archive) override;
    bool store(FArchive& archive) const override;
    // The seconds as "Seconds".
    bool storeAttributes(FAttributes& list) const override;
    bool loadAttributes(FAttributes& list) override;

    // The unit names of duration texts, a text translated on first use.
    struct UnitName
    {
        const char* text;
        bool translated;
    };
    // Pairs of plural and singular: seconds, minutes, hours.
    enum : int32_t {
        kSeconds = 0,
        kSecond,
        kMinutes,
        kMinute,
        kHours,
        kHour,
        kUnitNameCount,
    };
    static UnitName unitNames[kUnitNameCount];
    // The translated unit name of a pair, singular for exactly 1.
    static const char* unitName(uint32_t count, int32_t plural);
    // "1 hour, 2 minutes, 5 seconds": parts that are 0 left out, up to 60
    // seconds only seconds, and no seconds after hours when dropSeconds.
    static void formatDuration(FTypes::String& string, uint32_t seconds, bool dropSeconds);

    CM_DECLARE_CLASS(CmTime, CmObject)

    uint32_t seconds = 0;
};
