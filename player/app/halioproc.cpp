// Only what the device's I/O thread runs: the callback of every cycle and
// the copies between the device's interleaved buffers and the driver's
// channel buffers. No lock, no allocation, no system call.
#include "player/app/asiodriver.h"
#include "player/app/halaudiodevice.h"

#include "platform/audio/sampleblocks.h"

#include <cstring>

using platform::audio::Buffer;
using platform::audio::BufferList;
using platform::audio::TimeStamp;
using platform::audio::deinterleaveSamples;
using platform::audio::interleavePair;
using platform::audio::interleaveSamples;

namespace {

// The sample format some old interfaces deliver with their bytes out of place.
int32_t halRepairInteger(float x)
{
    if (x == 0)
        return 0;
    // The half added here rounds to the nearest integer, away from zero on both sides. The scale
    // sits just below the int32 limit to leave room for it: 1.0 gives 2147483646.99999, which
    // truncates to 2147483646. The cast relies on samples staying within -1 to 1.
    double scaled = double(x) * 2147483646.49999;
    return int32_t(x > 0 ? scaled + 0.5 : scaled - 0.5);
}

// Drops the top byte of the integer and reorders the other three: 0x00332211 becomes 0x33112200
// before it is scaled back to a float.
float halRepairInput(float x)
{
    auto g = uint32_t(halRepairInteger(x));
    uint32_t b0 = g & 0xFF, b1 = (g >> 8) & 0xFF, b2 = (g >> 16) & 0xFF;
    return float(double(int32_t((b2 << 24) | (b0 << 16) | (b1 << 8))) / 2147483647.0);
}

// Uses a different byte order from the input direction: 0x00332211 becomes 0x22331100.
float halRepairOutput(float x)
{
    auto g = uint32_t(halRepairInteger(x));
    uint32_t b0 = g & 0xFF, b1 = (g >> 8) & 0xFF, b2 = (g >> 16) & 0xFF;
    return float(double(int32_t((b1 << 24) | (b2 << 16) | (b0 << 8))) / 2147483647.0);
}

// The channel of the driver that device input channel c feeds.
int32_t halInputTarget(int32_t c, int32_t total, bool repair)
{
    if (!repair)
        return c;
    // With four channels the pairs trade places, so device channels 0 and 1 feed driver channels 2
    // and 3. The total is that of the whole input side, not of one buffer.
    if (total == 4 && c < 4) {
        static constexpr int32_t kMap4[4] = { 2, 3, 0, 1 };
        return kMap4[c];
    }
    if (total == 2 && c < 2)
        return 1 - c;
    return c;
}

// Walks the list against the stored configuration; toDevice chooses the
// direction. Answers true on a mismatch.
bool halCopy(const HALAudioStreamInfo* info, Buffer* buffers, uint32_t count, float* const* channels, int32_t inUse,
             bool toDevice, bool repair)
{
    // A side without a configuration copies nothing and does not count as a mismatch.
    if (!info || !info->hasConfiguration)
        return false;
    if (count != info->configuration.count)
        return true;
    int32_t first = 0;
    for (uint32_t b = 0; b < count; ++b) {
        Buffer& buffer = buffers[b];
        const Buffer& expected = info->configuration.buffers[b];
        if (!buffer.data) {
            // A buffer without data still owns its channel numbers. With two stereo buffers and
            // the first one null, the second must still start at channel 2.
            first += int32_t(expected.channels);
            continue;
        }
        // Buffers before this one have already been copied when the mismatch is found.
        if (buffer.channels != expected.channels || buffer.bytes != expected.bytes)
            return true;
        const int32_t stride = int32_t(buffer.channels);
        // Samples are 4-byte floats: 4096 bytes in 2 channels make 512 frames. The test on stride
        // avoids dividing by zero.
        const int32_t frames = stride ? int32_t(buffer.bytes / 4 / uint32_t(stride)) : 0;
        int32_t n = stride;
        // Cuts the last buffer to the channels in use: with inUse 3, a stereo buffer starting at 2
        // copies one channel. Past the limit n turns negative and the loop below does not run.
        if (first + n > inUse)
            n = inUse - first;
        auto* samples = static_cast<float*>(buffer.data);
        auto channel = [&](int32_t c) -> float* {
            int32_t target = toDevice ? first + c : halInputTarget(first + c, info->configurationChannels, repair);
            return target >= 0 && target < HALHalf::kMaxChannels ? channels[target] : nullptr;
        };
        // The paired copy needs both channel pointers; if one is null, the loop below handles the
        // other alone.
        if (toDevice && !repair && stride == 2 && n == 2 && channel(0) && channel(1)) {
            interleavePair(samples, channel(0), channel(1), size_t(frames));
            first += stride;
            continue;
        }
        for (int32_t j = 0; j < n; ++j) {
            float* ch = channel(j);
            if (!ch)
                continue;
            if (repair && stride % 2 != 0) {
                // Repaired samples are packed one after another.
                for (int32_t i = 0; i < frames; ++i) {
                    if (toDevice)
                        samples[i] = halRepairOutput(ch[i]);
                    else
                        ch[i] = halRepairInput(samples[i]);
                }
            } else if (stride == 1) {
                if (toDevice)
                    memcpy(samples, ch, size_t(frames) * 4);
                else
                    memcpy(ch, samples, size_t(frames) * 4);
            } else if (toDevice) {
                interleaveSamples(samples + j, size_t(stride), ch, size_t(frames));
            } else {
                deinterleaveSamples(ch, samples + j, size_t(stride), size_t(frames));
            }
        }
        // Advances by the full stride even when n was cut, so first stays in step with the
        // device's channel numbering.
        first += stride;
    }
    return false;
}

} // namespace

bool HALAudioDevice::copyInput(const BufferList* list, HALHalf& half, int32_t inUse)
{
    bool repair = owner && owner->modelRepair;
    // The const_cast only lets both directions share halCopy; with toDevice false the device's
    // samples are just read.
    return halCopy(inputInfo, const_cast<Buffer*>(list->buffers), list->count, half.inputs, inUse, false, repair);
}

bool HALAudioDevice::copyOutput(BufferList* list, float* const* outputs, int32_t inUse)
{
    bool repair = owner && owner->modelRepair;
    return halCopy(outputInfo, list->buffers, list->count, outputs, inUse, true, repair);
}

// Zeroes whole buffers, including channels beyond those in use. A list whose buffer count differs
// from the configuration is left untouched.
void HALAudioDevice::clearOutput(BufferList* list)
{
    if (!outputInfo || !outputInfo->hasConfiguration || list->count != outputInfo->configuration.count)
        return;
    for (uint32_t b = 0; b < list->count; ++b)
        if (list->buffers[b].data)
            memset(list->buffers[b].data, 0, list->buffers[b].bytes);
}

int32_t asioIOProc(platform::audio::Device&, const TimeStamp& now, const BufferList* input, const TimeStamp* inputTime,
                   BufferList* output, const TimeStamp* outputTime, void* client)
{
    auto* device = static_cast<HALAudioDevice*>(client);
    if (!device || !device->isStarted())
        return 0;
    AsioDriverState& driver = *device->owner;
    // Bound once for the whole cycle, so the output copy below uses this same half even if
    // currentHalf changes in between.
    HALHalf& half = device->halves[driver.currentHalf.load(std::memory_order_relaxed) & 1];
    if (inputTime)
        half.inputTime = *inputTime;
    if (outputTime)
        half.outputTime = *outputTime;
    half.currentTime = now;
    // Counted before it is stored, so the position includes this cycle's block: from 0 with a
    // buffer size of 512, the half gets 512.
    device->sampleCounter += uint64_t(device->bufferSize);
    half.samplePosition = device->sampleCounter;
    bool mismatch = false;
    if (input)
        mismatch = device->copyInput(input, half, device->inputsInUse) || mismatch;
    const bool direct = driver.directProcessing.load(std::memory_order_relaxed);
    // Direct processing switches between the input and output copies, so what is written to this
    // half during the call goes out in the same cycle. Otherwise the switch comes after the output
    // copy, which sends what the half already held.
    if (direct)
        AsioDriver::switchBuffers(driver, device, half);
    if (output) {
        if (driver.muteCounter.load(std::memory_order_acquire) > 0)
            device->clearOutput(output);
        else
            mismatch = device->copyOutput(output, half.outputs, device->outputsInUse) || mismatch;
    }
    if (!direct)
        AsioDriver::switchBuffers(driver, device, half);
    // Both sides share one flag, so a cycle sends at most one reset request, after its copies and
    // the buffer switch are done.
    if (mismatch)
        asioSendResetRequest();
    return 0;
}
