/*
 * Drives one ASIO-style driver for a processor object: it picks the driver by name, opens it,
 * makes buffers for the active channels and passes each buffer switch on to the processor. Control
 * runs from selectDriver to openDriver to start, and stop, closeDriver and checkReset undo or
 * repeat those steps. The driver's callbacks are static and find their object through one global
 * pointer, which the latest constructed setup takes. Requests that would rebuild buffers are only
 * flagged in the callbacks and carried out later by checkReset. The buffer size, the channel
 * tables and the current half are shared between the control calls and the buffer switches, so
 * buffers are freed only after the driver is stopped.
 */
#include "player/app/asiosetup.h"

#include "platform/audio/audiodevice.h"
#include "platform/sys/fpmode.h"
#include "player/app/asiodriver.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

AsioSetup* gAsioSetup = nullptr;
// Multiplier for the preferred buffer size. openDriver reads it, so a new value takes effect at
// the next open.
int32_t gAsioSetupQuanta = 1;
AsioDriverList* gAsioSetupDrivers = nullptr;
// Static storage, because asioCreateBuffers is given the address of this table and calls come
// through it while the driver runs.
AsioCallbacks gAsioSetupCallbacks = { &AsioSetup::onBufferSwitch, &AsioSetup::onSampleRateDidChange,
                                      &AsioSetup::onAsioMessage, &AsioSetup::onBufferSwitchTimeInfo };
// Limit for inputs and outputs together. createBuffers collects inputs first, so outputs get the
// entries that remain.
constexpr int32_t kAsioSetupMaxInfos = 256;
constexpr double kAsioSetupDefaultRate = 44100;

// The sample types of the driver interface: container bits, significant
// bits, shift, byte swap and the setup's conversion code, by type.
struct AsioSetupFormat
{
    int32_t type;
    int32_t container;
    int32_t significant;
    int32_t shift;
    bool swap;
    int32_t code;
};
// convertOutputs writes only codes 20 and 12, that is type 19 and its byte-swapped counterpart,
// type 3. A type that is not listed keeps the defaults of setChannelFormat, with code 0.
constexpr AsioSetupFormat kAsioSetupFormats[] = {
    { 0, 16, 16, 0, true, 7 },    { 1, 24, 24, 0, true, 6 },    { 2, 32, 32, 0, true, 5 },
    { 3, 32, 32, 0, true, 12 },   { 8, 32, 16, 16, true, 11 },  { 9, 32, 24, 14, true, 10 },
    { 10, 32, 24, 12, true, 9 },  { 11, 32, 24, 8, true, 8 },   { 16, 16, 16, 0, false, 4 },
    { 17, 24, 24, 0, false, 3 },  { 18, 32, 32, 0, false, 2 },  { 19, 32, 32, 0, false, 20 },
    { 24, 32, 16, 16, false, 19 }, { 25, 32, 24, 14, false, 18 }, { 26, 32, 24, 12, false, 17 },
    { 27, 32, 24, 8, false, 16 },
};

} // namespace

AsioDriverList::AsioDriverList()
{
    int32_t n = asioGetDriverCount();
    number = n > 0 ? n : 0;
}

// Stops at the first index the driver list refuses, so the result is the number of rows filled and
// may be below maximum.
int32_t AsioDriverList::getDriverNames(char (*names)[32], int32_t maximum)
{
    int32_t filled = 0;
    while (filled < maximum && asioGetDriverName(filled, names[filled], 32) == 0)
        ++filled;
    return filled;
}

// Leaves name untouched when it answers false; AsioSetup::getDriverName empties the text
// beforehand for that reason.
bool AsioDriverList::getCurrentDriverName(char* name)
{
    if (getCurrentIndex() < 0)
        return false;
    memcpy(name, current, sizeof current);
    return true;
}

// Looks the stored name up in the present list on every call, so the answer follows a driver whose
// position has moved. Gives -1 when no name is stored or the name is no longer listed.
int32_t AsioDriverList::getCurrentIndex() const
{
    char entry[32];
    for (int32_t i = 0; current[0] && i < kMaxLooked && asioGetDriverName(i, entry, 32) == 0; ++i)
        if (strncmp(entry, current, 32) == 0)
            return i;
    return -1;
}

bool AsioDriverList::loadDriver(const char* name)
{
    int32_t n = asioGetDriverCount();
    number = n > 0 ? n : 0;
    char entry[32];
    for (int32_t i = 0; i < kMaxLooked && asioGetDriverName(i, entry, 32) == 0; ++i) {
        if (strncmp(entry, name, 32) != 0)
            continue;
        // The name becomes current as soon as its entry is found, before the selection answers, so
        // it stays current even if asioSelectDriver refuses.
        memcpy(current, entry, sizeof current);
        return asioSelectDriver(i) == 0;
    }
    return false;
}

// The owner is stored before selectDriver runs, because opening the default driver calls prepare
// on it from inside this constructor.
AsioSetup::AsioSetup(IAsioSetupProcessor* owner, bool openDefault)
    : processor(owner)
{
    gAsioSetup = this;
    for (int32_t i = 0; i < kMaxChannels; ++i) {
        inputs[i].number = i;
        outputs[i].number = i;
    }
    outputs[0].active = outputs[1].active = true;
    if (!gAsioSetupDrivers)
        gAsioSetupDrivers = new AsioDriverList;
    platform::audio::System::instance().addListener(&AsioSetup::onDeviceListChange, this);
    if (openDefault)
        selectDriver(0);
}

AsioSetup::~AsioSetup()
{
    // The listener goes first, so no list change is delivered to an object being torn down.
    // closeDriver then stops the callbacks before the global pointer they use is cleared.
    platform::audio::System::instance().removeListener(&AsioSetup::onDeviceListChange, this);
    closeDriver();
    delete gAsioSetupDrivers;
    gAsioSetupDrivers = nullptr;
    if (gAsioSetup == this)
        gAsioSetup = nullptr;
}

void AsioSetup::setBufferQuanta(int32_t quanta)
{
    gAsioSetupQuanta = std::max(quanta, 1);
}

AsioSetup* AsioSetup::getInstance()
{
    return gAsioSetup;
}

int32_t AsioSetup::getDriverCount()
{
    int32_t n = asioGetDriverCount();
    return n > 0 ? n : 0;
}

// A negative index asks for the current driver. The false answer past the last entry is also what
// ends the counting loops in findDriver and selectDriver.
bool AsioSetup::getDriverName(char* name, int32_t index)
{
    name[0] = 0;
    if (index < 0)
        return gAsioSetupDrivers && gAsioSetupDrivers->getCurrentDriverName(name);
    if (index >= kMaxDriversLooked)
        return false;
    return asioGetDriverName(index, name, 32) == 0;
}

int32_t AsioSetup::getCurrentDriverIndex()
{
    return gAsioSetupDrivers ? gAsioSetupDrivers->getCurrentIndex() : -1;
}

int32_t AsioSetup::findDriver(const char* name)
{
    char entry[32];
    for (int32_t i = 0; name && getDriverName(entry, i); ++i)
        if (strcmp(entry, name) == 0)
            return i;
    return -1;
}

// Tries the named driver, then the previous one, then each listed driver in order, so true can
// mean that a different driver is open. A negative index stands for the current driver and reopens
// it if it was closed.
bool AsioSetup::selectDriver(int32_t index)
{
    char name[32];
    if (!getDriverName(name, index))
        return false;
    // Read before loadDriver, which overwrites the current name that the fallback needs.
    char previous[32] = {};
    bool hadPrevious = gAsioSetupDrivers->getCurrentDriverName(previous);
    // Only a driver that is open counts as selected: one that failed to open
    // is tried again.
    if (hadPrevious && driverOpen && strcmp(previous, name) == 0)
        return true;
    // Noted now because closeDriver stops the driver and clears started.
    bool wasStarted = started;
    closeDriver();
    bool loaded = gAsioSetupDrivers->loadDriver(name);
    if (!loaded && hadPrevious)
        loaded = gAsioSetupDrivers->loadDriver(previous);
    if (!loaded) {
        char entry[32];
        for (int32_t i = 0; !loaded && getDriverName(entry, i); ++i) {
            closeDriver();
            loaded = gAsioSetupDrivers->loadDriver(entry);
        }
    }
    if (!loaded || !openDriver())
        return false;
    lostName[0] = 0;
    return wasStarted ? start() : true;
}

bool AsioSetup::openDriver()
{
    if (driverOpen)
        return true;
    AsioDriverInfo info;
    if (asioInit(&info) != kAsioOK)
        return false;
    int32_t lo = 0, hi = 0, preferred = 0, granularity = 0;
    if (asioGetChannels(&inputCount, &outputCount) != kAsioOK ||
        asioGetBufferSize(&lo, &hi, &preferred, &granularity) != kAsioOK) {
        asioCloseAllDevices();
        inputCount = outputCount = 0;
        return false;
    }
    // quantum keeps the driver's preferred size, while bufferSize may become a multiple of it.
    quantum = preferred;
    bufferSize = preferred;
    // Takes the largest multiple, up to the wanted one, that fits the driver's maximum. With
    // preferred 256, 16 quanta and a maximum of 2048, k falls from 16 to 8 and the size becomes
    // 2048. If no k above 1 fits, the preferred size stays. The product is 64-bit so that a large
    // multiplier cannot overflow it.
    for (int32_t k = gAsioSetupQuanta; k > 1; --k)
        if (int64_t(preferred) * k <= hi) {
            bufferSize = preferred * k;
            break;
        }
    double rate = 0;
    asioGetSampleRate(&rate);
    // rate is also still 0 when the query failed. The default is then requested and read back, and
    // the line after this block makes sure prepare gets a positive rate.
    if (rate == 0) {
        asioSetSampleRate(kAsioSetupDefaultRate);
        asioGetSampleRate(&rate);
    }
    sampleRate = rate > 0 ? rate : kAsioSetupDefaultRate;
    if (processor)
        processor->prepare(bufferSize, sampleRate);
    // Called once as a probe; process signals finished outputs only if the driver accepts it here.
    outputReadySupported = asioOutputReady() == kAsioOK;
    driverOpen = true;
    return true;
}

// stop runs first because it needs bufferSize and the buffers intact. A reset request still
// pending is dropped, as it concerned the driver being closed.
void AsioSetup::closeDriver()
{
    stop();
    if (driverOpen) {
        asioCloseAllDevices();
        driverOpen = false;
    }
    inputCount = outputCount = 0;
    bufferSize = quantum = 0;
    resetRequested.store(false);
}

// Packs the active channels of both tables into one list for the driver. owners remembers which
// channel each entry came from, since list positions and channel numbers differ once a channel is
// inactive.
bool AsioSetup::createBuffers()
{
    AsioBufferInfo infos[kAsioSetupMaxInfos];
    Channel* owners[kAsioSetupMaxInfos];
    int32_t n = 0;
    for (int32_t side = 0; side < 2; ++side) {
        Channel* table = side == 0 ? inputs : outputs;
        for (int32_t i = 0; i < kMaxChannels && n < kAsioSetupMaxInfos; ++i) {
            if (!table[i].active)
                continue;
            infos[n].isInput = side == 0;
            infos[n].channelNum = i;
            owners[n++] = &table[i];
        }
    }
    if (asioCreateBuffers(infos, n, bufferSize, &gAsioSetupCallbacks) != kAsioOK)
        return false;
    for (int32_t i = 0; i < n; ++i) {
        Channel& c = *owners[i];
        c.driverBuffers[0] = infos[i].buffers[0];
        c.driverBuffers[1] = infos[i].buffers[1];
        // One past the highest buffered output, not a count: with only outputs 2 and 3 active it
        // is 4, and convertOutputs skips 0 and 1.
        if (!infos[i].isInput)
            bufferedOutputs = std::max(bufferedOutputs, infos[i].channelNum + 1);
        c.work[0] = static_cast<float*>(calloc(size_t(bufferSize), sizeof(float)));
        c.work[1] = static_cast<float*>(calloc(size_t(bufferSize), sizeof(float)));
        AsioChannelInfo info;
        info.channel = c.number;
        info.isInput = infos[i].isInput;
        if (asioGetChannelInfo(&info) == kAsioOK)
            setChannelFormat(c, info.type);
        // An output of code 20 is written directly into the driver's buffer, which saves a copy.
        // Every other channel uses its own work buffer.
        for (int32_t h = 0; h < 2; ++h)
            c.written[h] = !infos[i].isInput && c.code == 20 && c.driverBuffers[h]
                ? static_cast<float*>(c.driverBuffers[h])
                : c.work[h];
    }
    buffersCreated = true;
    return true;
}

void AsioSetup::disposeBuffers()
{
    if (buffersCreated)
        asioDisposeBuffers();
    buffersCreated = false;
    bufferedOutputs = 0;
    // written only aliases a work or driver buffer, so it is cleared and not freed. Nulling the
    // pointers means a repeated call frees nothing.
    for (Channel* table : { inputs, outputs })
        for (int32_t i = 0; i < kMaxChannels; ++i) {
            free(table[i].work[0]);
            free(table[i].work[1]);
            table[i].work[0] = table[i].work[1] = nullptr;
            table[i].written[0] = table[i].written[1] = nullptr;
            table[i].driverBuffers[0] = table[i].driverBuffers[1] = nullptr;
        }
}

void AsioSetup::setChannelFormat(Channel& channel, int32_t type)
{
    channel.containerBits = channel.significantBits = 32;
    channel.shift = 0;
    channel.code = 0;
    channel.byteSwap = false;
    for (const AsioSetupFormat& f : kAsioSetupFormats) {
        if (f.type != type)
            continue;
        channel.containerBits = f.container;
        channel.significantBits = f.significant;
        channel.shift = f.shift;
        channel.byteSwap = f.swap;
        channel.code = f.code;
    }
    // Type 19 has no shift and no swap, so this is true; type 24 has shift 16, so it is false. An
    // unlisted type also gives true through the defaults.
    channel.noConversion = channel.shift == 0 && !channel.byteSwap;
}

// Buffers exist and the processor has been started before asioStart, because the first buffer
// switch may arrive at once. If asioStart fails, the buffers stay for the next attempt.
bool AsioSetup::start()
{
    if (!driverOpen)
        return false;
    if (!buffersCreated && !createBuffers())
        return false;
    if (processor)
        processor->start();
    if (!started)
        started = asioStart() == kAsioOK;
    return started;
}

void AsioSetup::stop()
{
    // The driver must stop before disposeBuffers, since a running buffer switch reads the memory
    // freed there. The processor is told to stop even when nothing was running.
    if (started) {
        asioStop();
        started = false;
    }
    disposeBuffers();
    if (processor)
        processor->stop();
}

// Outputs switch in even/odd pairs: 3 & ~1 is 2, so channel 3 switches 2 and 3. Buffers are made
// only for active channels, hence the stop and start around the change while running. The result
// is true on every path, including a channel out of range.
bool AsioSetup::setOutputPairActive(int32_t channel, bool active)
{
    if (!driverOpen || channel < 0 || (channel & ~1) >= outputCount || channel >= kMaxChannels)
        return true;
    int32_t first = channel & ~1;
    if (outputs[first].active == active)
        return true;
    bool wasStarted = started;
    if (wasStarted)
        stop();
    outputs[first].active = active;
    if (first + 1 < kMaxChannels)
        outputs[first + 1].active = active;
    if (wasStarted)
        start();
    return true;
}

bool AsioSetup::isOutputActive(int32_t channel) const
{
    return channel >= 0 && channel < kMaxChannels && outputs[channel].active;
}

bool AsioSetup::getOutputName(char* name, int32_t channel)
{
    name[0] = 0;
    if (getCurrentDriverIndex() < 0 || channel < 0 || channel >= outputCount)
        return false;
    AsioChannelInfo info;
    info.channel = channel;
    info.isInput = 0;
    if (asioGetChannelInfo(&info) != kAsioOK)
        return false;
    memcpy(name, info.name, 32);
    // Ends the text even if the driver filled all 32 characters.
    name[31] = 0;
    return true;
}

bool AsioSetup::showControlPanel()
{
    return asioControlPanel() == kAsioOK;
}

// Does the reopening that the callbacks only request. It frees the buffers a buffer switch works
// on, so it must not be called from inside one.
void AsioSetup::checkReset()
{
    if (!resetRequested.exchange(false))
        return;
    char name[32] = {};
    bool wasStarted = started;
    // On a retry after a loss the driver is already closed, so both the name and whether it was
    // running come from the values saved at that time.
    if (lostName[0]) {
        memcpy(name, lostName, sizeof name);
        wasStarted = lostWasStarted;
    } else {
        snprintf(name, sizeof name, "%s", asioSelectedDriverName());
    }
    closeDriver();
    // The same driver again, where the list has it now.
    const int32_t index = findDriver(name);
    const bool selected = index >= 0 && selectDriver(index);
    if (selected) {
        lostName[0] = 0;
    } else {
        // Kept so that onDeviceListChange can recognise the driver when it returns and request
        // another reset.
        memcpy(lostName, name, sizeof lostName);
        lostWasStarted = wasStarted;
    }
    if (processor)
        processor->driverChanged(!selected);
    if (!selected)
        return;
    // selectDriver saw a stopped driver after closeDriver and so did not start it; the earlier
    // running state is restored here. openDriver answers true at once if the driver is already
    // open.
    if (openDriver() && wasStarted)
        start();
}

// The driver that went may be listed again.
void AsioSetup::onDeviceListChange(uint32_t property, void* client)
{
    auto* self = static_cast<AsioSetup*>(client);
    // Only raises the flag; the reopening waits for the next checkReset.
    if (property == platform::audio::prop::kDeviceList && self->lostName[0] && self->findDriver(self->lostName) >= 0)
        self->resetRequested.store(true);
}

void AsioSetup::process(int32_t half)
{
    // fetch_add gives the value before the increment, so only the outermost call does the work. A
    // call that arrives during another returns without processing its half, and both lower the
    // counter again.
    if (nesting.fetch_add(1) == 0) {
        platform::sys::FlushToZeroGuard flush;
        currentHalf = half & 1;
        // Cleared every cycle before the processor runs, so nothing noted for the previous half
        // carries over.
        memset(inputConverted, 0, sizeof inputConverted);
        if (processor)
            processor->process();
        // Must come before asioOutputReady, which tells the driver that this half is complete.
        convertOutputs();
        if (outputReadySupported)
            asioOutputReady();
    }
    nesting.fetch_sub(1);
}

void AsioSetup::convertOutputs()
{
    for (int32_t o = 0; o < bufferedOutputs; ++o) {
        Channel& c = outputs[o];
        if (!c.active || !c.driverBuffers[currentHalf] || !c.work[currentHalf] || (c.code != 20 && c.code != 12))
            continue;
        // Floats as ours were written straight into the driver's buffer.
        if (c.written[currentHalf] != c.work[currentHalf])
            continue;
        memcpy(c.driverBuffers[currentHalf], c.work[currentHalf], size_t(bufferSize) * 4);
        // Reverses the four bytes of each sample in the driver's buffer and leaves work as it was.
        // On a little-endian machine 1.0f is 00 00 80 3F and becomes 3F 80 00 00.
        if (c.code == 12) {
            auto* bytes = static_cast<uint8_t*>(c.driverBuffers[currentHalf]);
            for (int32_t i = 0; i < bufferSize; ++i, bytes += 4) {
                std::swap(bytes[0], bytes[3]);
                std::swap(bytes[1], bytes[2]);
            }
        }
    }
}

void AsioSetup::onBufferSwitch(int32_t half, int32_t)
{
    AsioSetup* self = gAsioSetup;
    if (!self)
        return;
    AsioSamples position;
    AsioTimeStamp time;
    // This form of the callback brings no time, so it is asked for; on failure both values become
    // 0 instead of keeping those of the last cycle.
    if (asioGetSamplePosition(&position, &time) != kAsioOK) {
        self->samplePosition = self->systemTime = 0;
    } else {
        self->samplePosition = asioDouble(position);
        self->systemTime = asioDouble(time);
    }
    self->process(half);
}

AsioTime* AsioSetup::onBufferSwitchTimeInfo(AsioTime* time, int32_t half, int32_t)
{
    AsioSetup* self = gAsioSetup;
    if (!self)
        return time;
    self->systemTime = asioDouble(time->timeInfo.systemTime);
    self->samplePosition = asioDouble(time->timeInfo.samplePosition);
    self->process(half);
    // The returned pointer must outlive this call, so the time is copied into the object. Without
    // a setup the driver gets its own pointer back.
    self->timeCopy = *time;
    return &self->timeCopy;
}

void AsioSetup::onSampleRateDidChange(double rate)
{
    if (gAsioSetup)
        gAsioSetup->sampleRate = rate;
}

// Answers the driver's questions to its host. A selector query gives 1 for just the three other
// selectors handled below, and the engine version 2 announces an ASIO 2 host.
intptr_t AsioSetup::onAsioMessage(int32_t selector, int32_t value, void*, double*)
{
    switch (selector) {
    case kAsioSelectorSupported:
        return value == kAsioEngineVersion || value == kAsioResetRequest || value == kAsioSupportsTimeInfo;
    case kAsioEngineVersion:
        return 2;
    // Only noted here, because the driver may ask from within its own processing, where closing it
    // would pull the buffers away.
    case kAsioResetRequest:
        if (gAsioSetup)
            gAsioSetup->resetRequested.store(true);
        return 1;
    case kAsioSupportsTimeInfo:
        return 1;
    default:
        return 0;
    }
}
