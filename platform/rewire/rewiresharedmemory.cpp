/*
 * Maps the control, audio and event segments that a device and its panel share, and moves one
 * audio request at a time through them. The device calls create, then for each block postRequest,
 * performRequest and collectOutputs in that order; the panel calls open and decodes the control
 * bytes with readReWireRequest and the events with readReWireEvent. Start and stop semaphores pass
 * the turn between the two sides. Values in the shared header are checked against the lengths
 * mapped here, and close undoes whatever part of open or create was done.
 */
#include "platform/rewire/rewiresharedmemory.h"

#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::rewire {

namespace {

// Counts the name without the leading slash that rewireObjectName adds.
constexpr size_t kMaxObjectName = 199;

uint32_t rewireLoad32(const uint8_t* at)
{
    // memcpy lets the field lie at any alignment and takes one copy of it, in the machine's byte
    // order.
    uint32_t v;
    std::memcpy(&v, at, 4);
    return v;
}

uint16_t rewireLoad16(const uint8_t* at)
{
    uint16_t v;
    std::memcpy(&v, at, 2);
    return v;
}

bool rewireObjectName(const std::string& name, std::string& out)
{
    // Shared memory names are one leading slash and no other, so a slash within the name is
    // refused.
    if (name.empty() || name.size() > kMaxObjectName || name.find('/') != std::string::npos)
        return false;
    out = "/" + name;
    return true;
}

int32_t rewireOr(int32_t value, int32_t fallback)
{
    return value < 1 ? fallback : value;
}

} // namespace

ReWireRequestCheck readReWireRequest(const uint8_t* control, size_t controlLength, size_t audioLength,
                                     size_t eventLength, int32_t blockSize, int32_t maxEvents,
                                     ReWireRequestView& out)
{
    // Cleared first, so a refused request leaves no values from the one before. The later frame
    // checks can fail with the header fields already filled in, but eventCount is then still 0.
    out = ReWireRequestView();
    if (!control || controlLength < size_t(kControlBytes))
        return ReWireRequestCheck::ShortControl;
    const int32_t channelCount = int32_t(rewireLoad32(control + kChannelCountOffset));
    const int32_t frameCapacity = int32_t(rewireLoad32(control + kFrameCapacityOffset));
    if (channelCount < 0 || channelCount > kMaxChannels || frameCapacity < 0)
        return ReWireRequestCheck::BadHeader;
    // Multiplied in 64 bits, since 256 channels of a large capacity would overflow 32. Two
    // channels of 16384 frames need 2 * 16384 * 4 = 131072 bytes.
    if (uint64_t(channelCount) * uint64_t(frameCapacity) * 4u > uint64_t(audioLength))
        return ReWireRequestCheck::AudioBeyondMapping;
    out.channelCount = channelCount;
    out.frameCapacity = frameCapacity;
    // Eight words of 32 bits give one bit for each of the 256 channels.
    for (int32_t w = 0; w < 8; ++w)
        out.requested[w] = rewireLoad32(control + kRequestedChannelsOffset + 4 * w);
    out.songPosition = int32_t(rewireLoad32(control + kSongPositionOffset));
    out.frameCount = int32_t(rewireLoad32(control + kFrameCountOffset));
    out.playing = int32_t(rewireLoad32(control + kPlayingOffset));
    out.tempo = rewireLoad32(control + kTempoOffset);
    out.signatureNumerator = int32_t(rewireLoad32(control + kSignatureNumeratorOffset));
    out.signatureDenominator = int32_t(rewireLoad32(control + kSignatureDenominatorOffset));
    // Both tests use the copy in out, not the shared field again, so the number checked is the
    // number the caller gets.
    if (out.frameCount < 0 || out.frameCount > frameCapacity)
        return ReWireRequestCheck::FramesOverCapacity;
    if (out.frameCount > blockSize)
        return ReWireRequestCheck::FramesOverBlock;
    int64_t events = int32_t(rewireLoad32(control + kEventCountOffset));
    const int64_t capacity = int32_t(rewireLoad32(control + kEventCapacityOffset));
    // The smallest limit wins: a count of 2000 with capacity 1024, a segment of 16384 bytes (1024
    // records) and maxEvents 512 gives 512. The signed 64-bit type keeps negative header values
    // negative until the next line turns them into 0.
    events = std::min<int64_t>({ events, capacity, int64_t(eventLength / kEventRecordBytes), int64_t(maxEvents) });
    out.eventCount = int32_t(std::max<int64_t>(events, 0));
    return ReWireRequestCheck::Ok;
}

bool readReWireEvent(const uint8_t* events, size_t eventLength, int32_t index, ReWireEventRecord& out)
{
    // The whole record must fit: in 40 bytes, index 1 ends at 32 and is read, while index 2 would
    // end at 48 and is refused.
    if (!events || index < 0 || (size_t(index) + 1) * kEventRecordBytes > eventLength)
        return false;
    const uint8_t* at = events + size_t(index) * kEventRecordBytes;
    out.time = int32_t(rewireLoad32(at));
    out.reserved = rewireLoad16(at + 4);
    out.channel = rewireLoad16(at + 6);
    out.status = rewireLoad16(at + 8);
    out.data1 = rewireLoad16(at + 10);
    out.data2 = rewireLoad16(at + 12);
    out.trailer = rewireLoad16(at + 14);
    return true;
}

void writeReWireEvent(uint8_t* events, size_t eventLength, int32_t index, const ReWireEventRecord& record)
{
    if (!events || index < 0 || (size_t(index) + 1) * kEventRecordBytes > eventLength)
        return;
    uint8_t* at = events + size_t(index) * kEventRecordBytes;
    std::memcpy(at, &record.time, 4);
    // The array's order must match the offsets 4 to 14 that readReWireEvent uses.
    const uint16_t fields[6] = { record.reserved, record.channel, record.status,
                                 record.data1, record.data2, record.trailer };
    std::memcpy(at + 4, fields, sizeof(fields));
}

uint32_t ReWireSharedMemory::read32(int32_t offset) const
{
    // The last offset accepted is 124. Callers cannot tell the 0 returned here from a stored 0.
    if (!control.address || offset < 0 || offset + 4 > kControlBytes)
        return 0;
    return rewireLoad32(control.address + offset);
}

void ReWireSharedMemory::write32(int32_t offset, uint32_t value)
{
    if (control.address && offset >= 0 && offset + 4 <= kControlBytes)
        std::memcpy(control.address + offset, &value, 4);
}

bool ReWireSharedMemory::open(const std::string& n, int32_t c, int32_t f, int32_t e)
{
    close();
    std::string system;
    // StartSignal is as long as any suffix used, 11 characters, so this one test covers the
    // derived names and limits n to 188. Testing n by itself also catches an empty name, which the
    // suffix would hide.
    if (!rewireObjectName(n, system) || !rewireObjectName(n + "StartSignal", system))
        return false;
    const auto openSegment = [](const std::string& name, size_t wanted, Segment& segment) {
        std::string path;
        if (!rewireObjectName(name, path))
            return false;
        const int fd = shm_open(path.c_str(), O_RDWR, 0600);
        if (fd < 0)
            return false;
        struct stat st {};
        // Touching a mapping past the object's end would fault: map only what it holds.
        if (fstat(fd, &st) != 0 || st.st_size <= 0) {
            ::close(fd);
            return false;
        }
        const size_t length = std::min(wanted, size_t(st.st_size));
        void* at = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        if (at == MAP_FAILED) {
            ::close(fd);
            return false;
        }
        // Filled in only after everything succeeded, so a failed open leaves the segment empty for
        // close.
        segment.descriptor = fd;
        segment.address = static_cast<uint8_t*>(at);
        segment.name = name;
        segment.length = length;
        segment.created = false;
        return true;
    };
    // read32 and write32 check offsets against kControlBytes, not the mapped length, so a shorter
    // control segment must be refused.
    if (!openSegment(n, kControlBytes, control) || control.length < size_t(kControlBytes)) {
        close();
        return false;
    }
    start.handle = thread::NamedSemaphore::open(startName(n));
    stop.handle = thread::NamedSemaphore::open(stopName(n));
    start.name = startName(n);
    stop.name = stopName(n);
    if (!start.handle || !stop.handle) {
        close();
        return false;
    }
    // The length comes from the caller's arguments, not from the header; the header is compared
    // with what was really mapped further down.
    const size_t audioWanted = size_t(rewireOr(c, kDefaultChannels)) * size_t(rewireOr(f, kDefaultFrames)) * 4u;
    if (!openSegment(audioName(n), audioWanted, audio)) {
        close();
        return false;
    }
    const size_t eventWanted = size_t(rewireOr(e, kDefaultEvents)) * size_t(kEventRecordBytes);
    if (!openSegment(eventName(n), eventWanted, eventSegment)) {
        close();
        return false;
    }
    const uint32_t channelCount = read32(kChannelCountOffset);
    const uint32_t frameCapacity = read32(kFrameCapacityOffset);
    // The sign test refuses capacities above 2147483647, which readReWireRequest would read as
    // negative.
    if (channelCount > uint32_t(kMaxChannels) || int32_t(frameCapacity) < 0
        || uint64_t(channelCount) * frameCapacity * 4u > uint64_t(audio.length)) {
        close();
        return false;
    }
    fillChannelTable();
    return true;
}

bool ReWireSharedMemory::create(const std::string& n, int32_t c, int32_t f, int32_t e)
{
    close();
    const int32_t channelCount = std::min(rewireOr(c, kDefaultChannels), kMaxChannels);
    const int32_t frames = rewireOr(f, kDefaultFrames);
    const int32_t events = rewireOr(e, kDefaultEvents);
    const auto makeSegment = [](const std::string& name, size_t length, Segment& segment) {
        std::string path;
        if (!rewireObjectName(name, path))
            return false;
        // O_EXCL makes an existing name an error. created is then still false, so close does not
        // unlink an object that belongs to someone else.
        const int fd = shm_open(path.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
        if (fd < 0)
            return false;
        // Recorded before the steps that can still fail, so that close can release the descriptor
        // and unlink the name if sizing or mapping fails.
        segment.descriptor = fd;
        segment.name = name;
        segment.created = true;
        if (ftruncate(fd, off_t(length)) != 0)
            return false;
        void* at = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        if (at == MAP_FAILED)
            return false;
        segment.address = static_cast<uint8_t*>(at);
        segment.length = length;
        return true;
    };
    const size_t audioBytes = size_t(channelCount) * size_t(frames) * 4u;
    const size_t eventBytes = size_t(events) * size_t(kEventRecordBytes);
    bool ok = makeSegment(n, kControlBytes, control);
    if (ok) {
        // Both semaphores start at 0, so each side waits until the other first posts.
        start.handle = thread::NamedSemaphore::create(startName(n), 0);
        start.name = startName(n);
        start.created = true;
        stop.handle = thread::NamedSemaphore::create(stopName(n), 0);
        stop.name = stopName(n);
        stop.created = true;
        ok = start.handle && stop.handle;
    }
    // The header holds this length in 32 bits. 256 channels of 4194304 frames make 4294967296
    // bytes, one more than fits, and are refused.
    ok = ok && audioBytes <= UINT32_MAX && makeSegment(audioName(n), audioBytes, audio);
    ok = ok && makeSegment(eventName(n), eventBytes, eventSegment);
    if (!ok) {
        close();
        return false;
    }
    // The remaining fields read as zero, because ftruncate extends a new object with zeros.
    write32(kHeaderSizeOffset, kControlBytes);
    write32(kAudioBytesOffset, uint32_t(audioBytes));
    write32(kEventBytesOffset, uint32_t(eventBytes));
    write32(kChannelCountOffset, uint32_t(channelCount));
    write32(kFrameCapacityOffset, uint32_t(frames));
    write32(kEventCapacityOffset, uint32_t(events));
    // Must follow the header writes, since the table is worked out from the channel count and
    // capacity stored there.
    fillChannelTable();
    return true;
}

void ReWireSharedMemory::fillChannelTable()
{
    const uint32_t channelCount = read32(kChannelCountOffset);
    const size_t frameCapacity = read32(kFrameCapacityOffset);
    for (int32_t i = 0; i < kMaxChannels; ++i) {
        // Buffers lie one after another, each frameCapacity floats long. With 16384 frames,
        // channel 1 starts at byte 65536 and ends at 131072, just fitting the default mapping. The
        // pointers are fixed here and do not follow later header changes.
        const size_t end = (size_t(i) + 1) * frameCapacity * 4u;
        channels[i] = uint32_t(i) < channelCount && end <= audio.length
                          ? reinterpret_cast<float*>(audio.address + size_t(i) * frameCapacity * 4u)
                          : nullptr;
    }
}

void ReWireSharedMemory::closeSegment(Segment& segment)
{
    if (segment.address)
        munmap(segment.address, segment.length);
    if (segment.descriptor >= 0)
        ::close(segment.descriptor);
    std::string path;
    // Only the creator removes the name. A panel that has the object mapped keeps its mapping
    // until it unmaps it.
    if (segment.created && rewireObjectName(segment.name, path))
        shm_unlink(path.c_str());
    // Back to the empty state, so closing twice does nothing and the object can be opened again.
    segment = Segment();
}

void ReWireSharedMemory::closeSignal(Signal& signal)
{
    // A handle made here unlinks its name as it goes.
    signal.handle.reset();
    signal = Signal();
}

void ReWireSharedMemory::close()
{
    closeSegment(control);
    closeSignal(start);
    closeSignal(stop);
    closeSegment(audio);
    closeSegment(eventSegment);
    // The pointers led into the audio mapping that has just been removed.
    std::fill(std::begin(channels), std::end(channels), nullptr);
}

void ReWireSharedMemory::postRequest(const ReWireMixerRequest& request)
{
    if (!isOpen())
        return;
    for (int32_t w = 0; w < 8; ++w) {
        write32(kRequestedChannelsOffset + 4 * w, request.requested[w]);
        // Cleared for each request, so that collectOutputs does not take channels served last time
        // for new output.
        write32(kServedChannelsOffset + 4 * w, 0);
    }
    const int32_t capacity = int32_t(read32(kFrameCapacityOffset));
    write32(kSongPositionOffset, uint32_t(request.songPosition));
    write32(kFrameCountOffset, uint32_t(std::min(request.frameCount, capacity)));
    write32(kPlayingOffset, uint32_t(request.playing));
    write32(kTempoOffset, request.tempo);
    write32(kSignatureNumeratorOffset, uint32_t(request.signatureNumerator));
    write32(kSignatureDenominatorOffset, uint32_t(request.signatureDenominator));
    for (int32_t i = 0; i < 3; ++i)
        write32(kExtraOffset + 4 * i, request.extra[i]);
    // The header's capacity is limited again by the records that are really mapped.
    const int32_t eventCapacity =
        std::min<int32_t>(int32_t(read32(kEventCapacityOffset)), int32_t(eventSegment.length / kEventRecordBytes));
    int32_t count = 0;
    for (int32_t i = 0; request.events && i < request.eventCount && count < eventCapacity; ++i)
        if (request.events[i].type == kMixerMidiEventType)
            writeReWireEvent(eventSegment.address, eventSegment.length, count++, request.events[i].record);
    write32(kEventCountOffset, uint32_t(count));
}

bool ReWireSharedMemory::performRequest(int64_t timeoutMs)
{
    if (!start.handle || !stop.handle)
        return false;
    // The request must be complete in shared memory before this post, as the panel may start
    // reading at once. False afterwards means that the stop signal did not come in time.
    start.handle->post();
    return stop.handle->waitFor(timeoutMs);
}

void ReWireSharedMemory::collectOutputs(float* const* mixerBuffers, int32_t bufferCount, uint32_t served[8]) const
{
    for (int32_t w = 0; w < 8; ++w)
        served[w] = 0;
    const int32_t channelCount = std::min<int32_t>(int32_t(read32(kChannelCountOffset)), kMaxChannels);
    // Compared unsigned, so a negative frame count becomes a huge number and is cut to the
    // capacity.
    const uint32_t frames = std::min(read32(kFrameCountOffset), read32(kFrameCapacityOffset));
    for (int32_t c = 0; c < channelCount; ++c) {
        // Channel 37 is bit 5 of word 1, which lies at byte offset 60.
        if (!((read32(kServedChannelsOffset + 4 * (c / 32)) >> (c % 32)) & 1u) || !channels[c])
            continue;
        if (mixerBuffers && c < bufferCount && mixerBuffers[c])
            std::memcpy(mixerBuffers[c], channels[c], size_t(frames) * sizeof(float));
        // Set even if the mixer gave no buffer for the channel: served tells what the panel
        // delivered, not what was copied.
        served[c / 32] |= 1u << (c % 32);
    }
}

} // namespace platform::rewire
