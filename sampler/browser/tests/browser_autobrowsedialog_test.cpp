// The "Auto Browse" dialog built from the editor's skin.
#include "sampler/browser/autobrowsecontroller.h"
#include "sampler/browser/autobrowsedb.h"
#include "sampler/browser/autobrowsenode.h"
#include "sampler/browser/importpageaccess.h"

#include "browser_test_support.h"
#include "sampler/editor/controllers/tests/controllers_test_support.h"

#include "framework/base/cmlinkedlist.h"
#include "framework/core/fdefaults.h"
#include "framework/core/fmessenger.h"
#include "framework/editor/gtree.h"
#include "framework/files/fnpath.h"
#include "framework/gui/app/ucontroller.h"
#include "framework/gui/app/umodaldialog.h"
#include "framework/gui/app/upathcontroller.h"
#include "framework/gui/controls/uprogressbar.h"
#include "framework/gui/values/ustringvalue.h"
#include "framework/gui/values/uvalue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using controllerstest::controlShowing;

// Builds the auto-browse dialogs from the editor's templates and checks their values, sizes and
// stored names, then the trees filled from the database. SetUp clears the controller's own loop
// hook, so runDialog reaches the UController runner that the dialog tests replace with a lambda;
// its checks run while the window is up. openEditor() has to come first, as the dialogs need the
// editor's skin. The stored start path is emptied before and after each test, so no test starts
// from another's folder.
class AutoBrowseDialog : public controllerstest::EditorFixture
{
protected:
    void SetUp() override
    {
        EditorFixture::SetUp();
        previousLoop = AutoBrowseController::setModalLoop(nullptr);
        if (gDefaultPool)
            gDefaultPool->setString("autobrowse", "pathString", "");
    }
    void TearDown() override
    {
        // The runners capture locals of the test body by reference, so none may stay installed
        // once that body has ended.
        UController::setModalLoopRunner(nullptr);
        AutoBrowseController::setModalLoop(previousLoop);
        if (gDefaultPool)
            gDefaultPool->setString("autobrowse", "pathString", "");
        EditorFixture::TearDown();
    }

    AutoBrowseController::ModalLoop previousLoop = nullptr;
};

TEST_F(AutoBrowseDialog, TheUserTemplateShowsEveryValueAndCancelClosesItAtOnce)
{
    openEditor();
    auto* c = new AutoBrowseController();
    EXPECT_STREQ(c->dialogTemplate(), "autoBrowseUser");
    // The checks sit in the runner; without this flag the test could pass although the dialog
    // never ran them.
    bool ran = false;
    UController::setModalLoopRunner([&](UWindow* window) {
        ran = true;
        EXPECT_STREQ(window->getWindowTitle(), "Auto Browse");
        EXPECT_STREQ(c->getTemplateName(), "autoBrowseUser");
        for (const char* name : { "drives", "start", "cancel", "titleString", "folderInfo", "fileInfo", "progress",
                 "pathString" })
            EXPECT_NE(controlShowing(window, c->getValue(name)), nullptr) << name;
        // "browse" belongs to the start folder's own controller, so it is looked up there and not
        // among the values of c.
        EXPECT_NE(controlShowing(window, cmCast<UValue>(c->getStartFolder()->findValue("browse"))), nullptr);
        auto* bar = cmCast<UProgressBar>(controlShowing(window, c->getValue("progress")));
        ASSERT_NE(bar, nullptr);
        EXPECT_FALSE(c->getValue("progress")->isEnabled()) << "no scan runs";

        // A drive taken from the list becomes the start folder.
        auto* drives = cmCast<UStringListValue>(c->getValue("drives"));
        ASSERT_NE(drives, nullptr);
        // Entry 0 is "All Drives", so a real drive to choose exists only when the list has more
        // than one entry.
        if (drives->getCount() > 1) {
            // The notifying setter is needed: the controller copies the choice into "pathString"
            // when it hears of the change.
            drives->setValueNotify(1);
            FTypes::String chosen, start;
            drives->toString(chosen);
            c->getValue("pathString")->toString(start);
            EXPECT_STREQ(start.text(), chosen.text());
            drives->setValueNotify(0);
            c->getValue("pathString")->toString(start);
            EXPECT_STREQ(start.text(), "All Drives");
        }

        // Cancel without a scan closes the dialog.
        c->getValue("cancel")->setValueNotify(1);
        EXPECT_TRUE(c->isCloseRequested());
    });
    EXPECT_TRUE(c->runDialog()) << "nothing was cancelled";
    EXPECT_TRUE(ran);
    // The controller outlives its window and must not keep a pointer to it.
    EXPECT_EQ(c->getDialog(), nullptr);
    c->decRef();
}

TEST_F(AutoBrowseDialog, GivenFoldersTheScanTemplateNamesTheFolderAndClosesOnRequest)
{
    openEditor();
    browsertest::TempTree tree;
    auto* c = new AutoBrowseController();
    FNPath folder(tree.folder("lib").c_str(), FPath::kFolder);
    // Having a folder is what switches the controller from the user template to the scan template.
    c->addFolder(&folder);
    EXPECT_STREQ(c->dialogTemplate(), "autoBrowseScan");
    bool ran = false;
    UController::setModalLoopRunner([&](UWindow* window) {
        ran = true;
        EXPECT_STREQ(c->getTemplateName(), "autoBrowseScan");
        UControl* title = controlShowing(window, c->getValue("titleString"));
        ASSERT_NE(title, nullptr);
        FTypes::String text;
        c->getValue("titleString")->toString(text);
        EXPECT_EQ(std::string(text.text()), "Scanning folder: " + tree.path("lib"));
        EXPECT_EQ(controlShowing(window, c->getValue("start")), nullptr) << "the scan starts by itself";
        EXPECT_NE(controlShowing(window, c->getValue("cancel")), nullptr);
        // The scan has not been delivered yet: the window may close.
        EXPECT_TRUE(window->requestClose());
        EXPECT_TRUE(c->isCloseRequested());
    });
    EXPECT_TRUE(c->runDialog());
    EXPECT_TRUE(ran);
    // The window was closed before the start of the scan was delivered, so no scan may be left
    // running.
    EXPECT_FALSE(c->isScanning());
    c->decRef();
}

TEST_F(AutoBrowseDialog, EachTemplateIsTheSmallestSizeOfItsDialogAndNamesItsStoredState)
{
    openEditor();
    browsertest::TempTree tree;
    FNPath folder(tree.folder("lib").c_str(), FPath::kFolder);
    for (const bool scan : { false, true }) {
        auto* c = new AutoBrowseController();
        if (scan)
            c->addFolder(&folder);
        const std::string name = c->dialogTemplate();
        // Names the template in every failure message of this round, as both rounds share the same
        // checks.
        SCOPED_TRACE(name);
        FTypes::Rect limits;
        int32_t rootWidth = 0, rootHeight = 0;
        // Filled in by the runner and compared after runDialog, when the window can no longer be
        // asked.
        std::string key;
        UController::setModalLoopRunner([&](UWindow* window) {
            window->getSizeLimits(limits);
            UView* root = window->getFirstSubview();
            // A fatal failure here leaves only the lambda. The test goes on with rootWidth still
            // 0, so the size check after the dialog fails as well.
            ASSERT_NE(root, nullptr);
            rootWidth = root->getWidth();
            rootHeight = root->getHeight();
            key = window->getDefaultsName();
            window->requestClose();
        });
        c->runDialog();
        EXPECT_EQ(key, name);
        // Rules out an empty root view, whose size of 0 could match empty limits.
        EXPECT_GT(rootWidth, 80);
        // In this rectangle left and top are no position: they carry the smallest width and
        // height.
        EXPECT_EQ(limits.left, rootWidth);
        EXPECT_EQ(limits.top, rootHeight);
        // The start of a scan may still be posted to this controller. It is withdrawn before the
        // reference goes, so that it cannot arrive at a destroyed object.
        if (gMessenger)
            gMessenger->cancelPosted(c);
        c->decRef();
    }
}

// A tree's root that notes whether the wait cursor shows whenever its
// folder is asked for, as the fill of an auto-browse tree asks it.
class WaitWatchingRoot : public RootNode
{
public:
    WaitWatchingRoot()
        : RootNode(nullptr, "root")
    {
    }
    FPath* getPath() const override
    {
        // Without a controller the answer is recorded as false, the same as no wait cursor.
        seen.push_back(gController && gController->isWaitCursor());
        return nullptr;
    }
    // Mutable because getPath is const and still has to record.
    mutable std::vector<bool> seen;
};

// Counts the change notices a tree defers to its dependents.
class ChangeDeferringTree : public GTree
{
public:
    using GTree::GTree;
    void deferChanged(int32_t message) override
    {
        ++deferred;
        GTree::deferChanged(message);
    }
    int32_t deferred = 0;
};

TEST_F(AutoBrowseDialog, TheWaitCursorShowsWhileTheTreesRootFillsFromTheDatabase)
{
    openEditor();
    ASSERT_NE(AutoBrowseDB::instance(), nullptr);
    ASSERT_NE(gController, nullptr);
    // The cursor must be off beforehand, or seeing it during the fill would prove nothing.
    ASSERT_FALSE(gController->isWaitCursor());
    auto* root = new WaitWatchingRoot;
    // The tree takes over root through kTakesObjects, so the test releases only the tree.
    auto* tree = new ChangeDeferringTree("root", root, GTree::kTakesObjects);
    fillAutoBrowseTreeRoot(tree);
    ASSERT_FALSE(root->seen.empty());
    EXPECT_TRUE(root->seen.front());
    EXPECT_FALSE(gController->isWaitCursor()) << "and goes again after";
    EXPECT_EQ(tree->deferred, 1) << "the tree's viewers hear of the new entries";
    tree->decRef();
}

// The import page as the auto-browse nodes reach it: only its tree.
class TreePage : public CmObject
{
public:
    TreePage* clone() const override { return nullptr; }
    // Borrowed: the test holds the tree's reference and gives it back after the page is gone.
    GTree* tree = nullptr;
};

TEST_F(AutoBrowseDialog, RemovingAFolderOnThePageWorksOnThePagesTreeWithTheUserInterfaceUp)
{
    openEditor();
    browsertest::registerTypes();
    browsertest::TempTree tree;
    // Replaces the current instance with a database of the test's own, so only the two files below
    // are in it.
    AutoBrowseDB::setInstance(new AutoBrowseDB(tree.path("autobrowse2.db")));
    // /A contains nothing but /A/B, so removing B leaves A empty and A has to go too. /X/y.wav is
    // the file that must stay.
    for (const char* f : { "/A/B/c.wav", "/X/y.wav" }) {
        FPath* file = pathFromText(f, false);
        FPath* parent = pathFromText(parentOfText(f).c_str(), true);
        FolderStack stack(parent);
        AutoBrowseDB::instance()->addFile(file, -1, stack);
        parent->decRef();
        file->decRef();
    }
    RootNode* root = new RootNode(nullptr, "root");
    GTree* gtree = new GTree("root", root, GTree::kTakesObjects);
    auto* page = new TreePage;
    page->tree = gtree;
    root->setObject("ImportController", page);
    ImportPageAccess access;
    // The cast relies on the root's "ImportController" being a TreePage, the only kind this test
    // sets there.
    access.getTree = [](CmObject* c) { return static_cast<TreePage*>(c)->tree; };
    setImportPageAccess(access);

    FPath* c = pathFromText("/A/B/c.wav", false);
    FPath* y = pathFromText("/X/y.wav", false);
    // Also creates the entries above the file, which is why the parent entry can be read below:
    // c.wav, then B, then A.
    GTreeEntry* cEntry = findOrCreateEntry(gtree, c, true);
    ASSERT_NE(cEntry, nullptr);
    ASSERT_NE(findOrCreateEntry(gtree, y, true), nullptr);
    auto* b = cmCast<AutoBrowseNode>(cEntry->getParentEntry()->getObject());
    ASSERT_NE(b, nullptr);
    CmLinkedList pending, deleted, passed;
    pending.add(b);
    b->deleteNodes(pending, deleted, passed);
    ASSERT_EQ(deleted.getCount(), 1);
    // Only B was pending, but the list names A, two levels above the file. The entries are read
    // after the call, so deleteNodes must leave them in the tree.
    EXPECT_EQ(deleted.at(0), cEntry->getParentEntry()->getParentEntry()->getObject()) << "A goes with its only folder";
    EXPECT_EQ(AutoBrowseDB::instance()->idOfText("/A/B/c.wav"), 0);
    EXPECT_GT(AutoBrowseDB::instance()->idOfText("/X/y.wav"), 0);

    setImportPageAccess(ImportPageAccess());
    // The root lives until the tree is released, so its pointer to the page is cleared before the
    // page goes. The page in turn goes before the tree it points to.
    root->setObject("ImportController", nullptr);
    page->decRef();
    gtree->decRef();
    c->decRef();
    y->decRef();
    AutoBrowseDB::destroyInstance();
}

} // namespace
