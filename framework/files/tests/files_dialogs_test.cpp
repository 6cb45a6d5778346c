/*
 * Checks where the file dialogs start, what they hand back and which folders they remember, with
 * scripted answers in place of real dialogs. A test sets the answer, calls a choose method of
 * gFileSystem, and then looks at the result, the recorded request and the stored defaults. Script,
 * defaults pool and current folder are shared by the process, so the fixture clears them before a
 * test and again afterwards, when it puts the current folder back.
 */
#include "files_test_support.h"

#include "framework/core/fdefaults.h"
#include "framework/files/ffiletype.h"
#include "framework/files/fnativefilesystem.h"
#include "platform/dialogs/dialogs.h"

#include <gtest/gtest.h>

#include <string>

namespace {

namespace script = platform::dialogs::script;

class FileDialogs : public FilesTestFolder
{
protected:
    void SetUp() override
    {
        FilesTestFolder::SetUp();
        script::reset();
        ASSERT_NE(gDefaultPool, nullptr);
        gDefaultPool->removeDefaults("Default Paths", 0);
        // Saved by value, because the next line empties the object itself. With an empty current
        // folder and no stored defaults, a dialog has no start folder to offer.
        savedCurrent = *gFileSystem->getCurrentFolder();
        gFileSystem->getCurrentFolder()->assign(FNPath(FPath::kFile));
    }
    void TearDown() override
    {
        script::reset();
        gDefaultPool->removeDefaults("Default Paths", 0);
        gFileSystem->getCurrentFolder()->assign(savedCurrent);
        FilesTestFolder::TearDown();
    }
    // Needs at least one dialog to have been asked since the last reset.
    std::string lastStart() { return script::asked().back().file.startFolder; }
    // The cast is not tested for null, so p must be a native path.
    static std::string text(const FPath* p) { return cmCast<FNPath>(p)->getNativePath().text(); }

    FNPath savedCurrent;
    FFileType aif { "AIFF File", "AIFF", "aif" };
};

TEST_F(FileDialogs, RememberedFoldersPersistAcrossARestartOfTheDefaults)
{
    ASSERT_TRUE(FNFileSystem::startup());
    gDefaultPool->restoreAutoSavers();
    makeFolder("Samples");
    makeFolder("Samples/Drums");
    makeFolder("Chosen");

    // No remembered folder yet: the dialog starts wherever it starts.
    script::answerFiles({ at("Samples/Drums/kick.aif") });
    FPath* chosen = gFileSystem->chooseFileOfType("Open", &aif, nullptr);
    ASSERT_NE(chosen, nullptr);
    EXPECT_EQ(text(chosen), at("Samples/Drums/kick.aif"));
    chosen->release();
    EXPECT_EQ(lastStart(), "");
    // The folder of the chosen file is kept under a key made from the type's extension, so types
    // remember their folders separately.
    EXPECT_STREQ(gDefaultPool->getString("Default Paths", "Default Path for \".aif\" Files"),
                 at("Samples/Drums").c_str());

    script::answerFiles({ at("Chosen") });
    FPath* folder = gFileSystem->chooseFolder("Folder", nullptr);
    ASSERT_NE(folder, nullptr);
    EXPECT_TRUE(folder->isFolder());
    folder->release();
    // A chosen folder becomes the current folder, whereas the file chosen above went into the
    // defaults under its type.
    EXPECT_EQ(text(gFileSystem->getCurrentFolder()), at("Chosen"));

    ASSERT_TRUE(gDefaultPool->save(true));
    // The restart: the in-memory state goes, the settings file brings it back.
    gDefaultPool->removeDefaults("Default Paths", 0);
    // The pool and the current folder are both emptied, so what is found below can come from the
    // settings file alone.
    gFileSystem->getCurrentFolder()->assign(FNPath(FPath::kFile));
    ASSERT_TRUE(gDefaultPool->load());
    // load fills the pool again; this step then carries the saved folder over into the file
    // system's current folder.
    gDefaultPool->restoreAutoSavers();
    EXPECT_EQ(text(gFileSystem->getCurrentFolder()), at("Chosen"));

    script::answerCancel();
    EXPECT_EQ(gFileSystem->chooseFolder("Folder", nullptr), nullptr);
    EXPECT_EQ(lastStart(), at("Chosen"));
    script::answerCancel();
    EXPECT_EQ(gFileSystem->chooseFileOfType("Open", &aif, nullptr), nullptr);
    // The folder remembered for the type wins over the current folder, which is Chosen at this
    // point.
    EXPECT_EQ(lastStart(), at("Samples/Drums"));
}

TEST_F(FileDialogs, CallersStartFolderFollowsTheChoiceAndNoTypeKeyIsWritten)
{
    makeFolder("Mine");
    makeFolder("Elsewhere");
    FNPath start(at("Mine").c_str(), FPath::kFolder);
    script::answerFiles({ at("Elsewhere/x.aif") });
    FPath* chosen = gFileSystem->chooseSaveFileOfType("Save", &aif, &start);
    // x.aif was not created on disk: the path of a file is handed back without a test that it
    // exists, unlike that of a folder.
    ASSERT_NE(chosen, nullptr);
    chosen->release();
    EXPECT_EQ(lastStart(), at("Mine"));
    EXPECT_EQ(script::asked().back().file.kind, platform::dialogs::FileDialogKind::SaveFile);
    // With a start folder from the caller, the choice is remembered in that object instead of the
    // defaults, so the key below stays unset.
    EXPECT_EQ(text(&start), at("Elsewhere"));
    EXPECT_EQ(gDefaultPool->getString("Default Paths", "Default Path for \".aif\" Files"), nullptr);
}

TEST_F(FileDialogs, CancellingChangesNoFolderAndAnswersNothing)
{
    makeFolder("Mine");
    FNPath start(at("Mine").c_str(), FPath::kFolder);
    CmTLinkedList<FNPath*> results;
    script::answerCancel();
    EXPECT_EQ(gFileSystem->chooseFileOfType("Open", &aif, &start), nullptr);
    script::answerCancel();
    // Cancelling the dialog for several files gives the count 0 and leaves the list empty, where
    // the other dialogs give null.
    EXPECT_EQ(gFileSystem->chooseFiles("Open", results, nullptr, 0, nullptr), 0);
    script::answerCancel();
    EXPECT_EQ(gFileSystem->chooseOrCreateFolder("Folder", &start), nullptr);
    EXPECT_TRUE(results.isEmpty());
    EXPECT_EQ(text(&start), at("Mine"));
    EXPECT_EQ(gDefaultPool->getString("Default Paths", "Default Path for \".aif\" Files"), nullptr);
    // Still empty as SetUp left it: a cancelled dialog does not set the current folder either.
    EXPECT_TRUE(gFileSystem->getCurrentFolder()->getNativePath().isEmpty());
}

TEST_F(FileDialogs, ChooseOrCreateFolderMakesAMissingFolderWithItsParents)
{
    script::answerFiles({ at("new/deeper/folder") });
    FPath* made = gFileSystem->chooseOrCreateFolder("New", nullptr);
    ASSERT_NE(made, nullptr);
    // None of the three levels existed before, so the parents were made as well.
    EXPECT_TRUE(exists("new/deeper/folder"));
    EXPECT_EQ(text(made), at("new/deeper/folder"));
    made->release();
    EXPECT_EQ(script::asked().back().file.kind, platform::dialogs::FileDialogKind::ChooseOrCreateFolder);

    // Choosing (without creating) a folder that is not there answers nothing.
    script::answerFiles({ at("not/there") });
    EXPECT_EQ(gFileSystem->chooseFolder("Pick", nullptr), nullptr);
    // The top folder is tested, to show that no part of the path was created.
    EXPECT_FALSE(exists("not"));
    writeFile("plain.txt", "x");
    script::answerFiles({ at("plain.txt") });
    // Something exists at this path, but it is a file, so it is refused like a missing folder.
    EXPECT_EQ(gFileSystem->chooseFolder("Pick", nullptr), nullptr);
}

TEST_F(FileDialogs, SeveralChosenFilesAreAllHandedBack)
{
    CmTLinkedList<FFileType*> types;
    FFileType wav("WAVE File", "WAVE", "wav");
    types.append(&wav);
    types.append(&aif);
    script::answerFiles({ at("a.aif"), at("b.aif") });
    CmTLinkedList<FNPath*> results;
    // The index counts from 0, so 1 selects aif, the second type in the list.
    EXPECT_EQ(gFileSystem->chooseFiles("Open", results, &types, 1, nullptr), 2);
    ASSERT_EQ(results.getCount(), 2);
    FNPath* first = results.removeFirst();
    FNPath* second = results.removeFirst();
    EXPECT_EQ(text(first), at("a.aif"));
    EXPECT_EQ(text(second), at("b.aif"));
    // The paths in the list belong to the caller, who releases them one by one.
    first->release();
    second->release();
    const auto asked = script::asked().back().file;
    EXPECT_EQ(asked.kind, platform::dialogs::FileDialogKind::OpenFiles);
    ASSERT_EQ(asked.filters.size(), 2u);
    EXPECT_EQ(asked.filters[1].extension, "aif");
    EXPECT_EQ(asked.defaultFilter, 1);
    // The type at the index decides the remembered folder.
    EXPECT_STREQ(gDefaultPool->getString("Default Paths", "Default Path for \".aif\" Files"), root.c_str());
}

} // namespace
