/*
 * Lists the audio devices and drives a chosen one for the ASIO driver: formats, buffer size,
 * clock, channel buffers, start and stop. A device object holds one stream record for input and
 * one for output; open creates them, and later calls take formats and channel counts from them.
 * Calls build on one another: open, setBufferSize, allocateChannel, prepareStreams, start, then
 * stop before releaseBuffers, and close before destruction. Notices from the hardware arrive at
 * static callbacks, which turn changes that the running setup can't follow into a reset request to
 * the host.
 */
#include "player/app/halaudiodevice.h"

#include "player/app/asiodriver.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>

using platform::audio::BufferList;
using platform::audio::Device;
using platform::audio::Scope;
using platform::audio::StreamFormat;
using platform::audio::System;
namespace prop = platform::audio::prop;

namespace {

constexpr uint32_t kHalNoSize = platform::audio::kBadSize;
constexpr uint32_t kHalNotWritable = platform::audio::kNotWritable;
constexpr const char* kHalInvalidName = "Invalid Device";
constexpr const char* kHalBuiltInName = "Built-in Audio";
constexpr size_t kHalListChars = 31;
constexpr size_t kHalMaxTail = 22;
// The answer for a side without a fitting format: far above a real stream's bit rate, yet two of
// them still add up within 64 bits.
constexpr uint64_t kHalNoBandwidth = (uint64_t(1) << 48) - 1;

Scope halScope(bool isInput)
{
    return isInput ? Scope::Input : Scope::Output;
}

// A side without the property answers the device's own value.
Scope halScopeHolding(Device* device, bool isInput, uint32_t property)
{
    uint32_t size = 0;
    bool writable = false;
    if (device->getPropertyInfo(halScope(isInput), property, size, writable) == platform::audio::kNoError)
        return halScope(isInput);
    return Scope::Global;
}

// With one stream, the channels up to the highest one that has a buffer
// (at least one); several streams ask for no minimum.
uint32_t halMinimumChannels(size_t streamCount, int32_t count, float* const* channels)
{
    if (streamCount != 1)
        return 0;
    // With buffers on channels 0 and 2, the search from the top stops at 2 and answers 3; the gap
    // at 1 doesn't matter.
    for (int32_t i = std::min(count, HALHalf::kMaxChannels) - 1; i >= 0; --i)
        if (channels && channels[i])
            return uint32_t(i + 1);
    // Without buffers the answer is 1, not 0: findPhysicalFormat takes a minimum of 1 as a wish
    // for the narrowest format and 0 as one for the widest.
    return 1;
}

bool halReadU32(Device* device, bool isInput, uint32_t property, uint32_t& value)
{
    uint32_t size = 4;
    return halGetDeviceProperty(device, isInput, property, size, &value) == 0;
}

bool halReadText(Device* device, uint32_t property, char* text, uint32_t room)
{
    uint32_t size = room;
    text[0] = 0;
    if (halGetDeviceProperty(device, false, property, size, text) != 0)
        return false;
    // Ends the text even when the property filled the whole room.
    text[room - 1] = 0;
    return true;
}

} // namespace

// Reads a property after checking that its size is known and fits the caller's room; a larger one
// fails and isn't cut. size goes in as the room and is handed on to getProperty, and
// getClockSources works out its count from what comes back. A null device is refused here, so
// callers may pass the result of a lookup unchecked.
int32_t halGetDeviceProperty(Device* device, bool isInput, uint32_t property, uint32_t& size, void* data)
{
    if (!device)
        return platform::audio::kDeviceFailed;
    Scope scope = halScopeHolding(device, isInput, property);
    uint32_t reported = 0;
    bool writable = false;
    if (int32_t err = device->getPropertyInfo(scope, property, reported, writable))
        return err;
    if (reported == 0 || reported > size)
        return int32_t(kHalNoSize);
    return device->getProperty(scope, property, size, data);
}

// Stricter than reading: the property has to be writable and its size has to match exactly, or
// nothing is set.
int32_t halSetDeviceProperty(Device* device, bool isInput, uint32_t property, uint32_t size, const void* data)
{
    if (!device)
        return platform::audio::kDeviceFailed;
    Scope scope = halScopeHolding(device, isInput, property);
    uint32_t reported = 0;
    bool writable = false;
    if (int32_t err = device->getPropertyInfo(scope, property, reported, writable))
        return err;
    if (!writable)
        return int32_t(kHalNotWritable);
    if (reported == 0 || reported != size)
        return int32_t(kHalNoSize);
    return device->setProperty(scope, property, size, data);
}

HALDeviceList& halDeviceList()
{
    // Built on first use; notices of device changes reach the list from then on.
    static HALDeviceList list;
    return list;
}

HALDeviceList::HALDeviceList()
{
    System::instance().addListener(&HALDeviceList::onSystemChange, this);
}

HALDeviceList::~HALDeviceList()
{
    System::instance().removeListener(&HALDeviceList::onSystemChange, this);
}

void HALDeviceList::onSystemChange(uint32_t property, void* client)
{
    if (property != prop::kDeviceList)
        return;
    // The list isn't rebuilt here: the flag marks it as old until refresh clears it, and the
    // entries stay as they are in the meantime.
    static_cast<HALDeviceList*>(client)->stale = true;
    asioSendResetRequest();
}

// The pointer leads into the entries, so it must not be kept across a refresh.
const HALDeviceList::Entry* HALDeviceList::getEntry(int32_t index) const
{
    return index >= 0 && index < count() ? &entries[size_t(index)] : nullptr;
}

const HALDeviceList::Entry* HALDeviceList::findByName(const char* listName) const
{
    for (const Entry& e : entries)
        if (strcmp(e.listName, listName) == 0)
            return &e;
    return nullptr;
}

// Fits a name into 31 characters and the terminator. A long name ending in (2) keeps its first 25
// characters, then three dots and the 3 of the tail. A tail of 22 or more leaves the first 9
// characters and the last 22, without dots. A name with no such tail is cut at 31.
void HALDeviceList::makeListName(const char* fullName, char listName[32])
{
    size_t length = strlen(fullName);
    if (length <= kHalListChars) {
        memcpy(listName, fullName, length + 1);
        return;
    }
    // Keep the numbering at the end: the run of digits, brackets and dots.
    size_t run = 0;
    while (run < kHalMaxTail && run < length) {
        char c = fullName[length - 1 - run];
        if (!((c >= '0' && c <= '9') || c == '(' || c == ')' || c == '.'))
            break;
        ++run;
    }
    if (run == 0) {
        memcpy(listName, fullName, kHalListChars);
        listName[kHalListChars] = 0;
        return;
    }
    size_t head = run >= kHalMaxTail ? kHalListChars - run : kHalListChars - 3 - run;
    memcpy(listName, fullName, head);
    size_t at = head;
    if (run < kHalMaxTail) {
        memcpy(listName + at, "...", 3);
        at += 3;
    }
    memcpy(listName + at, fullName + length - run, run);
    listName[at + run] = 0;
}

bool HALDeviceList::refresh()
{
    // Cleared before the ids are looked at, so a system without devices leaves an empty list, with
    // stale as it was.
    entries.clear();
    std::vector<uint32_t> ids = System::instance().deviceIds();
    if (ids.empty())
        return false;
    for (uint32_t id : ids) {
        Entry e;
        e.deviceId = id;
        Device* device = System::instance().find(id);
        // A device that went away since the ids were read can't be found or read; it still keeps
        // its place in the list, under the invalid name.
        if (!halReadText(device, prop::kName, e.fullName, sizeof e.fullName) ||
            !halReadText(device, prop::kManufacturer, e.manufacturer, sizeof e.manufacturer))
            snprintf(e.fullName, sizeof e.fullName, "%s", kHalInvalidName);
        uint32_t transport = 0;
        // Built-in devices share one name from here on, and the numbering below tells them apart.
        if (halReadU32(device, false, prop::kTransport, transport) && transport == platform::audio::kTransportBuiltIn)
            snprintf(e.fullName, sizeof e.fullName, "%s", kHalBuiltInName);
        entries.push_back(e);
    }
    // Equal names are numbered in list order: Mic (1), Mic (2), ...
    std::vector<std::string> original;
    // The comparison needs the names as they were, since the numbering rewrites fullName while its
    // loops run.
    for (const Entry& e : entries)
        original.emplace_back(e.fullName);
    std::vector<bool> numbered(entries.size(), false);
    // Goes from the end, so that k is the last of its name and the earlier ones are numbered in
    // order: with Mic at 0, 1 and 2, k = 2 gives them 1 and 2 and takes 3 itself. The numbered
    // marks then keep k = 1 and k = 0 from starting again.
    for (size_t k = entries.size(); k-- > 0;) {
        if (numbered[k])
            continue;
        int32_t matches = 0;
        for (size_t j = 0; j < k; ++j) {
            if (original[j] != original[k])
                continue;
            ++matches;
            snprintf(entries[j].fullName, sizeof entries[j].fullName, "%.110s (%d)", original[j].c_str(), matches);
            numbered[j] = true;
        }
        if (matches)
            snprintf(entries[k].fullName, sizeof entries[k].fullName, "%.110s (%d)", original[k].c_str(),
                     matches + 1);
    }
    // Comes after the numbering, so that the short names carry the numbers too.
    for (Entry& e : entries)
        makeListName(e.fullName, e.listName);
    stale = false;
    return true;
}

HALAudioStreamInfo::HALAudioStreamInfo(HALAudioDevice* d, bool input)
    : device(d),
      isInput(input)
{
    // The order counts: refresh sums channels over the streams loaded here. These calls query the
    // hardware, so the device must have been found before this object is made.
    loadStreams();
    loadConfiguration(false);
    refresh();
}

bool HALAudioStreamInfo::loadStreams()
{
    streams.clear();
    uint32_t ids[16];
    uint32_t size = sizeof ids;
    // At most 16 ids are taken. The size comes back in bytes, so 8 means two streams; after a
    // failure the side counts as having none.
    if (device->hardware()->getProperty(halScope(isInput), prop::kStreams, size, ids) != 0 || size < 4)
        return false;
    streams.assign(ids, ids + size / 4);
    return true;
}

bool HALAudioStreamInfo::loadConfiguration(bool resetOnly)
{
    // With resetOnly the channel count drops to 0 while the stored configuration stays, which is
    // enough to make setStreamUsage do nothing.
    configurationChannels = 0;
    if (resetOnly)
        return true;
    hasConfiguration = false;
    uint32_t size = sizeof configuration;
    if (device->hardware()->getProperty(halScope(isInput), prop::kStreamConfiguration, size, &configuration) != 0 ||
        size < 16)
        return false;
    hasConfiguration = true;
    for (uint32_t b = 0; b < configuration.count && b < BufferList::kMaxBuffers; ++b)
        configurationChannels += int32_t(configuration.buffers[b].channels);
    return true;
}

void HALAudioStreamInfo::refresh()
{
    Device* hw = device->hardware();
    Scope side = halScope(isInput);
    uint32_t size = sizeof deviceFormat;
    deviceFormat = StreamFormat();
    // A format other than linear PCM keeps its record, but with 0 channels.
    if (hw->getProperty(side, prop::kStreamFormat, size, &deviceFormat) == 0 &&
        deviceFormat.formatId != platform::audio::kFormatLinearPcm)
        deviceFormat.channelsPerFrame = 0;
    size = sizeof physicalFormat;
    physicalFormat = StreamFormat();
    // Without a physical format the device's rate alone is carried over, so that the search below
    // still has a rate to match.
    if (streams.empty() || hw->getProperty(side, prop::kPhysicalFormat, size, &physicalFormat) != 0) {
        physicalFormat = StreamFormat();
        physicalFormat.sampleRate = deviceFormat.sampleRate;
    }
    size = 4;
    if (hw->getProperty(side, prop::kLatency, size, &latency) != 0)
        latency = 0;
    size = 4;
    if (hw->getProperty(side, prop::kSafetyOffset, size, &safetyOffset) != 0)
        safetyOffset = 0;
    // Counts what the hardware could carry at this rate, from the widest format a stream offers,
    // and not what is set now. Other methods take 0 here as a missing side.
    physicalChannels = 0;
    for (uint32_t stream : streams) {
        StreamFormat best;
        if (findPhysicalFormat(stream, physicalFormat.sampleRate, 0, 0, best))
            physicalChannels += int32_t(best.channelsPerFrame);
    }
}

// Every stream of a side is the side's one stream in the hardware layer.
bool HALAudioStreamInfo::findPhysicalFormat(uint32_t, double rate, uint32_t minChannels, uint32_t bits,
                                            StreamFormat& out)
{
    // For such a driver the current format is the answer, whatever rate, width or bits were asked
    // for.
    if (device->getOwner() && device->getOwner()->cineWave) {
        out = physicalFormat;
        return true;
    }
    StreamFormat formats[16];
    uint32_t size = sizeof formats;
    if (device->hardware()->getProperty(halScope(isInput), prop::kPhysicalFormats, size, formats) != 0 || size == 0)
        return false;
    bool found = false;
    for (uint32_t i = 0; i < size / sizeof(StreamFormat); ++i) {
        const StreamFormat& f = formats[i];
        // A format with rate 0 fits whatever rate is asked for, and 0 bits asks for no particular
        // depth.
        if ((f.sampleRate != 0 && f.sampleRate != rate) || f.formatId != platform::audio::kFormatLinearPcm ||
            (bits && f.bitsPerChannel != bits))
            continue;
        if (minChannels && f.channelsPerFrame < minChannels)
            continue;
        // With a minimum the narrowest format that holds it wins, without one the widest: of 2, 8
        // and 16 channels, a minimum of 3 takes 8 and none takes 16. Between equal widths the
        // later one wins.
        bool better = !found || (minChannels ? f.channelsPerFrame <= out.channelsPerFrame
                                             : f.channelsPerFrame >= out.channelsPerFrame);
        if (better) {
            out = f;
            // An open rate is replaced by the one asked for, so the result can be set, or its
            // bandwidth worked out, as it is.
            if (out.sampleRate == 0)
                out.sampleRate = rate;
            found = true;
        }
    }
    return found;
}

// Picks a format for the side's streams and sets it. It stops at the first failure, which leaves a
// format set before in place and skips the refresh.
bool HALAudioStreamInfo::applyFormats(double rate, int32_t count, float* const* channels, uint32_t bits,
                                      bool refreshAfter)
{
    Device* hw = device->hardware();
    Scope side = halScope(isInput);
    uint32_t minChannels = halMinimumChannels(streams.size(), count, channels);
    for (uint32_t stream : streams) {
        StreamFormat choice;
        if (!findPhysicalFormat(stream, rate, minChannels, bits, choice))
            return false;
        uint32_t size = 0;
        bool writable = false;
        if (hw->getPropertyInfo(side, prop::kPhysicalFormat, size, writable) != 0)
            return false;
        // A format that can't be written counts as no failure; the stream is passed over.
        if (!writable)
            continue;
        StreamFormat current;
        size = sizeof current;
        if (hw->getProperty(side, prop::kPhysicalFormat, size, &current) != 0)
            return false;
        // A format that is already set isn't written again, which spares the hardware a needless
        // change.
        if (memcmp(&current, &choice, 36) != 0) {
            if (hw->setProperty(side, prop::kPhysicalFormat, sizeof choice, &choice) != 0)
                return false;
            // Kept here as well, since refreshAfter may be false and getNominalSampleRate reads
            // this copy.
            physicalFormat = choice;
        }
    }
    if (refreshAfter) {
        refresh();
        loadConfiguration(false);
    }
    return true;
}

// In bits per second: 24 bits, 2 channels and 48000 Hz give 2304000. A side with no stream or with
// several adds nothing to the device's sum.
uint64_t HALAudioStreamInfo::getBandwidth(double rate, int32_t count, float* const* channels, uint32_t bits)
{
    if (streams.size() != 1)
        return 0;
    StreamFormat choice;
    if (!findPhysicalFormat(streams[0], rate, halMinimumChannels(1, count, channels), bits, choice))
        return kHalNoBandwidth;
    return uint64_t(choice.bitsPerChannel) * choice.channelsPerFrame * uint64_t(choice.sampleRate);
}

void HALAudioStreamInfo::setStreamUsage(float* const* channels, int32_t inUse)
{
    // Needs a configuration that matches the loaded streams, so loadConfiguration has to come
    // first.
    if (!hasConfiguration || configurationChannels == 0 || configuration.count != streams.size())
        return;
    uint32_t usage = 0;
    int32_t first = 0;
    // first carries the channel number across the buffers: with buffers of 2 and 6 channels, the
    // second covers channels 2 to 7. One channel in use is enough to set the flag, which stands
    // for the whole side.
    for (uint32_t b = 0; b < configuration.count; ++b) {
        int32_t n = int32_t(configuration.buffers[b].channels);
        for (int32_t c = first; c < first + n && c < inUse && c < HALHalf::kMaxChannels; ++c)
            if (channels[c])
                usage = 1;
        first += n;
    }
    halSetDeviceProperty(device->hardware(), isInput, prop::kStreamUsage, 4, &usage);
}

bool HALAudioStreamInfo::setBufferSize(uint32_t frames)
{
    // A missing side has nothing to set and counts as done.
    if (physicalChannels == 0)
        return true;
    if (halSetDeviceProperty(device->hardware(), isInput, prop::kBufferFrames, 4, &frames) != 0)
        return false;
    loadConfiguration(false);
    return true;
}

HALAudioDevice::HALAudioDevice(AsioDriverState* driver, uint32_t id)
    : deviceId(id),
      owner(driver)
{
    for (HALHalf& h : halves)
        h = HALHalf();
}

// close has to come first: until it takes the callbacks off, the hardware holds this object as
// their client.
HALAudioDevice::~HALAudioDevice()
{
    releaseBuffers();
    delete inputInfo;
    delete outputInfo;
}

// A failure may leave part of the work done; the two installed flags record what close has to
// undo.
bool HALAudioDevice::open()
{
    device = System::instance().find(deviceId);
    if (!device || !halReadText(device, prop::kName, name, sizeof name) ||
        !halReadText(device, prop::kManufacturer, manufacturer, sizeof manufacturer))
        return false;
    if (!halReadU32(device, false, prop::kAlive, alive) || !alive)
        return false;
    // The input side is asked when the first read fails; a device that answers neither gets the
    // general transport.
    if (!halReadU32(device, false, prop::kTransport, transport) && !halReadU32(device, true, prop::kTransport, transport))
        transport = platform::audio::kTransportOther;
    if (transport == platform::audio::kTransportBuiltIn)
        snprintf(name, sizeof name, "%s", kHalBuiltInName);
    runningBits = 0;
    started.store(false);
    double range[2];
    uint32_t size = sizeof range;
    if (halGetDeviceProperty(device, false, prop::kBufferFrameRange, size, range) == 0) {
        minFrames = int32_t(range[0]);
        maxFrames = int32_t(range[1]);
    } else {
        minFrames = int32_t(kUnknownMinFrames);
        maxFrames = int32_t(kUnknownMaxFrames);
    }
    if (!halReadU32(device, true, prop::kClockSource, currentClockSource))
        currentClockSource = 0;
    // Created once device is set, since their constructors query it.
    inputInfo = new HALAudioStreamInfo(this, true);
    outputInfo = new HALAudioStreamInfo(this, false);
    device->addListener(&HALAudioDevice::onDeviceProperty, this);
    listenersInstalled = true;
    if (device->addIOProc(&asioIOProc, this) != 0)
        return false;
    ioProcInstalled = true;
    return true;
}

void HALAudioDevice::close()
{
    if (!device)
        return;
    if (ioProcInstalled)
        device->removeIOProc(&asioIOProc, this);
    ioProcInstalled = false;
    if (listenersInstalled)
        device->removeListener(&HALAudioDevice::onDeviceProperty, this);
    listenersInstalled = false;
}

bool HALAudioDevice::start()
{
    if (inputsInUse == 0 && outputsInUse == 0)
        return true;
    // Counter and flag are set before the hardware starts, so that they are in place if its
    // callback runs before start returns. A failed start takes the flag back.
    sampleCounter = 0;
    started.store(true, std::memory_order_release);
    if (device->start() != 0) {
        started.store(false, std::memory_order_release);
        return false;
    }
    return true;
}

bool HALAudioDevice::stop()
{
    // Relies on the in-use counts, which releaseBuffers clears, so stop has to come before it;
    // otherwise the hardware isn't told to stop.
    if (!started.load() || (inputsInUse == 0 && outputsInUse == 0))
        return true;
    started.store(false, std::memory_order_release);
    return device->stop() == 0;
}

void HALAudioDevice::getBufferSizeRange(int32_t& minimum, int32_t& maximum) const
{
    minimum = minFrames;
    maximum = maxFrames;
}

bool HALAudioDevice::setBufferSize(int32_t frames)
{
    if (frames < minFrames || frames > maxFrames)
        return false;
    // Stored before the hardware is asked, so that the notice of the change finds equal sizes and
    // requests no reset. Blocks allocated earlier keep their old length, so channels are allocated
    // after this.
    bufferSize = frames;
    inputInfo->setBufferSize(uint32_t(frames));
    outputInfo->setBufferSize(uint32_t(frames));
    return true;
}

bool HALAudioDevice::canSampleRate(double rate)
{
    // One side that can run at the rate is enough; a side without channels isn't asked.
    for (HALAudioStreamInfo* info : { inputInfo, outputInfo }) {
        if (info->physicalChannels == 0)
            continue;
        StreamFormat f;
        if (info->findPhysicalFormat(0, rate, 0, 0, f))
            return true;
    }
    return false;
}

bool HALAudioDevice::setSampleRate(double rate)
{
    if (inputInfo->physicalFormat.sampleRate == rate && outputInfo->physicalFormat.sampleRate == rate)
        return true;
    // The formats of a USB device are left alone here; crossesUsbRateLimit tells whether a new
    // rate lies on the other side of its limit.
    if (transport != platform::audio::kTransportUsb) {
        for (HALAudioStreamInfo* info : { inputInfo, outputInfo })
            if (!info->streams.empty())
                info->applyFormats(rate, 0, nullptr, 0, true);
    }
    return true;
}

bool HALAudioDevice::crossesUsbRateLimit(double rate)
{
    double nominal = 0;
    if (transport != platform::audio::kTransportUsb || !getNominalSampleRate(nominal))
        return false;
    // From 48000 to 96000, or back, gives true; from 44100 to 48000 stays below 64000 and gives
    // false.
    return (rate >= 64000 && nominal < 64000) || (rate < 64000 && nominal > 64000);
}

bool HALAudioDevice::getNominalSampleRate(double& rate) const
{
    // Input goes first when both sides exist; rate isn't written when neither does.
    if (inputInfo && inputInfo->physicalChannels)
        rate = inputInfo->physicalFormat.sampleRate;
    else if (outputInfo && outputInfo->physicalChannels)
        rate = outputInfo->physicalFormat.sampleRate;
    else
        return false;
    return true;
}

int32_t HALAudioDevice::getClockSources(AsioClockSource* list, int32_t* count)
{
    bool isInput = inputInfo->physicalChannels > 0;
    if (!isInput && outputInfo->physicalChannels == 0)
        return kAsioNotPresent;
    // The hardware's list is read once and kept. setClockSource takes its index from the same
    // list, so the sources must have been asked for before one is set.
    if (!clockSourcesLoaded) {
        uint32_t size = sizeof clockSources;
        if (halGetDeviceProperty(device, isInput, prop::kClockSources, size, clockSources) != 0)
            return kAsioNotPresent;
        clockSourceCount = int32_t(size / 4);
        clockSourcesLoaded = true;
    }
    // count comes in as the room and goes out as the number filled: room for 8 and 2 sources give
    // 2.
    int32_t n = std::min(*count, clockSourceCount);
    if (n <= 0)
        return kAsioNotPresent;
    for (int32_t i = 0; i < n; ++i) {
        list[i] = AsioClockSource();
        list[i].index = i;
        list[i].associatedChannel = -1;
        list[i].associatedGroup = -1;
        list[i].isCurrentSource = clockSources[i] == currentClockSource;
        snprintf(list[i].name, sizeof list[i].name, "Clock %u", clockSources[i]);
    }
    *count = n;
    return kAsioOK;
}

int32_t HALAudioDevice::setClockSource(int32_t index)
{
    bool isInput = inputInfo->physicalChannels > 0;
    if (!isInput && outputInfo->physicalChannels == 0)
        return kAsioNotPresent;
    if (index < 0 || index >= clockSourceCount)
        return kAsioInvalidParameter;
    if (clockSources[index] == currentClockSource)
        return kAsioOK;
    if (halSetDeviceProperty(device, isInput, prop::kClockSource, 4, &clockSources[index]) != 0)
        return kAsioNotPresent;
    // Taken over after the hardware accepted it, so a refused change leaves the earlier source
    // marked as current.
    currentClockSource = clockSources[index];
    return kAsioOK;
}

bool HALAudioDevice::allocateChannel(AsioBufferInfo& info)
{
    int32_t c = info.channelNum;
    info.buffers[0] = info.buffers[1] = nullptr;
    if (c < 0 || c >= HALHalf::kMaxChannels || bufferSize <= 0)
        return false;
    int32_t side = info.isInput ? 0 : 1;
    free(blocks[side][c]);
    // One zeroed block holds both halves: with 512 frames, half 1 starts at float 512. The device
    // owns the block; info and halves just point into it.
    auto* block = static_cast<float*>(calloc(size_t(bufferSize) * 2, sizeof(float)));
    blocks[side][c] = block;
    if (!block)
        return false;
    info.buffers[0] = block;
    info.buffers[1] = block + bufferSize;
    for (int32_t h = 0; h < 2; ++h)
        (info.isInput ? halves[h].inputs : halves[h].outputs)[c] = static_cast<float*>(info.buffers[h]);
    int32_t& inUse = info.isInput ? inputsInUse : outputsInUse;
    // The highest channel plus one, not a count: channels 0 and 5 give 6, so loops up to it have
    // to expect null entries.
    inUse = std::max(inUse, c + 1);
    return true;
}

void HALAudioDevice::releaseBuffers()
{
    for (auto& side : blocks)
        for (float*& block : side) {
            free(block);
            block = nullptr;
        }
    // The halves point into the blocks freed above, so they are cleared along with them.
    for (HALHalf& h : halves) {
        std::fill(std::begin(h.inputs), std::end(h.inputs), nullptr);
        std::fill(std::begin(h.outputs), std::end(h.outputs), nullptr);
    }
    inputsInUse = outputsInUse = 0;
}

int32_t HALAudioDevice::getChannelInfo(AsioChannelInfo& info)
{
    int32_t i = info.channel;
    if (i < 0 || i >= HALHalf::kMaxChannels)
        return kAsioInvalidParameter;
    info.type = kAsioSampleFloat32LSB;
    info.channelGroup = 0;
    // allocateChannel sets both halves together, so half 0 speaks for the pair.
    info.isActive = (info.isInput ? halves[0].inputs[i] : halves[0].outputs[i]) != nullptr;
    // Formatted wide, then cut to the record's 31 characters.
    char text[64];
    // Numbers start at 1 and letters at A, so channel 0 reads as A, L or 1.
    if (owner && owner->modelRepair)
        snprintf(text, sizeof text, "%.22s %c", name, 'A' + i);
    else if (info.isInput && inputInfo->physicalChannels == 2)
        snprintf(text, sizeof text, "%.22s %c", name, i % 2 ? 'R' : 'L');
    else if (info.isInput)
        snprintf(text, sizeof text, "%.22s %d", name, i + 1);
    else
        snprintf(text, sizeof text, "%.28s %d", name, i + 1);
    memcpy(info.name, text, sizeof info.name - 1);
    info.name[sizeof info.name - 1] = 0;
    return kAsioOK;
}

bool HALAudioDevice::applyStreamFormats(double rate, uint32_t inputBits, uint32_t outputBits, bool singleChannel,
                                        bool refreshAfter)
{
    bool ok = true;
    if (!inputInfo->streams.empty())
        ok = inputInfo->applyFormats(rate, singleChannel ? 1 : inputsInUse, halves[0].inputs, inputBits,
                                     refreshAfter) &&
             ok;
    // ok stands to the right of the call, so that this side is tried even after the input side
    // failed.
    if (!outputInfo->streams.empty())
        ok = outputInfo->applyFormats(rate, singleChannel ? 1 : outputsInUse, halves[0].outputs, outputBits,
                                      refreshAfter) &&
             ok;
    return ok;
}

uint64_t HALAudioDevice::getBandwidth(double rate, uint32_t inputBits, uint32_t outputBits, bool singleChannel)
{
    // With singleChannel just channel 0 is looked at, so a side with one stream is measured by its
    // narrowest fitting format.
    return inputInfo->getBandwidth(rate, singleChannel ? 1 : inputsInUse, halves[0].inputs, inputBits) +
           outputInfo->getBandwidth(rate, singleChannel ? 1 : outputsInUse, halves[0].outputs, outputBits);
}

void HALAudioDevice::prepareStreams()
{
    // Channels have to be allocated before this, as the usage is worked out from half 0's buffers.
    // The configuration is loaded afresh first because setStreamUsage relies on it.
    inputInfo->loadConfiguration(false);
    inputInfo->setStreamUsage(halves[0].inputs, inputsInUse);
    outputInfo->loadConfiguration(false);
    outputInfo->setStreamUsage(halves[0].outputs, outputsInUse);
    // Our own devices have no system volume to leave alone.
    float unity = 0.5f;
    for (int32_t c = 0; c <= outputInfo->configurationChannels; ++c)
        halSetDeviceProperty(device, false, prop::kVolumeDecibels, 4, &unity);
}

int32_t HALAudioDevice::onDeviceProperty(Device& hw, Scope scope, uint32_t property, void* client)
{
    auto* self = static_cast<HALAudioDevice*>(client);
    AsioDriverState* driver = self->owner;
    bool known = false;
    // A notice for a device that the driver doesn't list, or from other hardware than its own, is
    // ignored.
    for (int32_t i = 0; driver && i < driver->deviceCount; ++i)
        known = known || driver->devices[i] == self;
    if (!known || &hw != self->device)
        return 0;
    bool isInput = scope == Scope::Input;
    switch (property) {
    case prop::kBufferFrames: {
        uint32_t frames = 0;
        if (!halReadU32(&hw, isInput, property, frames))
            return platform::audio::kBadSize;
        // A size set through setBufferSize equals the stored one; a different size means that the
        // allocated halves no longer match the hardware.
        if (int32_t(frames) != self->bufferSize)
            asioSendResetRequest();
        break;
    }
    case prop::kRunning: {
        uint32_t on = 0;
        if (!halReadU32(&hw, isInput, property, on))
            return platform::audio::kBadSize;
        uint32_t bit = isInput ? 1u : 2u;
        // 1 stands for input and 2 for output: with both running the value is 3, and when output
        // stops it falls to 1.
        self->runningBits = on ? (self->runningBits | bit) : (self->runningBits & ~bit);
        break;
    }
    case prop::kAlive: {
        uint32_t on = 0;
        if (!halReadU32(&hw, false, property, on))
            return platform::audio::kBadSize;
        if (!on)
            asioSendResetRequest();
        break;
    }
    case prop::kOverload:
        if (driver->callbacks && driver->callbacks->asioMessage)
            driver->callbacks->asioMessage(kAsioOverload, 0, nullptr, nullptr);
        break;
    case prop::kStreamConfiguration: {
        HALAudioStreamInfo* info = self->sideInfo(isInput);
        // Without a known configuration that has channels there is nothing to compare.
        if (!info->hasConfiguration || info->configurationChannels == 0)
            break;
        BufferList fresh;
        uint32_t size = sizeof fresh;
        if (int32_t err = hw.getProperty(scope, property, size, &fresh))
            return err;
        // Just the layout is compared, the number of buffers and the channels in them, so a notice
        // that changes neither causes no reset.
        bool differs = fresh.count != info->configuration.count;
        for (uint32_t b = 0; !differs && b < fresh.count && b < BufferList::kMaxBuffers; ++b)
            differs = fresh.buffers[b].channels != info->configuration.buffers[b].channels;
        if (differs)
            asioSendResetRequest();
        break;
    }
    case prop::kStreams:
        asioSendResetRequest();
        break;
    default:
        break;
    }
    return 0;
}
