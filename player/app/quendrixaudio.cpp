#include "player/app/quendrixaudio.h"
#include "player/app/quendrixsong.h"

#include "framework/base/fstring.h"
#include "framework/core/fdefaults.h"
#include "framework/core/fmessage.h"
#include "framework/gui/app/ucontroller.h"
#include "platform/audio/audiodevice.h"
#include "player/app/vstplughost.h"
#include "player/app/vstplugrouting.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

QuendrixAudio* gQuendrixAudio = nullptr;
// Installed on the main thread, read by the audio thread.
std::atomic<IQuendrixMidiDrain*> gQuendrixMidiDrain { nullptr };
std::atomic<QuendrixSong*> gQuendrixRenderSong { nullptr };

float** quendrixAudioBuffers(int32_t count, int32_t frames)
{
    if (count <= 0)
        return nullptr;
    auto** buffers = new float*[size_t(count)];
    for (int32_t i = 0; i < count; ++i)
        buffers[i] = new float[size_t(std::max(frames, 1))]();
    return buffers;
}

void quendrixAudioFree(float**& buffers, int32_t count)
{
    for (int32_t i = 0; buffers && i < count; ++i)
        delete[] buffers[i];
    delete[] buffers;
    buffers = nullptr;
}

// dst += src; the shape the compiler vectorises.
void quendrixAudioAdd(float* __restrict dst, const float* __restrict src, int32_t n)
{
    for (int32_t i = 0; i < n; ++i)
        dst[i] += src[i];
}

} // namespace

void setQuendrixMidiDrain(IQuendrixMidiDrain* drain)
{
    gQuendrixMidiDrain.store(drain, std::memory_order_release);
}

void setQuendrixRenderSong(QuendrixSong* song)
{
    gQuendrixRenderSong.store(song, std::memory_order_release);
}

IQuendrixMidiDrain* getQuendrixMidiDrain()
{
    return gQuendrixMidiDrain.load(std::memory_order_acquire);
}

int64_t QuendrixBufferFrames::frameOf(double seconds, double rate)
{
    return int64_t(std::floor(seconds * rate + 0.5));
}

bool QuendrixBufferFrames::isDue(double seconds) const
{
    return seconds < 0 || frameOf(seconds, sampleRate) < first + frames;
}

int32_t QuendrixBufferFrames::offsetOf(double seconds) const
{
    if (seconds < 0 || frames <= 0)
        return 0;
    const int64_t offset = frameOf(seconds, sampleRate) - first;
    return int32_t(std::clamp<int64_t>(offset, 0, frames - 1));
}

int64_t QuendrixBufferFrames::lastDueNanos() const
{
    // Below the middle of the buffer's end frame: times there round into the buffer.
    const double end = (double(first + frames) - 0.5) * 1e9 / sampleRate;
    return int64_t(std::ceil(end)) - 1;
}

QuendrixAudio::QuendrixAudio(VstPlug* p)
    : plug(p)
{
    gQuendrixAudio = this;
    if (gController)
        gController->addIdleHandler(this);
    routing = new VstPlugRouting(plug);
    events = static_cast<VstEvents*>(calloc(1, vstEventsSize(kMaxEvents)));
    records = new VstEvent[kMaxEvents];
    VstEvent** list = vstEventRecords(events);
    for (int32_t i = 0; i < kMaxEvents; ++i) {
        auto* midi = reinterpret_cast<VstMidiEvent*>(&records[i]);
        *midi = VstMidiEvent();
        list[i] = &records[i];
    }
}

QuendrixAudio::~QuendrixAudio()
{
    if (gController)
        gController->removeIdleHandler(this);
    char name[32];
    if (currentDriverName(name) && gDefaultPool)
        gDefaultPool->setString(kGroup, kDriverKey, name);
    saveRouting();
    freeBuffers();
    delete[] records;
    free(events);
    if (routing)
        routing->decRef();
    routing = nullptr;
    if (gQuendrixAudio == this)
        gQuendrixAudio = nullptr;
    if (AsioSetup* setup = AsioSetup::getInstance(); setup && setup->getProcessor() == this)
        setup->setProcessor(nullptr);
}

QuendrixAudio* QuendrixAudio::getInstance()
{
    return gQuendrixAudio;
}

bool QuendrixAudio::currentDriverName(char name[32]) const
{
    AsioSetup* setup = AsioSetup::getInstance();
    return setup && setup->getCurrentDriverIndex() >= 0 && setup->getDriverName(name, -1);
}

int32_t QuendrixAudio::receiveMessage(FMessage* message)
{
    if (!message || !message->isName("Idle"))
        return 0;
    if (AsioSetup* setup = AsioSetup::getInstance())
        setup->checkReset();
    if (display)
        display->updateMeters();
    return 1;
}

void QuendrixAudio::setDisplay(IQuendrixDisplay* d)
{
    display = d;
    if (!display || !plug)
        return;
    std::vector<FString> names(size_t(std::max(plug->getNumOutputs(), 0)));
    for (int32_t i = 0; i < int32_t(names.size()); ++i)
        plug->getOutputName(i, names[size_t(i)]);
    display->setOutputNames(names.data(), int32_t(names.size()));
    display->setBufferDuration(sampleRate > 0 ? blockSize / sampleRate : 0);
}

void QuendrixAudio::freeBuffers()
{
    quendrixAudioFree(inputBuffers, numInputs);
    quendrixAudioFree(outputBuffers, numOutputs);
    numInputs = numOutputs = 0;
}

void QuendrixAudio::prepare(int32_t size, double rate)
{
    if (size != blockSize) {
        freeBuffers();
        blockSize = size;
        if (plug) {
            numInputs = plug->getNumInputs();
            numOutputs = plug->getNumOutputs();
            inputBuffers = quendrixAudioBuffers(numInputs, blockSize);
            outputBuffers = quendrixAudioBuffers(numOutputs, blockSize);
            plug->setBlockSize(blockSize);
        }
    }
    if (rate != sampleRate) {
        sampleRate = rate;
        if (plug)
            plug->setSampleRate(float(rate));
    }
    if (display)
        display->setBufferDuration(sampleRate > 0 ? blockSize / sampleRate : 0);
}

void QuendrixAudio::start()
{
    if (IQuendrixMidiDrain* drain = getQuendrixMidiDrain())
        drain->clearNoteTable();
    if (plug)
        plug->resume();
    if (display)
        display->start();
}

void QuendrixAudio::stop()
{
    if (plug)
        plug->suspend();
    if (IQuendrixMidiDrain* drain = getQuendrixMidiDrain())
        drain->clearNoteTable();
    if (display)
        display->stop();
}

void QuendrixAudio::driverChanged(bool resetAll)
{
    AsioSetup* setup = AsioSetup::getInstance();
    int32_t outputs = setup ? setup->getOutputCount() : 0;
    for (int32_t i = 0; i < routing->getCount(); ++i)
        if (resetAll || routing->getRoute(i) >= outputs)
            routing->setRoute(i, routing->getDefault(i));
    routing->changed(kChanged);
    applyRouting();
}

void QuendrixAudio::applyRouting()
{
    AsioSetup* setup = AsioSetup::getInstance();
    if (!setup)
        return;
    bool wasStarted = setup->isStarted();
    if (wasStarted)
        setup->stop();
    bool flag = false;
    for (int32_t c = 0; c < setup->getOutputCount(); ++c) {
        bool routed = false;
        for (int32_t i = 0; i < routing->getCount() && !routed; ++i)
            routed = routing->getRoute(i) == c;
        if (routed)
            flag = true;
        else if (c % 2 == 0)
            flag = false;
        setup->setOutputPairActive(c, flag);
    }
    if (wasStarted)
        setup->start();
}

void QuendrixAudio::loadRouting()
{
    AsioSetup* setup = AsioSetup::getInstance();
    char name[32] = {};
    bool named = currentDriverName(name);
    routing->resetToDefaults();
    if (named)
        routing->load(name);
    int32_t outputs = setup ? setup->getOutputCount() : 0;
    for (int32_t i = 0; i < routing->getCount(); ++i)
        if (routing->getRoute(i) >= outputs)
            routing->setRoute(i, routing->getDefault(i));
    applyRouting();
}

void QuendrixAudio::saveRouting()
{
    char name[32];
    if (routing && currentDriverName(name))
        routing->save(name);
}

void QuendrixAudio::process()
{
    AsioSetup* setup = AsioSetup::getInstance();
    if (!plug || !setup)
        return;
    const int32_t n = std::min(setup->getBufferSize(), blockSize);
    if (VstPlugHost* host = VstPlugHost::getInstance())
        host->updateTimeInfo(setup->getSamplePosition(), setup->getSystemTime(), -1, false);
    // A render's song plays on the device's frame clock: its events up to
    // this buffer's end, each at its own frame inside the buffer. Live MIDI
    // carries times of another clock and sounds at the buffer's start.
    QuendrixSong* song = gQuendrixRenderSong.load(std::memory_order_acquire);
    QuendrixBufferFrames buffer;
    // The driver's sample position counts the frames up to this buffer's end.
    buffer.first = std::max<int64_t>(0, int64_t(setup->getSamplePosition()) - n);
    buffer.frames = n;
    buffer.sampleRate = sampleRate;
    if (song && sampleRate > 0)
        song->pumpUntil(buffer.lastDueNanos());
    if (IQuendrixMidiDrain* drain = getQuendrixMidiDrain()) {
        int32_t drained = song && sampleRate > 0 ? drain->drainEventsAt(vstEventRecords(events), kMaxEvents, buffer)
                                                 : drain->drainEvents(vstEventRecords(events), kMaxEvents);
        if (drained > 0) {
            events->numEvents = drained;
            plug->dispatch(effProcessEvents, 0, 0, events);
        }
    }
    if (plug->canReplacing()) {
        plug->processReplacing(inputBuffers, outputBuffers, n);
    } else {
        for (int32_t i = 0; i < numOutputs; ++i)
            memset(outputBuffers[i], 0, size_t(n) * sizeof(float));
        plug->process(inputBuffers, outputBuffers, n);
    }
    if (display)
        display->process(setup->getSystemTime(), outputBuffers, n, numOutputs);
    bool written[kMaxDriverOutputs] = {};
    for (int32_t i = 0; i < numOutputs; ++i) {
        int32_t t = routing->getRoute(i);
        float* d = setup->getOutputBuffer(t);
        if (!d)
            continue;
        if (written[t]) {
            quendrixAudioAdd(d, outputBuffers[i], n);
        } else {
            memcpy(d, outputBuffers[i], size_t(n) * sizeof(float));
            written[t] = true;
        }
    }
}

bool startAudio(VstPlug* plug)
{
    auto* audio = new QuendrixAudio(plug);
    auto* setup = new AsioSetup(audio, false);
    const char* stored = gDefaultPool ? gDefaultPool->getString(QuendrixAudio::kGroup, QuendrixAudio::kDriverKey)
                                      : nullptr;
    int32_t index = stored && *stored ? setup->findDriver(stored) : -1;
    bool selected = setup->selectDriver(index >= 0 ? index : 0);
    if (!selected)
        selected = setup->selectDriver(0);
    if (!selected) {
        audio->decRef();
        delete setup;
        return false;
    }
    audio->loadRouting();
    setup->start();
    return true;
}

QuendrixAudioStart startPlayerAudio(VstPlug* plug, FILE* err)
{
    QuendrixAudioStart result;
    result.started = startAudio(plug);
    if (!result.started) {
        result.alert = QuendrixAudioStart::kFailureAlert;
        return result;
    }
    char name[32] = {};
    AsioSetup* setup = AsioSetup::getInstance();
    if (err && setup && setup->getDriverName(name, -1) && strcmp(name, platform::audio::System::kNullDeviceName) == 0 &&
        !platform::audio::System::instance().hasHardware())
        fputs(QuendrixAudioStart::kNullDeviceLine, err);
    return result;
}

void stopPlayerAudio()
{
    AsioSetup* setup = AsioSetup::getInstance();
    if (setup)
        setup->stop();
    if (QuendrixAudio* audio = QuendrixAudio::getInstance())
        audio->decRef();
    delete setup;
}
