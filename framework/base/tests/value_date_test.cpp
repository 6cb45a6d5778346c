#include "framework/base/cmdate.h"
#include "framework/base/fstring.h"
#include "framework/base/tests/value_test_support.h"
#include "framework/xml/fattributes.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstring>
#include <ctime>

namespace {

// Julian day number of a proleptic Gregorian date, computed by a different
// method (days from 1970-01-01 by 400-year eras) than the class uses.
int64_t independentDayNumber(int64_t y, int64_t m, int64_t d)
{
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468 + 2440588;
}

int64_t independentMonthLength(int64_t y, int64_t m)
{
    static const int lengths[] = { 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31 };
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    return lengths[m - 1] + (m == 2 && leap ? 1 : 0);
}

struct Ymd
{
    uint32_t y, m, d;
};

Ymd split(const CmDate& date)
{
    Ymd r {};
    date.getDate(r.m, r.d, r.y);
    return r;
}

TEST(ValueDate, FirstOfJanuary2000IsDay2451545ASaturday)
{
    const CmDate date(1, 1, 2000);
    EXPECT_EQ(date.getDayNumber(), 2451545u);
    EXPECT_EQ(date.weekDay(), 6u);
    EXPECT_STREQ(date.weekDayName(), "Saturday");
    EXPECT_STREQ(date.monthName(), "January");
    EXPECT_EQ(CmDate::julianDay(31, 12, 1900), 2415385u);
    EXPECT_EQ(CmDate::julianDay(1, 1, 1901), 2415386u);
}

TEST(ValueDate, JoiningAndSplittingAgreeWithAnIndependentCalendarFrom100To9999)
{
    int64_t expected = independentDayNumber(100, 1, 1);
    for (uint32_t y = 100; y <= 9999; y++) {
        for (uint32_t m = 1; m <= 12; m++) {
            const int64_t length = independentMonthLength(y, m);
            ASSERT_EQ(int64_t(CmDate::daysInMonth(m, y)), length) << y << "-" << m;
            for (uint32_t d = 1; d <= length; d++, expected++) {
                ASSERT_EQ(int64_t(CmDate::julianDay(d, m, y)), expected) << y << "-" << m << "-" << d;
                ASSERT_EQ(independentDayNumber(y, m, d), expected);
                const Ymd back = split(CmDate(uint32_t(expected)));
                ASSERT_TRUE(back.y == y && back.m == m && back.d == d) << y << "-" << m << "-" << d;
            }
        }
    }
    EXPECT_EQ(expected - 1, independentDayNumber(9999, 12, 31));
}

TEST(ValueDate, SplittingYears1To99GivesTheRightFields)
{
    for (uint32_t y = 1; y <= 99; y++)
        for (uint32_t m = 1; m <= 12; m++)
            for (uint32_t d = 1; d <= independentMonthLength(y, m); d++) {
                const Ymd back = split(CmDate(uint32_t(independentDayNumber(y, m, d))));
                ASSERT_TRUE(back.y == y && back.m == m && back.d == d) << y << "-" << m << "-" << d;
            }
}

TEST(ValueDate, JoiningTable)
{
    struct Case
    {
        uint32_t d, m, y;
        int64_t expected; // -1: the independent value of the same fields
    };
    const Case cases[] = {
        { 29, 2, 1900, 0 },                                   // 1900 is no leap year
        { 29, 2, 2000, -1 },                                  // 2000 is
        { 29, 2, 0, 0 },                                      // year 0 is 1900
        { 0, 1, 2000, 0 },                                    // no day 0
        { 1, 0, 2000, 0 },                                    // no month 0
        { 1, 13, 2000, 0 },                                   // no month 13
        { 31, 4, 2000, 0 },                                   // April has 30 days
        { 1, 1, 99, independentDayNumber(1999, 1, 1) },       // two-digit year
        { 1, 1, 100, -1 },                                    // the year 100 itself
        { 4, 10, 1582, 2299150 },                             // no switch to the Julian calendar
        { 15, 10, 1582, 2299161 },
    };
    for (const Case& c : cases) {
        const int64_t expected = c.expected < 0 ? independentDayNumber(c.y, c.m, c.d) : c.expected;
        EXPECT_EQ(int64_t(CmDate::julianDay(c.d, c.m, c.y)), expected) << c.d << "." << c.m << "." << c.y;
    }
    const Ymd a = split(CmDate(2299161));
    EXPECT_TRUE(a.y == 1582 && a.m == 10 && a.d == 15);
    const Ymd b = split(CmDate(2299150));
    EXPECT_TRUE(b.y == 1582 && b.m == 10 && b.d == 4);
    // Day number 0 splits by the same unsigned arithmetic.
    const Ymd zero = split(CmDate(0u));
    EXPECT_TRUE(zero.y == 2935093 && zero.m == 2 && zero.d == 28);
}

TEST(ValueDate, DayOfYearConstructor)
{
    const uint32_t first1901 = 2415386;
    EXPECT_EQ(CmDate(0, 0).getDayNumber(), first1901);
    EXPECT_EQ(CmDate(1, 1901).getDayNumber(), first1901);
    EXPECT_EQ(CmDate(1, 1).getDayNumber(), first1901); // year 1 counts as 1901
    EXPECT_EQ(CmDate(1, 100).getDayNumber(), CmDate::julianDay(1, 1, 2000));
    EXPECT_EQ(CmDate::julianDay(1, 1, 100), uint32_t(independentDayNumber(100, 1, 1)));
    EXPECT_EQ(CmDate(60, 2000).getDayNumber(), CmDate::julianDay(29, 2, 2000));
    for (uint32_t n : { 1u, 59u, 60u, 365u, 366u }) {
        const CmDate date(n, 2024);
        EXPECT_EQ(date.dayOfYear(), n);
        EXPECT_EQ(date.year(), 2024u);
    }
}

TEST(ValueDate, FieldQueries)
{
    const CmDate date(15, 3, 2024);
    EXPECT_EQ(date.day(), 15u);
    EXPECT_EQ(date.month(), 3u);
    EXPECT_EQ(date.year(), 2024u);
    EXPECT_TRUE(date.isLeap());
    EXPECT_EQ(date.dayOfYear(), 31u + 29u + 15u);
    EXPECT_EQ(date.firstDayOfMonth(), 61u);
    EXPECT_EQ(date.firstDayOfMonth(2), 32u);
    EXPECT_EQ(date.firstDayOfMonth(13), 0u);
    EXPECT_EQ(CmDate(15, 3, 2023).firstDayOfMonth(), 60u);
    EXPECT_TRUE(CmDate::isValidDate(29, 2, 2024));
    EXPECT_FALSE(CmDate::isValidDate(29, 2, 2023));
    EXPECT_FALSE(CmDate::isLeapYear(0 + 1900));
    EXPECT_TRUE(CmDate::isLeapYear(0)); // the year number itself, no two-digit rule
}

TEST(ValueDate, Names)
{
    EXPECT_STREQ(CmDate::nameOfMonth(12), "December");
    EXPECT_EQ(CmDate::nameOfMonth(0), nullptr);
    EXPECT_EQ(CmDate::nameOfMonth(13), nullptr);
    EXPECT_STREQ(CmDate::nameOfDay(1), "Monday");
    EXPECT_EQ(CmDate::nameOfDay(8), nullptr);
    EXPECT_EQ(CmDate::indexOfMonth("march"), 3u);
    EXPECT_EQ(CmDate::indexOfMonth("Mar"), 0u);
    EXPECT_EQ(CmDate::indexOfMonth(nullptr), 0u);
    EXPECT_EQ(CmDate::indexOfDay("sunday"), 7u);
    EXPECT_EQ(CmDate::indexOfDay("SUN"), 0u);
    EXPECT_EQ(CmDate(5, "july", 2021).getDayNumber(), CmDate::julianDay(5, 7, 2021));
}

TEST(ValueDate, PreviousWeekday)
{
    const CmDate sunday(7, 1, 2024);
    ASSERT_EQ(sunday.weekDay(), 7u);
    EXPECT_EQ(sunday.previous("Sunday").getDayNumber(), sunday.getDayNumber() - 7);
    const CmDate monday(8, 1, 2024);
    EXPECT_EQ(monday.previous(7).getDayNumber(), sunday.getDayNumber());
    EXPECT_EQ(monday.previous(1).getDayNumber(), monday.getDayNumber() - 7);
    EXPECT_EQ(monday.previous(0u).getDayNumber(), 0u);
    EXPECT_EQ(monday.previous("Someday").getDayNumber(), 0u);
}

TEST(ValueDate, Setters)
{
    CmDate date(31, 1, 2024);
    // 31 February does not exist: the date stays valid and unchanged.
    EXPECT_FALSE(date.setMonth(2));
    EXPECT_EQ(date.getDayNumber(), CmDate::julianDay(31, 1, 2024));
    EXPECT_FALSE(date.setMonth(13));
    EXPECT_TRUE(date.setMonth(3));
    EXPECT_EQ(date.getDayNumber(), CmDate::julianDay(31, 3, 2024));

    CmDate february(10, 2, 2023);
    EXPECT_FALSE(february.setDay(30));
    EXPECT_FALSE(february.setDay(0));
    EXPECT_EQ(february.day(), 10u);
    EXPECT_TRUE(february.setDay(28));
    EXPECT_EQ(february.day(), 28u);

    CmDate leapDay(29, 2, 2000);
    EXPECT_FALSE(leapDay.setYear(2001));
    EXPECT_EQ(leapDay.year(), 2000u);
    EXPECT_TRUE(leapDay.setYear(4)); // 1904
    EXPECT_EQ(leapDay.year(), 1904u);
    EXPECT_EQ(leapDay.day(), 29u);
}

TEST(ValueDate, TodayIsTheLocalDate)
{
    TimeZoneGuard zone("Pacific/Kiritimati"); // 14 hours ahead of UTC: local and UTC dates differ often
    auto localToday = [] {
        const time_t now = time(nullptr);
        tm local {};
        localtime_r(&now, &local);
        return CmDate::julianDay(uint32_t(local.tm_mday), uint32_t(local.tm_mon + 1), uint32_t(local.tm_year + 1900));
    };
    for (int attempt = 0; attempt < 3; attempt++) {
        const uint32_t before = localToday();
        CmDate date;
        ASSERT_EQ(date.setToday(), kResultOk);
        if (localToday() != before)
            continue; // midnight passed in between
        EXPECT_EQ(date.getDayNumber(), before);
        return;
    }
}

TEST(ValueDate, CompareEqualAndHash)
{
    const CmDate five(5u);
    const CmDate seven(7u);
    const CmDate otherFive(5u);
    EXPECT_EQ(five.compare(&seven), -1);
    EXPECT_EQ(seven.compare(&five), 1);
    EXPECT_EQ(five.compare(&otherFive), 0);
    EXPECT_TRUE(five.isEqual(&otherFive));
    EXPECT_FALSE(five.isEqual(&seven));
    const CmObject plain;
    EXPECT_EQ(five.compare(&plain), five.CmObject::compare(&plain));
    EXPECT_FALSE(five.isEqual(&plain));
    EXPECT_EQ(CmDate(2451545u).hash(7), 2451545u % 7);
}

TEST(ValueDate, StoredDateReadsBack)
{
    const CmDate date(17, 8, 2012);
    bool stored = false;
    FMemoryStream* stream = storeToStream(date, &stored);
    EXPECT_TRUE(stored);
    EXPECT_EQ(stream->getSize(), 4);
    CmDate back;
    EXPECT_TRUE(loadFromStream(back, stream));
    EXPECT_TRUE(back.isEqual(&date));
    stream->release();

    // A short read fails and leaves no date.
    auto* shortStream = new FMemoryStream;
    shortStream->writeInt16u(7);
    CmDate failed(1, 1, 2000);
    EXPECT_FALSE(loadFromStream(failed, shortStream));
    EXPECT_EQ(failed.getDayNumber(), 0u);
    shortStream->release();
}

TEST(ValueDate, AttributeFormIsJulian)
{
    const CmDate date(1, 1, 2000);
    FAttributes list;
    EXPECT_TRUE(date.storeAttributes(list));
    int64_t n = 0;
    EXPECT_TRUE(list.readInt64("Julian", n));
    EXPECT_EQ(n, 2451545);
    CmDate back;
    EXPECT_TRUE(back.loadAttributes(list));
    EXPECT_EQ(back.getDayNumber(), 2451545u);
    FAttributes empty;
    EXPECT_FALSE(back.loadAttributes(empty));
    EXPECT_EQ(back.getDayNumber(), 2451545u);
}

TEST(ValueDate, TextRoundTripsInTheShortStyle)
{
    for (uint32_t n : { CmDate::julianDay(1, 1, 2000), CmDate::julianDay(29, 2, 2024), CmDate::julianDay(31, 12, 1999),
                        CmDate::julianDay(7, 6, 2031) }) {
        const CmDate date(n);
        FString text;
        ASSERT_TRUE(date.toString(text, CmDate::kShortStyle));
        EXPECT_FALSE(text.isEmpty());
        CmDate back;
        EXPECT_TRUE(back.fromString(text)) << text.text();
        EXPECT_EQ(back.getDayNumber(), n) << text.text();
    }
}

TEST(ValueDate, StylesGiveTexts)
{
    const CmDate date(9, 11, 2005);
    FString shortText, mediumText, longText;
    EXPECT_TRUE(date.toString(shortText, CmDate::kShortStyle));
    EXPECT_TRUE(date.toString(mediumText, CmDate::kMediumStyle));
    EXPECT_TRUE(date.toString(longText, CmDate::kLongStyle));
    EXPECT_NE(strcmp(shortText, longText), 0);
    EXPECT_NE(strstr(longText, "2005"), nullptr);
    FString other;
    EXPECT_TRUE(date.toString(other, 77)); // any other style is short
    EXPECT_STREQ(other, shortText);
}

TEST(ValueDate, UnreadableTextKeepsTheDate)
{
    CmDate date(3, 3, 2003);
    EXPECT_FALSE(date.fromString("no date at all"));
    EXPECT_FALSE(date.fromString(""));
    EXPECT_FALSE(date.fromString(nullptr));
    EXPECT_EQ(date.getDayNumber(), CmDate::julianDay(3, 3, 2003));
}

TEST(ValueDate, DateInterface)
{
    auto* date = new CmDate(24, 12, 2010);
    IDate* face = nullptr;
    ASSERT_EQ(date->queryInterface(IDate::iid, reinterpret_cast<void**>(&face)), kResultOk);
    EXPECT_EQ(date->getRefCount(), 2);
    int32_t d = 0, m = 0, y = 0;
    EXPECT_EQ(face->getDay(d), kResultOk);
    EXPECT_EQ(face->getMonth(m), kResultOk);
    EXPECT_EQ(face->getYear(y), kResultOk);
    EXPECT_EQ(d, 24);
    EXPECT_EQ(m, 12);
    EXPECT_EQ(y, 2010);
    char text[128];
    memset(text, 'x', sizeof text);
    EXPECT_EQ(face->getText(CmDate::kLongStyle, text), kResultOk);
    FString expected;
    date->toString(expected, CmDate::kLongStyle);
    EXPECT_STREQ(text, expected);
    // The cast query finds the date behind the interface.
    EXPECT_EQ(cmCast<CmDate>(face), date);
    face->release();
    date->release();
}

TEST(ValueDate, RegisteredWithAFactoryOfDayZero)
{
    CmObject* o = FClassRegistry::createInstance("CmDate");
    ASSERT_NE(o, nullptr);
    auto* date = cmCast<CmDate>(o);
    ASSERT_NE(date, nullptr);
    EXPECT_EQ(date->getDayNumber(), 0u);
    EXPECT_EQ(o->getRefCount(), 1);
    EXPECT_TRUE(o->isKindOf("CmObject"));
    const CmDate five(5u);
    CmObject* copy = five.clone();
    EXPECT_TRUE(copy->isEqual(&five));
    copy->release();
    o->release();
}

} // namespace
