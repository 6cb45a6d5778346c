/*
 * Keeps a time as one unsigned 32-bit count of local standard-time seconds and derives each other
 * view from it. Input given as wall-clock fields has the daylight saving shift removed on the way
 * in, and the wall-clock getters and toString add it back through wallTime on the way out. Both
 * directions ask the C library's zone rules, so results follow the process's current TZ setting.
 * Durations use the same count but bypass the zone. Comparison, hashing and storage work on the
 * bare count.
 */
#include "framework/base/cmtime.h"

#include "framework/base/cmcountvalue.h"
#include "framework/base/fstring.h"
#include "framework/core/fhostclasses.h"
#include "framework/core/utranslator.h"
#include "framework/xml/fattributes.h"
#include "platform/text/datetimeformat.h"
#include "platform/text/systemstring.h"

#include <ctime>
#include <memory>

CM_IMPLEMENT_CLASS(CmTime, CmObject)

const CmDate CmTime::referenceDate(0, 0);

// The order must match the enumerators from kSeconds to kHour: unitName reaches a singular by
// adding 1 to the index of its plural.
CmTime::UnitName CmTime::unitNames[kUnitNameCount] = {
    { "seconds", false }, { "second", false }, { "minutes", false },
    { "minute", false },  { "hours", false },  { "hour", false },
};

namespace {

constexpr uint32_t kSecondsPerHour = 3600;

// Offered to components as the implementation of ITime once the application
// object is built; the caller owns the new time's one reference.
FUnknown* createTimeInterface()
{
    return static_cast<ITime*>(new CmTime);
}

void registerTimeHostClass()
{
    FHostClasses::registerClass(ITime::iid, createTimeInterface);
}

const FStartupRegistration timeHostClass(registerTimeHostClass);

using SecondCount = CmCountValue<CmTime, &CmTime::getSeconds>;

// Broken-down fields of standard-time seconds.
tm standardFields(uint32_t seconds)
{
    const CmDate date(seconds / CmTime::kSecondsPerDay + CmTime::kReferenceDayNumber);
    uint32_t month, day, year;
    date.getDate(month, day, year);
    const uint32_t inDay = seconds % CmTime::kSecondsPerDay;
    tm t {};
    t.tm_year = int(year) - 1900;
    t.tm_mon = int(month) - 1;
    t.tm_mday = int(day);
    t.tm_hour = int(inDay / kSecondsPerHour);
    t.tm_min = int(inDay % kSecondsPerHour / 60);
    t.tm_sec = int(inDay % 60);
    return t;
}

// Seconds from 1 January 1901 to 1 January 1970.
constexpr int64_t kSecondsBefore1970 = 2177452800;

// Seconds since 1970 of broken-down fields, no zone applied.
int64_t civilSeconds(tm fields)
{
    // timegm may rewrite the fields it is given, which is why they arrive by value.
    return int64_t(timegm(&fields));
}

// Standard-time seconds of a moment given as its local fields (as localtime
// gives them), or -1 outside the range. The offset of standard time then is
// what the zone gives the same fields with daylight saving off.
int64_t standardSecondsOf(const tm& local)
{
    const int64_t wall = civilSeconds(local);
    int64_t standard = wall;
    if (local.tm_isdst > 0) {
        tm asStandard = local;
        asStandard.tm_isdst = 0;
        const int64_t utc = wall - local.tm_gmtoff;
        // The bracket is the zone's standard offset. With standard time at UTC+1 and a local
        // summer reading of 14:00, utc is 12:00, mktime reads 14:00 as standard time and gives
        // 13:00 UTC, so the offset is 3600 and the result is 13:00 standard time.
        standard = utc + (wall - int64_t(mktime(&asStandard)));
    }
    const int64_t s = standard + kSecondsBefore1970;
    return s >= 0 && s <= int64_t(UINT32_MAX) ? s : -1;
}

// How far the wall clock stands from standard time at the moment that the
// standard-time seconds name: 0 outside daylight saving, else what the zone's
// rules say (mostly an hour; half an hour in some zones, and negative where
// the zone's standard time is its summer time).
int64_t daylightShift(uint32_t seconds)
{
    tzset();
    tm t = standardFields(seconds);
    // With the flag at 0, mktime takes the fields as standard time even in summer, so the moment
    // is exact and localtime_r can then say how the clocks stood.
    t.tm_isdst = 0;
    const time_t moment = mktime(&t);
    tm local {};
    if (!localtime_r(&moment, &local) || local.tm_isdst <= 0)
        return 0;
    // Both terms count from 1970 without a zone, so the difference is the shift alone: a count
    // naming 13:00 while the clocks show 14:00 gives 3600.
    return civilSeconds(local) - (int64_t(seconds) - kSecondsBefore1970);
}

platform::text::CivilTime civilOf(uint32_t wallSeconds, uint32_t second)
{
    const CmDate date(wallSeconds / CmTime::kSecondsPerDay + CmTime::kReferenceDayNumber);
    uint32_t month, day, year;
    date.getDate(month, day, year);
    platform::text::CivilTime t;
    t.year = int32_t(year);
    t.month = int32_t(month);
    t.day = int32_t(day);
    t.hour = int32_t(wallSeconds % CmTime::kSecondsPerDay / kSecondsPerHour);
    t.minute = int32_t(wallSeconds % kSecondsPerHour / 60);
    t.second = int32_t(second);
    return t;
}

} // namespace

// No zone is consulted. The parts are summed modulo 2^32, so a negative part subtracts as long as
// the total is not negative: 1 hour and -5 minutes give 3300.
CmTime::CmTime(int32_t hours, int32_t minutes, int32_t secs)
    : seconds(uint32_t(hours) * kSecondsPerHour + uint32_t(minutes) * 60 + uint32_t(secs))
{
}

CmTime::CmTime(const CmDate& date, int32_t hour, int32_t minute, int32_t second)
    : seconds(fromDateTime(date, hour, minute, second))
{
    // The shift is looked up with the wall reading taken as standard time. Where clocks go back, a
    // reading that occurs twice therefore comes out as the later, standard-time one. A negative
    // shift wraps in the cast and is still taken off correctly.
    seconds -= uint32_t(daylightShift(seconds));
}

// Passes on wall-clock fields rather than seconds, so the shift is worked out afresh for the new
// date: 9:00 taken from a summer time stays 9:00 on a winter date.
CmTime::CmTime(const CmDate& date, const CmTime& time)
    : CmTime(date, int32_t(time.hour()), int32_t(time.minute()), int32_t(time.second()))
{
}

uint32_t CmTime::fromDateTime(const CmDate& date, int32_t hour, int32_t minute, int32_t second)
{
    return (date.getDayNumber() - kReferenceDayNumber) * kSecondsPerDay + uint32_t(hour) * kSecondsPerHour
        + uint32_t(minute) * 60 + uint32_t(second);
}

bool CmTime::isDST() const
{
    // The fields read as standard time name one moment; the zone's rules say
    // whether the clocks were advanced then.
    tzset();
    tm t = standardFields(seconds);
    t.tm_isdst = 0;
    const time_t moment = mktime(&t);
    tm local {};
    if (!localtime_r(&moment, &local))
        return false;
    return local.tm_isdst > 0;
}

// The result is meant for reading its seconds directly; calling hour() or date() on it would add
// the shift a second time.
CmTime CmTime::wallTime() const
{
    CmTime t(*this);
    t.seconds += uint32_t(daylightShift(seconds));
    return t;
}

CmDate CmTime::date() const
{
    // The shift has to come before the division, since it can cross midnight: 23:30 standard time
    // with an hour's shift belongs to the next day.
    return CmDate(wallTime().seconds / kSecondsPerDay + kReferenceDayNumber);
}

uint32_t CmTime::hour() const
{
    return wallTime().seconds % kSecondsPerDay / kSecondsPerHour;
}

uint32_t CmTime::minute() const
{
    // Goes through wallTime as well, because a half-hour shift changes the minute.
    return wallTime().seconds % kSecondsPerHour / 60;
}

uint32_t CmTime::standardHour() const
{
    return seconds % kSecondsPerDay / kSecondsPerHour;
}

uint32_t CmTime::standardMinute() const
{
    return seconds % kSecondsPerHour / 60;
}

uint32_t CmTime::second() const
{
    return seconds % 60;
}

bool CmTime::toString(FString& string, bool withSeconds) const
{
    // The second comes from the stored count, so the text agrees with second().
    const platform::text::CivilTime t = civilOf(wallTime().seconds, second());
    platform::text::SystemString text;
    if (!platform::text::formatCivilTime(t, platform::text::DateTimeStyle::None,
                                         withSeconds ? platform::text::DateTimeStyle::Medium
                                                     : platform::text::DateTimeStyle::Short,
                                         text))
        return false;
    return string.fromCFString(&text, FTypes::kDefaultEncoding);
}

bool CmTime::fromString(const char* text)
{
    using platform::text::DateTimeStyle;
    std::unique_ptr<platform::text::SystemString> s(FString(text).toCFString(FTypes::kDefaultEncoding));
    if (!s)
        return false;
    platform::text::CivilTime t;
    bool parsed = false;
    for (DateTimeStyle style : { DateTimeStyle::Short, DateTimeStyle::Medium, DateTimeStyle::Long, DateTimeStyle::Full })
        if ((parsed = platform::text::parseCivilTime(*s, DateTimeStyle::None, style, t)))
            break;
    if (!parsed)
        return false;
    // A parsed date of 1 January 1970 counts as no date. The clock fields are then stored as a
    // plain count without a shift, so 01:02:03 gives 3723; with another date they are read as
    // wall-clock time on that day.
    if (t.year == 1970 && t.month == 1 && t.day == 1) {
        seconds = uint32_t(t.hour) * kSecondsPerHour + uint32_t(t.minute) * 60 + uint32_t(t.second);
        return true;
    }
    const CmDate date(uint32_t(t.day), uint32_t(t.month), uint32_t(t.year));
    seconds = CmTime(date, t.hour, t.minute, t.second).seconds;
    return true;
}

bool CmTime::setFromUTCDateTime(int64_t utcSeconds)
{
    tzset();
    const time_t moment = time_t(utcSeconds);
    tm local {};
    if (!localtime_r(&moment, &local))
        return false;
    // The zone says whether the clocks were advanced at that moment; this
    // also puts the repeated hour at the end of summer time on its right side.
    const int64_t s = standardSecondsOf(local);
    if (s < 0)
        return false;
    seconds = uint32_t(s);
    return true;
}

void CmTime::durationText(FTypes::String& string, bool dropSeconds) const
{
    formatDuration(string, seconds, dropSeconds);
}

const char* CmTime::unitName(uint32_t count, int32_t plural)
{
    return translateLiteral(unitNames[count == 1 ? plural + 1 : plural].text);
}

namespace {

void cmTimeAppendPart(FTypes::String& text, uint32_t count, int32_t plural)
{
    FTypes::String part;
    part.printf("%d %s", int32_t(count), CmTime::unitName(count, plural));
    if (!text.isEmpty())
        text.append(", ");
    text.append(part);
}

} // namespace

void CmTime::formatDuration(FTypes::String& string, uint32_t s, bool dropSeconds)
{
    FTypes::String text;
    // Handling small counts here keeps the text from being empty at 0, which gives "0 seconds",
    // and makes 60 read "60 seconds" instead of "1 minute".
    if (s <= 60) {
        cmTimeAppendPart(text, s, kSeconds);
        string = text;
        return;
    }
    // Days are folded into hours, as there is no larger unit: 90000 seconds give 24 + 1 = 25
    // hours.
    const uint32_t h = (s / 86400) * 24 + (s % 86400) / 3600;
    const uint32_t m = (s % 3600) / 60;
    uint32_t r = s % 60;
    if (h > 0) {
        // Seconds are dropped only beside hours: 3725 becomes "1 hour, 2 minutes", while 125 stays
        // "2 minutes, 5 seconds".
        if (dropSeconds)
            r = 0;
        cmTimeAppendPart(text, h, kHours);
    }
    if (m > 0)
        cmTimeAppendPart(text, m, kMinutes);
    if (r > 0)
        cmTimeAppendPart(text, r, kSeconds);
    string = text;
}

int32_t CmTime::queryInterface(const FUID& iid, void** obj)
{
    if (iid == ITime::iid) {
        // The caller receives a reference of its own. The cast below matters because a void
        // pointer keeps no type: it must hold the address of the ITime part, which can differ from
        // that of the whole object.
        addRef();
        *obj = static_cast<ITime*>(this);
        return kResultOk;
    }
    return CmObject::queryInterface(iid, obj);
}

int32_t CmTime::getHour(int32_t& h)
{
    h = int32_t(hour());
    return kResultOk;
}

int32_t CmTime::getMinute(int32_t& m)
{
    m = int32_t(minute());
    return kResultOk;
}

int32_t CmTime::getSecond(int32_t& s)
{
    s = int32_t(second());
    return kResultOk;
}

int32_t CmTime::setNow()
{
    const tm local = cmLocalNow();
    const int64_t s = standardSecondsOf(local);
    // Unlike setFromUTCDateTime, an out-of-range moment is stored as 0 and success is still
    // reported.
    seconds = s < 0 ? 0 : uint32_t(s);
    return kResultOk;
}

int32_t CmTime::getDate(FUnknown* unknown)
{
    CmDate* d = cmCast<CmDate>(unknown);
    if (!d)
        return kInvalidArgument;
    *d = date();
    return kResultOk;
}

bool CmTime::isEqual(const CmObject* other) const
{
    return SecondCount::isEqual(*this, other);
}

int32_t CmTime::compare(const CmObject* other) const
{
    // Ordering by standard seconds keeps times in their true sequence across the hour that repeats
    // when clocks go back.
    return SecondCount::compare(*this, other);
}

uint32_t CmTime::hash(uint32_t size) const
{
    return SecondCount::hash(*this, size);
}

bool CmTime::load(FArchive& archive)
{
    return cmLoadCount(archive, seconds);
}

bool CmTime::store(FArchive& archive) const
{
    // The count carries no zone, so a time loaded under another TZ keeps its standard-time
    // reading, not its UTC moment.
    return cmStoreCount(archive, seconds);
}

bool CmTime::storeAttributes(FAttributes& list) const
{
    return list.setIntAttribute("Seconds", seconds);
}

bool CmTime::loadAttributes(FAttributes& list)
{
    return list.getInt("Seconds", seconds);
}
