// The browser page over fixture folders: the node filter, the informer's
// listing and search, the file-type buttons, the page's commands, the node
// information and the sample information.
#include "sampler/browser/browsercontroller.h"
#include "sampler/browser/browsernodefilter.h"
#include "sampler/browser/browsernodeinfocontroller.h"
#include "sampler/browser/sampleinfocontroller.h"

#include "browser_test_support.h"
#include "framework/commands/gcommandmanager.h"
#include "framework/core/iprogresshook.h"
#include "framework/editor/gfolderviewer.h"
#include "framework/editor/gtree.h"
#include "framework/editor/gtreeviewer.h"
#include "framework/files/ffiletype.h"
#include "framework/files/fnpath.h"
#include "framework/core/fdefaults.h"
#include "framework/gui/app/ubaseview.h"
#include "framework/gui/app/ucontroller.h"
#include "framework/gui/draw/udibitmap.h"
#include "framework/gui/draw/uicondict.h"
#include "framework/gui/draw/ukeycode.h"
#include "framework/gui/draw/uoffscreen.h"
#include "framework/gui/views/udrawport.h"
#include "framework/gui/values/ustringvalue.h"
#include "framework/gui/values/uvalue.h"
#include "framework/gui/views/uscrollview.h"
#include "framework/gui/views/useparatorview.h"
#include "platform/launch/launch.h"
#include "sampler/editor/controllers/briselschemes.h"
#include "sampler/browserbase/browserfiletypes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>
#include <memory>
#include <string>
#include <vector>

namespace {

using browsertest::TempTree;

// A page whose root is one fixture folder.
class FolderPage : public BrowserController
{
public:
    // The name "testPage" is also the section in the default pool where the page stores its
    // separator position, so the separator test looks it up under that name. The filter is made
    // with new and handed over to the page; the default argument makes a fresh one per call, so
    // two pages do not share their generation count.
    FolderPage(const std::string& folder, BrowserNodeFilter* filter = new BrowserNodeFilter)
        : BrowserController(filter, "testPage")
    {
        setRootNode(new FolderNode(nullptr, new FNPath(folder.c_str(), FPath::kFolder)));
        makeTreeView(URect(0, 0, 200, 400), "");
        makeFolderView(URect(200, 0, 400, 400), "");
    }
    // Records the selections the page reports, prefixed by the view they came from, with "-" for a
    // null node. Tests read the last element, because opening and focusing may report more than
    // one selection.
    void nodeSelected(BrowserNode* node, CmObject*, bool inFolder) override
    {
        selected.push_back(std::string(inFolder ? "folder:" : "tree:") + (node ? node->getName() : "-"));
    }
    std::vector<std::string> selected;
};

// The views a window would own and destroy.
void pageCloseViews(BrowserController* page)
{
    // No window holds these views in a test, so the reference a window would drop is dropped here.
    // Either view may be missing, hence the null checks. Where a base view has taken the scroll
    // views over, this must not be called as well: releasing the base already destroys them.
    if (UScrollView* folder = page->getFolderScrollView())
        folder->decRef();
    if (UScrollView* tree = page->getTreeScrollView())
        tree->decRef();
}

// The views go before the page, because the page is what hands out the pointers to them.
void pageDone(BrowserController* page)
{
    pageCloseViews(page);
    page->decRef();
}

// The names of an entry's listed children, in tree order, leaving out the
// ones the filter hides.
std::vector<std::string> pageChildNames(BrowserController& page, GTreeEntry* entry)
{
    // Has a side effect: the entry is opened in order to have its children read, and it stays
    // open. A test that checks which entries are expanded should use listedChild instead, which
    // leaves the tree as it is.
    std::vector<std::string> names;
    GTree* tree = page.getTree();
    tree->expandEntry(entry, true);
    for (GTreeEntry* c = entry->firstChild(); c; c = c->nextSibling()) {
        // The tree's child chain can hold entries the filter rejects, so the informer is asked
        // about each one. Without this check a file whose type is switched off would still be
        // counted.
        if (!page.getInformer()->accept(c))
            continue;
        FString name;
        tree->getEntryName(c, name);
        names.push_back(name.text());
    }
    return names;
}

// Opens the entry like pageChildNames, but does not ask the informer, so it can also return a
// child that the filter hides. The result is null when no child has the name; compare gives 0 for
// a match.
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

// The files are made in SetUp, before a test creates its page. Files added later by a test are
// seen when their folder is first listed, or after it has been listed again.
class BrowserPage : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The page's own keys, whatever a started editor bound to them.
        registries.freeKey(UKeyCode(0, 1, 0));
        registries.freeKey(UKeyCode(0, 44, 0));
        // The names are picked for the listing and search tests: upper and lower case mixed, one
        // name with a leading dot, "dr" at the start, in the middle and in capitals, and a folder
        // that sorts after the files by name.
        fixture.file("b.wav", "RIFF");
        fixture.file("A.wav", "RIFF");
        fixture.file(".hidden.wav", "RIFF");
        fixture.file("drums/Kick.wav", "RIFF");
        fixture.file("drums/Snare.wav", "RIFF");
        fixture.file("drums/Hydraulic.wav", "FORM");
        fixture.file("zDrones/pad.wav", "RIFF");
        fixture.file("zDrones/Drill/hit.wav", "RIFF");
        // An empty folder: it must be listed although there is nothing in it, and it must drop out
        // of a search for "dr".
        fixture.folder("Bass");
    }
    // Declared before the fixture, so it is constructed first and destroyed last. It already
    // exists when SetUp frees the keys through it.
    browsertest::RegistryGuard registries;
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
    // No type has been switched on yet. The folder passes all the same, while the file fails
    // because its type is not in the filter's set.
    EXPECT_TRUE(folder.acceptFilter(filter));
    EXPECT_FALSE(file.acceptFilter(filter));
    // One call of setFileType moves the generation by 2, so tests compare against a remembered
    // start value rather than an absolute number. Two calls give before + 4, even though the
    // second one changes nothing in the set.
    const int32_t before = filter->generation;
    filter->setFileType(&BrowserFileTypes::wave(), true);
    EXPECT_EQ(filter->generation, before + 2);
    EXPECT_TRUE(file.acceptFilter(filter));
    // Again: the set stays, the change is still announced.
    filter->setFileType(&BrowserFileTypes::wave(), true);
    EXPECT_EQ(filter->getFileTypes().size(), 1u);
    EXPECT_EQ(filter->generation, before + 4);
    // Suspending holds back the announcement but not the change: the generation stays at before +
    // 4, yet the wave type is gone from the set and the file is rejected at once.
    filter->suspended = true;
    filter->setFileType(&BrowserFileTypes::wave(), false);
    EXPECT_EQ(filter->generation, before + 4);
    EXPECT_FALSE(file.acceptFilter(filter));
    // The test holds the filter's reference itself here, as no page has taken it over.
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
    // With two base classes the interface pointer may differ from the node's own address, so the
    // static_cast is needed before it is stored in the void pointer. The reference is added for
    // the caller, who has to release it.
    int32_t queryInterface(const FUID& id, void** object) override
    {
        if (id == ICategoryNode::iid) {
            addRef();
            *object = static_cast<ICategoryNode*>(this);
            return kResultOk;
        }
        return FileNode::queryInterface(id, object);
    }
    // Both calls go to FileNode, so a reference taken through the category interface counts on the
    // node itself and there is one count for the object.
    int32_t addRef() override { return FileNode::addRef(); }
    int32_t release() override { return FileNode::release(); }
    // Writes the pair even when the category is not known, so a caller that ignores the return
    // value would take the numbers for real. The filter test depends on this with its 3/1 node
    // that reports false.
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
    // All three types are switched on first, so that a rejection further down comes from the
    // category and not from a missing type.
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
    // The pairs separate the possible mistakes. The first two share category 3 and differ in the
    // sub-category; the third has the right sub-category under the wrong category; the last has
    // the wanted numbers 3/1 but says they are not known. They may share one path, since the
    // category comes from the node and not from the file.
    CategoryProgramNode piano(path(fxp), 3, 1, true);
    CategoryProgramNode pianoOther(path(fxp), 3, 4, true);
    CategoryProgramNode bass(path(fxp), 5, 1, true);
    CategoryProgramNode unknown(path(fxp), 3, 1, false);
    const int32_t before = filter->generation;
    // A sub-category of -1 accepts any, so both 3/1 and 3/4 pass. Setting a category moves the
    // generation by 2, just as setFileType does.
    filter->setCategory(3, -1);
    EXPECT_EQ(filter->generation, before + 2);
    struct Case
    {
        BrowserNode* node;
        bool passes;
        const char* what;
    };
    // The audio file fails although its type is on: once a category is set, folders and banks
    // still pass, but a file that is not a program does not.
    for (const Case& c : { Case { &folder, true, "folder" }, Case { &bank, true, "bank" },
                           Case { &audio, false, "audio file" }, Case { &piano, true, "program 3/1" },
                           Case { &pianoOther, true, "program 3/4, any sub-category" },
                           Case { &bass, false, "program 5/1" }, Case { &unknown, false, "category unknown" } })
        EXPECT_EQ(filter->accepts(c.node), c.passes) << c.what;
    // Narrows the sub-category and keeps category 3: 3/1 still passes and 3/4 no longer does.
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
    // "zDrones" stands before "A.wav", which shows that folders come first whatever their names.
    // The file ".hidden.wav" is missing although its type is the same as that of the other two.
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
    // The search text is one of the page's named values. Setting it with notification is what
    // makes the page apply it.
    auto* filterValue = cmCast<UStringValue>(page->findValue("filter"));
    ASSERT_NE(filterValue, nullptr);
    filterValue->setTextNotify("dr");
    GTreeEntry* root = tree->getRoot();
    // "drums" matches at its start and "zDrones" through its "Dr"; "Bass", "A.wav" and "b.wav" do
    // not hold the text.
    EXPECT_EQ(pageChildNames(*page, root), (std::vector<std::string> { "drums", "zDrones" }));
    GTreeEntry* drones = pageChildNamed(*page, root, "zDrones");
    ASSERT_NE(drones, nullptr);
    // A folder that matches does not carry its contents along: "pad.wav" is left out below
    // "zDrones", and "Drill" is listed for its own name.
    EXPECT_EQ(pageChildNames(*page, drones), (std::vector<std::string> { "Drill" }));
    GTreeEntry* drums = pageChildNamed(*page, root, "drums");
    ASSERT_NE(drums, nullptr);
    // "Hydraulic.wav" matches in the middle of the name, while "Kick.wav" and "Snare.wav" fail
    // even though their folder is called "drums".
    EXPECT_EQ(pageChildNames(*page, drums), (std::vector<std::string> { "Hydraulic.wav" }));
    // Cleared: everything again.
    filterValue->setTextNotify("");
    EXPECT_EQ(pageChildNames(*page, tree->getRoot()),
              (std::vector<std::string> { "Bass", "drums", "zDrones", "A.wav", "b.wav" }));
    pageDone(page);
}

TEST_F(BrowserPage, SwitchingATypeOffHidesItsFilesAndOnShowsThemAgain)
{
    auto* page = new FolderPage(fixture.root);
    GTreeEntry* root = page->getTree()->getRoot();
    // The buttons live in a value container of their own, and their names are the file extensions,
    // such as "wav" and "fxp".
    UValueContainer& buttons = page->getFileTypeValues();
    ASSERT_NE(buttons.findValue("wav"), nullptr);
    const int32_t before = page->getFilter()->generation;
    buttons.setValueNotifyOf("wav", 0);
    // Shows that the button reached the page's filter. The exact step is left open, because the
    // page may call the filter more than once per click.
    EXPECT_GT(page->getFilter()->generation, before);
    EXPECT_EQ(pageChildNames(*page, root), (std::vector<std::string> { "Bass", "drums", "zDrones" }));
    buttons.setValueNotifyOf("wav", 1);
    EXPECT_EQ(pageChildNames(*page, root), (std::vector<std::string> { "Bass", "drums", "zDrones", "A.wav", "b.wav" }));
    pageDone(page);
}

TEST_F(BrowserPage, ATypeWithoutAButtonStaysVisible)
{
    auto* page = new FolderPage(fixture.root);
    GTreeEntry* root = page->getTree()->getRoot();
    UValueContainer& buttons = page->getFileTypeValues();
    // Only the program button is shown; a control holds its value.
    CmObject* shown = buttons.findValue("fxp");
    // The extra reference plays the part of the control. fileTypeButtonsBuilt tells a type with a
    // button from one without by whether something besides the page holds its value, so without
    // this line "fxp" would count as having no button.
    shown->incRef();
    buttons.setValueNotifyOf("wav", 0);
    buttons.setValueNotifyOf("fxp", 0);
    // Both types are off at this point, which leaves the three folders.
    EXPECT_EQ(pageChildNames(*page, root).size(), 3u);
    // To be called once the skin has made its controls. A type that got no button could not be
    // switched on again by the user, so "wav" comes back on, while "fxp", which has its control,
    // keeps the value 0.
    page->fileTypeButtonsBuilt();
    EXPECT_EQ(pageChildNames(*page, root), (std::vector<std::string> { "Bass", "drums", "zDrones", "A.wav", "b.wav" }));
    EXPECT_EQ(buttons.getValueOf("fxp"), 0);
    // Gives back the reference taken for the control, before the page and its values go.
    shown->decRef();
    pageDone(page);
}

TEST_F(BrowserPage, BackspaceSelectsTheParentFolderAndF5ListsTheFocusedFolderAgain)
{
    ASSERT_NE(gCommandManager, nullptr);
    auto* page = new FolderPage(fixture.root);
    GTree* tree = page->getTree();
    GTreeViewer* viewer = page->getTreeViewer();
    GTreeEntry* drums = pageChildNamed(*page, tree->getRoot(), "drums");
    ASSERT_NE(drums, nullptr);
    // F5 lists the focused folder, so the focus has to be on "drums" before the key is sent.
    viewer->setFocusEntry(drums, false, false);
    EXPECT_EQ(pageChildNames(*page, drums).size(), 3u);
    // A file made behind the browser's back shows after F5.
    fixture.file("drums/Tom.wav", "RIFF");
    // Opening a folder that has been listed does not read the disk again, so the count stays at 3
    // although a fourth file is there.
    EXPECT_EQ(pageChildNames(*page, drums).size(), 3u);
    EXPECT_TRUE(gCommandManager->handleKey(UKeyCode(0, 44, 0)));
    // The folder's entry survives the new listing as the same object, so the focus and the pointer
    // held by the test stay valid. The entries below it are looked up afresh.
    EXPECT_EQ(viewer->getFocusEntry(), drums);
    EXPECT_EQ(pageChildNames(*page, drums), (std::vector<std::string> { "Hydraulic.wav", "Kick.wav", "Snare.wav", "Tom.wav" }));
    EXPECT_TRUE(gCommandManager->handleKey(UKeyCode(0, 1, 0)));
    EXPECT_EQ(viewer->getFocusEntry(), tree->getRoot());
    // At the top nothing is above.
    EXPECT_TRUE(gCommandManager->handleKey(UKeyCode(0, 1, 0)));
    // The key is still reported as handled at the top; the focus simply stays on the root.
    EXPECT_EQ(viewer->getFocusEntry(), tree->getRoot());
    pageDone(page);
}

TEST_F(BrowserPage, SelectingAFolderInTheTreeTitlesTheFolderView)
{
    auto* page = new FolderPage(fixture.root);
    GTreeEntry* drums = pageChildNamed(*page, page->getTree()->getRoot(), "drums");
    // Setting the focus from code goes the same way as a selection by the user: the page sets the
    // folder title and calls nodeSelected.
    page->getTreeViewer()->setFocusEntry(drums, false, false);
    FTypes::String title;
    page->toStringOf("folderTitle", title);
    EXPECT_STREQ(title.text(), "Folder: drums");
    ASSERT_FALSE(page->selected.empty());
    EXPECT_EQ(page->selected.back(), "tree:drums");
    GTreeEntry* kick = pageChildNamed(*page, drums, "Kick.wav");
    // The entry comes from the tree but is focused in the folder viewer. What counts for the
    // "folder:" prefix is the viewer that took the focus, not where the entry was found.
    page->getFolderViewer()->setFocusEntry(kick, false, false);
    EXPECT_EQ(page->selected.back(), "folder:Kick.wav");
    pageDone(page);
}

TEST(NodeInformation, AFileShowsItsSizeAndAFolderItsKindAndPath)
{
    browsertest::registerTypes();
    TempTree fixture;
    // 2048 bytes divided by 1024 give the "2.00 KB" expected below. The content does not matter,
    // as the information shown here is about the file and not about its audio.
    const std::string file = fixture.file("sub/pad.wav", std::string(2048, 'x'));
    FileNode fileNode(nullptr, new FNPath(file.c_str(), FPath::kFile), nullptr);
    auto* info = new BrowserNodeInfoController(&fileNode);
    FTypes::String text;
    info->toStringOf("name", text);
    EXPECT_STREQ(text.text(), "pad.wav");
    info->toStringOf("info", text);
    EXPECT_STREQ(text.text(), "2.00 KB");
    EXPECT_TRUE(info->checkCondition("hasInfo"));
    EXPECT_TRUE(info->checkCondition("isNativeFile"));
    info->decRef();

    FolderNode folder(nullptr, new FNPath(fixture.path("sub").c_str(), FPath::kFolder));
    info = new BrowserNodeInfoController(&folder);
    info->toStringOf("type", text);
    EXPECT_STREQ(text.text(), "Folder");
    info->toStringOf("path", text);
    EXPECT_NE(std::string(text.text()).find("sub"), std::string::npos) << text.text();
    EXPECT_TRUE(info->checkCondition("hasPath"));
    // A folder has a path but no size to show, so the condition for the info line is off.
    EXPECT_FALSE(info->checkCondition("hasInfo"));
    info->decRef();

    // A node made from a name alone has no path. That is what makes it a virtual folder, and why
    // the path and native file conditions are both off.
    BrowserNode virtualNode(nullptr, "Pianos");
    info = new BrowserNodeInfoController(&virtualNode);
    info->toStringOf("type", text);
    EXPECT_STREQ(text.text(), "Virtual Folder");
    EXPECT_FALSE(info->checkCondition("hasPath"));
    EXPECT_FALSE(info->checkCondition("isNativeFile"));
    info->decRef();
}

TEST(NodeInformation, ShowInExplorerHandsTheOpenerTheFilesFolder)
{
    TempTree fixture;
    const std::string file = fixture.file("lib/pad.wav", "RIFF");
    const std::string record = fixture.path("opened.txt");
    // The script writes its first argument into the record file, using printf without a newline so
    // that the text can be compared as it is. It has to be made executable before it can serve as
    // the opener.
    const std::string opener = fixture.file("opener.sh", "#!/bin/sh\nprintf '%s' \"$1\" > '" + record + "'\n");
    chmod(opener.c_str(), 0700);
    // The opener is a setting of the whole process, and this script lies in a temporary folder. It
    // is reset at the end so that later tests do not try to run a file that no longer exists.
    platform::launch::setOpener(opener);
    FileNode node(nullptr, new FNPath(file.c_str(), FPath::kFile), nullptr);
    auto* info = new BrowserNodeInfoController(&node);
    info->setValueNotifyOf("showInExplorer", 1);
    info->decRef();
    std::string opened;
    // The opener runs as a process of its own, so its record may appear some time after the call
    // returns. The loop looks up to 500 times at 10 ms apart, about 5 seconds, and ends as soon as
    // a line has been read.
    for (int tries = 0; tries < 500 && opened.empty(); ++tries) {
        std::ifstream in(record);
        std::getline(in, opened);
        if (opened.empty())
            usleep(10000);
    }
    // The opener is given the folder that holds the file, not the file itself.
    EXPECT_EQ(opened, fixture.path("lib"));
    // A path that is gone opens nothing.
    std::remove(record.c_str());
    // The folder "lib" exists but the file does not, so it is the missing file alone that prevents
    // the opening. The old record was removed first, as it would otherwise look like a new one.
    FileNode gone(nullptr, new FNPath(fixture.path("lib/gone.wav").c_str(), FPath::kFile), nullptr);
    info = new BrowserNodeInfoController(&gone);
    info->setValueNotifyOf("showInExplorer", 1);
    info->decRef();
    // Something that must not happen cannot be waited for, so an opener started by mistake is
    // given 50 ms to write its record.
    usleep(50000);
    EXPECT_FALSE(std::ifstream(record).good());
    platform::launch::setOpener("");
}

TEST(SampleInformation, ShowsTheRecordAndNoSelectionWithoutOne)
{
    auto* info = new SampleInfoController(nullptr);
    SampleInfo record;
    record.channels = 2;
    record.bitsPerSample = 16;
    record.sampleRate = 44100.0f;
    record.firstFrame = 0;
    record.lastFrame = 44099;
    record.rootKey = 60;
    record.tune = 25;
    info->showInfo(&record, "pad.wav");
    FTypes::String text;
    // Frames 0 to 44099 are 44,100 frames. With 2 channels of 2 bytes that makes 176,400 bytes, or
    // 172 whole KB. At 44,100 frames per second the length is 1.00.
    EXPECT_EQ(info->getValueOf("size"), 172);
    info->toStringOf("length", text);
    EXPECT_STREQ(text.text(), "1.00");
    info->toStringOf("channels", text);
    EXPECT_STREQ(text.text(), "Stereo");
    info->toStringOf("tune", text);
    // The tuning is kept in hundredths, so 25 is shown as 0.25.
    EXPECT_STREQ(text.text(), "Tune: 0.25");
    EXPECT_EQ(info->getValueOf("state"), SampleInfoController::kStateShown);
    info->toStringOf("loopTitle", text);
    EXPECT_STREQ(text.text(), "----No Loop----");

    // Loop points are relative to the first frame; the end counts one past.
    record.firstFrame = 100;
    record.loopMode = 1;
    record.loopStart = 150;
    record.loopEnd = 199;
    record.channelChoice = 2;
    info->showInfo(&record, "pad.wav");
    // With the first frame at 100, the start is 150 - 100 = 50 and the end is 199 - 100 + 1 = 100.
    // The loop therefore covers 50 frames, from 50 up to but not including 100.
    EXPECT_EQ(info->getValueOf("loopStart"), 50);
    EXPECT_EQ(info->getValueOf("loopEnd"), 100);
    EXPECT_EQ(info->getValueOf("hasLoop"), 1);
    info->toStringOf("channels", text);
    // The record still has two channels, but the channel choice takes precedence over "Stereo" in
    // the text.
    EXPECT_STREQ(text.text(), "Right Ch.");

    // A null record clears the display on the same controller that has just shown one, so
    // leftovers from the previous sample would be noticed here.
    info->showInfo(nullptr, nullptr);
    info->toStringOf("name", text);
    EXPECT_STREQ(text.text(), "No Selection");
    EXPECT_EQ(info->getValueOf("state"), SampleInfoController::kStateNone);
    // The values are disabled as well as reset, which lets the controls bound to them appear
    // greyed.
    for (const char* name : { "hasLoop", "channels", "size", "length", "loopTitle" })
        EXPECT_FALSE(static_cast<UValue*>(info->findValue(name))->isEnabled()) << name;
    info->decRef();
}

TEST_F(BrowserPage, ThePagesPushButtonsActOncePerClick)
{
    auto* page = new FolderPage(fixture.root);
    GTree* tree = page->getTree();
    GTreeViewer* viewer = page->getTreeViewer();
    GTreeEntry* drones = pageChildNamed(*page, tree->getRoot(), "zDrones");
    GTreeEntry* drill = pageChildNamed(*page, drones, "Drill");
    ASSERT_NE(drill, nullptr);
    viewer->setFocusEntry(drill, false, false);
    // Two clicks lead from "Drill" to "zDrones" and then to the root. The value has to fall back
    // to 0 after each click, so that the next one is again a change from 0 to 1.
    for (GTreeEntry* expected : { drones, tree->getRoot() }) {
        page->setValueNotifyOf("up", 1);
        EXPECT_EQ(viewer->getFocusEntry(), expected);
        EXPECT_EQ(page->getValueOf("up"), 0);
    }
    page->setValueNotifyOf("collapseAll", 1);
    // "zDrones" was opened by the lookups above, so finding it closed is the work of the button.
    EXPECT_FALSE(drones->hasFlag(GTreeEntry::kExpanded));
    page->setValueNotifyOf("expandAll", 1);
    EXPECT_TRUE(drones->hasFlag(GTreeEntry::kExpanded));
    EXPECT_EQ(page->getValueOf("expandAll"), 0);
    pageDone(page);
}

namespace {

// What a deep expansion told its progress; it cancels (as the dialog's
// Abort does) once it has been given cancelAfter texts.
struct ExpandRecord
{
    std::vector<std::string> texts;
    int32_t begins = 0;
    int32_t ends = 0;
    // Zero means that the hook does not cancel.
    size_t cancelAfter = 0;
    // Set when a hook is destroyed while it still holds a cancel flag. The expansion is expected
    // to take its flag back before it lets go of the hook.
    bool flagLeftBehind = false;
};
// The progress factory is a plain function without a context argument, so the hooks reach the
// running test's record through this pointer. It must be set before a hook is made and stay set
// until the last one is destroyed.
ExpandRecord* gExpandRecord = nullptr;

class RecordingExpandHook : public IProgressHook
{
public:
    // The base class is called as well, so the hook keeps the normal behaviour and merely counts
    // in addition.
    void begin() override
    {
        IProgressHook::begin();
        ++gExpandRecord->begins;
    }
    void end() override
    {
        IProgressHook::end();
        ++gExpandRecord->ends;
    }
    void setText(const char* text) override
    {
        gExpandRecord->texts.push_back(text ? text : "");
        // The text just added is included in the count, so with cancelAfter 3 the flag is raised
        // while the third folder is being announced. The flag is tested for null because a hook
        // may be told a text without having one.
        if (gExpandRecord->cancelAfter && gExpandRecord->texts.size() >= gExpandRecord->cancelAfter && cancelFlag)
            *cancelFlag = true;
    }
    ~RecordingExpandHook() override { gExpandRecord->flagLeftBehind = cancelFlag != nullptr; }
};

IProgressHook* makeRecordingExpandHook()
{
    return new RecordingExpandHook;
}

// Finds a listed child without listing anything.
GTreeEntry* listedChild(BrowserController& page, GTreeEntry* entry, const char* name)
{
    // A null entry gives null, so a chain of lookups can pass one failed result on to the next
    // without a check in between.
    for (GTreeEntry* c = entry ? entry->firstChild() : nullptr; c; c = c->nextSibling()) {
        FString n;
        page.getTree()->getEntryName(c, n);
        if (n.compare(name) == 0)
            return c;
    }
    return nullptr;
}

class DeepExpansion : public ::testing::Test
{
protected:
    void SetUp() override
    {
        browsertest::registerTypes();
        // Three branches of different depth: "a" goes down to "a1x" and also holds a file, "b" has
        // one level, and "c" is empty. The files must not appear among the announced texts.
        fixture.file("top/a/a1/a1x/deep.wav", "RIFF");
        fixture.file("top/a/one.wav", "RIFF");
        fixture.file("top/b/b1/x.wav", "RIFF");
        fixture.folder("top/c");
        // Factory and record are in place before the page exists, so whatever progress it asks for
        // goes to the recording hook.
        BrowserInformer::setExpandProgressFactory(makeRecordingExpandHook);
        gExpandRecord = &record;
        page = new FolderPage(fixture.root);
        // The lookup opens the root but leaves "top" closed and unread. Tests can therefore still
        // add files and links below it before it is listed.
        top = pageChildNamed(*page, page->getTree()->getRoot(), "top");
    }
    void TearDown() override
    {
        // The page goes first, while the factory and the record are still set, so that a hook
        // destroyed together with it can still write to the record.
        pageDone(page);
        BrowserInformer::setExpandProgressFactory(nullptr);
        gExpandRecord = nullptr;
    }
    // Follows the names down from "top" without opening anything. False means either that the
    // entry is closed or that it is not listed, so a test that cares about the difference checks
    // for the child separately.
    bool expanded(std::initializer_list<const char*> path)
    {
        GTreeEntry* e = top;
        for (const char* name : path)
            e = listedChild(*page, e, name);
        return e && e->hasFlag(GTreeEntry::kExpanded);
    }
    // Builds the path as the progress shows it; the argument is empty for "top" itself or starts
    // with a slash.
    std::string full(const std::string& relative) { return fixture.path("top" + relative); }
    TempTree fixture;
    ExpandRecord record;
    FolderPage* page = nullptr;
    GTreeEntry* top = nullptr;
};

} // namespace

TEST_F(DeepExpansion, OptionClickExpandsEveryFolderBelowShowingEachPath)
{
    ASSERT_NE(top, nullptr);
    ASSERT_FALSE(top->hasFlag(GTreeEntry::kExpanded));
    EXPECT_TRUE(page->getInformer()->onExpandClick(top, UKeyCode::kOption));
    // The walk goes depth first, a folder before its subfolders and neighbours in name order. The
    // empty folder "c" is announced too.
    EXPECT_EQ(record.texts, (std::vector<std::string> { full(""), full("/a"), full("/a/a1"), full("/a/a1/a1x"),
                                                        full("/b"), full("/b/b1"), full("/c") }));
    EXPECT_TRUE(top->hasFlag(GTreeEntry::kExpanded));
    EXPECT_TRUE(expanded({ "a", "a1", "a1x" }));
    EXPECT_TRUE(expanded({ "b", "b1" }));
    // One begin and one end enclose the whole walk, not each folder.
    EXPECT_EQ(record.begins, 1);
    EXPECT_EQ(record.ends, 1);
    EXPECT_FALSE(record.flagLeftBehind);

    // Again on the expanded entry: its children fold, it stays open.
    EXPECT_TRUE(page->getInformer()->onExpandClick(top, UKeyCode::kOption));
    EXPECT_TRUE(top->hasFlag(GTreeEntry::kExpanded));
    EXPECT_FALSE(expanded({ "a" }));
    EXPECT_FALSE(expanded({ "b" }));
    // Folding needs no progress, so the count is still that of the first click.
    EXPECT_EQ(record.begins, 1);
}

TEST_F(DeepExpansion, CancellingStopsBeforeTheNextFolder)
{
    ASSERT_NE(top, nullptr);
    record.cancelAfter = 3;
    EXPECT_TRUE(page->getInformer()->onExpandClick(top, UKeyCode::kOption));
    EXPECT_EQ(record.texts, (std::vector<std::string> { full(""), full("/a"), full("/a/a1") }));
    // The flag is raised while "a1" is announced, and that folder is still opened. The next check
    // comes before "a1x", which is therefore listed but closed, and "b" and "c" are not reached.
    EXPECT_TRUE(expanded({ "a", "a1" }));
    EXPECT_FALSE(expanded({ "a", "a1", "a1x" }));
    EXPECT_FALSE(expanded({ "b" }));
    EXPECT_FALSE(expanded({ "c" }));
    // A cancelled walk must also end its progress, or the dialog would stay open.
    EXPECT_EQ(record.ends, 1);
}

TEST_F(DeepExpansion, APlainClickExpandsOneLevelAndLeavesCollapsingToTheTree)
{
    ASSERT_NE(top, nullptr);
    EXPECT_TRUE(page->getInformer()->onExpandClick(top, 0));
    EXPECT_TRUE(top->hasFlag(GTreeEntry::kExpanded));
    EXPECT_NE(listedChild(*page, top, "a"), nullptr);
    EXPECT_FALSE(expanded({ "a" }));
    EXPECT_TRUE(record.texts.empty());
    // The return value tells the tree whether the click has been dealt with. True above means the
    // informer opened the entry; false here leaves the folding to the tree.
    EXPECT_FALSE(page->getInformer()->onExpandClick(top, 0));
    EXPECT_EQ(record.begins, 0);
}

// A folder holding links to itself and to its parent: listed, neither link
// shows (each would list its own ancestry below itself, without end), and
// "Expand all" ends with every real folder open, however the links lead.
TEST_F(DeepExpansion, LinksBackIntoTheirOwnAncestryAreNotFollowed)
{
    // "top" has not been listed yet, so the folders and links made here are there when it is first
    // read.
    fixture.file("top/loop/inner/in.wav", "RIFF");
    // Relative link targets are resolved from the folder that holds the link: "." in "loop" is
    // "loop" itself, and ".." is "top".
    ASSERT_EQ(::symlink(".", fixture.path("top/loop/self").c_str()), 0);
    ASSERT_EQ(::symlink("..", fixture.path("top/loop/up").c_str()), 0);
    ASSERT_EQ(::symlink("../loop", fixture.path("top/loop/inner/back").c_str()), 0);
    // Across the tree, into no ancestry: listed, and opened once.
    ASSERT_EQ(::symlink("../a", fixture.path("top/c/toA").c_str()), 0);
    GTreeEntry* loop = pageChildNamed(*page, top, "loop");
    ASSERT_NE(loop, nullptr);
    ASSERT_EQ(pageChildNames(*page, loop), std::vector<std::string> { "inner" });
    GTreeEntry* inner = listedChild(*page, loop, "inner");
    ASSERT_NE(inner, nullptr);
    ASSERT_EQ(pageChildNames(*page, inner), std::vector<std::string> { "in.wav" });

    // Folds everything that the checks above have opened, so that an entry found open afterwards
    // was opened by the button.
    page->getTree()->expandAll(false);
    page->getTreeViewer()->setFocusEntry(top, false, false);
    page->setValueNotifyOf("expandAll", 1);
    EXPECT_EQ(page->getValueOf("expandAll"), 0);
    EXPECT_EQ(record.begins, 1);
    EXPECT_EQ(record.ends, 1);
    EXPECT_FALSE(record.flagLeftBehind);
    // The empty path stands for "top" itself. The entries are followed with listedChild, because a
    // lookup that opens folders would make this check pass by itself.
    for (auto path : { std::vector<const char*> {}, { "a" }, { "a", "a1" }, { "a", "a1", "a1x" }, { "b", "b1" },
                       { "loop" }, { "loop", "inner" } }) {
        GTreeEntry* e = top;
        for (const char* name : path)
            e = listedChild(*page, e, name);
        EXPECT_TRUE(e && e->hasFlag(GTreeEntry::kExpanded)) << (path.empty() ? "top" : path.back());
    }
    // The second name of "a" is listed but not walked again.
    GTreeEntry* c = listedChild(*page, top, "c");
    ASSERT_NE(c, nullptr);
    ASSERT_EQ(c->countChildren(false), 1);
    EXPECT_FALSE(c->firstChild()->hasFlag(GTreeEntry::kExpanded));
    // "a" sorts before "c", so the walk meets the folder under its own name first and the link
    // "toA" is the one that stays closed.
    EXPECT_EQ(std::count(record.texts.begin(), record.texts.end(), full("/a")), 1);
}

// Option-click opens each folder on disk once too: a second name of one
// (a link across the tree) is listed and stays closed.
TEST_F(DeepExpansion, OptionClickOpensEachFolderOnDiskOnce)
{
    ASSERT_EQ(::symlink("../a", fixture.path("top/c/toA").c_str()), 0);
    // Unlike "toA", this link leads back to the folder that holds it, so both kinds of link are
    // present during the option-click.
    ASSERT_EQ(::symlink(".", fixture.path("top/b/self").c_str()), 0);
    EXPECT_TRUE(page->getInformer()->onExpandClick(top, UKeyCode::kOption));
    EXPECT_EQ(std::count(record.texts.begin(), record.texts.end(), full("/a")), 1);
    GTreeEntry* c = listedChild(*page, top, "c");
    ASSERT_NE(c, nullptr);
    ASSERT_EQ(c->countChildren(false), 1);
    EXPECT_FALSE(c->firstChild()->hasFlag(GTreeEntry::kExpanded));
    EXPECT_TRUE(expanded({ "a", "a1", "a1x" }));
}

// A cancel (Escape in the progress) stops the walk of "Expand all" before
// its next folder.
TEST_F(DeepExpansion, ExpandAllStopsOnACancel)
{
    page->getTree()->expandAll(false);
    page->getTreeViewer()->setFocusEntry(top, false, false);
    // The flag goes up with the second announced folder. The walk may finish that one but must not
    // announce a third, so "b" stays closed.
    record.cancelAfter = 2;
    page->setValueNotifyOf("expandAll", 1);
    EXPECT_EQ(record.texts.size(), 2u);
    EXPECT_FALSE(expanded({ "b" }));
    EXPECT_FALSE(record.flagLeftBehind);
}

TEST_F(BrowserPage, TheTreeTakesTheIconDictionarysFolderIconAsItsDefault)
{
    // Makes a dictionary when none exists; constructing it also registers it as the one that get
    // returns. When one already exists, made stays null and nothing is released at the end,
    // because the existing one does not belong to this test.
    UIconDict* made = UIconDict::get() ? nullptr : new UIconDict;
    UIconDict* dict = UIconDict::get();
    ASSERT_NE(dict, nullptr);
    ASSERT_NE(dict->getFolderIcon(), nullptr);

    auto* page = new FolderPage(fixture.root);
    EXPECT_EQ(page->getInformer()->getDefaultIcon(), dict->getFolderIcon());
    EXPECT_EQ(page->getInformer()->getCurrentIcon(), dict->getFolderIcon());
    pageDone(page);
    if (made)
        made->release();
}

TEST_F(BrowserPage, TheSamplersSchemeColoursTheTreeWhereItHasBrowserColours)
{
    auto* scheme = new BriselScheme;
    const UColor focus(0xffff, 0, 0), selectBack(0, 0, 0xffff), drag(0x1111, 0x2222, 0x3333), text(0, 0x8000, 0);
    scheme->setNamedColor("browserFocus", focus);
    scheme->setNamedColor("browserSelectback", selectBack);
    scheme->setNamedColor("browserDrag", drag);
    scheme->setNamedColor("browserText", text);
    // A name that none of the looks below refers to. If a look picked it up by mistake, its colour
    // would differ from the expected one.
    scheme->setNamedColor("otherText", UColor(1, 2, 3));
    UScheme* previous = UScheme::getApplicationScheme();
    // Keeps the previous scheme alive while another one is installed, so that it can be put back
    // at the end.
    if (previous)
        previous->addRef();
    UScheme::setApplicationScheme(scheme);

    // What the tree framework gives without the sampler's colours.
    GTreeInformer plain;
    // Made after the scheme has been installed, so the informer finds the sampler's colours when
    // it looks them up.
    auto* page = new FolderPage(fixture.root);
    BrowserInformer* informer = page->getInformer();
    struct Expect
    {
        int32_t look;
        UColor color;
    };
    // Looks 0 to 3 are focus, selection background, text and drag. The others are compared with a
    // plain tree informer under the same scheme, so the test does not have to know the default
    // colours.
    const Expect table[] = {
        { 0, focus }, { 1, selectBack }, { 3, drag }, { 2, text },
        // Not in the scheme: the defaults.
        { 5, plain.getLookColor(5) }, { 7, plain.getLookColor(7) }, { 8, plain.getLookColor(8) },
    };
    for (const Expect& e : table)
        EXPECT_TRUE(informer->getLookColor(e.look).isEqual(e.color)) << "look colour " << e.look;
    EXPECT_TRUE(informer->getEntryFont().getColor().isEqual(text));

    // The page goes while its scheme is still installed; then the previous scheme returns, and the
    // test's own references are dropped last.
    pageDone(page);
    UScheme::setApplicationScheme(previous);
    if (previous)
        previous->release();
    scheme->release();
}

namespace {

// A file node with an icon of its own.
class IconFileNode : public FileNode
{
public:
    // The icon is kept as a bare pointer without a reference. Whoever makes the node has to keep
    // the bitmap until the node is gone.
    IconFileNode(BrowserNode* parent, FPath* path, UBitmap* icon)
        : FileNode(parent, path, nullptr)
        , ownIcon(icon)
    {
    }
    UBitmap* getIcon() const override { return ownIcon; }
    UBitmap* ownIcon;
};

// A folder listing its files as icon nodes when their name starts with "i".
class IconFolderNode : public FolderNode
{
public:
    IconFolderNode(FPath* path, UBitmap* icon)
        : FolderNode(nullptr, path)
        , icon(icon)
    {
    }
    void getSubNodes(CmContainer& out) override
    {
        // The callback is asked about each listed node. A returned node takes the place of the
        // original, and null keeps the original, which is why "b.wav" is still listed.
        browsertest::listReplacing(this, out, [&](BrowserNode* node) -> BrowserNode* {
            if (node->getName()[0] != 'i' || !node->getPath())
                return nullptr;
            // The new node takes over a reference to the path it is given, while the original node
            // holds its own. Without this the path would be released twice.
            node->getPath()->incRef();
            return new IconFileNode(this, node->getPath(), icon);
        });
    }
    UBitmap* icon;
};

class IconPage : public BrowserController
{
public:
    IconPage(const std::string& folder, UBitmap* icon)
        : BrowserController(new BrowserNodeFilter, "iconPage")
    {
        setRootNode(new IconFolderNode(new FNPath(folder.c_str(), FPath::kFolder), icon));
        makeTreeView(URect(0, 0, 200, 400), "");
        makeFolderView(URect(200, 0, 400, 400), "");
    }
};

} // namespace

TEST_F(BrowserPage, ANodesOwnIconIsDrawnLeftOfItsName)
{
    fixture.file("icon.wav", "RIFF");
    // Pure red, so that icon pixels can be counted by exact colour; the test expects none in the
    // row of a file without an icon.
    auto* icon = new UDIBitmap(UPoint(16, 16), 32);
    icon->fill(UColor::fromRGB(0xFF0000));
    auto* page = new IconPage(fixture.root, icon);
    GTreeEntry* root = page->getTree()->getRoot();
    GTreeEntry* withIcon = pageChildNamed(*page, root, "icon.wav");
    GTreeEntry* plainFile = pageChildNamed(*page, root, "b.wav");
    ASSERT_NE(withIcon, nullptr);
    ASSERT_NE(plainFile, nullptr);
    GFolderViewer* viewer = page->getFolderViewer();
    ASSERT_NE(viewer, nullptr);
    // The port draws at the viewer's place in its window.
    FTypes::Point at(0, 0);
    viewer->localToWindow(at);

    // Each entry drawn alone into a cleared bitmap: the icon's pixels in the
    // cell left of the name, and only for the node that has that icon.
    auto iconPixelsOf = [&](GTreeEntry* entry) {
        // The bitmap is larger than the row by the viewer's offset in its window, as the port
        // draws at that place. Without the extra size the row would fall partly or wholly outside.
        auto* target = new UDIBitmap(UPoint(at.x + 200, at.y + 16), 32);
        auto* into = new UOffscreen(target);
        FTypes::Rect update(0, 0, 200, 16);
        {
            // The inner block destroys the port before the pixels are read, so that drawing is
            // finished and the offscreen has been let go.
            UDrawPort port(viewer, into, &update, 0);
            viewer->drawEntry(port, FTypes::Rect(0, 0, 200, 16), entry, true, false);
        }
        const uint32_t* px = reinterpret_cast<const uint32_t*>(target->getPixels());
        // Rows may be padded, so the step from one row to the next comes from the bitmap and not
        // from its width. Dividing by 4 turns bytes into 32-bit pixels.
        const int32_t stride = UDIBitmap::getRowBytes(target) / 4;
        // Pixels left of kIconWidth count as the icon cell and the rest as elsewhere. The mask
        // drops the top byte, so an alpha value there does not affect the comparison.
        int32_t inCell = 0, elsewhere = 0;
        for (int32_t y = 0; y < 16; ++y)
            for (int32_t x = 0; x < 200; ++x)
                if ((px[(at.y + y) * stride + at.x + x] & 0xFFFFFF) == 0xFF0000)
                    ++(x < GTreeViewerBase::kIconWidth ? inCell : elsewhere);
        // The port let go of the offscreen.
        target->release();
        return std::make_pair(inCell, elsewhere);
    };
    // The full 16 by 16 icon gives 256 red pixels in the cell. None elsewhere means that it is
    // neither shifted nor drawn twice.
    EXPECT_EQ(iconPixelsOf(withIcon), std::make_pair(16 * 16, 0));
    EXPECT_EQ(iconPixelsOf(plainFile), std::make_pair(0, 0));
    pageDone(page);
    // The nodes hold the bitmap without a reference, so it is released after the page.
    icon->release();
}

TEST_F(BrowserPage, TheSplitBetweenTheViewsComesBackWhereTheUserLeftIt)
{
    ASSERT_NE(gDefaultPool, nullptr);
    // Removed before and after: a position left by an earlier run would break the check that
    // nothing is stored yet, and the one stored here must not reach later tests.
    gDefaultPool->removeDefaults("testPage", 0);
    // A page in a base view: tree, separator, folder.
    auto splitPage = [&](FolderPage*& page) {
        auto* base = new UBaseView(FTypes::Rect(0, 0, 400, 400), 0, "split");
        page = new FolderPage(fixture.root);
        // From here on the base view owns both scroll views. Its release takes them down, so the
        // page is let go with decRef alone and not through pageDone.
        base->addView(page->getTreeScrollView());
        base->addView(page->getFolderScrollView());
        auto* separator = new USeparatorView(page->getTreeScrollView(), page->getFolderScrollView(), 0);
        base->addView(separator);
        return std::make_pair(base, separator);
    };
    FolderPage* first = nullptr;
    auto [firstBase, firstSeparator] = splitPage(first);
    const int32_t home = firstSeparator->getPosition();
    // Nothing stored yet: the separator stays where the skin put it.
    EXPECT_EQ(first->viewCreated(firstSeparator, nullptr), firstSeparator);
    EXPECT_EQ(firstSeparator->getPosition(), home);
    firstSeparator->moveBy(40, false);
    // The tree's scroll view tells its dependents it was laid out again.
    first->getTreeScrollView()->changed(UView::kLayoutChanged);
    int32_t stored = 0;
    // The move itself is not what is looked at here: the page stores the position when the tree's
    // scroll view reports its new layout.
    ASSERT_TRUE(gDefaultPool->getInt("testPage", "separatorPos", stored));
    EXPECT_EQ(stored, home + 40);
    firstBase->release();
    first->decRef();

    FolderPage* second = nullptr;
    auto [secondBase, secondSeparator] = splitPage(second);
    // The second page starts at the skin's position again, so the 40 pixels seen after viewCreated
    // can only come from the stored value.
    ASSERT_EQ(secondSeparator->getPosition(), home);
    const int32_t treeRight = second->getTreeScrollView()->getFrame().right;
    second->viewCreated(secondSeparator, nullptr);
    EXPECT_EQ(secondSeparator->getPosition(), home + 40);
    // The views on both sides follow it.
    EXPECT_EQ(second->getTreeScrollView()->getFrame().right, treeRight + 40);
    secondBase->release();
    second->decRef();
    gDefaultPool->removeDefaults("testPage", 0);
}

namespace {

// outer/inner with 20,000 small files, and outer/empty.
void pageBigFolder(TempTree& t)
{
    t.folder("outer/inner");
    t.folder("outer/empty");
    // The stream is a temporary that closes at the end of the statement, so the loop does not run
    // out of file handles.
    for (int i = 0; i < 20000; ++i)
        std::ofstream(t.path("outer/inner/f" + std::to_string(i) + ".wav")) << "RIFF";
}

// A folder in the tree is not read until it is opened: the entry of a
// folder beside others only says it may be opened, whatever it holds.
TEST_F(BrowserPage, OpeningAFolderDoesNotReadTheFoldersInIt)
{
    TempTree t;
    pageBigFolder(t);
    FolderPage* page = new FolderPage(t.root);
    GTree* tree = page->getTree();
    GTreeEntry* outer = pageChildNamed(*page, tree->getRoot(), "outer");
    ASSERT_NE(outer, nullptr);
    ASSERT_TRUE(tree->expandEntry(outer, true));
    GTreeEntry* inner = pageChildNamed(*page, outer, "inner");
    ASSERT_NE(inner, nullptr);
    // What drawing the rows asks: the expander of each, with and without
    // the files.
    for (GTreeEntry* c = outer->firstChild(); c; c = c->nextSibling()) {
        // For a folder that has not been read, the answer is yes without a look at the disk. This
        // holds for "empty" too, whose expander goes away after the first attempt to open it.
        EXPECT_TRUE(tree->hasChildren(c, false));
        EXPECT_TRUE(tree->hasChildren(c, true));
    }
    // The missing loaded flag and the missing first child together show that neither the listing
    // of "outer" nor the questions above have read the 20,000 files.
    EXPECT_FALSE(inner->hasFlag(GTreeEntry::kLoaded));
    EXPECT_EQ(inner->firstChild(), nullptr);
    // Opened, an empty folder loses its expander.
    GTreeEntry* empty = pageChildNamed(*page, outer, "empty");
    ASSERT_NE(empty, nullptr);
    // The return value says whether the entry has something to show. The folder has been read by
    // now, so hasChildren can answer from what was found.
    EXPECT_FALSE(tree->expandEntry(empty, true));
    EXPECT_FALSE(tree->hasChildren(empty, false));
    pageDone(page);
}

// Opening the folder of 20,000 files lists them all, in name order, in a
// moment: under the slowest build (address sanitizer) well within the bound,
// where sorting each file into place one by one took minutes.
TEST_F(BrowserPage, OpeningAFolderOfTwentyThousandFilesListsThemAtOnce)
{
    TempTree t;
    pageBigFolder(t);
    FolderPage* page = new FolderPage(t.root);
    GTree* tree = page->getTree();
    GTreeEntry* outer = pageChildNamed(*page, tree->getRoot(), "outer");
    ASSERT_NE(outer, nullptr);
    GTreeEntry* inner = pageChildNamed(*page, outer, "inner");
    ASSERT_NE(inner, nullptr);
    // The clock starts after the lookups, so the time to create the files and to list the outer
    // folders is not counted.
    const auto start = std::chrono::steady_clock::now();
    // What a click on its expander does.
    ASSERT_TRUE(tree->expandEntry(inner, true));
    // Belongs to the measured time, because after a click the viewer has to work out its height
    // for all the new rows.
    page->getTreeViewer()->updateContentSize(true, true);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LT(seconds, 20.0);
    std::vector<std::string> names;
    for (GTreeEntry* c = inner->firstChild(); c; c = c->nextSibling()) {
        FString name;
        tree->getEntryName(c, name);
        names.push_back(name.text());
    }
    std::vector<std::string> expected;
    for (int i = 0; i < 20000; ++i)
        expected.push_back(std::string("f") + std::to_string(i) + ".wav");
    // The numbers have no leading zeros and the order is by character: "f1.wav" comes before
    // "f10.wav", and that before "f2.wav". The expected list is therefore sorted as strings and
    // not left in counting order.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names, expected);
    pageDone(page);
}

} // namespace
