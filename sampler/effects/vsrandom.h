#pragma once
#include <atomic>
#include <cstdint>

// A small deterministic generator (SplitMix64). One object per user, no
// locks; VsSharedRandom is the process-wide one whose draws are atomic, so
// any thread may take from it. Values follow the C library's rand range.
class VsRandom
{
public:
    static constexpr uint64_t kDefaultSeed = 0x42726973656c3031ull;

    explicit constexpr VsRandom(uint64_t seed = kDefaultSeed) : state(seed) {}
    void seed(uint64_t s) { state = s; }

    constexpr uint64_t next64()
    {
        state += kGamma;
        return mix(state);
    }
    // 0 .. 2^31 - 1.
    constexpr int32_t next() { return int32_t(next64() >> 33); }
    // [0, 1) and [-1, 1) with 24 bits each, so a float never rounds up to the end.
    float unit() { return float(next64() >> 40) * (1.0f / 16777216.0f); }
    float bipolar() { return float(next64() >> 40) * (1.0f / 8388608.0f) - 1.0f; }

    static constexpr uint64_t mix(uint64_t z)
    {
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        return z ^ (z >> 31);
    }
    static constexpr uint64_t kGamma = 0x9e3779b97f4a7c15ull;

private:
    uint64_t state;
};

class VsSharedRandom
{
public:
    static VsSharedRandom& instance();

    void seed(uint64_t s) { state.store(s, std::memory_order_relaxed); }
    uint64_t next64();
    int32_t next() { return int32_t(next64() >> 33); }
    float unit() { return float(next64() >> 40) * (1.0f / 16777216.0f); }
    float bipolar() { return float(next64() >> 40) * (1.0f / 8388608.0f) - 1.0f; }
    // A generator of its own for an object, seeded from the next draw.
    VsRandom split() { return VsRandom(next64()); }

private:
    std::atomic<uint64_t> state { VsRandom::kDefaultSeed };
};
