/*
 * Hands out the process-wide generator and advances its state with one atomic add.
 */
#include "sampler/effects/vsrandom.h"

VsSharedRandom& VsSharedRandom::instance()
{
    static VsSharedRandom shared;
    return shared;
}

uint64_t VsSharedRandom::next64()
{
    // fetch_add returns the old state, so kGamma is added again to mix the new one.
    return VsRandom::mix(state.fetch_add(VsRandom::kGamma, std::memory_order_relaxed) + VsRandom::kGamma);
}
