#include "editor_test_support.h"

#include "framework/files/farchive.h"
#include "framework/files/fmemorystream.h"
#include "framework/xml/fattributes.h"
#include "framework/xml/fxmlarchive.h"

#include <memory>
#include <vector>

namespace {

// An archive that loads a body as if its record had named a class version.
class EditorBodyArchive : public FNewArchive
{
public:
    EditorBodyArchive(FStream* stream, int32_t storedVersion)
        : FNewArchive(stream, false)
    {
        version = storedVersion;
    }
};

std::vector<uint8_t> editorStoreObject(const CmObject* object)
{
    FMemoryStream stream;
    {
        FNewArchive archive(&stream, true);
        EXPECT_TRUE(archive.writeObject(object));
    }
    auto* bytes = reinterpret_cast<const uint8_t*>(stream.getData());
    return std::vector<uint8_t>(bytes, bytes + stream.getSize());
}

CmObject* editorReadObject(std::vector<uint8_t> bytes, const char* kind)
{
    FMemoryStream stream(bytes.empty() ? nullptr : bytes.data(), int32_t(bytes.size()));
    FNewArchive archive(&stream, false);
    return archive.readObject(kind);
}

// The attribute form written as XML and read back into a new list.
FAttributes* editorThroughXml(const CmObject* object)
{
    auto* list = new FAttributes;
    EXPECT_TRUE(object->storeAttributes(*list));
    FMemoryStream stream;
    {
        FXmlArchive out(&stream, true);
        EXPECT_TRUE(out.write("Root", *list));
    }
    list->decRef();
    stream.rewind();
    auto* back = new FAttributes;
    FXmlArchive in(&stream, false);
    EXPECT_TRUE(in.read("Root", *back));
    return back;
}

// "Top" / "docs" (expanded, checked) / "a", "b"; "misc" with an object.
GTree* editorProgramTree()
{
    auto* tree = new GTree("Top", nullptr, GTree::kRetainsObjects);
    GTreeEntry* root = tree->getRoot();
    GTreeEntry* docs = tree->addEntry(root, "docs");
    tree->addEntry(docs, "a");
    tree->addEntry(docs, "b");
    auto* model = new GModel("model");
    tree->addEntry(root, "misc", model);
    model->decRef();
    tree->expandEntry(docs, true);
    docs->setFlags(GTreeEntry::kChecked | GTreeEntry::kCurrent, true);
    return tree;
}

// Each entry as name, ID and flags, in walk order.
std::string editorDescribe(GTree* tree)
{
    std::string out;
    GTreeIterator it(tree, 9);
    while (!it.isDone()) {
        int32_t depth = it.getDepth();
        GTreeEntry* e = it.next();
        FString name;
        if (auto* model = cmCast<GModel>(e->getObject()))
            name.assign(model->getName());
        else
            name.assign(e->getOwnName());
        char flags[16];
        std::snprintf(flags, sizeof flags, "%04x", e->getFlags());
        out += std::string(out.empty() ? "" : " ") + name.text() + "#" + std::to_string(e->getID()) + ":" + flags +
               "@" + std::to_string(depth);
    }
    return out;
}

TEST(EditorStorage, AProgramMadeTreeRoundTripsThroughBothForms)
{
    GTree* tree = editorProgramTree();
    // The current-entry mark is not kept; everything else is.
    const char* expected = "Top#0:0260@0 docs#1:0274@1 a#2:0260@2 b#3:0260@2 model#4:0261@1";
    auto* binary = cmCast<GTree>(editorReadObject(editorStoreObject(tree), "GTree"));
    ASSERT_NE(binary, nullptr);
    EXPECT_EQ(editorDescribe(binary), expected);
    EXPECT_EQ(binary->getFlags(), uint32_t(GTree::kRetainsObjects));
    EXPECT_FALSE(binary->isModified());
    EXPECT_FALSE(tree->isModified()) << "storing cleared the mark";
    binary->decRef();

    tree->addEntry(tree->getRoot(), "late");
    FAttributes* list = editorThroughXml(tree);
    auto* attributed = new GContainerTree;
    ASSERT_TRUE(attributed->loadAttributes(*list));
    EXPECT_EQ(editorDescribe(attributed), std::string(expected) + " late#5:0260@1");
    EXPECT_EQ(attributed->addEntry(attributed->getRoot(), "next")->getID(), 6);
    attributed->decRef();
    list->decRef();
    tree->decRef();
}

class EditorInformerStorage : public ::testing::Test
{
protected:
    void SetUp() override
    {
        top = std::make_unique<EditorTestModel>("Top", true);
        child = std::make_unique<EditorTestModel>("child", true);
        grandchild = std::make_unique<EditorTestModel>("grandchild");
        top->children = { child.get() };
        child->children = { grandchild.get() };
        tree = new GTree("", top.get(), 0);
        informer = new EditorTestInformer(tree);
    }
    void TearDown() override
    {
        tree->decRef();
        informer->decRef();
    }
    std::unique_ptr<EditorTestModel> top, child, grandchild;
    GTree* tree = nullptr;
    EditorTestInformer* informer = nullptr;
};

TEST_F(EditorInformerStorage, ARootFilledByTheInformerIsNotStored)
{
    ASSERT_TRUE(tree->expandEntry(tree->getRoot(), true));
    auto* binary = cmCast<GTree>(editorReadObject(editorStoreObject(tree), "GTree"));
    ASSERT_NE(binary, nullptr);
    EXPECT_EQ(binary->getRoot(), nullptr) << "a null root was stored";
    EXPECT_EQ(binary->countEntries(9), 0);
    EXPECT_EQ(binary->addEntry(binary->getRoot(), "x"), nullptr);
    FString path;
    EXPECT_EQ(binary->findEntryByPath("x", '/'), nullptr);
    auto again = cmCast<GTree>(editorReadObject(editorStoreObject(binary), "GTree"));
    ASSERT_NE(again, nullptr) << "a tree without root stores again";
    again->decRef();
    binary->decRef();

    auto* list = new FAttributes;
    tree->storeAttributes(*list);
    EXPECT_FALSE(list->contains("Root"));
    EXPECT_TRUE(list->contains("Flags"));
    auto* other = new GTree("keep", nullptr, 0);
    GTreeEntry* kept = other->getRoot();
    EXPECT_FALSE(other->loadAttributes(*list));
    EXPECT_EQ(other->getRoot(), kept);
    other->decRef();
    list->decRef();

    tree->setFlags(tree->getFlags() | GTree::kStoresLoaded);
    list = new FAttributes;
    tree->storeAttributes(*list);
    EXPECT_TRUE(list->contains("Root")) << "stored when the tree asks for it";
    list->decRef();
}

TEST_F(EditorInformerStorage, AnInformerMadeFolderReadsBackUnloadedSoTheInformerIsAskedAgain)
{
    // Under a program-made folder, so the root itself is stored.
    EditorTestModel folderless("holder");
    tree->setRootObject(nullptr);
    GTreeEntry* holder = tree->addEntry(tree->getRoot(), "holder");
    GTreeEntry* loaded = tree->addEntry(holder, child.get());
    GTreeEntry* keeps = tree->addEntry(holder, top.get());
    keeps->setFlags(GTreeEntry::kStoreChildren, true);
    ASSERT_TRUE(tree->expandEntry(loaded, true));
    ASSERT_TRUE(tree->expandEntry(keeps, true));
    ASSERT_EQ(loaded->getID(), 2);

    auto* read = cmCast<GTree>(editorReadObject(editorStoreObject(tree), "GTree"));
    ASSERT_NE(read, nullptr);
    GTreeEntry* back = read->findEntryByID(2);
    ASSERT_NE(back, nullptr);
    EXPECT_FALSE(back->hasChildren());
    EXPECT_FALSE(back->hasFlag(GTreeEntry::kExpanded));
    EXPECT_FALSE(back->hasFlag(GTreeEntry::kLoaded));
    GTreeEntry* kept = read->findEntryByID(keeps->getID());
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->countChildren(false), 1) << "0x0800 keeps them";
    EXPECT_TRUE(kept->hasFlag(GTreeEntry::kLoaded));
    EXPECT_EQ(read->getLastID(), keeps->firstChild()->getID());
    EXPECT_EQ(read->addEntry(read->getRoot(), "new")->getID(), tree->getLastID() + 1) << "highest stored ID + 1";

    auto* again = new EditorTestInformer(read);
    again->byName["child"] = child.get();
    EXPECT_TRUE(read->expandEntry(back, true));
    EXPECT_EQ(again->childQueries, 1);
    EXPECT_EQ(back->countChildren(false), 1);
    read->decRef();
    again->decRef();
}

TEST(EditorStorage, AnArchiveCutAnywhereFailsAndLeavesTheTreeAsItWas)
{
    GTree* source = editorProgramTree();
    FMemoryStream body;
    {
        FNewArchive archive(&body, true);
        ASSERT_TRUE(source->store(archive));
    }
    auto* bytes = reinterpret_cast<const uint8_t*>(body.getData());
    std::vector<uint8_t> whole(bytes, bytes + body.getSize());

    auto* tree = new GTree("Mine", nullptr, 0);
    GTreeEntry* before = tree->addEntry(tree->getRoot(), "only");
    GTreeEntry* root = tree->getRoot();
    for (size_t cut = 0; cut < whole.size(); ++cut) {
        std::vector<uint8_t> part(whole.begin(), whole.begin() + long(cut));
        FMemoryStream stream(part.empty() ? nullptr : part.data(), int32_t(part.size()));
        EditorBodyArchive archive(&stream, 2);
        EXPECT_FALSE(tree->load(archive)) << "cut at " << cut;
        ASSERT_EQ(tree->getRoot(), root) << "cut at " << cut;
        EXPECT_EQ(root->firstChild(), before);
        EXPECT_EQ(tree->getLastID(), 1);
        EXPECT_EQ(tree->getFlags(), GTree::kModified);
    }
    FMemoryStream stream(whole.data(), int32_t(whole.size()));
    EditorBodyArchive archive(&stream, 2);
    EXPECT_TRUE(tree->load(archive));
    EXPECT_EQ(tree->countEntries(9), 5);
    EXPECT_EQ(tree->getFlags(), uint32_t(GTree::kRetainsObjects));

    std::vector<uint8_t> record = editorStoreObject(source);
    for (size_t cut = 0; cut < record.size(); ++cut) {
        CmObject* o = editorReadObject(std::vector<uint8_t>(record.begin(), record.begin() + long(cut)), "GTree");
        EXPECT_EQ(o, nullptr) << "cut at " << cut;
        if (o)
            o->decRef();
    }
    tree->decRef();
    source->decRef();
}

// Writes an entry record as the test shapes it: children named as given
// (twice, or an ancestor), or a count the data does not hold.
class EditorForgedEntry : public CmObject
{
public:
    FClassRegistry::FClassWrapper* getClass() const override { return &GTreeEntry::classInfo; }
    bool store(FArchive& archive) const override
    {
        FStream* s = archive.getStream();
        archive.writeObject(nullptr);
        s->writeInt16u(0x0260);
        s->writeInt32(claimed >= 0 ? claimed : int32_t(kids.size()));
        for (const CmObject* k : kids)
            archive.writeObject(k);
        FString("forged").writeToArchive(archive);
        s->writeInt32(7);
        return archive.getError() == 0;
    }
    std::vector<const CmObject*> kids;
    int32_t claimed = -1;
};

TEST(EditorStorage, ACountBeyondTheDataOrAnEntryNamedTwiceIsRefused)
{
    EditorForgedEntry plain;
    auto* read = cmCast<GTreeEntry>(editorReadObject(editorStoreObject(&plain), "GTreeEntry"));
    ASSERT_NE(read, nullptr) << "the forged form is a valid entry";
    EXPECT_EQ(read->getID(), 7);
    read->decRef();

    EditorForgedEntry huge;
    huge.claimed = 0x10000000;
    EXPECT_EQ(editorReadObject(editorStoreObject(&huge), "GTreeEntry"), nullptr);

    auto* leaf = new GTreeEntry;
    EditorForgedEntry twice;
    twice.kids = { leaf, leaf };
    EXPECT_EQ(editorReadObject(editorStoreObject(&twice), "GTreeEntry"), nullptr);
    leaf->decRef();

    EditorForgedEntry outer, inner;
    outer.kids = { &inner };
    inner.kids = { &outer };
    EXPECT_EQ(editorReadObject(editorStoreObject(&outer), "GTreeEntry"), nullptr) << "an ancestor as child";

    EditorForgedEntry itself;
    itself.kids = { &itself };
    EXPECT_EQ(editorReadObject(editorStoreObject(&itself), "GTreeEntry"), nullptr);
}

TEST(EditorStorage, ATreeHoldingTheHighestIDAddsNoMoreEntries)
{
    auto* tree = new GTree("Top", nullptr, 0);
    tree->addEntry(tree->getRoot(), "last")->setID(INT32_MAX);
    FAttributes* list = editorThroughXml(tree);
    auto* read = new GTree;
    ASSERT_TRUE(read->loadAttributes(*list));
    EXPECT_EQ(read->getLastID(), INT32_MAX);
    EXPECT_EQ(read->addEntry(read->getRoot(), "more"), nullptr);
    read->decRef();
    list->decRef();
    tree->decRef();
}

TEST(EditorStorage, AModelKeepsItsNameInBothForms)
{
    GModel model("named");
    auto* read = cmCast<GModel>(editorReadObject(editorStoreObject(&model), "GModel"));
    ASSERT_NE(read, nullptr);
    EXPECT_STREQ(read->getName().text(), "named");
    read->decRef();
    FAttributes* list = editorThroughXml(&model);
    GModel other("old");
    EXPECT_TRUE(other.loadAttributes(*list));
    EXPECT_STREQ(other.getName().text(), "named");
    list->decRef();
    FAttributes empty;
    EXPECT_FALSE(other.loadAttributes(empty));
    EXPECT_STREQ(other.getName().text(), "named");
}

} // namespace
