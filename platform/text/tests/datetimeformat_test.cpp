/*
 * Formats civil times into SystemString texts and parses them back, comparing field by field.
 * Tests that could be swayed by the local time zone hold a guard which swaps the process's TZ
 * variable and puts it back at the end of the scope. The cases fix which fields survive a given
 * pair of styles, which values stand in for the fields left out, and that a text is read to its
 * end or refused.
 */
#include "platform/text/datetimeformat.h"
#include "platform/text/systemstring.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

using platform::text::CivilTime;
using platform::text::DateTimeStyle;
using platform::text::SystemString;

namespace {

// Holds TZ at a given zone for one scope. The environment belongs to the whole process, so no
// other thread may read or change it meanwhile, and nested guards must end in reverse order.
class ZoneGuard
{
public:
    explicit ZoneGuard(const char* zone)
    {
        // Copied into a string before setenv, which may invalidate the pointer getenv returned.
        if (const char* old = getenv("TZ"))
            previous = old, had = true;
        setenv("TZ", zone, 1);
        // The C library is told to reread TZ, so that local time calls follow the new zone at
        // once.
        tzset();
    }
    ~ZoneGuard()
    {
        if (had)
            setenv("TZ", previous.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    std::string previous;
    // Tells an unset TZ from an empty one: the destructor must remove the first and restore the
    // second.
    bool had = false;
};

CivilTime civil(int y, int mo, int d, int h = 0, int mi = 0, int s = 0)
{
    CivilTime t;
    t.year = y;
    t.month = mo;
    t.day = d;
    t.hour = h;
    t.minute = mi;
    t.second = s;
    return t;
}

bool sameFields(const CivilTime& a, const CivilTime& b)
{
    return a.year == b.year && a.month == b.month && a.day == b.day && a.hour == b.hour && a.minute == b.minute
        && a.second == b.second;
}

TEST(DateTimeFormat, DateAndTimeRoundTripInEveryStyleThatHoldsThem)
{
    ZoneGuard zone("Europe/Berlin");
    struct Case
    {
        CivilTime time;
        DateTimeStyle date, clock;
    };
    // Fields a style leaves out hold what parsing is expected to fill in: 1970-01-01 for a clock
    // alone, midnight for a date alone, zero seconds under Short.
    const Case cases[] = {
        { civil(2024, 2, 29), DateTimeStyle::Short, DateTimeStyle::None },
        { civil(1999, 12, 31), DateTimeStyle::Medium, DateTimeStyle::None },
        { civil(1582, 10, 4), DateTimeStyle::Long, DateTimeStyle::None }, // no switch to the Julian calendar
        { civil(2030, 7, 14), DateTimeStyle::Full, DateTimeStyle::None },
        { civil(1970, 1, 1, 13, 45), DateTimeStyle::None, DateTimeStyle::Short },
        { civil(1970, 1, 1, 0, 5, 9), DateTimeStyle::None, DateTimeStyle::Medium },
        { civil(2021, 6, 1, 23, 59, 58), DateTimeStyle::Medium, DateTimeStyle::Medium },
    };
    for (const Case& c : cases) {
        SystemString text;
        ASSERT_TRUE(platform::text::formatCivilTime(c.time, c.date, c.clock, text));
        std::string utf8;
        text.getBytes(platform::text::Encoding::UTF8, utf8);
        // No case uses this date, so a parse that reports success without storing anything still
        // fails the comparison.
        CivilTime back = civil(1, 1, 1);
        EXPECT_TRUE(platform::text::parseCivilTime(text, c.date, c.clock, back)) << utf8;
        EXPECT_TRUE(sameFields(back, c.time)) << utf8;
    }
}

TEST(DateTimeFormat, FieldsAreWrittenAsTheyStandInAnyZone)
{
    SystemString inUtc, inBerlin;
    const CivilTime skipped = civil(2024, 3, 31, 2, 30); // no such local time in Berlin
    {
        ZoneGuard zone("UTC");
        ASSERT_TRUE(platform::text::formatCivilTime(skipped, DateTimeStyle::Medium, DateTimeStyle::Short, inUtc));
    }
    {
        ZoneGuard zone("Europe/Berlin");
        ASSERT_TRUE(platform::text::formatCivilTime(skipped, DateTimeStyle::Medium, DateTimeStyle::Short, inBerlin));
    }
    EXPECT_EQ(inUtc, inBerlin);
}

TEST(DateTimeFormat, TextsUsePlainSpaces)
{
    SystemString text;
    ASSERT_TRUE(platform::text::formatCivilTime(civil(1970, 1, 1, 15, 0), DateTimeStyle::None, DateTimeStyle::Short, text));
    for (char16_t c : text.getUnits())
        EXPECT_TRUE(c != u'\u202F' && c != u'\u2009' && c != u'\u2007');
}

TEST(DateTimeFormat, ClockTimeAloneFallsOnTheFirstOfJanuary1970)
{
    ZoneGuard zone("America/New_York");
    SystemString text;
    // The date 2000-05-05 is given but not written, since its style is None; it must not come
    // back.
    ASSERT_TRUE(platform::text::formatCivilTime(civil(2000, 5, 5, 9, 15), DateTimeStyle::None, DateTimeStyle::Short, text));
    CivilTime back;
    ASSERT_TRUE(platform::text::parseCivilTime(text, DateTimeStyle::None, DateTimeStyle::Short, back));
    EXPECT_TRUE(sameFields(back, civil(1970, 1, 1, 9, 15)));
}

TEST(DateTimeFormat, TextsThatDoNotReadWholeAreRefused)
{
    SystemString date;
    ASSERT_TRUE(platform::text::formatCivilTime(civil(2010, 3, 4), DateTimeStyle::Short, DateTimeStyle::None, date));
    // The text starts with a valid date, so only the leftover can cause the refusal.
    const SystemString trailing(date.getUnits() + u" and more");
    CivilTime t;
    EXPECT_FALSE(platform::text::parseCivilTime(trailing, DateTimeStyle::Short, DateTimeStyle::None, t));
    EXPECT_FALSE(platform::text::parseCivilTime(SystemString(u"nonsense"), DateTimeStyle::Short, DateTimeStyle::None, t));
    EXPECT_FALSE(platform::text::parseCivilTime(SystemString(), DateTimeStyle::None, DateTimeStyle::Short, t));
}

} // namespace
