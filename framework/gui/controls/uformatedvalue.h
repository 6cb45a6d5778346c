#pragma once
#include <cstdint>

namespace FTypes {
class String;
}

// Number formats of values shown with units.
class UFormatedValue
{
public:
    // Replaces the string by a duration text: "%d %s" parts for hours (whole
    // days counted as 24 hours), minutes and seconds joined by ", ", parts of
    // 0 left out, the singular unit for exactly 1; up to 60 seconds only
    // seconds. With dropSeconds the seconds are left out when there are hours.
    static void formatDuration(FTypes::String& string, uint32_t seconds, bool dropSeconds);
};
