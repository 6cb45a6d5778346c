/*
 * Checks the sampler's tree of patches and zones: limits, order, lookup, selection, names and the
 * state shared between folders and programs. The fixture builds a root with 128 programs on a test
 * host and pool; tests add zones through addZone and then read the tree, or the lists in which the
 * host recorded its calls. Zones come from the pool and are placed in a patch, so both take part
 * when one is added or deleted. The last two tests turn to the category pair of a program file,
 * first through a callback and then in a real file.
 */
#include "sampler/files/vstpath.h"
#include "sampler/model/tests/model_testsupport.h"
#include "sampler/voicedata/voicegroup.h"
#include "sampler/voicedata/xfadeenvelope.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// The sampler's tree: a root with 128 programs.
struct PatchTreeFixture : ::testing::Test
{
    // The root is made known to the host and the pool before any program or zone exists. Programs
    // are indexed from 0 but named from 1, so getChild(4) is "Program 5".
    PatchTreeFixture()
    {
        root = new VstSamplerPatch(&host, &pool, nullptr, "ROOT PATCH");
        host.root = root;
        pool.setRootPatch(root);
        for (int i = 1; i <= 128; ++i) {
            VstSamplerPatch* program = root->newFolder();
            program->setTreeRoot(root);
            program->setName(("Program " + std::to_string(i)).c_str());
        }
    }
    // Runs before the members are destroyed, so the pool and host are still there while the tree
    // goes.
    ~PatchTreeFixture() override { root->release(); }

    // Adds a zone at the end of a patch. The position is the zone count before adding, and
    // addSample places the zone by it, so it has to be set first.
    VstSample* addZone(VstSamplerPatch* patch, int32_t keyLow, int32_t keyHigh, int32_t velLow = 0, int32_t velHigh = 127)
    {
        VstSample* zone = pool.newSample(patch);
        zone->keyLow = keyLow;
        zone->keyHigh = keyHigh;
        zone->velocityLow = velLow;
        zone->velocityHigh = velHigh;
        zone->position = patch->getSampleCount();
        patch->addSample(zone);
        return zone;
    }

    // Declared before the pool, which receives its address: members are built in this order and
    // destroyed in reverse, so the pool never outlasts its host.
    ModelTestHost host;
    ModelTestPool pool { &host };
    VstSamplerPatch* root = nullptr;
};

using PatchTree = PatchTreeFixture;

} // namespace

TEST_F(PatchTree, TheTreeHoldsAtMost2048ZonesAnd128Children)
{
    VstSamplerPatch* program = root->getChild(0);
    for (int i = 0; i < VstSamplerPatch::kMaxZones; ++i)
        addZone(program, 60, 60);
    EXPECT_EQ(program->getSampleCount(), 2048);
    // The full patch refuses the zone without an error, so it still belongs to the caller, who has
    // to return it to the pool.
    VstSample* extra = pool.newSample(program);
    program->addSample(extra);
    EXPECT_EQ(program->getSampleCount(), 2048);
    EXPECT_EQ(program->indexOfSample(extra), -1);
    pool.deleteSample(extra);
    EXPECT_EQ(root->newFolder(), nullptr) << "a 129th program";
    for (int i = 0; i < 128; ++i)
        ASSERT_NE(program->newFolder(), nullptr);
    EXPECT_EQ(program->newFolder(), nullptr);
    EXPECT_EQ(program->getChild(-1), nullptr);
    EXPECT_EQ(program->getChild(128), nullptr);
    EXPECT_EQ(program->indexOfChild(root), -1);
    EXPECT_EQ(program->getChildAfter(program->getChild(127)), nullptr);
    EXPECT_EQ(program->getChildAfter(program->getChild(0)), program->getChild(1));
    // New folders are named by their place, counted from 1. They also know the tree's root and
    // their program without being told, unlike the programs in the fixture, which are given the
    // root by hand.
    EXPECT_STREQ(program->getChild(4)->name(), "Folder 5");
    EXPECT_EQ(program->getChild(4)->getTreeRoot(), root);
    EXPECT_EQ(program->getChild(4)->getProgramPatch(), program);
    // Removing a program from the root changes nothing, because the 128 slots are fixed.
    root->removeChild(program);
    EXPECT_EQ(root->getChildCount(), 128) << "programs never leave the root";
}

// Most programs of a bank hold no zone: they answer none, sort and walk
// without one, and take zones as any other.
TEST_F(PatchTree, AProgramWithoutZonesAnswersNoneSortsAndTakesZones)
{
    VstSamplerPatch* program = root->getChild(5);
    EXPECT_EQ(program->getSampleCount(), 0);
    EXPECT_EQ(program->getSample(0), nullptr);
    EXPECT_EQ(program->getFirstSample(true), nullptr);
    program->sortByPitch();
    program->sortByName();
    EXPECT_EQ(program->getSampleCount(), 0);
    // The higher zone is added first, so the order checked below can come only from the sort.
    VstSample* high = addZone(program, 70, 80);
    VstSample* low = addZone(program, 10, 20);
    program->sortByPitch();
    ASSERT_EQ(program->getSampleCount(), 2);
    EXPECT_EQ(program->getSample(0), low);
    EXPECT_EQ(program->getSample(1), high);
    EXPECT_EQ(root->getChild(6)->getSample(0), nullptr);
}

// Order and position must always agree. Moving c to the front gives c, a, b, so a gets position 1;
// moving it back gives a, b, c, and removing a closes the gap with b at 0 and c at 1.
TEST_F(PatchTree, ZonesKeepPositionOrder)
{
    VstSamplerPatch* program = root->getChild(0);
    VstSample* a = addZone(program, 1, 1);
    VstSample* b = addZone(program, 2, 2);
    VstSample* c = addZone(program, 3, 3);
    program->moveSampleToFront(c);
    EXPECT_EQ(program->getSample(0), c);
    EXPECT_EQ(program->getSample(1), a);
    EXPECT_EQ(a->position, 1);
    program->moveSampleToBack(c);
    EXPECT_EQ(program->getSample(2), c);
    // Forgets calls recorded during the set-up and the moves, so the one entry checked below
    // belongs to the removal.
    host.dropped.clear();
    program->removeSample(a, true);
    ASSERT_EQ(host.dropped.size(), 1u) << "the key maps go before the zone";
    EXPECT_EQ(host.dropped[0], program);
    EXPECT_EQ(program->getSample(0), b);
    EXPECT_EQ(b->position, 0);
    EXPECT_EQ(c->position, 1);
    // The removal also took the zone out of the pool, so a must not be used after it.
    EXPECT_EQ(pool.getZoneCount(), 2);
}

// The zone table is taken in pieces as zones come: inserting at the front,
// sorting and removing move zones across the pieces' ends.
TEST_F(PatchTree, ZonesMoveAcrossTheTablesPiecesInOrder)
{
    VstSamplerPatch* program = root->getChild(0);
    constexpr int kCount = 200;
    std::vector<VstSample*> made;
    for (int i = 0; i < kCount; ++i) {
        VstSample* zone = pool.newSample(program);
        // 200 zones over 128 keys give keys 0 to 71 twice. The velocity is the running number, so
        // equal keys still have one right order: key 0 appears with 0 and with 128.
        zone->keyLow = zone->keyHigh = i % 128;
        zone->velocityLow = i;
        zone->position = 0; // each goes in front of the ones before
        program->addSample(zone);
        made.push_back(zone);
    }
    ASSERT_EQ(program->getSampleCount(), kCount);
    for (int i = 0; i < kCount; ++i) {
        // Since each zone went in front, the order is reversed: index 0 holds the zone made last,
        // number 199, and index 199 the first.
        ASSERT_EQ(program->getSample(i), made[size_t(kCount - 1 - i)]) << i;
        ASSERT_EQ(program->getSample(i)->position, i);
    }
    // An index past the last zone gives null, both right behind it and at the far end of the
    // permitted range.
    EXPECT_EQ(program->getSample(kCount), nullptr);
    EXPECT_EQ(program->getSample(VstSamplerPatch::kMaxZones - 1), nullptr);

    program->sortByPitch();
    for (int i = 1; i < kCount; ++i) {
        const VstSample* a = program->getSample(i - 1);
        const VstSample* b = program->getSample(i);
        ASSERT_TRUE(a->keyLow < b->keyLow || (a->keyLow == b->keyLow && a->velocityLow < b->velocityLow)) << i;
    }

    // Taken before the removal so that the shift can be checked: the zone at 1 has to arrive at 0
    // and the last one at 198 instead of 199.
    VstSample* second = program->getSample(1);
    VstSample* last = program->getSample(kCount - 1);
    program->removeSample(program->getSample(0), true);
    ASSERT_EQ(program->getSampleCount(), kCount - 1);
    EXPECT_EQ(program->getSample(0), second);
    EXPECT_EQ(program->getSample(kCount - 2), last);
    EXPECT_EQ(last->position, kCount - 2);
    EXPECT_EQ(program->getSample(kCount - 1), nullptr);
}

// The tree is program { first { deep { a }, b }, second { c, d }, an empty folder, own }. Own was
// added first but comes last, because a patch's folders are finished before its own zones.
TEST_F(PatchTree, TheZoneWalkGoesChildrenFirstThenOwnZones)
{
    VstSamplerPatch* program = root->getChild(2);
    VstSample* own = addZone(program, 1, 1);
    VstSamplerPatch* first = program->newFolder();
    VstSamplerPatch* second = program->newFolder();
    VstSamplerPatch* deep = first->newFolder();
    VstSample* a = addZone(deep, 2, 2);
    VstSample* b = addZone(first, 3, 3);
    VstSample* c = addZone(second, 4, 4);
    VstSample* d = addZone(second, 5, 5);
    program->newFolder(); // empty
    std::vector<VstSample*> order;
    VstPatchSampleIterator walk(program);
    while (VstSample* zone = walk.next())
        order.push_back(zone);
    EXPECT_EQ(order, (std::vector<VstSample*> { a, b, c, d, own }));
    // getSampleAt counts along the same walk, so index 4 is own. getFirstSample(false) gives own
    // directly, although the walk starts with a.
    EXPECT_EQ(program->getSampleAt(0), a);
    EXPECT_EQ(program->getSampleAt(4), own);
    EXPECT_EQ(program->getSampleAt(5), nullptr);
    EXPECT_EQ(program->getTotalSampleCount(), 5);
    EXPECT_EQ(program->getFirstSample(false), own);
}

TEST_F(PatchTree, KeyLookupNeverWritesPastTheCallersCapacity)
{
    VstSamplerPatch* program = root->getChild(0);
    for (int i = 0; i < 6; ++i)
        addZone(program, 60, 64);
    addZone(program, 70, 72);
    VstSample* out[8] = {};
    int32_t count = 0;
    // Six zones cover key 62 but there is room for four. The count stops at 4 and the zone that no
    // longer fitted is returned, which tells the caller that there were more.
    VstSample* over = program->findSamplesForKey(62, count, out, 4, true);
    EXPECT_EQ(count, 4);
    EXPECT_NE(over, nullptr) << "the first zone that found the array full";
    // The array has eight places, so a write beyond the stated four would show here without
    // leaving the array.
    EXPECT_EQ(out[4], nullptr);
    count = 0;
    // With no array the matching zone itself is returned and counted. It is index 6, the one added
    // after the six on keys 60 to 64.
    EXPECT_EQ(program->findSamplesForKey(71, count, nullptr, 0, false), program->getSample(6));
    EXPECT_EQ(count, 1);
    count = 0;
    EXPECT_EQ(program->findSamplesForKey(10, count, out, 4, true), nullptr);
    EXPECT_EQ(count, 0);
}

// The rectangle covers keys 55 to 60 and velocities 10 to 100. One zone sits exactly on its upper
// corner and another only touches its lower one, at key 55 and velocity 10; both count as hit.
TEST_F(PatchTree, SelectionsIncludeBothEndsOfTheRectangle)
{
    VstSamplerPatch* program = root->getChild(0);
    VstSample* inside = addZone(program, 60, 60, 100, 100);
    VstSample* edge = addZone(program, 50, 55, 0, 10);
    VstSample* outside = addZone(program, 70, 80);
    VstSamplerPatch* hidden = program->newFolder();
    VstSample* hiddenZone = addZone(hidden, 60, 60);
    hidden->setHidden(true, false);
    program->selectSamplesInRange(55, 60, 10, 100, true);
    EXPECT_TRUE(inside->isSelected());
    EXPECT_TRUE(edge->isSelected());
    EXPECT_FALSE(outside->isSelected());
    EXPECT_FALSE(hiddenZone->isSelected()) << "hidden folders are skipped";
    // One notice came for each of the two zones selected; the zones left out sent none.
    EXPECT_EQ(std::count(host.notices.begin(), host.notices.end(), IVstSamplerHost::kNoticeSelectionChanged), 2);
    // Replaces the selection, whereas selectSamplesInRange above was asked to add to what was
    // there.
    program->setSelectionToRange(70, 80, 0, 127, true);
    EXPECT_FALSE(inside->isSelected());
    EXPECT_TRUE(outside->isSelected());
    EXPECT_EQ(program->getSelectedCount(), 1);
    program->invertSelection();
    // The three are inside, edge and the zone in the hidden folder: inverting reaches hidden
    // folders, though selecting by range does not.
    EXPECT_EQ(program->getSelectedCount(), 3);
    // The result says whether anything was selected, so the second call in a row answers false.
    EXPECT_TRUE(program->deselectAll());
    EXPECT_FALSE(program->deselectAll());
    program->selectAll();
    EXPECT_TRUE(hidden->isMarked() == false) << "hidden folders are not marked";
    // selectAll passed over the hidden folder, so its zone is not selected and survives the
    // deletion.
    program->deleteSelection(true);
    EXPECT_EQ(program->getSampleCount(), 0);
    EXPECT_EQ(hidden->getSampleCount(), 1);
}

TEST_F(PatchTree, NamesAndClearingFollowTheProgramSlots)
{
    VstSamplerPatch* fifth = root->getChild(4);
    fifth->setName(std::string(100, 'x').c_str());
    // Names hold at most 63 characters, and a longer one is cut without an error.
    EXPECT_EQ(std::string(fifth->name()), std::string(63, 'x'));
    addZone(fifth, 1, 2);
    fifth->newFolder();
    fifth->clearPatch(false);
    EXPECT_EQ(fifth->getSampleCount(), 0);
    EXPECT_EQ(fifth->getChildCount(), 0);
    // Clearing restores the name from the program's slot: index 4 becomes "Program 5" again. A
    // patch without a parent has no slot and gets "Default".
    EXPECT_STREQ(fifth->name(), "Program 5");
    EXPECT_FALSE(host.changed.empty());
    VstSamplerPatch detached(&host, &pool, nullptr, "Loose");
    detached.clearPatch(false);
    EXPECT_STREQ(detached.name(), "Default");
}

// Soloing an audible zone mutes the others. Soloing a muted one lifts every mute instead, so a
// second call does not move the solo to a.
TEST_F(PatchTree, SoloAndMute)
{
    VstSamplerPatch* program = root->getChild(0);
    VstSample* a = addZone(program, 1, 1);
    VstSample* b = addZone(program, 2, 2);
    VstSample* c = addZone(program, 3, 3);
    program->soloSample(b);
    EXPECT_TRUE(a->isMuted());
    EXPECT_FALSE(b->isMuted());
    EXPECT_TRUE(c->isMuted());
    program->soloSample(a); // a is muted: everything is unmuted
    EXPECT_FALSE(a->isMuted());
    EXPECT_FALSE(c->isMuted());
    EXPECT_FALSE(program->isAnyMuted());
    b->setSelected(true);
    // The second argument limits the change to selected zones, so only b is muted.
    program->setMuted(true, true);
    EXPECT_TRUE(b->isMuted());
    EXPECT_FALSE(a->isMuted());
}

// The first part of a path names the patch that is asked, and the rest leads down from it.
// "Organ/Strings" therefore fails on Piano although Piano has a Strings folder.
TEST_F(PatchTree, PathsFindFoldersByName)
{
    VstSamplerPatch* piano = root->getChild(0);
    piano->setName("Piano");
    VstSamplerPatch* strings = piano->newFolder();
    strings->setName("Strings");
    VstPath path;
    path.setText("Piano/Strings");
    EXPECT_EQ(piano->findPatchByPath(path), strings);
    path.setText("Organ/Strings");
    EXPECT_EQ(piano->findPatchByPath(path), nullptr);
    VstSamplerPatch* other = root->getChild(1);
    other->setName("Default");
    VstSamplerPatch* otherStrings = other->newFolder();
    otherStrings->setName("Strings");
    // The path is still "Organ/Strings": a program called "Default" accepts any first name, so
    // only the part after it has to match.
    EXPECT_EQ(other->findPatchByPath(path), otherStrings);
    VstPath names;
    strings->getPathNames(names);
    // The root's name is left out and a slash closes the path. The root finds the folder again
    // from exactly this text.
    EXPECT_STREQ(names.getCString(), "Piano/Strings/");
    EXPECT_EQ(root->findPatchByPath(names), strings);
}

TEST_F(PatchTree, ProgramValuesAndFlagsLiveWhereTheTreeSays)
{
    VstSamplerPatch* program = root->getChild(0);
    VstSamplerPatch* folder = program->newFolder();
    // The value is kept once, in the program: setting it on a folder changes the program, and the
    // folder reads it back from there.
    folder->setProgramValue(7);
    EXPECT_EQ(program->programValue, 7);
    EXPECT_EQ(folder->getProgramValue(), 7);
    folder->newFolder();
    // The second argument carries the change down the tree. With true it reaches a folder two
    // levels below; with false, as for the flag below, it stays on the patch itself.
    program->setHidden(true, true);
    EXPECT_TRUE(folder->getChild(0)->isHidden());
    program->setFolderFlag2(true, false);
    EXPECT_TRUE(program->isFolderFlag2());
    EXPECT_FALSE(folder->isFolderFlag2());
    VstSample* zone = addZone(folder, 1, 1);
    program->setAlwaysInRam(true);
    EXPECT_TRUE(zone->state & VstSample::kStateWholeSample);
    // A zone added after the call gets the state bit too, so the setting is remembered and not
    // just applied to the zones present.
    VstSample* later = addZone(folder, 2, 2);
    EXPECT_TRUE(later->state & VstSample::kStateWholeSample);
    // There are 16 voice groups, 0 to 15, and an index beyond them gives null. An untouched group
    // has limit 16 and mode 1.
    EXPECT_EQ(program->getVoiceGroup(16), nullptr);
    EXPECT_EQ(program->getVoiceGroup(15)->getLimit(), 16);
    EXPECT_EQ(program->getVoiceGroup(15)->getMode(), 1);
}

TEST_F(PatchTree, CreateFolderPerSampleMovesSelectedZones)
{
    VstSamplerPatch* program = root->getChild(0);
    VstSample* a = addZone(program, 1, 1);
    VstSample* b = addZone(program, 2, 2);
    a->setName("Kick");
    b->setName("Snare");
    a->setSelected(true);
    b->setSelected(true);
    program->createFolderPerSample();
    EXPECT_EQ(program->getSampleCount(), 0);
    ASSERT_EQ(program->getChildCount(), 2);
    // The folders come out in reverse, b's first and a's second. The zones are moved and not
    // copied: the same a is in its folder and names it as its patch.
    EXPECT_STREQ(program->getChild(0)->name(), "Snare");
    EXPECT_EQ(program->getChild(1)->getSample(0), a);
    EXPECT_EQ(a->getPatch(), program->getChild(1));
}

TEST_F(PatchTree, QuickControlsFollowTheFoldersTheyName)
{
    VstSamplerPatch* piano = root->getChild(0);
    piano->setName("Piano");
    VstSamplerPatch* strings = piano->newFolder();
    strings->setName("Strings");
    VsUserParamSet* controls = piano->getQuickControls(true);
    controls->setPath(0, "Piano/Strings/");
    // setPath stores the text, and binding resolves it to a folder. From then on the control
    // follows the folder, so a rename rewrites the stored path.
    piano->bindQuickControls();
    EXPECT_EQ(controls->getControl(0).program, strings);
    strings->setName("Violins");
    EXPECT_STREQ(controls->getControl(0).path, "Piano/Violins/");
    // Removing the folders must also clear the control's pointer, or it would point to a patch
    // that is gone.
    piano->removeAllChildren(false);
    EXPECT_EQ(controls->getControl(0).program, nullptr) << "a folder that went is let go";
}

TEST_F(PatchTree, ProgramFileCategoriesGoThroughTheExchangeSeam)
{
    VstPath path("/x/a.fxp");
    int16_t category[2] = { 0, 0 };
    EXPECT_FALSE(VstSamplerPatch::accessProgramFileCategory(path, category, false));
    VstSamplerPatch::setCategoryAccess([](const VstPath&, int16_t c[2], bool write) {
        if (!write) c[0] = 5;
        return true;
    });
    EXPECT_TRUE(VstSamplerPatch::accessProgramFileCategory(path, category, false));
    EXPECT_EQ(category[0], 5);
    // The callback is static and outlasts the test. Left in place, it would answer 5 in the next
    // test, which expects the pair from its file.
    VstSamplerPatch::setCategoryAccess(nullptr);
}

TEST(ProgramFileCategory, TheBigEndianPairAfterTheChunkHeaderReadsAndWritesInPlace)
{
    // "CcnK", size, "FPCh", version, id, program version, count, 28-byte name,
    // chunk size at 56, then the chunk: its tag and the pair 40 bytes in.
    std::vector<uint8_t> bytes(60 + 48, 0);
    // Copies exactly four bytes, so the tag's terminator does not overwrite the byte after it.
    auto put = [&](size_t at, const char* tag) { std::copy(tag, tag + 4, bytes.begin() + std::ptrdiff_t(at)); };
    put(0, "CcnK");
    put(8, "FPCh");
    // The chunk size is a big-endian number in bytes 56 to 59, so 48 goes into the last of them.
    bytes[59] = 48;
    put(60, "BrPa");
    // The pair lies 40 bytes into the chunk that starts at 60. Bytes 01 02 read as 0x0102, and FF
    // FE as 0xFFFE, which is -2 in 16 signed bits.
    bytes[100] = 0x01;
    bytes[101] = 0x02;
    bytes[102] = 0xFF;
    bytes[103] = 0xFE;
    char name[] = "/tmp/program-category-test-XXXXXX";
    // mkstemp fills in the name and opens the file; the descriptor is closed before the file is
    // accessed by its path.
    const int fd = mkstemp(name);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, bytes.data(), bytes.size()), ssize_t(bytes.size()));
    close(fd);
    const VstPath path(name);
    int16_t pair[2] = { 0, 0 };
    ASSERT_TRUE(VstSamplerPatch::accessProgramFileCategory(path, pair, false));
    EXPECT_EQ(pair[0], 0x0102);
    EXPECT_EQ(pair[1], -2);
    // Negative and positive extremes show the byte order on writing: -32768 becomes 80 00 and
    // 0x7F01 becomes 7F 01.
    int16_t fresh[2] = { -32768, 0x7F01 };
    ASSERT_TRUE(VstSamplerPatch::accessProgramFileCategory(path, fresh, true));
    std::ifstream in(name, std::ios::binary);
    std::vector<uint8_t> after((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The contents are already in memory, so the file can go before the comparison and is not left
    // behind if that fails.
    unlink(name);
    std::vector<uint8_t> expected = bytes;
    expected[100] = 0x80;
    expected[101] = 0x00;
    expected[102] = 0x7F;
    expected[103] = 0x01;
    // Comparing the whole file shows that only the four bytes changed and that its length stayed
    // the same.
    EXPECT_EQ(after, expected);
}
