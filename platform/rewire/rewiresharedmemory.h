#pragma once
#include "platform/sys/byteorder.h"
#include "platform/thread/namedsemaphore.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

// The shared objects of a ReWire-style device and its panel: a 128-byte
// control segment, one float buffer per channel, the request's event records
// and two semaphores that hand each request over and back. Integers are in
// the machine's own order. The device (the mixer's side) creates them with
// mode 0600 and unlinks them at close; the panel only opens them.

namespace platform::rewire {

constexpr int32_t kControlBytes = 128;
constexpr int32_t kMaxChannels = 256;
constexpr int32_t kEventRecordBytes = 16;
constexpr int32_t kDefaultChannels = 2;
constexpr int32_t kDefaultFrames = 16384;
constexpr int32_t kDefaultEvents = 1024;
// The MIDI event type of a mixer's event list.
constexpr int32_t kMixerMidiEventType = 10;

// Four-character codes: the big-endian reading of the characters.
using sys::fourCharCode;
// Messages on channel 0: a 12-byte header (signature, code, total size, each
// 32 bits in the machine's order) and the payload.
constexpr uint32_t kMessageSignature = fourCharCode("RMsg");
constexpr uint32_t kPanelReady = fourCharCode("rInf");
constexpr uint32_t kAudioInfo = fourCharCode("AInf");
constexpr uint32_t kPanelPrepared = fourCharCode("pRdy");
constexpr uint32_t kDriverMode = fourCharCode("drvM");
constexpr uint32_t kQuit = fourCharCode("quit");
constexpr uint32_t kPanelKilled = fourCharCode("pKil");
constexpr int32_t kMessageHeaderBytes = 12;
constexpr int32_t kAudioInfoBytes = 20;

// Byte offsets of the control segment's 32-bit fields.
enum ReWireControlOffset : int32_t {
    kHeaderSizeOffset = 0,
    kAudioBytesOffset = 4,
    kEventBytesOffset = 8,
    kChannelCountOffset = 12,
    kFrameCapacityOffset = 16,
    kEventCapacityOffset = 20,
    kRequestedChannelsOffset = 24,
    kServedChannelsOffset = 56,
    kEventCountOffset = 88,
    kSongPositionOffset = 92,
    kFrameCountOffset = 96,
    kPlayingOffset = 100,
    kTempoOffset = 104,
    kSignatureNumeratorOffset = 108,
    kSignatureDenominatorOffset = 112,
    kExtraOffset = 116,
};

// One event record as it lies in the event segment.
struct ReWireEventRecord
{
    int32_t time = 0;
    uint16_t reserved = 0;
    uint16_t channel = 0;
    uint16_t status = 0;
    uint16_t data1 = 0;
    uint16_t data2 = 0;
    uint16_t trailer = 0;
};

// A request as the panel reads it from the control segment, checked
// against what is mapped. Reading copies; nothing here points into the
// shared bytes.
struct ReWireRequestView
{
    uint32_t requested[8] = {};
    int32_t eventCount = 0; // bounded by the records mapped and the limit given
    int32_t songPosition = 0;
    int32_t frameCount = 0;
    int32_t playing = 0;
    uint32_t tempo = 0;
    int32_t signatureNumerator = 0;
    int32_t signatureDenominator = 0;
    int32_t channelCount = 0;
    int32_t frameCapacity = 0;

    bool isRequested(int32_t channel) const
    {
        return channel >= 0 && channel < kMaxChannels && (requested[channel / 32] >> (channel % 32)) & 1u;
    }
};

enum class ReWireRequestCheck : uint8_t {
    Ok,
    ShortControl, // fewer than 128 bytes
    BadHeader, // channel count or capacity out of range
    AudioBeyondMapping, // the channels claim more audio than is mapped
    FramesOverCapacity, // frameCount above frameCapacity
    FramesOverBlock, // frameCount above the announced block size
};

// Reads and bounds one request. Events beyond the mapped records, the
// header's capacity or maxEvents are not counted; a negative count is 0.
ReWireRequestCheck readReWireRequest(const uint8_t* control, size_t controlLength, size_t audioLength,
                                     size_t eventLength, int32_t blockSize, int32_t maxEvents,
                                     ReWireRequestView& out);
// Record `index` of the event segment; false when it lies beyond the mapping.
bool readReWireEvent(const uint8_t* events, size_t eventLength, int32_t index, ReWireEventRecord& out);
void writeReWireEvent(uint8_t* events, size_t eventLength, int32_t index, const ReWireEventRecord& record);

// A request as the mixer hands it to its device.
struct ReWireMixerEvent
{
    int32_t type = kMixerMidiEventType;
    ReWireEventRecord record;
};
struct ReWireMixerRequest
{
    uint32_t requested[8] = {};
    int32_t songPosition = 0;
    int32_t frameCount = 0;
    int32_t playing = 0;
    uint32_t tempo = 120000;
    int32_t signatureNumerator = 4;
    int32_t signatureDenominator = 4;
    uint32_t extra[3] = {};
    const ReWireMixerEvent* events = nullptr;
    int32_t eventCount = 0;

    void request(int32_t channel)
    {
        if (channel >= 0 && channel < kMaxChannels)
            requested[channel / 32] |= 1u << (channel % 32);
    }
};

class ReWireSharedMemory
{
public:
    struct Segment
    {
        int descriptor = -1;
        uint8_t* address = nullptr;
        std::string name; // at most 199 characters
        size_t length = 0;
        bool created = false;
    };
    struct Signal
    {
        std::unique_ptr<thread::NamedSemaphore> handle;
        std::string name;
        bool created = false;
    };

    ReWireSharedMemory() = default;
    ~ReWireSharedMemory() { close(); }
    ReWireSharedMemory(const ReWireSharedMemory&) = delete;
    ReWireSharedMemory& operator=(const ReWireSharedMemory&) = delete;

    // The panel's side: opens the existing objects of name N with channels,
    // frames and events (< 1: 2, 16384, 1024) giving the lengths it maps.
    // A segment shorter than that is mapped only as far as it goes, and a
    // header that claims more audio than is mapped refuses the open.
    bool open(const std::string& name, int32_t channels, int32_t frames, int32_t events);
    // The device's side: makes the five objects (mode 0600) and the header.
    bool create(const std::string& name, int32_t channels, int32_t frames, int32_t events);
    // Unmaps and closes everything; unlinks what was created here.
    void close();
    bool isOpen() const { return control.address != nullptr; }

    // Device side: fills the control and event segments from the mixer's
    // request; posts StartSignal and waits (at most timeoutMs) on StopSignal;
    // copies the served channels into the mixer's buffers (null: not wanted)
    // and answers them in `served`.
    void postRequest(const ReWireMixerRequest& request);
    bool performRequest(int64_t timeoutMs);
    void collectOutputs(float* const* mixerBuffers, int32_t bufferCount, uint32_t served[8]) const;

    uint8_t* controlBytes() const { return control.address; }
    uint8_t* eventBytes() const { return eventSegment.address; }
    size_t audioLength() const { return audio.length; }
    size_t eventLength() const { return eventSegment.length; }
    uint32_t read32(int32_t offset) const;
    void write32(int32_t offset, uint32_t value);
    // The 256 channel buffers; null for channels not in use.
    float* const* channelTable() const { return channels; }
    float* channel(int32_t index) const { return index >= 0 && index < kMaxChannels ? channels[index] : nullptr; }

    thread::NamedSemaphore* startSignal() const { return start.handle.get(); }
    thread::NamedSemaphore* stopSignal() const { return stop.handle.get(); }
    const Segment& controlSegment() const { return control; }
    const Segment& audioSegment() const { return audio; }
    const Segment& eventSegmentRecord() const { return eventSegment; }

    static std::string audioName(const std::string& n) { return n + "AudioBuffer"; }
    static std::string eventName(const std::string& n) { return n + "EventBuffer"; }
    static std::string startName(const std::string& n) { return n + "StartSignal"; }
    static std::string stopName(const std::string& n) { return n + "StopSignal"; }

private:
    void fillChannelTable();
    void closeSegment(Segment& segment);
    void closeSignal(Signal& signal);

    Segment control;
    Signal start;
    Signal stop;
    Segment audio;
    Segment eventSegment;
    float* channels[kMaxChannels] = {};
};

} // namespace platform::rewire
