/*
 * Checks how UFormatedValue turns numbers into text: floats, units, durations, clock times, copy
 * names and dates. Most tests run a table of inputs and expected texts, through the static
 * formatters or through a value of the given kind. The date test also goes the other way, reading
 * a time back and trying a text that holds none.
 */
#include "framework/base/cmdate.h"
#include "framework/base/cmtime.h"
#include "framework/base/fstring.h"
#include "framework/core/ftypesstring.h"
#include "framework/gui/values/tests/values_test_support.h"
#include "framework/gui/values/uformatedvalue.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

TEST(ValueFormated, FloatTexts)
{
    struct Case
    {
        double x;
        int32_t decimals;
        const char* text;
    };
    // -0.001 rounds to zero and must lose its minus sign, while -0.006 rounds to -0.01 and keeps
    // it. With -1 decimals trailing zeros go, so 3.0 gives 3. A null text marks a number of some
    // 300 digits, for which only the length is checked.
    const Case cases[] = {
        { -0.001, 2, "0.00" }, { -0.006, 2, "-0.01" }, { 2.5, -1, "2.5" }, { 3.0, -1, "3" },  { 1.25, -1, "1.25" },
        { 1.05, -1, "1.05" },  { 2.5, 4, "2.5000" },   { 7.0, 0, "7" },    { -0.4, 0, "0" },  { 1e300, 2, nullptr },
    };
    for (const Case& c : cases) {
        char buffer[32];
        // Filled with a nonzero byte so that a terminator the formatter failed to write cannot be
        // hidden by a zero already there.
        memset(buffer, 'x', sizeof buffer);
        UFormatedValue::formatFloat(buffer, c.x, c.decimals);
        FTypes::String text;
        UFormatedValue::formatFloatText(text, c.x, c.decimals);
        if (c.text) {
            EXPECT_STREQ(buffer, c.text) << c.x;
            EXPECT_STREQ(text.text(), c.text) << c.x;
        } else {
            EXPECT_LT(strlen(buffer), sizeof buffer) << "a long number is cut, never overrun";
        }
    }
}

TEST(ValueFormated, KindsOfText)
{
    struct Case
    {
        int32_t kind;
        int32_t value;
        const char* text;
    };
    // A byte unit changes only above its limit: 1024 stays in bytes and 1025 becomes 1.00 KB, and
    // likewise 1048576 and 1048577 for MB. The duration 3725 is 3600 + 2 * 60 + 5, and its 5
    // seconds are dropped. The unlisted kind 17 falls back to the plain number.
    const Case cases[] = {
        { UFormatedValue::kSampleRate, 48000, "48.000 kHz" },
        { UFormatedValue::kSampleRate, 44100, "44.100 kHz" },
        { UFormatedValue::kBitRate, 128000, "128 kBit/s" },
        { UFormatedValue::kBitDepth, 24, "24 bit" },
        { UFormatedValue::kBitDepth, 32, "32 bit float" },
        { UFormatedValue::kChannels, 1, "Mono" },
        { UFormatedValue::kChannels, 2, "Stereo" },
        { UFormatedValue::kChannels, 6, "6 Channels" },
        { UFormatedValue::kBytes, 1024, "1024 Bytes" },
        { UFormatedValue::kBytes, 1025, "1.00 KB" },
        { UFormatedValue::kBytes, 1048576, "1024.00 KB" },
        { UFormatedValue::kBytes, 1048577, "1.00 MB" },
        { UFormatedValue::kNumber, -12, "-12" },
        { UFormatedValue::kDuration, 3725, "1 hour, 2 minutes" },
        { 17, 5, "5" },
    };
    for (const Case& c : cases) {
        // The full int32 range admits each case value, from -12 to 1048577.
        UFormatedValue value(c.kind, INT32_MIN, INT32_MAX);
        value.setValue(c.value);
        EXPECT_EQ(textOf(value), c.text) << c.kind << " " << c.value;
    }
    char buffer[32];
    // 5e15 / 1073741824 is about 4656612.87; the number keeps growing instead of moving to a
    // further unit.
    UFormatedValue::formatBytes(buffer, 5e15);
    EXPECT_STREQ(buffer, "4656612.87 GB") << "GB is the largest unit";
    strcpy(buffer, "keep");
    UFormatedValue::format(buffer, 1, 99);
    EXPECT_STREQ(buffer, "keep") << "a kind outside the table writes nothing";
}

TEST(ValueFormated, Durations)
{
    struct Case
    {
        uint32_t seconds;
        bool dropSeconds;
        const char* text;
    };
    // Minutes begin at 61, not at 60, and a part that is zero is left out, so 120 reads as 2
    // minutes. Hours are never gathered into days: 90000 / 3600 gives 25 hours.
    const Case cases[] = {
        { 0, false, "0 seconds" },
        { 1, false, "1 second" },
        { 60, false, "60 seconds" },
        { 61, false, "1 minute, 1 second" },
        { 120, false, "2 minutes" },
        { 3600, false, "1 hour" },
        { 3725, true, "1 hour, 2 minutes" },
        { 3725, false, "1 hour, 2 minutes, 5 seconds" },
        { 90000, false, "25 hours" },
    };
    for (const Case& c : cases) {
        FTypes::String text;
        UFormatedValue::formatDuration(text, c.seconds, c.dropSeconds);
        EXPECT_STREQ(text.text(), c.text) << c.seconds;
    }
    char clock[32];
    // The flag pads the hour to two digits: 0:00:59 without it, 01:02:05 with it.
    UFormatedValue::formatClock(clock, 59, false);
    EXPECT_STREQ(clock, "0:00:59");
    UFormatedValue::formatClock(clock, 3725, true);
    EXPECT_STREQ(clock, "01:02:05");
}

TEST(ValueFormated, CopyNames)
{
    struct Case
    {
        const char* name;
        const char* next;
    };
    // A plain name gains the word, a bare Copy gains 2, and a number counts up, also from 9 to 10.
    // The last Copy in the name decides, and a tail that is no number is replaced by 2.
    const Case cases[] = {
        { "Bass", "Bass Copy" },
        { "Bass Copy", "Bass Copy 2" },
        { "Bass Copy 2", "Bass Copy 3" },
        { "Copy of Copy 9", "Copy of Copy 10" },
        { "Lead Copy x", "Lead Copy 2" },
    };
    for (const Case& c : cases) {
        FTypes::String name(c.name);
        UFormatedValue::makeCopyName(name);
        EXPECT_STREQ(name.text(), c.next) << c.name;
    }
}

TEST(ValueFormated, DateAndTimeValues)
{
    const CmTime time(CmDate(9, 11, 2005), 14, 30, 0);
    UFormatedValue value(UFormatedValue::kDateTime);
    value.setTime(time);
    CmTime back;
    EXPECT_TRUE(value.getTime(back));
    EXPECT_EQ(back.getSeconds(), time.getSeconds());
    EXPECT_FALSE(UFormatedValue(UFormatedValue::kNumber).getTime(back));

    // The expected text is built with the date and time classes, so the test does not fix the look
    // of a short date.
    FString date, clock;
    time.date().toString(date, CmDate::kShortStyle);
    time.toString(clock, false);
    EXPECT_EQ(textOf(value), std::string(date.text()) + " " + clock.text());

    TargetRecorder target;
    value.setTarget(&target, 0);
    value.fromString("not a time");
    // The cast compares the stored int32 as the unsigned count of seconds, which matters once that
    // count passes 2147483647.
    EXPECT_EQ(uint32_t(value.getValue()), time.getSeconds());
    EXPECT_EQ(target.count(), 1) << "the target is told even when nothing was read";
}

} // namespace
