/*
 * Checks the MIDI event classes: how status and data bytes are split, how sysex bytes are shared
 * and stored, how event strings own their events, and how a crescendo scales velocities. Events
 * are reference counted, so those made with new are given back with decRef, unless a string has
 * taken them over. Their memory comes from a pool that the tests of this process share, so the
 * pool test has to cope with blocks that earlier tests left free.
 */
#include "framework/files/fsimplearchive.h"
#include "framework/files/fmemorystream.h"
#include "framework/xml/fattributes.h"
#include "player/app/pmidievent.h"

#include <gtest/gtest.h>

#include <vector>

TEST(MidiEvents, StatusChannelAndDataRules)
{
    // The constructor takes the raw status: 0x93 splits into status 0x90 and channel 3.
    PMidiEvent e(0x93, 0x3C, 0x64);
    EXPECT_EQ(e.getStatus(), 0x90);
    EXPECT_EQ(e.getChannel(), 3);
    EXPECT_TRUE(e.getFlags() & PMidiEvent::kMidiEventFlag);
    // A time of -1 marks an event that has not been given one.
    EXPECT_EQ(e.getTime(), -1.0);
    // A channel status keeps the channel, so 0xB0 becomes 0xB3. From 0xF0 up the low four bits
    // belong to the status itself, so neither setStatus nor setChannel may mix a channel in.
    e.setStatus(0xB0);
    EXPECT_EQ(e.getRawStatus(), 0xB3);
    e.setStatus(0xF8);
    EXPECT_EQ(e.getStatus(), 0xF8);

    PMidiEvent s(0xF2);
    s.setChannel(5);
    EXPECT_EQ(s.getRawStatus(), 0xF2);

    PMidiEvent bend(0xE0);
    // The low seven bits go to data 1 and the high seven to data 2: 8192 is 64 * 128 + 0. The
    // largest value is 127 * 128 + 127 = 16383.
    bend.set14BitValue(8192);
    EXPECT_EQ(bend.getData1(), 0x00);
    EXPECT_EQ(bend.getData2(), 0x40);
    bend.setData1(0x7F);
    bend.setData2(0x7F);
    EXPECT_EQ(bend.get14BitValue(), 16383);

    FTypes::String text;
    // The text shows the status without its channel, so 0x91 prints as 90.
    PMidiEvent(0x91, 0x3C, 0x00).toHexText(text);
    EXPECT_STREQ(text.text(), "90 3C 00");
}

TEST(MidiEvents, NoteOnValueOnlyOnASoundingNoteOn)
{
    // A note-on with velocity 0 is a note-off by the MIDI rules, so it takes no note-on value.
    PMidiEvent silent(0x90, 60, 0);
    EXPECT_TRUE(silent.isNoteOff());
    silent.setNoteOnValue(7);
    EXPECT_EQ(silent.getNoteOnValue(), 0);
    EXPECT_FALSE(silent.getFlags() & PMidiEvent::kNoteOnValueFlag);

    PMidiEvent on(0x90, 60, 100);
    on.setNoteOnValue(0x1FF);
    EXPECT_EQ(on.getNoteOnValue(), 0xFF);
    auto* copy = on.clone();
    EXPECT_EQ(copy->getNoteOnValue(), 0xFF);
    // The clone carried the value over, but with velocity 0 it is a note-off and reads 0 again.
    copy->setData2(0);
    EXPECT_EQ(copy->getNoteOnValue(), 0);
    copy->decRef();
}

TEST(MidiEvents, SysexChunksAreSharedByCopies)
{
    const uint8_t bytes[] = { 0xF0, 0x43, 0x10, 0xF7, 0x01 };
    // With size 0 the length is found by looking for the closing 0xF7: four bytes, leaving the
    // trailing 0x01 out.
    auto* e = new PSysexEvent(bytes, 0);
    EXPECT_EQ(e->getSize(), 4);
    EXPECT_TRUE(e->isComplete());
    EXPECT_EQ(e->getByte(3), 0xF7);
    EXPECT_EQ(e->getByte(4), 0);
    EXPECT_EQ(e->getByte(-1), 0);

    auto* copy = static_cast<PSysexEvent*>(e->clone());
    // The clone refers to the same chunk, so the original grows to five bytes too and no longer
    // ends in 0xF7. The chunk outlives the original for as long as the copy holds it.
    copy->appendByte(0x05);
    EXPECT_EQ(e->getSize(), 5);
    EXPECT_FALSE(e->isComplete());
    e->decRef();
    EXPECT_EQ(copy->getSize(), 5);
    copy->decRef();

    PSysexEvent empty;
    EXPECT_EQ(empty.getSize(), 0);
    EXPECT_FALSE(empty.isComplete());
    EXPECT_EQ(empty.getByte(0), 0);
    // Without any bytes getData still points at a bare F0 F7 frame, although the size is 0.
    EXPECT_EQ(empty.getData()[0], 0xF0);
    EXPECT_EQ(empty.getData()[1], 0xF7);
}

TEST(MidiEvents, ChunkBinaryFormIsTwoCountsAndTheBytes)
{
    for (const std::vector<uint8_t>& message : { std::vector<uint8_t> {}, std::vector<uint8_t> { 0xF0, 0x7E, 0xF7 } }) {
        PSysexChunk chunk;
        chunk.appendBytes(message.data(), int32_t(message.size()));
        FMemoryStream stream;
        {
            // The writing archive ends with this block, before the stream is rewound and read.
            FSimpleArchive out(&stream, true);
            ASSERT_TRUE(chunk.store(out));
        }
        // The two counts take four bytes each, so the three-byte message gives 11 and the empty
        // one 8.
        ASSERT_EQ(stream.getSize(), int64_t(8 + message.size()));
        stream.rewind();
        PSysexChunk back;
        FSimpleArchive in(&stream, false);
        ASSERT_TRUE(back.load(in));
        EXPECT_EQ(back.getSize(), int32_t(message.size()));
        for (size_t i = 0; i < message.size(); ++i)
            EXPECT_EQ(back.getByte(int32_t(i)), message[i]);
    }

    // A count beyond what the stream holds fails.
    FMemoryStream damaged;
    // Just two bytes follow the eight that the counts take up.
    const uint8_t counts[] = { 0xFF, 0xFF, 0xFF, 0x7F, 0, 0, 0, 0, 1, 2 };
    damaged.write(counts, sizeof counts, nullptr);
    damaged.rewind();
    FSimpleArchive in(&damaged, false);
    PSysexChunk back;
    EXPECT_FALSE(back.load(in));
}

TEST(MidiEvents, ChunkAttributesJoinSeveralChunks)
{
    PSysexChunk stored;
    stored.appendBytes("\xF0\x01", 2);
    FAttributes one;
    ASSERT_TRUE(stored.storeAttributes(one));
    EXPECT_EQ(one.getInt64("ChunkSize0"), 2);
    EXPECT_EQ(one.getBinarySize("Chunk0"), 2u);

    FAttributes two;
    // Three entries are announced and they add 2 + 2 + 0 bytes. Chunk1 borrows the size 2 of
    // Chunk0, and Chunk2 claims 4 bytes but holds 1.
    two.setIntAttribute("ChunkCounter", 3);
    two.setIntAttribute("ChunkSize0", 2);
    two.setBinary("Chunk0", "\xF0\x01", 2, true);
    // No size of its own: the previous one stands.
    two.setBinary("Chunk1", "\x02\x03", 2, true);
    // Too short an entry adds nothing.
    two.setIntAttribute("ChunkSize2", 4);
    two.setBinary("Chunk2", "\xF7", 1, true);
    PSysexChunk loaded;
    ASSERT_TRUE(loaded.loadAttributes(two));
    ASSERT_EQ(loaded.getSize(), 4);
    EXPECT_EQ(loaded.getByte(2), 0x02);
    EXPECT_EQ(loaded.getByte(3), 0x03);
}

TEST(MidiEvents, StringsHoldTheirEvents)
{
    auto* s = new PMidiString;
    s->setTime(4.0);
    // The string takes over the reference, so there is no decRef here.
    s->add(new PMidiEvent(0x90, 60, 100));
    s->add(new PMidiEvent(0x80, 60, 0));
    EXPECT_EQ(s->count(), 2);
    EXPECT_EQ(s->at(2), nullptr);

    // A deep copy: the events are cloned as well, while the time goes back to -1 instead of 4.
    auto* copy = static_cast<PMidiString*>(s->clone());
    EXPECT_EQ(copy->count(), 2);
    EXPECT_NE(copy->at(0), s->at(0));
    EXPECT_EQ(copy->getTime(), -1.0);

    // Removing hands the reference to the caller, who has to release it.
    PMidiEvent* first = s->removeFirst();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getStatus(), 0x90);
    EXPECT_EQ(s->count(), 1);
    first->decRef();
    EXPECT_EQ(s->takeAt(5), nullptr);
    s->decRef();
    copy->decRef();
}

TEST(MidiEvents, CrescendoRamp)
{
    PCrescendo c(50, 100);
    EXPECT_EQ(c.getStatus(), 0x60);
    c.startTime = 10.0;
    c.duration = 2.0;
    EXPECT_EQ(c.getPercentAt(9.0), 100);
    // Halfway through, 50 + (100 - 50) * 0.5 = 75. Before the start the answer is 100, which
    // leaves velocities as they are.
    EXPECT_EQ(c.getPercentAt(11.0), 75);
    EXPECT_EQ(c.getPercentAt(12.0), 100);
    EXPECT_EQ(c.getPercentAt(20.0), 100);
    EXPECT_EQ(c.scaleVelocity(11.0, 100), 75);
    EXPECT_EQ(c.scaleVelocity(9.0, 100), 100);

    PCrescendo low(10, 10);
    low.startTime = 0.0;
    low.duration = 1.0;
    // 10 percent of 1 would round down to 0 and turn the note-on into a note-off, so the result is
    // held at 1. At the other end, 150 percent of 127 is held at 127.
    EXPECT_EQ(low.scaleVelocity(0.5, 1), 1);
    PCrescendo high(150, 150);
    high.startTime = 0.0;
    high.duration = 1.0;
    EXPECT_EQ(high.scaleVelocity(0.5, 127), 127);

    PCrescendo registered;
    EXPECT_EQ(registered.getStatus(), 0);
    EXPECT_EQ(registered.getPercentAt(0.0), 100);
}

TEST(MidiEvents, SmfMetaEvents)
{
    // The default is the end-of-track type, without data.
    PSmfEvent empty;
    EXPECT_EQ(empty.metaType, 0x2F);
    EXPECT_EQ(empty.data, nullptr);
    empty.setLength(3.0);
    EXPECT_EQ(empty.getLength(), 0.0);

    const uint8_t tempo[] = { 0x07, 0xA1, 0x20 };
    PSmfEvent t(0x51, tempo, 3, 500000);
    auto* copy = t.clone();
    ASSERT_NE(copy->data, nullptr);
    // A clone has its own copy of the data, so either event can go first.
    EXPECT_NE(copy->data, t.data);
    EXPECT_EQ(copy->data[2], 0x20);
    copy->decRef();
}

TEST(MidiEventPool, BlocksAreReusedAndTheKeptCountIsBounded)
{
    // Whatever earlier tests left free is taken first.
    int32_t freeBefore = PMidiEventPool::getFreeCount();
    std::vector<PMidiEvent*> events;
    // One event more than the pool keeps, so the last comes from the heap. The two classes are
    // mixed because a block has to fit either. An event leaked by an earlier test would push
    // another one to the heap and break the counts below.
    for (int32_t i = 0; i < PMidiEventPool::kMaxKept + 1; ++i)
        events.push_back(i % 3 == 0 ? new PCrescendo(10, 20) : new PMidiEvent(0x90, i & 127, 1));
    EXPECT_EQ(PMidiEventPool::getBlockCount(), PMidiEventPool::kMaxKept);
    EXPECT_EQ(PMidiEventPool::getFreeCount(), 0);
    EXPECT_EQ(PMidiEventPool::getHeapCount(), 1);
    for (PMidiEvent* e : events)
        e->decRef();
    EXPECT_EQ(PMidiEventPool::getFreeCount(), PMidiEventPool::kMaxKept);
    EXPECT_EQ(PMidiEventPool::getHeapCount(), 0);
    EXPECT_GE(PMidiEventPool::getFreeCount(), freeBefore);

    // Last given back, first taken.
    auto* a = new PMidiEvent;
    void* where = a;
    a->decRef();
    auto* b = new PSysexEvent;
    // Both sides are compared as the PMidiEvent part, since a derived pointer need not have the
    // same address as its base.
    EXPECT_EQ(static_cast<void*>(static_cast<PMidiEvent*>(b)), where);
    b->decRef();
    EXPECT_GE(PMidiEventPool::getBlockSize(), sizeof(PCrescendo));
}
