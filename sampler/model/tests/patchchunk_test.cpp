/*
 * Writes VstSamplerPatch trees into memory streams as binary chunks, reads the bytes back into
 * other patches, and compares the resulting state or the rewritten bytes. Several tests edit a
 * big-endian chunk at fixed byte offsets first, so they depend on the header's exact layout and on
 * the outer size being brought up to date after an edit. The fixture supplies one host, one pool
 * and a root with three programs, which the tests use as source, target and spare. Objects after
 * the 2048-byte header are found by walking from one tag and size to the next.
 */
#include "sampler/files/vstpath.h"
#include "sampler/model/tests/model_testsupport.h"
#include "sampler/voicedata/alternate.h"
#include "sampler/voicedata/voicegroup.h"
#include "sampler/voicedata/vseffect.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Decodes by position, so it fits chunks written with big set to true. The bytes 00 00 10 20 give
// 4128. There is no bounds check: at + 3 must lie inside b.
uint32_t patchChunkBe32(const std::vector<uint8_t>& b, size_t at)
{
    // The three high bytes are widened before the shift; a promoted int would overflow for a top
    // byte of 0x80 or more.
    return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3];
}

void patchChunkPutBe32(std::vector<uint8_t>& b, size_t at, uint32_t v)
{
    // Shifts run 24, 16, 8, 0, so 130 is stored as 00 00 00 82. A bad offset throws through at()
    // instead of writing outside the vector.
    for (int i = 0; i < 4; ++i)
        b.at(at + size_t(i)) = uint8_t(v >> (24 - 8 * i));
}

struct PatchChunkFixture : ::testing::Test
{
    PatchChunkFixture()
    {
        // host and pool are already constructed when this body runs, because they are members. The
        // root is made known to both before the programs are created under it.
        root = new VstSamplerPatch(&host, &pool, nullptr, "ROOT PATCH");
        host.root = root;
        pool.setRootPatch(root);
        for (int i = 1; i <= 3; ++i) {
            VstSamplerPatch* program = root->newFolder();
            program->setTreeRoot(root);
            program->setName(("Program " + std::to_string(i)).c_str());
        }
    }
    // The body of a destructor runs before members are destroyed, so the pool and host still exist
    // while the tree is released.
    ~PatchChunkFixture() override { root->release(); }

    std::vector<uint8_t> chunkOf(VstSamplerPatch& patch, bool big)
    {
        VstMemoryStream s;
        // The byte order has to be chosen before the write, since it decides how each number is
        // laid out.
        s.setBigEndian(big);
        EXPECT_TRUE(patch.write(s));
        return modelStreamBytes(s);
    }
    // Gives back just the result of the read. Tests that also check the final position or byte
    // order build their own stream.
    bool readInto(VstSamplerPatch& patch, const std::vector<uint8_t>& bytes, bool big)
    {
        VstMemoryStream s(static_cast<const void*>(bytes.data()), int64_t(bytes.size()));
        s.setBigEndian(big);
        return patch.read(s);
    }
    VstSample* addZone(VstSamplerPatch* patch, int32_t key, const char* name)
    {
        VstSample* zone = pool.newSample(patch);
        zone->setKeyRange(key, key + 2);
        zone->setName(name);
        VstPath path((std::string("/lib/") + name + ".wav").c_str());
        zone->setSamplePath(&path);
        // Taken before addSample, so the first zone of a patch gets 0 and the second gets 1.
        zone->position = patch->getSampleCount();
        patch->addSample(zone);
        return zone;
    }
    // A program with zones, nested folders and program-level objects.
    void fill(VstSamplerPatch* program)
    {
        // The tree becomes: program with a and b, its folder Strings with c, and inside that an
        // unnamed hidden folder with d. A second, empty folder is marked. That makes four zones in
        // total but two direct children.
        addZone(program, 10, "a");
        addZone(program, 20, "b");
        VstSamplerPatch* f1 = program->newFolder();
        f1->setName("Strings");
        addZone(f1, 30, "c");
        VstSamplerPatch* f2 = f1->newFolder();
        addZone(f2, 40, "d");
        f2->setHidden(true, false);
        program->newFolder()->setMarked(true);
        // These settings should differ from a fresh patch, so a field lost in the round trip shows
        // up. A fresh gain is 1.0, for example, and here it becomes 0.5.
        program->getVoiceGroup(3)->setLimit(5);
        program->getVoiceGroup(4)->setMode(0);
        // Passing true asks for the object to be made when absent; the checks later pass false, so
        // they can't create what they look for.
        program->getAlternate(true)->addStep("one", 1);
        program->programGain = 0.5f;
        program->setProgramValue(9);
        program->category = 3;
        program->subCategory = 4;
        program->curveRecords[5][2] = 0.125;
        program->editedLoopKind = 1;
        program->getProgramEffects(true)->setSendLevel(2, 0.5f);
    }

    ModelTestHost host;
    ModelTestPool pool { &host };
    VstSamplerPatch* root = nullptr;
};

using PatchChunk = PatchChunkFixture;

} // namespace

TEST_F(PatchChunk, AnEmptyPatchWritesHeaderTrailerSlotsControlsAndGain)
{
    VstSamplerPatch patch(&host, &pool, nullptr, "Empty");
    const std::vector<uint8_t> b = chunkOf(patch, true);
    // 2048 + 68 is 2116, which covers the fixed offsets read below, up to 2115.
    ASSERT_GT(b.size(), 2048u + 68u);
    EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "BrPa");
    // The size field leaves out the tag and itself, 8 bytes together.
    EXPECT_EQ(patchChunkBe32(b, 4), b.size() - 8);
    EXPECT_EQ(patchChunkBe32(b, 8), 4128u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[368])), "Empty");
    EXPECT_EQ(b[436], 0xFF);
    // Stops at the first nonzero byte and prints its offset, instead of reporting each one.
    for (size_t i = 437; i < 2048; ++i)
        ASSERT_EQ(b[i], 0) << i;
    // With no zones and no children, the data that normally follows them starts right at the end
    // of the header.
    EXPECT_EQ(b[2048], 0);
    EXPECT_EQ(b[2049], 0);
    EXPECT_EQ(patchChunkBe32(b, 2050), 1u) << "group mode 1";
    EXPECT_EQ(b[2114], 0);
    EXPECT_EQ(b[2115], 0) << "no alternation";
    // Each tagged block is passed by adding its payload size plus 8, so the walk needs no
    // knowledge of the contents. The assertion in the loop keeps the tag and size reads inside the
    // buffer.
    size_t at = 2116;
    for (const char* tag : { "VsFx", "VsFx", "VsQC" }) {
        ASSERT_LE(at + 8, b.size());
        EXPECT_EQ(std::string(b.begin() + long(at), b.begin() + long(at) + 4), tag);
        at += 8 + patchChunkBe32(b, at + 4);
    }
    // Exactly one 32-bit value must remain after the last block, so extra or missing output fails
    // here.
    ASSERT_EQ(at + 4, b.size());
    float gain;
    const uint32_t bits = patchChunkBe32(b, at);
    // Copies the bit pattern into the float; a numeric conversion would change the value.
    std::memcpy(&gain, &bits, 4);
    EXPECT_EQ(gain, 1.0f);
}

TEST_F(PatchChunk, APatchWithFoldersAndZonesRoundTripsByteIdentical)
{
    VstSamplerPatch* program = root->getChild(0);
    fill(program);
    const std::vector<uint8_t> first = chunkOf(*program, true);
    // Offset 44 holds the program value: 9 here, but 0 when a folder inside the program is
    // written, as the last check shows.
    EXPECT_EQ(patchChunkBe32(first, 44), 9u) << "a program stores its value";
    VstSamplerPatch* target = root->getChild(1);
    ASSERT_TRUE(readInto(*target, first, true));
    EXPECT_EQ(target->getTotalSampleCount(), 4);
    ASSERT_EQ(target->getChildCount(), 2);
    EXPECT_STREQ(target->getChild(0)->name(), "Strings");
    EXPECT_TRUE(target->getChild(0)->getChild(0)->isHidden());
    EXPECT_TRUE(target->getChild(1)->isMarked());
    EXPECT_EQ(target->getVoiceGroup(3)->getLimit(), 5);
    EXPECT_EQ(target->getVoiceGroup(4)->getMode(), 0);
    ASSERT_NE(target->getAlternate(false), nullptr);
    EXPECT_EQ(target->getAlternate(false)->getCount(), 1);
    // Exact comparison is fine, as 0.5 and 0.125 have exact binary forms.
    EXPECT_EQ(target->programGain, 0.5f);
    EXPECT_EQ(target->programValue, 9);
    EXPECT_EQ(target->curveRecords[5][2], 0.125);
    EXPECT_EQ(target->getProgramEffects(false)->getSendLevel(2), 0.5f);
    EXPECT_STREQ(target->getChild(0)->getSample(0)->name, "c");
    // The read must also rebuild the links: a zone points to its new folder, and the folder to the
    // target's root.
    EXPECT_EQ(target->getChild(0)->getSample(0)->getPatch(), target->getChild(0));
    EXPECT_EQ(target->getChild(0)->getTreeRoot(), root);
    VstSamplerPatch* third = root->getChild(2);
    ASSERT_TRUE(readInto(*third, chunkOf(*target, true), true));
    // Writing the target again and matching the first bytes covers fields that have no check of
    // their own above.
    std::vector<uint8_t> again = chunkOf(*target, true);
    EXPECT_EQ(again, first);
    const std::vector<uint8_t> folder = chunkOf(*program->getChild(0), true);
    EXPECT_EQ(patchChunkBe32(folder, 44), 0u) << "a folder stores no program value";
}

TEST_F(PatchChunk, AChunkInTheOtherByteOrderReadsToTheSameTree)
{
    VstSamplerPatch* program = root->getChild(0);
    fill(program);
    const std::vector<uint8_t> little = chunkOf(*program, false);
    VstSamplerPatch* target = root->getChild(1);
    VstMemoryStream s(static_cast<const void*>(little.data()), int64_t(little.size()));
    // Deliberately the opposite of how the chunk was written. The read has to notice this from the
    // data and switch the stream, which the flag check confirms.
    s.setBigEndian(true);
    ASSERT_TRUE(target->read(s));
    EXPECT_FALSE(s.isBigEndian()) << "the stream follows the chunk";
    EXPECT_EQ(target->getTotalSampleCount(), 4);
    EXPECT_EQ(chunkOf(*target, false), little);
    EXPECT_EQ(chunkOf(*target, true), chunkOf(*program, true));
}

TEST_F(PatchChunk, ChildrenBeyond128AreReadAndDropped)
{
    VstSamplerPatch source(&host, &pool, nullptr, "Many");
    for (int i = 0; i < 128; ++i)
        source.newFolder();
    // Gives the 128th child a zone, so it can be told apart from the copies of the empty first
    // child.
    addZone(source.getChild(127), 5, "z");
    source.programGain = 0.25f;
    std::vector<uint8_t> b = chunkOf(source, true);
    // Two more copies of the first child's chunk after the 128th.
    const size_t firstChild = 2048;
    const size_t childSize = 8 + patchChunkBe32(b, firstChild + 4);
    size_t end = firstChild;
    // Starts at 2048 and steps over 128 whole chunks, leaving end just behind the last child.
    for (int i = 0; i < 128; ++i)
        end += 8 + patchChunkBe32(b, end + 4);
    std::vector<uint8_t> extra(b.begin() + long(firstChild), b.begin() + long(firstChild + childSize));
    // The bytes come from a separate vector, and the position is computed anew for each insert
    // because growing b may invalidate its iterators.
    b.insert(b.begin() + long(end), extra.begin(), extra.end());
    b.insert(b.begin() + long(end), extra.begin(), extra.end());
    // Offset 20 is the child count, raised from 128 to 130 to match the inserted chunks.
    patchChunkPutBe32(b, 20, 130);
    // Has to come after the inserts, because it uses the final length.
    patchChunkPutBe32(b, 4, uint32_t(b.size() - 8));
    VstSamplerPatch target(&host, &pool, nullptr, "Target");
    ASSERT_TRUE(readInto(target, b, true));
    EXPECT_EQ(target.getChildCount(), 128);
    EXPECT_EQ(target.getChild(127)->getSampleCount(), 1);
    EXPECT_EQ(target.programGain, 0.25f) << "the fields after the children stay aligned";
}

TEST_F(PatchChunk, ZonesBeyond2048AreReadAndDropped)
{
    VstSamplerPatch source(&host, &pool, nullptr, "Full");
    // Keys cycle through 0 to 119, so the highest range is 119 to 121 and stays within MIDI keys.
    for (int i = 0; i < VstSamplerPatch::kMaxZones; ++i)
        addZone(&source, i % 120, "z");
    source.programGain = 0.5f;
    std::vector<uint8_t> b = chunkOf(source, true);
    // Two more copies of the first zone's chunk after the 2048th.
    const size_t firstZone = 2048;
    const size_t zoneSize = 8 + patchChunkBe32(b, firstZone + 4);
    size_t end = firstZone;
    for (int i = 0; i < VstSamplerPatch::kMaxZones; ++i)
        end += 8 + patchChunkBe32(b, end + 4);
    std::vector<uint8_t> extra(b.begin() + long(firstZone), b.begin() + long(firstZone + zoneSize));
    b.insert(b.begin() + long(end), extra.begin(), extra.end());
    b.insert(b.begin() + long(end), extra.begin(), extra.end());
    // Offset 16 is the zone count; it must agree with the two copies just inserted.
    patchChunkPutBe32(b, 16, uint32_t(VstSamplerPatch::kMaxZones + 2));
    patchChunkPutBe32(b, 4, uint32_t(b.size() - 8));
    // Counted after the source is filled, so the difference below is due to the target alone.
    // Dropped zones left in the pool would make it two too high.
    const int32_t zonesBefore = pool.getZoneCount();
    VstSamplerPatch target(&host, &pool, nullptr, "Target");
    ASSERT_TRUE(readInto(target, b, true));
    EXPECT_EQ(target.getSampleCount(), VstSamplerPatch::kMaxZones);
    EXPECT_EQ(target.programGain, 0.5f) << "the fields after the zones stay aligned";
    EXPECT_EQ(pool.getZoneCount(), zonesBefore + VstSamplerPatch::kMaxZones) << "the dropped zones are gone";
}

TEST_F(PatchChunk, HeaderFieldsAreReadWithTheirLimits)
{
    VstSamplerPatch source(&host, &pool, nullptr, "Limits");
    std::vector<uint8_t> b = chunkOf(source, true);
    // The limits are 32-bit values from offset 304, so group 2 sits at 312. The stored 500 is read
    // as 128.
    patchChunkPutBe32(b, 304 + 4 * 2, 500); // group 2's limit
    // Fills the whole 64-byte name field and leaves no terminator; the read keeps 63 characters.
    // An all-zero field gives the name Default instead.
    std::memset(&b[368], 'N', 64);
    VstSamplerPatch target(&host, &pool, nullptr, "Target");
    ASSERT_TRUE(readInto(target, b, true));
    EXPECT_EQ(target.getVoiceGroup(2)->getLimit(), 128);
    EXPECT_EQ(std::string(target.name()), std::string(63, 'N'));
    std::memset(&b[368], 0, 64);
    ASSERT_TRUE(readInto(target, b, true));
    EXPECT_STREQ(target.name(), "Default");
    std::vector<uint8_t> old = b;
    // 4104 is refused, while the next test shows 4105 being accepted.
    patchChunkPutBe32(old, 8, 4104);
    EXPECT_FALSE(readInto(target, old, true));
    std::vector<uint8_t> wrong = b;
    wrong[0] = 'X';
    EXPECT_FALSE(readInto(target, wrong, true));
}

TEST_F(PatchChunk, OlderVersionsEndWhereTheirContentEnds)
{
    VstSamplerPatch source(&host, &pool, nullptr, "Old");
    source.getVoiceGroup(1)->setLimit(3);
    std::vector<uint8_t> b = chunkOf(source, true);
    // Version 4105: one ignored 32-bit value where the counts are, then the
    // chunk ends after its (no) children.
    std::vector<uint8_t> v4105(b.begin(), b.begin() + 2048);
    patchChunkPutBe32(v4105, 8, 4105);
    // Taken as a count, this value would send the read far past the data, so success shows it is
    // ignored.
    patchChunkPutBe32(v4105, 36, 0xDEADBEEF);
    patchChunkPutBe32(v4105, 4, 2048 - 8);
    // One byte beyond the declared chunk. Ending at 2048 proves that the read stops at the chunk's
    // end, not the stream's.
    v4105.push_back(0x77);
    VstSamplerPatch target(&host, &pool, nullptr, "Target");
    VstMemoryStream s(static_cast<const void*>(v4105.data()), int64_t(v4105.size()));
    s.setBigEndian(true);
    ASSERT_TRUE(target.read(s));
    EXPECT_EQ(target.getVoiceGroup(1)->getLimit(), 3) << "8 records and 16 groups";
    EXPECT_EQ(s.tell(), 2048);

    // Version 4111 program with a pitch-pattern block reads like one without.
    std::vector<uint8_t> v4111(b.begin(), b.begin() + 2048);
    patchChunkPutBe32(v4111, 8, 4111);
    // 24 bytes, so the chunk is 2072 bytes long and its size field holds 2064. The read must
    // consume the block and finish exactly at the end.
    const uint8_t block[] = { 0, 1, 0, 0, 0, 1, 0, 1, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16 };
    v4111.insert(v4111.end(), block, block + sizeof block);
    patchChunkPutBe32(v4111, 4, uint32_t(v4111.size() - 8));
    VstMemoryStream s2(static_cast<const void*>(v4111.data()), int64_t(v4111.size()));
    s2.setBigEndian(true);
    ASSERT_TRUE(target.read(s2));
    EXPECT_EQ(s2.tell(), int64_t(v4111.size()));

    // A later writer's extension after the gain is skipped.
    std::vector<uint8_t> longer = b;
    longer.insert(longer.end(), { 1, 2, 3, 4, 5 });
    // The size grows by the five extra bytes but not by the 0x99 added next, so the expected end
    // is one byte before the stream's end.
    patchChunkPutBe32(longer, 4, uint32_t(longer.size() - 8));
    longer.push_back(0x99);
    VstMemoryStream s3(static_cast<const void*>(longer.data()), int64_t(longer.size()));
    s3.setBigEndian(true);
    ASSERT_TRUE(target.read(s3));
    EXPECT_EQ(s3.tell(), int64_t(longer.size() - 1));
}

TEST_F(PatchChunk, CopiesAndClonesCarryTheTree)
{
    VstSamplerPatch* program = root->getChild(0);
    fill(program);
    // The clone has no parent, so nothing else releases it and the test does so itself below.
    VstSamplerPatch* copy = program->clone();
    EXPECT_EQ(copy->getParent(), nullptr);
    EXPECT_EQ(copy->getTotalSampleCount(), 4);
    // The host's copying flag must be down again once clone returns.
    EXPECT_FALSE(host.copying);
    EXPECT_EQ(chunkOf(*copy, true).size(), chunkOf(*program, true).size());
    copy->release();
    root->getChild(2)->copyFrom(*program);
    EXPECT_EQ(root->getChild(2)->getTotalSampleCount(), 4);
}
