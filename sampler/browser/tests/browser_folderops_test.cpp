/*
 * Checks the browser's folder operations on real files and the auto-browse tree built from its
 * database. The first fixture makes a small folder tree, scans it into a fresh database and
 * mirrors it in a tree of nodes; each operation is then judged by the disk, the nodes, the alerts
 * and the database rows that changed. The second fixture fills the database directly with two
 * paths that need not exist on disk. Both install a database instance for the whole process and
 * remove it in TearDown, so it must be set before nodes or scans use it.
 */
#include "sampler/browser/folderoperations.h"

#include "browser_test_support.h"
#include "framework/base/cmlinkedlist.h"
#include "framework/core/fdefaults.h"
#include "framework/core/fmessage.h"
#include "framework/gui/values/uvalue.h"
#include "framework/editor/gtree.h"
#include "platform/dialogs/dialogs.h"
#include "sampler/browser/autobrowsecontroller.h"
#include "sampler/browser/autobrowsedb.h"
#include "sampler/browser/autobrowsenode.h"
#include "sampler/browser/importpageaccess.h"
#include "framework/commands/gaction.h"
#include "framework/commands/gcommandmanager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <sstream>

namespace {

using browsertest::TempTree;

// The next answer for the text question; while empty, the proposed text is accepted as it stands.
std::string gFolderOpsAnswer;
bool gFolderOpsAnswerGiven = true;
std::string gFolderOpsInitial;

// Stands in for the name dialog. It has to be a plain function working on globals, because the
// operations take a function pointer that carries no state. It notes the proposed name, and
// returning false acts as a cancelled dialog.
bool scriptedAskText(const char*, const char*, const char* initial, std::string& answer)
{
    gFolderOpsInitial = initial ? initial : "";
    answer = gFolderOpsAnswer.empty() ? gFolderOpsInitial : gFolderOpsAnswer;
    return gFolderOpsAnswerGiven;
}

// A set of lines compares without regard to order, and equal lines fall together. Snapshot rows
// stay distinct because each begins with its id.
std::set<std::string> lines(const std::string& text)
{
    std::set<std::string> out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);)
        out.insert(l);
    return out;
}

std::set<std::string> minus(const std::set<std::string>& a, const std::set<std::string>& b)
{
    std::set<std::string> out;
    // set_difference needs both ranges sorted, which a std::set already guarantees.
    std::set_difference(a.begin(), a.end(), b.begin(), b.end(), std::inserter(out, out.begin()));
    return out;
}

class FolderOpsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        browsertest::registerTypes();
        tree.folder("config");
        tree.folder("data");
        // Copied into a string at once, since the pointer from getenv need not stay valid after
        // setenv. An empty string stands for a variable that was not set.
        dataHome = getenv("XDG_DATA_HOME") ? getenv("XDG_DATA_HOME") : "";
        // The trash folder lies below this directory, so deleted test files go to data/Trash in
        // the temporary tree and not to the user's own trash.
        setenv("XDG_DATA_HOME", tree.path("data").c_str(), 1);
        dbFile = tree.path("config/autobrowse2.db");
        // Must come before the scan, which writes its rows to the current instance.
        AutoBrowseDB::setInstance(new AutoBrowseDB(dbFile));
        oldAsk = BrowserFolderOps::setAskText(&scriptedAskText);
        gFolderOpsAnswer.clear();
        gFolderOpsAnswerGiven = true;
        // Turns off the question before a move, so the drop tests run without an answer and the
        // alerts they count are only reports of failure.
        BrowserFolderOps::setDontAskForMove(true);
        platform::dialogs::script::reset();
        // In an SQL LIKE pattern "_" matches any one character and "%" any run of them, and ASCII
        // case is ignored. Taken as a pattern, "a_b" would also match "aXb" and "A_B", so a
        // careless query would touch the neighbours' rows and the tests would show it.
        for (const char* f : { "a_b", "aXb", "A_B", "50%" })
            tree.file(std::string("x/") + f + "/f.wav", "RIFF");
        // The rows come from a scan of the folder (run here on this thread).
        auto* scanner = new AutoBrowseController();
        FNPath x(tree.path("x").c_str(), FPath::kFolder);
        scanner->addFolder(&x);
        scanner->scan();
        scanner->decRef();

        root = new RootNode(nullptr, "root");
        gtree = new GTree("root", root, GTree::kTakesObjects);
        // The root holds the tree under this key, which links the nodes below it to their entries.
        // TearDown clears it before releasing the tree, so the root does not keep a link to a tree
        // that is gone.
        root->setObject("GTree", gtree);
        xNode = new FolderNode(root, new FNPath(tree.path("x").c_str(), FPath::kFolder));
        xEntry = gtree->addEntry(gtree->getRoot(), xNode);
        for (const char* f : { "50%", "A_B", "aXb", "a_b" }) {
            auto* n = new FolderNode(xNode, new FNPath(tree.path(std::string("x/") + f).c_str(), FPath::kFolder));
            gtree->addEntry(xEntry, n);
        }
    }
    void TearDown() override
    {
        root->setObject("GTree", nullptr);
        gtree->decRef();
        BrowserFolderOps::setAskText(oldAsk);
        BrowserFolderOps::setDontAskForMove(false);
        // The database is closed here, while its folder still exists; the temporary tree is a
        // member and goes only after TearDown.
        AutoBrowseDB::destroyInstance();
        if (dataHome.empty())
            unsetenv("XDG_DATA_HOME");
        else
            setenv("XDG_DATA_HOME", dataHome.c_str(), 1);
    }
    // Finds a node among the direct children of x by its present name. After a rename the old name
    // gives null, and so does a folder moved one level deeper. The pointer is borrowed from the
    // tree, so look it up again after an operation.
    FolderNode* child(const char* name)
    {
        for (GTreeEntry* e = xEntry->firstChild(); e; e = e->nextSibling())
            if (auto* n = cmCast<FolderNode>(e->getObject()); n && std::string(n->getName()) == name)
                return n;
        return nullptr;
    }
    // Reads the rows with the external sqlite3 tool, independently of the code under test, which
    // is why the tests using it skip when the tool is missing. Null file types become empty text.
    std::string snapshot()
    {
        return browsertest::sqliteTool(
            dbFile, "select id, parent, path, filename, ifnull(fileTypes,'') from files order by id;");
    }
    // Rows that went and rows that came, by their text relative to the tree.
    void diff(const std::string& before, const std::string& after, std::set<std::string>& gone,
        std::set<std::string>& came)
    {
        // The comparison is made on full rows, before the ids are cut off. A row that only got a
        // new id or parent would therefore appear in both sets with the same text.
        gone = minus(lines(before), lines(after));
        came = minus(lines(after), lines(before));
        auto strip = [&](std::set<std::string>& s) {
            std::set<std::string> out;
            for (std::string l : s) {
                // Replaces every occurrence of the temporary root, whose path differs between
                // runs. The loop ends because the "T" put in its place does not bring the root
                // back.
                for (size_t at; (at = l.find(tree.root)) != std::string::npos;)
                    l = l.substr(0, at) + 'T' + l.substr(at + tree.root.size());
                // Drops the id and parent fields by cutting after the second bar:
                // "12|5|T/x/a_b|a_b|16" becomes "T/x/a_b|a_b|16".
                out.insert(l.substr(l.find('|', l.find('|') + 1) + 1));
            }
            s = out;
        };
        strip(gone);
        strip(came);
    }

    TempTree tree;
    std::string dataHome;
    std::string dbFile;
    BrowserFolderOps::AskText oldAsk = nullptr;
    RootNode* root = nullptr;
    GTree* gtree = nullptr;
    FolderNode* xNode = nullptr;
    GTreeEntry* xEntry = nullptr;
};

TEST_F(FolderOpsTest, RenameChangesOnlyTheRenamedFoldersRows)
{
    if (!browsertest::haveSqliteTool())
        GTEST_SKIP() << "no sqlite3 tool";
    std::string before = snapshot();
    gFolderOpsAnswer = "a.b";
    ASSERT_TRUE(BrowserFolderOps::renameFile(child("a_b")));
    EXPECT_TRUE(std::filesystem::exists(tree.path("x/a.b/f.wav")));
    EXPECT_FALSE(std::filesystem::exists(tree.path("x/a_b")));
    // The node in the tree must carry the new name as well, not just the folder on disk.
    EXPECT_NE(child("a.b"), nullptr);
    std::set<std::string> gone, came;
    diff(before, snapshot(), gone, came);
    // Two rows go and two come: the folder and the file in it. The last field is the file types,
    // which a rename leaves alone; it is empty for the file. Rows of aXb or A_B in either set
    // would mean the update reached too far.
    EXPECT_EQ(gone, (std::set<std::string> { "T/x/a_b|a_b|16", "T/x/a_b/f.wav|f.wav|" }));
    EXPECT_EQ(came, (std::set<std::string> { "T/x/a.b|a.b|16", "T/x/a.b/f.wav|f.wav|" }));
}

TEST_F(FolderOpsTest, RenameRefusesNamesWithASlashAndReportsAFailedRename)
{
    gFolderOpsAnswer = "../escape";
    EXPECT_FALSE(BrowserFolderOps::renameFile(child("aXb")));
    // This name passes the check for slashes and fails only at the disk, because A_B already
    // exists there.
    gFolderOpsAnswer = "A_B";
    EXPECT_FALSE(BrowserFolderOps::renameFile(child("a_b"))) << "the name is taken";
    EXPECT_TRUE(std::filesystem::exists(tree.path("x/aXb")));
    EXPECT_TRUE(std::filesystem::exists(tree.path("x/a_b")));
    auto asked = platform::dialogs::script::asked();
    // Each refused rename raises one alert: the first for the slash, the second for the taken
    // name. The row must still be found under the old path, so the database may not change ahead
    // of the disk.
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[1].alert.message, "Could not rename folder.");
    EXPECT_GT(AutoBrowseDB::instance()->idOfText(tree.path("x/a_b/f.wav")), 0);
}

TEST_F(FolderOpsTest, MovingAFolderByADropChangesOnlyItsRows)
{
    if (!browsertest::haveSqliteTool())
        GTEST_SKIP() << "no sqlite3 tool";
    std::string before = snapshot();
    CmLinkedList dragged;
    dragged.add(child("aXb"));
    // The last argument holds the modifier keys. The same drop is refused with 0 and accepted with
    // 1, so a plain drag moves no folder on disk.
    EXPECT_FALSE(BrowserFolderOps::canAcceptDrop(child("50%"), child("aXb"), 0)) << "Shift is needed";
    EXPECT_TRUE(BrowserFolderOps::canAcceptDrop(child("50%"), child("aXb"), 1));
    ASSERT_TRUE(BrowserFolderOps::acceptDrop(child("50%"), dragged));
    EXPECT_TRUE(std::filesystem::exists(tree.path("x/50%/aXb/f.wav")));
    EXPECT_FALSE(std::filesystem::exists(tree.path("x/aXb")));
    std::set<std::string> gone, came;
    diff(before, snapshot(), gone, came);
    EXPECT_EQ(gone, (std::set<std::string> { "T/x/aXb|aXb|16", "T/x/aXb/f.wav|f.wav|" }));
    EXPECT_EQ(came, (std::set<std::string> { "T/x/50%/aXb|aXb|16", "T/x/50%/aXb/f.wav|f.wav|" }));
    // child() looks only at the direct children of x, so null shows that the entry has left its
    // old place in the tree.
    EXPECT_EQ(child("aXb"), nullptr);
}

TEST_F(FolderOpsTest, ADropOntoATakenNameIsReportedAndMovesNothing)
{
    tree.file("x/50%/f.wav", "RIFF");
    // This node is made by hand and has no entry in the tree. The test owns it and releases it at
    // the end.
    FileNode* file = new FileNode(child("a_b"), new FNPath(tree.path("x/a_b/f.wav").c_str(), FPath::kFile), nullptr);
    CmLinkedList dragged;
    dragged.add(file);
    // True means the drop was handled, not that all of it succeeded. What could not be moved is
    // gathered into one alert that lists the full paths.
    ASSERT_TRUE(BrowserFolderOps::acceptDrop(child("50%"), dragged));
    EXPECT_TRUE(std::filesystem::exists(tree.path("x/a_b/f.wav")));
    auto asked = platform::dialogs::script::asked();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].alert.message, "These file(s) or folder(s) could not be moved into\n" + tree.path("x/50%")
            + ":\n\n" + tree.path("x/a_b/f.wav") + "\n");
    file->release();
}

TEST_F(FolderOpsTest, DeleteTrashesTheFolderAndDropsOnlyItsRows)
{
    if (!browsertest::haveSqliteTool())
        GTEST_SKIP() << "no sqlite3 tool";
    std::string before = snapshot();
    CmLinkedList pending, deleted, passed;
    pending.add(child("A_B"));
    // Button 0 confirms the question and button 1 cancels it. The answer has to be set before the
    // call, which asks at once.
    platform::dialogs::script::answerButton(0);
    BrowserFolderOps::deleteFromDisk(pending, deleted, passed);
    EXPECT_EQ(deleted.getCount(), 1);
    EXPECT_FALSE(std::filesystem::exists(tree.path("x/A_B")));
    // The folder keeps its name and contents in the trash, so it was moved there and not erased.
    EXPECT_TRUE(std::filesystem::exists(tree.path("data/Trash/files/A_B/f.wav")));
    auto asked = platform::dialogs::script::asked();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].alert.message, "Do you really want to delete A_B from disk?");
    std::set<std::string> gone, came;
    diff(before, snapshot(), gone, came);
    EXPECT_EQ(gone, (std::set<std::string> { "T/x/A_B|A_B|16", "T/x/A_B/f.wav|f.wav|" }));
    // No row may come in, which also shows that the row of the parent folder x was left exactly as
    // it was.
    EXPECT_TRUE(came.empty());
}

TEST_F(FolderOpsTest, ADeletedFileLandsInTheTrashAndCancelKeepsEverything)
{
    FileNode* file = new FileNode(child("50%"), new FNPath(tree.path("x/50%/f.wav").c_str(), FPath::kFile), nullptr);
    CmLinkedList pending, deleted, passed;
    pending.add(file);
    // Two items in the list change the wording: one item is asked about by name, several by their
    // count, and one question covers them all.
    pending.add(xNode);
    platform::dialogs::script::answerButton(1);
    BrowserFolderOps::deleteFromDisk(pending, deleted, passed);
    EXPECT_EQ(deleted.getCount(), 0);
    EXPECT_TRUE(std::filesystem::exists(tree.path("x/50%/f.wav")));
    auto asked = platform::dialogs::script::asked();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].alert.message, "Do you really want delete 2 items from disk?");
    // Emptying the list does not release the file node, which the test still owns, so it can be
    // added again on its own.
    pending.removeAll();
    pending.add(file);
    platform::dialogs::script::answerButton(0);
    BrowserFolderOps::deleteFromDisk(pending, deleted, passed);
    EXPECT_TRUE(std::filesystem::exists(tree.path("data/Trash/files/f.wav")));
    // A trashed file has a second entry under info, named after it with ".trashinfo", as the
    // desktop trash layout requires for restoring it.
    EXPECT_TRUE(std::filesystem::exists(tree.path("data/Trash/info/f.wav.trashinfo")));
    // An id of 0 means that the database has no row for this path.
    EXPECT_EQ(AutoBrowseDB::instance()->idOfText(tree.path("x/50%/f.wav")), 0);
    file->release();
}

TEST_F(FolderOpsTest, ASecondNewFolderIsNumbered)
{
    // The scripted answer is empty, so the name proposed is accepted. The first folder takes "New
    // Folder", and the second call finds it taken and proposes "New Folder-01".
    ASSERT_TRUE(BrowserFolderOps::makeNewFolder(xNode));
    EXPECT_EQ(gFolderOpsInitial, "New Folder");
    ASSERT_TRUE(BrowserFolderOps::makeNewFolder(xNode));
    EXPECT_EQ(gFolderOpsInitial, "New Folder-01");
    EXPECT_TRUE(std::filesystem::is_directory(tree.path("x/New Folder")));
    EXPECT_TRUE(std::filesystem::is_directory(tree.path("x/New Folder-01")));
    EXPECT_NE(child("New Folder-01"), nullptr);
    // On a file the folder goes beside it.
    FileNode* file = new FileNode(child("a_b"), new FNPath(tree.path("x/a_b/f.wav").c_str(), FPath::kFile), nullptr);
    gFolderOpsAnswer = "Beside";
    EXPECT_TRUE(BrowserFolderOps::makeNewFolder(file));
    EXPECT_TRUE(std::filesystem::is_directory(tree.path("x/a_b/Beside")));
    gFolderOpsAnswer = "bad/name";
    EXPECT_FALSE(BrowserFolderOps::makeNewFolder(xNode));
    // From here on the question counts as cancelled, and a cancelled question must make no folder.
    gFolderOpsAnswerGiven = false;
    EXPECT_FALSE(BrowserFolderOps::makeNewFolder(xNode));
    file->release();
}

// The auto-browse tree over a database holding /A/B/c.wav and /X/y.wav.
class AutoBrowseTreeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        browsertest::registerTypes();
        AutoBrowseDB::setInstance(new AutoBrowseDB(tree.path("autobrowse2.db")));
        for (const char* f : { "/A/B/c.wav", "/X/y.wav" }) {
            FPath* file = pathFromText(f, false);
            std::string folder = parentOfText(f);
            FPath* parent = pathFromText(folder.c_str(), true);
            // The folder chain is built from the file's parent, "/A/B" for "/A/B/c.wav". After the
            // file is added, the folders above it can be listed too, as the tests below expect.
            FolderStack stack(parent);
            AutoBrowseDB::instance()->addFile(file, -1, stack);
            // Follows addFile, because the types of a folder are worked out from files already in
            // the database.
            AutoBrowseDB::instance()->updateFileTypes(parent);
            parent->decRef();
            file->decRef();
        }
        root = new RootNode(nullptr, "root");
        gtree = new GTree("root", root, GTree::kTakesObjects);
        root->setObject("GTree", gtree);
    }
    void TearDown() override
    {
        root->setObject("GTree", nullptr);
        gtree->decRef();
        AutoBrowseDB::destroyInstance();
    }
    TempTree tree;
    RootNode* root = nullptr;
    GTree* gtree = nullptr;
};

TEST_F(AutoBrowseTreeTest, TheDatabaseShowsRootFoldersAndTheFile)
{
    CmLinkedList top;
    listFolderRows(root, top);
    // Both paths start at "/", so the top level is a single row; A and X come one level further
    // down.
    ASSERT_EQ(top.getCount(), 1);
    auto* slash = cmCast<AutoBrowseNode>(top.at(0));
    ASSERT_NE(slash, nullptr);
    EXPECT_EQ(autoBrowsePathText(slash->getPath()), "/");
    CmLinkedList level1;
    slash->getSubNodes(level1);
    ASSERT_EQ(level1.getCount(), 2);
    auto* a = cmCast<AutoBrowseNode>(level1.at(0));
    ASSERT_NE(a, nullptr);
    EXPECT_STREQ(a->getName(), "A");
    CmLinkedList level2;
    a->getSubNodes(level2);
    ASSERT_EQ(level2.getCount(), 1);
    auto* b = cmCast<AutoBrowseNode>(level2.at(0));
    ASSERT_NE(b, nullptr);
    EXPECT_STREQ(b->getName(), "B");
    CmLinkedList level3;
    b->getSubNodes(level3);
    ASSERT_EQ(level3.getCount(), 1);
    auto* c = cmCast<BrowserNode>(level3.at(0));
    EXPECT_STREQ(c->getName(), "c.wav");
    // A file row yields another kind of node than a folder row, so the cast to the folder type has
    // to fail.
    EXPECT_EQ(cmCast<AutoBrowseNode>(c), nullptr);
    EXPECT_LT(b->compare(c), 0) << "folders sort before files";
    // The nodes are released only now, since the checks above use pointers into all four lists and
    // each level was listed by a node of the level before.
    for (CmLinkedList* l : { &top, &level1, &level2, &level3 })
        for (int32_t i = 0; i < l->getCount(); ++i)
            l->at(i)->decRef();
}

TEST_F(AutoBrowseTreeTest, AFilterChangeAsksTheDatabaseOnceAgain)
{
    AutoBrowseNode b(root, pathFromText("/A/B", true));
    AutoBrowseFilter filter;
    filter.fileTypes.push_back(&BrowserFileTypes::wave());
    filter.generation = 4;
    // Tests compare against this starting count, because building the tree or an earlier step may
    // already have asked the database.
    int64_t asked = AutoBrowseDB::instance()->getFilterQueryCount();
    EXPECT_TRUE(b.acceptFilter(filter));
    EXPECT_TRUE(b.acceptFilter(filter));
    EXPECT_EQ(AutoBrowseDB::instance()->getFilterQueryCount(), asked + 1);
    filter.fileTypes = { &BrowserFileTypes::program() };
    // The generation has to change along with the types, since the node keeps its answer for as
    // long as the generation is the same. A refusal is kept like an acceptance: the second call
    // asks nothing.
    filter.generation += 2;
    EXPECT_FALSE(b.acceptFilter(filter));
    EXPECT_FALSE(b.acceptFilter(filter));
    EXPECT_EQ(AutoBrowseDB::instance()->getFilterQueryCount(), asked + 2);
    filter.generation = -100; // while a scan runs: refused without asking
    EXPECT_FALSE(b.acceptFilter(filter));
    EXPECT_EQ(AutoBrowseDB::instance()->getFilterQueryCount(), asked + 2);
}

TEST_F(AutoBrowseTreeTest, RemovingAFolderDropsItsLoneAncestorEntryAndOnlyItsRows)
{
    FPath* c = pathFromText("/A/B/c.wav", false);
    FPath* y = pathFromText("/X/y.wav", false);
    // Creating the entry for the file also creates those of its ancestors: "/", A and B. The
    // second path then adds X beside A.
    GTreeEntry* cEntry = findOrCreateEntry(gtree, c, true);
    ASSERT_NE(cEntry, nullptr);
    ASSERT_NE(findOrCreateEntry(gtree, y, true), nullptr);
    GTreeEntry* bEntry = cEntry->getParentEntry();
    GTreeEntry* aEntry = bEntry->getParentEntry();
    auto* bNode = cmCast<AutoBrowseNode>(bEntry->getObject());
    ASSERT_NE(bNode, nullptr);
    EXPECT_STREQ(cmCast<BrowserNode>(aEntry->getObject())->getName(), "A");
    EXPECT_EQ(aEntry->getParentEntry()->countChildren(false), 2);
    CmLinkedList pending, deleted, passed;
    pending.add(bNode);
    bNode->deleteNodes(pending, deleted, passed);
    ASSERT_EQ(deleted.getCount(), 1);
    // B was asked for, but its parent's node is reported: A would be left without children, so the
    // topmost emptied entry is the one to take out of the tree. The climb stops at "/", which
    // still has X.
    EXPECT_EQ(deleted.at(0), aEntry->getObject());
    AutoBrowseDB* db = AutoBrowseDB::instance();
    EXPECT_EQ(db->idOfText("/A/B"), 0);
    EXPECT_EQ(db->idOfText("/A/B/c.wav"), 0);
    // Only the tree entry of A is dropped with B. Its database row stays, because the rows removed
    // are those of B and what lies below it.
    EXPECT_GT(db->idOfText("/A"), 0);
    EXPECT_GT(db->idOfText("/X/y.wav"), 0);
    c->decRef();
    y->decRef();
}

TEST_F(AutoBrowseTreeTest, RemoveAutobrowseFolderFromTheMenuTakesTheEntriesOutOfTheTree)
{
    FPath* c = pathFromText("/A/B/c.wav", false);
    FPath* y = pathFromText("/X/y.wav", false);
    GTreeEntry* cEntry = findOrCreateEntry(gtree, c, true);
    ASSERT_NE(findOrCreateEntry(gtree, y, true), nullptr);
    GTreeEntry* slash = cEntry->getParentEntry()->getParentEntry()->getParentEntry();
    auto* bNode = cmCast<AutoBrowseNode>(cEntry->getParentEntry()->getObject());
    FMessage other("MenuSelect");
    other.setInt("Tag", 7);
    // A tag that the node does not know is answered with 0, so another receiver may still handle
    // the message.
    EXPECT_EQ(bNode->receiveMessage(&other), 0);
    FMessage remove("MenuSelect");
    remove.setInt("Tag", 100);
    EXPECT_EQ(bNode->receiveMessage(&remove), 1);
    // The entry "/" had A and X; A goes together with B, so X alone remains. This test registers
    // no page for the delete command, and the node updates the tree itself.
    ASSERT_EQ(slash->countChildren(false), 1);
    EXPECT_STREQ(cmCast<BrowserNode>(slash->firstChild()->getObject())->getName(), "X");
    EXPECT_EQ(AutoBrowseDB::instance()->idOfText("/A/B/c.wav"), 0);
    EXPECT_GT(AutoBrowseDB::instance()->idOfText("/A"), 0);
    c->decRef();
    y->decRef();
}

// The page as the command system reaches it: it takes "Edit" / "Delete" and
// runs the nodes' delete over its selection.
class AutoBrowseDeletingPage : public CmObject
{
public:
    AutoBrowseDeletingPage* clone() const override { return nullptr; }
    int32_t receiveMessage(FMessage* message) override
    {
        // Answers 0 to a null message, to any other message and to any action besides "Edit" /
        // "Delete", so other commands pass through to other handlers.
        auto* action = message && message->isName("Interpret") ? cmCast<GAction>(message->getObject("Action")) : nullptr;
        if (action == nullptr || std::string(action->getCategory()) != "Edit"
            || std::string(action->getName()) != "Delete")
            return 0;
        // Counted before the page may decline, so a test can tell a page that was asked and
        // refused from one that was never reached.
        ++asked;
        if (!takes)
            return 0;
        CmLinkedList pending, deleted, passed;
        pending.add(selection);
        selection->deleteNodes(pending, deleted, passed);
        // The page only counts the nodes reported as deleted and leaves its tree alone, which the
        // test uses to tell who removes the entries.
        removed = deleted.getCount();
        return 1;
    }
    BrowserNode* selection = nullptr;
    bool takes = true;
    int32_t asked = 0;
    int32_t removed = 0;
};

TEST_F(AutoBrowseTreeTest, RemovingFromTheMenuGoesThroughThePagesDeleteCommand)
{
    std::unique_ptr<GCommandManager> ownManager;
    // Another part of the test program may already have set up the manager. One is made here only
    // if there is none, and it then lasts to the end of this test.
    if (gCommandManager == nullptr)
        ownManager = std::make_unique<GCommandManager>();
    ASSERT_NE(gCommandManager, nullptr);
    if (gCommandManager->findCommand("Edit", "Delete") == nullptr)
        gCommandManager->addCommand(new GCommand("Edit", "Delete"));
    AutoBrowseDeletingPage page;
    // The manager keeps a pointer to this local object, so the handler must be removed before the
    // page goes out of scope.
    gCommandManager->addHandler(&page);

    FPath* c = pathFromText("/A/B/c.wav", false);
    GTreeEntry* cEntry = findOrCreateEntry(gtree, c, true);
    ASSERT_NE(cEntry, nullptr);
    auto* bNode = cmCast<AutoBrowseNode>(cEntry->getParentEntry()->getObject());
    ASSERT_NE(bNode, nullptr);
    EXPECT_EQ(browsertest::menuText(*bNode), "Remove Autobrowse folder 100|");
    page.selection = bNode;
    FMessage remove("MenuSelect");
    remove.setInt("Tag", AutoBrowseNode::kTagRemove);
    EXPECT_EQ(bNode->receiveMessage(&remove), 1);
    EXPECT_EQ(page.asked, 1);
    EXPECT_EQ(page.removed, 1);
    EXPECT_EQ(AutoBrowseDB::instance()->idOfText("/A/B"), 0);
    // The rows are gone but the entry is still there: when a page takes the command, the node must
    // not touch the tree as well.
    EXPECT_EQ(findOrCreateEntry(gtree, c, false), cEntry) << "the page, not the node, updates its tree";

    // A page that passes on the command leaves the node to remove itself.
    FPath* y = pathFromText("/X/y.wav", false);
    GTreeEntry* yEntry = findOrCreateEntry(gtree, y, true);
    ASSERT_NE(yEntry, nullptr);
    auto* xNode = cmCast<AutoBrowseNode>(yEntry->getParentEntry()->getObject());
    page.takes = false;
    // The same message now meets a page that declines. The node asks it first, which raises the
    // count to 2, and then removes both the rows and the entries itself.
    EXPECT_EQ(xNode->receiveMessage(&remove), 1);
    EXPECT_EQ(page.asked, 2);
    EXPECT_EQ(findOrCreateEntry(gtree, y, false), nullptr);
    EXPECT_EQ(AutoBrowseDB::instance()->idOfText("/X/y.wav"), 0);

    gCommandManager->removeHandler(&page);
    c->decRef();
    y->decRef();
}

TEST_F(AutoBrowseTreeTest, ArchiveFoldersOfferNoMenu)
{
    AutoBrowseArchiveFolder archive(root, pathFromText("archive://00112233445566778899AABBCCDDEEFF/Alpha", true));
    EXPECT_EQ(browsertest::menuText(archive), "");
}

// A page filter as the page's access reads it: the types the page has on.
class AutoBrowsePageFilter : public IBrowserNodeFilter
{
public:
    // The general question that every filter can answer. The count shows whether the node used it
    // or took its answer from the database.
    bool accepts(BrowserNode*) override
    {
        ++askedPlainly;
        return plainAnswer;
    }
    AutoBrowseFilter settings;
    int32_t askedPlainly = 0;
    bool plainAnswer = false;
};

TEST_F(AutoBrowseTreeTest, ThePagesFilterIsAnsweredFromTheDatabaseOncePerChange)
{
    ImportPageAccess access;
    // Reads the settings out of the page's own filter type. Returning false for any other filter
    // tells the node that it cannot use the database for it.
    access.readFilter = [](IBrowserNodeFilter* filter, AutoBrowseFilter& out) {
        auto* page = dynamic_cast<AutoBrowsePageFilter*>(filter);
        if (page == nullptr)
            return false;
        out = page->settings;
        return true;
    };
    setImportPageAccess(access);
    AutoBrowseNode b(root, pathFromText("/A/B", true));
    AutoBrowsePageFilter filter;
    filter.settings.fileTypes.push_back(&BrowserFileTypes::wave());
    filter.settings.generation = 2;
    const int64_t asked = AutoBrowseDB::instance()->getFilterQueryCount();
    // acceptFilter is overloaded for the settings and for the general filter; the cast picks the
    // general one, which the page calls.
    EXPECT_TRUE(b.acceptFilter(static_cast<IBrowserNodeFilter*>(&filter)));
    EXPECT_TRUE(b.acceptFilter(static_cast<IBrowserNodeFilter*>(&filter)));
    EXPECT_EQ(AutoBrowseDB::instance()->getFilterQueryCount(), asked + 1);
    filter.settings.fileTypes = { &BrowserFileTypes::program() };
    filter.settings.generation = 4;
    EXPECT_FALSE(b.acceptFilter(static_cast<IBrowserNodeFilter*>(&filter)));
    EXPECT_EQ(filter.askedPlainly, 0);
    // No filter at all accepts every node, so a null pointer is a valid argument here.
    EXPECT_TRUE(b.acceptFilter(static_cast<IBrowserNodeFilter*>(nullptr)));

    // Without the page's reader the filter is asked as any other.
    setImportPageAccess(ImportPageAccess());
    filter.plainAnswer = true;
    EXPECT_TRUE(b.acceptFilter(static_cast<IBrowserNodeFilter*>(&filter)));
    EXPECT_EQ(filter.askedPlainly, 1);
}

TEST_F(AutoBrowseTreeTest, FoldersSortBeforeFilesAndNativeFoldersBeforeArchiveFolders)
{
    // The names are chosen against the expected order: by name alone "Alpha" and "Aaa.wav" would
    // come before "Zeta". The native folder can lead only if the kind is compared before the name.
    AutoBrowseNode native(root, pathFromText("/Zeta", true));
    AutoBrowseArchiveFolder archive(root, pathFromText("archive://00112233445566778899AABBCCDDEEFF/Alpha", true));
    AutoBrowseNode lower(root, pathFromText("/alpha", true));
    FileNode file(root, pathFromText("/Aaa.wav", false), nullptr);
    EXPECT_LT(native.compare(&archive), 0);
    EXPECT_GT(archive.compare(&native), 0);
    // By character code "Z" (90) comes before "a" (97), so "alpha" comes first only when case is
    // ignored.
    EXPECT_LT(lower.compare(&native), 0) << "names compare without case";
    EXPECT_LT(native.compare(&file), 0);
    EXPECT_EQ(archive.getClassName(), std::string("AutoBrowseArchiveFolder"));
    EXPECT_FALSE(archive.refresh());
    CmLinkedList pending, deleted, passed;
    pending.add(&archive);
    archive.deleteNodes(pending, deleted, passed);
    // The node appears in neither list: it is not deleted, and it is not passed on for someone
    // else to handle either.
    EXPECT_EQ(deleted.getCount() + passed.getCount(), 0) << "an archive folder cannot be removed";
}

TEST_F(AutoBrowseTreeTest, FindOrCreateMakesAncestorsInSortedOrder)
{
    FPath* y = pathFromText("/X/y.wav", false);
    FPath* a = pathFromText("/A", true);
    ASSERT_NE(findOrCreateEntry(gtree, y, true), nullptr);
    // A is created after X on purpose. Appending it would leave it second, so being the first
    // child shows that the entry was inserted in sorted order.
    GTreeEntry* aEntry = findOrCreateEntry(gtree, a, true);
    ASSERT_NE(aEntry, nullptr);
    GTreeEntry* slash = aEntry->getParentEntry();
    ASSERT_EQ(slash->countChildren(false), 2);
    EXPECT_EQ(slash->firstChild(), aEntry) << "A goes before X";
    // With creation turned off the same entry must be found again, so the earlier call left no
    // duplicate.
    EXPECT_EQ(findOrCreateEntry(gtree, a, false), aEntry);
    a->decRef();
    y->decRef();
}

} // namespace

namespace {

TEST(BrowserSettings, TheStartFolderAndTheDropAnswerAreKeptInTheSettings)
{
    ASSERT_NE(gDefaultPool, nullptr);
    BrowserFolderOps::setDontAskForMove(true);
    int32_t stored = 0;
    // Reads the pool directly, so the answer is known to be stored there and not just remembered
    // by the folder operations.
    EXPECT_TRUE(gDefaultPool->getInt("browser", "DontAskForMove", stored));
    EXPECT_EQ(stored, 1);
    BrowserFolderOps::setDontAskForMove(false);
    EXPECT_FALSE(BrowserFolderOps::getDontAskForMove());

    // The settings pool is shared by the whole test program, so the entry is emptied first. An
    // empty path is shown as "All Drives".
    gDefaultPool->setString("autobrowse", "pathString", "");
    auto* first = new AutoBrowseController();
    FTypes::String text;
    first->getValue("pathString")->toString(text);
    EXPECT_STREQ(text.text(), "All Drives");
    first->getValue("pathString")->fromString("/some/folder");
    first->decRef();
    // The first controller is already released, so the second can know the folder only from the
    // settings.
    auto* second = new AutoBrowseController();
    second->getValue("pathString")->toString(text);
    EXPECT_STREQ(text.text(), "/some/folder");
    second->decRef();
    // Emptied again so that later controllers in this program do not start in "/some/folder".
    gDefaultPool->setString("autobrowse", "pathString", "");
}

} // namespace
