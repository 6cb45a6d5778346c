#pragma once
#include <cstdint>

namespace platform::sys {

// Sets flush-to-zero and denormals-are-zero for the calling thread while it
// lives and puts the previous mode back when it ends. Denormal samples in a
// decaying tail would otherwise cost a render many times its normal time.
// No system call; the render thread may use it.
class FlushToZeroGuard
{
public:
    FlushToZeroGuard();
    ~FlushToZeroGuard();
    FlushToZeroGuard(const FlushToZeroGuard&) = delete;
    FlushToZeroGuard& operator=(const FlushToZeroGuard&) = delete;

private:
    uint64_t saved;
};

// True when the calling thread flushes denormal results to zero.
bool flushToZeroActive();

// True when the processor has the 256-bit vectors of AVX2, for code built
// for them and chosen at run time. Asked of the processor once.
bool wideVectorsAvailable();

} // namespace platform::sys
