#include "files_test_support.h"

#include "framework/core/fmessenger.h"
#include "framework/files/ffilesystemmonitor.h"
#include "framework/files/fnativefilesystem.h"

#include <gtest/gtest.h>

namespace {

using MonitorShutDown = FilesTestFolder;

// Runs last in its process: after it no monitor is made again.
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

} // namespace
