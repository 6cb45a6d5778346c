#include "sampler/effects/vsnoisetables.h"

#include "sampler/effects/vsrandom.h"

struct VsNoiseTables::Tables
{
    float white[kSize];
    float filtered[kSize];

    Tables()
    {
        VsRandom random(kSeed);
        float y = 0.0f;
        for (int32_t i = 0; i < kSize; ++i) {
            // 0..2^31-1 onto -1..1 exactly as the tables always were scaled.
            double r = double(random.next());
            float w = float(r * (1.0 / 1073741824.0 + 1.0 / 2305843009213693952.0) - 1.0);
            white[i] = w;
            y = 0.75f * y + 0.45f * w;
            filtered[i] = y;
        }
    }
};

// A function-local static: the fill runs once even when the first readers are
// made on two threads at the same time.
const VsNoiseTables::Tables& VsNoiseTables::get()
{
    static const Tables tables;
    return tables;
}

const float* VsNoiseTables::white()
{
    return get().white;
}

const float* VsNoiseTables::filtered()
{
    return get().filtered;
}

VsNoiseReader::VsNoiseReader()
    : table(VsNoiseTables::white())
{
}
