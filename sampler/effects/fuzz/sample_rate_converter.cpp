// Drives the linear sample-rate converter with any steps, block sizes, output
// capacities and samples; each operation is a code byte and its operands.
// Outputs are written into a buffer of exactly the capacity given.
#include "sampler/effects/asamplerateconverter.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

struct SrcFuzzReader
{
    const uint8_t* data;
    size_t size;
    size_t at = 0;

    bool more() const { return at < size; }
    uint8_t byte() { return at < size ? data[at++] : 0; }
    uint16_t word()
    {
        uint16_t high = byte();
        return uint16_t(high << 8 | byte());
    }
    int32_t anyInt()
    {
        uint8_t b[4] = { byte(), byte(), byte(), byte() };
        int32_t v;
        std::memcpy(&v, b, 4);
        return v;
    }
    double anyDouble()
    {
        uint8_t b[8];
        for (uint8_t& x : b)
            x = byte();
        double d;
        std::memcpy(&d, b, 8);
        return d;
    }
};

const double kSrcFuzzSteps[] = { 0.0, -1.0, 0.25, 0.3, 0.5, 1.0, 1.0 / 3.0, 1.7, 2.0, 2.5, 7.9, 1e-12, 1e300 };
constexpr int32_t kSrcFuzzMaxFrames = 2048;
constexpr int32_t kSrcFuzzMaxCapacity = 8192;
constexpr int64_t kSrcFuzzMaxWork = 1 << 18;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SrcFuzzReader in { data, size };
    ASampleRateConverter src;
    std::vector<float> input(kSrcFuzzMaxFrames);
    int64_t work = 0;
    while (in.more() && work < kSrcFuzzMaxWork) {
        switch (in.byte() % 4) {
        case 0:
            src.setStep(kSrcFuzzSteps[in.byte() % (sizeof(kSrcFuzzSteps) / sizeof(kSrcFuzzSteps[0]))]);
            break;
        case 1:
            src.setStep(in.anyDouble());
            break;
        case 2:
            if (src.outputsFor(in.anyInt()) < 0) __builtin_trap();
            ++work;
            break;
        default: {
            int32_t frames = int32_t(in.word() % (kSrcFuzzMaxFrames + 2)) - 1;
            int32_t capacity = int32_t(in.word() % (kSrcFuzzMaxCapacity + 1));
            float level = float(in.byte()) / 16.0f;
            for (int32_t i = 0; i < kSrcFuzzMaxFrames; ++i)
                input[size_t(i)] = (i % 3 == 0) ? level : -level / float(i + 1);
            std::vector<float> out(static_cast<size_t>(capacity));
            int32_t predicted = frames > 0 ? src.outputsFor(frames) : 0;
            int32_t written = src.convert(input.data(), out.data(), frames, capacity);
            // Either every output the call has is written, or none when they
            // would not fit.
            if (written != (predicted <= capacity ? predicted : 0)) __builtin_trap();
            work += capacity + (frames > 0 ? frames : 0);
            break;
        }
        }
    }
    return 0;
}
