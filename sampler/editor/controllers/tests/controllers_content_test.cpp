#include "controllers_full_support.h"

#include "framework/files/fnpath.h"
#include "sampler/engine/vstsampler.h"
#include "sampler/files/fvstfilesystem.h"
#include "sampler/files/vstfilesystem.h"
#include "sampler/files/vstpath.h"
#include "sampler/model/vstsamplerpatch.h"

#include <string>
#include <sys/stat.h>
#include <vector>

namespace controllerstest {

namespace {

bool contentTestExists(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

class ContentExport : public FullEditorFixture
{
protected:
    void SetUp() override
    {
        FullEditorFixture::SetUp();
        bind(0, 0);
        fileSystem = dynamic_cast<FVstFileSystem*>(vstFileSystem());
    }

    FVstFileSystem* fileSystem = nullptr;
};

} // namespace

TEST_F(ContentExport, SaveContentFileWritesAnArchiveThatMountsAndListsItsPrograms)
{
    ASSERT_NE(fileSystem, nullptr);
    VstSamplerPatch* p = sampler->getProgramSlot(0);
    addZone(64, 10, 20);
    p->setName("Grand");
    const std::string file = folder.file("Mine.qzb");
    platform::dialogs::script::answerFiles({ file });
    // The description dialog confirmed as it stands.
    onEachDialog([](UWindow* w) { pressDialogButton(w, 1); });
    full()->interpretCommand("Global", "Save Content File");
    EXPECT_EQ(dialogsRun, 1);
    ASSERT_TRUE(contentTestExists(file));
    EXPECT_FALSE(contentTestExists(file + ".part"));

    FNPath path(file.c_str(), FPath::kFile);
    FTypes::String token("");
    ASSERT_TRUE(fileSystem->mountArchive(&path, token, false));
    const std::string root = std::string("archive://") + token.text() + "/";
    EXPECT_TRUE(fileSystem->exists(VstUrl((root + "Grand.fxp").c_str())));
    EXPECT_TRUE(fileSystem->exists(VstUrl((root + "Samples/Grand/z0.wav").c_str())));
    fileSystem->unmountArchive(token.text(), false, false);
}

TEST_F(ContentExport, AFailedExportLeavesNoFile)
{
    addZone(64, 10, 20);
    // A plain file where the folder should be: nothing can be written there.
    filesWriteBytes(folder.file("plain"), std::vector<unsigned char>(4, 'p'));
    const std::string file = folder.file("plain/Broken.qzb");
    onEachDialog([](UWindow* w) { pressDialogButton(w, 1); });
    EXPECT_FALSE(full()->exportContentFileTo(file, false));
    EXPECT_EQ(dialogsRun, 1) << "the description comes before the file is made";
    EXPECT_FALSE(contentTestExists(file));
    ASSERT_EQ(countAlerts(), 1);
    EXPECT_EQ(platform::dialogs::script::asked().back().alert.message, "Cannot create content file Broken!");
}

} // namespace controllerstest
