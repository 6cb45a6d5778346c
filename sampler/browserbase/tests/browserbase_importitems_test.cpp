/*
 * Checks the import of dropped things into sampler programs, from building the item list to the
 * zones that arrive. Packs of zones or paths are put in a list, which then runs directly or is
 * posted and runs when the messenger delivers it on its second pass. The options choose the target
 * program, the key mapping and whether zones are copied or moved. Much of the checking is about
 * lifetime: lists own their items, a posted message keeps its list alive, and a global count of
 * live items must return to its start.
 */
#include "sampler/browserbase/importitems.h"

#include "framework/base/cmstring.h"
#include "framework/core/fmessenger.h"
#include "framework/files/fnpath.h"
#include "framework/gui/app/uconverter.h"
#include "framework/gui/app/udatapackage.h"
#include "sampler/browserbase/browsernode.h"
#include "sampler/engine/vstsampler.h"
#include "sampler/model/vstsample.h"
#include "sampler/model/vstsamplerpatch.h"
#include "sampler/pluginshell/tests/voiceengine_testsupport.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class ImportItemsFixture : public plugintest::VoiceEngineFixture
{
protected:
    // Gives the same second program on every call: slot 1 is filled on first use and reused
    // afterwards.
    VstSamplerPatch* programB()
    {
        VstSamplerPatch* b = sampler->getProgramSlot(1);
        return b ? b : sampler->insertProgramSlot(1);
    }
    // The pack only borrows the zones: ownsZones stays false and they go on belonging to the
    // patch, which must outlive the pack.
    VstSamplesPack* packOf(VstSamplerPatch* patch)
    {
        auto* pack = new VstSamplesPack;
        for (int32_t i = 0; i < patch->getSampleCount(); ++i)
            pack->zones.push_back(patch->getSample(i));
        return pack;
    }
    // The list takes over the item's reference, so callers release just the list.
    ImportItems* listOf(CmObject* item)
    {
        auto* list = new ImportItems;
        list->add(item);
        return list;
    }
    // The import of a dropped folder; every item is this path's.
    bool importFolder(const char* path)
    {
        ImportItems* list = listOf(new PathImportItem(new FNPath(path, FPath::kFolder)));
        CmLinkedList pending;
        CmLinkedList rest;
        // pending refers to the item without owning it; the list keeps it alive until the end.
        pending.add(list->items.at(0));
        ImportOptions options(sampler);
        IImportItem* item = queryImportItem(list->items.at(0));
        EXPECT_NE(item, nullptr);
        const bool imported = item && item->performImport(pending, rest, options);
        // The item takes all of its own kind from pending, and there is nothing else in it, so
        // nothing may be passed on.
        EXPECT_TRUE(rest.isEmpty());
        // queryImportItem returned a reference of its own, which has to be given back before the
        // list lets go of the item.
        if (item)
            item->release();
        list->decRef();
        return imported;
    }
};

TEST(ImportItems, CountsZonesOfPacksAndOneItemPerPath)
{
    ImportItems list;
    list.items.ownership = CmContainer::kTakesOver;
    auto* pack = new VstSamplesPack;
    // Null zones will do, because counting reads only the size of the vector. The total is 5 zones
    // + 1 file + 1 folder = 7; a folder counts as one whatever it contains.
    pack->zones.resize(5, nullptr);
    list.add(pack);
    list.add(new PathImportItem(new FNPath("/tmp/a.wav", FPath::kFile)));
    list.add(new PathImportItem(new FNPath("/tmp/drums", FPath::kFolder)));
    EXPECT_EQ(list.countItems(), 7);
    EXPECT_EQ(ImportItems().countItems(), 0);
}

TEST_F(ImportItemsFixture, MovingZonesTakesThemOutOfTheirProgram)
{
    addZone(64, 40, 40);
    addZone(64, 41, 41);
    VstSamplerPatch* b = programB();
    ASSERT_NE(b, nullptr);
    ImportItems* list = listOf(packOf(program));
    ImportOptions options(sampler);
    options.targetPatch = b;
    // Copying is the default; switched off, the zones leave their program and the originals arrive
    // in the target.
    options.copyZones = false;
    EXPECT_TRUE(list->runImport(options));
    list->decRef();
    EXPECT_EQ(program->getSampleCount(), 0);
    ASSERT_EQ(b->getSampleCount(), 2);
    // Imported zones arrive selected. With no mapping mode set they keep their keys, so the second
    // is still at 41.
    EXPECT_TRUE(b->getSample(0)->isSelected());
    EXPECT_EQ(b->getSample(1)->keyLow, 41);
}

TEST_F(ImportItemsFixture, CopiedZonesAndZonesFromTextLeaveEveryProgramAlone)
{
    addZone(64, 40, 40);
    VstSamplerPatch* b = programB();
    ImportOptions options(sampler);
    options.targetPatch = b;
    ImportItems* copied = listOf(packOf(program));
    copied->runImport(options);
    copied->decRef();
    EXPECT_EQ(program->getSampleCount(), 1);
    EXPECT_EQ(b->getSampleCount(), 1);

    // The regions stand in descending key order, 70 then 50, so the check on the first zone shows
    // that reading sorts them.
    const std::string text = "<?xml version=\"1.0\"?><vst-xml version=\"1.0\"><originator>Other 1</originator>"
                             "<region><filename>/a.wav</filename><startKey>70</startKey></region>"
                             "<region><filename>/b.wav</filename><startKey>50</startKey></region></vst-xml>";
    VstSamplesPack* pack = VstSamplesPack::fromXml(text.c_str(), sampler);
    ASSERT_NE(pack, nullptr);
    ASSERT_EQ(pack->zones.size(), 2u);
    EXPECT_EQ(pack->zones[0]->keyLow, 50); // ordered by key
    EXPECT_EQ(pack->zones[0]->getPatch(), nullptr);
    // Moving is asked for, but zones read from text belong to no program, so there is none to take
    // them from.
    options.copyZones = false;
    ImportItems* fromText = listOf(pack);
    fromText->runImport(options);
    fromText->decRef();
    EXPECT_EQ(program->getSampleCount(), 1);
    // One zone copied earlier plus two from the text.
    EXPECT_EQ(b->getSampleCount(), 3);
    // Exchange text without any region gives no pack at all, not an empty one.
    EXPECT_EQ(VstSamplesPack::fromXml("<vst-xml/>", sampler), nullptr);
}

TEST_F(ImportItemsFixture, PostedImportRunsAtTheSecondPassAndMapsByMode)
{
    addZone(64, 10, 10);
    addZone(64, 11, 11);
    VstSamplerPatch* b = programB();
    ImportItems* list = listOf(packOf(program));
    ImportOptions options(sampler);
    options.targetPatch = b;
    // Each zone gets the next two keys from 48 on: 48 to 49, then 50 to 51. The old keys 10 and 11
    // are replaced.
    options.mappingMode = ImportOptions::kMapChroma;
    options.keysPerSample = 2;
    options.range.keyLow = 48;
    ASSERT_TRUE(ImportOptions::post(list, options));
    list->decRef(); // the posted message keeps it alive
    FMessenger* messenger = FMessenger::getMain();
    // The first pass must not import yet; the zones appear only after the second.
    messenger->deliverPosted();
    EXPECT_EQ(b->getSampleCount(), 0);
    messenger->deliverPosted();
    ASSERT_EQ(b->getSampleCount(), 2);
    EXPECT_EQ(b->getSample(0)->keyLow, 48);
    EXPECT_EQ(b->getSample(0)->keyHigh, 49);
    EXPECT_EQ(b->getSample(1)->keyLow, 50);
    EXPECT_EQ(b->getSample(1)->keyHigh, 51);
    EXPECT_EQ(program->getSampleCount(), 2);
}

// Without a target the import goes where the program list's selection
// points: the current program when it is selected itself, else the first
// selected folder inside it, else the program.
TEST_F(ImportItemsFixture, AnImportWithoutTargetGoesIntoTheSelectedFolderOfTheCurrentProgram)
{
    VstSamplerPatch* b = programB();
    ASSERT_NE(b, nullptr);
    // This zone in the other program is what both imports below copy, so it can be used twice.
    addZone(64, 40, 40, b);
    ASSERT_EQ(sampler->getFocusPatch(), program);
    VstSamplerPatch* first = program->newFolder();
    VstSamplerPatch* second = program->newFolder();
    VstSamplerPatch* inner = first->newFolder();
    ASSERT_NE(inner, nullptr);
    ImportOptions options(sampler);

    EXPECT_EQ(options.getTargetPatch(), program) << "nothing selected";
    inner->setMarked(true);
    EXPECT_EQ(options.getTargetPatch(), inner) << "a folder deeper down";
    // The deeper folder stays marked as well: folders directly in the program are looked at before
    // those further down.
    second->setMarked(true);
    EXPECT_EQ(options.getTargetPatch(), second) << "a selected folder of the program comes first";

    ImportItems* intoFolder = listOf(packOf(b));
    EXPECT_TRUE(intoFolder->runImport(options));
    intoFolder->decRef();
    EXPECT_EQ(second->getSampleCount(), 1);
    EXPECT_EQ(program->getSampleCount(), 0);

    // Both folders are still marked, but the program's own mark outranks them.
    program->setMarked(true);
    EXPECT_EQ(options.getTargetPatch(), program) << "the program selected itself";
    ImportItems* intoProgram = listOf(packOf(b));
    EXPECT_TRUE(intoProgram->runImport(options));
    intoProgram->decRef();
    EXPECT_EQ(program->getSampleCount(), 1);
    EXPECT_EQ(second->getSampleCount(), 1);
}

TEST(ImportOptions, PostWithoutMessengerHoldsNothing)
{
    ImportItems* list = new ImportItems;
    FMessenger* saved = gMessenger;
    // Without the global messenger nothing can be posted, so post returns false and must leave the
    // count at 1. The saved messenger goes back before anything else is checked.
    gMessenger = nullptr;
    EXPECT_FALSE(ImportOptions::post(list, ImportOptions()));
    gMessenger = saved;
    EXPECT_EQ(list->getRefCount(), 1);
    list->decRef();
}

// An import that is never delivered (a drop just before the quit, or one
// cancelled) lets go of its items with its message.
TEST(ImportOptions, AnUndeliveredImportReleasesItsItems)
{
    for (const bool cancelled : { false, true }) {
        SCOPED_TRACE(cancelled ? "cancelled" : "messenger gone");
        auto* list = new ImportItems;
        auto* own = new FMessenger();
        FMessenger* saved = gMessenger;
        gMessenger = own;
        EXPECT_TRUE(ImportOptions::post(list, ImportOptions()));
        gMessenger = saved;
        // One reference is the test's, the other belongs to the waiting message. Cancelling or
        // destroying the messenger must each drop the second one.
        EXPECT_EQ(list->getRefCount(), 2);
        if (cancelled)
            own->cancelPosted(list, nullptr);
        else
            own->release();
        EXPECT_EQ(list->getRefCount(), 1);
        // When cancelled, the private messenger is still alive and is released here; in the other
        // case it has already gone.
        if (cancelled)
            own->release();
        list->decRef();
    }
}

TEST(ImportOptions, DescriptionNamesKeyAndMapping)
{
    struct Case { int32_t mode; int32_t keys; const char* text; };
    // Key 60 reads as C 3. The count of keys per sample shows only above 1, and a mode without a
    // name of its own leaves nothing before the comma.
    const Case cases[] = {
        {ImportOptions::kMapChroma, 1, "Key: C  3 (60)\nMap chromatic"},
        {ImportOptions::kMapWhiteKeys, 1, "Key: C  3 (60)\nMap on white keys"},
        {ImportOptions::kMapNoteName, 2, "Key: C  3 (60)\n, 2 keys per sample"},
        {ImportOptions::kMapVelocity, 1, "Key: C  3 (60)\nMap velocity"},
    };
    for (const Case& c : cases) {
        ImportOptions options;
        options.range.keyLow = 60;
        options.mappingMode = c.mode;
        options.keysPerSample = c.keys;
        FTypes::String text;
        options.getDescription(text);
        EXPECT_STREQ(text.text(), c.text);
    }
}

TEST_F(ImportItemsFixture, ConvertersMakeImportItemsFromDroppedThings)
{
    UConverter converter;
    registerImportConverters(converter);
    UDataPackage package;
    auto* kick = new FNPath("/tmp/kick.wav", FPath::kFile);
    package.add(kick);
    // The package keeps its own reference, so the test gives up its one here and the path lives on
    // in the package.
    kick->decRef();
    ImportItems* items = ImportItems::fromDataPackage(package, sampler);
    ASSERT_NE(items, nullptr);
    ASSERT_EQ(items->items.getCount(), 1);
    auto* item = cmCast<PathImportItem>(items->items.at(0));
    ASSERT_NE(item, nullptr);
    EXPECT_STREQ(static_cast<FPath*>(item->getPath())->getName(), "kick.wav");
    items->decRef();

    CmString xml("<?xml version=\"1.0\"?><vst-xml/>");
    CmString plain("vst samples");
    ImportItems::setXmlTargetSampler(nullptr);
    // Text converts only when a target sampler is set and the text is XML; the three checks vary
    // one condition at a time.
    EXPECT_FALSE(converter.canConvert(&xml, "ImportItems"));
    ImportItems::setXmlTargetSampler(sampler);
    EXPECT_TRUE(converter.canConvert(&xml, "ImportItems"));
    EXPECT_FALSE(converter.canConvert(&plain, "ImportItems"));
    // The target is static and outlasts the test, so it is cleared before the fixture's sampler
    // goes away.
    ImportItems::setXmlTargetSampler(nullptr);
}

TEST(ImportItems, NodesBecomeItemsAndFoldersBecomePaths)
{
    CmLinkedList nodes;
    nodes.ownership = CmContainer::kTakesOver;
    nodes.add(new FolderNode(nullptr, new FNPath("/tmp/drums", FPath::kFolder), nullptr));
    // A plain file node is neither a folder nor an import item, so it is skipped and three nodes
    // give two items.
    nodes.add(new FileNode(nullptr, new FNPath("/tmp/readme.xyz", FPath::kFile), nullptr));
    nodes.add(new PathImportItem(new FNPath("/tmp/a.wav", FPath::kFile)));
    ImportItems list(nodes);
    ASSERT_EQ(list.items.getCount(), 2);
    auto* folder = cmCast<PathImportItem>(list.items.at(0));
    ASSERT_NE(folder, nullptr);
    EXPECT_STREQ(static_cast<FPath*>(folder->getPath())->getName(), "drums");
    // An import item is taken as it is: the list holds the same object, not a clone.
    EXPECT_EQ(list.items.at(1), nodes.at(2));
}

TEST_F(ImportItemsFixture, AnEmptyFolderImportsNothing)
{
    char name[] = "/tmp/importitems_XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    EXPECT_FALSE(importFolder(name));
    rmdir(name);
}

// A dropped folder holding links to itself and to its parent: each folder
// is walked once, so the import ends (with nothing to import here).
TEST_F(ImportItemsFixture, ADroppedFolderWithLinksIntoItsOwnAncestryEnds)
{
    char name[] = "/tmp/importitems_XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    const std::string drop = std::string(name) + "/drop";
    ASSERT_EQ(mkdir(drop.c_str(), 0700), 0);
    // Relative link targets are resolved from the folder holding the link, so "." leads back to
    // drop itself and ".." to its parent. Following them without remembering visited folders would
    // go round in circles.
    ASSERT_EQ(symlink(".", (drop + "/self").c_str()), 0);
    ASSERT_EQ(symlink("..", (drop + "/up").c_str()), 0);
    EXPECT_FALSE(importFolder(drop.c_str()));
    // unlink removes the links, not the folders they lead to; rmdir needs each folder empty, so
    // the inner one goes first.
    unlink((drop + "/self").c_str());
    unlink((drop + "/up").c_str());
    rmdir(drop.c_str());
    rmdir(name);
}

TEST_F(ImportItemsFixture, ElementsCountWhileAliveAndAPostedImportLeavesNoneBehind)
{
    // Other objects may be alive already, so everything is measured against this starting value.
    // Clones count too, making three: path, pack and copy.
    const int32_t before = getLiveObjectCount();
    auto* path = new PathImportItem(new FNPath("/tmp/a.wav", FPath::kFile));
    auto* pack = new VstSamplesPack;
    PathImportItem* copy = path->clone();
    EXPECT_EQ(getLiveObjectCount(), before + 3);
    copy->decRef();
    path->release(); // either count ends it
    pack->decRef();
    EXPECT_EQ(getLiveObjectCount(), before);

    UConverter converter;
    registerImportConverters(converter);
    UDataPackage package;
    auto* kick = new FNPath("/tmp/kick.wav", FPath::kFile);
    package.add(kick);
    kick->decRef();
    addZone(64, 10, 10);
    ImportItems* dropped = ImportItems::fromDataPackage(package, sampler);
    ASSERT_NE(dropped, nullptr);
    dropped->add(packOf(program));
    // Two are counted, the path item and the pack; neither the list nor the file path adds to the
    // number.
    EXPECT_EQ(getLiveObjectCount(), before + 2);
    ImportOptions options(sampler);
    options.targetPatch = programB();
    ASSERT_TRUE(ImportOptions::post(dropped, options));
    dropped->decRef();
    FMessenger::getMain()->deliverPosted();
    // The second pass runs the import and then drops the message, which held the last reference to
    // the list, so its items go as well.
    FMessenger::getMain()->deliverPosted();
    EXPECT_EQ(options.targetPatch->getSampleCount(), 1);
    EXPECT_EQ(getLiveObjectCount(), before);
    ImportItems::setXmlTargetSampler(nullptr);
}

} // namespace
