// New content archives are scanned through the dialog's worker thread.
#include "sampler/browser/autobrowsecontroller.h"
#include "sampler/browser/autobrowsedb.h"

#include "browser_test_support.h"
#include "framework/core/fmainloop.h"
#include "sampler/files/archiveinfocache.h"
#include "sampler/files/tests/archive_testsupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

// Checks that scanNewContentArchives scans a newly mounted archive once and forgets a root whose
// archive is gone. The scan runs behind a modal dialog, so the test installs archiveBoundedLoop in
// place of the modal loop; it steps the main loop until the controller asks to close. That loop
// receives nothing but the controller, so the two globals carry its results back to the test.
bool gArchiveLoopTimedOut = false;
int gArchiveDialogs = 0;

void archiveBoundedLoop(AutoBrowseController& controller)
{
    ++gArchiveDialogs;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!controller.isCloseRequested()) {
        // Checked between steps: a scan that does not ask to close within 60 seconds is cancelled,
        // and the flag makes the test fail instead of waiting forever.
        if (std::chrono::steady_clock::now() > deadline) {
            gArchiveLoopTimedOut = true;
            controller.cancel();
            return;
        }
        // This function stands in for the dialog's loop, so nobody else steps the main loop while
        // the worker scans. The sleep of one millisecond keeps the wait from spinning.
        processMainLoopStep();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

class NewArchivesTest : public ArchiveFixture
{
};

TEST_F(NewArchivesTest, NewContentArchivesAreScannedOnceAndGoneOnesForgotten)
{
    browsertest::registerTypes();
    AutoBrowseDB::setInstance(new AutoBrowseDB(temp.file("autobrowse2.db")));
    AutoBrowseController::ModalLoop previous = AutoBrowseController::setModalLoop(&archiveBoundedLoop);
    gArchiveDialogs = 0;
    // A root the database holds for an archive nobody knows any more.
    {
        FPath* stale = pathFromText("archive://FFFF0000FFFF0000FFFF0000FFFF0000/x.wav", false);
        FPath* folder = pathFromText("archive://FFFF0000FFFF0000FFFF0000FFFF0000", true);
        FolderStack stack(folder);
        AutoBrowseDB::instance()->addFile(stale, -1, stack);
        stale->decRef();
        folder->decRef();
    }
    // Proves the stale root is really there first; otherwise its absence after the scan would show
    // nothing.
    ASSERT_TRUE(AutoBrowseDB::instance()->isArchiveRoot("FFFF0000FFFF0000FFFF0000FFFF0000"));
    std::string file = archiveWithDescription(temp.path, "Lib", { { "Waves/a.wav", "RIFF" } });
    std::string token;
    ASSERT_TRUE(mount(file, token));
    ASSERT_EQ(token, kArchiveTestToken);
    // The scans give back the references they take of the shared archive list.
    ArchiveInfoCache* list = ArchiveInfoCache::get(false);
    ASSERT_NE(list, nullptr);
    // The count includes the reference this test holds until list->release(), so an equal count
    // after a scan means that the scan gave back as many references as it took.
    const int32_t references = list->getRefCount();

    scanNewContentArchives();
    EXPECT_EQ(list->getRefCount(), references);
    EXPECT_FALSE(gArchiveLoopTimedOut);
    // One dialog for the one new archive; forgetting the stale root opens none of its own.
    EXPECT_EQ(gArchiveDialogs, 1);
    AutoBrowseDB* db = AutoBrowseDB::instance();
    EXPECT_GT(db->idOfText("archive://" + token + "/Waves/a.wav"), 0);
    EXPECT_TRUE(db->isArchiveRoot(token));
    EXPECT_FALSE(db->isArchiveRoot("FFFF0000FFFF0000FFFF0000FFFF0000"));
    EXPECT_EQ(db->idOfText("archive://FFFF0000FFFF0000FFFF0000FFFF0000/x.wav"), 0);
    scanNewContentArchives();
    EXPECT_EQ(gArchiveDialogs, 1) << "a known archive is not scanned again";
    EXPECT_EQ(list->getRefCount(), references);
    list->release();

    AutoBrowseController::setModalLoop(previous);
    AutoBrowseDB::destroyInstance();
}

} // namespace
