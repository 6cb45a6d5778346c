/*
 * Checks how Alternate picks a step for each note: cycle order, shared steps for close notes,
 * control keys, per-key cycles, list editing and the stored record. Most sequence tests follow one
 * protocol: handleKey comes first with the note's time, and its result decides between repeating
 * the current step and calling advance.
 */
#include "enginetesthelpers.h"
#include "sampler/voicedata/alternate.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Notes are 1000 time units apart, and the clock starts again at 0 with each call. The result
// lists the values of the steps played.
std::vector<int32_t> altNotes(Alternate& a, int32_t key, int32_t n)
{
    std::vector<int32_t> v;
    // A note that may not move the cycle plays the current step.
    for (int32_t i = 0; i < n; ++i) v.push_back(a.handleKey(key, 1000 * i) ? a.currentValue(key) : a.advance(key));
    return v;
}

void altThreeSteps(Alternate& a)
{
    // Each value equals the step's index, so the expected lists read as step orders.
    a.addStep("a", 0);
    a.addStep("b", 1);
    a.addStep("c", 2);
}

} // namespace

TEST(Alternate, RoundRobinAfterResetAndRightAfterAdding)
{
    Alternate a;
    altThreeSteps(a);
    // Adding leaves the cycle on the last step, so it plays first; reset moves it to step 0.
    EXPECT_EQ(altNotes(a, 60, 3), (std::vector<int32_t> { 2, 0, 1 }));
    a.reset();
    EXPECT_EQ(altNotes(a, 60, 4), (std::vector<int32_t> { 0, 1, 2, 0 }));
    a.setMode(1);
    // Mode 1 runs backwards: the last note played step 0, so the next wraps to 2.
    EXPECT_EQ(altNotes(a, 60, 3), (std::vector<int32_t> { 2, 1, 0 }));
}

TEST(Alternate, RandomModeStaysAmongTheSteps)
{
    Alternate a;
    altThreeSteps(a);
    a.setMode(2);
    // The order can't be predicted, so 200 notes are checked for range alone.
    for (int32_t v : altNotes(a, 60, 200)) {
        EXPECT_GE(v, 0);
        EXPECT_LE(v, 2);
    }
}

TEST(Alternate, NotesWithinMinTimeShareAStep)
{
    Alternate a;
    altThreeSteps(a);
    a.reset();
    a.setMinTime(50);
    std::vector<int32_t> steps;
    // 110 and 140 fall within 50 of the note at 100 and share step 0. 220 comes 80 after the last
    // note and moves on; 230 shares its step.
    for (int32_t t : { 100, 110, 140, 220, 230 }) {
        steps.push_back(a.handleKey(60, t) ? a.currentValue(60) : a.advance(60));
    }
    EXPECT_EQ(steps, (std::vector<int32_t> { 0, 0, 0, 1, 1 }));
}

TEST(Alternate, SpecialKeys)
{
    Alternate a;
    altThreeSteps(a);
    a.reset();
    a.stopKey = 10;
    a.startKey = 11;
    EXPECT_EQ(altNotes(a, 60, 1), (std::vector<int32_t> { 0 }));
    // True here means the key acted as a switch.
    EXPECT_TRUE(a.handleKey(10, 0));
    EXPECT_EQ(altNotes(a, 60, 2), (std::vector<int32_t> { 0, 0 })); // frozen
    EXPECT_TRUE(a.handleKey(11, 0));
    // The cycle resumes after step 0, where it was stopped.
    EXPECT_EQ(altNotes(a, 60, 1), (std::vector<int32_t> { 1 }));
    EXPECT_EQ(altNotes(a, 60, 1), (std::vector<int32_t> { 2 }));
    // Equal stop and start keys toggle.
    a.startKey = 10;
    a.handleKey(10, 0);
    EXPECT_TRUE(a.isStopped());
    a.handleKey(10, 0);
    EXPECT_FALSE(a.isStopped());
    // The reset key goes back to the first step.
    a.handleKey(0, 0);
    EXPECT_EQ(altNotes(a, 60, 1), (std::vector<int32_t> { 0 }));
    // The mode key toggles per-key cycles.
    EXPECT_TRUE(a.handleKey(2, 0));
    EXPECT_TRUE(a.isPerKey());
}

TEST(Alternate, PerKeyCyclesMoveOnTheirOwn)
{
    Alternate a;
    altThreeSteps(a);
    a.setPerKey(true);
    std::vector<int32_t> k60, k62;
    // The keys take turns; a shared cycle would split the steps between them instead of giving
    // both 0, 1, 2.
    for (int32_t i = 0; i < 3; ++i) {
        k60.push_back(a.advance(60));
        k62.push_back(a.advance(62));
    }
    EXPECT_EQ(k60, (std::vector<int32_t> { 0, 1, 2 }));
    EXPECT_EQ(k62, (std::vector<int32_t> { 0, 1, 2 }));
}

TEST(Alternate, EmptyListAndStepEditing)
{
    Alternate a;
    // With no steps, -1 stands for no value.
    EXPECT_EQ(a.currentValue(60), -1);
    EXPECT_EQ(a.advance(60), -1);
    altThreeSteps(a);
    EXPECT_EQ(a.getStep(-1), nullptr);
    EXPECT_EQ(a.getStep(3), nullptr);
    a.moveStep(0, 2);
    // The order is now b, c, a, so value 0 sits at index 2.
    EXPECT_EQ(a.getStep(2)->value, 0);
    EXPECT_EQ(a.getCurrent(), 2);
    a.removeStep(2, true);
    EXPECT_EQ(a.getCount(), 2);
    // Removing the last step while it is current pulls the position back to the new last one.
    EXPECT_EQ(a.getCurrent(), 1);
    EXPECT_TRUE(a.selectByKeySwitch(1));
    EXPECT_FALSE(a.selectByKeySwitch(9));
}

TEST(Alternate, RecordRoundTripsAndLongNamesAreCut)
{
    Alternate a;
    a.addStep("one", 5);
    a.addStep(std::string(300, 'x').c_str(), 6);
    a.setEnabled(true);
    a.setMinTime(30);
    a.setMode(1);
    a.setPerKey(true);
    a.modeKey = 7;
    std::unique_ptr<VstMemoryStream> s(bigEndianStream());
    ASSERT_TRUE(a.write(*s));
    // A marker behind the record: reading it back intact shows that read stops exactly at the
    // record's end.
    s->writeInt32(0x5eed);
    s->rewind();
    Alternate b;
    ASSERT_TRUE(b.read(*s));
    int32_t after = 0;
    s->readInt32(after);
    EXPECT_EQ(after, 0x5eed);
    EXPECT_TRUE(b.isEnabled());
    EXPECT_TRUE(b.isPerKey());
    EXPECT_EQ(b.getMode(), 1);
    EXPECT_EQ(b.getMinTime(), 30);
    EXPECT_EQ(b.modeKey, 7);
    ASSERT_EQ(b.getCount(), 2);
    // The 300 characters are cut to 255, and the step after the cut name text still gets its value
    // 6.
    EXPECT_EQ(b.getStep(1)->name.size(), 255u);
    EXPECT_EQ(b.getStep(1)->value, 6);
    // Backward mode starts from the last step, index 1 of two.
    EXPECT_EQ(b.getCurrent(), 1); // reset in mode 1

    // Without the long name the record writes back the same bytes.
    Alternate c;
    c.addStep("one", 5);
    std::unique_ptr<VstMemoryStream> s1(bigEndianStream());
    c.write(*s1);
    s1->rewind();
    Alternate d;
    ASSERT_TRUE(d.read(*s1));
    std::unique_ptr<VstMemoryStream> s2(bigEndianStream());
    d.write(*s2);
    // Written, read and written again, the bytes must match, so no stored field is lost or changed
    // on the way.
    EXPECT_EQ(streamBytes(*s1), streamBytes(*s2));
}

TEST(Alternate, RecordWithHugeCountIsRefused)
{
    std::unique_ptr<VstMemoryStream> s(bigEndianStream());
    s->writeInt32(4);
    VstChunk chunk(*s);
    chunk.beginWrite();
    s->writeInt16(1);
    s->writeInt16(0);
    s->writeInt32(0);
    s->writeInt32(0);
    s->writeInt16(0);
    s->writeInt16(1);
    // Claims a hundred million steps, though the chunk ends right after this count.
    s->writeInt32(100000000);
    chunk.endWrite();
    s->rewind();
    Alternate a;
    a.addStep("kept", 1);
    EXPECT_FALSE(a.read(*s));
    // The refused record must leave the existing step in place.
    EXPECT_EQ(a.getCount(), 1);
}
