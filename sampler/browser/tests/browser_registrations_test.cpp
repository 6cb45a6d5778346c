// The browser's start-up registrations over a fixture folder, the content
// archive nodes and the instrument's import of another sampler's file.
#include "sampler/browser/archivenodes.h"
#include "sampler/browser/audiofilenodes.h"
#include "sampler/browser/autobrowsecontroller.h"
#include "sampler/browser/autobrowsedb.h"
#include "sampler/browser/browsernodefilter.h"
#include "sampler/browser/browserregistrations.h"
#include "sampler/browser/usfimportjob.h"
#include "sampler/browser/usfnodes.h"
#include "sampler/browser/vstfilenodes.h"
#include "sampler/browserbase/browserfiletypes.h"

#include "browser_test_support.h"
#include "groove_fixtures.h"
#include "usf_fixtures.h"

#include "framework/base/cmarray.h"
#include "framework/base/cmlinkedlist.h"
#include "framework/files/furl.h"
#include "sampler/engine/vstsampler.h"
#include "sampler/files/tests/archive_testsupport.h"
#include "sampler/files/vspatchcategory.h"
#include "sampler/model/vstsample.h"
#include "sampler/model/vstsamplerpatch.h"
#include "sampler/pluginshell/tests/plugin_test_support.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// Puts the registry's entries aside so that only this test's registrations
// answer, and brings them back afterwards.
class RegistryAside
{
public:
    // The constructor keeps the entries' pointers and empties the registry, and the destructor
    // puts the same pointers back in the same order. What is registered between the two lives only
    // as long as this object.
    RegistryAside()
    {
        CmContainer& registry = fileTypeRegistry();
        for (int32_t i = 0; i < registry.getCount(); ++i) saved.push_back(registry.at(i));
        // Ownership is switched off first, so that removeAll only forgets the entries. Were it
        // still on, the pointers in `saved` would be left pointing at released objects.
        registry.ownership = CmContainer::kNotOwned;
        registry.removeAll();
        // From here the registry owns what is added, so the entries a test registers go away with
        // the removeAll in the destructor.
        registry.ownership = CmContainer::kTakesOver;
    }
    ~RegistryAside()
    {
        CmContainer& registry = fileTypeRegistry();
        // This must come before the loop below: it drops the test's own registrations, while the
        // saved entries are still outside the registry and so are not touched.
        registry.removeAll();
        for (CmObject* entry : saved) registry.add(entry);
    }

private:
    // While the registry is emptied, these plain pointers are the only record of the original
    // entries.
    std::vector<CmObject*> saved;
};

// Maps each node's shown name to its class name. Two nodes of one name would leave one entry, the
// later one's, so the fixture files all need different names.
std::map<std::string, std::string> classesOf(CmLinkedList& nodes)
{
    std::map<std::string, std::string> out;
    for (int32_t i = 0; i < nodes.getCount(); ++i) {
        // The cast's result is used at once, so the list may hold nothing but BrowserNode objects.
        auto* node = cmCast<BrowserNode>(nodes.at(i));
        out[node->getName()] = node->getClassName();
    }
    return out;
}

// Gives back the reference that getSubNodes leaves with its caller for each node, then empties the
// list so that no pointer to a released node stays in it. An empty list passes through unchanged.
void releaseNodes(CmLinkedList& nodes)
{
    for (int32_t i = nodes.getCount(); i-- > 0;)
        static_cast<BrowserNode*>(nodes.at(i))->release();
    nodes.removeAll();
}

// Gives each test an auto-browse database of its own and a file type registry that holds just the
// three registrations made in SetUp. Both are global, so TearDown has to undo them even though the
// fixture object itself is about to go.
class BrowserRegistrations : public ArchiveFixture
{
protected:
    void SetUp() override
    {
        ArchiveFixture::SetUp();
        AutoBrowseDB::setInstance(new AutoBrowseDB(temp.file("autobrowse2.db")));
        // The registry is put aside before the three register calls. The other way round, the new
        // entries would be saved away with the old ones and no file type would answer.
        aside = std::make_unique<RegistryAside>();
        registerArchiveFileType();
        registerVstFileTypes();
        registerZeroXFileType();
    }
    void TearDown() override
    {
        // Reset by hand, since the member would otherwise live on until the fixture's destructor,
        // after the database and the base fixture's set-up are already gone.
        aside.reset();
        AutoBrowseDB::destroyInstance();
        ArchiveFixture::TearDown();
    }
    std::unique_ptr<RegistryAside> aside;
    browsertest::TempTree tree;
};

TEST_F(BrowserRegistrations, EveryFileTypeGetsItsNodeAndForeignFilesNone)
{
    // Own.fxp and Foreign.fxp are built from this one layout and differ just in the identifier
    // passed as "XXXX", so a difference in the listing can come from nothing else.
    browsertest::ProgramLayout kit{"Kit", {"kick"}, {}};
    const std::string foreign = browsertest::programFile(kit, "XXXX");
    // Four bytes are no playable audio in any of these formats, yet an AudioFileNode is expected
    // for all seven: the listing goes by the extension and does not open the audio.
    for (const char* name : {"a.wav", "b.aif", "c.aiff", "d.aifc", "e.rex", "f.rx2", "g.sd2"})
        tree.file(std::string("lib/") + name, "RIFF");
    tree.file("lib/loop.zgr", groovetest::grooveOfSlices(3, 10, "/nowhere.wav"));
    // The three text files part a sample list from other text. list.txt has the heading line and a
    // path, 12 + 7 = 19 bytes; short.txt stops after the 12 bytes of the heading; notes.txt is
    // longer than that but lacks the heading.
    tree.file("lib/list.txt", "vst samples\n/x.wav\n");
    tree.file("lib/short.txt", "vst samples\n");
    tree.file("lib/notes.txt", "shopping list, eggs\n");
    tree.file("lib/Foreign.fxp", foreign);
    tree.file("lib/Own.fxp", browsertest::programFile(kit));
    archiveWithDescription(tree.path("lib"), "Content", {{"Drums/Foreign.fxp", foreign}});

    auto* folder = new FolderNode(nullptr, new FNPath(tree.path("lib").c_str(), FPath::kFolder));
    CmLinkedList nodes;
    folder->getSubNodes(nodes);
    std::map<std::string, std::string> classes = classesOf(nodes);
    for (const char* name : {"a.wav", "b.aif", "c.aiff", "d.aifc", "e.rex", "f.rx2", "g.sd2"})
        EXPECT_EQ(classes[name], "AudioFileNode") << name;
    EXPECT_EQ(classes["loop.zgr"], "ZeroXFileNode");
    EXPECT_EQ(classes["list.txt"], "KadriScriptNode");
    EXPECT_EQ(classes["Own.fxp"], "VstProgramNode");
    // Absence is checked with count, because operator[] on the map would itself add an empty entry
    // for the name.
    EXPECT_EQ(classes.count("short.txt"), 0u) << "twelve bytes are no sample list";
    EXPECT_EQ(classes.count("notes.txt"), 0u);
    EXPECT_EQ(classes.count("Foreign.fxp"), 0u) << "another plug-in's program is not shown";
    ASSERT_EQ(classes.count("Grand Piano"), 1u) << "the archive shows by its friendly name";
    EXPECT_EQ(classes["Grand Piano"], "ArchiveRoot");

    // Inside the archive the same program file is shown, in its folder.
    ArchiveRoot* root = nullptr;
    // `root` is borrowed from `nodes`, which keeps the reference, so `nodes` may not be released
    // before the last use of `root`.
    for (int32_t i = 0; i < nodes.getCount(); ++i)
        if (auto* r = cmCast<ArchiveRoot>(nodes.at(i))) root = r;
    ASSERT_NE(root, nullptr);
    // A mount name is the sign that listing the folder also mounted the archive. The address
    // expected further down is built from it.
    EXPECT_NE(*root->getMountName(), 0);
    CmLinkedList inside, drums;
    root->getSubNodes(inside);
    ASSERT_EQ(inside.getCount(), 1);
    // The archive stores one entry, "Drums/Foreign.fxp". Its path is split into levels, so the
    // first listing gives the folder alone and the program appears one level down.
    auto* drumFolder = cmCast<ArchiveFolder>(inside.at(0));
    ASSERT_NE(drumFolder, nullptr);
    drumFolder->getSubNodes(drums);
    ASSERT_EQ(drums.getCount(), 1);
    EXPECT_STREQ(drums.at(0)->getClassName(), "VstProgramNode");
    FTypes::String url;
    static_cast<BrowserNode*>(drums.at(0))->getPath()->getFullPath(url);
    // The node's path leads through the mounted archive and not through a file unpacked to disk:
    // the mount name stands where a host would, followed by the path inside the archive.
    EXPECT_EQ(std::string(url.text()), std::string("archive://") + root->getMountName() + "/Drums/Foreign.fxp");

    // Without "all.fxb" the archive loads nothing.
    CmLinkedList pending, rest;
    pending.add(root);
    ImportOptions options;
    EXPECT_FALSE(root->performImport(pending, rest, options));
    // `pending` only borrowed the root, whose reference belongs to `nodes`, so it is emptied here
    // without a release.
    pending.removeAll();

    // The listings are released from the deepest up, so that no node is still held here after the
    // one it was listed from.
    releaseNodes(drums);
    releaseNodes(inside);
    releaseNodes(nodes);
    folder->release();
}

TEST_F(BrowserRegistrations, BriselContentListsArchivesByNameOrTheirCategories)
{
    browsertest::ProgramLayout pad{"Warm", {"a"}, {}};
    // Category and subcategory travel as one number, category * 65536 + subcategory, here 3 *
    // 65536 + 7 = 196615. The second program keeps the layout's defaults and stands for a file
    // without a category.
    pad.category = 3;
    pad.subcategory = 7;
    browsertest::ProgramLayout plain{"Plain", {"b"}, {}};
    const std::string file = archiveWithDescription(tree.path(""), "Lib",
        {{"Pads/warm.fxp", browsertest::programFile(pad)}, {"plain.fxp", browsertest::programFile(plain)}});
    std::string token;
    ASSERT_TRUE(mount(file, token));
    auto* scanner = new AutoBrowseController();
    FUrl top("archive", token.c_str(), "");
    top.setKind(FPath::kFolder);
    scanner->addFolder(&top);
    // The scan has to run before the list node is asked. That node is given neither a parent nor
    // the archive's address, so it can know the archive only from what the scan left behind, which
    // also outlives the scanner released next.
    scanner->scan();
    scanner->decRef();

    auto* list = new ArchiveListNode(nullptr, "browserTest");
    EXPECT_STREQ(list->getName(), "Brisel Content");
    list->setShowCategories(false);
    CmLinkedList archives;
    list->getSubNodes(archives);
    ASSERT_EQ(archives.getCount(), 1);
    // The name comes from the description inside the archive; the file itself was created under
    // the name "Lib".
    EXPECT_STREQ(cmCast<BrowserNode>(archives.at(0))->getName(), "Grand Piano");
    releaseNodes(archives);

    // The same node is switched over and listed again, which shows that the setting is read at
    // each listing and not fixed by the first one.
    list->setShowCategories(true);
    CmLinkedList categories;
    list->getSubNodes(categories);
    std::vector<std::string> names;
    for (int32_t i = 0; i < categories.getCount(); ++i) names.push_back(cmCast<BrowserNode>(categories.at(i))->getName());
    ASSERT_EQ(names.size(), 2u);
    // The entries come in the order of their combined value: 0, for no category, stands before
    // 196615. The cast of categories.at(1) below relies on this order.
    EXPECT_EQ(names[0], "(No category)");
    EXPECT_EQ(names[1], archiveCategoryName(3 * 65536 + 7));
    auto* category = cmCast<ArchiveCategoryNode>(categories.at(1));
    CmLinkedList programs;
    category->getSubNodes(programs);
    // The archive holds two programs, but the category's node lists just the one saved with 3 and
    // 7; plain.fxp belongs under "(No category)".
    ASSERT_EQ(programs.getCount(), 1);
    EXPECT_STREQ(programs.at(0)->getClassName(), "VstProgramNode");
    releaseNodes(programs);
    releaseNodes(categories);
    list->release();
}

TEST(ArchiveCategories, NamesAndFilterAnswersFollowTheValue)
{
    EXPECT_EQ(archiveCategoryName(0), "(No category)");
    VsPatchCategory known{3, 7};
    const char* category = VsPatchCategory::getCategoryName(known, false);
    const char* sub = VsPatchCategory::getName(known, false);
    // The expected text is put together from the category tables, so the check holds whether or
    // not they have names for 3 and 7. If either name is missing, the fallback with the bare
    // numbers is expected.
    const std::string expected = category && sub ? std::string(category) + " - " + sub : "? Unknown Category: 3,7";
    EXPECT_EQ(archiveCategoryName(3 * 65536 + 7), expected);
    // 200 * 65536 + 9 splits back into 200 and 9, and the fallback text shows both, so a value
    // without a name can still be told from others.
    EXPECT_EQ(archiveCategoryName(200 * 65536 + 9), "? Unknown Category: 200,9");

    ArchiveCategoryNode node(nullptr, 3 * 65536 + 7);
    // The node stands for 3,7. A subcategory of -1 accepts any subcategory of the category, so
    // 3,-1 passes while 3,6 and 4,-1 do not. With -1 for both, the answer follows the `programs`
    // flag.
    struct Case
    {
        int32_t category, subcategory;
        bool programs, accepted;
    } cases[] = {
        {3, -1, false, true}, {3, 7, false, true}, {3, 6, false, false}, {4, -1, false, false},
        {-1, -1, true, true}, {-1, -1, false, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(node.acceptsCategory(c.category, c.subcategory, c.programs), c.accepted)
            << c.category << "," << c.subcategory;
}

// ---------------------------------------------------------------- library files

class LibraryFileImport : public ::testing::Test
{
protected:
    // The dialog script is global state. It is reset before and after each test, so that an unused
    // answer cannot reach a dialog of another test.
    void SetUp() override
    {
        platform::dialogs::script::reset();
        sampler = std::make_unique<VstSampler>(nullptr, 1, 3920);
        sampler->open();
    }
    void TearDown() override
    {
        sampler.reset();
        platform::dialogs::script::reset();
    }
    // Static because the chooser is passed as a plain function and has no other way to reach the
    // test's folder. It must be filled before an import asks for the folder.
    static std::string gFolder;
    // Stands in for the folder dialog: it writes the folder into the argument and returns true, as
    // when a user has picked one.
    static bool chooser(const char*, FNPath& folder)
    {
        folder.setFullPath(gFolder.c_str(), FPath::kFolder);
        return true;
    }
    plugintest::Bundle bundle;
    browsertest::TempTree tree;
    std::unique_ptr<VstSampler> sampler;
};
std::string LibraryFileImport::gFolder;

// One SoundFont is imported twice, straight into slot 1 and through the browser's node into slot
// 2, and the zones of both are compared as text.
TEST_F(LibraryFileImport, ASoundFontGivesTheZonesOfTheBrowsersImport)
{
    const std::string sf2 = tree.file("one.sf2", usftest::sf2Bytes(usftest::sf2Presets({"Solo"})));
    VstZoneRanges ranges{36, 36, 0, 127};
    int32_t count = 0;
    VstSamplerPatch* direct = sampler->getProgramSlot(1);
    direct->importFile(VstPath(sf2.c_str()), ranges, true, count, false);
    EXPECT_EQ(count, 1);
    // An ASSERT, because the checks at the end reach for the first sample of the first child
    // without testing for null. The total also counts zones in child programs, which is where this
    // import puts them.
    ASSERT_EQ(direct->getTotalSampleCount(), 1);

    gFolder = tree.folder("browser");
    UsfImportJob::setFolderChooser(chooser);
    auto* file = new UsfFileNode(nullptr, new FNPath(sf2.c_str(), FPath::kFile));
    CmLinkedList programs, pending, rest;
    file->getSubNodes(programs);
    ASSERT_EQ(programs.getCount(), 1);
    // The node is only borrowed by `pending`; its reference stays with `programs` and is released
    // at the end.
    pending.add(programs.at(0));
    ImportOptions options(sampler.get());
    options.targetPatch = sampler->getProgramSlot(2);
    EXPECT_TRUE(cmCast<UsfProgramNode>(programs.at(0))->performImport(pending, rest, options));
    // The chooser belongs to the class and not to this job, so it is taken back at once and no
    // later import in the process can be answered by it.
    UsfImportJob::setFolderChooser(nullptr);
    VstSamplerPatch* browsed = sampler->getProgramSlot(2);

    // Writes one line for each zone in the program's direct children. Zones on the program itself
    // or deeper down are left out. Loop points are cut to whole frames, so 99.2 and 99.6 would
    // compare as equal.
    auto describe = [](VstSamplerPatch* program) {
        std::vector<std::string> out;
        for (int32_t c = 0; c < program->getChildCount(); ++c) {
            VstSamplerPatch* child = program->getChild(c);
            for (int32_t z = 0; z < child->getSampleCount(); ++z) {
                VstSample* zone = child->getSample(z);
                char name[80] = {};
                zone->getName(name);
                out.push_back(std::string(child->name()) + "/" + name + " " + std::to_string(zone->keyLow) + "-"
                    + std::to_string(zone->keyHigh) + " root " + std::to_string(zone->rootKey) + " loop "
                    + std::to_string(int(zone->loops[0].start)) + "-" + std::to_string(int(zone->loops[0].end)));
            }
        }
        return out;
    };
    EXPECT_EQ(describe(direct), describe(browsed));
    // Two empty lists would be equal too, so the comparison above proves something only together
    // with this check.
    EXPECT_FALSE(describe(direct).empty());
    ASSERT_NE(direct->getChild(0)->getSample(0)->getSamplePath(), nullptr);
    // Loading the audio shows that the path leads to a readable file, which the comparison of
    // names and numbers cannot tell.
    EXPECT_TRUE(direct->getChild(0)->getSample(0)->loadAudio(false));

    releaseNodes(programs);
    file->release();
}

TEST_F(LibraryFileImport, AFileNoImporterKnowsStillGoesToTheSampleListReader)
{
    tree.folder("s");
    ASSERT_TRUE(groovetest::writeWave(tree.path("s/a.wav"), 500));
    // The list names the folder "s" and the file "a.wav" separately, and the wave was written as
    // s/a.wav beside the list, so the reader has to join the two and start from the list's own
    // folder.
    const std::string list = tree.file("kit.lst", "vst samples,default,s,x,1,0,0,60,A,a.wav,0,0,0,0,1,1,0,0,");
    VstZoneRanges ranges{36, 36, 0, 127};
    int32_t count = 0;
    sampler->getProgramSlot(3)->importFile(VstPath(list.c_str()), ranges, true, count, false);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(sampler->getProgramSlot(3)->getSampleCount(), 1);
    const std::string junk = tree.file("junk.bin", std::string(300, 'x'));
    sampler->getProgramSlot(4)->importFile(VstPath(junk.c_str()), ranges, true, count, false);
    // `count` still held 1 from the import before, so a 0 here shows that importFile sets it for a
    // file it cannot read as well.
    EXPECT_EQ(count, 0);
    EXPECT_EQ(sampler->getProgramSlot(4)->getTotalSampleCount(), 0);
}

} // namespace

TEST_F(BrowserRegistrations, AnArchiveAnswersThePagesCategoryTest)
{
    archiveWithDescription(tree.path("lib"), "Lib", {{"warm.fxp", browsertest::programFile({"Warm", {"a"}, {}})}});
    auto* folder = new FolderNode(nullptr, new FNPath(tree.path("lib").c_str(), FPath::kFolder));
    CmLinkedList nodes;
    folder->getSubNodes(nodes);
    ArchiveRoot* archive = nullptr;
    for (int32_t i = 0; i < nodes.getCount(); ++i)
        if (auto* r = cmCast<ArchiveRoot>(nodes.at(i)))
            archive = r;
    ASSERT_NE(archive, nullptr);
    void* face = nullptr;
    // The interface is handed out with a reference of its own, which the release below gives back.
    // The archive lives on through `nodes` and is used again after that.
    ASSERT_EQ(archive->queryInterface(IArchiveCategoryTest::iid, &face), kResultOk);
    auto* test = static_cast<IArchiveCategoryTest*>(face);
    // An interface pointer may have another address than the object, so it is cast back to
    // ArchiveRoot before the two are compared.
    EXPECT_EQ(static_cast<ArchiveRoot*>(test), archive);
    test->release();
    // Without a category set the filter does not ask.
    ImportNodeFilter filter;
    filter.setFileType(&BrowserFileTypes::content(), true);
    EXPECT_TRUE(filter.accepts(archive));
    releaseNodes(nodes);
    folder->release();
}

TEST_F(BrowserRegistrations, TheCategoryFilterPassesAnArchiveByTheProgramsInItsFolders)
{
    // No index in the archive: the categories are read from the program files.
    browsertest::ProgramLayout pad{"Warm", {"a"}, {}};
    pad.category = 3;
    pad.subcategory = 7;
    browsertest::ProgramLayout lead{"Lead", {"b"}, {}};
    lead.category = 5;
    lead.subcategory = 2;
    // One program lies two folders deep and the other at the top level, so the filter has to
    // search the whole tree to find both categories.
    archiveWithDescription(tree.path("lib"), "Lib",
        {{"Pads/Deep/warm.fxp", browsertest::programFile(pad)}, {"lead.fxp", browsertest::programFile(lead)}});
    auto* folder = new FolderNode(nullptr, new FNPath(tree.path("lib").c_str(), FPath::kFolder));
    CmLinkedList archives;
    folder->getSubNodes(archives);
    ArchiveRoot* root = nullptr;
    for (int32_t i = 0; i < archives.getCount(); ++i)
        if (auto* r = cmCast<ArchiveRoot>(archives.at(i))) root = r;
    ASSERT_NE(root, nullptr);
    ASSERT_NE(*root->getMountName(), 0);

    ImportNodeFilter filter;
    filter.setFileType(&BrowserFileTypes::content(), true);
    struct Case
    {
        int16_t category, subcategory;
        // Since 3,-1 asks for any subcategory, warm.fxp answers it; 3,6 finds the category but not
        // the subcategory; 4,-1 finds neither. With -1,-1 no category is asked for and the archive
        // passes.
        bool passes;
    } const cases[] = {{3, 7, true}, {3, -1, true}, {3, 6, false}, {5, 2, true}, {4, -1, false}, {-1, -1, true}};
    for (const Case& c : cases) {
        // One filter serves all the cases, so each answer must follow the latest category and not
        // one kept from the case before.
        filter.setCategory(c.category, c.subcategory);
        EXPECT_EQ(filter.accepts(root), c.passes) << c.category << "," << c.subcategory;
    }
    releaseNodes(archives);
    folder->release();
}
