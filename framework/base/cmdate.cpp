/*
 * Keeps a calendar date as one day number and derives the rest from it. julianDay joins day, month
 * and year into that number and getDate splits it again; the field setters split, change one field
 * and join. Day number 0 marks an invalid date, so julianDay's result doubles as a check, and it
 * reads years below 100 as 1900 to 1999. Comparing, hashing and storing use the number alone, and
 * the IDate methods wrap the same accessors for components.
 */
#include "framework/base/cmdate.h"

#include "framework/base/cmcountvalue.h"
#include "framework/base/fstring.h"
#include "framework/core/fhostclasses.h"
#include "framework/xml/fattributes.h"
#include "platform/text/datetimeformat.h"
#include "platform/text/systemstring.h"

#include <cstring>
#include <ctime>
#include <memory>

CM_IMPLEMENT_CLASS(CmDate, CmObject)

namespace {

// Offered to components as the implementation of IDate once the application
// object is built; the caller owns the new date's one reference.
FUnknown* createDateInterface()
{
    return static_cast<IDate*>(new CmDate);
}

void registerDateHostClass()
{
    FHostClasses::registerClass(IDate::iid, createDateInterface);
}

const FStartupRegistration dateHostClass(registerDateHostClass);

using DayCount = CmCountValue<CmDate, &CmDate::getDayNumber>;

// Day number of 1 March of the year 0 minus one: the origin of the split.
constexpr uint32_t kMarchZero = 1721119;
// Day number of 31 December of the year before 1.
constexpr uint32_t kLastDayBeforeYearOne = 1721425;
// Day number of 1 January 1901, the origin of day-of-year counts for year 0.
constexpr uint32_t kFirstDay1901 = 2415386;

const char* const kMonthNames[12] = { "January", "February", "March",     "April",   "May",      "June",
                                      "July",    "August",   "September", "October", "November", "December" };
const char* const kDayNames[7] = { "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday" };
const char* const kMonthKeys[12] = { "JANUARY", "FEBRUARY", "MARCH",     "APRIL",   "MAY",      "JUNE",
                                     "JULY",    "AUGUST",   "SEPTEMBER", "OCTOBER", "NOVEMBER", "DECEMBER" };
const char* const kDayKeys[7] = { "MONDAY", "TUESDAY", "WEDNESDAY", "THURSDAY", "FRIDAY", "SATURDAY", "SUNDAY" };
const uint32_t kMonthLengths[12] = { 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31 };
const uint32_t kFirstDayOfMonth[12] = { 1, 32, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335 };

// Answers the position counted from 1, which leaves 0 to mean a null or unknown name; julianDay
// and previous both reject 0. The keys must be upper case, as the name is before comparing.
uint32_t indexIn(const char* const* keys, uint32_t count, const char* name)
{
    if (!name)
        return 0;
    FString key(name);
    key.toUpper();
    for (uint32_t i = 0; i < count; i++)
        if (key.compare(keys[i], 1) == 0)
            return i + 1;
    return 0;
}

// The day number of 31 December of year p.
uint32_t lastDayOfYear(uint32_t p)
{
    // 400 Gregorian years have 146097 days and 4 Julian years 1461; the divisions drop the
    // fractions. For p = 1999: 693960 + 36159 + 1721425 = 2451544.
    return (146097 * (p / 100)) / 4 + (1461 * (p % 100)) / 4 + kLastDayBeforeYearOne;
}

platform::text::DateTimeStyle dateStyleOf(int32_t style)
{
    switch (style) {
    case CmDate::kMediumStyle:
        return platform::text::DateTimeStyle::Medium;
    case CmDate::kLongStyle:
        return platform::text::DateTimeStyle::Long;
    default:
        return platform::text::DateTimeStyle::Short;
    }
}

} // namespace

CmDate::CmDate(uint32_t day, uint32_t month, uint32_t year)
    : dayNumber(julianDay(day, month, year))
{
}

CmDate::CmDate(uint32_t day, const char* monthName, uint32_t year)
    : dayNumber(julianDay(day, indexOfMonth(monthName), year))
{
}

CmDate::CmDate(uint32_t dayOfYear, uint32_t year)
{
    if (year == 0) {
        dayNumber = dayOfYear + kFirstDay1901;
        return;
    }
    uint32_t p = year - 1;
    if (year <= 100)
        p = year + 1899;
    dayNumber = lastDayOfYear(p) + dayOfYear;
}

uint32_t CmDate::julianDay(uint32_t d, uint32_t m, uint32_t y)
{
    if (d == 0 || m < 1 || m > 12)
        return 0;
    // Must precede the length check: 29 February of year 0 is then tested against 1900, which is
    // no leap year. It also leaves y at 100 or more, so the subtraction for January and February
    // cannot wrap.
    if (y < 100)
        y += 1900;
    uint32_t length = kMonthLengths[m - 1] + (m == 2 && isLeapYear(y) ? 1 : 0);
    if (d > length)
        return 0;
    // Counting the year from March puts the leap day at its end, and (153 * m + 2) / 5 gives the
    // days before month m: 0, 31, 61, 92 and so on. For 1 January 2000, m = 10 and y = 1999:
    // 693960 + 36159 + 306 + 1 + 1721119 = 2451545.
    if (m > 2) {
        m -= 3;
    } else {
        m += 9;
        y -= 1;
    }
    const uint32_t c = y / 100;
    const uint32_t a = y % 100;
    return (146097 * c) / 4 + (1461 * a) / 4 + (153 * m + 2) / 5 + d + kMarchZero;
}

bool CmDate::isLeapYear(uint32_t year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

uint32_t CmDate::daysInMonth(uint32_t month, uint32_t year)
{
    if (month < 1 || month > 12)
        return 0;
    return kMonthLengths[month - 1] + (month == 2 && isLeapYear(year) ? 1 : 0);
}

bool CmDate::isValidDate(uint32_t day, uint32_t month, uint32_t year)
{
    return day >= 1 && month >= 1 && month <= 12 && day <= daysInMonth(month, year);
}

const char* CmDate::nameOfMonth(uint32_t month)
{
    return month >= 1 && month <= 12 ? kMonthNames[month - 1] : nullptr;
}

const char* CmDate::nameOfDay(uint32_t weekDay)
{
    return weekDay >= 1 && weekDay <= 7 ? kDayNames[weekDay - 1] : nullptr;
}

uint32_t CmDate::indexOfMonth(const char* name)
{
    return indexIn(kMonthKeys, 12, name);
}

uint32_t CmDate::indexOfDay(const char* name)
{
    return indexIn(kDayKeys, 7, name);
}

uint32_t CmDate::getDate(uint32_t& month, uint32_t& day, uint32_t& year) const
{
    // Runs julianDay backwards: century, year of the century, month from March, day. 2451545
    // leaves 730426, then century 19, year 99, day 307 of the March year, month 10 and day 1,
    // which the last branch turns into January 2000. Numbers up to kMarchZero, including the 0 of
    // an invalid date, make the unsigned arithmetic wrap and give no real date.
    uint32_t j = dayNumber - kMarchZero;
    uint32_t y = (4 * j - 1) / 146097;
    j = 4 * j - 1 - 146097 * y;
    uint32_t d = j / 4;
    j = (4 * d + 3) / 1461;
    d = 4 * d + 3 - 1461 * j;
    d = (d + 4) / 4;
    uint32_t m = (5 * d - 3) / 153;
    d = 5 * d - 3 - 153 * m;
    d = (d + 5) / 5;
    y = 100 * y + j;
    if (m < 10) {
        m += 3;
    } else {
        m -= 9;
        y += 1;
    }
    month = m;
    day = d;
    year = y;
    return m;
}

uint32_t CmDate::day() const
{
    uint32_t m, d, y;
    getDate(m, d, y);
    return d;
}

uint32_t CmDate::month() const
{
    uint32_t m, d, y;
    return getDate(m, d, y);
}

uint32_t CmDate::year() const
{
    uint32_t m, d, y;
    getDate(m, d, y);
    return y;
}

uint32_t CmDate::weekDay() const
{
    // A remainder of 0 is a Monday and becomes 1; 2451545 % 7 = 5 gives 6, Saturday.
    return dayNumber % 7 + 1;
}

const char* CmDate::weekDayName() const
{
    return nameOfDay(weekDay());
}

const char* CmDate::monthName() const
{
    return nameOfMonth(month());
}

uint32_t CmDate::dayOfYear() const
{
    uint32_t previousYear = year() - 1;
    if (previousYear < 100)
        previousYear += 1900;
    return dayNumber - lastDayOfYear(previousYear);
}

bool CmDate::isLeap() const
{
    return isLeapYear(year());
}

uint32_t CmDate::firstDayOfMonth(uint32_t m) const
{
    if (m < 1 || m > 12)
        return 0;
    // The table describes a common year, so March 2000 starts on day 60 + 1 = 61.
    return kFirstDayOfMonth[m - 1] + (m > 2 && isLeap() ? 1 : 0);
}

uint32_t CmDate::firstDayOfMonth() const
{
    return firstDayOfMonth(month());
}

CmDate CmDate::previous(uint32_t w) const
{
    if (w < 1 || w > 7)
        return CmDate();
    // Steps back 1 to 7 days, never 0. From Saturday 2451545, Friday (w = 5) is (5 - 5 + 7) % 7 +
    // 1 = 1 day back and Saturday (w = 6) a full 7. Adding 7 undoes the unsigned wrap when w
    // exceeds the remainder.
    return CmDate(dayNumber - ((dayNumber % 7 - w + 7) % 7 + 1));
}

CmDate CmDate::previous(const char* weekDayName) const
{
    return previous(indexOfDay(weekDayName));
}

bool CmDate::setDay(uint32_t d)
{
    uint32_t m, oldDay, y;
    getDate(m, oldDay, y);
    if (d == 0 || d > daysInMonth(m, y))
        return false;
    dayNumber = julianDay(d, m, y);
    return true;
}

bool CmDate::setMonth(uint32_t newMonth)
{
    if (newMonth < 1 || newMonth > 12)
        return false;
    uint32_t m, d, y;
    getDate(m, d, y);
    // A day the new month lacks (31 January to February) would leave no date.
    const uint32_t n = julianDay(d, newMonth, y);
    if (n == 0)
        return false;
    dayNumber = n;
    return true;
}

bool CmDate::setYear(uint32_t newYear)
{
    // Widened before the check so that isValidDate sees the year julianDay will use; 29 February
    // fails for a common year and the date stays as it was.
    if (newYear < 100)
        newYear += 1900;
    uint32_t m, d, y;
    getDate(m, d, y);
    if (!isValidDate(d, m, newYear))
        return false;
    dayNumber = julianDay(d, m, newYear);
    return true;
}

bool CmDate::toString(FString& string, int32_t style) const
{
    uint32_t m, d, y;
    getDate(m, d, y);
    platform::text::CivilTime t;
    t.year = int32_t(y);
    t.month = int32_t(m);
    t.day = int32_t(d);
    platform::text::SystemString text;
    if (!platform::text::formatCivilTime(t, dateStyleOf(style), platform::text::DateTimeStyle::None, text))
        return false;
    return string.fromCFString(&text, FTypes::kDefaultEncoding);
}

bool CmDate::fromString(const char* text)
{
    std::unique_ptr<platform::text::SystemString> s(FString(text).toCFString(FTypes::kDefaultEncoding));
    platform::text::CivilTime t;
    if (!s
        || !platform::text::parseCivilTime(*s, platform::text::DateTimeStyle::Short,
                                           platform::text::DateTimeStyle::None, t))
        return false;
    // The signs are tested before the casts, since a negative field would become a huge unsigned
    // one. Fields that form no valid date set 0 and the answer is still true; only a failed parse
    // leaves the old date.
    dayNumber = t.year > 0 && t.month > 0 && t.day > 0 ? julianDay(uint32_t(t.day), uint32_t(t.month), uint32_t(t.year))
                                                       : 0;
    return true;
}

int32_t CmDate::queryInterface(const FUID& iid, void** obj)
{
    if (iid == IDate::iid) {
        addRef();
        *obj = static_cast<IDate*>(this);
        return kResultOk;
    }
    return CmObject::queryInterface(iid, obj);
}

int32_t CmDate::getDay(int32_t& d)
{
    d = int32_t(day());
    return kResultOk;
}

int32_t CmDate::getMonth(int32_t& m)
{
    m = int32_t(month());
    return kResultOk;
}

int32_t CmDate::getYear(int32_t& y)
{
    y = int32_t(year());
    return kResultOk;
}

int32_t CmDate::setToday()
{
    const tm local = cmLocalNow();
    // tm counts months from 0 and years from 1900, while julianDay expects months from 1 and the
    // full year.
    dayNumber = julianDay(uint32_t(local.tm_mday), uint32_t(local.tm_mon + 1), uint32_t(local.tm_year + 1900));
    return kResultOk;
}

int32_t CmDate::getText(int32_t style, char* text128)
{
    FString text;
    if (!text128 || !toString(text, style))
        return kResultFalse;
    // The caller's buffer must hold 128 bytes. strncpy writes no terminator when the text fills
    // all 127, so the last byte is set separately.
    strncpy(text128, text.text(), 127);
    text128[127] = 0;
    return kResultOk;
}

bool CmDate::isEqual(const CmObject* other) const
{
    return DayCount::isEqual(*this, other);
}

int32_t CmDate::compare(const CmObject* other) const
{
    return DayCount::compare(*this, other);
}

uint32_t CmDate::hash(uint32_t size) const
{
    return DayCount::hash(*this, size);
}

bool CmDate::load(FArchive& archive)
{
    return cmLoadCount(archive, dayNumber);
}

bool CmDate::store(FArchive& archive) const
{
    return cmStoreCount(archive, dayNumber);
}

bool CmDate::storeAttributes(FAttributes& list) const
{
    // loadAttributes looks the number up under this same name.
    return list.setIntAttribute("Julian", dayNumber);
}

bool CmDate::loadAttributes(FAttributes& list)
{
    return list.getInt("Julian", dayNumber);
}
