/*
 * Exercises the shared memory from both ends within one process: one ReWireSharedMemory creates
 * the named objects as the device, another opens them as the panel, and each sees what the other
 * writes. The device has to create before the panel can open, and its close removes the names. The
 * reader tests need no shared objects and run the request and event functions on plain byte
 * buffers, where each field can be set to a value out of range.
 */
#include "platform/rewire/rewiresharedmemory.h"
#include "rewire_test_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace platform::rewire;

namespace {

// On Linux shared memory objects appear as files in /dev/shm, and named semaphores there with the
// prefix "sem.", so this asks the system rather than the class under test.
bool shmExists(const std::string& name)
{
    struct stat st {};
    return stat(("/dev/shm/" + name).c_str(), &st) == 0;
}

} // namespace

TEST(ReWireSharedMemory, OpeningWithoutTheDeviceFailsAndCreatesNothing)
{
    ReWireTestPlace place;
    ReWireSharedMemory panel;
    EXPECT_FALSE(panel.open(place.ipcName, 2, 0, 0));
    EXPECT_FALSE(panel.isOpen());
    // A failed open must leave no name behind, or a later open could find an object that no device
    // made.
    EXPECT_FALSE(shmExists(place.ipcName));
    EXPECT_FALSE(shmExists(ReWireSharedMemory::audioName(place.ipcName)));
    EXPECT_FALSE(shmExists("sem." + ReWireSharedMemory::startName(place.ipcName)));
}

TEST(ReWireSharedMemory, ThePanelMapsTheDefaultLengthsAndTheDeviceUnlinksAtClose)
{
    ReWireTestPlace place;
    ReWireSharedMemory device;
    // A device with the panel's defaults: 2 channels of 16384 frames, 1024 events.
    ASSERT_TRUE(device.create(place.ipcName, 0, 0, 0));
    EXPECT_EQ(device.read32(kHeaderSizeOffset), 128u);
    // Two channels of 16384 four-byte floats are 131072 bytes; the event bytes below are 1024
    // records of 16 bytes, which only happens to equal the frame count.
    EXPECT_EQ(device.read32(kAudioBytesOffset), 2u * 16384u * 4u);
    EXPECT_EQ(device.read32(kEventBytesOffset), 16384u);
    struct stat st {};
    ASSERT_EQ(stat(("/dev/shm/" + place.ipcName).c_str(), &st), 0);
    // The mask strips the file type bits and leaves the permissions.
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    ReWireSharedMemory panel;
    ASSERT_TRUE(panel.open(place.ipcName, 0, 0, 0)) << "a description with no channels";
    EXPECT_EQ(panel.audioLength(), size_t(2 * 16384 * 4));
    EXPECT_EQ(panel.eventLength(), size_t(16384));
    EXPECT_FALSE(panel.audioSegment().created);
    // Both sides see the same buffers.
    ASSERT_NE(panel.channel(1), nullptr);
    // Channel indexes start at 0, so with two channels index 2 is the first one refused.
    EXPECT_EQ(panel.channel(2), nullptr);
    // The last frame of the last channel shows that the mapping is shared up to its far end, not
    // just at the start.
    panel.channel(1)[16383] = 0.25f;
    EXPECT_EQ(device.channel(1)[16383], 0.25f);
    // The panel closes first so that the names can be seen to outlive it and to go only with the
    // device.
    panel.close();
    EXPECT_TRUE(shmExists(place.ipcName)) << "the panel never unlinks";
    device.close();
    EXPECT_FALSE(shmExists(place.ipcName));
    EXPECT_FALSE(shmExists(ReWireSharedMemory::eventName(place.ipcName)));
    EXPECT_FALSE(shmExists("sem." + ReWireSharedMemory::stopName(place.ipcName)));
}

TEST(ReWireSharedMemory, RequestedChannelsAreBitsOfWordsFromOffset24)
{
    ReWireTestPlace place;
    ReWireSharedMemory device;
    ASSERT_TRUE(device.create(place.ipcName, 48, 64, 4));
    ReWireMixerRequest request;
    request.request(0);
    request.request(1);
    request.request(40);
    request.frameCount = 1000; // lowered to the capacity
    device.postRequest(request);
    uint32_t words[2];
    // Channel c is bit c % 32 of word c / 32: channels 0 and 1 give 3 in the first word, and
    // channel 40 is bit 8 of the second, 0x100.
    std::memcpy(words, device.controlBytes() + 24, 8);
    EXPECT_EQ(words[0], 0x00000003u);
    EXPECT_EQ(words[1], 0x00000100u);
    EXPECT_EQ(device.read32(kFrameCountOffset), 64u);
    ReWireRequestView view;
    // Reads back what the device posted, so writer and reader are checked against the same bit
    // layout.
    ASSERT_EQ(readReWireRequest(device.controlBytes(), 128, device.audioLength(), device.eventLength(), 64, 1024,
                                view),
              ReWireRequestCheck::Ok);
    EXPECT_TRUE(view.isRequested(40));
    EXPECT_FALSE(view.isRequested(41));
    EXPECT_EQ(view.channelCount, 48);
}

TEST(ReWireSharedMemory, AHeaderClaimingMoreAudioThanMappedRefusesTheOpen)
{
    ReWireTestPlace place;
    ReWireSharedMemory device;
    ASSERT_TRUE(device.create(place.ipcName, 4, 256, 16));
    ReWireSharedMemory panel;
    ASSERT_TRUE(panel.open(place.ipcName, 4, 256, 16));
    EXPECT_NE(panel.channel(3), nullptr);
    panel.close();
    // The mapping follows the panel's description; the header claims five channels.
    device.write32(kChannelCountOffset, 5);
    EXPECT_FALSE(panel.open(place.ipcName, 4, 256, 16));
    // Here the description agrees with the header, and the open must still fail.
    device.write32(kChannelCountOffset, 300);
    EXPECT_FALSE(panel.open(place.ipcName, 300, 256, 16));
    // The channel count is put back so that the capacity alone is wrong: 4 channels of 257 frames
    // need 4112 bytes, 16 more than are mapped.
    device.write32(kChannelCountOffset, 4);
    device.write32(kFrameCapacityOffset, 257);
    EXPECT_FALSE(panel.open(place.ipcName, 4, 256, 16));
    // A segment shorter than the panel's defaults is mapped only as far as it
    // goes, and the header that fits it is taken.
    device.write32(kFrameCapacityOffset, 256);
    // Zeros ask for the defaults, 131072 bytes of audio, yet only the 4096 that exist are mapped.
    ASSERT_TRUE(panel.open(place.ipcName, 0, 0, 0));
    EXPECT_EQ(panel.audioLength(), size_t(4 * 256 * 4));
    EXPECT_EQ(panel.eventLength(), size_t(16 * 16));
    EXPECT_NE(panel.channel(3), nullptr);
}

TEST(ReWireRequestReader, BoundsEveryFieldAgainstWhatIsMapped)
{
    // One row is one header and what the reader must make of it. The rows with 257 and -1 channels
    // have a capacity of 0, so they claim no audio beyond the mapping and only the channel count
    // can be the reason for the refusal.
    struct Case
    {
        const char* what;
        int32_t channels;
        int32_t capacity;
        // The row with 65 frames exceeds both the capacity of 64 and the block of 32 and must be
        // reported as over capacity, so that check comes before the block's.
        int32_t frames;
        int32_t events;
        int32_t eventCapacity;
        size_t controlLength;
        ReWireRequestCheck result;
        // The claimed count is cut to the header's event capacity and to the records mapped: 9
        // claimed gives 8 when the capacity is 100, and 2 when it is 2. Negative counts and
        // refused headers give 0.
        int32_t eventsTaken;
    };
    // Mapped: 4 channels of 64 frames, 8 event records; block size 32.
    const Case cases[] = {
        { "fits", 4, 64, 32, 3, 8, 128, ReWireRequestCheck::Ok, 3 },
        { "short control", 4, 64, 32, 3, 8, 127, ReWireRequestCheck::ShortControl, 0 },
        { "frames over capacity", 4, 64, 65, 0, 8, 128, ReWireRequestCheck::FramesOverCapacity, 0 },
        { "negative frames", 4, 64, -1, 0, 8, 128, ReWireRequestCheck::FramesOverCapacity, 0 },
        { "frames over block", 4, 64, 33, 0, 8, 128, ReWireRequestCheck::FramesOverBlock, 0 },
        { "more channels than mapped", 5, 64, 16, 0, 8, 128, ReWireRequestCheck::AudioBeyondMapping, 0 },
        { "larger capacity than mapped", 4, 65, 16, 0, 8, 128, ReWireRequestCheck::AudioBeyondMapping, 0 },
        { "channel count past 256", 257, 0, 0, 0, 8, 128, ReWireRequestCheck::BadHeader, 0 },
        { "negative channel count", -1, 0, 0, 0, 8, 128, ReWireRequestCheck::BadHeader, 0 },
        { "events past the records", 4, 64, 16, 9, 100, 128, ReWireRequestCheck::Ok, 8 },
        { "events past the capacity", 4, 64, 16, 9, 2, 128, ReWireRequestCheck::Ok, 2 },
        { "negative events", 4, 64, 16, -5, 8, 128, ReWireRequestCheck::Ok, 0 },
    };
    for (const Case& c : cases) {
        // Zeroed for each row, so no field carries over from the row before.
        uint8_t control[128] = {};
        const int32_t fields[][2] = { { kChannelCountOffset, c.channels }, { kFrameCapacityOffset, c.capacity },
                                      { kFrameCountOffset, c.frames }, { kEventCountOffset, c.events },
                                      { kEventCapacityOffset, c.eventCapacity } };
        for (const auto& f : fields)
            std::memcpy(control + f[0], &f[1], 4);
        ReWireRequestView view;
        // Mapped are 4 * 64 * 4 = 1024 audio bytes and 8 * 16 = 128 event bytes. The channel row
        // claims 1280 audio bytes and the capacity row 1040.
        EXPECT_EQ(readReWireRequest(control, c.controlLength, 4 * 64 * 4, 8 * 16, 32, 1024, view), c.result) << c.what;
        EXPECT_EQ(view.eventCount, c.eventsTaken) << c.what;
    }
}

TEST(ReWireRequestReader, EventRecordsReadInTheirFieldOrderAndNotPastTheMapping)
{
    std::vector<uint8_t> segment(32);
    ReWireEventRecord written;
    written.time = -7;
    written.channel = 0x12;
    written.status = 0x90;
    written.data1 = 60;
    written.data2 = 100;
    written.trailer = 9;
    // Records are 16 bytes, so index 1 starts at byte 16; the raw reads below find time at its
    // start and status 8 bytes in, at byte 24.
    writeReWireEvent(segment.data(), segment.size(), 1, written);
    int32_t time = 0;
    uint16_t status = 0;
    std::memcpy(&time, segment.data() + 16, 4);
    std::memcpy(&status, segment.data() + 24, 2);
    EXPECT_EQ(time, -7);
    EXPECT_EQ(status, 0x90);
    ReWireEventRecord read;
    ASSERT_TRUE(readReWireEvent(segment.data(), segment.size(), 1, read));
    EXPECT_EQ(read.channel, 0x12);
    EXPECT_EQ(read.data2, 100);
    EXPECT_EQ(read.trailer, 9);
    // Index 2 would need bytes 32 to 47 of a 32-byte segment.
    EXPECT_FALSE(readReWireEvent(segment.data(), segment.size(), 2, read));
    EXPECT_FALSE(readReWireEvent(segment.data(), segment.size(), -1, read));
    // Record 1 ends at byte 32, so a length of 31 refuses the whole record instead of reading part
    // of it.
    EXPECT_FALSE(readReWireEvent(segment.data(), 31, 1, read));
}

TEST(ReWireSharedMemory, TheDevicePassesOnlyMidiEventsUpToItsCapacity)
{
    ReWireTestPlace place;
    ReWireSharedMemory device;
    ASSERT_TRUE(device.create(place.ipcName, 2, 16, 3));
    std::vector<ReWireMixerEvent> events(5);
    events[1].type = 3; // not MIDI
    for (int32_t i = 0; i < 5; ++i)
        events[size_t(i)].record.data1 = uint16_t(i);
    ReWireMixerRequest request;
    request.events = events.data();
    request.eventCount = 5;
    device.postRequest(request);
    EXPECT_EQ(device.read32(kEventCountOffset), 3u);
    ReWireEventRecord record;
    // The capacity counts only events that pass the filter: event 1 is skipped without using a
    // place, so 0, 2 and 3 fill the three places and 4 is left out. Cutting to three before
    // filtering would give just 0 and 2.
    const uint16_t expected[] = { 0, 2, 3 };
    for (int32_t i = 0; i < 3; ++i) {
        ASSERT_TRUE(readReWireEvent(device.eventBytes(), device.eventLength(), i, record));
        EXPECT_EQ(record.data1, expected[i]);
    }
}
