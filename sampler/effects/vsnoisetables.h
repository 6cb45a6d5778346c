#pragma once
#include <cstdint>

// Process-wide tables of noise, white and low-passed, made from the seeded
// generator so every run (and every test) hears the same noise. Read-only,
// so any thread may read them.
class VsNoiseTables
{
public:
    static constexpr int32_t kSize = 16384;
    static constexpr uint64_t kSeed = 0x4e6f697365546162ull;

    static const float* white();
    static const float* filtered();
    // The white table moved onto 0..1.
    static const float* unipolar();
};

// A cursor over one of the tables that runs from the end to the start, then
// back to the end, and so on. Embedded in its owner; no allocation.
class VsNoiseReader
{
public:
    VsNoiseReader();

    void setFiltered(bool filtered) { table = filtered ? VsNoiseTables::filtered() : VsNoiseTables::white(); }

    float next()
    {
        float v = table[direction ? (VsNoiseTables::kSize - 1) - position : position];
        if (--position < 0) {
            position = VsNoiseTables::kSize - 1;
            direction = !direction;
        }
        return v;
    }

    int32_t getPosition() const { return position; }
    bool isReversed() const { return direction; }
    const float* getTable() const { return table; }

private:
    const float* table;
    int32_t position = VsNoiseTables::kSize - 1;
    bool direction = false;
};
