#pragma once
// Scans through the "Auto Browse" dialog in tests: the main loop runs until
// the worker reports back, and each test has a database of its own.
#include "sampler/browser/autobrowsecontroller.h"
#include "sampler/browser/autobrowsedb.h"

#include "browser_test_support.h"
#include "framework/core/fdefaults.h"
#include "framework/core/fmainloop.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

namespace browsertest {

// Runs the main loop's steps until the controller closes its dialog, for at
// most a minute of real time.
inline bool gScanLoopTimedOut = false;

inline void boundedScanLoop(AutoBrowseController& controller)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!controller.isCloseRequested()) {
        if (std::chrono::steady_clock::now() > deadline) {
            gScanLoopTimedOut = true;
            controller.cancel();
            return;
        }
        processMainLoopStep();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

class ScanFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        registries.onlyTestTypes();
        dbFile = tree.path("config/autobrowse2.db");
        tree.folder("config");
        AutoBrowseDB::setInstance(new AutoBrowseDB(dbFile));
        previousLoop = AutoBrowseController::setModalLoop(&boundedScanLoop);
        if (gDefaultPool)
            gDefaultPool->setString("autobrowse", "pathString", "");
        gScanLoopTimedOut = false;
    }
    void TearDown() override
    {
        if (gDefaultPool)
            gDefaultPool->setString("autobrowse", "pathString", "");
        AutoBrowseController::setModalLoop(previousLoop);
        AutoBrowseDB::destroyInstance();
    }
    // A scan of one folder through the dialog; the answer of runDialog.
    bool scan(const std::string& folder, GTree* into = nullptr)
    {
        auto* controller = new AutoBrowseController(into);
        FNPath path(folder.c_str(), FPath::kFolder);
        controller->addFolder(&path);
        bool result = controller->runDialog();
        lastScanFailed = controller->hasScanFailed();
        EXPECT_FALSE(controller->isScanning());
        controller->decRef();
        EXPECT_FALSE(gScanLoopTimedOut);
        return result;
    }
    std::string sql(const std::string& text) { return browsertest::sqliteTool(dbFile, text); }

    browsertest::RegistryGuard registries;
    TempTree tree;
    std::string dbFile;
    AutoBrowseController::ModalLoop previousLoop = nullptr;
    bool lastScanFailed = false;
};

} // namespace browsertest
