/*
 * Runs a VST plug-in as the sound source behind a ReWire bridge. openBridge connects to the device
 * and its shared memory, setPlugin sizes the channel arrays and starts the serving thread, and
 * onAudioInfo fills the arrays and lets requests through. processBlock then answers a request by
 * passing on time and MIDI, rendering, and marking the served channels in shared memory. The flags
 * ready and busy guard the plug-in pointer, arrays and buffers: whoever changes these calls
 * holdRequests first, and ready is set again at the end of onAudioInfo.
 */
#include "player/app/quendrixrewireengine.h"

#include "framework/core/fmessage.h"
#include "framework/gui/app/ucontroller.h"
#include "framework/gui/views/utimer.h"
#include "platform/sys/fpmode.h"
#include "platform/vst2/vst2.h"
#include "player/app/quendrixaudio.h"
#include "player/app/quendrixmidi.h"
#include "player/app/rewiredevicedesc.h"
#include "player/app/vstplughost.h"

#include <algorithm>
#include <cstring>
#include <thread>

using namespace platform::rewire;

namespace {

QuendrixRewireEngine* gQuendrixRewireEngine = nullptr;

void quendrixRewireSleep(int32_t ms)
{
    FThread::sleep(ms);
}

QuendrixRewireEngine::Sleeper gQuendrixRewireSleeper = &quendrixRewireSleep;

} // namespace

QuendrixRewireEngine* QuendrixRewireEngine::instance()
{
    if (!gQuendrixRewireEngine)
        gQuendrixRewireEngine = new QuendrixRewireEngine;
    return gQuendrixRewireEngine;
}

QuendrixRewireEngine* QuendrixRewireEngine::getInstance()
{
    return gQuendrixRewireEngine;
}

void QuendrixRewireEngine::destroyInstance()
{
    if (QuendrixRewireEngine* engine = gQuendrixRewireEngine) {
        // Cleared before the release, so getInstance already answers null while the engine is
        // being destroyed.
        gQuendrixRewireEngine = nullptr;
        engine->release();
    }
}

void QuendrixRewireEngine::setSleeper(Sleeper sleeper)
{
    // Null restores the normal sleep, so closeBridge can call the pointer without a test.
    gQuendrixRewireSleeper = sleeper ? sleeper : &quendrixRewireSleep;
}

QuendrixRewireEngine::QuendrixRewireEngine()
    : events(std::make_unique<QuendrixMidiBlock>(kMaxEvents))
{
    readReWireDeviceDescription();
}

QuendrixRewireEngine::~QuendrixRewireEngine()
{
    // The thread must be gone before the buffers it writes.
    if (thread)
        stop();
    if (timer && gController)
        gController->destroyTimer(timer);
    timer = nullptr;
    freeArrays();
    if (gQuendrixRewireEngine == this)
        gQuendrixRewireEngine = nullptr;
}

int32_t QuendrixRewireEngine::receiveMessage(FMessage* message)
{
    if (message && message->isName("Timer")) {
        idle();
        return 1;
    }
    return 0;
}

bool QuendrixRewireEngine::openBridge()
{
    // The timer is made before anything can fail and stays after a failure, so idle keeps being
    // called. A repeated openBridge reuses it.
    if (!timer && gController)
        timer = gController->createTimer(this, 0, kPollMs);
    if (!open())
        return false;
    const ReWireDeviceDesc& desc = getReWireDeviceDesc();
    if (!desc.loaded)
        return false;
    if (!connect(desc.deviceSignature))
        return false;
    return memory.open(desc.deviceIPCName, desc.numChannels, 0, 0);
}

void QuendrixRewireEngine::closeBridge()
{
    // The device is given time to take the goodbye; without a connection
    // nobody is told and nobody waits.
    if (sendCode(kPanelKilled))
        gQuendrixRewireSleeper(kCloseWaitMs);
    stop();
    disconnect();
    close();
    if (timer && gController)
        gController->destroyTimer(timer);
    timer = nullptr;
}

void QuendrixRewireEngine::onNoMixer()
{
    const ReWireDeviceDesc& desc = getReWireDeviceDesc();
    registerDevice(desc.loaded ? desc.deviceDLLName : kDefaultDeviceFile);
}

void QuendrixRewireEngine::startServing()
{
    if (thread)
        return;
    // Must be cleared before the thread starts, or a request left from the previous stop would
    // still be standing.
    stopRequested.store(0, std::memory_order_release);
    thread = std::make_unique<ReWireThread>(this);
    thread->setPriority(4);
    thread->start("ReWireThread");
}

void QuendrixRewireEngine::stopServing()
{
    if (!thread)
        return;
    if (!thread->join(5000))
        thread->cancel();
    thread.reset();
}

void QuendrixRewireEngine::onQuit(const uint8_t*, int32_t)
{
    if (gController)
        gController->requestQuit();
}

void QuendrixRewireEngine::holdRequests()
{
    // Either the ReWire thread sees ready cleared, or we see it busy and
    // wait for its request to end: both flags are sequentially consistent.
    ready.store(0);
    // Must not be called from inside processBlock: busy is set there, so the loop would wait for
    // itself.
    while (busy.load() != 0)
        std::this_thread::yield();
}

void QuendrixRewireEngine::freeArrays()
{
    holdRequests();
    // Just the pointer arrays are owned here. The samples they point to belong to the silence and
    // scratch vectors or to the shared memory.
    delete[] inputs;
    delete[] outputs;
    inputs = outputs = nullptr;
    numInputs = numOutputs = 0;
}

void QuendrixRewireEngine::setPlugin(VstPlug* plug)
{
    // Holds requests off and drops the old arrays before the pointer changes, so a running request
    // finishes with the plug-in it began with.
    freeArrays();
    plugin = plug;
    if (!plug)
        return;
    numInputs = std::max(plug->getNumInputs(), 0);
    numOutputs = std::max(plug->getNumOutputs(), 0);
    // At least one entry is allocated, so a plug-in without channels still gets a valid array. The
    // entries start as null and are filled by onAudioInfo; until then ready stays 0.
    inputs = new float*[size_t(std::max(numInputs, 1))]();
    outputs = new float*[size_t(std::max(numOutputs, 1))]();
    sendCode(kPanelReady);
    startServing();
}

void QuendrixRewireEngine::onAudioInfo(const uint8_t* payload)
{
    int32_t block = 0;
    float rate = 0;
    // Copied bytewise because the payload need not be aligned: the block size is in bytes 0 to 3,
    // the rate in bytes 4 to 7.
    std::memcpy(&block, payload, 4);
    std::memcpy(&rate, payload + 4, 4);
    holdRequests();
    ReWireBridgePanelApp::onAudioInfo(payload);
    samplePosition = 0;
    // A size no request could use keeps the engine not ready.
    if (block < 1 || block > kDefaultFrames * 16 || !(rate > 0)) {
        // Reached for a NaN rate as well, since the test is written as a negation. holdRequests
        // has already cleared ready, so returning here keeps requests out.
        appliedBlockSize = 0;
        return;
    }
    // assign may move the storage, so the channel pointers have to be taken afterwards. All inputs
    // share the one silent buffer.
    silenceBuffer.assign(size_t(block), 0.0f);
    scratchBuffer.assign(size_t(block), 0.0f);
    appliedBlockSize = block;
    for (int32_t i = 0; i < numInputs; ++i)
        inputs[i] = silenceBuffer.data();
    // The minimum is taken unsigned, before the cast, so a huge count in shared memory becomes
    // kMaxChannels and not a negative number.
    const int32_t channelCount = int32_t(std::min<uint32_t>(memory.read32(kChannelCountOffset), kMaxChannels));
    for (int32_t i = 0; i < numOutputs; ++i) {
        float* shared = i < channelCount ? memory.channel(i) : nullptr;
        // Outputs without a shared channel write into one common scratch buffer, whose content is
        // not used. The plug-in still gets a pointer for each output it declares.
        outputs[i] = shared ? shared : scratchBuffer.data();
    }
    if (plugin) {
        // The plug-in is suspended around the change because VST 2 expects block size and sample
        // rate to be set while processing is off.
        plugin->suspend();
        plugin->setBlockSize(block);
        plugin->setSampleRate(rate);
        plugin->resume();
    }
    // Comes last: from here on processBlock may use the arrays and buffers.
    ready.store(1);
}

float* QuendrixRewireEngine::getOutputAddress(int32_t output) const
{
    return output >= 0 && output < numOutputs ? outputs[output] : nullptr;
}

void QuendrixRewireEngine::processBlock(ReWireSharedMemory& shared)
{
    // Set before ready is read. In the other order holdRequests could see no request running and
    // free the arrays while this one goes on to use them.
    busy.store(1);
    if (ready.load() == 0 || !plugin) {
        busy.store(0);
        return;
    }
    platform::sys::FlushToZeroGuard flushToZero;
    ReWireRequestView request;
    // The shared buffers are only as long as the creator's capacity and the
    // format's block size: anything beyond is refused, not clamped.
    if (readReWireRequest(shared.controlBytes(), kControlBytes, shared.audioLength(), shared.eventLength(),
                          appliedBlockSize, kMaxEvents, request)
        != ReWireRequestCheck::Ok) {
        // A refused request leaves the audio and the served bits untouched; the counter is its one
        // trace here.
        refused.fetch_add(1, std::memory_order_relaxed);
        busy.store(0);
        return;
    }
    const int32_t frames = request.frameCount;
    if (VstPlugHost* host = VstPlugHost::getInstance()) {
        // The request's integers are scaled for the host: a tempo of 120000 becomes 120.0, and a
        // song position of 30720 becomes 2.0 below.
        host->setTimeInfo(getSampleRate(), request.tempo / 1000.0, request.signatureNumerator,
                          request.signatureDenominator);
        host->updateTimeInfo(samplePosition, -1, request.songPosition / 15360.0, request.playing != 0);
    }
    // Advanced after the host was told, so the plug-in sees the position of the block's first
    // frame. It counts on even while the song is stopped.
    samplePosition += frames;

    VstEvents* block = events->events();
    VstEvent** records = vstEventRecords(block);
    int32_t count = 0;
    for (int32_t i = 0; i < request.eventCount; ++i) {
        ReWireEventRecord record;
        if (!readReWireEvent(shared.eventBytes(), shared.eventLength(), i, record))
            break;
        auto* midi = reinterpret_cast<VstMidiEvent*>(records[count++]);
        // Keeps the offset inside the block: with 64 frames, time 70 becomes 63 and -3 becomes 0.
        // A request of 0 frames gives 0.
        midi->deltaFrames = record.time >= frames ? std::max(frames - 1, 0) : std::max(record.time, 0);
        midi->midiData[0] = char((record.channel & 0x0F) | (record.status & 0xFF));
        midi->midiData[1] = char(record.data1 & 0xFF);
        midi->midiData[2] = char(record.data2 & 0xFF);
    }
    if (count > 0) {
        block->numEvents = count;
        plugin->dispatch(effProcessEvents, 0, 0, block);
        // The player's own events below carry no offset.
        for (int32_t i = 0; i < count; ++i)
            reinterpret_cast<VstMidiEvent*>(records[i])->deltaFrames = 0;
    }
    if (IQuendrixMidiDrain* drain = getQuendrixMidiDrain()) {
        // Refills the same records, so the request's own events must have been dispatched before
        // this.
        const int32_t own = drain->drainEvents(records, kMaxEvents);
        if (own > 0) {
            block->numEvents = own;
            plugin->dispatch(effProcessEvents, 0, 0, block);
        }
    }
    if (frames > 0) {
        if (plugin->canReplacing()) {
            plugin->processReplacing(inputs, outputs, frames);
        } else {
            // The older VST 2 process call adds to the outputs instead of overwriting them, so
            // they have to start from zero.
            for (int32_t i = 0; i < numOutputs; ++i)
                std::memset(outputs[i], 0, size_t(frames) * sizeof(float));
            plugin->process(inputs, outputs, frames);
        }
    }
    const int32_t servable = std::min(numOutputs, request.channelCount);
    uint32_t servedWords[8] = {};
    for (int32_t c = 0; c < servable; ++c)
        if (request.isRequested(c) && shared.channel(c))
            servedWords[c / 32] |= 1u << (c % 32);
    // Bits already set in the shared words are kept, and words without a newly served channel are
    // not written.
    for (int32_t w = 0; w < 8; ++w)
        if (servedWords[w])
            shared.write32(kServedChannelsOffset + 4 * w, shared.read32(kServedChannelsOffset + 4 * w) | servedWords[w]);
    served.fetch_add(1, std::memory_order_relaxed);
    // Last step: once busy is 0, holdRequests may return and the arrays may be freed.
    busy.store(0);
}
