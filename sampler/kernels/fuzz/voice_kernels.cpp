// One voice of a one-zone program rendered through its kernel, with the
// zone's channels, filter, shaper, glide, pitch, modulation rows and values,
// the quality and interpolation margin, the block sizes and the sample frames
// all taken from the input (NaN and infinities included). Reads must stay in
// the read window, whatever the step.
#include "sampler/engine/fuzz/fuzzinput.h"
#include "sampler/kernels/vskernelsmulti.h"
#include "sampler/engine/vslfo.h"
#include "sampler/engine/vstsamplerrenderdata.h"
#include "sampler/engine/vstsamplervoice.h"
#include "sampler/model/tests/model_testsupport.h"
#include "sampler/streaming/sampleaudiostream.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// Frames from memory, interleaved; a loop wraps until the release; the end
// flag once a read starts past the end.
class VoiceKernelsFuzzStream : public FUnknownImplementation<SampleAudioStream::ISampleAudioStream>
{
public:
    // Keeps a reference to the frames, not a copy, so the vector must outlive the stream and keep
    // its size.
    VoiceKernelsFuzzStream(const std::vector<float>& frames, int32_t channelCount, bool looping)
        : data(frames)
        , channels(channelCount)
        , loop(looping)
    {
    }
    bool open(ISampleAudioStreamSource*) override { return opened = true; }
    void close() override { opened = false; }
    bool isOpen() override { return opened; }
    bool read(float* buffer, int32_t position, int32_t frames) override
    {
        const int32_t n = int32_t(data.size()) / channels;
        // The n > 0 test also guards the remainder below against division by zero.
        const bool wrapping = loop && !released && n > 0;
        // The flag is never cleared, so once a read has started past the end, later reads return
        // false too.
        if (!wrapping && position >= n)
            finished = true;
        for (int32_t i = 0; i < frames; ++i) {
            // Computed in 64 bits so that a position near the int32_t limit cannot overflow.
            int64_t p = int64_t(position) + i;
            if (wrapping)
                p %= n;
            // Indices outside the data yield silence. With 100 frames, a read of 4 at position 98
            // gives frames 98, 99, 0, 1 when looping, else 98, 99 and two silent ones; that read
            // still returns true because it began inside the data. A negative index stays negative
            // or zero after the remainder, so negative ones are silent even in a loop.
            for (int32_t c = 0; c < channels; ++c)
                buffer[int64_t(i) * channels + c] = p >= 0 && p < n ? data[size_t(p) * channels + c] : 0.0f;
        }
        return !finished;
    }
    // Only stops the wrapping; the stream finishes at the next read that starts at or past the
    // end.
    void startRelease() override { released = true; }
    bool isFinished() override { return finished; }
    double getLoopTune() override { return tune; }
    bool isValid() override { return true; }

    const std::vector<float>& data;
    int32_t channels;
    double tune = 0;
    bool loop;
    bool opened = false;
    bool released = false;
    bool finished = false;

protected:
    // Protected, so the stream cannot live on the stack or be deleted directly; its lifetime goes
    // through addRef() and release().
    ~VoiceKernelsFuzzStream() override = default;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool kernels = (registerAllKernels(), true);
    (void)kernels;
    initLfoTables();
    FuzzInput in {data, size};
    constexpr int32_t kBlock = 256;

    const int32_t channels = 1 + in.nextByte() % 8;
    // Qualities run from -1 to 4 and are drawn independently of the margin, so the two need not
    // fit each other.
    const int32_t quality = int32_t(in.nextByte() % 6) - 1;
    const int32_t margin = in.nextByte() % 4;
    // Bits 0 to 2 enable the filter and the second and first envelopes, bits 3 and 4 give the
    // filter type, bit 5 applies the fatness and bit 6 loops the stream.
    const uint8_t flags = in.nextByte();
    const int32_t key = in.nextByte() & 127;
    const int32_t lastKey = in.nextByte() & 127;
    // Only six blocks are rendered, so values 6 and 7 mean that the voice is never released.
    const int32_t releaseBlock = in.nextByte() % 8;
    const float fatness = in.nextFloat();
    const float glide = in.nextFloat();
    const float rate = in.nextFloat();
    const float pan = in.nextFloat();
    const float velocityAmount = in.nextFloat();
    const float cutoff = in.nextFloat();
    const float resonance = in.nextFloat();
    const float tune = in.nextFloat();
    const float send = in.nextFloat();
    const int32_t rows = in.nextByte() % 13;
    uint8_t rowBytes[12][3] = {};
    for (int32_t r = 0; r < rows; ++r)
        for (int32_t k = 0; k < 3; ++k)
            rowBytes[r][k] = in.nextByte();
    float modValues[12][3] = {};
    // A value and its two bounds take 12 bytes, so a triple is read whole or left at zero.
    for (int32_t k = 0; k < 12 && in.size >= 12; ++k)
        for (float& v : modValues[k])
            v = in.nextFloat();
    int32_t blocks[6];
    for (int32_t& b : blocks)
        b = in.nextByte() % (kBlock + 1);
    std::vector<float> frames;
    while (in.size >= 4 && frames.size() < 4096)
        frames.push_back(in.nextFloat());
    // Guarantees at least one whole frame, even for empty input.
    while (frames.size() < size_t(channels))
        frames.push_back(0.5f);
    // Drops a trailing partial frame: 10 floats on 3 channels become 9. The vector must not change
    // after this, as the stream refers to it.
    frames.resize(frames.size() / size_t(channels) * size_t(channels));

    ModelTestPool pool;
    VstSamplerRenderData render(44100.0, 8);
    render.setSampleRate(44100.0, kBlock);
    VstSample* zone = pool.newSample(nullptr);
    zone->channelCount = channels;
    zone->sampleStart = 0;
    // Index of the last frame, 0 when there is just one.
    zone->sampleEnd = double(frames.size() / size_t(channels)) - 1;
    zone->rootKey = 60;
    // All three stages start bypassed; each flag bit below switches one of them back on.
    zone->flags |= VstSample::kFlagEnv1Bypass | VstSample::kFlagEnv2Bypass | VstSample::kFlagDcfBypass;
    if (flags & 1)
        zone->flags &= ~uint32_t(VstSample::kFlagDcfBypass);
    if (flags & 2)
        zone->flags &= ~uint32_t(VstSample::kFlagEnv2Bypass);
    if (flags & 4)
        zone->flags &= ~uint32_t(VstSample::kFlagEnv1Bypass);
    zone->filterType = (flags >> 3) & 3;
    if (flags & 0x20)
        zone->setFatness(fatness);
    zone->glide = glide;
    zone->rateRatio = double(rate);
    zone->pan = double(pan);
    zone->velocityAmount = velocityAmount;
    zone->setSend(0, send);
    for (int32_t r = 0; r < rows; ++r) {
        zone->setModSource(r, rowBytes[r][0] % 35);
        zone->setModAmountSource(r, rowBytes[r][1] % 35);
        zone->setModDestination(r, rowBytes[r][2] % 22);
    }
    for (int32_t k = 0; k < 12; ++k) {
        zone->modValues[k] = modValues[k][0];
        zone->modValueLow[k] = modValues[k][1];
        zone->modValueHigh[k] = modValues[k][2];
    }
    zone->updateModulationState();
    zone->chooseKernelGroup();
    // Assigned after chooseKernelGroup(), so this value is the one in place when the voice starts.
    // Only mono distinguishes filtered from unfiltered here: two channels take group 3 and larger
    // counts group 6 either way.
    zone->kernelGroup = channels == 1 ? ((flags & 1) ? 1 : 0) : (channels == 2 ? 3 : 6);

    VstSamplerVoiceEngine engine;
    engine.render = &render;
    engine.entryZone = zone;
    engine.hasEntry = true;
    engine.outputCount = 8;
    engine.quality = quality;
    engine.margin = margin;
    engine.lastKey[0] = uint8_t(lastKey);
    auto* stream = new VoiceKernelsFuzzStream(frames, channels, (flags & 0x40) != 0);
    stream->tune = double(tune);
    stream->addRef();
    {
        VstSamplerVoice voice(&engine, stream);
        voice.state = Voice::kActive;
        voice.start(key, 1.0, 0);
        // Assigned after start(), so the input's values are in place for the first block.
        voice.cutoffBase = cutoff;
        voice.resonanceBase = resonance;
        // Sized for the largest block, since every entry of blocks is at most kBlock.
        voice.bindSendBuffers(kBlock);
        std::vector<float> outs(size_t(8) * kBlock, 0.0f);
        float* ptrs[8];
        for (int32_t k = 0; k < 8; ++k)
            ptrs[k] = outs.data() + size_t(k) * kBlock;
        // Stops as soon as the voice leaves the active state. A release takes effect before the
        // block of the same index is rendered, and blocks may be empty.
        for (int32_t b = 0; b < 6 && voice.state == Voice::kActive; ++b) {
            if (b == releaseBlock)
                voice.release();
            voice.render(nullptr, ptrs, blocks[b], 0);
        }
        voice.kill();
    }
    // The voice is already destroyed here, so this gives up the reference taken before its scope.
    stream->release();
    pool.deleteSample(zone);
    return 0;
}
