#include "sampler/engine/ivseditor.h"
#include "sampler/engine/vstsampler.h"
#include "sampler/engine/vstsamplervoices.h"
#include "sampler/files/audiofile.h"
#include "sampler/files/vstsamplememory.h"
#include "sampler/model/vstrenderguard.h"
#include "sampler/model/vstsample.h"
#include "sampler/streaming/sampleaudiofilenewds.h"

#include <algorithm>

// The main thread's side of the hand-over to the render thread: the editor's
// requests, suspend and resume, and the audition player's loading.

namespace {

constexpr double kVstSamplerPreviewSeconds = 10.0;

// A loop frame of the zone as a whole frame number.
int64_t vstSamplerPreviewFrame(double frame)
{
    return int64_t(std::clamp(frame, 0.0, 4294967295.0));
}

} // namespace

void VstSampler::emptyEventQueue()
{
    while (eventQueue.pop().type != -1) {
    }
}

void VstSampler::queueNote(int32_t channel, int32_t key, int32_t velocity, bool on)
{
    VsQueuedEvent e;
    e.type = on ? VsQueuedEvent::kNoteOn : VsQueuedEvent::kNoteOff;
    e.channel = int16_t(channel);
    e.data1 = int16_t(std::clamp(key, 0, 127));
    e.data2 = int16_t(std::clamp(velocity, 1, 127));
    eventQueue.push(e); // full: dropped
}

void VstSampler::queueController(int32_t channel, int32_t controller, int32_t value)
{
    VsQueuedEvent e;
    e.type = VsQueuedEvent::kController;
    e.channel = int16_t(channel);
    e.data1 = int16_t(std::clamp(controller, 0, 127));
    e.data2 = int16_t(std::clamp(value, 0, 127));
    eventQueue.push(e);
}

void VstSampler::queuePitchBend(int32_t channel, int32_t value)
{
    const int32_t bend = std::clamp(value, 0, 16383);
    VsQueuedEvent e;
    e.type = VsQueuedEvent::kPitchBend;
    e.channel = int16_t(channel);
    e.data1 = int16_t(bend & 127);
    e.data2 = int16_t(bend >> 7);
    eventQueue.push(e);
}

void VstSampler::setPendingPedal(int32_t channel, int32_t kind, bool down)
{
    const uint64_t word = kPedalPending | (down ? kPedalDown : 0)
        | uint64_t(uint16_t(channel)) << 32 | uint64_t(uint32_t(kind));
    pendingPedal.store(word, std::memory_order_release);
}

double VstSampler::takePeakLoad()
{
    loadWatched.store(true, std::memory_order_relaxed);
    return loadMeter ? peakLoad.exchange(0.0, std::memory_order_relaxed) : 0.0;
}

void VstSampler::suspend()
{
    if (voices)
        voices->killAllVoices();
    tellEditor(IVsEditor::kNotifySuspended);
}

void VstSampler::resume()
{
    // What a host left in its buffers while stopped is looked at again.
    keptGeneration.fetch_add(1, std::memory_order_release);
    paceReset.store(true, std::memory_order_release);
    // Until the window can tell its pace, a render that may wait keeps a
    // program change at its frame, as its first blocks may wait for it.
    lastBlockMayWait.store(renderPaceMayWait(getRenderPace()), std::memory_order_relaxed);
    if (voices) {
        voices->killAllVoices();
        voices->resetAll();
    }
    emptyEventQueue();
    setEffectSampleRate(getEffectiveSampleRate());
    tellEditor(IVsEditor::kNotifySuspended);
}

void VstSampler::freeAudition()
{
    auditionPlaying.store(false, std::memory_order_seq_cst);
    // A block that saw the player playing finishes its mix first.
    VstRenderGuard::synchronize();
    gSampleMemory->freeFloats(auditionBuffer);
    auditionBuffer = nullptr;
    auditionFloats = 0;
    auditionLength = 0;
    auditionPosition.store(0, std::memory_order_relaxed);
}

void VstSampler::auditionStop() { freeAudition(); }

float* VstSampler::auditionPrepare(int32_t count)
{
    freeAudition();
    auditionBuffer = gSampleMemory->allocateFloats(count);
    auditionFloats = auditionBuffer ? count : 0;
    auditionLength = auditionFloats;
    return auditionBuffer;
}

// The length is kept within the frames the buffer holds for the channel
// count, so no position reads past it.
void VstSampler::auditionStartPrepared(int32_t channels, int32_t startFrame, int32_t loopStart, int32_t loopEnd)
{
    if (!auditionBuffer || channels < 1)
        return;
    auditionChannels = channels;
    auditionLength = std::min(auditionLength, auditionFloats / channels);
    auditionLoopStart = loopStart;
    auditionLoopEnd = loopEnd;
    auditionLooping = loopStart < loopEnd;
    auditionPosition.store(startFrame, std::memory_order_relaxed);
    auditionPlaying.store(true, std::memory_order_release);
}

bool VstSampler::auditionData(const float* samples, int32_t channels, int32_t loopStart, int32_t loopEnd,
    int32_t frames, float gain, bool looping)
{
    freeAudition();
    if (frames <= 0 || channels < 1 || !samples)
        return false;
    const int64_t count = int64_t(channels) * frames;
    if (count > INT32_MAX)
        return false;
    float* buffer = gSampleMemory->allocateFloats(count);
    if (!buffer)
        return false;
    for (int64_t i = 0; i < count; ++i)
        buffer[i] = samples[i] * gain;
    auditionBuffer = buffer;
    auditionFloats = int32_t(count);
    auditionLooping = looping;
    auditionLength = frames;
    if (loopStart == loopEnd) {
        auditionLoopStart = 0;
        auditionLoopEnd = frames;
    } else {
        auditionLoopStart = loopStart;
        auditionLoopEnd = loopEnd;
    }
    auditionChannels = channels;
    auditionPosition.store(0, std::memory_order_relaxed);
    auditionPlaying.store(true, std::memory_order_release);
    return true;
}

// The zone's file is read once, through a file of its own: the stream's
// pages are read through the stream's file by the streaming threads.
bool VstSampler::auditionZone(VstSample* zone, float gain, bool looping)
{
    freeAudition();
    if (!zone)
        return false;
    // A zone that was not loaded is only opened for the preview and let go
    // again, with the load marks it had.
    const bool wasLoaded = zone->isLoaded();
    const uint32_t loadMarks = zone->state & (VstSample::kStateLoadTried | VstSample::kStateUnloaded);
    zone->loadAudio(false);
    const bool ok = previewZone(zone, gain, looping);
    if (!wasLoaded && zone->isLoaded()) {
        zone->unloadAudio(false);
        zone->state = (zone->state & ~uint32_t(VstSample::kStateLoadTried | VstSample::kStateUnloaded)) | loadMarks;
    }
    return ok;
}

bool VstSampler::previewZone(VstSample* zone, float gain, bool looping)
{
    SampleAudioFileNewDs* stream = zone->getStream();
    if (!stream)
        return false;
    const int64_t total = stream->getFrames();
    const int32_t channels = stream->getChannels();
    if (total <= 0 || channels < 1)
        return false;
    const double endOffset = zone->sampleEnd;
    const int64_t end = endOffset >= 0.0 && endOffset <= double(total) ? int64_t(endOffset) : total;
    const int64_t first = int64_t(std::max(zone->sampleStart, 0.0));
    const int64_t limit = int64_t(double(getStoredSampleRate()) * kVstSamplerPreviewSeconds);
    const int64_t frames = std::min(end - first, limit);
    if (frames <= 0 || int64_t(channels) * frames > INT32_MAX)
        return false;

    float* buffer = gSampleMemory->allocateFloats(int64_t(channels) * frames);
    if (!buffer)
        return false;
    auto* file = new AudioFile(&stream->getPath(), 1);
    const bool read = file->getHandler() && (file->getState() & AudioFile::kStateOpen)
        && file->getChannels() == channels && file->seekFrame(first) >= 0 && file->readFloat(frames, buffer) == frames;
    file->close();
    file->release();
    if (!read) {
        gSampleMemory->freeFloats(buffer);
        return false;
    }
    const int64_t count = int64_t(channels) * frames;
    for (int64_t i = 0; i < count; ++i)
        buffer[i] *= gain;

    // The loop is kept in the file's frames; the buffer starts at the play
    // start. A loop that does not lie inside the buffer loops all of it.
    int64_t loopStart = 0;
    int64_t loopEnd = frames;
    const VstSampleLoop& loop = zone->loops[0];
    if (loop.mode == 1 && loop.end != loop.start) {
        const int64_t s = vstSamplerPreviewFrame(loop.start) - first;
        const int64_t e = vstSamplerPreviewFrame(loop.end) - first;
        if (s >= 0 && s < e && e <= frames) {
            loopStart = s;
            loopEnd = e;
        }
    }
    auditionBuffer = buffer;
    auditionFloats = int32_t(count);
    auditionLooping = looping;
    auditionLength = int32_t(frames);
    auditionLoopStart = int32_t(loopStart);
    auditionLoopEnd = int32_t(loopEnd);
    auditionChannels = channels;
    auditionPosition.store(0, std::memory_order_relaxed);
    auditionPlaying.store(true, std::memory_order_release);
    return true;
}
