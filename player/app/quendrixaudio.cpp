/*
 * Turns one device buffer at a time into sound: MIDI events go to the plug-in, the plug-in fills
 * one buffer per output, and those buffers are copied or summed into the device channels their
 * routes name. Buffers and tables are sized in prepare, so process needs no allocation of its own.
 * In a render a song supplies the events on the device's frame clock, and a buffer may be played
 * in several parts. The drain and song pointers are shared between threads as atomics, the
 * render's idle handshake under a mutex. startPlayerAudio builds the processor and its setup, and
 * stopPlayerAudio takes them down in an order that lets the driver name and routes still be
 * stored.
 */
#include "player/app/quendrixaudio.h"
#include "player/app/quendrixsong.h"

#include "framework/base/fstring.h"
#include "framework/core/fdefaults.h"
#include "framework/core/fmessage.h"
#include "framework/core/utranslator.h"
#include "framework/gui/app/ualert.h"
#include "framework/gui/app/ucontroller.h"
#include "framework/files/fnpath.h"
#include "framework/xml/fsettings.h"
#include "platform/audio/audiodevice.h"
#include "platform/audio/jackdevice.h"
#include "platform/audio/sampleblocks.h"
#include "platform/fs/folders.h"
#include "platform/sys/printablename.h"
#include "player/app/quendrixsetup.h"
#include "player/app/vstplughost.h"
#include "player/app/vstplugrouting.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

namespace {

QuendrixAudio* gQuendrixAudio = nullptr;
// Installed on the main thread, read by the audio thread.
std::atomic<IQuendrixMidiDrain*> gQuendrixMidiDrain { nullptr };
// Null for live play. process loads it once per buffer, so a change takes effect at a buffer's
// start and not between two parts.
std::atomic<QuendrixSong*> gQuendrixRenderSong { nullptr };

// The render's idle handshake; offline, so the render thread may wait.
struct QuendrixRenderIdle
{
    std::mutex lock;
    std::condition_variable answered;
    QuendrixRenderIdleRequester requester = nullptr;
    // Requests are counted and not flagged: a waiter keeps its own number as a ticket and is
    // released when `done` reaches it, so an answer to an earlier request does not release a later
    // one.
    uint64_t asked = 0;
    uint64_t done = 0;
};
QuendrixRenderIdle gQuendrixRenderIdle;

// A main thread that never answers (gone, or stuck) lets the render go on.
constexpr auto kQuendrixRenderIdleWait = std::chrono::seconds(10);

// Asks for one idle call and blocks until it is answered, the handshake is closed or the time
// limit passes. Without a requester it returns at once. Example: with `asked` at 4 the ticket is
// 5, and the wait ends when `done` becomes 5.
void quendrixRenderIdleWait()
{
    std::unique_lock<std::mutex> hold(gQuendrixRenderIdle.lock);
    QuendrixRenderIdleRequester requester = gQuendrixRenderIdle.requester;
    if (!requester)
        return;
    const uint64_t ticket = ++gQuendrixRenderIdle.asked;
    // The lock is released around the call because the requester may answer before it returns, and
    // quendrixRenderIdleDone takes the same lock. Such an early answer is not lost: wait_for tests
    // its condition before it sleeps.
    hold.unlock();
    requester();
    hold.lock();
    gQuendrixRenderIdle.answered.wait_for(hold, kQuendrixRenderIdleWait, [ticket] {
        return !gQuendrixRenderIdle.requester || gQuendrixRenderIdle.done >= ticket;
    });
}

// The samples of a buffer of frames, to whole cache lines.
size_t quendrixAudioStride(int32_t frames)
{
    constexpr size_t kLine = 64 / sizeof(float);
    // Rounds up to a multiple of 16 floats: 100 frames give (100 + 15) / 16 * 16 = 112. Zero or
    // negative frames count as 1 and give 16, so the block allocated from it is not empty.
    return (size_t(std::max(frames, 1)) + kLine - 1) / kLine * kLine;
}

// The buffers lie one after another in one zeroed block (the first buffer's
// start), each on a cache line's start: an instrument clears neighbours in
// one call, and the routing tests neighbours for +0 in one pass.
float** quendrixAudioBuffers(int32_t count, int32_t frames)
{
    if (count <= 0)
        return nullptr;
    const size_t stride = quendrixAudioStride(frames);
    const size_t bytes = stride * size_t(count) * sizeof(float);
    // aligned_alloc wants a size that is a multiple of the alignment, which whole-line strides
    // ensure: two buffers of 100 frames take 112 * 2 * 4 = 896 bytes, 14 lines of 64.
    auto* block = static_cast<float*>(std::aligned_alloc(64, bytes));
    if (!block)
        throw std::bad_alloc();
    // The room between a buffer's last frame and the next line is zeroed too, because the silence
    // test in routeOutputs reads straight across it.
    std::memset(block, 0, bytes);
    auto** buffers = new float*[size_t(count)];
    for (int32_t i = 0; i < count; ++i)
        buffers[i] = block + size_t(i) * stride;
    return buffers;
}

// The first pointer is the start of the shared block, so one free releases the samples of the
// whole set; `count` must be the one the set was made with. The pointer is nulled through the
// reference, which makes a second call do nothing.
void quendrixAudioFree(float**& buffers, int32_t count)
{
    if (buffers && count > 0)
        std::free(buffers[0]);
    delete[] buffers;
    buffers = nullptr;
}

} // namespace

// The release store pairs with the acquire load in getQuendrixMidiDrain, so a thread that sees the
// pointer also sees the finished object. Replacing it does not wait for a buffer in progress; the
// caller has to keep the old drain alive until the audio thread is done with it.
void setQuendrixMidiDrain(IQuendrixMidiDrain* drain)
{
    gQuendrixMidiDrain.store(drain, std::memory_order_release);
}

void setQuendrixRenderSong(QuendrixSong* song)
{
    gQuendrixRenderSong.store(song, std::memory_order_release);
}

QuendrixSong* getQuendrixRenderSong()
{
    return gQuendrixRenderSong.load(std::memory_order_acquire);
}

void openQuendrixRenderIdle(QuendrixRenderIdleRequester requester)
{
    std::lock_guard<std::mutex> hold(gQuendrixRenderIdle.lock);
    gQuendrixRenderIdle.requester = requester;
}

// Ends the handshake: a waiting render wakes because its condition also accepts a missing
// requester, and later waits return at once. The notification comes after the lock is released, so
// the woken thread can take it straight away.
void closeQuendrixRenderIdle()
{
    {
        std::lock_guard<std::mutex> hold(gQuendrixRenderIdle.lock);
        gQuendrixRenderIdle.requester = nullptr;
    }
    gQuendrixRenderIdle.answered.notify_all();
}

void quendrixRenderIdleDone()
{
    {
        std::lock_guard<std::mutex> hold(gQuendrixRenderIdle.lock);
        // One answer covers the requests made so far, including one whose wait has already timed
        // out, so the two counters cannot drift apart.
        gQuendrixRenderIdle.done = gQuendrixRenderIdle.asked;
    }
    gQuendrixRenderIdle.answered.notify_all();
}

IQuendrixMidiDrain* getQuendrixMidiDrain()
{
    return gQuendrixMidiDrain.load(std::memory_order_acquire);
}

// Rounds to the nearest frame, halves upward. isDue, offsetOf and lastDueNanos depend on this same
// rounding; if one of them rounded differently, an event at a boundary could be played twice or
// skipped.
int64_t QuendrixBufferFrames::frameOf(double seconds, double rate)
{
    return int64_t(std::floor(seconds * rate + 0.5));
}

// A negative time means "now" and is due. Late events are due as well, since only the end is
// tested: with `first` 512 and 256 frames, anything that rounds below frame 768 qualifies.
bool QuendrixBufferFrames::isDue(double seconds) const
{
    return seconds < 0 || frameOf(seconds, sampleRate) < first + frames;
}

// Place of an event inside the buffer. At 48000 Hz, 0.0125 s is frame 600, which in a buffer
// starting at 512 gives offset 88. Late events are moved to 0 and later ones to the last frame, so
// the result stays inside a buffer that has frames.
int32_t QuendrixBufferFrames::offsetOf(double seconds) const
{
    if (seconds < 0 || frames <= 0)
        return 0;
    const int64_t offset = frameOf(seconds, sampleRate) - first;
    return int32_t(std::clamp<int64_t>(offset, 0, frames - 1));
}

// Length of the next plug-in call from `at`. It starts with one quantum and grows by further
// quanta while no event falls in the one to be added, so events lie in a part's first quantum, as
// they would with calls of one quantum. With 1024 frames, a quantum of 256 and one event at frame
// 600, the parts are 0 to 511 and 512 to 1023.
int32_t quendrixRenderPart(QuendrixSong& song, const QuendrixBufferFrames& buffer, int32_t at, int32_t quantum)
{
    const int32_t left = buffer.frames - at;
    if (quantum <= 0 || left <= quantum)
        return std::max(left, 0);
    int32_t frames = quantum;
    while (frames < left) {
        const QuendrixBufferFrames part { buffer.first + at, frames, buffer.sampleRate };
        // The quantum that might be added; the last one is cut to what is left, so a part cannot
        // run past the buffer.
        const QuendrixBufferFrames next { part.first + frames, std::min(quantum, left - frames), buffer.sampleRate };
        if (song.nextEventAfter(part.lastDueNanos()) <= next.lastDueNanos())
            break;
        frames += next.frames;
    }
    return frames;
}

int64_t QuendrixBufferFrames::lastDueNanos() const
{
    // Below the middle of the buffer's end frame: times there round into the buffer.
    const double end = (double(first + frames) - 0.5) * 1e9 / sampleRate;
    // The largest whole nanosecond strictly before the limit. At 48000 Hz with an end frame of 2
    // the limit is 1.5 frames, exactly 31250 ns, and the result is 31249: 31250 would round up to
    // frame 2, which belongs to the next buffer.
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
    // The pointer list and its records are made once and reused, so handing events to the plug-in
    // costs the audio thread no allocation. kMaxEvents is the limit passed to the drain for one
    // part.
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
    // Stores the driver in use for the next start, except when the null device merely stood in for
    // something else. If the stored driver was missing today, its name stays in the settings and
    // is tried again next time.
    if (currentDriverName(name) && gDefaultPool
        && !(nullDeviceFallback && strcmp(name, platform::audio::System::kNullDeviceName) == 0))
        gDefaultPool->setString(kGroup, kDriverKey, name);
    // Needs the setup to be alive, because the routes are stored under the name of its current
    // driver. That is why the owner releases this object before deleting the setup.
    saveRouting();
    freeBuffers();
    delete[] records;
    free(events);
    if (routing)
        routing->decRef();
    routing = nullptr;
    if (gQuendrixAudio == this)
        gQuendrixAudio = nullptr;
    // Detaches from the setup, which outlives this object for a moment, so it keeps no pointer to
    // freed memory.
    if (AsioSetup* setup = AsioSetup::getInstance(); setup && setup->getProcessor() == this)
        setup->setProcessor(nullptr);
}

QuendrixAudio* QuendrixAudio::getInstance()
{
    return gQuendrixAudio;
}

// False without a setup, without a chosen driver or when the name cannot be read; callers use
// `name` only after true.
bool QuendrixAudio::currentDriverName(char name[32]) const
{
    AsioSetup* setup = AsioSetup::getInstance();
    return setup && setup->getCurrentDriverIndex() >= 0 && setup->getDriverName(name, -1);
}

// Main-thread upkeep on the idle message: device polling, a pending driver reset, then the meters.
// Other messages return 0.
int32_t QuendrixAudio::receiveMessage(FMessage* message)
{
    if (!message || !message->isName("Idle"))
        return 0;
    platform::audio::System::instance().poll();
    if (AsioSetup* setup = AsioSetup::getInstance())
        setup->checkReset();
    if (display)
        display->updateMeters();
    return 1;
}

// Gives a newly attached display the output names and the length of a buffer in seconds, such as
// 512 / 44100, about 0.0116. Before a rate is known it passes 0 and so avoids the division;
// prepare sends the duration again when it runs.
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
    // Takes back the flag array lent to the plug-in in prepare. This has to come before the vector
    // is reassigned, which may move its storage and leave the plug-in writing to the old place.
    if (pluginMarksSilence && plug)
        plug->dispatch(effVendorSpecific, vstFourCC("kvCA"), vstFourCC("Kept"), nullptr, 0.0f);
    pluginMarksSilence = false;
    quendrixAudioFree(inputBuffers, numInputs);
    quendrixAudioFree(outputBuffers, numOutputs);
    numInputs = numOutputs = 0;
}

void QuendrixAudio::prepare(int32_t size, double rate)
{
    // Size and rate are handled apart: a changed rate keeps the buffers, and an unchanged size
    // skips reallocation. The tables below have one entry per output, the most that planning can
    // fill, so the audio thread does not have to grow them.
    if (size != blockSize) {
        freeBuffers();
        blockSize = size;
        if (plug) {
            numInputs = plug->getNumInputs();
            numOutputs = plug->getNumOutputs();
            inputBuffers = quendrixAudioBuffers(numInputs, blockSize);
            outputBuffers = quendrixAudioBuffers(numOutputs, blockSize);
            outputStride = quendrixAudioStride(blockSize);
            outputRoutes.assign(size_t(std::max(numOutputs, 0)), -1);
            outputFeeds.assign(size_t(std::max(numOutputs, 0)), -1);
            outputSilent.assign(size_t(std::max(numOutputs, 0)), 0);
            plannedRoutes.assign(size_t(std::max(numOutputs, 0)), 0);
            feeds.assign(size_t(std::max(numOutputs, 0)), Feed {});
            laterRuns.assign(size_t(std::max(numOutputs, 0)), {});
            feedCount = laterRunCount = 0;
            routesPlanned = false;
            // Offers the plug-in the flag array, so it can report silent outputs itself and the
            // samples need not be scanned. This is tried only with processReplacing and counts
            // only if the answer is 1. From then on the vector must keep its size and storage
            // until freeBuffers.
            pluginMarksSilence = numOutputs > 0 && plug->canReplacing()
                && plug->dispatch(effVendorSpecific, vstFourCC("kvCA"), vstFourCC("Kept"), outputSilent.data(),
                       float(numOutputs))
                    == 1;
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
    // Active channels can change while the audio is stopped, and that does not show in the route
    // comparison, so the plan is made afresh.
    routesPlanned = false;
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

// Three cases. A lost driver that is back gets its stored routes again. A full reset, with an
// alert if a driver was lost, returns the routes to their defaults. Otherwise only routes beyond
// the driver's outputs are reset: with 2 outputs, a route to channel 5 goes to its default and one
// to channel 1 stays.
void QuendrixAudio::driverChanged(bool resetAll)
{
    AsioSetup* setup = AsioSetup::getInstance();
    if (!resetAll && driverLost) {
        driverLost = false;
        if (serverLost) {
            std::fprintf(stderr, "quendrix: %s\n", translateLiteral(kServerBackLine));
            std::fflush(stderr);
        }
        serverLost = false;
        loadRouting();
        routing->changed(kChanged);
        return;
    }
    if (resetAll && setup && setup->getLostDriverName()[0]) {
        driverLost = true;
        // The JACK device goes with its server and comes back with it: no
        // device failed.
        serverLost = strcmp(setup->getLostDriverName(), platform::audio::JackDevice::kName) == 0;
        char text[160];
        if (serverLost)
            snprintf(text, sizeof text, "%s", translateLiteral(kServerGoneAlert));
        else
            snprintf(text, sizeof text, translateLiteral(kDriverFailedAlert), setup->getLostDriverName());
        UAlert::show(text);
    }
    int32_t outputs = setup ? setup->getOutputCount() : 0;
    for (int32_t i = 0; i < routing->getCount(); ++i)
        if (resetAll || routing->getRoute(i) >= outputs)
            routing->setRoute(i, routing->getDefault(i));
    routing->changed(kChanged);
    applyRouting();
}

// Switches on the channel pairs that some route uses and the others off. The setup is stopped for
// this and started again only if it was running, so a call before the first start does not start
// it.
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
        // `flag` carries from the even channel to the odd one, so the odd channel's call settles
        // the pair. If just channel 3 is routed, channel 2 gives false and 3 then gives true; if
        // just channel 2 is routed, 3 leaves the flag true. An unrouted even channel clears what
        // the pair before left.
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
    // Defaults come first, so a driver with no stored routes does not inherit those of the driver
    // used before.
    routing->resetToDefaults();
    if (named)
        routing->load(name);
    int32_t outputs = setup ? setup->getOutputCount() : 0;
    // Stored routes may name channels this driver does not have now; those go back to their
    // defaults before the pairs are switched.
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
    // The smaller of the two sizes: the device's buffer may differ from the one prepared for, and
    // the plug-in's buffers hold just `blockSize` frames.
    const int32_t n = std::min(setup->getBufferSize(), blockSize);
    // The plug-in clears the flags of the outputs it leaves anything but +0.
    if (pluginMarksSilence)
        std::fill(outputSilent.begin(), outputSilent.end(), uint8_t(1));
    QuendrixSong* song = gQuendrixRenderSong.load(std::memory_order_acquire);
    // Without a rate, event times cannot be turned into frames, so the buffer is played the live
    // way.
    if (!song || sampleRate <= 0)
        song = nullptr;
    // Splitting needs a song, a quantum and channel counts that fit the fixed pointer arrays in
    // renderPart. Failing one of these, the quantum equals the buffer and there is a single call.
    const int32_t quantum = song && setup->getQuantum() > 0 && numInputs <= kMaxPartChannels
            && numOutputs <= kMaxPartChannels
        ? std::min(setup->getQuantum(), n)
        : n;
    if (quantum >= n) {
        renderPart(*setup, song, 0, n, n);
    } else {
        // A render's buffer of several quanta goes in calls of whole quanta,
        // as long as its events allow.
        const int64_t first = std::max<int64_t>(0, int64_t(setup->getSamplePosition()) - n);
        const QuendrixBufferFrames buffer { first, n, sampleRate };
        // The loop ends because a part has at least one frame while `at` is below `n`. Routing
        // follows once for the whole buffer, after its last part.
        for (int32_t at = 0; at < n;) {
            const int32_t frames = quendrixRenderPart(*song, buffer, at, quantum);
            renderPart(*setup, song, at, frames, n);
            at += frames;
        }
    }
    if (display)
        display->process(setup->getSystemTime(), outputBuffers, n, numOutputs);
    routeOutputs(*setup, n);
}

// Plays frames `at` to `at + n` of the buffer. The order matters: time info, program changes, song
// events, then the drain, and last the plug-in's audio call, so that what is due in the part
// reaches the plug-in before its sound is made.
void QuendrixAudio::renderPart(AsioSetup& setup, QuendrixSong* song, int32_t at, int32_t n, int32_t bufferFrames)
{
    // The driver's sample position counts the frames up to the buffer's end.
    const int64_t bufferFirst = std::max<int64_t>(0, int64_t(setup.getSamplePosition()) - bufferFrames);
    // The start of the part in nanoseconds: 480 frames into a buffer at 48000 Hz adds 10,000,000.
    const double systemTime = setup.getSystemTime() + (at > 0 && sampleRate > 0 ? at * 1e9 / sampleRate : 0);
    // The position passed on is the end of this part, as the device's is the end of the buffer. At
    // position 4096 with 1024 frames, the part at 256 of 256 frames gets 4096 - 512 = 3584.
    if (VstPlugHost* host = VstPlugHost::getInstance())
        host->updateTimeInfo(setup.getSamplePosition() - (bufferFrames - at - n), systemTime, -1, false);
    // A render's song plays on the device's frame clock: its events up to
    // this part's end, each at its own frame inside it. Live MIDI sounds
    // from the buffer after the one its time falls in, at the frame it had
    // there.
    QuendrixBufferFrames buffer;
    buffer.first = bufferFirst + at;
    buffer.frames = n;
    buffer.sampleRate = sampleRate;
    if (song) {
        // The part's program changes go first, at its start, and take
        // effect before its notes (the plug-in's main thread applies them).
        uint8_t changes[16][2];
        // `changes` has 16 rows of two MIDI bytes, which sets the size of the records and the list
        // below. With none due the idle wait is skipped too, so a part without changes costs no
        // round trip to the main thread.
        if (const int32_t count = song->takeProgramChanges(buffer.lastDueNanos(), changes)) {
            VstMidiEvent records[16] = {};
            // On the stack: the audio thread allocates nothing.
            alignas(VstEvents) char list[vstEventsSize(16)] = {};
            auto* early = reinterpret_cast<VstEvents*>(list);
            VstEvent** pointers = vstEventRecords(early);
            for (int32_t i = 0; i < count; ++i) {
                records[i].type = kVstMidiType;
                records[i].byteSize = int32_t(sizeof(VstMidiEvent));
                records[i].midiData[0] = char(changes[i][0]);
                records[i].midiData[1] = char(changes[i][1]);
                pointers[i] = reinterpret_cast<VstEvent*>(&records[i]);
            }
            early->numEvents = count;
            plug->dispatch(effProcessEvents, 0, 0, early);
            // Holds the render until the main thread has had its idle call. Pumping the notes
            // before this could sound them with the old program.
            quendrixRenderIdleWait();
        }
        // The limit is the last time that still rounds into this part, matching isDue for the same
        // buffer, so an event at the edge belongs to one part.
        song->pumpUntil(buffer.lastDueNanos());
    }
    if (IQuendrixMidiDrain* drain = getQuendrixMidiDrain()) {
        const double start = systemTime / 1e9;
        const double span = sampleRate > 0 ? n / sampleRate : 0;
        // A song's events are placed by frame number in `buffer`; live ones by the part's start
        // and span in seconds. Both fill the same list, whose count is set only when something was
        // drained.
        int32_t drained = song ? drain->drainEventsAt(vstEventRecords(events), kMaxEvents, buffer)
                               : drain->drainEventsBefore(vstEventRecords(events), kMaxEvents, start, span, n);
        if (drained > 0) {
            events->numEvents = drained;
            plug->dispatch(effProcessEvents, 0, 0, events);
        }
    }
    float** inputs = inputBuffers;
    float** outputs = outputBuffers;
    float* inputsAt[kMaxPartChannels];
    float* outputsAt[kMaxPartChannels];
    // A part inside the buffer needs pointers moved by `at`. These fixed arrays are used only
    // then, and process splits only when the channels fit them; the part at 0 uses the original
    // pointers and has no such limit.
    if (at > 0) {
        for (int32_t i = 0; i < numInputs; ++i)
            inputsAt[i] = inputBuffers[i] + at;
        for (int32_t i = 0; i < numOutputs; ++i)
            outputsAt[i] = outputBuffers[i] + at;
        inputs = inputsAt;
        outputs = outputsAt;
    }
    if (plug->canReplacing()) {
        plug->processReplacing(inputs, outputs, n);
    } else {
        // The plain process call adds to what the outputs hold, so they are cleared first;
        // processReplacing overwrites them.
        for (int32_t i = 0; i < numOutputs; ++i)
            memset(outputs[i], 0, size_t(std::max(n, 0)) * sizeof(float));
        plug->process(inputs, outputs, n);
    }
}

// What routing the outputs takes that changes only with the routes and the
// active channels: per output its channel (-1: dropped) and, after the first
// of a channel, that channel's place among those fed; the channels fed, each
// with its first output; the runs of neighbouring later outputs. Made again
// when a route changed (the preferences change one while the audio runs) or
// the audio started (which every change of active channels stops), and when
// a fed channel has no buffer.
void QuendrixAudio::planRoutes(AsioSetup& setup)
{
    const int32_t* routes = routing->getRoutes();
    const int32_t known = std::min(routing->getCount(), numOutputs);
    // The plan is built from this copy. A route changed in the meantime therefore cannot make it
    // contradict itself, and shows up as a difference when routeOutputs compares the next buffer.
    std::copy(routes, routes + std::max(known, 0), plannedRoutes.begin());
    feedCount = 0;
    for (int32_t i = 0; i < numOutputs; ++i) {
        // Outputs past the end of the route table go to channel 0.
        const int32_t t = i < known ? plannedRoutes[size_t(i)] : 0;
        // Outputs routed to an inactive channel are dropped.
        outputRoutes[size_t(i)] = setup.getOutputBuffer(t) ? t : -1;
        outputFeeds[size_t(i)] = -1;
        if (outputRoutes[size_t(i)] < 0)
            continue;
        int32_t k = 0;
        while (k < feedCount && feeds[size_t(k)].channel != t)
            ++k;
        // The first output of a channel opens its entry; later ones refer back to it. Routes 0, 1,
        // 0, 0 give two entries, for channels 0 and 1, places -1, -1, 0, 0, and `again` set on the
        // first.
        if (k == feedCount) {
            feeds[size_t(feedCount++)] = { t, i, false };
            continue;
        }
        outputFeeds[size_t(i)] = k;
        feeds[size_t(k)].again = true;
    }
    laterRunCount = 0;
    for (int32_t i = 0; i < numOutputs;) {
        if (outputFeeds[size_t(i)] < 0) {
            ++i;
            continue;
        }
        int32_t end = i + 1;
        while (end < numOutputs && outputFeeds[size_t(end)] >= 0)
            ++end;
        // A run's end is exclusive: in the example above, outputs 2 and 3 form the run 2 to 4.
        // First and dropped outputs break a run.
        laterRuns[size_t(laterRunCount++)] = { i, end };
        i = end;
    }
    routesPlanned = true;
}

void QuendrixAudio::routeOutputs(AsioSetup& setup, int32_t n)
{
    // Most outputs carry nothing (an instrument has 18, a song plays on the
    // first pair): a block of +0 is not added, but remembered, since adding
    // it turns -0 into +0; the channel takes that +0 before its next sum and
    // at the end, so it holds the bits the plain sums would give. A channel
    // whose later outputs are all +0 takes that +0 in the copy of its first.
    const int32_t known = std::min(routing->getCount(), numOutputs);
    if (!routesPlanned
        || (known > 0 && std::memcmp(routing->getRoutes(), plannedRoutes.data(), size_t(known) * sizeof(int32_t)) != 0))
        planRoutes(setup);
    struct Fed
    {
        float* d;
        bool sounding;
    };
    Fed fed[AsioSetup::kMaxChannels]; // the first `feedCount`, in the order first fed
    bool replanned = false;
    // Fetches the buffer of each planned channel. If one is missing, the plan is made again and
    // the loop restarts, because the entries and their count may have changed; a second miss gives
    // up on this buffer.
    for (int32_t k = 0; k < feedCount; ++k) {
        fed[k] = { setup.getOutputBuffer(feeds[size_t(k)].channel), false };
        if (fed[k].d)
            continue;
        // A plan made now drops the channel.
        if (replanned)
            return;
        planRoutes(setup);
        replanned = true;
        k = -1;
    }
    // Neighbouring later outputs lie one after another in the block of
    // buffers and are mostly +0 together: they are tested in one pass, one
    // by one only when that finds a set bit (in a sample or in the room
    // between two buffers, which a shorter buffer leaves as it was).
    for (int32_t r = 0; r < laterRunCount && pluginMarksSilence; ++r)
        for (int32_t i = laterRuns[size_t(r)].first; i < laterRuns[size_t(r)].second; ++i)
            fed[outputFeeds[size_t(i)]].sounding = fed[outputFeeds[size_t(i)]].sounding || !outputSilent[size_t(i)];
    for (int32_t r = 0; r < laterRunCount && !pluginMarksSilence; ++r) {
        const int32_t from = laterRuns[size_t(r)].first;
        const int32_t end = laterRuns[size_t(r)].second;
        // The pass covers whole strides up to the last buffer, and of that one just its `n`
        // frames: two outputs with stride 112 and 100 frames make 212 samples. A run of one skips
        // it, as the single test below does the same work.
        const bool allSilent = end - from > 1
            && platform::audio::samplesArePositiveZero(outputBuffers[from], size_t(end - 1 - from) * outputStride + size_t(n));
        for (int32_t i = from; i < end; ++i) {
            const bool silent = allSilent || platform::audio::samplesArePositiveZero(outputBuffers[i], size_t(n));
            // Recorded for the summing loop, which thus finds its flags in the same place whether
            // the plug-in or this scan set them.
            outputSilent[size_t(i)] = silent ? 1 : 0;
            Fed& f = fed[outputFeeds[size_t(i)]];
            f.sounding = f.sounding || !silent;
        }
    }
    for (int32_t k = 0; k < feedCount; ++k) {
        const Fed& c = fed[k];
        const Feed& plan = feeds[size_t(k)];
        const float* first = outputBuffers[plan.from];
        // With no later output sounding, one copy is enough. It adds +0 if silent later outputs
        // share the channel; a channel with one output is copied bit for bit.
        if (!c.sounding) {
            if (plan.again)
                platform::audio::copyAddingPositiveZero(c.d, first, size_t(n));
            else
                memcpy(c.d, first, size_t(n) * sizeof(float));
            continue;
        }
        memcpy(c.d, first, size_t(n) * sizeof(float));
        bool owed = false;
        for (int32_t i = plan.from + 1; i < numOutputs; ++i) {
            if (outputRoutes[size_t(i)] != plan.channel)
                continue;
            if (outputSilent[size_t(i)]) {
                owed = true;
                continue;
            }
            // The pending +0 must go in before the next sum. For a sample of -0 followed by a
            // silent output and then another -0, plain sums give +0; leaving the silent one out
            // would give -0. Several silent outputs in a row need it once, since adding +0 again
            // changes nothing.
            if (owed)
                platform::audio::addPositiveZero(c.d, size_t(n));
            owed = false;
            platform::audio::addSamples(c.d, outputBuffers[i], size_t(n));
        }
        if (owed)
            platform::audio::addPositiveZero(c.d, size_t(n));
    }
}

// Builds processor and setup and tries the stored driver, falling back to the first one. On
// success both objects stay alive and are reached through their getInstance calls until
// stopPlayerAudio; on failure both are released here.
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
        // The processor goes first, because its destructor still asks the setup for the driver and
        // detaches from it.
        audio->decRef();
        delete setup;
        return false;
    }
    char name[32] = {};
    // The null device counts as a fallback unless it is the stored choice. If the settings name
    // another driver, the flag is true and that name is kept as the missing driver; if they name
    // the null device itself, the flag is false and nothing is missing.
    audio->setNullDeviceFallback(setup->getDriverName(name, -1)
                                 && strcmp(name, platform::audio::System::kNullDeviceName) == 0
                                 && !(stored && strcmp(stored, name) == 0));
    audio->setMissingDriver(stored && *stored && strcmp(stored, name) != 0 ? stored : "");
    // Comes before the start, so the device begins with the channel pairs the routes need.
    audio->loadRouting();
    setup->start();
    return true;
}

namespace {

// What the preferences dialog asks of the audio side, answered by the
// setup and the processor while they exist.
class QuendrixSetupAudioLink final : public IQuendrixSetupAudio
{
public:
    int32_t getDriverCount() override { return setup() ? setup()->getDriverCount() : 0; }
    void getDriverName(int32_t index, FString& name) override
    {
        char text[32] = {};
        if (setup())
            setup()->getDriverName(text, index);
        name = text;
    }
    int32_t getCurrentDriverIndex() override { return setup() ? setup()->getCurrentDriverIndex() : -1; }
    bool selectDriver(int32_t index) override
    {
        // A driver picked in the dialog is a deliberate choice, even the null device, so clearing
        // the flag lets the destructor store it.
        if (QuendrixAudio* audio = QuendrixAudio::getInstance())
            audio->setNullDeviceFallback(false);
        return setup() && setup()->selectDriver(index);
    }
    void stop() override
    {
        if (setup())
            setup()->stop();
    }
    void start() override
    {
        if (setup())
            setup()->start();
    }
    void showControlPanel() override
    {
        if (setup())
            setup()->showControlPanel();
    }
    double getSampleRate() override { return setup() ? setup()->getSampleRate() : 44100; }
    int32_t getOutputCount() override { return setup() ? setup()->getOutputCount() : 0; }
    void getOutputName(int32_t channel, FString& name) override
    {
        char text[32] = {};
        if (setup())
            setup()->getOutputName(text, channel);
        name = text;
    }
    bool isOutputActive(int32_t channel) override { return setup() && setup()->isOutputActive(channel); }
    void saveRouting() override
    {
        if (QuendrixAudio* audio = QuendrixAudio::getInstance())
            audio->saveRouting();
    }
    void loadRouting() override
    {
        if (QuendrixAudio* audio = QuendrixAudio::getInstance())
            audio->loadRouting();
    }
    void applyRouting() override
    {
        if (QuendrixAudio* audio = QuendrixAudio::getInstance())
            audio->applyRouting();
    }
    int32_t getRoute(int32_t pluginOutput) override
    {
        QuendrixAudio* audio = QuendrixAudio::getInstance();
        return audio && audio->getRouting() ? audio->getRouting()->getRoute(pluginOutput) : -1;
    }
    // Changes the table alone. The next buffer picks up the new route, but a channel that is
    // inactive stays so until applyRouting.
    void setRoute(int32_t pluginOutput, int32_t driverOutput) override
    {
        QuendrixAudio* audio = QuendrixAudio::getInstance();
        if (audio && audio->getRouting())
            audio->getRouting()->setRoute(pluginOutput, driverOutput);
    }
    CmObject* getRoutingTable() override
    {
        QuendrixAudio* audio = QuendrixAudio::getInstance();
        return audio ? audio->getRouting() : nullptr;
    }

private:
    // Looked up on each use and not kept, because the setup can be deleted while this static link
    // lives on. Without one, the queries give neutral answers such as no drivers, index -1 or
    // 44100 Hz.
    static AsioSetup* setup() { return AsioSetup::getInstance(); }
};

QuendrixSetupAudioLink gQuendrixSetupAudioLink;

} // namespace

QuendrixAudioStart startPlayerAudio(VstPlug* plug, FILE* err, bool windowed)
{
    QuendrixAudioStart result;
    // Our JACK client goes by the program's name.
    const char* appName = gController ? gController->getApplicationName() : nullptr;
    // Has to precede startAudio, which may open the JACK device under this name.
    if (appName && *appName)
        platform::audio::System::instance().setClientName(appName);
    result.started = startAudio(plug);
    if (!result.started) {
        result.alert = QuendrixAudioStart::kFailureAlert;
        return result;
    }
    // Installed only after a successful start; a failed one returns earlier with its alert and
    // leaves the preferences without this link.
    setQuendrixSetupAudio(&gQuendrixSetupAudioLink);
    char name[32] = {};
    AsioSetup* setup = AsioSetup::getInstance();
    QuendrixAudio* audio = QuendrixAudio::getInstance();
    // Playing into the null device makes no sound, so the reason is printed: the stored driver is
    // missing, nothing else was found, or the null device was chosen. A null `err` keeps this
    // quiet.
    if (err && setup && audio && setup->getDriverName(name, -1)
        && strcmp(name, platform::audio::System::kNullDeviceName) == 0) {
        const std::string file = quendrixSettingsFileHint();
        if (audio->isNullDeviceFallback() && !audio->getMissingDriver().empty())
            fprintf(err, QuendrixAudioStart::kNullDeviceMissingLine,
                    platform::sys::printableName(audio->getMissingDriver()).c_str());
        else
            fputs(audio->isNullDeviceFallback() ? QuendrixAudioStart::kNullDeviceLine
                                                : QuendrixAudioStart::kNullDeviceChosenLine,
                  err);
        fprintf(err, QuendrixAudioStart::kNullDeviceHow, windowed ? QuendrixAudioStart::kNullDeviceDialog : "",
                QuendrixAudio::kDriverKey, QuendrixAudio::kGroup, platform::sys::printableName(file).c_str());
        fflush(err);
    }
    return result;
}

// Tells the user which settings file to edit. An absolute path from the settings code is returned
// as it is; otherwise the expected place is put together, or just the file name if no folder is
// known, with a note that settings will not be kept.
std::string quendrixSettingsFileHint()
{
    const std::string name = std::string(FDefaultPool::kFileName) + ".xml";
    std::string file;
    if (FNPath* path = newSettingsPath(FDefaultPool::kFileName, FNPath::kPreferencesFolder, false)) {
        file = path->getNativePath().text();
        path->decRef();
    }
    if (!file.empty() && file[0] == '/')
        return file;
    const std::string folder = platform::fs::preferencesFolder(false);
    return (folder.empty() ? name : folder + "/" + name) + " (whose folder cannot be made: settings will not be kept)";
}

void stopPlayerAudio()
{
    // Removes the link only if it is the one installed here, so another one put in its place
    // stays.
    if (getQuendrixSetupAudio() == &gQuendrixSetupAudioLink)
        setQuendrixSetupAudio(nullptr);
    AsioSetup* setup = AsioSetup::getInstance();
    // Stopping comes first so that the device is no longer running when the processor is released.
    // The processor's destructor then stores driver and routes through the setup, which is why the
    // setup is deleted last. With nothing started, these steps do nothing.
    if (setup)
        setup->stop();
    if (QuendrixAudio* audio = QuendrixAudio::getInstance())
        audio->decRef();
    delete setup;
}
