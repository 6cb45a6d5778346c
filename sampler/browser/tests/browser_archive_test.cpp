// Content archives in the file database: rows by "archive://" URL.
#include "sampler/browser/autobrowsecontroller.h"
#include "sampler/browser/autobrowsedb.h"
#include "sampler/browser/autobrowsenode.h"

#include "browser_test_support.h"
#include "framework/base/cmlinkedlist.h"
#include "framework/files/furl.h"
#include "sampler/files/tests/archive_testsupport.h"

#include <gtest/gtest.h>

namespace {

// Mounts a generated archive, scans it with an AutoBrowseController and checks the rows that reach
// the database. The fixture installs a database under the temp folder as the shared AutoBrowseDB
// instance after the archive fixture is set up, and destroys it before that fixture is torn down.
// The scanner is handed no database, so the instance must be in place before a scan. One test
// follows an archive from its rows and categories through its nodes to its removal; the other
// scans a token that is not mounted.
class ArchiveScanTest : public ArchiveFixture
{
protected:
    void SetUp() override
    {
        ArchiveFixture::SetUp();
        browsertest::registerTypes();
        AutoBrowseDB::setInstance(new AutoBrowseDB(temp.file("autobrowse2.db")));
    }
    void TearDown() override
    {
        AutoBrowseDB::destroyInstance();
        ArchiveFixture::TearDown();
    }
};

TEST_F(ArchiveScanTest, AMountedArchiveIsScannedIntoRowsByUrl)
{
    browsertest::ProgramLayout pad { "Warm", { "a" }, {} };
    pad.category = 4;
    pad.subcategory = 2;
    std::string file = archiveWithDescription(temp.path, "Lib",
        { { "Pads/warm.fxp", browsertest::programFile(pad) }, { "Waves/a.wav", "RIFF" },
            { "notes.txt", "shopping list\n" } });
    std::string token;
    ASSERT_TRUE(mount(file, token));
    auto* scanner = new AutoBrowseController();
    FUrl root("archive", token.c_str(), "");
    root.setKind(FPath::kFolder);
    scanner->addFolder(&root);
    scanner->scan();
    scanner->decRef();

    AutoBrowseDB* db = AutoBrowseDB::instance();
    const std::string base = "archive://" + token;
    EXPECT_GT(db->idOfText(base), 0);
    EXPECT_GT(db->idOfText(base + "/Pads/warm.fxp"), 0);
    EXPECT_GT(db->idOfText(base + "/Waves/a.wav"), 0);
    // The sample-list test cannot open a text inside an archive and lets it pass.
    EXPECT_GT(db->idOfText(base + "/notes.txt"), 0);
    EXPECT_TRUE(db->isArchiveRoot(token));
    std::vector<int32_t> categories;
    db->getArchiveCategories(categories);
    // The category is stored above the low 16 bits and the subcategory in them: 4 * 65536 + 2 =
    // 262146. Only the program file sets a category, so the list holds one value.
    EXPECT_EQ(categories, (std::vector<int32_t> { 4 * 65536 + 2 }));
    // The archive's root is shown by the archive's name, its folders as archive folders.
    FPath* rootRow = pathFromText(base.c_str(), true);
    BrowserNode* rootNode = createAutoBrowseNode(rootRow, -1, nullptr);
    ASSERT_NE(cmCast<AutoBrowseArchiveFolder>(rootNode), nullptr);
    EXPECT_STREQ(rootNode->getName(), "Grand Piano");
    CmLinkedList inside;
    rootNode->getSubNodes(inside);
    // Direct children only: warm.fxp and a.wav lie one level deeper and are not counted.
    EXPECT_EQ(inside.getCount(), 3) << "Pads, Waves and notes.txt";
    // Each node in the list carries a reference for the caller to give back, which is done before
    // the parent node is released.
    for (int32_t i = 0; i < inside.getCount(); ++i)
        inside.at(i)->decRef();
    rootNode->release();
    rootRow->decRef();
    // The archive's rows stay out of the native top level.
    CmLinkedList top;
    listFolderRows(nullptr, top);
    EXPECT_EQ(top.getCount(), 0);
    // Removing the archive's root forgets it.
    FPath* rootPath = pathFromText(base.c_str(), true);
    db->removeEntry(rootPath);
    rootPath->decRef();
    EXPECT_FALSE(db->isArchiveRoot(token));
    // An id of 0 means no row: removing the root also takes the rows below it.
    EXPECT_EQ(db->idOfText(base + "/Pads/warm.fxp"), 0);
}

TEST_F(ArchiveScanTest, AnArchiveThatIsNotMountedIsPassedOver)
{
    auto* scanner = new AutoBrowseController();
    FUrl root("archive", "00000000000000000000000000000001", "");
    root.setKind(FPath::kFolder);
    scanner->addFolder(&root);
    scanner->scan();
    scanner->decRef();
    EXPECT_TRUE(AutoBrowseDB::instance()->getArchiveRoots().empty());
}

} // namespace
