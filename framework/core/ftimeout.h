#pragma once
#include <cstdint>

// One process-wide deadline. Time is in milliseconds counted in steps of
// 1/60 s, from the current clock. Any thread.

// Sets the deadline to now + seconds; answers now.
uint32_t startTimeout(int32_t seconds);
// Sleeps 10 ms, then answers whether now is past the deadline.
bool isTimedOut();

// The number of processors the system reports, in both counts.
struct FProcessorInfo
{
    FProcessorInfo();
    void update();

    int32_t numProcessors;
    int32_t numActiveProcessors;
};
