/*
 * Copies and compares controller conditions by type and both bounds, leaving list membership
 * aside.
 */
#include "sampler/import/model/usfbloc.h"

void UsfDim::copyFrom(const UsfDim& other)
{
    type = other.type;
    low = other.low;
    high = other.high;
}

bool UsfDim::equals(const UsfDim& other) const
{
    return type == other.type && low == other.low && high == other.high;
}
