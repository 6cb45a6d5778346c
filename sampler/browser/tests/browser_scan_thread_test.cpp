// The folder scan on its worker thread, checked with the sqlite3 tool.
#include "sampler/browser/autobrowsecontroller.h"
#include "sampler/browser/autobrowsedb.h"
#include "sampler/browser/autobrowsenode.h"
#include "sampler/browser/importpageaccess.h"

#include "browser_scan_support.h"
#include "browser_test_support.h"
#include "framework/core/fdefaults.h"
#include "framework/core/fmainloop.h"
#include "framework/core/fmessage.h"
#include "framework/editor/gtree.h"
#include "framework/gui/values/uvalue.h"
#include "platform/dialogs/dialogs.h"
#include "platform/sys/clock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

namespace {

using browsertest::TempTree;

using ScanTest = browsertest::ScanFixture;
using browsertest::boundedScanLoop;
using browsertest::gScanLoopTimedOut;

// Scans temporary folders on the worker thread and checks what reaches the database, the browser
// tree and the dialogs. The fixture gives each test its own file tree and database, and installs a
// modal loop that steps the main loop until the controller asks to close. Most tests lay out
// files, scan, and then look up paths or run SQL on the result. Tests that must act while the
// dialog is open install their own loop, and the fixture's TearDown puts the earlier one back.
TEST_F(ScanTest, AScanFillsTheDatabaseWithWhatTheBrowserShows)
{
    if (!browsertest::haveSqliteTool())
        GTEST_SKIP() << "no sqlite3 tool";
    using browsertest::ProgramLayout;
    ProgramLayout pad;
    pad.name = "Pad";
    pad.category = 3;
    pad.subcategory = 7;
    tree.file("lib/progs/pad.fxp", browsertest::programFile(pad));
    // The same program under another id gets no row, so the extension alone does not admit a file.
    tree.file("lib/progs/foreign.fxp", browsertest::programFile(pad, "Zz99"));
    tree.file("lib/banks/all.fxb", browsertest::bankFile({ pad }));
    tree.file("lib/lists/kit.txt", "vst samples\n/a.wav\n");
    // Lacks the "vst samples" first line that kit.txt has, and is therefore left out in spite of
    // its extension.
    tree.file("lib/lists/notes.txt", "shopping list\n");
    tree.file("lib/waves/a.wav", "RIFF");
    tree.file("lib/.hidden/h.wav", "RIFF");
    // "deep" is level 1 below the start and each pass adds one, so d15 is level 15 and d17 level
    // 17. Every folder from d2 on holds a file, which shows exactly where the scan stops.
    std::string deep = "lib/deep";
    for (int i = 2; i <= 17; ++i) {
        deep += "/d" + std::to_string(i);
        tree.file(deep + "/x.wav", "RIFF");
    }
    std::string root = tree.path("lib");
    ASSERT_TRUE(scan(root));

    std::string schema = sql(".schema");
    for (const char* statement : {
             "CREATE TABLE files (id INTEGER PRIMARY KEY, parent INTEGER, folder INTEGER, path TEXT, categ INTEGER, "
             "filename TEXT, fileTypes INTEGER);",
             "CREATE INDEX f1 on files (path);", "CREATE INDEX f2 on files (categ);",
             "CREATE INDEX f3 on files (filename);", "CREATE TABLE fileTypes (ext TEXT, code INTEGER);" })
        EXPECT_NE(schema.find(statement), std::string::npos) << statement << "\n" << schema;
    // Each code is a single bit, so a folder can hold the kinds found beneath it as one combined
    // number.
    EXPECT_EQ(sql("select ext || '=' || code from fileTypes order by rowid;"),
        "qzb=1\nfxb=2\nfxp=4\ntxt=8\nwav=16\naif=32\naif=64\nrex=128\nrx2=256\nsd2=512\nzgr=1024\n");

    auto rows = [&](const std::string& where) { return sql("select count(*) from files where " + where + ";"); };
    EXPECT_EQ(rows("path='" + root + "/progs/pad.fxp'"), "1\n");
    EXPECT_EQ(rows("path='" + root + "/progs/foreign.fxp'"), "0\n");
    EXPECT_EQ(rows("path='" + root + "/banks/all.fxb'"), "1\n");
    EXPECT_EQ(rows("path='" + root + "/lists/kit.txt'"), "1\n");
    EXPECT_EQ(rows("path='" + root + "/lists/notes.txt'"), "0\n");
    EXPECT_EQ(rows("path like '%/.hidden%'"), "0\n");
    std::string level15 = root + "/deep/d2/d3/d4/d5/d6/d7/d8/d9/d10/d11/d12/d13/d14/d15";
    EXPECT_EQ(rows("path='" + level15 + "/x.wav'"), "1\n") << "15 levels below the start are scanned";
    EXPECT_EQ(rows("path like '" + level15 + "/d16%'"), "0\n") << "16 levels below are not";
    // The category sits above the low 16 bits and the subcategory within them: 3 * 65536 + 7 =
    // 196615.
    EXPECT_EQ(sql("select categ from files where filename='pad.fxp';"), std::to_string(3 * 65536 + 7) + "\n");
    EXPECT_EQ(sql("select ifnull(categ,'null') from files where filename='a.wav';"), "null\n");
    EXPECT_EQ(sql("select fileTypes from files where path='" + root + "/progs';"), "4\n");
    EXPECT_EQ(sql("select fileTypes from files where path='" + root + "/lists';"), "8\n");
    // The start folder combines the bits of its subfolders: 2 + 4 + 8 + 16 = 30.
    EXPECT_EQ(sql("select fileTypes from files where path='" + root + "';"), std::to_string(2 | 4 | 8 | 16) + "\n");
    EXPECT_EQ(sql("select p.path from files f join files p on p.id=f.parent where f.filename='a.wav';"),
        root + "/waves\n");
}

TEST_F(ScanTest, ARescanReplacesTheFolderAndKeepsItsNeighboursBits)
{
    tree.file("lib/a/one.wav", "RIFF");
    tree.file("lib/b/p.txt", "vst samples\n/x.wav\n");
    ASSERT_TRUE(scan(tree.path("lib")));
    std::filesystem::remove(tree.path("lib/a/one.wav"));
    tree.file("lib/a/two.wav", "RIFF");
    ASSERT_TRUE(scan(tree.path("lib/a")));
    AutoBrowseDB* db = AutoBrowseDB::instance();
    // An id of 0 means the path has no row, so the removed file's old row must be gone.
    EXPECT_EQ(db->idOfText(tree.path("lib/a/one.wav")), 0);
    EXPECT_GT(db->idOfText(tree.path("lib/a/two.wav")), 0);
    EXPECT_GT(db->idOfText(tree.path("lib/b/p.txt")), 0);
    // The query is local to the test body and so ends before TearDown destroys the database it
    // reads.
    Sqlite::Query q(*db->getDatabase(), "select fileTypes from files where path=?", true);
    q.bindText(1, tree.path("lib"));
    ASSERT_TRUE(q.step());
    // Folder a gives 16 and folder b gives 8, together 24. Building the parent's value from the
    // rescanned folder alone would lose the 8.
    EXPECT_EQ(q.columnInt(0), 8 | 16) << "the parent keeps the bits of the folder not scanned";
}

TEST_F(ScanTest, TheScanMakesTheTreeEntriesOfItsFolder)
{
    tree.file("lib/a/one.wav", "RIFF");
    RootNode* rootNode = new RootNode(nullptr, "root");
    GTree* gtree = new GTree("root", rootNode, GTree::kTakesObjects);
    rootNode->setObject("GTree", gtree);
    ASSERT_TRUE(scan(tree.path("lib/a"), gtree));
    FNPath folder(tree.path("lib/a").c_str(), FPath::kFolder);
    // Passing false asks for an existing entry only, so a result here means the scan made it.
    GTreeEntry* found = findOrCreateEntry(gtree, &folder, false);
    ASSERT_NE(found, nullptr);
    EXPECT_STREQ(cmCast<BrowserNode>(found->getObject())->getName(), "a");
    // The entries from the volume root down were made on the way.
    std::string text = tree.path("lib/a");
    // The volume root is a level of its own: "/t/lib/a" has three slashes and lies at depth 4,
    // after "/", "t" and "lib".
    EXPECT_EQ(found->getDepth(), int32_t(std::count(text.begin(), text.end(), '/')) + 1);
    // The root node must stop naming the tree before the test gives up its reference.
    rootNode->setObject("GTree", nullptr);
    gtree->decRef();
}

TEST_F(ScanTest, RefreshingAnAutoBrowseFolderRescansItAndTheRootFillsFromTheDatabase)
{
    tree.file("lib/a/one.wav", "RIFF");
    RootNode* rootNode = new RootNode(nullptr, "root");
    GTree* gtree = new GTree("root", rootNode, GTree::kTakesObjects);
    rootNode->setObject("GTree", gtree);
    auto* node = new AutoBrowseNode(rootNode, new FNPath(tree.path("lib/a").c_str(), FPath::kFolder));
    // No row exists yet, so the one found after the refresh must come from the rescan.
    EXPECT_EQ(AutoBrowseDB::instance()->idOfText(tree.path("lib/a/one.wav")), 0);
    EXPECT_TRUE(node->refresh());
    EXPECT_FALSE(gScanLoopTimedOut);
    EXPECT_GT(AutoBrowseDB::instance()->idOfText(tree.path("lib/a/one.wav")), 0);
    node->release();
    // A tree without entries takes the database's top level.
    gtree->getRoot()->unloadChildren();
    fillAutoBrowseTreeRoot(gtree);
    GTreeEntry* top = gtree->getRoot()->firstChild();
    ASSERT_NE(top, nullptr);
    auto* slash = cmCast<AutoBrowseNode>(top->getObject());
    ASSERT_NE(slash, nullptr);
    // Scanning lib/a also recorded the folders above it, which is why the top level starts at "/"
    // and not at the scanned folder.
    EXPECT_EQ(autoBrowsePathText(slash->getPath()), "/");
    rootNode->setObject("GTree", nullptr);
    gtree->decRef();
}

// The import page as a rescan sees it: its tree and the bracket around the
// scan, with what the database held at each end.
class RescanPage : public CmObject
{
public:
    RescanPage* clone() const override { return nullptr; }
    // Borrowed: the test releases the tree itself, after the page.
    GTree* tree = nullptr;
    std::string watched;
    std::vector<std::string> log;
};

TEST_F(ScanTest, ARescanRunsInsideThePagesBracketAndFillsThePagesTree)
{
    tree.file("lib/a/one.wav", "RIFF");
    RootNode* rootNode = new RootNode(nullptr, "root");
    GTree* gtree = new GTree("root", rootNode, GTree::kTakesObjects);
    auto* page = new RescanPage;
    page->tree = gtree;
    page->watched = tree.path("lib/a/one.wav");
    // No "GTree" object is set on the root in this test, so the rescan has to get its tree through
    // getTree.
    rootNode->setObject("ImportController", page);
    ImportPageAccess access;
    access.getTree = [](CmObject* c) { return static_cast<RescanPage*>(c)->tree; };
    // Looks the watched file up at the moment of the call, so each log entry records the
    // database's state at that end of the bracket.
    auto note = [](CmObject* c, const char* what) {
        auto* p = static_cast<RescanPage*>(c);
        bool known = AutoBrowseDB::instance()->idOfText(p->watched) > 0;
        p->log.push_back(std::string(what) + (known ? " known" : " unknown"));
    };
    // A static can be used inside the two callbacks below without being captured.
    static decltype(note) gNote = note;
    access.beginRescan = [](CmObject* c) { gNote(c, "begin"); };
    access.endRescan = [](CmObject* c) { gNote(c, "end"); };
    setImportPageAccess(access);

    auto* node = new AutoBrowseNode(rootNode, new FNPath(tree.path("lib/a").c_str(), FPath::kFolder));
    EXPECT_TRUE(node->refresh());
    EXPECT_FALSE(gScanLoopTimedOut);
    // Comparing the whole log also proves that each callback ran once, in this order, and that the
    // rows were in place before the end call.
    EXPECT_EQ(page->log, (std::vector<std::string> { "begin unknown", "end known" }));
    FNPath folder(tree.path("lib/a").c_str(), FPath::kFolder);
    EXPECT_NE(findOrCreateEntry(gtree, &folder, false), nullptr) << "the entries went into the page's tree";

    // The access is global, so it is emptied before the page it serves is released.
    setImportPageAccess(ImportPageAccess());
    node->release();
    rootNode->setObject("ImportController", nullptr);
    page->decRef();
    gtree->decRef();
}

TEST_F(ScanTest, CancelDuringAScanEndsItAndRunDialogAnswersFalse)
{
    for (int i = 0; i < 20; ++i)
        tree.file("lib/f" + std::to_string(i) + "/x.wav", "RIFF");
    auto* controller = new AutoBrowseController();
    FNPath path(tree.path("lib").c_str(), FPath::kFolder);
    controller->addFolder(&path);
    // This loop runs one step, tries to close the dialog in two ways during the scan, and then
    // hands over to the normal loop so that the worker can report back.
    AutoBrowseController::setModalLoop([](AutoBrowseController& c) {
        processMainLoopStep(); // delivers "scanFolder": the worker starts
        EXPECT_TRUE(c.isScanning());
        FMessage close("MsgCloseRequest");
        EXPECT_EQ(c.notify(&close), -1) << "the dialog stays while the worker runs";
        EXPECT_FALSE(c.isCloseRequested());
        // Cancel only asks the worker to stop; the close request follows once its end has been
        // reported.
        c.getValue("cancel")->setValueNotify(1);
        EXPECT_FALSE(c.isCloseRequested()) << "the dialog waits for the worker";
        boundedScanLoop(c);
    });
    EXPECT_FALSE(controller->runDialog());
    EXPECT_FALSE(controller->isScanning());
    EXPECT_FALSE(gScanLoopTimedOut);
    controller->decRef();
}

TEST_F(ScanTest, CancelWithoutAScanClosesTheDialogAtOnce)
{
    auto* controller = new AutoBrowseController();
    // Returns without a single main loop step, so the close request must be made inside the cancel
    // call itself.
    AutoBrowseController::setModalLoop([](AutoBrowseController& c) {
        c.getValue("cancel")->setValueNotify(1);
    });
    // True here, unlike after a cancelled scan, because no scan was cut short.
    EXPECT_TRUE(controller->runDialog());
    EXPECT_TRUE(controller->isCloseRequested());
    controller->decRef();
}

TEST_F(ScanTest, AStartFolderThatDoesNotExistIsReportedAndNothingScanned)
{
    platform::dialogs::script::reset();
    auto* controller = new AutoBrowseController();
    // Sets the dialog's path value in place of calling addFolder, so the check for a missing
    // folder happens on "start".
    controller->getValue("pathString")->fromString(tree.path("missing").c_str());
    AutoBrowseController::setModalLoop([](AutoBrowseController& c) {
        c.getValue("start")->setValueNotify(1);
        boundedScanLoop(c);
    });
    EXPECT_TRUE(controller->runDialog());
    EXPECT_FALSE(gScanLoopTimedOut);
    EXPECT_EQ(controller->getScanListCount(), 0);
    auto asked = platform::dialogs::script::asked();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].alert.message, "The folder " + tree.path("missing") + "\n does not exist.");
    controller->decRef();
}

TEST_F(ScanTest, AJunkFileIsMovedAsideOnTheNextStartAndAFreshScanFillsANewOne)
{
    // The fixture has already opened a database at this path, so it must be closed before the file
    // is overwritten.
    AutoBrowseDB::destroyInstance();
    // A valid database begins with SQLite's own header text, which this run of 8192 equal letters
    // lacks.
    tree.file("config/autobrowse2.db", std::string(8192, 'J'));
    AutoBrowseDB::setInstance(new AutoBrowseDB(dbFile));
    // The junk is already renamed when the constructor returns, before any scan.
    EXPECT_TRUE(std::filesystem::exists(dbFile + ".broken"));
    tree.file("lib/a/one.wav", "RIFF");
    ASSERT_TRUE(scan(tree.path("lib")));
    EXPECT_GT(AutoBrowseDB::instance()->idOfText(tree.path("lib/a/one.wav")), 0);
}

} // namespace
