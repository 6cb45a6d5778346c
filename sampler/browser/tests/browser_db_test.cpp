/*
 * Drives AutoBrowseDB against a real SQLite file in a temporary tree and checks the rows it leaves
 * behind. The fixture limits the registry to the test's types and then opens the database, so type
 * codes are predictable. Tests add files through one helper, change the tree by removing or moving
 * entries, and compare either a sorted dump of the table or single path lookups. The expected
 * numbers are bit masks: a folder row carries the combined type codes of what lies below it, up to
 * the root. Reopening, a damaged file, filters and cursors are tested on the same fixture.
 */
#include "sampler/browser/autobrowsedb.h"

#include "browser_test_support.h"
#include "framework/files/fnpath.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using browsertest::TempTree;

// Keeps the reference that pathFromText returns and gives it back at the end of the scope, so p
// must not be used after the PathRef is gone.
struct PathRef
{
    explicit PathRef(const char* text, bool folder)
        : p(pathFromText(text, folder))
    {
    }
    ~PathRef() { p->decRef(); }
    FPath* p;
};

class AutoBrowseDBTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The type codes follow the registry: only the test's types.
        registries.onlyTestTypes();
        file = tree.path("autobrowse2.db");
        db = std::make_unique<AutoBrowseDB>(file);
    }
    // The parent folder is the text up to the last slash: "/A/B/c.wav" gives "/A/B". A file
    // directly below the root leaves an empty string, which is replaced by "/". A text without any
    // slash is not a valid argument, since erase would be given npos.
    void add(const char* text, int32_t categ = -1)
    {
        PathRef p(text, false);
        std::string parent = text;
        parent.erase(parent.find_last_of('/'));
        PathRef folder(parent.empty() ? "/" : parent.c_str(), true);
        FolderStack stack(folder.p);
        db->addFile(p.p, categ, stack);
        // The folder's type bits are refreshed in a separate step after the file's row exists; the
        // rows that the tests expect include that result.
        db->updateFileTypes(folder.p);
    }
    // Rows as "path|parent path|fileTypes", sorted.
    std::vector<std::string> rows()
    {
        std::vector<std::string> out;
        // The left join keeps the root row, which has no parent. Null columns become "-", so a
        // missing value cannot be confused with 0 or with an empty text. Five fields come out per
        // row: path, parent path, type bits, category and file name.
        Sqlite::Query q(*db->getDatabase(),
            "select f.path, ifnull(p.path,'-'), ifnull(f.fileTypes,'-'), ifnull(f.categ,'-'), f.filename "
            "from files f left join files p on p.id=f.parent order by f.path",
            true);
        while (q.step())
            out.push_back(std::string(q.columnText(0)) + "|" + q.columnText(1) + "|" + q.columnText(2) + "|"
                + q.columnText(3) + "|" + q.columnText(4));
        return out;
    }
    browsertest::RegistryGuard registries;
    TempTree tree;
    std::string file;
    std::unique_ptr<AutoBrowseDB> db;
};

TEST_F(AutoBrowseDBTest, ANewFileGetsTheSchemaAndTheTypeCodesInOrder)
{
    // Codes double from one type to the next, so they can be combined in one mask. 0 stands for an
    // extension that is not registered, as mp3 is here.
    EXPECT_EQ(db->codeForExtension("qzb"), 1);
    EXPECT_EQ(db->codeForExtension("fxb"), 2);
    EXPECT_EQ(db->codeForExtension("fxp"), 4);
    EXPECT_EQ(db->codeForExtension("txt"), 8);
    EXPECT_EQ(db->codeForExtension("wav"), 16);
    EXPECT_EQ(db->codeForExtension("zgr"), 1024);
    EXPECT_EQ(db->codeForExtension("mp3"), 0);
    db.reset();
    AutoBrowseDB again(file);
    EXPECT_EQ(again.codeForExtension("fxp"), 4) << "opening again loads the same codes";
    Sqlite::Query q(*again.getDatabase(), "select count(*) from fileTypes", true);
    ASSERT_TRUE(q.step());
    // Eleven types take the codes 1 to 1024, that is 2 to the power of 0 up to 10.
    EXPECT_EQ(q.columnInt(0), 11) << "nothing was added twice";
}

TEST_F(AutoBrowseDBTest, AddingFilesMakesTheirFolderRowsOnce)
{
    add("/A/B/c.wav");
    // The category sits above the low 16 bits and the subcategory within them: 3 * 65536 + 7 =
    // 196615. The folders show 20 because wav (16) and fxp (4) are combined.
    add("/A/B/d.fxp", 3 * 65536 + 7);
    EXPECT_EQ(rows(), (std::vector<std::string> {
        "/|-|20|-|/",
        "/A|/|20|-|A",
        "/A/B|/A|20|-|B",
        "/A/B/c.wav|/A/B|-|-|c.wav",
        "/A/B/d.fxp|/A/B|-|196615|d.fxp",
    }));
}

TEST_F(AutoBrowseDBTest, RemovingTheLastFileClearsTheFolderBitsUpwards)
{
    add("/A/B/c.wav");
    add("/A/x.fxp");
    PathRef c("/A/B/c.wav", false);
    // Before this call "/A/B" holds 16 and both "/A" and "/" hold 20. Without c.wav the bit 16 has
    // no source left, so "/A/B" drops to 0, while x.fxp keeps 4 alive in the two folders above.
    // The emptied folder row itself stays.
    db->removeEntry(c.p);
    EXPECT_EQ(rows(), (std::vector<std::string> {
        "/|-|4|-|/",
        "/A|/|4|-|A",
        "/A/B|/A|0|-|B",
        "/A/x.fxp|/A|-|-|x.fxp",
    }));
}

TEST_F(AutoBrowseDBTest, RemovingAFolderTouchesNeitherLookAlikesNorOtherCases)
{
    // The names are chosen against SQL pattern matching: in LIKE, "_" would also match the X of
    // "aXb", "%" would let "50%" match "500", and SQLite ignores ASCII case there by default,
    // which would reach "/X/A_B".
    for (const char* f : { "/x/a_b/1.wav", "/x/aXb/2.wav", "/X/A_B/3.wav", "/x/50%/4.wav", "/x/500/5.wav",
             "/x/a_bc/6.wav" })
        add(f);
    PathRef ab("/x/a_b", true);
    db->removeEntry(ab.p);
    PathRef pct("/x/50%", true);
    db->removeEntry(pct.p);
    std::vector<std::string> paths;
    for (const std::string& r : rows())
        paths.push_back(r.substr(0, r.find('|')));
    EXPECT_EQ(paths, (std::vector<std::string> { "/", "/X", "/X/A_B", "/X/A_B/3.wav", "/x", "/x/500",
                         "/x/500/5.wav", "/x/aXb", "/x/aXb/2.wav", "/x/a_bc", "/x/a_bc/6.wav" }));
}

TEST_F(AutoBrowseDBTest, RenamingAFolderRewritesTheWholeTailOfEveryRowBelow)
{
    // The path is well over 450 bytes long and ends in a name with two-byte UTF-8 letters, so a
    // rename that cuts the tail or counts bytes and characters differently would lose this row.
    std::string deep = "/A/B/" + std::string(250, 'n') + "/" + std::string(200, 'm') + "/\xC3\xA9t\xC3\xA9.wav";
    add("/A/B/d.wav");
    add(deep.c_str());
    ASSERT_GT(db->idOfText(deep), 0);
    add("/A/Bb/e.wav");
    PathRef from("/A/B", true);
    PathRef to("/A/C", true);
    ASSERT_TRUE(db->moveEntry(from.p, to.p));
    EXPECT_EQ(db->idOfText("/A/B/d.wav"), 0);
    EXPECT_GT(db->idOfText("/A/C/d.wav"), 0);
    // "/A/B" is four bytes long, so substr(4) is the tail from the next slash on, which the rename
    // must carry over unchanged.
    EXPECT_GT(db->idOfText("/A/C" + deep.substr(4)), 0) << "multi-byte names keep their tail";
    EXPECT_GT(db->idOfText("/A/Bb/e.wav"), 0) << "a sibling with the same beginning stays";
    // The renamed folder's own row must change its file name as well as its path.
    Sqlite::Query q(*db->getDatabase(), "select filename from files where path='/A/C'", true);
    ASSERT_TRUE(q.step());
    EXPECT_STREQ(q.columnText(0), "C");
}

TEST_F(AutoBrowseDBTest, MovingAFileToAnotherFolderReparentsItAndUpdatesBothFolders)
{
    add("/A/c.wav");
    add("/B/x.fxp");
    PathRef from("/A/c.wav", false);
    PathRef to("/B/c.wav", false);
    // The wav bit 16 leaves "/A", which falls to 0, and joins the 4 of "/B" to make 20. The root
    // still sees both types.
    ASSERT_TRUE(db->moveEntry(from.p, to.p));
    std::vector<std::string> r = rows();
    EXPECT_EQ(r, (std::vector<std::string> {
        "/|-|20|-|/",
        "/A|/|0|-|A",
        "/B|/|20|-|B",
        "/B/c.wav|/B|-|-|c.wav",
        "/B/x.fxp|/B|-|-|x.fxp",
    }));
    // A source without a row makes the move report false.
    PathRef none("/nowhere.wav", false);
    EXPECT_FALSE(db->moveEntry(none.p, to.p));
}

TEST_F(AutoBrowseDBTest, FolderFilterByTypeAndByCategoryCountsOnlyItsOwnRows)
{
    add("/L/pad/p.fxp", 3 * 65536 + 7);
    // "padx" begins with "pad", so a comparison of bare prefixes would count its rows for the
    // wrong folder.
    add("/L/padx/q.fxp", 4 * 65536);
    add("/L/w/a.wav");
    PathRef pad("/L/pad", true);
    PathRef padx("/L/padx", true);
    PathRef w("/L/w", true);
    AutoBrowseFilter waves;
    waves.fileTypes.push_back(&BrowserFileTypes::wave());
    EXPECT_TRUE(db->folderMatchesFilter(waves, w.p));
    EXPECT_FALSE(db->folderMatchesFilter(waves, pad.p));
    // With no subcategory set, the category alone decides: p.fxp passes although its subcategory
    // is 7.
    AutoBrowseFilter cat3;
    cat3.category = 3;
    EXPECT_TRUE(db->folderMatchesFilter(cat3, pad.p));
    EXPECT_FALSE(db->folderMatchesFilter(cat3, padx.p)) << "a sibling's rows never count";
    AutoBrowseFilter cat3sub;
    cat3sub.category = 3;
    cat3sub.subcategory = 7;
    EXPECT_TRUE(db->folderMatchesFilter(cat3sub, pad.p));
    cat3sub.subcategory = 6;
    EXPECT_FALSE(db->folderMatchesFilter(cat3sub, pad.p));
}

TEST_F(AutoBrowseDBTest, ADamagedFileIsMovedAsideAndANewOneMade)
{
    add("/A/c.wav");
    // The database is closed before its file is overwritten; otherwise the open connection would
    // still be using it.
    db.reset();
    {
        std::ofstream junk(file, std::ios::binary | std::ios::trunc);
        // A block of one repeated letter lacks the header that SQLite requires, so the file cannot
        // be read as a database.
        junk << std::string(4096, 'J');
    }
    AutoBrowseDB fresh(file);
    EXPECT_EQ(fresh.getBrokenPath(), file + ".broken");
    EXPECT_TRUE(std::filesystem::exists(file + ".broken"));
    EXPECT_TRUE(fresh.getDatabase()->tableExists("files"));
    EXPECT_EQ(fresh.codeForExtension("fxp"), 4);
    // The new database starts empty; rows of the damaged one are not carried over.
    EXPECT_EQ(fresh.idOfText("/A/c.wav"), 0);
}

TEST_F(AutoBrowseDBTest, CursorsListTopLevelAndChildren)
{
    add("/A/B/c.wav");
    std::unique_ptr<FolderCursor> top = FolderCursor::openTopLevel(*db);
    ASSERT_TRUE(top);
    FolderRow row;
    ASSERT_TRUE(top->next(row));
    EXPECT_EQ(autoBrowsePathText(row.path), "/");
    EXPECT_TRUE(row.isFolder);
    // The top level consists of the root row alone, although the file lies three levels down.
    EXPECT_FALSE(top->next(row));
    PathRef b("/A/B", true);
    std::unique_ptr<FolderCursor> kids = FolderCursor::openChildren(*db, b.p);
    ASSERT_TRUE(kids);
    ASSERT_TRUE(kids->next(row));
    EXPECT_EQ(autoBrowsePathText(row.path), "/A/B/c.wav");
    EXPECT_FALSE(row.isFolder);
    EXPECT_EQ(row.categ, -1);
    PathRef none("/none", true);
    // A folder without a row yields no cursor at all, which differs from a cursor without rows.
    EXPECT_FALSE(FolderCursor::openChildren(*db, none.p));
}

} // namespace
