// The browser page over fixture folders: the node filter, the informer's
// listing and search, the file-type buttons, the page's commands, the node
// information and the sample information.
#include "sampler/browser/browsercontroller.h"
#include "sampler/browser/browsernodefilter.h"
#include "sampler/browser/browsernodeinfocontroller.h"
#include "sampler/browser/sampleinfocontroller.h"

#include "browser_test_support.h"
#include "framework/commands/gcommandmanager.h"
#include "framework/editor/gfolderviewer.h"
#include "framework/editor/gtree.h"
#include "framework/editor/gtreeviewer.h"
#include "framework/files/ffiletype.h"
#include "framework/files/fnpath.h"
#include "framework/gui/app/ucontroller.h"
#include "framework/gui/draw/ukeycode.h"
#include "framework/gui/values/ustringvalue.h"
#include "framework/gui/values/uvalue.h"
#include "framework/gui/views/uscrollview.h"
#include "platform/launch/launch.h"
#include "sampler/editor/controllers/browserfiletypes.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

using browsertest::TempTree;

// A page whose root is one fixture folder.
class FolderPage : public BrowserController
{
public:
    FolderPage(const std::string& folder, BrowserNodeFilter* filter = new BrowserNodeFilter)
        : BrowserController(filter, "testPage")
    {
        setRootNode(new FolderNode(nullptr, new FNPath(folder.c_str(), FPath::kFolder)));
        makeTreeView(URect(0, 0, 200, 400), "");
        makeFolderView(URect(200, 0, 400, 400), "");
    }
    void nodeSelected(BrowserNode* node, CmObject*, bool inFolder) override
    {
        selected.push_back(std::string(inFolder ? "folder:" : "tree:") + (node ? node->getName() : "-"));
    }
    std::vector<std::string> selected;
};

// The views a window would own and destroy.
void pageCloseViews(BrowserController* page)
{
    if (UScrollView* folder = page->getFolderScrollView())
        folder->decRef();
    if (UScrollView* tree = page->getTreeScrollView())
        tree->decRef();
}

void pageDone(BrowserController* page)
{
    pageCloseViews(page);
    page->decRef();
}

// The names of an entry's listed children, in tree order, leaving out the
// ones the filter hides.
std::vector<std::string> pageChildNames(BrowserController& page, GTreeEntry* entry)
{
    std::vector<std::string> names;
    GTree* tree = page.getTree();
    tree->expandEntry(entry, true);
    for (GTreeEntry* c = entry->firstChild(); c; c = c->nextSibling()) {
        if (!page.getInformer()->accept(c))
            continue;
        FString name;
        tree->getEntryName(c, name);
        names.push_back(name.text());
    }
    return names;
}

GTreeEntry* pageChildNamed(BrowserController& page, GTreeEntry* entry, const char* name)
{
    page.getTree()->expandEntry(entry, true);
    for (GTreeEntry* c = entry->firstChild(); c; c = c->nextSibling()) {
        FString n;
        page.getTree()->getEntryName(c, n);
        if (n.compare(name) == 0)
            return c;
    }
    return nullptr;
}

class BrowserPage : public ::testing::Test
{
protected:
    void SetUp() override
    {
        browsertest::registerTypes();
        fixture.file("b.wav", "RIFF");
        fixture.file("A.wav", "RIFF");
        fixture.file(".hidden.wav", "RIFF");
        fixture.file("drums/Kick.wav", "RIFF");
        fixture.file("drums/Snare.wav", "RIFF");
        fixture.file("drums/Hydraulic.wav", "FORM");
        fixture.file("zDrones/pad.wav", "RIFF");
        fixture.file("zDrones/Drill/hit.wav", "RIFF");
        fixture.folder("Bass");
    }
    TempTree fixture;
};

} // namespace

TEST(BrowserNodeFilterTest, FoldersPassAndFilesPassOnlyWhileTheirTypeIsOn)
{
    browsertest::registerTypes();
    TempTree fixture;
    fixture.file("a.wav", "RIFF");
    auto* filter = new BrowserNodeFilter;
    FolderNode folder(nullptr, new FNPath(fixture.root.c_str(), FPath::kFolder));
    FileNode file(nullptr, new FNPath(fixture.path("a.wav").c_str(), FPath::kFile), nullptr);
    EXPECT_TRUE(folder.acceptFilter(filter));
    EXPECT_FALSE(file.acceptFilter(filter));
    const int32_t before = filter->generation;
    filter->setFileType(&BrowserFileTypes::wave(), true);
    EXPECT_EQ(filter->generation, before + 2);
    EXPECT_TRUE(file.acceptFilter(filter));
    // Again: the set stays, the change is still announced.
    filter->setFileType(&BrowserFileTypes::wave(), true);
    EXPECT_EQ(filter->getFileTypes().size(), 1u);
    EXPECT_EQ(filter->generation, before + 4);
    filter->suspended = true;
    filter->setFileType(&BrowserFileTypes::wave(), false);
    EXPECT_EQ(filter->generation, before + 4);
    EXPECT_FALSE(file.acceptFilter(filter));
    filter->decRef();
}

namespace {

// A program node whose category can be told (or not).
class CategoryProgramNode : public FileNode, public ICategoryNode
{
public:
    CategoryProgramNode(FPath* path, int16_t category, int16_t sub, bool known)
        : FileNode(nullptr, path, nullptr)
        , pair { category, sub }
        , known(known)
    {
    }
    int32_t queryInterface(const FUID& id, void** object) override
    {
        if (id == ICategoryNode::iid) {
            addRef();
            *object = static_cast<ICategoryNode*>(this);
            return kResultOk;
        }
        return FileNode::queryInterface(id, object);
    }
    int32_t addRef() override { return FileNode::addRef(); }
    int32_t release() override { return FileNode::release(); }
    bool getCategory(int16_t out[2]) override
    {
        out[0] = pair[0];
        out[1] = pair[1];
        return known;
    }
    bool setCategory(const int16_t[2]) override { return false; }
    int16_t pair[2];
    bool known;
};

} // namespace

TEST(BrowserNodeFilterTest, WithACategoryOnlyProgramsOfItPassBesideFoldersAndBanks)
{
    browsertest::registerTypes();
    TempTree fixture;
    auto* filter = new ImportNodeFilter;
    filter->setFileType(&BrowserFileTypes::wave(), true);
    filter->setFileType(&BrowserFileTypes::program(), true);
    filter->setFileType(&BrowserFileTypes::bank(), true);
    const std::string fxp = fixture.file("p.fxp", "CcnK");
    const std::string fxb = fixture.file("b.fxb", "CcnK");
    const std::string wav = fixture.file("a.wav", "RIFF");
    auto path = [](const std::string& p) { return new FNPath(p.c_str(), FPath::kFile); };
    FolderNode folder(nullptr, new FNPath(fixture.root.c_str(), FPath::kFolder));
    FileNode audio(nullptr, path(wav), nullptr);
    FileNode bank(nullptr, path(fxb), nullptr);
    CategoryProgramNode piano(path(fxp), 3, 1, true);
    CategoryProgramNode pianoOther(path(fxp), 3, 4, true);
    CategoryProgramNode bass(path(fxp), 5, 1, true);
    CategoryProgramNode unknown(path(fxp), 3, 1, false);
    const int32_t before = filter->generation;
    filter->setCategory(3, -1);
    EXPECT_EQ(filter->generation, before + 2);
    struct Case
    {
        BrowserNode* node;
        bool passes;
        const char* what;
    };
    for (const Case& c : { Case { &folder, true, "folder" }, Case { &bank, true, "bank" },
                           Case { &audio, false, "audio file" }, Case { &piano, true, "program 3/1" },
                           Case { &pianoOther, true, "program 3/4, any sub-category" },
                           Case { &bass, false, "program 5/1" }, Case { &unknown, false, "category unknown" } })
        EXPECT_EQ(filter->accepts(c.node), c.passes) << c.what;
    filter->setSubCategory(1);
    EXPECT_TRUE(filter->accepts(&piano));
    EXPECT_FALSE(filter->accepts(&pianoOther));
    // A program file whose type is switched off fails before its category.
    filter->setFileType(&BrowserFileTypes::program(), false);
    EXPECT_FALSE(filter->accepts(&piano));
    filter->decRef();
}

TEST_F(BrowserPage, TheTreeListsFoldersFirstThenFilesSortedAndHidesInvisibleFiles)
{
    auto* page = new FolderPage(fixture.root);
    GTreeEntry* root = page->getTree()->getRoot();
    EXPECT_EQ(pageChildNames(*page, root), (std::vector<std::string> { "Bass", "drums", "zDrones", "A.wav", "b.wav" }));
    pageDone(page);
}

TEST_F(BrowserPage, SearchListsAtEveryLevelOnlyNamesHoldingTheTextInAnyCase)
{
    auto* page = new FolderPage(fixture.root);
    GTree* tree = page->getTree();
    GTreeViewer* viewer = page->getTreeViewer();
    ASSERT_NE(viewer, nullptr);
    viewer->setFocusEntry(tree->getRoot(), false, false);
    auto* filterValue = cmCast<UStringValue>(page->findValue("filter"));
    ASSERT_NE(filterValue, nullptr);
    filterValue->setTextNotify("dr");
    GTreeEntry* root = tree->getRoot();
    EXPECT_EQ(pageChildNames(*page, root), (std::vector<std::string> { "drums", "zDrones" }));
    GTreeEntry* drones = pageChildNamed(*page, root, "zDrones");
    ASSERT_NE(drones, nullptr);
    EXPECT_EQ(pageChildNames(*page, drones), (std::vector<std::string> { "Drill" }));
    GTreeEntry* drums = pageChildNamed(*page, root, "drums");
    ASSERT_NE(drums, nullptr);
    EXPECT_EQ(pageChildNames(*page, drums), (std::vector<std::string> { "Hydraulic.wav" }));
    // Cleared: everything again.
    filterValue->setTextNotify("");
    EXPECT_EQ(pageChildNames(*page, tree->getRoot()),
              (std::vector<std::string> { "Bass", "drums", "zDrones", "A.wav", "b.wav" }));
    pageDone(page);
}
