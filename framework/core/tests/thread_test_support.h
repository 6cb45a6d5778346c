#pragma once
#include <chrono>
#include <cstdint>

// How long a wait that must succeed may take before the test calls it hung.
constexpr int32_t kGenerousMs = 10000;

using SteadyClock = std::chrono::steady_clock;

inline int64_t msSince(SteadyClock::time_point t)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(SteadyClock::now() - t).count();
}
