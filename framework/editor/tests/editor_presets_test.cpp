/*
 * Exercises preset lists from plain objects in memory up to files on disk. The earlier tests build
 * lists, pointers and multi presets directly and pass them through attributes or a memory stream.
 * The PresetPoolTest cases go through the shared pool of getPresetPool(), with a private home and
 * bundle folder: files are put in place, startupLoad() or findList() reads them, and the test then
 * compares the list with the folder. Where a test calls resetPresetPool() midway, it acts as a
 * program restart, so what the next load finds must come from disk. Objects are reference counted,
 * so ownership of what is passed in or handed back matters throughout.
 */
#include "framework/editor/fmultipreset.h"
#include "framework/editor/fpreset.h"
#include "framework/editor/fpresetpointer.h"
#include "framework/editor/fpresetpool.h"
#include "framework/editor/gmodel.h"
#include "framework/editor/tests/editor_preset_test_support.h"
#include "framework/files/farchive.h"
#include "framework/files/fmemorystream.h"
#include "framework/files/fnpath.h"
#include "framework/gui/description/uiwizard.h"
#include "framework/xml/fxmlarchive.h"
#include "framework/gui/app/tests/app_test_support.h"
#include "framework/xml/fattributes.h"
#include "platform/bundle/image.h"
#include "platform/sys/tests/childwait.h"

#include "platform/fs/tests/savemode_check.h"
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Joins the names in index order, so one comparison checks count, order and spelling; an empty
// list gives an empty string. The loop must stay below getPresetCount(), because getPresetName()
// gives null outside the range and a null cannot be appended.
std::string presetNames(FPresetList& list)
{
    std::string out;
    for (int32_t i = 0; i < list.getPresetCount(); ++i)
        out += std::string(i ? "," : "") + list.getPresetName(i);
    return out;
}

// Reads in binary mode so that two reads can be compared byte for byte. A file that cannot be
// opened gives an empty string, not an error.
std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Creates missing parent folders and replaces what the file held. The stream closes on return, so
// the code under test sees the complete bytes.
void writeFile(const fs::path& path, const std::string& bytes)
{
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

// A private home with the preferences under it and a bundle whose Contents
// folder the test fills; the pool starts empty and is dropped afterwards.
class PresetPoolTest : public ::testing::Test
{
protected:
    // The order matters: the contents path is built from the home that env provides, and the
    // override is in place before the pool is reset, so a pool made later looks into this test's
    // folders.
    void SetUp() override
    {
        env = std::make_unique<AppTestEnvironment>();
        contents = fs::path(env->home) / "Bundle" / "Contents";
        fs::create_directories(contents);
        platform::bundle::setContentsFolderOverride(contents.string());
        resetPresetPool();
    }
    // Undoes SetUp in reverse: the pool goes first, while the bundle override and the home it
    // worked with are still in force.
    void TearDown() override
    {
        resetPresetPool();
        platform::bundle::setContentsFolderOverride("");
        env.reset();
    }
    // The path object comes with a reference the caller must drop, so its text is copied into the
    // result before decRef(). Asking for the path does not create the folder; the first-start test
    // relies on that.
    fs::path poolFolder()
    {
        FNPath* p = FPresetPool::newPoolFolder(true);
        fs::path out = p->getNativePath().text();
        p->decRef();
        return out;
    }

    std::unique_ptr<AppTestEnvironment> env;
    fs::path contents;
};

// Gives the name of the root element, or an empty string when xmllint fails, since its error
// output is dropped. The single quotes keep a path with a space, such as one under "Sound Edit", a
// single argument. The newline after the result is cut off so that callers can compare the bare
// name.
std::string rootTagOf(const fs::path& file)
{
    std::string command = "xmllint --xpath 'name(/*)' '" + file.string() + "' 2>/dev/null";
    std::string out = childwait::shellOutput(command);
    while (!out.empty() && (out.back() == '\n' || out.back() == ' '))
        out.pop_back();
    return out;
}

} // namespace

TEST(PresetList, AddRemoveAndRenameFollowTheModifiableBit)
{
    FPresetList list("L");
    // Position -1 appends, and the return value is the index the preset got.
    EXPECT_EQ(list.addPreset(new GModel("a"), "A", true, -1), 0);
    EXPECT_EQ(list.addPreset(new GModel("b"), "B", false, -1), 1);
    EXPECT_EQ(list.addPreset(new GModel("c"), "C", true, -1), 2);
    EXPECT_EQ(list.addPreset(new GModel("d"), "D", true, -1), 3);
    // Inserting at 0 shifts the others up, so the fixed preset B moves from index 1 to 2. That is
    // why the refused remove and rename below use index 2.
    EXPECT_EQ(list.addPreset(new GModel("z"), "Z", true, 0), 0);
    EXPECT_EQ(presetNames(list), "Z,A,B,C,D");
    EXPECT_FALSE(list.removePreset(2));
    EXPECT_FALSE(list.renamePreset(2, "X"));
    EXPECT_EQ(list.getPresetName(9), nullptr);
    EXPECT_EQ(list.getPresetObject(-1), nullptr);
    // A successful rename also marks the preset as renamed, and the mark stays until it is cleared
    // explicitly.
    EXPECT_TRUE(list.renamePreset(1, "A2"));
    EXPECT_TRUE(list.isPresetRenamed(1));
    list.clearPresetRenamed(1);
    EXPECT_FALSE(list.isPresetRenamed(1));
    EXPECT_TRUE(list.removePreset(0));
    EXPECT_EQ(presetNames(list), "A2,B,C,D");
    // Null object and null name are both accepted. Four presets are left at this point, so the new
    // one has index 4, and its name reads back as an empty string, not null.
    list.addPreset(nullptr, nullptr, true, -1);
    EXPECT_STREQ(list.getPresetName(4), "");
}

TEST(PresetList, RemovingFixedPresetsKeepsTheModifiableOnes)
{
    FPresetList list("L");
    // F1 and F2 are neighbours on purpose: a loop that steps on after removing F1 would skip F2.
    // The result tells whether something was removed, hence false on the second call.
    list.addPreset(new GModel("1"), "F1", false, -1);
    list.addPreset(new GModel("2"), "F2", false, -1);
    list.addPreset(new GModel("3"), "M", true, -1);
    list.addPreset(new GModel("4"), "F3", false, -1);
    EXPECT_TRUE(list.removeFixedPresets());
    EXPECT_EQ(presetNames(list), "M");
    EXPECT_FALSE(list.removeFixedPresets());
}

TEST(PresetList, AttributesKeepFlagsAndSkipFixedAndEmptyPresets)
{
    struct Case
    {
        uint32_t flags;
        bool noModify;
        bool unrenamed;
    };
    // Attributes are written for bits that are clear: flags 0 stores both, flags 3 stores neither,
    // and flags 1 stores only "Unrenamed". Value 1 therefore goes with "No Modify" and value 2
    // with "Unrenamed", and loading has to turn a missing attribute back into a set bit.
    for (Case c : { Case { 0, true, true }, Case { 3, false, false }, Case { 1, false, true } }) {
        FPreset p(new GModel("m"), "P");
        p.setFlags(c.flags);
        FAttributes a;
        EXPECT_TRUE(p.storeAttributes(a));
        EXPECT_EQ(a.contains("No Modify"), c.noModify) << c.flags;
        EXPECT_EQ(a.contains("Unrenamed"), c.unrenamed) << c.flags;
        FPreset back;
        back.loadAttributes(a);
        EXPECT_EQ(back.getFlags(), c.flags);
        EXPECT_EQ(presetModelName(back.getObject()), "m");
    }

    FPresetList fixed("Only Fixed");
    // One preset is fixed and the other has no object, so neither is stored and the call returns
    // false. The ID is written all the same and is the single member.
    fixed.addPreset(new GModel("f"), "F", false, -1);
    fixed.addPreset(nullptr, "Empty", true, -1);
    FAttributes a;
    EXPECT_FALSE(fixed.storeAttributes(a));
    EXPECT_STREQ(a.getString("ID"), "Only Fixed");
    EXPECT_EQ(a.getMemberCount(), 1);

    FPresetList tree("T");
    tree.addPreset(new GModel("x"), "X", true, -1);
    tree.newSubList("Sub")->addPreset(new GModel("y"), "Y", true, -1);
    // An empty sub-list is not stored, so one of the two sub-lists comes back. It comes back as a
    // plain FPresetList although the list that loads it is an FPresetListOwnFile.
    tree.newSubList("Nothing");
    FAttributes stored;
    EXPECT_TRUE(tree.storeAttributes(stored));
    FPresetListOwnFile back;
    ASSERT_TRUE(back.loadAttributes(stored));
    EXPECT_EQ(presetNames(back), "X");
    ASSERT_EQ(back.getSubListCount(), 1);
    EXPECT_EQ(presetNames(*back.getSubList(0)), "Y");
    EXPECT_STREQ(back.getSubList(0)->getClassName(), "FPresetList");
    // Loading without an ID fails, and it also empties the list: the preset X from the load before
    // is gone.
    FAttributes noId;
    EXPECT_FALSE(back.loadAttributes(noId));
    EXPECT_EQ(back.getPresetCount(), 0);
}

TEST(PresetList, MergeJoinsSubListsOfOneNameAndMovesTheOthers)
{
    auto* to = new FPresetList("D");
    to->addPreset(new GModel("1"), "Same", true, -1);
    to->newSubList("A")->addPreset(new GModel("2"), "A1", true, -1);
    auto* from = new FPresetList("S");
    from->addPreset(new GModel("3"), "Same", true, -1);
    from->newSubList("A")->addPreset(new GModel("4"), "A2", true, -1);
    from->newSubList("B")->addPreset(new GModel("5"), "B1", true, -1);
    // Presets are not matched by name, so both called "Same" are kept. Sub-lists are: the two
    // named "A" become one holding A1,A2, while "B" moves over whole. The source ends up empty but
    // still belongs to the caller, who releases it.
    mergePresetLists(to, from);
    EXPECT_EQ(presetNames(*to), "Same,Same");
    EXPECT_EQ(presetNames(*to->findSubList("A")), "A1,A2");
    ASSERT_NE(to->findSubList("B"), nullptr);
    EXPECT_EQ(presetNames(*to->findSubList("B")), "B1");
    EXPECT_EQ(from->getPresetCount(), 0);
    EXPECT_EQ(from->getSubListCount(), 0);
    from->release();
    to->release();
}

TEST(PresetList, BinaryFormKeepsOnlyModifiablePresets)
{
    FPresetList list("Bin");
    list.addPreset(new GModel("m"), "Mod", true, -1);
    list.addPreset(new GModel("f"), "Fixed", false, -1);
    // This sub-list holds a modifiable preset and is still lost, because the binary form carries
    // no sub-lists.
    list.newSubList("Dropped")->addPreset(new GModel("s"), "S", true, -1);
    FMemoryStream stream;
    {
        // The writing archive ends with this scope, before the stream is rewound for reading.
        FNewArchive out(&stream, true);
        ASSERT_TRUE(out.writeObject(&list));
    }
    stream.rewind();
    FNewArchive in(&stream, false);
    auto* back = cmCast<FPresetList>(in.readObject("CmObject"));
    ASSERT_NE(back, nullptr);
    EXPECT_STREQ(back->getName().text(), "Bin");
    EXPECT_EQ(presetNames(*back), "Mod");
    EXPECT_EQ(back->getSubListCount(), 0);
    EXPECT_EQ(presetModelName(back->getPresetObject(0)), "m");
    back->release();
}

// An old binary pool whose preset holds itself (its object a reference back
// to the preset being read): taken as it stands, the preset would keep itself
// alive for ever. The pool refuses the file.
TEST(PresetList, AnOldPoolWhosePresetHoldsItselfIsRefused)
{
    FMemoryStream stream;
    {
        CmLinkedList lists;
        // The container takes over the reference of each list added, so the test does not release
        // the list itself.
        lists.ownership = CmContainer::kTakesOver;
        auto* list = new FPresetList("Ring");
        list->addPreset(new GModel("m"), "Plain", true, -1);
        list->addPreset(new GModel("x"), "Self", true, -1);
        FPreset* self = list->getPreset(1);
        // This count is for the reference the preset is about to hold on itself. The ring has to
        // exist only while the bytes are written; setObject(nullptr) below breaks it so that the
        // lists can be freed.
        self->incRef();
        self->setObject(self);
        lists.add(list);
        {
            FNewArchive out(&stream, true);
            EXPECT_TRUE(lists.store(out));
        }
        self->setObject(nullptr);
    }
    stream.rewind();
    auto* pool = new FPresetPool;
    bool loaded;
    {
        FNewArchive in(&stream, false);
        loaded = pool->load(in);
    }
    EXPECT_FALSE(loaded);
    // The refusal alone is not enough: whatever lists the pool may have kept from the file must
    // not contain a preset that is its own object.
    for (int32_t i = 0; i < pool->getMemoryLists().getCount(); ++i) {
        auto* list = cmCast<FPresetList>(pool->getMemoryLists().at(i));
        for (int32_t p = 0; list && p < list->getPresetCount(); ++p)
            EXPECT_NE(list->getPreset(p)->getObject(), list->getPreset(p)) << "a preset holds itself";
    }
    pool->release();
}

TEST(PresetList, ReservedNamesCannotBecomeFileNames)
{
    // "." and ".." refer to folders and a slash would lead into another one, so these cannot be
    // file names. Only the exact forms are refused: "..." and a leading dot are ordinary names.
    for (const char* bad : { "", ".", "..", "a/b", "/" })
        EXPECT_FALSE(isUsablePresetName(bad)) << bad;
    for (const char* good : { "My Sound", "...", ".hidden", "a.b" })
        EXPECT_TRUE(isUsablePresetName(good)) << good;
}

// ---------------------------------------------------------------------------

namespace {

// Records sender and message of each notification in order. It takes no reference on the sender,
// so the stored pointers serve for comparison only.
class PointerOwner : public CmObject
{
public:
    void update(CmObject* sender, int32_t message) override { told.push_back({ sender, message }); }
    std::vector<std::pair<CmObject*, int32_t>> told;
};

} // namespace

TEST(PresetPointer, TheListDependsOnATargetOnceAndTellsEachOwner)
{
    auto* target = new GModel("t");
    PointerOwner o1, o2;
    {
        FPresetPointer a(target, &o1);
        {
            FPresetPointer b(target, &o2);
            target->changed(kChanged);
            EXPECT_EQ(o1.told.size(), 1u);
            EXPECT_EQ(o2.told.size(), 1u);
        }
        // With b gone, only o1 is told. The target's count of 2 is the test's own reference plus
        // one that goes when a does.
        target->changed(kChanged);
        EXPECT_EQ(o1.told.size(), 2u);
        EXPECT_EQ(o2.told.size(), 1u);
        EXPECT_EQ(target->getRefCount(), 2);
    }
    target->changed(kChanged);
    EXPECT_EQ(o1.told.size(), 2u);
    EXPECT_EQ(target->getRefCount(), 1);
    target->release();
}

TEST(PresetPointer, ReplacingTellsEveryOwnerButTheInitiator)
{
    auto* old = new GModel("old");
    auto* fresh = new GModel("new");
    PointerOwner o1, o2;
    FPresetPointer a(old, &o1);
    FPresetPointer b(old, &o2);
    // The initiator's pointer is switched like the others, but o1 gets no message. For o2 the
    // sender is the new object, not the old one, whose count falls back to the test's own
    // reference.
    replacePresetObject(old, fresh, &o1);
    EXPECT_EQ(a.getTarget(), fresh);
    EXPECT_EQ(b.getTarget(), fresh);
    EXPECT_TRUE(o1.told.empty());
    ASSERT_EQ(o2.told.size(), 1u);
    EXPECT_EQ(o2.told[0].first, fresh);
    EXPECT_EQ(old->getRefCount(), 1);
    // The list follows the new target.
    fresh->changed(kChanged);
    EXPECT_EQ(o1.told.size(), 1u);
    // The two messages o2 ends with are the first replacement and the change of fresh above, so
    // replacing by null clears the pointers without telling the owners.
    replacePresetObject(fresh, nullptr, nullptr);
    EXPECT_EQ(a.getTarget(), nullptr);
    EXPECT_EQ(b.getTarget(), nullptr);
    EXPECT_EQ(o2.told.size(), 2u);
    EXPECT_EQ(fresh->getRefCount(), 1);
    old->release();
    fresh->release();
}

TEST(MultiPreset, AppliesCopiesEntryByEntryAndRecursively)
{
    auto* inner = new FMultiPreset;
    inner->addTargetEntry(new GModel("i1"));
    auto* live = new FMultiPreset;
    live->addTargetEntry(new GModel("a"));
    // The entry takes over a reference, so one is added for the test, which looks at inner again
    // after the copy is applied and releases it at the end.
    inner->incRef();
    live->addTargetEntry(inner);
    PointerOwner owner;
    FPresetPointer watch(live, &owner);

    // The clone reaches down into nested multi presets: renaming both models in the copy leaves
    // "a" and "i1" in the live one.
    FMultiPreset* copy = live->clone();
    EXPECT_TRUE(copy->isCopy());
    cmCast<GModel>(copy->getEntryObject(0))->setName("a2");
    cmCast<GModel>(cmCast<FMultiPreset>(copy->getEntryObject(1))->getEntryObject(0))->setName("i2");

    // An object with another entry count, here 0 against 2, or one that is no multi preset is
    // ignored: nothing changes and no owner is told.
    FMultiPreset wrongCount;
    applyMultiPreset(live, &wrongCount, nullptr);
    GModel notMulti("x");
    applyMultiPreset(live, &notMulti, nullptr);
    EXPECT_EQ(presetModelName(live->getEntryObject(0)), "a");
    EXPECT_TRUE(owner.told.empty());

    // Values are copied into the existing entries, so inner, still the same object, now holds
    // "i2". The owner is told once, by the outer object, although two levels changed.
    applyMultiPreset(live, copy, nullptr);
    EXPECT_EQ(presetModelName(live->getEntryObject(0)), "a2");
    EXPECT_EQ(presetModelName(inner->getEntryObject(0)), "i2");
    ASSERT_EQ(owner.told.size(), 1u);
    EXPECT_EQ(owner.told[0].first, live);

    FAttributes noFlag;
    FMultiPreset loaded;
    EXPECT_FALSE(loaded.loadAttributes(noFlag));
    EXPECT_EQ(loaded.getEntryCount(), 0);
    FAttributes stored;
    copy->storeAttributes(stored);
    EXPECT_TRUE(loaded.loadAttributes(stored));
    EXPECT_TRUE(loaded.isCopy());
    EXPECT_EQ(loaded.getEntryCount(), 2);

    copy->release();
    inner->release();
    // watch lives to the end of the test and holds a reference, so it lets go of live before the
    // test gives up its own.
    watch.setTarget(nullptr);
    live->release();
}

// ---------------------------------------------------------------------------

// A preset added to a folder list is a new file of the user's (a list never
// writes over a preset): the mode new files get, under either mask.
TEST_F(PresetPoolTest, APresetAFolderListAddsHasTheModeOfANewFile)
{
    const fs::path folder = contents / "Presets" / "Modes";
    fs::create_directories(folder);
    auto* list = new FFilePresetList(new FNPath(folder.string().c_str(), FPath::kFolder), nullptr);
    // A folder list writes the object to a file and leaves the caller's reference alone, so a
    // model on the stack can be passed, and more than once.
    GModel model("m");
    // umask applies to the whole process, so the old value is put back afterwards. New files ask
    // for 0666: mask 022 leaves 0644 and mask 027 leaves 0640.
    const mode_t before = umask(022);
    ASSERT_EQ(list->addPreset(&model, "Open", true, -1), 0);
    umask(027);
    ASSERT_GE(list->addPreset(&model, "Closer", true, -1), 0);
    umask(before);
    list->release();
    EXPECT_EQ(savemode::modeOf((folder / "Open.xml").string()), 0644);
    EXPECT_EQ(savemode::modeOf((folder / "Closer.xml").string()), 0640);
}

TEST_F(PresetPoolTest, FirstStartCopiesTheFactoryFolderAndFolderListsWriteFiles)
{
    // A factory list with one preset of our own, made by a folder list.
    {
        auto* factory = new FFilePresetList(
            new FNPath((contents / "Presets" / "Sound Edit").string().c_str(), FPath::kFolder), nullptr);
        GModel warm("factory");
        ASSERT_EQ(factory->addPreset(&warm, "Warm", true, -1), 0);
        factory->release();
    }
    fs::path pool = poolFolder();
    // The factory folder is copied when there is no pool folder yet, so its absence is a
    // precondition of this test.
    ASSERT_FALSE(fs::exists(pool));
    getPresetPool()->startupLoad();
    ASSERT_TRUE(fs::exists(pool / "Sound Edit" / "Warm.xml"));

    FPresetList* list = getPresetPool()->findList("Sound Edit", FPresetList::kFolderList);
    EXPECT_EQ(list->getListKind(), 2);
    EXPECT_EQ(presetNames(*list), "Warm");
    auto* model = new GModel("mine");
    // A folder list orders by name and does not follow the requested position: "My Sound" gets
    // index 0, before "Warm", although -1 was passed.
    EXPECT_EQ(list->addPreset(model, "My Sound", true, -1), 0);
    fs::path file = pool / "Sound Edit" / "My Sound.xml";
    ASSERT_TRUE(fs::exists(file));
    // The root tag is the list name plus "Preset", with the space made an underscore because an
    // XML name cannot contain one.
    EXPECT_EQ(rootTagOf(file), "Sound_EditPreset");
    EXPECT_EQ(presetNames(*list), "My Sound,Warm");
    std::string before = readFile(file);
    // A name already taken and an unusable name both give -1, and neither touches the existing
    // file or the count.
    EXPECT_EQ(list->addPreset(model, "My Sound", true, -1), -1);
    for (const char* bad : { "", ".", "..", "x/y" })
        EXPECT_EQ(list->addPreset(model, bad, true, -1), -1) << bad;
    EXPECT_EQ(readFile(file), before);
    EXPECT_EQ(list->getPresetCount(), 2);
    model->release();

    // A folder list reads the object from its file and hands over a reference, which the caller
    // releases. It gives null when nothing can be read.
    CmObject* back = list->getPresetObject(0);
    EXPECT_EQ(presetModelName(back), "mine");
    if (back)
        back->release();
    list->releaseList();
    EXPECT_EQ(getPresetPool()->getFolderListCount(), 0);
}

// The presets a skin ships join the user's file lists when the skin is put
// in force: the editor framework takes them from the description by itself.
TEST_F(PresetPoolTest, ASkinsShippedPresetsBecomeFilesOfTheirListsUnlessThereAlready)
{
    // Builds the bytes of a preset file. The root tag has to be the list name plus "Preset", here
    // "ProgramPreset", or the list "Program" would not take an object from it.
    const auto presetText = [](const char* name) {
        FAttributes list;
        list.setObject("Preset", new GModel(name), FAttributes::kOwned);
        FMemoryStream out;
        FXmlArchive archive(&out, true);
        EXPECT_TRUE(archive.write("ProgramPreset", list));
        return std::string(out.getData(), size_t(out.getSize()));
    };
    const fs::path skin = fs::path(env->home) / "skin";
    writeFile(skin / "warm.xml", presetText("shipped warm"));
    writeFile(skin / "bright.xml", presetText("shipped bright"));
    writeFile(skin / "kept.xml", presetText("shipped kept"));
    writeFile(skin / "skin.xml",
              "<skin><resources>"
              "<preset name=\"Warm\" path=\"warm.xml\" data=\"Program\"/>"
              "<preset name=\"Bright\" path=\"bright.xml\" data=\"Program\" flags=\"temporary\"/>"
              "<preset name=\"Kept\" path=\"kept.xml\" data=\"Program\"/>"
              "</resources></skin>");
    // The user's own preset of one of those names, in the list an open
    // preset menu holds.
    FPresetList* list = getPresetPool()->findList("Program", FPresetList::kFolderList);
    GModel mine("user kept");
    ASSERT_EQ(list->addPreset(&mine, "Kept", true, -1), 0);
    const std::string kept = readFile(poolFolder() / "Program" / "Kept.xml");

    auto* wizard = new UIWizard;
    FNPath file((skin / "skin.xml").string().c_str(), FPath::kFile);
    ASSERT_TRUE(wizard->loadSkin(&file)) << wizard->getErrorText();
    wizard->release();

    EXPECT_EQ(readFile(poolFolder() / "Program" / "Kept.xml"), kept);
    EXPECT_TRUE(fs::exists(poolFolder() / "Program" / "Warm.xml"));
    EXPECT_TRUE(fs::exists(poolFolder() / "Program" / "Bright.xml"));
    // The list was found before the skin was loaded and still shows the new files, without being
    // released and found again.
    EXPECT_EQ(presetNames(*list), "Bright,Kept,Warm");
    for (int32_t i = 0; i < list->getPresetCount(); ++i) {
        const std::string name = list->getPresetName(i);
        CmObject* object = list->getPresetObject(i);
        EXPECT_EQ(presetModelName(object), name == "Kept" ? "user kept" : name == "Warm" ? "shipped warm" : "shipped bright");
        // "Bright" was declared with the temporary flag, which makes it the one preset here that
        // cannot be modified.
        EXPECT_EQ(list->isPresetModifiable(i), name != "Bright") << name;
        if (object)
            object->release();
    }
    list->releaseList();
}

TEST_F(PresetPoolTest, FolderListsAreSharedWhileHeldAndReadAgainAfterwards)
{
    FPresetList* a = getPresetPool()->findList("A", FPresetList::kFolderList);
    FPresetList* b = getPresetPool()->findList("A", FPresetList::kFolderList);
    EXPECT_EQ(a, b);
    EXPECT_EQ(a->getPresetCount(), 0);
    // The held list does not look at the folder again, so its count stays 0. Each findList() needs
    // its own releaseList(); only after both is the folder read anew and "Late" appears.
    writeFile(poolFolder() / "A" / "Late.xml", "<APreset></APreset>\n");
    EXPECT_EQ(a->getPresetCount(), 0);
    a->releaseList();
    b->releaseList();
    FPresetList* c = getPresetPool()->findList("A", FPresetList::kFolderList);
    EXPECT_EQ(presetNames(*c), "Late");
    // Listed by name, but its root tag is not the list's or it holds nothing.
    EXPECT_EQ(c->getPresetObject(0), nullptr);
    c->releaseList();

    // The first call settles the kind: asking for "M" again with kind 1 gives the same list, still
    // of kind 0.
    FPresetList* m0 = getPresetPool()->findList("M", 0);
    FPresetList* m1 = getPresetPool()->findList("M", 1);
    EXPECT_EQ(m0, m1);
    EXPECT_EQ(m0->getListKind(), 0);
}

TEST_F(PresetPoolTest, FolderListRenameAndRemoveWorkOnTheFiles)
{
    FPresetList* list = getPresetPool()->findList("Keys", FPresetList::kFolderList);
    auto* model = new GModel("k");
    list->addPreset(model, "One", true, -1);
    list->addPreset(model, "Two", true, -1);
    model->release();
    fs::path folder = poolFolder() / "Keys";
    EXPECT_TRUE(list->renamePreset(0, "Uno"));
    EXPECT_TRUE(fs::exists(folder / "Uno.xml"));
    EXPECT_FALSE(fs::exists(folder / "One.xml"));
    // "Two" is taken, so the rename is refused. The renamed preset keeps its place until the
    // folder is read again: "Uno" stays at 0 and "Two" at 1, which the removal below depends on.
    EXPECT_FALSE(list->renamePreset(0, "Two"));
    EXPECT_TRUE(list->removePreset(1));
    EXPECT_FALSE(fs::exists(folder / "Two.xml"));
    EXPECT_EQ(presetNames(*list), "Uno");
    FPresetList* sub = list->newSubList("Sub");
    auto* s = new GModel("s");
    EXPECT_EQ(sub->addPreset(s, "Deep", true, -1), 0);
    s->release();
    // A sub-list is a folder inside its parent's, but its files carry the root tag of the top
    // list, "KeysPreset", not one made from "Sub".
    EXPECT_EQ(rootTagOf(folder / "Sub" / "Deep.xml"), "KeysPreset");
    list->releaseList();
}

TEST_F(PresetPoolTest, OldBinaryPoolLoadsOnceAndTheSaveWritesThePoolFile)
{
    // Our own writer, then the old class names put in (same lengths).
    std::string bytes;
    {
        CmLinkedList lists;
        lists.ownership = CmContainer::kTakesOver;
        auto* a = new FPresetList("Colours");
        a->addPreset(new GModel("red"), "Red", true, -1);
        a->addPreset(new GModel("blue"), "Blue", true, -1);
        auto* b = new FPresetList("Zones");
        b->addPreset(new GModel("z"), "Zone", true, -1);
        lists.add(a);
        lists.add(b);
        FMemoryStream stream;
        {
            FNewArchive out(&stream, true);
            ASSERT_TRUE(lists.store(out));
        }
        bytes.assign(static_cast<const char*>(stream.getData()), size_t(stream.getSize()));
        // Changes only the first letter, so "FPresetList" becomes "PPresetList" and the byte count
        // stays the same. The changed spot no longer matches, so searching again from it moves on
        // to the next name.
        for (size_t at = bytes.find("FPreset"); at != std::string::npos; at = bytes.find("FPreset", at))
            bytes[at] = 'P';
    }
    writeFile(contents / "Presets2.bin", bytes);
    FPresetPool* pool = getPresetPool();
    pool->startupLoad();
    // The old file is removed once its lists are taken over, so a later start cannot load them a
    // second time.
    EXPECT_FALSE(fs::exists(contents / "Presets2.bin"));
    EXPECT_EQ(presetNames(*pool->findList("Colours", 0)), "Red,Blue");
    EXPECT_EQ(presetNames(*pool->findList("Zones", 0)), "Zone");

    ASSERT_TRUE(pool->save());
    fs::path file = poolFolder() / "RAMPresets.xml";
    ASSERT_TRUE(fs::exists(file));
    EXPECT_EQ(rootTagOf(file), "Presets");
    EXPECT_NE(readFile(file).find("name=\"Pool\""), std::string::npos);

    // The binary file is gone by now, so the lists found after this restart can only come from
    // RAMPresets.xml.
    resetPresetPool();
    getPresetPool()->startupLoad();
    FPresetList* again = getPresetPool()->findList("Colours", 0);
    EXPECT_EQ(presetNames(*again), "Red,Blue");
    EXPECT_EQ(presetModelName(again->getPresetObject(1)), "blue");
    EXPECT_EQ(presetNames(*getPresetPool()->findList("Zones", 0)), "Zone");
}

// The pool's files are the user's files: the mode new files get, or the one
// of the file each replaces.
TEST_F(PresetPoolTest, SavedPoolFilesHaveTheModeOfANewFileOrKeepTheirOwn)
{
    FPresetPool* pool = getPresetPool();
    FPresetList* memory = pool->findList("Colours", 0);
    FPresetList* own = pool->findList("Theme", 1);
    // The list of kind 0 is saved in RAMPresets.xml and the one of kind 1 in Theme.pxml. Both get
    // a preset with a new name in each round, so whichever file is being checked has new content
    // to save.
    for (const char* name : { "RAMPresets.xml", "Theme.pxml" })
        savemode::expectSaveModes((poolFolder() / name).string(), [&](int round) {
            const std::string preset = "P" + std::to_string(round) + name;
            memory->addPreset(new GModel(preset.c_str()), preset.c_str(), true, -1);
            own->addPreset(new GModel(preset.c_str()), preset.c_str(), true, -1);
            return pool->save();
        });
}

TEST_F(PresetPoolTest, OwnFileListsGetAFileOnlyWithSomethingToStore)
{
    FPresetPool* pool = getPresetPool();
    FPresetList* theme = pool->findList("Theme", 1);
    EXPECT_EQ(theme->getListKind(), 1);
    theme->addPreset(new GModel("dark"), "Dark", true, -1);
    FPresetList* fixedOnly = pool->findList("Fixed", 1);
    fixedOnly->addPreset(new GModel("f"), "F", false, -1);
    // A list with only a fixed preset has nothing to store, so saving must remove the file left
    // from before as well as write none.
    writeFile(poolFolder() / "Fixed.pxml", "stale");
    ASSERT_TRUE(pool->save());
    EXPECT_TRUE(fs::exists(poolFolder() / "Theme.pxml"));
    EXPECT_FALSE(fs::exists(poolFolder() / "Fixed.pxml"));

    resetPresetPool();
    getPresetPool()->startupLoad();
    FPresetList* back = getPresetPool()->findList("Theme", 1);
    EXPECT_EQ(back->getListKind(), 1);
    EXPECT_EQ(presetNames(*back), "Dark");
}

TEST_F(PresetPoolTest, UnreadableFilesChangeNoList)
{
    fs::path pool = poolFolder();
    // This file starts well and breaks off inside its list, while the other is not XML at all. A
    // list begun from the first must not remain in the pool either.
    writeFile(pool / "RAMPresets.xml", "<Presets><rootObjects><root name=\"Pool\"><list name=\"Lists\">");
    writeFile(pool / "Broken.pxml", "not xml at all");
    getPresetPool()->startupLoad();
    EXPECT_EQ(getPresetPool()->getMemoryLists().getCount(), 0);
}
