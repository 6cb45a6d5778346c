// Drives one effect (or the delay line) with any parameter values, tempos and
// block sizes at rates from 8 kHz to 192 kHz, with any samples (NaN and huge
// ones too) and song positions. The first byte picks the effect, the next two
// the rate; then each operation is a code byte and its operands.
#include "sampler/effects/fx.h"
#include "sampler/effects/fxchorus.h"
#include "sampler/effects/fxphasers.h"
#include "sampler/effects/fxpitch.h"
#include "sampler/effects/fxreverbs.h"
#include "sampler/effects/syncdelayline.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// Past the end byte() gives 0 and stays where it is, so an operation cut off by the end of the
// input still gets all its operands, filled up with zeros.
struct FXFuzzReader
{
    const uint8_t* data;
    size_t size;
    size_t at = 0;

    bool more() const { return at < size; }
    uint8_t byte() { return at < size ? data[at++] : 0; }
    float anyFloat()
    {
        // Braced initialisers run from left to right, so the four bytes are taken in a fixed
        // order; memcpy then gives any bit pattern, including NaN and infinities.
        uint8_t b[4] = { byte(), byte(), byte(), byte() };
        float f;
        std::memcpy(&f, b, 4);
        return f;
    }
    float rate()
    {
        uint32_t v = uint32_t(byte()) << 8 | byte();
        return 8000.0f + float(v % 184001u);
    }
};

constexpr int32_t kFXFuzzMaxFrames = 1024;
// Frames rendered per run, 131072. The loops test it before an operation, so the last block may go
// past it by less than one block. Other operations are not counted, but each uses up input.
constexpr int32_t kFXFuzzMaxTotal = 1 << 17;

void fxFuzzFill(FXFuzzReader& in, std::vector<float>& l, std::vector<float>& r, int32_t frames)
{
    float level = in.anyFloat();
    for (int32_t i = 0; i < frames; ++i) {
        l[size_t(i)] = (i % 97 == 0) ? level : 0.25f * float((i * 37) % 17 - 8) / 8.0f;
        r[size_t(i)] = -l[size_t(i)];
    }
}

// Takes over the effect, which must not be null. The rate is set before the first operation
// because effects size their buffers there, and those without a valid buffer return from render at
// once.
void fxFuzzEffect(std::unique_ptr<FX> fx, FXFuzzReader& in, float rate)
{
    std::vector<float> l(kFXFuzzMaxFrames), r(kFXFuzzMaxFrames);
    fx->setSampleRate(rate);
    int32_t total = 0;
    // The song position moves on with the blocks; code 6 sets any value first.
    double position = 0.0;
    while (in.more() && total < kFXFuzzMaxTotal) {
        switch (in.byte() % 7) {
        case 0: {
            // Covers -1..12, one index beyond the valid slots on either side.
            int32_t index = in.byte() % 14 - 1;
            fx->setParameter(index, in.anyFloat());
            break;
        }
        case 1: {
            int32_t index = in.byte() % 12;
            fx->postParameter(index, in.anyFloat());
            break;
        }
        case 2: {
            // Read in its own statement: the order in which call arguments are evaluated is not
            // fixed, so two reads inside the call could swap the tempo and the second value.
            float bpm = in.anyFloat();
            fx->setTempo(bpm, in.anyFloat());
            break;
        }
        case 3:
            fx->setSampleRate(in.rate());
            break;
        case 4:
            // Repeated halving leads below the rates that rate() gives, down to the lower limit in
            // fxSampleRate.
            fx->setSampleRate(0.5f * fx->getSampleRate());
            break;
        case 6:
            position = double(in.anyFloat());
            [[fallthrough]];
        default: {
            // At most 255 * 4 + 3 + 1 = 1024 frames, exactly the size of the buffers.
            int32_t frames = int32_t(in.byte()) * 4 + int32_t(in.byte() % 4) + 1;
            frames = frames > kFXFuzzMaxFrames ? kFXFuzzMaxFrames : frames;
            fxFuzzFill(in, l, r, frames);
            float* pair[2] = { l.data(), r.data() };
            fx->process(pair, frames, position, nullptr);
            // A NaN or infinite position stays so until another code 6 replaces it.
            position += double(frames) / 22050.0;
            total += frames;
            break;
        }
        }
        char text[kFXTextSize];
        // Starts at -1 to include the effect's short name, and runs after each operation so the
        // texts are formed from whatever values were just set.
        for (int32_t i = -1; i < kFXNumParams; ++i) {
            fx->getParameterName(i, text, sizeof text);
            fx->getParameterDisplay(i, text, sizeof text);
        }
    }
}

void fxFuzzLine(FXFuzzReader& in, double rate)
{
    // Lengths of 0..4080 in steps of 16, zero included.
    SyncDelayLine line(int32_t(in.byte()) * 16);
    line.setSampleRate(rate);
    std::vector<float> l(kFXFuzzMaxFrames), r(kFXFuzzMaxFrames);
    int32_t total = 0;
    while (in.more() && total < kFXFuzzMaxTotal) {
        uint8_t code = in.byte();
        // Read for every code, also for those that ignore it, so an operation takes at least five
        // bytes.
        float v = in.anyFloat();
        switch (code % 12) {
        case 0: line.setTime(v); break;
        case 1: line.setFeedback(v); break;
        case 2: line.setDamping(v); break;
        case 3: line.setSyncValue(v); break;
        case 4: line.setSyncFactor(double(v)); break;
        case 5: line.setSynchronised(v > 0.5f); break;
        case 6: line.setInputGains(v, -v); break;
        case 7: line.setSampleRate(double(v)); break;
        case 8: line.allocate(int32_t(in.byte()) * 8); break;
        case 9: line.reset(); break;
        default: {
            int32_t frames = int32_t(in.byte()) * 4 + 1;
            frames = frames > kFXFuzzMaxFrames ? kFXFuzzMaxFrames : frames;
            fxFuzzFill(in, l, r, frames);
            // Inputs and outputs are the same buffers, so the line is run in place.
            const float* ins[2] = { l.data(), r.data() };
            float* outs[2] = { l.data(), r.data() };
            // Bit 4 is independent of the remainder: code 10 replaces, while code 22, also 10
            // modulo 12, adds.
            if (code & 16)
                line.processAdd(ins, outs, frames, double(v));
            else
                line.processReplace(ins, outs, frames, double(v));
            total += frames;
            break;
        }
        }
        line.getValue(int32_t(code));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 3)
        return 0;
    FXFuzzReader in { data, size };
    const int32_t ids[] = { 1, 5, 6, 10, 11, 12, 13 };
    // Picked after the first seven ids, the plain reverb and the line.
    const int32_t moreIds[] = { 20, 23, 30, 40, 50, 51, 55, 110 };
    std::unique_ptr<FX> (*const unlisted[])() = {
        [] { return std::unique_ptr<FX>(new FX_QuadChorus); }, [] { return std::unique_ptr<FX>(new FX_SpaceChorus); },
        [] { return std::unique_ptr<FX>(new FX_DeepPhaser); }, [] { return std::unique_ptr<FX>(new FX_Detune); },
        [] { return std::unique_ptr<FX>(new FX_Pitch); },
    };
    uint8_t pick = in.byte();
    float rate = in.rate();
    // From 128 up the first byte names an effect id (byte - 128), so every
    // effect the factory builds is reached; the bytes below keep their meaning.
    if (pick >= 128) {
        // Byte 133 asks for id 5, for example. When the factory returns none, the byte is used
        // again below through pick % 22.
        if (std::unique_ptr<FX> fx = createEffect(int32_t(pick) - 128, nullptr, 0, nullptr)) {
            fxFuzzEffect(std::move(fx), in, rate);
            return 0;
        }
    }
    // 22 is the sum of 7 ids, the reverb, the line, 8 more ids and 5 unlisted classes. The offsets
    // 9 and 17 below follow from the same counts, so a longer table needs all of them changed.
    // Pick 12 gives moreIds[3], which is id 40.
    uint8_t which = pick % 22;
    if (which < 7)
        fxFuzzEffect(createEffect(ids[which], nullptr, 0, nullptr), in, rate);
    else if (which == 7)
        fxFuzzEffect(std::make_unique<FX_Reverb>(), in, rate);
    else if (which == 8)
        fxFuzzLine(in, double(rate));
    else if (which < 17)
        fxFuzzEffect(createEffect(moreIds[which - 9], nullptr, 0, nullptr), in, rate);
    else
        fxFuzzEffect(unlisted[which - 17](), in, rate);
    return 0;
}
