#pragma once
#include <cstdint>

namespace platform::text {

class SystemString;

// Styles of the user's locale for the date part and the time part of a text.
enum class DateTimeStyle {
    None,
    Short,
    Medium,
    Long,
    Full,
};

// A date and wall-clock time in the proleptic Gregorian calendar.
struct CivilTime
{
    int32_t year = 1970;
    int32_t month = 1; // 1-12
    int32_t day = 1;
    int32_t hour = 0;
    int32_t minute = 0;
    int32_t second = 0;
};

// Writes the fields as they stand (no time-zone shift) in the user's locale
// with the given styles; a None style leaves that part out. False when the
// locale's formatter cannot be made.
bool formatCivilTime(const CivilTime& time, DateTimeStyle dateStyle, DateTimeStyle timeStyle, SystemString& out);

// Reads a text written in the user's locale with exactly the given styles and
// splits the moment it names into fields in the system time zone (TZ). Parts a
// text leaves out come from 1 January 1970 00:00:00. False when the text does
// not read.
bool parseCivilTime(const SystemString& text, DateTimeStyle dateStyle, DateTimeStyle timeStyle, CivilTime& out);

} // namespace platform::text
