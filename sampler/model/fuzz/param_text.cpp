// Parameter texts: the first two bytes pick the index (0..257), the rest is
// the text. A parsed value set on a zone shows a display text that parses again.
#include "sampler/model/vstsample.h"
#include "sampler/model/fuzz/modelfuzzpool.h"
#include "sampler/model/vstsamplespool.h"

#include <cmath>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2 || size > 4096) return 0;
    const int32_t index = int32_t((data[0] | (data[1] << 8)) % 258);
    const std::string text(reinterpret_cast<const char*>(data + 2), size - 2);
    ModelFuzzPool pool;
    VstSample* zone = pool.newSample(nullptr);
    float value = 0.5f;
    if (zone->stringToParameter(index, text.c_str(), value)) {
        if (std::isnan(value)) abort();
        zone->setParameter(index, value);
        char shown[64];
        zone->getParameterDisplay(index, shown);
        float again = 0.5f;
        zone->stringToParameter(index, shown, again);
        if (std::isnan(again)) abort();
    }
    pool.deleteSample(zone);
    return 0;
}
