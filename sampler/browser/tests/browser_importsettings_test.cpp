#include "framework/core/fdefaults.h"
#include "framework/files/fnpath.h"

#include <gtest/gtest.h>

// The import page's start folders kept from an earlier run are the settings
// pool's: the check that runs when the settings are loaded leaves them there,
// whole, for the next save (a host loading the plug-in a second time).
TEST(BrowserImportSettings, FoldersKeptFromAnEarlierRunStayInTheSettings)
{
    ASSERT_NE(gDefaultPool, nullptr);
    gDefaultPool->setObject("import", "targetFolder", new FNPath("/tmp/kept", FPath::kFolder), 0);
    gDefaultPool->restoreAutoSavers();
    gDefaultPool->restoreAutoSavers();
    auto* kept = cmCast<FNPath>(gDefaultPool->getObject("import", "targetFolder", "FNPath", 0));
    ASSERT_NE(kept, nullptr);
    EXPECT_STREQ(kept->getNativePath().text(), "/tmp/kept");
    EXPECT_NE(gDefaultPool->getObject("import", "sourcePath", "FNPath", 0), nullptr) << "a missing one is made";
}
