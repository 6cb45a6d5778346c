/*
 * Tests CmTime, which counts seconds since 1 January 1901 in the standard time of the current
 * zone, as an unsigned 32-bit number. The constructor with a date takes a wall-clock reading and
 * removes any summer time shift; hour, minute and date put it back, while getSeconds shows the
 * bare count. Tests that depend on a zone create a TimeZoneGuard before the times they check, and
 * it must outlive them because the shift is worked out from the current zone. The other tests
 * cover UTC file times, clock and duration texts, comparison, storage and the ITime interface.
 */
#include "framework/base/cmtime.h"
#include "framework/base/fstring.h"
#include "framework/base/tests/value_test_support.h"
#include "framework/xml/fattributes.h"

#include <gtest/gtest.h>

#include <ctime>

namespace {

// Gives the count for a reading taken as standard time, with no summer time shift. The expected
// values below are built on it.
uint32_t standardSeconds(uint32_t d, uint32_t m, uint32_t y, int32_t h, int32_t mi, int32_t s = 0)
{
    return CmTime::fromDateTime(CmDate(d, m, y), h, mi, s);
}

// Uses timegm, which ignores the TZ setting, so the result is the same under any TimeZoneGuard.
// The tm structure counts years from 1900 and months from 0, hence the two subtractions. Dates
// before 1970 give negative values.
int64_t utcSeconds(int y, int m, int d, int h, int mi)
{
    tm t {};
    t.tm_year = y - 1900;
    t.tm_mon = m - 1;
    t.tm_mday = d;
    t.tm_hour = h;
    t.tm_min = mi;
    return int64_t(timegm(&t));
}

TEST(ValueTime, PlainCountsOfSeconds)
{
    // 1 * 3600 + 2 * 60 + 3 = 3723; without a date the count is simply the time of day.
    EXPECT_EQ(CmTime(1, 2, 3).getSeconds(), 3723u);
    EXPECT_EQ(CmTime::fromDateTime(CmDate(1, 1, 1901), 0, 0, 0), 0u);
    EXPECT_EQ(CmTime::fromDateTime(CmDate(2, 1, 1901), 0, 0, 0), 86400u);
    EXPECT_EQ(CmTime::referenceDate.getDayNumber(), 2415386u);
    CmTime t;
    t.setSeconds(4000000000u); // unsigned: beyond the signed range
    EXPECT_EQ(t.getSeconds(), 4000000000u);
    EXPECT_EQ(t.second(), 4000000000u % 60);
}

TEST(ValueTime, JulyInAZoneWithDaylightSavingKeepsTheWallClockHour)
{
    // Noon in July is stored as 11:00 standard time, 3600 seconds less than the plain count.
    // hour() returns 12, standardHour() returns 11, and wallTime() is a time whose count has the
    // hour added.
    TimeZoneGuard zone("Europe/Berlin");
    const CmDate july(1, 7, 1990);
    const CmTime t(july, 12, 0, 0);
    EXPECT_TRUE(t.isDST());
    EXPECT_EQ(t.getSeconds(), CmTime::fromDateTime(july, 12, 0, 0) - 3600);
    EXPECT_EQ(t.hour(), 12u);
    EXPECT_EQ(t.minute(), 0u);
    EXPECT_EQ(t.standardHour(), 11u);
    EXPECT_EQ(t.date().getDayNumber(), july.getDayNumber());
    EXPECT_EQ(t.wallTime().getSeconds(), t.getSeconds() + 3600);

    const CmTime january(CmDate(15, 1, 1990), 12, 0, 0);
    EXPECT_FALSE(january.isDST());
    EXPECT_EQ(january.hour(), 12u);
}

TEST(ValueTime, SouthernZoneKeepsSummerTimeInJanuary)
{
    // January is summer here, so a rule tied to the northern months would give both dates the
    // wrong flag.
    TimeZoneGuard zone("Australia/Sydney");
    const CmTime january(CmDate(15, 1, 2024), 12, 30, 0);
    EXPECT_TRUE(january.isDST());
    EXPECT_EQ(january.hour(), 12u);
    EXPECT_EQ(january.minute(), 30u);
    const CmTime july(CmDate(15, 7, 2024), 12, 30, 0);
    EXPECT_FALSE(july.isDST());
    EXPECT_EQ(july.hour(), 12u);
}

TEST(ValueTime, ZoneWithoutDaylightSavingUsesNoWallClockShift)
{
    TimeZoneGuard zone("UTC");
    for (uint32_t m = 1; m <= 12; m++) {
        const CmTime t(CmDate(10, m, 2020), 12, 0, 0);
        EXPECT_FALSE(t.isDST());
        EXPECT_EQ(t.wallTime().getSeconds(), t.getSeconds());
    }
}

// Times on the days when the zone's clocks change land on the right side.
TEST(ValueTime, DaysWhenTheRulesChange)
{
    struct Case
    {
        const char* zone;
        uint32_t d, m, y;
        int32_t wallHour, wallMinute;
        bool dst;
    };
    const Case cases[] = {
        // Berlin 2024: 02:00 CET becomes 03:00 CEST on 31 March, 03:00 CEST
        // becomes 02:00 CET on 27 October.
        { "Europe/Berlin", 31, 3, 2024, 1, 30, false },
        { "Europe/Berlin", 31, 3, 2024, 3, 30, true },
        { "Europe/Berlin", 27, 10, 2024, 1, 30, true },
        { "Europe/Berlin", 27, 10, 2024, 3, 30, false },
        // New York 2024: 10 March and 3 November.
        { "America/New_York", 10, 3, 2024, 1, 30, false },
        { "America/New_York", 10, 3, 2024, 3, 30, true },
        { "America/New_York", 3, 11, 2024, 0, 30, true },
        { "America/New_York", 3, 11, 2024, 2, 30, false },
        // Rules of another era: in 1990 Berlin changed on 25 March and 30 September.
        { "Europe/Berlin", 25, 3, 1990, 3, 30, true },
        { "Europe/Berlin", 30, 9, 1990, 3, 30, false },
        { "Europe/Berlin", 29, 9, 1990, 12, 0, true },
    };
    // The rows avoid the hour that is skipped in spring and the one that occurs twice in autumn,
    // since a wall-clock reading there has no single meaning.
    for (const Case& c : cases) {
        // The guard lives for one pass, so the old zone is back before the next row sets its own.
        TimeZoneGuard zone(c.zone);
        const CmTime t(CmDate(c.d, c.m, c.y), c.wallHour, c.wallMinute, 0);
        EXPECT_EQ(t.isDST(), c.dst) << c.zone << " " << c.y << "-" << c.m << "-" << c.d << " " << c.wallHour;
        EXPECT_EQ(t.hour(), uint32_t(c.wallHour)) << c.zone << " " << c.y << "-" << c.m << "-" << c.d;
        EXPECT_EQ(t.minute(), uint32_t(c.wallMinute));
        // 03:30 on 31 March 2024 in Berlin is summer time and must be stored as 02:30; 03:30 on 27
        // October is already standard time and is stored unchanged.
        EXPECT_EQ(t.getSeconds(),
                  standardSeconds(c.d, c.m, c.y, c.wallHour, c.wallMinute) - (c.dst ? 3600u : 0u));
    }
}

TEST(ValueTime, BoundariesInStandardTime)
{
    TimeZoneGuard zone("Europe/Berlin");
    CmTime t;
    // Summer time starts at 02:00 standard time and ends at 02:00 standard time (03:00 summer time).
    t.setSeconds(standardSeconds(31, 3, 2024, 1, 59, 59));
    EXPECT_FALSE(t.isDST());
    // One second after 01:59:59 the wall clock reads 03:00, because the count runs on evenly while
    // the shift begins.
    t.setSeconds(standardSeconds(31, 3, 2024, 2, 0, 0));
    EXPECT_TRUE(t.isDST());
    EXPECT_EQ(t.hour(), 3u);
    // 01:59:59 standard time is 02:59:59 on the wall clock. A second later the shift ends and the
    // wall clock reads 02:00, so hour() is 2 on both sides and only isDST and the count tell them
    // apart.
    t.setSeconds(standardSeconds(27, 10, 2024, 1, 59, 59));
    EXPECT_TRUE(t.isDST());
    EXPECT_EQ(t.hour(), 2u);
    t.setSeconds(standardSeconds(27, 10, 2024, 2, 0, 0));
    EXPECT_FALSE(t.isDST());
    EXPECT_EQ(t.hour(), 2u);
}

TEST(ValueTime, FileTimesOfTheRepeatedHourStayApart)
{
    TimeZoneGuard zone("Europe/Berlin");
    // 02:30 on 27 October 2024 happens twice: first in summer time, then in standard time.
    CmTime first, second;
    // 00:30 UTC is 02:30 summer time, stored as 01:30 standard time; 01:30 UTC is 02:30 standard
    // time, stored as it is. A conversion by way of the wall-clock reading would merge the two.
    ASSERT_TRUE(first.setFromUTCDateTime(utcSeconds(2024, 10, 27, 0, 30)));
    ASSERT_TRUE(second.setFromUTCDateTime(utcSeconds(2024, 10, 27, 1, 30)));
    EXPECT_EQ(first.getSeconds(), standardSeconds(27, 10, 2024, 1, 30));
    EXPECT_EQ(second.getSeconds(), standardSeconds(27, 10, 2024, 2, 30));
    EXPECT_EQ(first.hour(), 2u);
    EXPECT_EQ(second.hour(), 2u);

    CmTime summer;
    ASSERT_TRUE(summer.setFromUTCDateTime(utcSeconds(2024, 7, 1, 10, 0)));
    EXPECT_EQ(summer.hour(), 12u);
    EXPECT_EQ(summer.date().getDayNumber(), CmDate(1, 7, 2024).getDayNumber());
}

TEST(ValueTime, FileTimesOutsideTheRangeAreRefused)
{
    TimeZoneGuard zone("UTC");
    CmTime t(1, 0, 0);
    // An unsigned 32-bit count from 1901 reaches about 136 years, into 2037, so 1850 lies before
    // its range and 2100 beyond it. A refused value must leave the old 3600 seconds in place.
    EXPECT_FALSE(t.setFromUTCDateTime(utcSeconds(1850, 1, 1, 0, 0)));
    EXPECT_FALSE(t.setFromUTCDateTime(utcSeconds(2100, 1, 1, 0, 0)));
    EXPECT_EQ(t.getSeconds(), 3600u);
    // The lower end belongs to the range: the first second of 1901 is accepted and gives 0.
    EXPECT_TRUE(t.setFromUTCDateTime(utcSeconds(1901, 1, 1, 0, 0)));
    EXPECT_EQ(t.getSeconds(), 0u);
}

TEST(ValueTime, NowIsTheLocalTime)
{
    TimeZoneGuard zone("America/New_York");
    // The clock is read before and after setNow, and the result must lie between the two readings.
    // Equality is allowed, as all three often fall in the same second. Counts in standard time
    // keep their order even if summer time ends in between.
    const time_t before = time(nullptr);
    CmTime now;
    EXPECT_EQ(now.setNow(), kResultOk);
    const time_t after = time(nullptr);
    CmTime low, high;
    ASSERT_TRUE(low.setFromUTCDateTime(before));
    ASSERT_TRUE(high.setFromUTCDateTime(after));
    EXPECT_GE(now.getSeconds(), low.getSeconds());
    EXPECT_LE(now.getSeconds(), high.getSeconds());
}

TEST(ValueTime, ClockTextRoundTrips)
{
    TimeZoneGuard zone("Europe/Berlin");
    for (bool withSeconds : { false, true }) {
        // The seconds are 0 when the text omits them, as otherwise the round trip could not give
        // back the same count.
        const CmTime t(13, 45, withSeconds ? 17 : 0);
        FString text;
        ASSERT_TRUE(t.toString(text, withSeconds));
        CmTime back;
        EXPECT_TRUE(back.fromString(text)) << text.text();
        EXPECT_EQ(back.getSeconds(), t.getSeconds()) << text.text();
        // The text carries no date, so the result is a bare time of day: 13:45:17 gives 49517.
        EXPECT_LT(back.getSeconds(), 86400u);
    }
}

TEST(ValueTime, ClockTextShowsTheWallClockHour)
{
    TimeZoneGuard zone("Europe/Berlin");
    // This time is stored as 08:05 standard time, the plain one as 09:05, yet both texts must
    // agree because the text is made from the wall clock.
    const CmTime summer(CmDate(1, 7, 2020), 9, 5, 0);
    const CmTime plain(9, 5, 0);
    FString a, b;
    ASSERT_TRUE(summer.toString(a));
    ASSERT_TRUE(plain.toString(b));
    EXPECT_STREQ(a, b);
}

TEST(ValueTime, UnreadableTextKeepsTheTime)
{
    CmTime t(2, 0, 0);
    // Text that can't be read gives false and leaves the 7200 seconds untouched.
    EXPECT_FALSE(t.fromString("half past nothing"));
    EXPECT_FALSE(t.fromString(""));
    EXPECT_EQ(t.getSeconds(), 7200u);
}

TEST(ValueTime, DurationTexts)
{
    struct Case
    {
        uint32_t seconds;
        bool dropSeconds;
        const char* text;
    };
    // Up to 60 seconds the text stays in seconds, and minutes appear from 61 on. Parts that are
    // zero are left out, and hours are not gathered into days: 90061 = 25 * 3600 + 60 + 1.
    const Case cases[] = {
        { 0, false, "0 seconds" },
        { 1, false, "1 second" },
        { 60, false, "60 seconds" },
        { 61, false, "1 minute, 1 second" },
        { 120, false, "2 minutes" },
        { 3600, false, "1 hour" },
        { 3725, true, "1 hour, 2 minutes" },
        { 3725, false, "1 hour, 2 minutes, 5 seconds" },
        { 90061, false, "25 hours, 1 minute, 1 second" },
        { 125, true, "2 minutes, 5 seconds" }, // no hours: the seconds stay
    };
    for (const Case& c : cases) {
        CmTime t;
        t.setSeconds(c.seconds);
        // The old content shows that durationText replaces the string and does not append to it.
        FString text("old");
        t.durationText(text, c.dropSeconds);
        EXPECT_STREQ(text, c.text) << c.seconds;
    }
}

TEST(ValueTime, CompareEqualAndHash)
{
    const CmTime a(0, 0, 5), b(0, 0, 7), c(0, 0, 5);
    EXPECT_EQ(a.compare(&b), -1);
    EXPECT_EQ(b.compare(&a), 1);
    EXPECT_EQ(a.compare(&c), 0);
    EXPECT_TRUE(a.isEqual(&c));
    // The date holds the same number 5 as the time, but an object of another class is never equal
    // to it. The order then comes from the base class, called by its qualified name to get past
    // the override.
    const CmDate notATime(5u);
    EXPECT_EQ(a.compare(&notATime), a.CmObject::compare(&notATime));
    EXPECT_FALSE(a.isEqual(&notATime));
    EXPECT_EQ(CmTime(1, 0, 0).hash(7), 3600u % 7);
}

TEST(ValueTime, StoredTimeReadsBack)
{
    CmTime t;
    // The value exceeds the signed 32-bit range, so a reader that went through int32_t would not
    // bring it back.
    t.setSeconds(3000000000u);
    FMemoryStream* stream = storeToStream(t);
    EXPECT_EQ(stream->getSize(), 4);
    CmTime back;
    EXPECT_TRUE(loadFromStream(back, stream));
    EXPECT_EQ(back.getSeconds(), 3000000000u);
    stream->release();

    auto* empty = new FMemoryStream;
    CmTime failed(1, 0, 0);
    // A failed load sets the count to 0, unlike fromString and setFromUTCDateTime, which keep the
    // old value when they fail.
    EXPECT_FALSE(loadFromStream(failed, empty));
    EXPECT_EQ(failed.getSeconds(), 0u);
    empty->release();

    FAttributes list;
    EXPECT_TRUE(t.storeAttributes(list));
    int64_t n = 0;
    // The attribute is read as 64 bits because 3000000000 does not fit into int32_t.
    EXPECT_TRUE(list.readInt64("Seconds", n));
    EXPECT_EQ(n, 3000000000);
    CmTime fromList;
    EXPECT_TRUE(fromList.loadAttributes(list));
    EXPECT_EQ(fromList.getSeconds(), 3000000000u);
}

TEST(ValueTime, TimeInterface)
{
    TimeZoneGuard zone("Europe/Berlin");
    auto* t = new CmTime(CmDate(1, 7, 2020), 14, 25, 36);
    ITime* face = nullptr;
    // The interface pointer holds a reference of its own, so both face and t are released at the
    // end.
    ASSERT_EQ(t->queryInterface(ITime::iid, reinterpret_cast<void**>(&face)), kResultOk);
    int32_t h = 0, m = 0, s = 0;
    face->getHour(h);
    face->getMinute(m);
    face->getSecond(s);
    EXPECT_EQ(h, 14);
    EXPECT_EQ(m, 25);
    EXPECT_EQ(s, 36);

    auto* date = new CmDate;
    // getDate fills an object passed in by the caller. The casts choose the interface through
    // which the argument is handed over.
    EXPECT_EQ(face->getDate(static_cast<IDate*>(date)), kResultOk);
    EXPECT_EQ(date->getDayNumber(), CmDate(1, 7, 2020).getDayNumber());
    auto* notADate = new CmTime;
    // A time object is not a date, so it is refused with the same result as a null pointer.
    EXPECT_EQ(face->getDate(static_cast<ITime*>(notADate)), kInvalidArgument);
    EXPECT_EQ(face->getDate(nullptr), kInvalidArgument);
    notADate->release();
    date->release();
    face->release();
    t->release();
}

TEST(ValueTime, DateAndClockTimeOfAnotherTime)
{
    TimeZoneGuard zone("Europe/Berlin");
    const CmTime clock(CmDate(1, 8, 2021), 18, 10, 20); // summer: wall 18:10
    // The wall-clock reading is carried over, not the stored count. The clock is held as 17:10:20
    // standard time in August, and copying that into January, which has no shift, would show 17
    // instead of 18.
    const CmTime t(CmDate(10, 1, 2022), clock);
    EXPECT_EQ(t.hour(), 18u);
    EXPECT_EQ(t.minute(), 10u);
    EXPECT_EQ(t.second(), 20u);
    EXPECT_EQ(t.date().getDayNumber(), CmDate(10, 1, 2022).getDayNumber());
}

TEST(ValueTime, RegisteredWithAFactoryOfZeroSeconds)
{
    CmObject* o = FClassRegistry::createInstance("CmTime");
    ASSERT_NE(o, nullptr);
    auto* t = cmCast<CmTime>(o);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->getSeconds(), 0u);
    o->release();
}

} // namespace

namespace {

// Ireland keeps summer time as its standard time and marks winter time as the
// shifted one (a negative saving); wall-clock hours still come back as given.
TEST(ValueTime, ZoneWhoseWinterTimeIsTheShiftedOneKeepsWallClockHours)
{
    TimeZoneGuard zone("Europe/Dublin");
    // Both halves of the year are checked for the wall clock and the date only; the value of isDST
    // is not part of this test.
    for (uint32_t month : { 1u, 7u }) {
        const CmTime t(CmDate(15, month, 2024), 12, 30, 0);
        EXPECT_EQ(t.hour(), 12u) << month;
        EXPECT_EQ(t.minute(), 30u) << month;
        EXPECT_EQ(t.date().getDayNumber(), CmDate(15, month, 2024).getDayNumber()) << month;
    }
    // File times: 12:00 UTC is 12:00 in winter and 13:00 in summer.
    CmTime winter, summer;
    ASSERT_TRUE(winter.setFromUTCDateTime(utcSeconds(2024, 1, 15, 12, 0)));
    ASSERT_TRUE(summer.setFromUTCDateTime(utcSeconds(2024, 7, 15, 12, 0)));
    EXPECT_EQ(winter.hour(), 12u);
    EXPECT_EQ(summer.hour(), 13u);
    // One hour of real time apart stays one hour apart across the change.
    CmTime before, after;
    // The clocks go forward at 01:00 UTC, between the two instants. The wall clock jumps from
    // 00:30 to 02:30 while the count grows by 3600.
    ASSERT_TRUE(before.setFromUTCDateTime(utcSeconds(2024, 3, 31, 0, 30)));
    ASSERT_TRUE(after.setFromUTCDateTime(utcSeconds(2024, 3, 31, 1, 30)));
    EXPECT_EQ(after.getSeconds() - before.getSeconds(), 3600u);
    EXPECT_EQ(before.hour(), 0u);
    EXPECT_EQ(after.hour(), 2u);
}

// Lord Howe Island moves its clocks by half an hour.
TEST(ValueTime, HalfHourShiftsFollowTheZone)
{
    TimeZoneGuard zone("Australia/Lord_Howe");
    const CmTime t(CmDate(15, 1, 2024), 12, 30, 0);
    EXPECT_TRUE(t.isDST());
    // The shift here is 1800 seconds, so code that assumed a whole hour would fail on the minutes.
    EXPECT_EQ(t.wallTime().getSeconds() - t.getSeconds(), 1800u);
    EXPECT_EQ(t.hour(), 12u);
    EXPECT_EQ(t.minute(), 30u);
    // Two hours of real time across the end of summer time on 7 April 2024.
    CmTime before, after;
    // 14:00 UTC is 01:00 on 7 April at eleven hours ahead, and 16:00 UTC is 02:30 at ten and a
    // half. The wall clock gains 90 minutes while the count gains the full 7200 seconds.
    ASSERT_TRUE(before.setFromUTCDateTime(utcSeconds(2024, 4, 6, 14, 0)));
    ASSERT_TRUE(after.setFromUTCDateTime(utcSeconds(2024, 4, 6, 16, 0)));
    EXPECT_EQ(after.getSeconds() - before.getSeconds(), 7200u);
    EXPECT_EQ(before.hour(), 1u);
    EXPECT_EQ(before.minute(), 0u);
    EXPECT_EQ(after.hour(), 2u);
    EXPECT_EQ(after.minute(), 30u);
}

} // namespace
