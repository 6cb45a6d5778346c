/*
 * Sets and restores the flush bits of the processor's floating-point control register. Each
 * architecture supplies a mask, a reader and a writer; elsewhere the mask is 0 and the guard
 * changes nothing.
 */
#include "platform/sys/fpmode.h"

#if defined(__x86_64__) || defined(__i386__)
#include <xmmintrin.h>
#endif

namespace platform::sys {

namespace {

#if defined(__x86_64__) || defined(__i386__)
constexpr uint32_t kFpModeFlushBits = 0x8040; // FTZ | DAZ in MXCSR

uint64_t fpModeRead() { return _mm_getcsr(); }
void fpModeWrite(uint64_t mode) { _mm_setcsr(static_cast<uint32_t>(mode)); }
#elif defined(__aarch64__)
constexpr uint64_t kFpModeFlushBits = uint64_t(1) << 24; // FPCR.FZ

uint64_t fpModeRead()
{
    uint64_t v;
    __asm__ __volatile__("mrs %0, fpcr" : "=r"(v));
    return v;
}
void fpModeWrite(uint64_t mode) { __asm__ __volatile__("msr fpcr, %0" : : "r"(mode)); }
#else
constexpr uint64_t kFpModeFlushBits = 0;

uint64_t fpModeRead() { return 0; }
void fpModeWrite(uint64_t) {}
#endif

} // namespace

FlushToZeroGuard::FlushToZeroGuard()
    : saved(fpModeRead())
{
    // Or-ing keeps the other mode bits, such as rounding. Guards may nest: an inner one saves a
    // mode with the bits already set and leaves them so.
    fpModeWrite(saved | kFpModeFlushBits);
}

FlushToZeroGuard::~FlushToZeroGuard() { fpModeWrite(saved); }

// Without the first test a mask of 0 would compare equal and answer true.
bool flushToZeroActive() { return kFpModeFlushBits != 0 && (fpModeRead() & kFpModeFlushBits) == kFpModeFlushBits; }

bool wideVectorsAvailable()
{
#if defined(__x86_64__) || defined(__i386__)
    static const bool available = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return available;
#else
    return false;
#endif
}

} // namespace platform::sys
