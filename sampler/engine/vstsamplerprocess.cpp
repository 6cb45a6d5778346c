#include "sampler/engine/ivseditor.h"
#include "sampler/engine/vstsampler.h"
#include "sampler/engine/vstsamplervoices.h"
#include "sampler/model/vstrenderguard.h"

#include "platform/audio/sampleblocks.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>

// The render thread's side of the instrument: the block, from the host's
// call to the voice engine's render. Main-thread work lives in
// vstsampleraudition.cpp (requests, audition loading) and the other files.

namespace {

constexpr int32_t kVstSamplerTempoValidRequest = 1024;

} // namespace

void VstSampler::processReplacing(float** inputs, float** outputs, int32_t frames) noexcept
{
    int32_t flagged = 0;
    uint8_t* const silence = outputs && frames > 0 ? takeKeptOutputs(flagged) : nullptr;
    if (outputs && frames > 0) {
        const int32_t n = getNumOutputs();
        for (int32_t i = 0; i < n; ++i)
            if (outputs[i] && !(silence && outputKeptZero(i, outputs[i], frames)))
                std::memset(outputs[i], 0, sizeof(float) * size_t(frames));
    }
    process(inputs, outputs, frames);
    if (silence)
        markKeptOutputs(outputs, frames, silence, flagged);
}

bool VstSampler::keepOutputs(uint8_t* silence, int32_t count)
{
    const bool taken = silence && count > 0;
    keptSilenceCount.store(taken ? count : 0, std::memory_order_relaxed);
    keptSilence.store(taken ? silence : nullptr, std::memory_order_relaxed);
    keptGeneration.fetch_add(1, std::memory_order_release);
    return taken;
}

uint8_t* VstSampler::takeKeptOutputs(int32_t& count) noexcept
{
    const uint32_t generation = keptGeneration.load(std::memory_order_acquire);
    if (generation != keptGenerationSeen) {
        keptGenerationSeen = generation;
        std::fill(std::begin(keptOutputs), std::end(keptOutputs), KeptOutput {});
    }
    uint8_t* const silence = keptSilence.load(std::memory_order_relaxed);
    count = silence ? keptSilenceCount.load(std::memory_order_relaxed) : 0;
    return count > 0 ? silence : nullptr;
}

bool VstSampler::outputKeptZero(int32_t i, const float* output, int32_t frames) const noexcept
{
    if (i >= kKeptOutputs)
        return false;
    const KeptOutput& k = keptOutputs[size_t(i)];
    const auto from = reinterpret_cast<uintptr_t>(output);
    return from >= k.zeroFrom && from + sizeof(float) * size_t(frames) <= k.zeroTo;
}

// The call's frames are +0 or not, and the bytes known +0 grow or shrink
// with them: a host renders its buffer in neighbouring parts.
void VstSampler::markKeptOutputs(float** outputs, int32_t frames, uint8_t* silence, int32_t count) noexcept
{
    const int32_t n = std::min(getNumOutputs(), count);
    // An output nothing was ever routed to was cleared or known +0 when
    // the call began, and nothing wrote it since. The audition plays on the
    // first two.
    const uint64_t routed = routedOutputMask.load(std::memory_order_relaxed) | 3;
    for (int32_t i = 0; i < n; ++i) {
        if (!outputs[i])
            continue;
        if (i >= kKeptOutputs) {
            silence[i] = 0;
            continue;
        }
        KeptOutput& k = keptOutputs[size_t(i)];
        const auto from = reinterpret_cast<uintptr_t>(outputs[i]);
        const uintptr_t to = from + sizeof(float) * size_t(frames);
        const bool touches = from <= k.zeroTo && to >= k.zeroFrom && k.zeroFrom < k.zeroTo;
        const bool written = i >= 63 ? (routed >> 63) != 0 : ((routed >> i) & 1) != 0;
        if (!written || platform::audio::samplesArePositiveZero(outputs[i], size_t(frames))) {
            if (touches) {
                k.zeroFrom = std::min(k.zeroFrom, from);
                k.zeroTo = std::max(k.zeroTo, to);
            } else {
                k.zeroFrom = from;
                k.zeroTo = to;
            }
            continue;
        }
        silence[i] = 0;
        if (!touches)
            continue;
        // What lies past the written frames on one side stays known; the
        // other side is forgotten.
        if (from <= k.zeroFrom)
            k.zeroFrom = std::min(std::max(k.zeroFrom, to), k.zeroTo);
        else
            k.zeroTo = from;
    }
}

// A block that may wait renders up to a note whose program change came in
// the block itself, waits for the change to be loaded, and goes on from
// there: the note plays the new program, as it would a block later.
void VstSampler::process(float** inputs, float** outputs, int32_t frames) noexcept
{
    if (!voices)
        return;
    // Outside the pass: the service it waits for may wait for the passes.
    awaitWhatTheBlockNeeds(frames);
    lastBlockMayWait.store(blockMayWait(), std::memory_order_relaxed);
    LoadMeter* const meter = loadWatched.load(std::memory_order_relaxed) ? loadMeter.get() : nullptr;
    if (meter)
        meter->begin(frames);
    hostTimeInfo = getTimeInfo(kVstSamplerTempoValidRequest);
    int32_t from = 0;
    int32_t first = 0;
    for (bool opening = true;; opening = false) {
        int32_t to = frames;
        int32_t next = first;
        if (!renderBlockPart(inputs, outputs, frames, opening, from, first, to, next))
            break;
        from = to;
        first = next;
        awaitProgramChangesInBlock();
    }
    paceWindow.waited(voices->pageWait.waited);
    if (blockBeforeItsPace)
        startWaitLeft = std::max<int64_t>(startWaitLeft - voices->pageWait.waited, 0);
    if (meter && frames > 0) {
        const double load = meter->load();
        meter->stop();
        if (load > peakLoad.load(std::memory_order_relaxed))
            peakLoad.store(load, std::memory_order_relaxed);
    }
}

// Pedal and queued events come before any voice renders, so an editor
// request takes effect at frame 0 of the next block.
bool VstSampler::renderBlockPart(float** inputs, float** outputs, int32_t frames, bool opening, int32_t from,
                                 int32_t first, int32_t& to, int32_t& next) noexcept
{
    // Curve tables and key maps replaced during this part stay alive until it ends.
    VstRenderGuard::Scope pass;
    voices->beginBlock();
    const VsMidiEvent* events = blockMidi();
    const int32_t count = blockMidiCount();
    const bool stops = blockMayWait() && serviceWake.load(std::memory_order_acquire)
        && getNumInputs() <= kPartChannels && getNumOutputs() <= kPartChannels;
    bool stopped = false;
    to = frames;
    next = count;
    for (int32_t i = first; i < count; ++i) {
        if (stops && voices->noteAwaitsProgramChange(events[i])) {
            to = std::clamp(events[i].offset, from, frames);
            next = i;
            stopped = true;
            break;
        }
        VsMidiEvent e = events[i];
        e.offset = std::max(e.offset - from, 0);
        voices->midiEvent(e);
    }
    if (opening) {
        applyPendingPedal();
        activeSlotMask.store(0, std::memory_order_relaxed);
        if (outputs && frames > 0)
            mixAudition(outputs, frames);
        deliverQueuedEvents();
    }
    if (from > 0) {
        for (int32_t i = 0; inputs && i < getNumInputs(); ++i)
            partInputs[i] = inputs[i] ? inputs[i] + from : nullptr;
        for (int32_t o = 0; outputs && o < getNumOutputs(); ++o)
            partOutputs[o] = outputs[o] ? outputs[o] + from : nullptr;
        voices->process(inputs ? partInputs : nullptr, outputs ? partOutputs : nullptr, to - from);
    } else {
        voices->process(inputs, outputs, to);
    }
    if (voices->endBlockProgramChanges())
        if (const ServiceWake wake = serviceWake.load(std::memory_order_acquire))
            wake();
    return stopped;
}

bool VstSampler::nextBlockMayWait() const noexcept
{
    if (!serviceWake.load(std::memory_order_acquire))
        return false;
    const RenderPace pace = getRenderPace();
    return pace == RenderPace::Offline
        || (pace == RenderPace::AheadOfClock && lastBlockMayWait.load(std::memory_order_relaxed));
}

namespace {

int64_t vstSamplerSteadyNanos()
{
    using namespace std::chrono;
    return duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count();
}

} // namespace

void VstSampler::awaitWhatTheBlockNeeds(int32_t frames) noexcept
{
    const int64_t now = vstSamplerSteadyNanos();
    if (paceReset.exchange(false, std::memory_order_acq_rel)) {
        paceWindow.reset();
        startWaitLeft = int64_t(kStartWaitMs) * 1000000;
    }
    const double rate = voices->getSampleRate() > 0 ? voices->getSampleRate() : 44100.0;
    const RenderPaceWindow::Judgement judged = paceWindow.beginBlock(now, std::max(frames, 0) / rate);
    blockPace = getRenderPace();
    voices->setRenderPace(blockPace);

    // A render ahead of the clock has that much time to spare: a real-time
    // host's buffers hold at least what it is ahead, so a wait within the
    // spare time beyond the margin leaves them as full as the margin. The
    // window holds no more than a fraction of a second, so neither the
    // device's clock drifting from this one nor the host's periods longer
    // than its calls make a lead it does not have.
    SampleAudioStream::SamplePageWait& wait = voices->pageWait;
    wait.until = 0;
    wait.waited = 0;
    blockWaitUntil = 0;
    blockBeforeItsPace = false;
    if (blockPace == RenderPace::Offline) {
        blockWaitUntil = now + int64_t(kProgramChangeWaitMs) * 1000000;
    } else if (blockPace == RenderPace::AheadOfClock) {
        if (!judged.paced) {
            const double margin = kClockMarginPeriods * std::max(voices->getBlockSize(), 1) / rate;
            const double spare = std::min(judged.lead - margin, kProgramChangeWaitMs * 1e-3);
            if (spare > 0) {
                blockWaitUntil = now + int64_t(spare * 1e9);
                if (!judged.atDevicePace)
                    wait.until = blockWaitUntil;
            }
        }
        // An export's first notes often share their tick with their
        // programs' changes; before the window can tell whether the render
        // runs ahead, its first blocks may wait a little for those changes
        // and the pages of the programs they load. A real-time host that
        // does not say so loses at most this much, once per resume.
        if (judged.unjudged && startWaitLeft > 0 && now + startWaitLeft > blockWaitUntil) {
            blockWaitUntil = now + startWaitLeft;
            wait.until = blockWaitUntil;
            blockBeforeItsPace = true;
        }
    }
    if (voices->programChangesPending())
        awaitProgramChangesInBlock();
}

int32_t VstSampler::blockWaitMs() const noexcept
{
    if (blockPace == RenderPace::Offline)
        return kProgramChangeWaitMs;
    if (blockWaitUntil <= 0)
        return 0;
    const int64_t left = blockWaitUntil - vstSamplerSteadyNanos();
    return left > 0 ? int32_t(std::min<int64_t>(left / 1000000, kProgramChangeWaitMs)) : 0;
}

bool VstSampler::awaitProgramChangesInBlock() noexcept
{
    if (!voices || !voices->programChangesPending())
        return true;
    const ServiceWake wake = serviceWake.load(std::memory_order_acquire);
    if (!wake)
        return false;
    // A render that does not wait hears the change from the block after the
    // one in which it is loaded.
    wake();
    const int32_t ms = blockWaitMs();
    if (ms <= 0)
        return false;
    const int64_t began = vstSamplerSteadyNanos();
    const bool loaded = voices->awaitProgramChanges(ms);
    const int64_t waited = vstSamplerSteadyNanos() - began;
    paceWindow.waited(waited);
    if (blockBeforeItsPace)
        startWaitLeft = std::max<int64_t>(startWaitLeft - waited, 0);
    return loaded;
}

int32_t VstSampler::processEvents(VstEvents* events)
{
    hostTimeInfo = getTimeInfo(kVstSamplerTempoValidRequest);
    if (voices)
        voices->processEvents(events);
    return 1;
}

// Programs change on the main thread, so a program change sets out as soon as
// the host sends it: a host that lets the main thread run before the block has
// the notes after it, even in its own block, find the new program. A block
// that may wait keeps it at its frame, and waits for it before those notes.
bool VstSampler::takeMessageAtOnce(const VsMidiEvent& event) noexcept
{
    if (!voices || event.kind() != 0xC0 || nextBlockMayWait())
        return false;
    VstRenderGuard::Scope pass;
    voices->midiEvent(event);
    return true;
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
