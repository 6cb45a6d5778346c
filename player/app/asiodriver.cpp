/*
 * Implements the ASIO driver calls on one or two HAL devices that share the single state
 * gAsioDriver. A host selects a name, then calls asioInit, asioCreateBuffers and asioStart in that
 * order, since starting needs the callbacks that creating the buffers stores. While running,
 * device cycles enter switchBuffers, which either calls the host directly or queues the half for
 * an ASIOXThread through the produced and consumed counters. Changes of rate or buffer size return
 * to the host as reset or resync messages, and resetRequestSent holds back repeated resets.
 * Stopping halts the devices first and then ends the thread.
 */
#include "player/app/asiodriver.h"

#include "framework/core/fdefaults.h"
#include "platform/sys/clock.h"
#include "player/app/asioxthread.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

constexpr const char* kAsioUndefinedName = "**Undefined**";
constexpr const char* kAsioNoDeviceListText = "Unable to create CoreAudio Device List";
constexpr const char* kAsioNoHardwareText = "ASIO cannot detect hardware properties.";
constexpr const char* kAsioNoErrorText = "No ASIO Driver Error";
constexpr uint32_t kAsioDirectSelector = platform::audio::fourCharCode("HLTC");
constexpr int32_t kAsioStartDelayMs = 5;
constexpr int32_t kAsioRateRestartMs = 333;
constexpr int32_t kAsioRepairDelayMs = 500;
constexpr int32_t kAsioUsbSettleMs = 150;
constexpr int32_t kAsioUsbStopMs = 100;
constexpr double kAsioUsbHighRate = 64000;
constexpr int32_t kAsioPanelSizes[] = { 64, 128, 192, 256, 384, 512, 768, 1024, 2048, 4096 };

AsioDriverState gAsioDriver;
char gAsioSelected[32] = "**Undefined**";
AsioDriverInfo gAsioDriverInfo;
AsioControlPanelRunner gAsioPanelRunner = nullptr;

void asioDriverWait(int32_t ms)
{
    platform::sys::sleepMillis(ms);
}

// Does nothing until asioCreateBuffers has stored callbacks, and drops the host's answer.
void asioDriverMessage(int32_t selector)
{
    AsioCallbacks* callbacks = gAsioDriver.callbacks;
    if (callbacks && callbacks->asioMessage)
        callbacks->asioMessage(selector, 0, nullptr, nullptr);
}

// The device count doubles as the open flag: asioInit raises it and asioCloseAllDevices sets it
// back to 0.
bool asioDriverOpen()
{
    return gAsioDriver.deviceCount > 0;
}

// Refreshes the device list only when it is stale, so false means that a needed refresh failed.
bool asioDriverListReady()
{
    HALDeviceList& list = halDeviceList();
    return !list.isStale() || list.refresh();
}

// Length of one buffer in nanoseconds: 256 frames at 48000 Hz give 5333333. A rate of 0 gives 0
// instead of a division by zero.
void asioDriverRecomputeDuration()
{
    AsioDriverState& d = gAsioDriver;
    d.bufferDuration = d.sampleRate > 0 ? uint64_t(double(d.bufferSize) * 1e9 / d.sampleRate) : 0;
}

// The device of a channel number counted through the devices in order; the
// number becomes the device's own.
HALAudioDevice* asioDriverDeviceOf(int32_t& channel, bool isInput)
{
    for (int32_t i = 0; i < gAsioDriver.deviceCount; ++i) {
        HALAudioDevice* device = gAsioDriver.devices[i];
        HALAudioStreamInfo* info = isInput ? device->getInputInfo() : device->getOutputInfo();
        if (channel < info->physicalChannels)
            return device;
        // With two inputs on the first device, channel 3 becomes channel 1 of the second. Callers
        // that still need the host's number must pass a copy, and must reject negative numbers
        // first, because the first device would accept them.
        channel -= info->physicalChannels;
    }
    return nullptr;
}

bool asioDriverIsUsb(const HALAudioDevice* device)
{
    return device->getTransport() == platform::audio::kTransportUsb;
}

// The deepest formats in and out that all USB devices together can carry.
int32_t asioDriverChooseUsbFormats(double rate, bool singleChannel)
{
    // Tried from deepest to shallowest, with the output giving up its 24 bits before the input
    // does.
    static constexpr uint32_t kPairs[4][2] = { { 24, 24 }, { 24, 16 }, { 16, 24 }, { 16, 16 } };
    AsioDriverState& d = gAsioDriver;
    const uint32_t* chosen = nullptr;
    for (const auto& pair : kPairs) {
        uint64_t total = 0;
        for (int32_t i = 0; i < d.deviceCount; ++i)
            if (asioDriverIsUsb(d.devices[i]))
                total += d.devices[i]->getBandwidth(rate, pair[0], pair[1], singleChannel);
        // The sum covers all USB devices, so they share one budget and one pair of depths. Without
        // a USB device the sum is 0 and the first pair is taken.
        if (total <= kAsioUsbBandwidth) {
            chosen = pair;
            break;
        }
    }
    // Not even 16 bits both ways fit. asioDriverApplyFormats takes this answer as the cue to try
    // again with single channels.
    if (!chosen)
        return kAsioHWMalfunction;
    AsioDriverState::UsbFormats wanted { rate, singleChannel, chosen[0], chosen[1], 0, 0 };
    bool anyUsb = false;
    for (int32_t i = 0; i < d.deviceCount; ++i) {
        wanted.inputsInUse += d.devices[i]->getInputsInUse();
        wanted.outputsInUse += d.devices[i]->getOutputsInUse();
        anyUsb = anyUsb || asioDriverIsUsb(d.devices[i]);
    }
    // Same rate, depths and channel use as last applied: the devices keep their formats and the
    // waits below are skipped, which makes a plain stop and start quicker. asioInit clears the
    // cache because it opens new devices.
    if (wanted == d.usbCache)
        return kAsioOK;
    if (anyUsb) {
        if (d.modelRepair)
            asioDriverWait(kAsioRepairDelayMs);
        // For high rates each USB device is first sent to 44100 Hz, 16 bits and a single channel,
        // and only then to its new format. That way the new format of one device is not requested
        // while another is still set to an old, wide one.
        if (rate >= kAsioUsbHighRate) {
            for (int32_t i = 0; i < d.deviceCount; ++i)
                if (asioDriverIsUsb(d.devices[i]))
                    d.devices[i]->applyStreamFormats(44100, 16, 16, true, false);
            asioDriverWait(kAsioUsbSettleMs);
        }
    }
    for (int32_t i = 0; i < d.deviceCount; ++i)
        if (asioDriverIsUsb(d.devices[i]))
            d.devices[i]->applyStreamFormats(rate, chosen[0], chosen[1], singleChannel, true);
    d.usbCache = wanted;
    if (anyUsb)
        asioDriverWait(kAsioUsbSettleMs);
    return kAsioOK;
}

// Settles the USB devices as a group, then sets the others one by one. Each device gets
// prepareStreams after its format is chosen, and a USB failure is answered only at the end, once
// the other devices have been handled.
int32_t asioDriverApplyFormats()
{
    AsioDriverState& d = gAsioDriver;
    int32_t usb = asioDriverChooseUsbFormats(d.sampleRate, false);
    if (usb == kAsioHWMalfunction)
        usb = asioDriverChooseUsbFormats(d.sampleRate, true);
    for (int32_t i = 0; i < d.deviceCount; ++i) {
        HALAudioDevice* device = d.devices[i];
        if (!asioDriverIsUsb(device))
            device->applyStreamFormats(d.sampleRate, 0, 0, false, true);
        device->prepareStreams();
    }
    return usb;
}

// Call this once no device can start another cycle, since switchBuffers uses the thread pointer to
// wake it. The quit request comes before the join so that the thread has been told to end. Without
// a thread it does nothing.
void asioDriverEndThread()
{
    AsioDriverState& d = gAsioDriver;
    if (!d.thread)
        return;
    d.thread->requestQuit();
    d.thread->join();
    delete d.thread;
    d.thread = nullptr;
}

} // namespace

AsioDriverState& asioDriverState()
{
    return gAsioDriver;
}

const char* asioSelectedDriverName()
{
    return gAsioSelected;
}

void setAsioControlPanelRunner(AsioControlPanelRunner runner)
{
    gAsioPanelRunner = runner;
}

// Answers -2 when the list cannot be refreshed, which sets a failure apart from a count of 0.
int32_t asioGetDriverCount()
{
    HALDeviceList& list = halDeviceList();
    if (list.isStale() && !list.refresh())
        return -2;
    return list.count();
}

// Answers 0, or -1 for a bad index, an unreadable list or no room. On failure the text is emptied
// where there is room, so the caller does not read an old name. A long name is cut to length - 1
// characters.
int32_t asioGetDriverName(int32_t index, char* text, int32_t length)
{
    const HALDeviceList::Entry* entry = asioDriverListReady() ? halDeviceList().getEntry(index) : nullptr;
    if (!entry || length <= 0) {
        if (text && length > 0)
            text[0] = 0;
        return -1;
    }
    snprintf(text, size_t(length), "%s", entry->listName);
    return 0;
}

// Keeps the name rather than the index, so a later refresh may reorder the list without changing
// the choice. A failed selection also drops the earlier one.
int32_t asioSelectDriver(int32_t index)
{
    const HALDeviceList::Entry* entry = asioDriverListReady() ? halDeviceList().getEntry(index) : nullptr;
    if (!entry) {
        gAsioSelected[0] = 0;
        return -1;
    }
    snprintf(gAsioSelected, sizeof gAsioSelected, "%s", entry->listName);
    return 0;
}

// Opens the selected device and resets the shared state. Devices from an earlier call are stopped
// and closed first, so calling it again is a full restart. A null info is replaced by a local
// record, so the rest of the code can write to it unchecked.
int32_t asioInit(AsioDriverInfo* info)
{
    AsioDriverState& d = gAsioDriver;
    AsioDriverInfo scratch;
    if (!info)
        info = &scratch;
    if (!asioDriverListReady()) {
        snprintf(info->errorMessage, sizeof info->errorMessage, "%s", kAsioNoDeviceListText);
        return kAsioNotPresent;
    }
    asioCloseAllDevices();
    HALDeviceList& list = halDeviceList();
    const HALDeviceList::Entry* entry = list.findByName(gAsioSelected);
    if (!entry)
        return kAsioNotPresent;
    d.cineWave = false;
    // Devices with these name prefixes get an extra half second, both at the end of this call and
    // before a USB format change.
    d.modelRepair = strncmp(entry->listName, "TQ7 (", 5) == 0 || strncmp(entry->listName, "TQ5 (", 5) == 0;
    auto* first = new HALAudioDevice(&d, entry->deviceId);
    d.devices[0] = first;
    d.deviceCount = 1;
    if (!first->open()) {
        first->close();
        delete first;
        d.devices[0] = nullptr;
        d.deviceCount = 0;
        snprintf(info->errorMessage, sizeof info->errorMessage, "%s", kAsioNoHardwareText);
        return kAsioHWMalfunction;
    }
    if (first->getOutputInfo()->physicalChannels == 0) {
        // An input-only device joins the output device of the same maker and name.
        std::string prefix = entry->listName;
        // The name is cut before its last bracket, so "Box (In)" leaves "Box " and matches "Box
        // (Out)". A name without a bracket must match as a whole.
        size_t bracket = prefix.rfind('(');
        if (bracket != std::string::npos)
            prefix.resize(bracket);
        if (prefix.compare(0, 8, "CineWave") == 0) {
            d.cineWave = true;
            prefix.resize(8);
        }
        for (int32_t i = 0; i < list.count(); ++i) {
            const HALDeviceList::Entry* other = list.getEntry(i);
            if (other->deviceId == entry->deviceId || strcmp(other->manufacturer, entry->manufacturer) != 0 ||
                strncmp(other->listName, prefix.c_str(), prefix.size()) != 0)
                continue;
            auto* partner = new HALAudioDevice(&d, other->deviceId);
            d.devices[1] = partner;
            d.deviceCount = 2;
            // A candidate stays only if it opens and has outputs. Otherwise it is removed again
            // and the search goes on; when none fits, the input device runs alone.
            bool opened = partner->open();
            if (opened && partner->getOutputInfo()->physicalChannels > 0)
                break;
            partner->close();
            delete partner;
            d.devices[1] = nullptr;
            d.deviceCount = 1;
        }
    }
    // Placeholder sizes, so that latencies can be asked for before asioCreateBuffers sets the real
    // buffer size.
    d.bufferSize = d.inputLatencyBase = d.outputLatencyBase = 256;
    d.measuredInputLatency = d.outputLatencyOverride = 0;
    double rate = 0;
    d.sampleRate = first->getNominalSampleRate(rate) ? rate : 44100;
    d.started.store(false);
    d.timeInfoMode = false;
    d.resetRequestSent.store(false);
    d.bufferDuration = 0;
    d.usbCache = AsioDriverState::UsbFormats();
    d.callbacks = nullptr;
    d.currentHalf.store(0);
    // One device can call the host from its own cycle. A pair goes through the worker thread, and
    // asioFuture cannot change that.
    d.directProcessing.store(d.deviceCount == 1);
    d.muteCounter.store(0);
    d.busyCounter.store(0);
    d.consumed.store(0);
    d.produced.store(0);
    d.slots[0] = d.slots[1] = nullptr;
    info->asioVersion = 2;
    info->driverVersion = 1;
    // The name is cut to the field, as the driver interface has it.
    snprintf(info->name, sizeof info->name, "%.*s", int(sizeof info->name - 1), first->getName());
    snprintf(info->errorMessage, sizeof info->errorMessage, "%s", kAsioNoErrorText);
    gAsioDriverInfo = *info;
    if (d.modelRepair)
        asioDriverWait(kAsioRepairDelayMs);
    return kAsioOK;
}

// Stops before deleting, because a running cycle would still use the devices. They are closed in
// reverse order of opening.
int32_t asioCloseAllDevices()
{
    AsioDriverState& d = gAsioDriver;
    asioStop();
    for (int32_t i = d.deviceCount - 1; i >= 0; --i) {
        d.devices[i]->close();
        delete d.devices[i];
        d.devices[i] = nullptr;
    }
    d.deviceCount = 0;
    d.callbacks = nullptr;
    return kAsioOK;
}

int32_t asioGetChannels(int32_t* inputs, int32_t* outputs)
{
    if (!asioDriverOpen())
        return kAsioNotPresent;
    int32_t in = 0, out = 0;
    for (int32_t i = 0; i < gAsioDriver.deviceCount; ++i) {
        in += gAsioDriver.devices[i]->getInputInfo()->physicalChannels;
        out += gAsioDriver.devices[i]->getOutputInfo()->physicalChannels;
    }
    if (inputs)
        *inputs = in;
    if (outputs)
        *outputs = out;
    return kAsioOK;
}

int32_t asioGetLatencies(int32_t* input, int32_t* output)
{
    AsioDriverState& d = gAsioDriver;
    if (!asioDriverOpen() || !input || !output)
        return kAsioNotPresent;
    // Input figures come from the first device and output figures from the last, which are the
    // same device when only one is open.
    HALAudioDevice* first = d.devices[0];
    HALAudioDevice* last = d.devices[d.deviceCount - 1];
    const HALAudioStreamInfo* in = first->getInputInfo();
    const HALAudioStreamInfo* out = last->getOutputInfo();
    // Direct processing costs one buffer each way and the worker thread two. With a buffer of 256,
    // a safety offset of 32 and a latency of 64, that is 352 frames direct and 608 through the
    // thread.
    if (d.deviceCount == 1) {
        bool direct = d.directProcessing.load();
        *input = int32_t(direct ? d.inputLatencyBase + in->safetyOffset + in->latency
                                : in->safetyOffset + 2 * d.inputLatencyBase + in->latency);
        *output = int32_t(direct ? d.outputLatencyBase + out->safetyOffset + out->latency
                                 : out->safetyOffset + 2 * d.outputLatencyBase + out->latency);
    } else {
        *input = int32_t(d.inputLatencyBase + in->safetyOffset + in->latency + d.inputLatencyBase);
        *output = int32_t(d.outputLatencyBase + out->safetyOffset + out->latency + d.outputLatencyBase);
        // Zero means that measureInputLatency has no result yet, so the computed value stands.
        if (d.measuredInputLatency)
            *input = d.measuredInputLatency;
    }
    return kAsioOK;
}

int32_t asioGetBufferSize(int32_t* minimum, int32_t* maximum, int32_t* preferred, int32_t* granularity)
{
    if (!asioDriverOpen())
        return kAsioNotPresent;
    // The range narrows to what each open device and the driver's own limits allow.
    int32_t lo = kAsioMinBufferSize, hi = kAsioMaxBufferSize;
    for (int32_t i = 0; i < gAsioDriver.deviceCount; ++i) {
        int32_t a = 0, b = 0;
        gAsioDriver.devices[i]->getBufferSizeRange(a, b);
        lo = std::max(lo, a);
        hi = std::min(hi, b);
    }
    // The preferred size is the one saved by asioControlPanel, or the default without a saved one,
    // brought into the range.
    int32_t wanted = kAsioDefaultBufferSize;
    if (gDefaultPool && !gDefaultPool->getInt(kAsioBufferSizeGroup, kAsioBufferSizeKey, wanted))
        wanted = kAsioDefaultBufferSize;
    wanted = std::max(std::min(wanted, hi), lo);
    if (minimum)
        *minimum = lo;
    if (maximum)
        *maximum = hi;
    if (preferred)
        *preferred = wanted;
    if (granularity)
        *granularity = 0;
    return kAsioOK;
}

int32_t asioCanSampleRate(double rate)
{
    if (!asioDriverOpen())
        return kAsioNotPresent;
    return gAsioDriver.devices[0]->canSampleRate(rate) ? kAsioOK : kAsioNoClock;
}

int32_t asioGetSampleRate(double* rate)
{
    if (!asioDriverOpen() || !rate)
        return kAsioNotPresent;
    *rate = gAsioDriver.sampleRate;
    return kAsioOK;
}

int32_t asioSetSampleRate(double rate)
{
    AsioDriverState& d = gAsioDriver;
    if (!asioDriverOpen())
        return kAsioNotPresent;
    if (rate == d.sampleRate)
        return kAsioOK;
    bool crosses = false;
    // The call stands before the "or" so that each device is asked, even after one has said yes.
    // This happens before the rate changes below.
    for (int32_t i = 0; i < d.deviceCount; ++i)
        crosses = d.devices[i]->crossesUsbRateLimit(rate) || crosses;
    bool wasStarted = d.started.load();
    if (wasStarted)
        asioStop();
    for (int32_t i = 0; i < d.deviceCount; ++i)
        if (!d.devices[i]->setSampleRate(rate))
            return kAsioNoClock;
    // Stored only after each device has accepted the rate. asioStart reads it to choose the stream
    // formats, so it must be set before the restart.
    d.sampleRate = rate;
    d.timeInfo.timeInfo.sampleRate = rate;
    if (d.callbacks && d.callbacks->sampleRateDidChange)
        d.callbacks->sampleRateDidChange(rate);
    asioDriverRecomputeDuration();
    if (wasStarted) {
        asioDriverWait(kAsioRateRestartMs);
        asioStart();
        asioDriverMessage(kAsioResyncRequest);
    }
    // The exchange lets only the first caller send the reset. asioStart clears the flag, which
    // allows the next one.
    if (crosses && !d.resetRequestSent.exchange(true))
        asioDriverMessage(kAsioResetRequest);
    return kAsioOK;
}

int32_t asioGetClockSources(AsioClockSource* list, int32_t* count)
{
    if (!asioDriverOpen() || !list || !count)
        return kAsioNotPresent;
    // A device that cannot list its clocks is shown as having one internal clock, already current.
    // The list therefore needs room for at least one entry.
    if (gAsioDriver.devices[0]->getClockSources(list, count) != kAsioOK) {
        list[0] = AsioClockSource();
        list[0].index = 0;
        list[0].associatedChannel = -1;
        list[0].associatedGroup = -1;
        list[0].isCurrentSource = 1;
        snprintf(list[0].name, sizeof list[0].name, "Internal");
        *count = 1;
    }
    return kAsioOK;
}

int32_t asioSetClockSource(int32_t index)
{
    if (!asioDriverOpen())
        return kAsioNotPresent;
    return gAsioDriver.devices[0]->setClockSource(index) == kAsioOK ? kAsioOK : kAsioNotPresent;
}

// Answers the position and time recorded at the latest filled time info, not the device's position
// at this moment. asioStart sets the position back to 0.
int32_t asioGetSamplePosition(AsioSamples* position, AsioTimeStamp* time)
{
    if (!asioDriverOpen())
        return kAsioNotPresent;
    if (position)
        *position = gAsioDriver.timeInfo.timeInfo.samplePosition;
    if (time)
        *time = gAsioDriver.timeInfo.timeInfo.systemTime;
    return kAsioOK;
}

int32_t asioGetChannelInfo(AsioChannelInfo* info)
{
    if (!asioDriverOpen() || !info)
        return kAsioNotPresent;
    int32_t asked = info->channel;
    int32_t local = asked;
    HALAudioDevice* device = asked >= 0 ? asioDriverDeviceOf(local, info->isInput != 0) : nullptr;
    if (!device)
        return kAsioInvalidParameter;
    // The device knows only its own numbering, so it gets the local number and the host's number
    // is put back afterwards.
    info->channel = local;
    int32_t answer = device->getChannelInfo(*info);
    info->channel = asked;
    return answer == kAsioOK ? kAsioOK : kAsioInvalidParameter;
}

int32_t asioCreateBuffers(AsioBufferInfo* infos, int32_t count, int32_t bufferSize, AsioCallbacks* callbacks)
{
    AsioDriverState& d = gAsioDriver;
    if (!asioDriverOpen())
        return kAsioNotPresent;
    if (bufferSize < kAsioMinBufferSize || bufferSize > kAsioMaxBufferSize)
        return kAsioInvalidParameter;
    d.bufferSize = d.inputLatencyBase = d.outputLatencyBase = bufferSize;
    int32_t inputs = 0, outputs = 0;
    asioGetChannels(&inputs, &outputs);
    if (inputs == 0 && outputs == 0)
        return kAsioNotPresent;
    // The whole request is checked before any device changes its buffer size or allocates a
    // channel.
    for (int32_t i = 0; i < count; ++i) {
        int32_t c = infos[i].channelNum;
        if (c < 0 || c >= HALHalf::kMaxChannels || c >= (infos[i].isInput ? inputs : outputs))
            return kAsioInvalidParameter;
    }
    for (int32_t i = 0; i < d.deviceCount; ++i)
        if (!d.devices[i]->setBufferSize(bufferSize))
            return kAsioInvalidParameter;
    for (int32_t i = 0; i < count; ++i) {
        // Works on a copy because asioDriverDeviceOf rewrites the channel number. The host's
        // record keeps its number and receives only the two buffer pointers.
        AsioBufferInfo local = infos[i];
        HALAudioDevice* device = asioDriverDeviceOf(local.channelNum, local.isInput != 0);
        if (!device || !device->allocateChannel(local)) {
            // It is all or nothing: one failed channel releases the buffers of all devices.
            for (int32_t k = 0; k < d.deviceCount; ++k)
                d.devices[k]->releaseBuffers();
            return kAsioNoMemory;
        }
        infos[i].buffers[0] = local.buffers[0];
        infos[i].buffers[1] = local.buffers[1];
    }
    asioDriverRecomputeDuration();
    d.callbacks = callbacks;
    // Asks the host whether it takes time info; a host without asioMessage counts as a no.
    d.timeInfoMode = callbacks && callbacks->asioMessage &&
                     callbacks->asioMessage(kAsioSupportsTimeInfo, 0, nullptr, nullptr) != 0;
    if (d.timeInfoMode) {
        d.timeInfo = AsioTime();
        d.timeInfo.timeInfo.speed = 1.0;
        d.timeInfo.timeInfo.sampleRate = d.sampleRate;
        d.timeInfo.timeInfo.flags = kAsioSystemTimeValid | kAsioSamplePositionValid | kAsioSampleRateValid;
        d.timeInfo.timeCode.speed = 1.0;
        d.timeInfo.timeCode.flags = 3;
    }
    return kAsioOK;
}

int32_t asioDisposeBuffers()
{
    AsioDriverState& d = gAsioDriver;
    if (!asioDriverOpen())
        return kAsioNotPresent;
    // The stop comes first because running devices still use these buffers. With the callbacks
    // cleared below, asioStart refuses until buffers are created again.
    if (d.started.load() && asioStop() != kAsioOK)
        return kAsioNotPresent;
    for (int32_t i = 0; i < d.deviceCount; ++i)
        d.devices[i]->releaseBuffers();
    d.callbacks = nullptr;
    return kAsioOK;
}

int32_t asioStart()
{
    AsioDriverState& d = gAsioDriver;
    if (!asioDriverOpen() || !d.callbacks)
        return kAsioNotPresent;
    if (d.started.load())
        return kAsioOK;
    // Claims the reset flag while formats change, so asioSendResetRequest stays silent about
    // changes the driver makes itself.
    d.resetRequestSent.store(true);
    int32_t formats = asioDriverApplyFormats();
    d.resetRequestSent.store(false);
    if (formats != kAsioOK)
        return formats;
    d.muteCounter.store(0);
    d.consumed.store(0);
    d.produced.store(0);
    d.slots[0] = d.slots[1] = nullptr;
    // Created in direct mode too, since asioFuture can switch to queued processing while running.
    // It starts before the devices so that the first queued half has a thread to wake.
    d.thread = new ASIOXThread(d);
    if (!d.thread->start()) {
        delete d.thread;
        d.thread = nullptr;
        return kAsioNotPresent;
    }
    d.currentHalf.store(0);
    d.timeInfo.timeInfo.samplePosition = AsioSamples();
    // Started before the devices, so that their first cycle switches.
    d.started.store(true, std::memory_order_release);
    // Runs from last to first, so in a pair the device that drives the switches starts before the
    // input device.
    for (int32_t i = d.deviceCount - 1; i >= 0; --i) {
        // The pause lets hardware settle; a virtual device has none, and a
        // render that idles the processor just before it starts runs colder.
        if (d.devices[i]->getTransport() != platform::audio::kTransportVirtual)
            asioDriverWait(kAsioStartDelayMs);
        if (!d.devices[i]->start()) {
            d.started.store(false);
            // Only the devices after this one have been started, so only they are stopped.
            for (int32_t k = i + 1; k < d.deviceCount; ++k)
                d.devices[k]->stop();
            asioDriverEndThread();
            return kAsioNotPresent;
        }
    }
    return kAsioOK;
}

int32_t asioStop()
{
    AsioDriverState& d = gAsioDriver;
    if (!d.started.load())
        return kAsioOK;
    if (d.deviceCount > 0 && asioDriverIsUsb(d.devices[0]))
        asioDriverWait(kAsioUsbStopMs);
    // The devices stop before the thread is deleted, so no later cycle tries to wake it.
    for (int32_t i = 0; i < d.deviceCount; ++i)
        d.devices[i]->stop();
    d.started.store(false, std::memory_order_release);
    asioDriverEndThread();
    return kAsioOK;
}

int32_t asioControlPanel()
{
    if (!gAsioPanelRunner)
        return kAsioNotPresent;
    int32_t lo = 0, hi = 0, preferred = 0, granularity = 0;
    if (asioGetBufferSize(&lo, &hi, &preferred, &granularity) != kAsioOK)
        return kAsioNotPresent;
    constexpr int32_t n = int32_t(std::size(kAsioPanelSizes));
    bool enabled[n];
    for (int32_t i = 0; i < n; ++i)
        enabled[i] = kAsioPanelSizes[i] >= lo && kAsioPanelSizes[i] <= hi;
    int32_t chosen = gAsioPanelRunner(kAsioPanelSizes, enabled, n, preferred);
    // The size is saved before the host is told, because the host may ask for the preferred size
    // as soon as it gets the reset. Cancel answers 0 and changes nothing.
    if (chosen > 0) {
        if (gDefaultPool)
            gDefaultPool->setInt(kAsioBufferSizeGroup, kAsioBufferSizeKey, chosen);
        if (gAsioDriver.callbacks && !gAsioDriver.resetRequestSent.exchange(true))
            asioDriverMessage(kAsioResetRequest);
    }
    return kAsioOK;
}

int32_t asioFuture(int32_t selector, void* parameter)
{
    if (selector == kAsioFutureCanTimeInfo)
        return kAsioSuccess;
    if (uint32_t(selector) == kAsioDirectSelector && gAsioDriver.deviceCount == 1) {
        const auto* first = static_cast<const uint8_t*>(parameter);
        // A first byte of 1 turns direct processing off; another value or a null parameter turns
        // it on.
        gAsioDriver.directProcessing.store(!(first && *first == 1));
        return kAsioSuccess;
    }
    return kAsioNotPresent;
}

int32_t asioOutputReady()
{
    return kAsioOK;
}

void asioSendResetRequest()
{
    AsioDriverState& d = gAsioDriver;
    // The plain load is a cheap early exit. The exchange below decides which of several
    // simultaneous callers sends the message.
    if (!d.callbacks || d.resetRequestSent.load(std::memory_order_relaxed))
        return;
    if (!d.resetRequestSent.exchange(true))
        asioDriverMessage(kAsioResetRequest);
}

// Stamps the time and position of a half into the record passed to the host. The sample rate is
// flagged valid but not written here; it stays as the record holds it.
void asioFillTimeInfo(AsioTime& time, const HALHalf& half)
{
    time.timeInfo.systemTime = asioSamples(uint64_t(half.currentTime.hostNanos));
    time.timeInfo.samplePosition = asioSamples(half.samplePosition);
    time.timeInfo.flags = kAsioSystemTimeValid | kAsioSamplePositionValid | kAsioSampleRateValid;
    time.timeInfo.speed = 1.0;
    time.timeCode.speed = 1.0;
    time.timeCode.timeCodeSamples = AsioSamples();
    time.timeCode.flags = 8;
}

void AsioDriver::switchBuffers(AsioDriverState& driver, HALAudioDevice* device, HALHalf& half)
{
    // Only the last device switches buffers, so a pair yields one switch per cycle and not two.
    if (!driver.started.load(std::memory_order_acquire) || driver.deviceCount == 0 ||
        device != driver.devices[driver.deviceCount - 1])
        return;
    measureInputLatency(driver, device);
    if (driver.directProcessing.load(std::memory_order_relaxed)) {
        // Halves queued before a change to direct mode may still be with the worker. This cycle is
        // skipped until they are consumed, so the host is not called from both threads.
        if (driver.produced.load() != driver.consumed.load())
            return;
        int32_t h = driver.currentHalf.load(std::memory_order_relaxed);
        asioFillTimeInfo(driver.timeInfo, half);
        if (driver.callbacks && driver.callbacks->bufferSwitchTimeInfo)
            driver.callbacks->bufferSwitchTimeInfo(&driver.timeInfo, h, 1);
        driver.currentHalf.store(h ^ 1, std::memory_order_relaxed);
        return;
    }
    int32_t produced = driver.produced.load(std::memory_order_relaxed);
    // Both slots are still waiting, so this half is dropped and the host told. With 5 produced and
    // 3 consumed the queue is full; with 4 consumed the half goes into slot 1 and the count
    // becomes 6.
    if (produced - driver.consumed.load(std::memory_order_acquire) >= 2) {
        if (driver.callbacks && driver.callbacks->asioMessage)
            driver.callbacks->asioMessage(kAsioOverload, 0, nullptr, nullptr);
        if (driver.thread)
            driver.thread->onOverload();
        return;
    }
    driver.slots[produced & 1] = &half;
    // The release store comes after the slot is written, so a thread that sees the new count with
    // an acquire load also sees the pointer.
    driver.produced.store(produced + 1, std::memory_order_release);
    driver.currentHalf.store((produced + 1) & 1, std::memory_order_relaxed);
    if (driver.thread)
        driver.thread->wake();
}

void AsioDriver::measureInputLatency(AsioDriverState& driver, HALAudioDevice* device)
{
    if (driver.deviceCount != 2 || driver.currentHalf.load(std::memory_order_relaxed) != 1 ||
        device->getOutputInfo()->configurationChannels == 0)
        return;
    auto rate = uint64_t(driver.sampleRate);
    uint64_t position = device->getHalf(1).samplePosition;
    uint64_t size = uint64_t(driver.bufferSize);
    // Measures only in a window of three buffers that opens one second of samples into the run: at
    // 48000 Hz and 256 frames, positions 48000 to 48768.
    if (position < rate || position > rate + 3 * size)
        return;
    auto u = uint64_t(device->getHalf(1).outputTime.hostNanos);
    auto e = uint64_t(driver.devices[0]->getHalf(1).inputTime.hostNanos);
    auto a = uint64_t(device->getHalf(0).outputTime.hostNanos);
    // Equal times would make the divisor below zero.
    if (u == a)
        return;
    // u - a is the time between the two output halves, taken as one buffer, and it turns the gap
    // between input and output into frames. With 256 frames, 5333333 ns between halves and a gap
    // of 8000000 ns, the result is 384. The resync request then prompts the host to read the
    // latencies again.
    driver.measuredInputLatency = int32_t(size * (u - e) / (u - a));
    if (driver.callbacks && driver.callbacks->asioMessage)
        driver.callbacks->asioMessage(kAsioResyncRequest, 0, nullptr, nullptr);
}
