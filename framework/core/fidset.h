#pragma once
#include "framework/base/cmbitset.h"

#include <cstdint>

// A set of used small integer ids starting at a base id; the set grows by a
// fixed step when every id is taken. One thread at a time.
class FIDSet : public CmBitSet
{
    CM_DECLARE_CLASS_UNREGISTERED(FIDSet, CmBitSet)
public:
    FIDSet(int32_t baseId = 0, int32_t growthStep = 32);

    // The lowest free id, now taken; -1 when the set cannot grow.
    int32_t newID();
    void freeID(int32_t id);

    int32_t getBaseID() const { return baseId; }

private:
    int32_t baseId;
    int32_t growthStep;
};
