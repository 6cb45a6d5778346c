// The import page's search of the drives for sampler discs, over a folder of
// disc images standing in for the drives.
#include "sampler/browser/usfdiscimportcontroller.h"
#include "sampler/browser/usfnodes.h"

#include "browser_test_support.h"
#include "usf_fixtures.h"

#include "framework/base/cmlinkedlist.h"
#include "platform/rawdisk/rawdisk.h"
#include "sampler/editor/controllers/vstprogressdialog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// What the progress displays of a search were told, kept outside them because they are gone by the
// time the test looks. The open count rises and falls with their lifetimes, so 0 after a search
// means that none was left behind.
struct ProgressRecord
{
    std::vector<std::string> titles;
    std::vector<std::string> statuses;
    int32_t open = 0;
};
// Global because the factory is a plain function and has no fixture to reach; SetUp clears it for
// each test.
ProgressRecord gDiscProgress;

class RecordingProgress : public IProgressVST
{
public:
    RecordingProgress() { ++gDiscProgress.open; }
    ~RecordingProgress() override { --gDiscProgress.open; }
    void setMin(int32_t) override {}
    void setMax(int32_t) override {}
    void setValue(int32_t) override {}
    int32_t getStep() override { return 0; }
    void setStatusText(const char* text) override { gDiscProgress.statuses.push_back(text ? text : ""); }
    // Never cancelled, so the search is not cut short by its progress display.
    bool isCancelled() override { return false; }
};

IProgressVST* recordSearchProgress(const char* title)
{
    gDiscProgress.titles.push_back(title ? title : "");
    // The object belongs to the caller; the tests notice a missing delete by the open count.
    return new RecordingProgress;
}

class DiscSearch : public ::testing::Test
{
protected:
    void SetUp() override
    {
        gDiscProgress = {};
        drives = tree.folder("drives");
        // The backend and the progress factory are set for the whole process, so TearDown has to
        // clear both, or later tests would search this folder.
        platform::rawdisk::setBackend(std::make_unique<platform::rawdisk::ImageFolderBackend>(drives));
        UsfDiscImportController::setSearchProgress(&recordSearchProgress);
    }
    void TearDown() override
    {
        UsfDiscImportController::setSearchProgress(nullptr);
        platform::rawdisk::setBackend(nullptr);
    }
    void release(CmLinkedList& nodes)
    {
        // Drops one reference per node and then empties the list, so that it keeps no pointers to
        // nodes that may be gone.
        for (int32_t i = nodes.getCount(); i-- > 0;) static_cast<BrowserNode*>(nodes.at(i))->release();
        nodes.removeAll();
    }

    browsertest::TempTree tree;
    std::string drives;
};

TEST_F(DiscSearch, TheDrivesSamplerDiscsBecomeDeviceNodesThatOpen)
{
    const std::vector<uint8_t> image = usftest::akaiPianoImage();
    tree.file("drives/sr0", std::string(image.begin(), image.end()));
    // Of the three files, one counts: this one is blank, and the hidden one is passed over
    // although it holds the same valid image as sr0.
    tree.file("drives/sda", std::string(8192, '\0'));
    tree.file("drives/.hidden", std::string(image.begin(), image.end()));

    UsfDiscImportController controller(nullptr);
    CmLinkedList nodes;
    ASSERT_EQ(controller.collectDiscNodes(nodes), 1);
    auto* disc = cmCast<UsfDeviceNode>(nodes.at(0));
    ASSERT_NE(disc, nullptr);
    EXPECT_STRNE(disc->getName(), "");

    // The progress told the search and then the disc, and is gone.
    EXPECT_EQ(gDiscProgress.titles, (std::vector<std::string>{"Searching for disc ..."}));
    EXPECT_EQ(gDiscProgress.statuses, (std::vector<std::string>{disc->getName()}));
    EXPECT_EQ(gDiscProgress.open, 0);

    // The disc reads through its own importer: partition, volume, program.
    CmLinkedList partitions, volumes, programs;
    // Each level is read from the node above it, so the nodes stay referenced until the innermost
    // list has been checked. They are released afterwards from the programs outwards.
    disc->getSubNodes(partitions);
    ASSERT_EQ(partitions.getCount(), 1);
    EXPECT_STREQ(static_cast<BrowserNode*>(partitions.at(0))->getName(), "Partition A");
    static_cast<BrowserNode*>(partitions.at(0))->getSubNodes(volumes);
    ASSERT_EQ(volumes.getCount(), 1);
    static_cast<BrowserNode*>(volumes.at(0))->getSubNodes(programs);
    ASSERT_EQ(programs.getCount(), 1);
    EXPECT_STREQ(static_cast<BrowserNode*>(programs.at(0))->getName(), "GRAND");
    release(programs);
    release(volumes);
    release(partitions);
    release(nodes);

    // Without a page the found discs are let go again.
    EXPECT_FALSE(controller.searchDiscs());
    EXPECT_EQ(gDiscProgress.open, 0);
}

TEST_F(DiscSearch, DrivesWithoutASamplerDiscFindNothing)
{
    tree.file("drives/sda", std::string(8192, '\0'));
    UsfDiscImportController controller(nullptr);
    CmLinkedList nodes;
    EXPECT_EQ(controller.collectDiscNodes(nodes), 0);
    EXPECT_EQ(nodes.getCount(), 0);
    // The search opens its progress once even when nothing turns up; a status text appears only
    // for a disc that was found.
    EXPECT_EQ(gDiscProgress.titles.size(), 1u);
    EXPECT_TRUE(gDiscProgress.statuses.empty());
    EXPECT_EQ(gDiscProgress.open, 0);
}

} // namespace
