#pragma once
#include <cstdint>
#include <string>

namespace platform::sys {

// A count as the tools' lines write it, its thousands apart: 5,969,788.
inline std::string groupedNumber(int64_t n)
{
    // Appended digit by digit: g++ 12 takes an insert into the digits for an overlapping copy.
    const std::string digits = std::to_string(n < 0 ? -uint64_t(n) : uint64_t(n));
    std::string text(n < 0 ? "-" : "");
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            text += ',';
        text += digits[i];
    }
    return text;
}

} // namespace platform::sys
