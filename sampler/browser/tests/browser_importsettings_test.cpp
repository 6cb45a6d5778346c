// The import page's settings hooks: the folders the library import and the
// multi-part merge start in live in the settings group "import".
#include "sampler/browser/importcontroller.h"

#include "framework/core/fdefaults.h"
#include "framework/files/fnpath.h"
#include "framework/xml/fattributes.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr const char* kFolderKeys[] = { "targetFolder", "sourcePath" };

// A start that finds the folders in its settings file: the loaded hooks run
// over the pool's own objects, and the save at quit stores them again. The
// pool lends them; a hook that released one would leave the save a freed
// object.
TEST(ImportSettings, StoredImportFoldersOutliveTheLoadedHooksAndAreSavedAgain)
{
    // Links the unit that registers the hooks.
    EXPECT_EQ(ImportController::make(nullptr, "not an import page"), nullptr);
    ASSERT_NE(gDefaultPool, nullptr);
    for (const char* key : kFolderKeys) {
        const std::string folder = std::string("/music/") + key + "/";
        ASSERT_TRUE(gDefaultPool->setObject("import", key, new FNPath(folder.c_str(), FPath::kFolder), 0));
    }
    // Twice, as a start's load and a later one over the same pool would.
    gDefaultPool->restoreAutoSavers();
    gDefaultPool->restoreAutoSavers();
    auto* saved = new FAttributes;
    EXPECT_TRUE(gDefaultPool->storeAttributes(*saved));
    saved->release();
    for (const char* key : kFolderKeys) {
        SCOPED_TRACE(key);
        auto* path = cmCast<FNPath>(gDefaultPool->getObject("import", key, "FNPath", 0));
        ASSERT_NE(path, nullptr);
        EXPECT_EQ(std::string(path->getNativePath().text()), std::string("/music/") + key);
    }
}

// A first start: both folders are made, empty, and kept by the pool.
TEST(ImportSettings, MissingImportFoldersAreStoredEmpty)
{
    ASSERT_NE(gDefaultPool, nullptr);
    for (const char* key : kFolderKeys)
        gDefaultPool->getDefaults("import")->remove(key);
    gDefaultPool->restoreAutoSavers();
    for (const char* key : kFolderKeys) {
        SCOPED_TRACE(key);
        auto* path = cmCast<FNPath>(gDefaultPool->getObject("import", key, "FNPath", 0));
        ASSERT_NE(path, nullptr);
        EXPECT_TRUE(path->getNativePath().isEmpty());
    }
}

} // namespace
