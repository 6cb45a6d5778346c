#pragma once
#include "sampler/voicedata/multipointenvelope.h"

#include <cstdint>

// What the envelope and its player share. The tables are read inline on the
// render thread; an envelope's constructor fills them first.
namespace multipoint {

struct CurveTables
{
    CurveTables();
    float slow[MultiPointEnvelope::kTableSize];
    float fast[MultiPointEnvelope::kTableSize];
};

inline const CurveTables& curveTables()
{
    static const CurveTables tables;
    return tables;
}

inline const float* curveTable(double curve)
{
    return curve >= 0.0 ? curveTables().slow : curveTables().fast;
}

// The envelope a new one holds (and a player before it loads one).
inline constexpr MpePoint kDefaultPoints[4] = {
    {0.0, 0.0, 0.0, -0.5}, {0.25, 1.0, 0.0, -0.5}, {0.0, 1.0, 0.0, 0.0}, {0.0, 0.0, 0.0, 0.5}};
inline constexpr int32_t kDefaultSustain = 2;

} // namespace multipoint
