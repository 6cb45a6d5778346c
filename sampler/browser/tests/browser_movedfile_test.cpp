/*
 * Checks how a search by file name finds a sample that is no longer at its old path. The fixture
 * gives each test its own database in a temporary tree and swaps the user's prompt for a scripted
 * one, which answers from globals and records what it was offered. Three tests call the search
 * directly; the last goes through the sample pool, with the search installed there.
 */
#include "sampler/browser/movedfilesearch.h"

#include "browser_test_support.h"
#include "sampler/browser/autobrowsedb.h"
#include "sampler/files/vstpath.h"
#include "sampler/model/tests/model_testsupport.h"
#include "sampler/model/vstsample.h"
#include "sampler/model/vstsamplerpatch.h"

#include <gtest/gtest.h>

namespace {

using browsertest::TempTree;

// These are globals because the scripted chooser is a free function and can't reach the fixture's
// members.
int gMovedChooserCalls = 0;
MovedFileSearch::Choice gMovedChoice;
std::vector<std::string> gMovedOffered;
std::string gMovedMessage;

MovedFileSearch::Choice scriptedChooser(const std::string& message, const std::vector<std::string>& paths)
{
    ++gMovedChooserCalls;
    gMovedOffered = paths;
    gMovedMessage = message;
    return gMovedChoice;
}

class MovedFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        browsertest::registerTypes();
        AutoBrowseDB::setInstance(new AutoBrowseDB(tree.path("autobrowse2.db")));
        oldChooser = MovedFileSearch::setChooser(&scriptedChooser);
        // Only the count and the answer are reset here. The offered paths and message keep the
        // values of the last call, so read them only after the chooser has run.
        gMovedChooserCalls = 0;
        gMovedChoice = MovedFileSearch::Choice();
    }
    void TearDown() override
    {
        MovedFileSearch::setChooser(oldChooser);
        // Cleared before the database is destroyed, so the pool isn't left with a search that
        // outlives it.
        VstSamplesPool::setMovedSampleSearch(nullptr);
        AutoBrowseDB::destroyInstance();
    }
    void add(const std::string& text)
    {
        FPath* file = pathFromText(text.c_str(), false);
        FPath* parent = pathFromText(parentOfText(text).c_str(), true);
        FolderStack stack(parent);
        AutoBrowseDB::instance()->addFile(file, -1, stack);
        parent->decRef();
        file->decRef();
    }
    // Uses up the caller's reference: the text is copied out before decRef, so p must not be used
    // afterwards. A null path gives "(none)".
    static std::string text(FPath* p)
    {
        std::string t = p ? autoBrowsePathText(p) : "(none)";
        if (p)
            p->decRef();
        return t;
    }
    TempTree tree;
    MovedFileSearch::Chooser oldChooser = nullptr;
};

TEST_F(MovedFileTest, OneMatchIsTakenWithoutAskingAndNoneFindsNothing)
{
    add("/lib/one/kick.wav");
    MovedFileSearch search(AutoBrowseDB::instance());
    EXPECT_EQ(text(search.locate("kick.wav", "/old/kick.wav")), "/lib/one/kick.wav");
    EXPECT_EQ(text(search.locate("snare.wav", "/old/snare.wav")), "(none)");
    EXPECT_EQ(gMovedChooserCalls, 0);
}

TEST_F(MovedFileTest, AnAcceptedFolderAnswersTheNextSampleWithoutAsking)
{
    for (const char* f : { "/L1/a.wav", "/L2/a.wav", "/L1/b.wav", "/L2/b.wav" })
        add(f);
    MovedFileSearch search(AutoBrowseDB::instance());
    // The second value counts from zero in the offered list, so 1 picks /L2/a.wav. As b.wav also
    // has two matches, only the remembered folder keeps the call count at 1.
    gMovedChoice = { 1, 1, true };
    EXPECT_EQ(text(search.locate("a.wav", "/old/a.wav")), "/L2/a.wav");
    EXPECT_EQ(gMovedOffered, (std::vector<std::string> { "/L1/a.wav", "/L2/a.wav" })) << "in the database's order";
    EXPECT_EQ(gMovedMessage, "Found multiple files named \"a.wav\". Please select a location:\n/old/a.wav");
    EXPECT_EQ(text(search.locate("b.wav", "/old/b.wav")), "/L2/b.wav");
    EXPECT_EQ(gMovedChooserCalls, 1);
}

TEST_F(MovedFileTest, SkipSkipsOneSampleAndCancelEveryFurtherOne)
{
    for (const char* f : { "/L1/a.wav", "/L2/a.wav", "/L1/b.wav", "/L2/b.wav", "/L3/c.wav" })
        add(f);
    MovedFileSearch search(AutoBrowseDB::instance());
    gMovedChoice = { 2, 0, false };
    EXPECT_EQ(text(search.locate("a.wav", "/old/a.wav")), "(none)");
    EXPECT_FALSE(search.isSkippingAll());
    // The earlier answer, 2, skipped just a.wav, so b.wav asks again; 3 ends the asking, and c.wav
    // leaves the count at 2.
    gMovedChoice = { 3, 0, false };
    EXPECT_EQ(text(search.locate("b.wav", "/old/b.wav")), "(none)");
    EXPECT_TRUE(search.isSkippingAll());
    EXPECT_EQ(text(search.locate("c.wav", "/old/c.wav")), "(none)") << "even a single match is skipped now";
    EXPECT_EQ(gMovedChooserCalls, 2);
}

TEST_F(MovedFileTest, ThePoolFindsAMovedSampleThroughTheDatabase)
{
    tree.file("lib/moved/loop.wav", "RIFF");
    std::string moved = tree.path("lib/moved/loop.wav");
    add(moved);
    MovedFileSearch::install();
    ModelTestHost host;
    ModelTestPool pool(&host);
    VstSamplerPatch* root = new VstSamplerPatch(&host, &pool, nullptr, "ROOT PATCH");
    host.root = root;
    pool.setRootPatch(root);
    VstSamplerPatch* program = root->newFolder();
    VstSample* zone = pool.newSample(program);
    program->addSample(zone);
    // Shares only the name loop.wav with the file in the database.
    VstPath lost("/nowhere/at/all/loop.wav");
    zone->setSamplePath(&lost);
    zone->loadAudio(false);
    EXPECT_TRUE(pool.searchInDatabase(0, true, nullptr));
    EXPECT_EQ(std::string(zone->getSamplePath()->getCString()), moved);
    root->release();
}

} // namespace
