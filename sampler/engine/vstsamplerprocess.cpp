#include "sampler/engine/ivseditor.h"
#include "sampler/engine/vstsampler.h"
#include "sampler/engine/vstsamplervoices.h"
#include "sampler/model/vstrenderguard.h"

#include <cstring>

// The render thread's side of the instrument: the block, from the host's
// call to the voice engine's render. Main-thread work lives in
// vstsampleraudition.cpp (requests, audition loading) and the other files.

namespace {

constexpr int32_t kVstSamplerTempoValidRequest = 1024;

} // namespace

void VstSampler::processReplacing(float** inputs, float** outputs, int32_t frames) noexcept
{
    if (outputs && frames > 0) {
        const int32_t n = getNumOutputs();
        for (int32_t i = 0; i < n; ++i)
            if (outputs[i])
                std::memset(outputs[i], 0, sizeof(float) * size_t(frames));
    }
    process(inputs, outputs, frames);
}

// Pedal and queued events come before any voice renders, so an editor
// request takes effect at frame 0 of the next block.
void VstSampler::process(float** inputs, float** outputs, int32_t frames) noexcept
{
    if (!voices)
        return;
    // Curve tables and key maps replaced during this block stay alive until it ends.
    VstRenderGuard::Scope pass;
    LoadMeter* const meter = loadWatched.load(std::memory_order_relaxed) ? loadMeter.get() : nullptr;
    if (meter)
        meter->begin(frames);
    hostTimeInfo = getTimeInfo(kVstSamplerTempoValidRequest);
    voices->setProcessLevel(getCurrentProcessLevel());
    voices->beginBlock();
    deliverHostMidi();
    applyPendingPedal();
    activeSlotMask.store(0, std::memory_order_relaxed);
    if (outputs && frames > 0)
        mixAudition(outputs, frames);
    deliverQueuedEvents();
    voices->process(inputs, outputs, frames);
    if (meter && frames > 0) {
        const double load = meter->load();
        meter->stop();
        if (load > peakLoad.load(std::memory_order_relaxed))
            peakLoad.store(load, std::memory_order_relaxed);
    }
}

int32_t VstSampler::processEvents(VstEvents* events)
{
    hostTimeInfo = getTimeInfo(kVstSamplerTempoValidRequest);
    if (voices)
        voices->processEvents(events);
    return 1;
}

// Programs change on the main thread, so a program change sets out as soon as
// the host sends it: a host that lets the main thread run before the block (an
// offline render) has the notes after it, even in its own block, find the
// new program.
bool VstSampler::takeMessageAtOnce(const VsMidiEvent& event) noexcept
{
    if (!voices || event.kind() != 0xC0)
        return false;
    VstRenderGuard::Scope pass;
    voices->midiEvent(event);
    return true;
}

void VstSampler::deliverHostMidi() noexcept
{
    const VsMidiEvent* events = blockMidi();
    const int32_t count = blockMidiCount();
    for (int32_t i = 0; i < count; ++i)
        voices->midiEvent(events[i]);
}

void VstSampler::applyPendingPedal() noexcept
{
    const uint64_t pedal = pendingPedal.exchange(0, std::memory_order_acquire);
    if (!(pedal & kPedalPending))
        return;
    const int32_t kind = int32_t(uint32_t(pedal));
    const int32_t channel = int16_t(uint16_t(pedal >> 32));
    const int32_t value = (pedal & kPedalDown) ? 127 : 0;
    switch (kind) {
    case 0:
        voices->sustainPedal(channel, value, 0);
        break;
    case 1:
        voices->sostenutoPedal(channel, value, 0);
        break;
    case 2:
        voices->softPedal(channel, value, 0);
        break;
    default:
        break; // dropped
    }
}

void VstSampler::deliverQueuedEvents() noexcept
{
    for (int32_t i = 0; i < kEventQueueSize; ++i) {
        const VsQueuedEvent e = eventQueue.pop();
        if (e.type == -1)
            break;
        switch (e.type) {
        case VsQueuedEvent::kNoteOn:
            voices->noteOn(e.channel, e.data1, e.data2, 0, -1);
            break;
        case VsQueuedEvent::kNoteOff:
            voices->setReleaseVelocity(double(e.data2) / 127.0);
            voices->noteOff(e.channel, e.data1, 0, false);
            break;
        case VsQueuedEvent::kController:
            voices->controlChange(e.channel, e.data1, e.data2, 0);
            break;
        case VsQueuedEvent::kPitchBend:
            voices->pitchBend(e.channel, e.data1, e.data2);
            break;
        default:
            break;
        }
    }
}

float VstSampler::getTempoAndPosition(double& position) noexcept
{
    if (!useGlobalTempo && hostTimeInfo && hostTimeInfo->tempo > 0.0) {
        position = hostTimeInfo->ppqPos;
        return float(hostTimeInfo->tempo);
    }
    position = 0.0;
    return globalTempo;
}

// Runs inside the block's guard pass: a stop waits for the pass to end
// before it frees the buffer.
void VstSampler::mixAudition(float** outputs, int32_t frames) noexcept
{
    if (auditionPlaying.load(std::memory_order_seq_cst)) {
        float* left = outputs[0];
        float* right = getNumOutputs() >= 2 ? outputs[1] : outputs[0];
        int32_t position = auditionPosition.load(std::memory_order_relaxed);
        if (auditionLooping && position >= auditionLoopEnd)
            position = auditionLoopStart;
        if (position >= 0 && position < auditionLength && left && right) {
            const int32_t channels = auditionChannels;
            for (int32_t f = 0; f < frames && auditionPlaying.load(std::memory_order_relaxed); ++f) {
                if (auditionLooping && position >= auditionLoopEnd)
                    position = auditionLoopStart;
                if (position >= 0 && position < auditionLength) {
                    const float* frame = auditionBuffer + int64_t(position) * channels;
                    left[f] += frame[0];
                    right[f] += channels >= 2 ? frame[1] : frame[0];
                }
                ++position;
            }
            auditionPosition.store(position, std::memory_order_relaxed);
        }
    }
}
