#pragma once
#include <cstdint>

// What the two dependents registries share: buckets keyed by address bits.
namespace dependencies {

inline constexpr int32_t kBucketGrowth = 10;

inline int32_t bucketIndex(const void* p, int32_t shift, int32_t mask)
{
    return int32_t((reinterpret_cast<uintptr_t>(p) >> shift) & uintptr_t(mask));
}

} // namespace dependencies
