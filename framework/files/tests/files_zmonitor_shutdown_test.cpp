#include "files_test_support.h"

#include "framework/core/fdefaults.h"
#include "framework/core/fmessenger.h"
#include "framework/files/ffilesystemmonitor.h"
#include "framework/files/fnativefilesystem.h"

#include <gtest/gtest.h>

namespace {

using MonitorShutDown = FilesTestFolder;

// Runs last in its process: after it no monitor is made again, unless the
// defaults are loaded again.
TEST_F(MonitorShutDown, NoNoticesAfterShutDown)
{
    ASSERT_NE(gMessenger, nullptr);
    gMessenger->deliverPosted();
    FNMonitor::shutDown();
    EXPECT_EQ(FNMonitor::get(), nullptr);
    writeFile("x", "1");
    FNPath p = path("x");
    EXPECT_TRUE(gFileSystem->deleteFile(&p));
    EXPECT_FALSE(gMessenger->hasPosted(nullptr));
    EXPECT_EQ(FNMonitor::get(), nullptr);
}

// A host may open the plug-in again in the same process: once the next
// session has loaded the defaults, a monitor is made and notices flow again.
TEST_F(MonitorShutDown, ANextSessionHasAMonitorAgainOnceItHasLoadedTheDefaults)
{
    FNMonitor::shutDown();
    ASSERT_EQ(FNMonitor::get(), nullptr);
    ASSERT_NE(gDefaultPool, nullptr);
    gDefaultPool->restoreAutoSavers();
    ASSERT_NE(FNMonitor::get(), nullptr);
    writeFile("y", "1");
    FNPath p = path("y");
    EXPECT_TRUE(gFileSystem->deleteFile(&p));
    EXPECT_TRUE(gMessenger->hasPosted(nullptr));
    gMessenger->deliverPosted();
    FNMonitor::shutDown();
    EXPECT_EQ(FNMonitor::get(), nullptr);
}

} // namespace
