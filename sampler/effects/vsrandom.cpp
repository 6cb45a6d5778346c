#include "sampler/effects/vsrandom.h"

uint64_t VsRandom::mix(uint64_t z)
{
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}

uint64_t VsRandom::next64()
{
    state += kGamma;
    return mix(state);
}

VsSharedRandom& VsSharedRandom::instance()
{
    static VsSharedRandom shared;
    return shared;
}

uint64_t VsSharedRandom::next64()
{
    return VsRandom::mix(state.fetch_add(VsRandom::kGamma, std::memory_order_relaxed) + VsRandom::kGamma);
}
