/*
 * Runs the device's cycles from JACK's process callback, turning JACK's one buffer per port into
 * the interleaved buffers the device layer uses, and back. Opening the client also activates it,
 * so callbacks arrive before any start; ports are made at the first start, and the active flag
 * decides whether a callback runs a cycle or plays silence. Changes of rate or buffer size are
 * only stored by the callbacks and turned into device properties when the control thread polls. A
 * lost server is flagged the same way, and its client is closed later, by the poll or the
 * destructor. Without JACK at build time, stubs refuse everything.
 */
#include "platform/audio/jackdevice.h"

#include "platform/sys/clock.h"
#include "platform/sys/jackclients.h"

#ifdef BRISEL_HAVE_JACK
#include <jack/jack.h>
#endif

#include <chrono>
#include <cstring>
#include <thread>

namespace platform::audio {

#ifdef BRISEL_HAVE_JACK

namespace {

// How long a stop waits for a cycle in flight, in real time.
constexpr int kJackStopWaitMs = 2000;

// libjack tells every failed connection on stderr; a server that is not
// running is an ordinary answer here.
void jackQuiet(const char*) {}

void jackSilence()
{
    // The handlers are set for the whole process, so a static initialiser sets them once, even
    // when two threads get here together.
    static const bool once = [] {
        jack_set_error_function(&jackQuiet);
        jack_set_info_function(&jackQuiet);
        return true;
    }();
    (void)once;
}

jack_client_t* jackOf(void* client)
{
    return static_cast<jack_client_t*>(client);
}

} // namespace

// JACK wants plain functions and a void pointer. As a nested type these static functions can still
// reach the device's private members.
struct JackDevice::Hooks
{
    static int process(jack_nframes_t frames, void* self)
    {
        static_cast<JackDevice*>(self)->process(frames);
        return 0;
    }
    static int bufferSize(jack_nframes_t frames, void* self)
    {
        static_cast<JackDevice*>(self)->serverFrames.store(frames, std::memory_order_release);
        return 0;
    }
    static int sampleRate(jack_nframes_t rate, void* self)
    {
        static_cast<JackDevice*>(self)->serverRate.store(rate, std::memory_order_release);
        return 0;
    }
    // Runs as a signal handler would: only flags.
    static void shutdown(jack_status_t, const char*, void* self)
    {
        auto* device = static_cast<JackDevice*>(self);
        // The exchange counts a loss once, even if the callback comes again.
        if (!device->gone.exchange(true, std::memory_order_acq_rel))
            platform::sys::jackclients::noteLoss();
        device->active.store(false);
        device->markLost();
        System::instance().markChanged();
    }
};

bool JackDevice::available()
{
    return true;
}

// Opens a client without activating it and closes it at once. While mayOpen refuses, the answer is
// false without asking the server.
bool JackDevice::serverAnswers()
{
    if (!platform::sys::jackclients::mayOpen())
        return false;
    jackSilence();
    jack_status_t status {};
    jack_client_t* probe = jack_client_open("probe", JackNoStartServer, &status);
    if (!probe)
        return false;
    jack_client_close(probe);
    return true;
}

std::shared_ptr<JackDevice> JackDevice::connect(const std::string& name)
{
    if (!platform::sys::jackclients::mayOpen())
        return nullptr;
    jackSilence();
    jack_status_t status {};
    jack_client_t* c = jack_client_open(name.empty() ? "Brisel" : name.c_str(), JackNoStartServer, &status);
    if (!c)
        return nullptr;
    // Owned from here on, so a failed activation below closes the client through the destructor.
    std::shared_ptr<JackDevice> device(new JackDevice(c, jack_get_sample_rate(c), jack_get_buffer_size(c)));
    // Callbacks must be in place before jack_activate. They hold a bare pointer, which stays good
    // because the destructor closes the client before the object goes.
    jack_set_process_callback(c, &Hooks::process, device.get());
    jack_set_buffer_size_callback(c, &Hooks::bufferSize, device.get());
    jack_set_sample_rate_callback(c, &Hooks::sampleRate, device.get());
    jack_on_info_shutdown(c, &Hooks::shutdown, device.get());
    if (jack_activate(c) != 0)
        return nullptr;
    return device;
}

// The server's size is given as smallest, largest and current alike, as a client cannot choose
// another for itself.
JackDevice::JackDevice(void* c, double rate, uint32_t frames)
    : Device(kName, "JACK", kTransportOther, kInputs, kOutputs, rate, frames, frames, frames),
      client(c),
      clientName(jack_get_client_name(jackOf(c)))
{
    // Starting values, so that the first poll finds no change unless the server reported one.
    serverFrames.store(frames);
    serverRate.store(uint32_t(rate));
    // The server's rate is the only one.
    for (Scope side : { Scope::Input, Scope::Output }) {
        StreamFormat format = floatFormat(rate, side == Scope::Input ? kInputs : kOutputs);
        define(side, prop::kPhysicalFormats, &format, sizeof format, false);
    }
}

JackDevice::~JackDevice()
{
    // Must happen here: once the base destructor runs, a virtual call no longer reaches this
    // class's stopIO.
    stop();
    if (client && gone.load(std::memory_order_acquire)) {
        // After a loss the close waits out the time still required. If a poll has already closed
        // the client, the pointer is null and neither branch runs.
        std::this_thread::sleep_for(std::chrono::nanoseconds(platform::sys::jackclients::untilMayClose()));
        jack_client_close(jackOf(client));
        platform::sys::jackclients::noteClosed();
    } else if (client) {
        jack_client_close(jackOf(client));
    }
}

std::string JackDevice::portName(bool input, uint32_t index) const
{
    return clientName + ":" + (input ? "in_" : "out_") + std::to_string(index + 1);
}

bool JackDevice::makePorts()
{
    for (uint32_t i = 0; i < kOutputs; ++i) {
        const std::string name = "out_" + std::to_string(i + 1);
        outputs[i] = jack_port_register(jackOf(client), name.c_str(), JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
        if (!outputs[i])
            return false;
    }
    for (uint32_t i = 0; i < kInputs; ++i) {
        const std::string name = "in_" + std::to_string(i + 1);
        inputs[i] = jack_port_register(jackOf(client), name.c_str(), JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
        if (!inputs[i])
            return false;
    }
    portsMade = true;
    // The release publishes the port pointers written above to JACK's thread, which reads this
    // flag with acquire before touching them.
    portsReady.store(true, std::memory_order_release);
    return true;
}

void JackDevice::connectPlayback()
{
    // Playback ports of the hardware are inputs from JACK's side. The list ends with a null entry
    // and is itself null when nothing matches.
    const char** playback =
        jack_get_ports(jackOf(client), nullptr, JACK_DEFAULT_AUDIO_TYPE, JackPortIsPhysical | JackPortIsInput);
    for (uint32_t i = 0; playback && i < 2 && playback[i]; ++i)
        jack_connect(jackOf(client), jack_port_name(static_cast<jack_port_t*>(outputs[i])), playback[i]);
    if (playback)
        jack_free(playback);
}

int32_t JackDevice::startIO()
{
    if (!client || gone.load(std::memory_order_acquire))
        return kDeviceFailed;
    if (!portsMade && !makePorts())
        return kDeviceFailed;
    // Set before active, because the callback compares its frame count with this as soon as it
    // sees the device active.
    preparedFrames = cycleFrames();
    framesRun = 0;
    active.store(true);
    // Done at the first start only, so a connection the user has since removed is not made again.
    if (!connectedOnce) {
        connectedOnce = true;
        connectPlayback();
    }
    return kNoError;
}

void JackDevice::stopIO()
{
    // Cleared before busy is read, while process sets busy before reading active. With
    // sequentially consistent order, either the cycle sees the stop or this wait sees the cycle.
    active.store(false);
    // A cycle that saw the device active may still be copying.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kJackStopWaitMs);
    while (busy.load() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void JackDevice::pollChanges()
{
    if (gone.load(std::memory_order_acquire)) {
        // The server went away: the client can only be closed, once libjack is done with it.
        if (client && !busy.load() && platform::sys::jackclients::mayClose()) {
            jack_client_close(jackOf(client));
            // The null pointer keeps the destructor from closing it twice and makes startIO
            // refuse.
            client = nullptr;
            platform::sys::jackclients::noteClosed();
        }
        return;
    }
    double range[2] = { 0, 0 };
    readValue(Scope::Global, prop::kBufferFrameRange, range, sizeof range);
    const uint32_t frames = serverFrames.load(std::memory_order_acquire);
    // Zeros stand in if the range cannot be read, so the size then counts as changed. Going from
    // 512 to 1024 frames, the range becomes 1024 to 1024 and a two-channel buffer 1024 * 2 * 4 =
    // 8192 bytes.
    if (frames && frames != uint32_t(range[0])) {
        const double next[2] = { double(frames), double(frames) };
        define(Scope::Global, prop::kBufferFrameRange, next, sizeof next, false);
        for (Scope side : { Scope::Input, Scope::Output }) {
            defineValue(side, prop::kBufferFrames, frames, true);
            BufferList layout;
            if (readValue(side, prop::kStreamConfiguration, &layout, sizeof layout)) {
                for (uint32_t b = 0; b < layout.count && b < BufferList::kMaxBuffers; ++b)
                    layout.buffers[b].bytes = frames * layout.buffers[b].channels * 4;
                defineValue(side, prop::kStreamConfiguration, layout);
            }
        }
        // Told once, after both sides hold the new values.
        notify(Scope::Output, prop::kBufferFrames);
    }
    StreamFormat format;
    const uint32_t rate = serverRate.load(std::memory_order_acquire);
    if (rate && readValue(Scope::Output, prop::kPhysicalFormat, &format, sizeof format) &&
        uint32_t(format.sampleRate) != rate) {
        for (Scope side : { Scope::Input, Scope::Output }) {
            StreamFormat next = floatFormat(rate, side == Scope::Input ? kInputs : kOutputs);
            define(side, prop::kPhysicalFormats, &next, sizeof next, false);
            defineValue(side, prop::kPhysicalFormat, next, true);
            defineValue(side, prop::kStreamFormat, next);
        }
        notify(Scope::Output, prop::kStreams);
    }
}

void JackDevice::process(uint32_t frames)
{
    // Raised before any test and lowered on every way out, or stopIO would wait its full time.
    busy.store(true);
    if (!portsReady.load(std::memory_order_acquire)) {
        busy.store(false);
        return;
    }
    float* out[kOutputs];
    for (uint32_t i = 0; i < kOutputs; ++i)
        out[i] = static_cast<float*>(jack_port_get_buffer(static_cast<jack_port_t*>(outputs[i]), frames));
    // JACK does not clear port buffers, so an idle device must write silence. The same goes for a
    // cycle of another size than the start prepared for, until the next start.
    if (!active.load() || frames != preparedFrames) {
        for (float* o : out)
            memset(o, 0, sizeof(float) * frames);
        busy.store(false);
        return;
    }
    BufferList& input = inputList();
    if (input.count && input.buffers[0].data) {
        auto* interleaved = static_cast<float*>(input.buffers[0].data);
        const uint32_t channels = input.buffers[0].channels;
        for (uint32_t c = 0; c < channels && c < kInputs; ++c) {
            const auto* in = static_cast<const float*>(jack_port_get_buffer(static_cast<jack_port_t*>(inputs[c]), frames));
            // With two channels, frame 3 of the second port lands at 3 * 2 + 1 = 7.
            for (uint32_t f = 0; f < frames; ++f)
                interleaved[f * channels + c] = in[f];
        }
    }
    // The cycle's start in microseconds, made nanoseconds; if JACK cannot tell it, the present
    // time serves.
    TimeStamp now;
    jack_nframes_t cycleFrame = 0;
    jack_time_t cycleStart = 0, nextStart = 0;
    float period = 0;
    // JACK's clock is the monotonic one, as ours.
    if (jack_get_cycle_times(jackOf(client), &cycleFrame, &cycleStart, &nextStart, &period) == 0)
        now.hostNanos = int64_t(cycleStart) * 1000;
    else
        now.hostNanos = int64_t(jack_get_time()) * 1000;
    // Frames run before this cycle: 0 for the first after a start, then 512 after one of 512
    // frames.
    now.sampleTime = double(framesRun);
    runCycle(now);
    const BufferList& output = outputList();
    if (output.count && output.buffers[0].data) {
        const auto* interleaved = static_cast<const float*>(output.buffers[0].data);
        const uint32_t channels = output.buffers[0].channels;
        for (uint32_t c = 0; c < kOutputs; ++c) {
            // Ports beyond the buffer's channels get silence, not whatever their buffers held.
            if (c >= channels) {
                memset(out[c], 0, sizeof(float) * frames);
                continue;
            }
            for (uint32_t f = 0; f < frames; ++f)
                out[c][f] = interleaved[f * channels + c];
        }
    }
    framesRun += frames;
    cycles.fetch_add(1, std::memory_order_acq_rel);
    // Last, after framesRun is written, since a start that follows the stop resets that count.
    busy.store(false);
}

#else

struct JackDevice::Hooks
{
};

bool JackDevice::available()
{
    return false;
}

bool JackDevice::serverAnswers()
{
    return false;
}

// Always null, so no device comes into being through here; the overrides below are still needed
// for the class to link.
std::shared_ptr<JackDevice> JackDevice::connect(const std::string&)
{
    return nullptr;
}

JackDevice::~JackDevice() = default;

std::string JackDevice::portName(bool, uint32_t) const
{
    return {};
}

int32_t JackDevice::startIO()
{
    return kDeviceFailed;
}

void JackDevice::stopIO() {}

void JackDevice::pollChanges() {}

#endif

} // namespace platform::audio
