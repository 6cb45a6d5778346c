#pragma once
#include <cmath>
#include <cstdint>

// Truncation toward zero, held inside the 64-bit range; NaN gives 0.
inline int64_t truncateToInt64(double d)
{
    if (std::isnan(d))
        return 0;
    if (d >= 9223372036854775807.0)
        return INT64_MAX;
    if (d <= -9223372036854775808.0)
        return INT64_MIN;
    return int64_t(d);
}

// Truncation toward zero, held inside the 32-bit range; NaN gives 0.
inline int32_t truncateToInt32(double d)
{
    const int64_t v = truncateToInt64(d);
    return v > INT32_MAX ? INT32_MAX : (v < INT32_MIN ? INT32_MIN : int32_t(v));
}
