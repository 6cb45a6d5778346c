#include "sampler/effects/vsnoisetables.h"

#include "sampler/effects/vsrandom.h"

namespace {

struct VsNoiseTableSet
{
    float white[VsNoiseTables::kSize] = {};
    float filtered[VsNoiseTables::kSize] = {};
    float unipolar[VsNoiseTables::kSize] = {};

    constexpr VsNoiseTableSet()
    {
        VsRandom random(VsNoiseTables::kSeed);
        float y = 0.0f;
        for (int32_t i = 0; i < VsNoiseTables::kSize; ++i) {
            // 0..2^31-1 onto -1..1 exactly as the tables always were scaled.
            double r = double(random.next());
            float w = float(r * (1.0 / 1073741824.0 + 1.0 / 2305843009213693952.0) - 1.0);
            white[i] = w;
            y = 0.75f * y + 0.45f * w;
            filtered[i] = y;
            unipolar[i] = (w + 1.0f) * 0.5f;
        }
    }
};

// Filled by the compiler: the tables lie in the module's read-only pages, and
// only the pages a process reads become resident.
constexpr VsNoiseTableSet vsNoiseTableSet;

} // namespace

const float* VsNoiseTables::white()
{
    return vsNoiseTableSet.white;
}

const float* VsNoiseTables::filtered()
{
    return vsNoiseTableSet.filtered;
}

const float* VsNoiseTables::unipolar()
{
    return vsNoiseTableSet.unipolar;
}

VsNoiseReader::VsNoiseReader()
    : table(VsNoiseTables::white())
{
}
