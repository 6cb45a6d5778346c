/*
 * Checks the browser nodes that show what lies inside program and bank files, and the byte walk
 * beneath them. Most program files are made by filling a real sampler program from a small layout,
 * writing it with the sampler's own writer and wrapping the chunk as a preset; others come from
 * hand-built layouts that allow old versions and foreign tags. A node is then asked for its
 * sub-nodes, which are turned into short strings and compared. Listed nodes carry a reference that
 * the test must drop, and a node must outlive the sub-nodes it listed.
 */
#include "sampler/browser/vstfilenodes.h"

#include "browser_test_support.h"
#include "framework/base/cmlinkedlist.h"
#include "platform/dialogs/dialogs.h"
#include "sampler/browser/programfilewalk.h"
#include "sampler/files/vspatchcategory.h"
#include "sampler/files/vstmemorystream.h"
#include "sampler/files/vstpath.h"
#include "sampler/model/tests/model_testsupport.h"
#include "sampler/model/vstsample.h"
#include "sampler/model/vstsamplerpatch.h"

#include <gtest/gtest.h>

namespace {

using browsertest::TempTree;

// The layout of one program, nested to any depth. The vector of its own, still incomplete type is
// allowed since C++17.
struct RealProgram
{
    std::string name;
    std::vector<std::string> zones;
    std::vector<RealProgram> children;
    int16_t category = 0;
    int16_t subcategory = 0;
};

// Carries a layout over into a program, then does the same for each child in a new folder below
// it. Zones are added in layout order, yet the program keeps the newest first, so { "a", "b", "c"
// } is written as c, b, a.
void fillProgram(VstSamplerPatch* p, VstSamplesPool& pool, const RealProgram& layout)
{
    p->setName(layout.name.c_str());
    p->category = layout.category;
    p->subCategory = layout.subcategory;
    for (const std::string& z : layout.zones) {
        VstSample* zone = pool.newSample(p);
        p->addSample(zone);
        zone->setName(z.c_str());
        // Each zone gets a path made from its name, for example "/samples/a.wav" for "a". No such
        // file is needed, since only the name and path are stored here.
        VstPath where(("/samples/" + z + ".wav").c_str());
        zone->setSamplePath(&where);
    }
    for (const RealProgram& c : layout.children)
        fillProgram(p->newFolder(), pool, c);
}

// A program chunk written by the sampler's own writer.
std::string writtenChunk(const RealProgram& layout)
{
    ModelTestHost host;
    ModelTestPool pool(&host);
    auto* root = new VstSamplerPatch(&host, &pool, nullptr, "ROOT PATCH");
    // The host and the pool must both know the root before folders and zones are made below it.
    // The written program is a child of that root, not the root itself.
    host.root = root;
    pool.setRootPatch(root);
    VstSamplerPatch* program = root->newFolder();
    fillProgram(program, pool, layout);
    VstMemoryStream out;
    // Set before writing, because the chunk lengths in the file are big-endian; the truncation
    // test below decodes one of them by hand in that order.
    out.setBigEndian(true);
    EXPECT_TRUE(program->write(out));
    // The length is passed explicitly because the chunk is binary, and a constructor reading up to
    // the first zero byte would cut it short.
    std::string bytes(reinterpret_cast<const char*>(out.getData()), size_t(out.getSize()));
    // The programs are released while the host and pool they were built with still exist; those
    // two are destroyed when the function returns.
    root->release();
    return bytes;
}

// Turns each node into "class:name", and a zone into "class:name:index", for example
// "VstSampleNode:c:0". One comparison then covers the kind, order, name and zone index together.
std::vector<std::string> describe(CmContainer& nodes)
{
    std::vector<std::string> out;
    for (int32_t i = 0; i < nodes.getCount(); ++i) {
        BrowserNode* n = cmCast<BrowserNode>(nodes.at(i));
        std::string d = std::string(n->getClassName()) + ":" + n->getName();
        if (auto* zone = cmCast<VstSampleNode>(n))
            d += std::string(":") + std::to_string(zone->getZoneIndex());
        out.push_back(d);
    }
    return out;
}

// The lists hold plain pointers, so the reference that came with each node is dropped by hand
// before the list is emptied. Pointers taken from the list must not be used afterwards.
void releaseAll(CmContainer& nodes)
{
    for (int32_t i = 0; i < nodes.getCount(); ++i)
        nodes.at(i)->decRef();
    nodes.removeAll();
}

class FileNodesTest : public ::testing::Test
{
protected:
    // Writes the bytes into the temporary tree and opens a node on that file. The new path is
    // handed to the node and is not released here; the node itself belongs to the caller.
    VstProgramNode* programNode(const std::string& name, const std::string& bytes)
    {
        return new VstProgramNode(nullptr, new FNPath(tree.file(name, bytes).c_str(), FPath::kFile));
    }
    TempTree tree;
};

TEST_F(FileNodesTest, OurProgramListsItsZonesInChunkOrderAndItsSubPrograms)
{
    RealProgram pad { "Pad", { "a", "b", "c" }, { RealProgram { "Sub", { "s" }, {} } }, 3, 7 };
    VstProgramNode* node = programNode("pad.fxp", browsertest::programFileAround(writtenChunk(pad)));
    CmLinkedList listed;
    node->getSubNodes(listed);
    // The program keeps its newest zone first and writes its zones in that order.
    EXPECT_EQ(describe(listed), (std::vector<std::string> { "VstSampleNode:c:0", "VstSampleNode:b:1",
                                    "VstSampleNode:a:2", "VstPatchNode:Sub" }));
    ASSERT_EQ(listed.getCount(), 4);
    auto* sub = cmCast<VstPatchNode>(listed.at(3));
    EXPECT_STREQ(sub->getIconName(), "folderIcon1");
    CmLinkedList inner;
    sub->getSubNodes(inner);
    EXPECT_EQ(describe(inner), (std::vector<std::string> { "VstSampleNode:s:0" }));
    releaseAll(inner);

    // Each zone node's index names its zone in the loaded program.
    ModelTestHost host;
    ModelTestPool pool(&host);
    // Listing reads only the file's chunk, whereas this builds the real program. The zone nodes
    // listed earlier must then lead to the loaded zones, index 0 to the first in the program's own
    // order.
    VstSamplerPatch* loaded = node->getLoadedProgram(&host, &pool);
    ASSERT_NE(loaded, nullptr);
    char name[80] = {};
    for (int32_t i = 0; i < 3; ++i) {
        VstSample* zone = cmCast<VstSampleNode>(listed.at(i))->getZone();
        ASSERT_NE(zone, nullptr);
        EXPECT_EQ(zone, loaded->zones[cmCast<VstSampleNode>(listed.at(i))->getZoneIndex()]);
        zone->getName(name);
        EXPECT_STREQ(name, cmCast<BrowserNode>(listed.at(i))->getName());
    }
    int16_t pair[2] = { 0, 0 };
    EXPECT_TRUE(node->getCategory(pair));
    EXPECT_EQ(pair[0], 3);
    EXPECT_EQ(pair[1], 7);
    releaseAll(listed);
    // A fresh node reads the pair from the file for its information text.
    VstProgramNode* fresh = programNode("pad.fxp", browsertest::programFileAround(writtenChunk(pad)));
    FTypes::String info;
    EXPECT_TRUE(fresh->getInfo(info));
    VsPatchCategory category;
    category.category = 3;
    category.subcategory = 7;
    std::string expected = std::string("pad.fxp\n");
    EXPECT_EQ(std::string(info.text()).substr(0, expected.size()), expected);
    // The category text is checked only if the pair 3, 7 has both a category name and a name,
    // because either lookup may return null.
    if (VsPatchCategory::getCategoryName(category, false) && VsPatchCategory::getName(category, false)) {
        EXPECT_NE(std::string(info.text()).find(std::string("Category: ") + VsPatchCategory::getCategoryName(category, false)),
            std::string::npos)
            << info.text();
    }
    fresh->release();
    node->release();
}

TEST_F(FileNodesTest, OldOrForeignChunksListNothing)
{
    using browsertest::ProgramLayout;
    struct Case { const char* what; std::string bytes; };
    ProgramLayout old { "Old", { "a" }, {} };
    old.version = 4104;
    ProgramLayout current { "Now", { "a" }, {} };
    std::string wrongTag = browsertest::programFile(current);
    // The chunk starts at byte 60 of the file, so this overwrites its four-character tag and
    // leaves all else intact.
    wrongTag.replace(60, 4, "BrPx");
    const Case cases[] = {
        { "version 4104", browsertest::programFile(old) },
        { "another tag", wrongTag },
        { "another plug-in", browsertest::programFile(current, "Zz99") },
        { "no preset", "RIFF0000WAVE" },
    };
    for (const Case& c : cases) {
        VstProgramNode* node = programNode("x.fxp", c.bytes);
        CmLinkedList listed;
        node->getSubNodes(listed);
        EXPECT_EQ(listed.getCount(), 0) << c.what;
        releaseAll(listed);
        node->release();
    }
    VstProgramNode* notPreset = programNode("n.fxp", "RIFF0000WAVE");
    FTypes::String info;
    // The return value tells whether a category could be read, not whether there is text: name and
    // size are filled in even on failure. "RIFF0000WAVE" is 12 characters, hence "12 Bytes".
    EXPECT_FALSE(notPreset->getInfo(info)) << "no category to read";
    EXPECT_EQ(std::string(info.text()), "n.fxp\n12 Bytes") << "the file text is there all the same";
    notPreset->release();
    current.version = 4105;
    VstProgramNode* node = programNode("v.fxp", browsertest::programFile(current));
    CmLinkedList listed;
    node->getSubNodes(listed);
    EXPECT_EQ(describe(listed), (std::vector<std::string> { "VstSampleNode:a:0" })) << "4105 still lists";
    releaseAll(listed);
    node->release();
}

TEST_F(FileNodesTest, ATruncatedFileListsWhatItHoldsWholeAndNothingPastTheCut)
{
    RealProgram pad { "Pad", { "first", "second", "third" }, {} };
    std::string chunk = writtenChunk(pad);
    std::string file = browsertest::programFileAround(chunk);
    // Where the second zone chunk starts: after the 2048-byte head and the first zone.
    std::vector<uint8_t> bytes(file.begin(), file.end());
    // The chunk begins at byte 60 and its head takes 2048, so the first zone's header is at 2108
    // and its big-endian length at 2112. Adding the 8 header bytes and that length gives 2116 plus
    // the length.
    size_t second = 60 + 2048 + 8 + size_t(uint32_t(uint8_t(file[60 + 2048 + 4])) << 24
                                      | uint32_t(uint8_t(file[60 + 2048 + 5])) << 16
                                      | uint32_t(uint8_t(file[60 + 2048 + 6])) << 8 | uint8_t(file[60 + 2048 + 7]));
    // The cuts fall inside the second zone, one byte short of the first zone's end, inside the
    // program head, and before the chunk. Only the first leaves a whole zone, "third", because the
    // newest is written first.
    for (size_t cut : { second + 20, second - 1, size_t(60 + 100), size_t(30) }) {
        VstProgramNode* node = programNode("cut.fxp", file.substr(0, cut));
        CmLinkedList listed;
        node->getSubNodes(listed);
        std::vector<std::string> expected;
        if (cut > second)
            expected.push_back("VstSampleNode:third:0");
        EXPECT_EQ(describe(listed), expected) << "cut at " << cut;
        releaseAll(listed);
        node->release();
    }
}

TEST_F(FileNodesTest, BankProgramsAreProgramNodesAndTheTrailerNeedsLongGlobals)
{
    using browsertest::ProgramLayout;
    ProgramLayout one { "One", { "a" }, { ProgramLayout { "Inner", {}, {} } } };
    ProgramLayout two { "", {}, {} };
    struct Case { uint32_t globals; const char* trailer; };
    // All three files carry the same trailer and differ only in the size given for the globals. At
    // 816 and 817 the reference path stays empty; at 900 it is found.
    for (const Case& c : { Case { 816, "" }, Case { 817, "" }, Case { 900, "/saved/from" } }) {
        auto* bank = new VstBankNode(nullptr,
            new FNPath(tree.file("b.fxb", browsertest::bankFile({ one, two }, c.globals, "/saved/from")).c_str(),
                FPath::kFile));
        CmLinkedList programs;
        bank->getSubNodes(programs);
        // The second program was written with an empty name and is shown as "Default".
        EXPECT_EQ(describe(programs),
            (std::vector<std::string> { "VstPatchProgramNode:One", "VstPatchProgramNode:Default" }));
        EXPECT_STREQ(bank->getReferencePath(), c.trailer) << c.globals;
        ASSERT_EQ(programs.getCount(), 2);
        auto* first = cmCast<VstPatchNode>(programs.at(0));
        EXPECT_STREQ(first->getIconName(), "icon.fxp");
        CmLinkedList inner;
        first->getSubNodes(inner);
        EXPECT_EQ(describe(inner), (std::vector<std::string> { "VstSampleNode:a:0", "VstPatchNode:Inner" }));
        ASSERT_EQ(inner.getCount(), 2);
        EXPECT_STREQ(cmCast<VstPatchNode>(inner.at(1))->getIconName(), "folderIcon2");
        releaseAll(inner);
        releaseAll(programs);
        bank->release();
    }
}

TEST_F(FileNodesTest, ThreeProgramNodesFillThreeSlotsAndRunOutWithAnAlert)
{
    ModelTestHost host;
    ModelTestPool pool(&host);
    auto* root = new VstSamplerPatch(&host, &pool, nullptr, "ROOT PATCH");
    host.root = root;
    pool.setRootPatch(root);
    std::vector<VstSamplerPatch*> slots;
    for (int i = 0; i < 5; ++i)
        slots.push_back(root->newFolder());
    CmLinkedList pending;
    for (int i = 1; i <= 3; ++i) {
        // Program i gets i zones, so the zone count of a slot tells which program landed in it.
        RealProgram layout { "P" + std::to_string(i), std::vector<std::string>(size_t(i), "z"), {} };
        pending.add(programNode("p" + std::to_string(i) + ".fxp", browsertest::programFileAround(writtenChunk(layout))));
    }
    CmLinkedList rest;
    ImportOptions options;
    options.merge = false;
    options.targetPatch = slots[1];
    // The import starts at the target slot and moves to the next one for each pending program: 1,
    // 2 and 3 zones go to slots 1, 2 and 3, while slots 0 and 4 stay empty.
    EXPECT_TRUE(cmCast<VstPatchNode>(pending.at(0))->performImport(pending, rest, options));
    EXPECT_EQ(slots[0]->zoneCount, 0);
    EXPECT_EQ(slots[1]->zoneCount, 1);
    EXPECT_EQ(slots[2]->zoneCount, 2);
    EXPECT_EQ(slots[3]->zoneCount, 3);
    EXPECT_EQ(slots[4]->zoneCount, 0);

    platform::dialogs::script::reset();
    // Starting at the fourth of five slots leaves room for two programs. The first goes to slot 3,
    // the second to slot 4, and the third finds none, which raises the alert and makes the import
    // return false.
    options.targetPatch = slots[3];
    EXPECT_FALSE(cmCast<VstPatchNode>(pending.at(0))->performImport(pending, rest, options));
    auto asked = platform::dialogs::script::asked();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].alert.message, "No more Brisel programs available!");
    EXPECT_EQ(slots[4]->zoneCount, 2) << "what was loaded stays";
    releaseAll(pending);
    root->release();
}

} // namespace

namespace {

// Every cut and many byte changes of real files: the walk stays inside the
// bytes (the sanitizers watch) and lists at most what the whole file holds.
TEST(ProgramFileWalkBounds, CutsAndDamagedBytesNeverReadOutside)
{
    RealProgram pad { "Pad", { "a", "b" }, { RealProgram { "Sub", { "s" }, {} } } };
    std::string file = browsertest::programFileAround(writtenChunk(pad));
    using namespace ProgramFileWalk;
    // Accepts every plug-in id, so a damaged id does not end the walk early and the code behind
    // that check is reached too.
    IdTest any = [](int32_t) { return true; };
    size_t whole = 0;
    {
        int64_t at = programChunkOffset(reinterpret_cast<const uint8_t*>(file.data()), file.size(), any);
        whole = listProgram(reinterpret_cast<const uint8_t*>(file.data()), file.size(), at).size();
    }
    // Two zones and one sub-program. The zone inside "Sub" is not counted, since a listing covers
    // one level.
    EXPECT_EQ(whole, 3u);
    for (size_t cut = 0; cut <= file.size(); cut += 7) {
        // The copy is exactly as long as the cut, so a read past it leaves the allocation and the
        // sanitizer can report it.
        std::vector<uint8_t> bytes(file.begin(), file.begin() + std::ptrdiff_t(cut));
        int64_t at = programChunkOffset(bytes.data(), bytes.size(), any);
        if (at >= 0) {
            EXPECT_LE(listProgram(bytes.data(), bytes.size(), at).size(), whole) << cut;
        }
    }
    // A fixed seed makes every run damage the same bytes, so a failure can be repeated. The
    // unsigned arithmetic may wrap without harm.
    uint32_t seed = 12345;
    for (int round = 0; round < 3000; ++round) {
        std::vector<uint8_t> bytes(file.begin(), file.end());
        for (int k = 0; k < 4; ++k) {
            seed = seed * 1103515245u + 12345u;
            bytes[(seed >> 8) % bytes.size()] = uint8_t(seed >> 24);
        }
        int64_t at = programChunkOffset(bytes.data(), bytes.size(), any);
        if (at < 0)
            continue;
        // No count is compared here, because a damaged file may list differently. The walk just
        // goes one level further into each sub-program, whose offset may come from damaged bytes.
        for (const Item& item : listProgram(bytes.data(), bytes.size(), at))
            if (!item.isZone)
                listProgram(bytes.data(), bytes.size(), item.chunkOffset);
    }
}

} // namespace
