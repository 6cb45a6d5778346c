#include "framework/core/fidset.h"

#include <climits>

FIDSet::FIDSet(int32_t baseId, int32_t growthStep)
    : CmBitSet(growthStep > 0 ? growthStep : 1)
    , baseId(baseId)
    , growthStep(growthStep > 0 ? growthStep : 1)
{
}

int32_t FIDSet::newID()
{
    int32_t bit = findFirstClear();
    if (bit < 0) {
        // Every bit is set (or the set is empty): the first new bit is free.
        int32_t old = getSize();
        if (!setSize(old + growthStep))
            return -1;
        for (int32_t b = old; b < old + growthStep; ++b)
            clear(b);
        bit = old;
    }
    set(bit);
    return bit + baseId;
}

void FIDSet::freeID(int32_t id)
{
    // Freeing past the end grows the set, so a later newID sees the same size
    // a caller that handed the id out by hand expects.
    int64_t bit = int64_t(id) - baseId;
    if (bit < 0 || bit >= INT32_MAX)
        return;
    int32_t old = getSize();
    if (bit >= old) {
        if (!setSize(int32_t(bit) + 1))
            return;
        for (int32_t b = old; b < int32_t(bit); ++b)
            clear(b);
    }
    clear(int32_t(bit));
}
