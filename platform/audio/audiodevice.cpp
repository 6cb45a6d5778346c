/*
 * Keeps each device's properties as raw bytes under a scope and property key, and derives from
 * them the channel counts, rate and buffer size of a cycle. A write is checked, offered to
 * willSet, stored, spread to both sides where they share it, and told to listeners. start fixes
 * the shape, lays out the sample buffers and calls the backend's startIO; runCycle then carries
 * each cycle to the callback. The device list belongs to the control thread, where poll applies
 * what other threads have only flagged.
 */
#include "platform/audio/audiodevice.h"


#include <algorithm>
#include <cstring>

namespace platform::audio {

StreamFormat floatFormat(double rate, uint32_t channels)
{
    StreamFormat f;
    f.sampleRate = rate;
    f.formatId = kFormatLinearPcm;
    f.formatFlags = kFormatFlagFloat;
    f.bytesPerPacket = 4 * channels;
    f.framesPerPacket = 1;
    f.bytesPerFrame = 4 * channels;
    f.channelsPerFrame = channels;
    f.bitsPerChannel = 32;
    return f;
}

// Fills the property store, then lets refreshShape read the cycle's shape back from it. A side
// with 0 channels gets no stream properties, and the missing physical format is what keeps its
// channel count at 0.
Device::Device(const char* name, const char* manufacturer, uint32_t transport, uint32_t inputs, uint32_t outputs,
               double sampleRate, uint32_t minFrames, uint32_t maxFrames, uint32_t bufferFrames)
{
    define(Scope::Global, prop::kName, name, uint32_t(strlen(name) + 1), false);
    define(Scope::Global, prop::kManufacturer, manufacturer, uint32_t(strlen(manufacturer) + 1), false);
    defineValue(Scope::Global, prop::kTransport, transport);
    defineValue(Scope::Global, prop::kAlive, uint32_t(1));
    defineValue(Scope::Global, prop::kClockSource, uint32_t(0));
    const double range[2] = { double(minFrames), double(maxFrames) };
    define(Scope::Global, prop::kBufferFrameRange, range, sizeof range, false);
    const Scope sides[2] = { Scope::Input, Scope::Output };
    const uint32_t counts[2] = { inputs, outputs };
    for (int s = 0; s < 2; ++s) {
        Scope side = sides[s];
        defineValue(side, prop::kBufferFrames, bufferFrames, true);
        defineValue(side, prop::kRunning, uint32_t(0));
        defineValue(side, prop::kLatency, uint32_t(0));
        defineValue(side, prop::kSafetyOffset, uint32_t(0));
        defineValue(side, prop::kClockSource, uint32_t(0), true);
        if (counts[s] == 0)
            continue;
        const uint32_t stream = uint32_t(s + 1);
        defineValue(side, prop::kStreams, stream);
        StreamFormat format = floatFormat(sampleRate, counts[s]);
        defineValue(side, prop::kStreamFormat, format);
        defineValue(side, prop::kPhysicalFormat, format, true);
        // Either common rate on request, and the device's own; the channel
        // count is the device's. A rate of 0 stands for any rate.
        StreamFormat formats[3] = { floatFormat(44100, counts[s]), floatFormat(48000, counts[s]), format };
        // The device's own format stands third and is listed only when it adds a rate: at 48000
        // two entries are published, at 96000 three.
        uint32_t listed = sampleRate == 44100 || sampleRate == 48000 ? 2 : 3;
        define(side, prop::kPhysicalFormats, formats, uint32_t(listed * sizeof(StreamFormat)), false);
        BufferList layout;
        layout.count = 1;
        layout.buffers[0].channels = counts[s];
        layout.buffers[0].bytes = bufferFrames * counts[s] * 4;
        defineValue(side, prop::kStreamConfiguration, layout);
        defineValue(side, prop::kStreamUsage, uint32_t(1), true);
        defineValue(side, prop::kVolumeDecibels, 0.0f, true);
    }
    refreshShape();
}

// Does not stop the device: the derived part is already gone and its stopIO out of reach, so a
// backend must end its I/O in its own destructor.
Device::~Device() = default;

// A name that needs more than 255 bytes with its NUL makes getProperty answer kBadSize, and the
// key is then empty.
std::string Device::key() const
{
    char name[256] = {};
    uint32_t size = sizeof name - 1;
    const_cast<Device*>(this)->getProperty(Scope::Global, prop::kName, size, name);
    return name;
}

bool Device::applyLost()
{
    if (lost)
        return false;
    // Set ahead of stop, so that a listener told of 'goin' 0 cannot start the device again: start
    // refuses once lost is set.
    lost = true;
    stop();
    defineValue(Scope::Global, prop::kAlive, uint32_t(0));
    tell(Scope::Global, prop::kAlive);
    return true;
}

// quit is cleared before the thread exists, or loop could see the true left by the last
// stopThread. An earlier worker must be joined by now, since assigning to a joinable std::thread
// ends the process.
void ThreadedDevice::startThread()
{
    quit.store(false, std::memory_order_release);
    worker = std::thread([this] { loop(); });
}

// Waits for loop to return, so it must not be called on the worker itself; that is why a loss is
// only flagged there and applied from poll.
void ThreadedDevice::stopThread()
{
    quit.store(true, std::memory_order_release);
    if (worker.joinable())
        worker.join();
}

int32_t Device::getPropertyInfo(Scope scope, uint32_t property, uint32_t& size, bool& writable)
{
    std::lock_guard<std::mutex> guard(lock);
    auto it = values.find(Key(uint8_t(scope), property));
    if (it == values.end())
        return kUnknownProperty;
    size = uint32_t(it->second.bytes.size());
    writable = it->second.writable;
    return kNoError;
}

int32_t Device::getProperty(Scope scope, uint32_t property, uint32_t& size, void* data)
{
    std::lock_guard<std::mutex> guard(lock);
    auto it = values.find(Key(uint8_t(scope), property));
    if (it == values.end())
        return kUnknownProperty;
    const auto& bytes = it->second.bytes;
    if (size < bytes.size() || !data)
        return kBadSize;
    memcpy(data, bytes.data(), bytes.size());
    size = uint32_t(bytes.size());
    return kNoError;
}

// The lock is let go around willSet and tell, because both may read properties and the mutex is
// not recursive. willSet therefore sees the old value, and it must not change the property's
// stored size, which the copy afterwards relies on.
int32_t Device::setProperty(Scope scope, uint32_t property, uint32_t size, const void* data)
{
    {
        std::lock_guard<std::mutex> guard(lock);
        auto it = values.find(Key(uint8_t(scope), property));
        if (it == values.end())
            return kUnknownProperty;
        if (!it->second.writable)
            return kNotWritable;
        if (size != it->second.bytes.size() || !data)
            return kBadSize;
    }
    if (int32_t refused = willSet(scope, property, size, data))
        return refused;
    {
        std::lock_guard<std::mutex> guard(lock);
        auto& bytes = values[Key(uint8_t(scope), property)].bytes;
        memcpy(bytes.data(), data, size);
        // refreshShape takes the buffer size from the output side, so a write to the input must
        // land there too: 256 set on the input leaves both sides at 256.
        if (property == prop::kBufferFrames)
            memcpy(values[Key(uint8_t(Scope::Output), property)].bytes.data(), data, size);
        if (property == prop::kPhysicalFormat) {
            StreamFormat written;
            memcpy(&written, data, sizeof written);
            // Only the rate crosses over. Writing 2 channels at 48000 to the output turns an
            // 8-channel input at 44100 into 8 channels at 48000.
            for (Scope side : { Scope::Input, Scope::Output }) {
                auto f = values.find(Key(uint8_t(side), property));
                if (f == values.end())
                    continue;
                StreamFormat other;
                memcpy(&other, f->second.bytes.data(), sizeof other);
                other.sampleRate = written.sampleRate;
                memcpy(f->second.bytes.data(), &other, sizeof other);
            }
        }
    }
    if (property == prop::kBufferFrames || property == prop::kPhysicalFormat)
        refreshShape();
    tell(scope, property);
    return kNoError;
}

int32_t Device::willSet(Scope scope, uint32_t property, uint32_t size, const void* data)
{
    // A running cycle reads frames, rate and sample buffers without a lock, so they must not
    // change under it. A backend that overrides willSet loses these checks unless it calls this
    // one.
    if (isRunning() && (property == prop::kBufferFrames || property == prop::kPhysicalFormat))
        return kIllegalOperation;
    if (property == prop::kBufferFrames && size == 4) {
        uint32_t wanted;
        memcpy(&wanted, data, 4);
        double range[2];
        if (!readValue(Scope::Global, prop::kBufferFrameRange, range, sizeof range))
            return kNoError;
        if (wanted < range[0] || wanted > range[1])
            return kIllegalOperation;
    }
    if (property == prop::kPhysicalFormat) {
        StreamFormat wanted;
        memcpy(&wanted, data, sizeof wanted);
        StreamFormat current;
        readValue(scope, prop::kPhysicalFormat, &current, sizeof current);
        if (wanted.channelsPerFrame != current.channelsPerFrame || wanted.sampleRate <= 0)
            return kIllegalOperation;
    }
    return kNoError;
}

// Tells nobody; a caller whose change should be heard calls tell itself. The writable flag is
// replaced too, so redefining a writable value without it makes the value read-only.
void Device::define(Scope scope, uint32_t property, const void* data, uint32_t size, bool writable)
{
    std::lock_guard<std::mutex> guard(lock);
    Value& v = values[Key(uint8_t(scope), property)];
    v.bytes.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
    v.writable = writable;
}

void Device::undefine(Scope scope, uint32_t property)
{
    std::lock_guard<std::mutex> guard(lock);
    values.erase(Key(uint8_t(scope), property));
}

// True only when the stored size matches exactly. A shorter value is still copied before the
// answer is false, so data counts only after true.
bool Device::readValue(Scope scope, uint32_t property, void* data, uint32_t size)
{
    uint32_t have = size;
    return getProperty(scope, property, have, data) == kNoError && have == size;
}

// Both sides follow one buffer size and one rate, and the stream layouts
// follow them.
void Device::refreshShape()
{
    // Held to the end, so nothing below may call define or readValue, which take the same mutex.
    std::lock_guard<std::mutex> guard(lock);
    inChannels = outChannels = 0;
    for (Scope side : { Scope::Input, Scope::Output }) {
        auto f = values.find(Key(uint8_t(side), prop::kPhysicalFormat));
        if (f == values.end())
            continue;
        StreamFormat format;
        memcpy(&format, f->second.bytes.data(), sizeof format);
        (side == Scope::Input ? inChannels : outChannels) = format.channelsPerFrame;
        // Output comes second, so its rate wins if the sides differ.
        rate = format.sampleRate;
    }
    memcpy(&frames, values[Key(uint8_t(Scope::Output), prop::kBufferFrames)].bytes.data(), 4);
    for (Scope side : { Scope::Input, Scope::Output }) {
        memcpy(values[Key(uint8_t(side), prop::kBufferFrames)].bytes.data(), &frames, 4);
        if ((side == Scope::Input ? inChannels : outChannels) == 0)
            continue;
        for (uint32_t p : { prop::kPhysicalFormat, prop::kStreamFormat }) {
            auto& bytes = values[Key(uint8_t(side), p)].bytes;
            StreamFormat f;
            memcpy(&f, bytes.data(), sizeof f);
            f.sampleRate = rate;
            memcpy(bytes.data(), &f, sizeof f);
        }
        auto& layoutBytes = values[Key(uint8_t(side), prop::kStreamConfiguration)].bytes;
        BufferList layout;
        memcpy(&layout, layoutBytes.data(), sizeof layout);
        // With 256 frames a 2-channel buffer becomes 2048 bytes.
        for (uint32_t b = 0; b < layout.count && b < BufferList::kMaxBuffers; ++b)
            layout.buffers[b].bytes = frames * layout.buffers[b].channels * 4;
        memcpy(layoutBytes.data(), &layout, sizeof layout);
    }
}

void Device::addListener(DeviceListener listener, void* client)
{
    std::lock_guard<std::mutex> guard(lock);
    listeners.emplace_back(listener, client);
}

void Device::removeListener(DeviceListener listener, void* client)
{
    std::lock_guard<std::mutex> guard(lock);
    auto it = std::find(listeners.begin(), listeners.end(), std::make_pair(listener, client));
    if (it != listeners.end())
        listeners.erase(it);
}

void Device::tell(Scope scope, uint32_t property)
{
    // Calling from a copy, with the lock released, lets listeners use properties and add or remove
    // listeners. One removed during the round may still be called, so its client has to outlive
    // the round.
    std::vector<std::pair<DeviceListener, void*>> copy;
    {
        std::lock_guard<std::mutex> guard(lock);
        copy = listeners;
    }
    for (auto& [listener, client] : copy)
        listener(*this, scope, property, client);
}

void Device::notify(Scope scope, uint32_t property)
{
    tell(scope, property);
}

int32_t Device::addIOProc(IOProc p, void* client)
{
    if (!p || proc)
        return kIllegalOperation;
    proc = p;
    procClient = client;
    return kNoError;
}

int32_t Device::removeIOProc(IOProc p, void* client)
{
    if (proc != p || procClient != client)
        return kIllegalOperation;
    // runCycle reads proc and procClient without a lock, so they are cleared only after stop. This
    // relies on stopIO returning only when no cycle is in progress.
    stop();
    proc = nullptr;
    procClient = nullptr;
    return kNoError;
}

void Device::prepareBuffers()
{
    // The layout the device reports is the layout of every cycle.
    BufferList layouts[2];
    readValue(Scope::Input, prop::kStreamConfiguration, &layouts[0], sizeof(BufferList));
    readValue(Scope::Output, prop::kStreamConfiguration, &layouts[1], sizeof(BufferList));
    if (inChannels == 0)
        layouts[0].count = 0;
    if (outChannels == 0)
        layouts[1].count = 0;
    std::vector<float>* storage[2] = { &inputSamples, &outputSamples };
    BufferList* lists[2] = { &input, &output };
    for (int s = 0; s < 2; ++s) {
        size_t total = 0;
        for (uint32_t b = 0; b < layouts[s].count; ++b)
            total += layouts[s].buffers[b].bytes / 4;
        // Holds at least one float, so data() points to storage even for an empty side. The
        // buffers point into this vector, so it must not be resized while the device runs.
        storage[s]->assign(std::max<size_t>(total, 1), 0.0f);
        *lists[s] = layouts[s];
        size_t at = 0;
        for (uint32_t b = 0; b < layouts[s].count; ++b) {
            lists[s]->buffers[b].data = storage[s]->data() + at;
            at += layouts[s].buffers[b].bytes / 4;
        }
    }
}

int32_t Device::start()
{
    if (!proc)
        return kIllegalOperation;
    if (isRunning())
        return kNoError;
    uint32_t alive = 0;
    if (lost || !readValue(Scope::Global, prop::kAlive, &alive, 4) || !alive)
        return kDeviceFailed;
    // What the properties say now is the shape of every cycle until stop.
    refreshShape();
    prepareBuffers();
    // Set before startIO, because runCycle does nothing while running is false and the first cycle
    // may come before startIO returns. On failure it is taken back before any listener hears of a
    // start.
    running.store(true, std::memory_order_release);
    if (int32_t failed = startIO()) {
        running.store(false, std::memory_order_release);
        return failed;
    }
    for (Scope side : { Scope::Input, Scope::Output }) {
        defineValue(side, prop::kRunning, uint32_t(1));
        tell(side, prop::kRunning);
    }
    return kNoError;
}

int32_t Device::stop()
{
    if (!isRunning())
        return kNoError;
    // Cleared first, so that a cycle beginning while stopIO is at work skips the callback. 'goin'
    // 0 is told only after stopIO has returned.
    running.store(false, std::memory_order_release);
    stopIO();
    for (Scope side : { Scope::Input, Scope::Output }) {
        defineValue(side, prop::kRunning, uint32_t(0));
        tell(side, prop::kRunning);
    }
    return kNoError;
}

void Device::runCycle(const TimeStamp& now)
{
    IOProc p = proc;
    if (!p || !isRunning())
        return;
    // A callback that writes nothing then yields silence instead of the last cycle's samples.
    for (uint32_t b = 0; b < output.count; ++b)
        if (output.buffers[b].data)
            memset(output.buffers[b].data, 0, output.buffers[b].bytes);
    TimeStamp inTime = now;
    TimeStamp outTime = now;
    // The output is heard one buffer after the cycle's start.
    if (rate > 0) {
        outTime.sampleTime += frames;
        // 512 frames at 48000 put the output 10666666 ns after now; with a rate of 0 both times
        // stay equal.
        outTime.hostNanos += int64_t(double(frames) * 1e9 / rate);
    }
    p(*this, now, input.count ? &input : nullptr, &inTime, output.count ? &output : nullptr, &outTime, procClient);
}

System& System::instance()
{
    static System system;
    return system;
}

System::System() = default;

System::~System()
{
    stopWatcher();
}

// The first call may build the default list, telling listeners and starting the watcher; find
// never does.
std::vector<uint32_t> System::deviceIds()
{
    if (!populated)
        useDefaultDevices();
    std::vector<uint32_t> ids;
    for (auto& d : devices)
        ids.push_back(d->id());
    return ids;
}

Device* System::find(uint32_t id)
{
    for (auto& d : devices)
        if (d->id() == id)
            return d.get();
    return nullptr;
}

// Stopping the watcher also marks the list as one of our own, since poll takes a joinable watcher
// to mean the default list.
void System::setDevices(std::vector<std::shared_ptr<Device>> list)
{
    stopWatcher();
    for (auto& d : devices)
        d->stop();
    devices = std::move(list);
    retired.clear();
    for (auto& d : devices)
        d->deviceId = nextId++;
    populated = true;
    tellListeners();
}

void System::useDefaultDevices()
{
    stopWatcher();
    for (auto& d : devices)
        d->stop();
    devices.clear();
    // Set before listeners are told: one that asks for deviceIds would otherwise come back in here
    // without end.
    populated = true;
    rebuild();
    tellListeners();
    startWatcher();
}

void System::poll()
{
    bool dropped = false;
    for (auto& d : devices) {
        // applyLost stands on the left because || would skip it for every lost device after the
        // first. Its listeners run inside this loop, so they must not replace the device list.
        if (d->lostPending.exchange(false, std::memory_order_acq_rel))
            dropped = d->applyLost() || dropped;
        d->pollChanges();
    }
    // A device that left may still hold what it lets go of only later (a
    // JACK client of a server that went).
    for (auto& d : retired)
        d->pollChanges();
    // Taken and cleared before the rebuild, so a change marked meanwhile is kept for the next
    // poll.
    const bool noticed = changed.exchange(false, std::memory_order_acq_rel);
    if (!noticed && !dropped)
        return;
    if (watcher.joinable()) {
        rebuild();
    } else {
        // A list of our own keeps its devices but for the lost ones.
        std::vector<std::shared_ptr<Device>> kept;
        // Lost devices stay alive in retired for pollChanges; the others keep their order and ids.
        for (auto& d : devices)
            (d->isLost() ? retired : kept).push_back(d);
        devices = std::move(kept);
    }
    tellListeners();
}

void System::tellListeners()
{
    auto copy = listeners;
    for (auto& [listener, client] : copy)
        listener(prop::kDeviceList, client);
}

void System::startWatcher()
{
    {
        std::lock_guard<std::mutex> hold(watchLock);
        watchQuit = false;
    }
    watcher = std::thread([this] { watch(); });
}

void System::stopWatcher()
{
    if (!watcher.joinable())
        return;
    {
        // Written under watchLock, so that a wait on watchWake testing the flag under that lock
        // cannot miss the wake-up. The lock is released before join, as the watcher may need it to
        // finish.
        std::lock_guard<std::mutex> hold(watchLock);
        watchQuit = true;
    }
    watchWake.notify_all();
    watcher.join();
}

bool System::hasHardware()
{
    if (!populated)
        useDefaultDevices();
    for (auto& d : devices) {
        uint32_t transport = 0;
        // Any transport but the virtual one counts, 'othr' included.
        if (d->readValue(Scope::Global, prop::kTransport, &transport, 4) && transport != kTransportVirtual)
            return true;
    }
    return false;
}

void System::addListener(Listener listener, void* client)
{
    listeners.emplace_back(listener, client);
}

void System::removeListener(Listener listener, void* client)
{
    auto it = std::find(listeners.begin(), listeners.end(), std::make_pair(listener, client));
    if (it != listeners.end())
        listeners.erase(it);
}

} // namespace platform::audio
