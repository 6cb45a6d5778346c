#include "platform/text/datetimeformat.h"

#include "platform/text/systemstring.h"

#include <unicode/ucal.h>
#include <unicode/udat.h>

#include <memory>
#include <string>

namespace platform::text {

namespace {

// Earlier than any date the framework holds: the calendar never switches to
// the Julian rules.
constexpr UDate kProlepticGregorian = -1.8e17;
constexpr double kMillisPerDay = 86400000.0;

UDateFormatStyle icuStyle(DateTimeStyle s)
{
    switch (s) {
    case DateTimeStyle::None:
        return UDAT_NONE;
    case DateTimeStyle::Short:
        return UDAT_SHORT;
    case DateTimeStyle::Medium:
        return UDAT_MEDIUM;
    case DateTimeStyle::Long:
        return UDAT_LONG;
    case DateTimeStyle::Full:
        return UDAT_FULL;
    }
    return UDAT_NONE;
}

struct FormatCloser
{
    void operator()(UDateFormat* f) const { udat_close(f); }
};
struct CalendarCloser
{
    void operator()(UCalendar* c) const { ucal_close(c); }
};
using Format = std::unique_ptr<UDateFormat, FormatCloser>;
using Calendar = std::unique_ptr<UCalendar, CalendarCloser>;

// The zone that the C library's local time uses now (it reads TZ afresh),
// or UTC when ICU cannot name it.
std::u16string hostZone()
{
    UChar buffer[128];
    UErrorCode status = U_ZERO_ERROR;
    int32_t n = ucal_getHostTimeZone(buffer, 128, &status);
    std::u16string zone;
    if (U_SUCCESS(status) && n > 0 && n < 128)
        zone.assign(reinterpret_cast<const char16_t*>(buffer), n);
    if (zone.empty() || zone == u"Etc/Unknown")
        zone = u"UTC";
    return zone;
}

// A formatter of the user's locale whose calendar is proleptic Gregorian in the zone.
Format makeFormat(DateTimeStyle dateStyle, DateTimeStyle timeStyle, const std::u16string& zone, Calendar& calendar)
{
    UErrorCode status = U_ZERO_ERROR;
    const auto* zoneId = reinterpret_cast<const UChar*>(zone.data());
    Format format(udat_open(icuStyle(timeStyle), icuStyle(dateStyle), nullptr, zoneId, int32_t(zone.size()),
                            nullptr, -1, &status));
    if (U_FAILURE(status))
        return nullptr;
    calendar.reset(ucal_open(zoneId, int32_t(zone.size()), nullptr, UCAL_GREGORIAN, &status));
    if (U_FAILURE(status))
        return nullptr;
    ucal_setGregorianChange(calendar.get(), kProlepticGregorian, &status);
    if (U_FAILURE(status))
        return nullptr;
    udat_setCalendar(format.get(), calendar.get());

    // Newer locale data puts narrow and thin spaces into patterns (before the
    // day period); the framework's 8-bit encodings have no such characters,
    // so texts are written and read with plain spaces.
    int32_t n = udat_toPattern(format.get(), false, nullptr, 0, &status);
    if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status))
        return nullptr;
    std::u16string pattern(size_t(n), u'\0');
    status = U_ZERO_ERROR;
    udat_toPattern(format.get(), false, reinterpret_cast<UChar*>(pattern.data()), n, &status);
    if (U_FAILURE(status))
        return nullptr;
    bool changed = false;
    for (char16_t& c : pattern) {
        if (c == u'\u202F' || c == u'\u2009' || c == u'\u2007') {
            c = u' ';
            changed = true;
        }
    }
    if (changed)
        udat_applyPattern(format.get(), false, reinterpret_cast<const UChar*>(pattern.data()), int32_t(pattern.size()));
    return format;
}

// Days from 1970-01-01 to the date, proleptic Gregorian.
int64_t daysFromCivil(int64_t y, int64_t m, int64_t d)
{
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

} // namespace

bool formatCivilTime(const CivilTime& time, DateTimeStyle dateStyle, DateTimeStyle timeStyle, SystemString& out)
{
    // Formatting the fields as a UTC moment in UTC prints them unchanged,
    // whatever the local zone's rules say about that hour.
    Calendar calendar;
    Format format = makeFormat(dateStyle, timeStyle, u"UTC", calendar);
    if (!format)
        return false;
    const UDate moment = double(daysFromCivil(time.year, time.month, time.day)) * kMillisPerDay
        + ((time.hour * 60.0 + time.minute) * 60.0 + time.second) * 1000.0;
    UErrorCode status = U_ZERO_ERROR;
    int32_t n = udat_format(format.get(), moment, nullptr, 0, nullptr, &status);
    if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status))
        return false;
    std::u16string text(size_t(n), u'\0');
    status = U_ZERO_ERROR;
    udat_format(format.get(), moment, reinterpret_cast<UChar*>(text.data()), n, nullptr, &status);
    if (U_FAILURE(status))
        return false;
    out = SystemString(std::move(text));
    return true;
}

bool parseCivilTime(const SystemString& text, DateTimeStyle dateStyle, DateTimeStyle timeStyle, CivilTime& out)
{
    Calendar calendar;
    Format format = makeFormat(dateStyle, timeStyle, hostZone(), calendar);
    if (!format)
        return false;
    udat_setLenient(format.get(), false);
    UErrorCode status = U_ZERO_ERROR;
    int32_t position = 0;
    const UDate moment = udat_parse(format.get(), reinterpret_cast<const UChar*>(text.data()),
                                    int32_t(text.length()), &position, &status);
    // The whole text must be read, not a leading part of it.
    if (U_FAILURE(status) || size_t(position) != text.length())
        return false;
    ucal_setMillis(calendar.get(), moment, &status);
    CivilTime t;
    t.year = ucal_get(calendar.get(), UCAL_EXTENDED_YEAR, &status);
    t.month = ucal_get(calendar.get(), UCAL_MONTH, &status) + 1;
    t.day = ucal_get(calendar.get(), UCAL_DATE, &status);
    t.hour = ucal_get(calendar.get(), UCAL_HOUR_OF_DAY, &status);
    t.minute = ucal_get(calendar.get(), UCAL_MINUTE, &status);
    t.second = ucal_get(calendar.get(), UCAL_SECOND, &status);
    if (U_FAILURE(status))
        return false;
    out = t;
    return true;
}

} // namespace platform::text
