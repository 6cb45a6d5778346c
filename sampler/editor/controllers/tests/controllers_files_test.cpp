/*
 * Checks how the editor writes and reads program and bank files, in a temporary folder and with
 * dialog answers queued before the command that asks for them. It covers the making of file names,
 * replacing a file by way of a ".part" file, saving and reloading, loading several files at once
 * and the refusal of paths that are too long. Results are judged by the files on disk, the alerts
 * shown and the chunks the sampler returns.
 */
#include "controllers_full_support.h"

#include "framework/core/fdefaults.h"
#include "framework/gui/app/ufileselector.h"

#include "sampler/engine/vstsampler.h"
#include "sampler/files/vstpath.h"
#include "sampler/model/vstsample.h"
#include "sampler/model/vstsamplerpatch.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace controllerstest {

namespace {

// True for folders as well as files, which the export test uses to show that no folder was made.
bool filesTestExists(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

// Works on slot 0 as the bound and focused program, which p points to; other programs are made on
// demand by slot().
class EditorFiles : public FullEditorFixture
{
protected:
    void SetUp() override
    {
        FullEditorFixture::SetUp();
        bind(0, 0);
        p = sampler->getProgramSlot(0);
        sampler->setFocusPatch(p);
    }

    VstSamplerPatch* slot(int32_t s)
    {
        VstSamplerPatch* patch = sampler->getProgramSlot(s);
        // An empty slot has no patch, so one is inserted. Calling this just to look at a slot
        // therefore changes the bank.
        return patch ? patch : sampler->insertProgramSlot(s);
    }

    std::vector<unsigned char> bankChunk()
    {
        void* data = nullptr;
        const int32_t size = sampler->getChunk(&data, false);
        if (size <= 0 || !data)
            return {};
        auto* bytes = static_cast<unsigned char*>(data);
        // The bytes are copied because the buffer is reached through a pointer from the sampler,
        // and the tests compare chunks taken before and after a reload.
        return std::vector<unsigned char>(bytes, bytes + size);
    }

    VstSamplerPatch* p = nullptr;
};

// A folder below `base` whose path has `length` characters, of components a
// file system takes, the last of them long.
std::string filesTestFolderOfLength(const std::string& base, size_t length)
{
    std::string made = base;
    // Components stay at 201 characters or fewer. From a base of 100 to a length of 1015, three
    // pieces of 201 with their slash give 703, a middle one of 155 gives 859, and the last one of
    // 155 ends at 1015. The base must be at least two characters shorter than the length, since
    // the subtraction is unsigned and would wrap.
    while (made.size() + 402 < length)
        made += "/" + std::string(200, 'd');
    if (made.size() + 202 < length)
        made += "/" + std::string((length - made.size() - 2) / 2, 'd');
    made += "/" + std::string(length - made.size() - 1, 'd');
    std::filesystem::create_directories(made);
    return made;
}

std::vector<std::string> filesTestEntries(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // A directory iterator has no fixed order; sorting makes the list comparable.
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

TEST(EditorFileNames, ProgramNamesBecomeSafeFileNames)
{
    // A slash and a pair of dots each become one underscore, so "../../etc" turns into four of
    // them followed by "etc". A single leading dot is dropped, and an empty name falls back to
    // "Program".
    const struct
    {
        const char* name;
        const char* file;
    } cases[] = {
        { "a/b", "a_b" },      { "Piano", "Piano" }, { "../../etc", "____etc" },
        { ".hidden", "hidden" }, { "", "Program" },  { "..", "_" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(BriselEditor::programFileName(c.name), c.file) << c.name;
}

TEST_F(EditorFiles, AFailedWriteLeavesNoFileAndASuccessfulOneReplacesTheOld)
{
    const std::string path = folder.file("bank.fxb");
    filesWriteBytes(path, std::vector<unsigned char>(5, 'o'));
    // The writer leaves three bytes in the temporary and then reports failure, as a save broken
    // off halfway would. The old five bytes must survive and the temporary must go.
    EXPECT_FALSE(BriselEditor::writeFileSafely(path, [](const VstPath& temp) {
        filesWriteBytes(temp.getCString(), std::vector<unsigned char>(3, 'x'));
        return false;
    }));
    EXPECT_EQ(filesReadBytes(path), std::vector<unsigned char>(5, 'o'));
    EXPECT_FALSE(filesTestExists(path + ".part"));
    EXPECT_TRUE(BriselEditor::writeFileSafely(path, [](const VstPath& temp) {
        filesWriteBytes(temp.getCString(), std::vector<unsigned char>(3, 'x'));
        return true;
    }));
    EXPECT_EQ(filesReadBytes(path), std::vector<unsigned char>(3, 'x'));
}

TEST_F(EditorFiles, SaveBankWithEveryProgramEmptyStillWritesTheFirstTwo)
{
    // The programs get names but no zones, so they count as empty while still being recognisable
    // after loading.
    for (int32_t s = 0; s < 3; ++s)
        slot(s)->setName(("kept" + std::to_string(s)).c_str());
    const std::string bank = folder.file("empty.fxb");
    platform::dialogs::script::answerFiles({ bank });
    full()->interpretCommand("Global", "Save Bank");
    ASSERT_TRUE(filesTestExists(bank));
    // Renaming the programs in memory makes sure that "kept0" and "kept1" can come from the file
    // alone.
    for (int32_t s = 0; s < 3; ++s)
        slot(s)->setName("other");
    ASSERT_TRUE(sampler->loadBankFile(VstPath(bank.c_str()), nullptr));
    char name[VstSamplerPatch::kNameSize] = {};
    slot(0)->getName(name);
    EXPECT_STREQ(name, "kept0");
    slot(1)->getName(name);
    EXPECT_STREQ(name, "kept1");
    slot(2)->getName(name);
    EXPECT_STRNE(name, "kept2");
}

TEST_F(EditorFiles, ProgramFilesAreNamedAfterTheirProgramsWithABankBeside)
{
    addZone(64, 10, 20);
    p->setName("a/b");
    addZone(64, 30, 40, slot(2));
    // Slot 1 stays empty between the two programs.
    slot(2)->setName("Strings");
    const std::string out = folder.file("Export");
    platform::dialogs::script::answerFiles({ out });
    full()->interpretCommand("Global", "Save All Programs without Sample");
    EXPECT_TRUE(filesTestExists(out + "/a_b.fxp"));
    EXPECT_TRUE(filesTestExists(out + "/Strings.fxp"));
    EXPECT_TRUE(filesTestExists(out + "/Export.fxb"));
    // A slash left in the name "a/b" would have led to a folder "a" inside the export folder.
    EXPECT_FALSE(filesTestExists(out + "/a"));
}

TEST_F(EditorFiles, SavedBankAndProgramReloadToTheSameChunks)
{
    addZone(64, 10, 20);
    addZone(64, 21, 40);
    p->setName("Keys");
    addZone(64, 50, 60, slot(1));
    const std::vector<unsigned char> bankBefore = bankChunk();
    const std::vector<unsigned char> programBefore = programChunk();
    ASSERT_FALSE(bankBefore.empty());

    // The bank takes its file's name: the same name as before.
    const std::string bank = folder.file("Brisel.fxb");
    ASSERT_TRUE(full()->exportBank(false, false, false, &bank));
    const std::string program = folder.file("keys.fxp");
    platform::dialogs::script::answerFiles({ program });
    ASSERT_TRUE(full()->saveProgram(p, false, false));

    ASSERT_TRUE(full()->openPresetFile(program, true));
    EXPECT_EQ(programChunk(), programBefore);
    ASSERT_TRUE(full()->openPresetFile(bank, true));
    // The slot is asked for its program again instead of using p, because loading the bank has
    // filled the slots anew.
    sampler->setFocusPatch(sampler->getProgramSlot(0));
    const std::vector<unsigned char> bankAfter = bankChunk();
    // Finds the first differing byte, so that a failure names a position instead of printing two
    // whole chunks. The index reaches the full size only if no byte differs.
    size_t at = 0;
    while (at < bankAfter.size() && at < bankBefore.size() && bankAfter[at] == bankBefore[at])
        ++at;
    EXPECT_EQ(bankAfter.size(), bankBefore.size());
    EXPECT_EQ(at, bankBefore.size()) << "first difference at " << at;

    // Something else is reported and changes nothing.
    const std::string junk = folder.file("junk.fxp");
    filesWriteBytes(junk, std::vector<unsigned char>(64, 'j'));
    EXPECT_FALSE(full()->openPresetFile(junk, true));
    EXPECT_EQ(countAlerts(), 1);
}

TEST_F(EditorFiles, LoadProgramFillsTheNextEmptyProgramsAndLoadFolderMakesFolders)
{
    std::vector<std::string> files;
    for (int32_t i = 0; i < 3; ++i) {
        VstSamplerPatch* source = slot(20 + i);
        addZone(64, 40 + i, 40 + i, source);
        const std::string path = folder.file((std::string("p") + std::to_string(i) + ".fxp").c_str());
        ASSERT_TRUE(sampler->saveProgramFile(VstPath(path.c_str()), source));
        files.push_back(path);
    }
    // Slots 6 and 7 are occupied on purpose: loading from slot 5 has to pass over them, so the
    // three files land in 5, 8 and 9. Slot 9 then holds the third file, whose zone has key 40 + 2
    // = 42.
    addZone(64, 1, 1, slot(6));
    addZone(64, 2, 2, slot(7));
    EXPECT_EQ(full()->loadProgramFiles(slot(5), files, false, false), 3);
    EXPECT_EQ(slot(5)->getSampleCount(), 1);
    EXPECT_EQ(slot(8)->getSampleCount(), 1);
    EXPECT_EQ(slot(9)->getSampleCount(), 1);
    EXPECT_EQ(slot(9)->getSample(0)->keyLow, 42);

    platform::dialogs::script::answerFiles({ files[0], files[1] });
    full()->programCommand(slot(6), "Program", "Load Folder");
    EXPECT_EQ(slot(6)->getChildCount(), 2);
    // The loaded zones sit in the two new folders, so the program's own count stays at the one
    // zone it had.
    EXPECT_EQ(slot(6)->getSampleCount(), 1);
}

} // namespace controllerstest

namespace controllerstest {

// The save dialog, as the toolkit draws it, opens with the program's name in
// its name field, in the remembered folder; OK saves under that name.
TEST_F(EditorFiles, SavingAProgramProposesItsName)
{
    addZone(64, 10, 20);
    p->setName("Soft Keys");
    filesWriteBytes(folder.file("old.fxp"), std::vector<unsigned char>(4, 'o'));
    // The remembered path names a file, and the dialog is expected to open in the folder that
    // holds it.
    gDefaultPool->setString("Default Paths", "Save Program Path", folder.file("old.fxp").c_str());
    UFileSelector::setToolkitBackend(true);
    std::string shownIn, offered;
    // The handler runs while saveProgram is waiting for the dialog, so the two captured strings
    // are filled by the time the call returns.
    onEachDialog([&](UWindow* w) {
        auto* dialog = cmCast<UFileSelectorDialog>(w);
        ASSERT_NE(dialog, nullptr);
        shownIn = dialog->getFolder();
        offered = dialog->getFileName();
        dialog->pressOK();
    });
    const bool saved = full()->saveProgram(p, false, false);
    // The result is kept and checked after this line, because a failing ASSERT leaves the test at
    // once and the toolkit backend would stay on for the tests that follow.
    UFileSelector::setToolkitBackend(false);
    ASSERT_TRUE(saved);
    EXPECT_EQ(shownIn, folder.path);
    EXPECT_EQ(offered, "Soft Keys");
    EXPECT_TRUE(filesTestExists(folder.file("Soft Keys.fxp")));
    // A scripted answer sees the same proposal.
    platform::dialogs::script::answerFiles({ folder.file("other.fxp") });
    ASSERT_TRUE(full()->saveProgram(p, false, false));
    const auto asked = platform::dialogs::script::asked();
    ASSERT_FALSE(asked.empty());
    // The scripted dialog is offered the name with its extension, while the toolkit's name field
    // shows it without.
    EXPECT_EQ(asked.back().file.proposedName, "Soft Keys.fxp");
}

// A save whose file (or its temporary, NAME.part) the instrument could not
// name whole is refused by one alert saying so, and writes nothing; a file
// where the path cut to fit would lie stays as it was.
TEST_F(EditorFiles, ASaveWhosePathDoesNotFitIsRefusedInOneAlertAndWritesNothing)
{
    addZone(64, 10, 20);
    p->setName("Strings");
    const struct
    {
        const char* what;
        // A file may have 1018 characters because ".part" adds 5, giving 1023. At 1020 the file's
        // own path would still fit, but its temporary would need 1025; at 1030 neither fits.
        size_t length; // of the file the save would write
        const char* command; // of the "Global" group; none: Save Program
        bool folder; // the dialog answers the folder the file goes in
    } cases[] = {
        { "a program, its temporary too long", 1020, nullptr, false },
        { "a program, itself too long", 1030, nullptr, false },
        { "a bank", 1025, "Save Bank", false },
        { "program files into a folder", 1020, "Save All Programs without Sample", true },
    };
    int32_t made = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears the questions of the previous case, so that the alerts collected below belong to
        // this one.
        platform::dialogs::script::reset();
        const std::string name = c.folder ? "Strings.fxp" : c.command ? "b.fxb" : "k.fxp";
        const std::string base = folder.file("long" + std::to_string(++made));
        // The folder takes what the name and its slash leave over: for "k.fxp" and 1020 characters
        // that is 1020 - 5 - 1 = 1014.
        const std::string within = filesTestFolderOfLength(base, c.length - name.size() - 1);
        const std::string path = within + "/" + name;
        ASSERT_EQ(path.size(), c.length);
        // This is where a path cut to the text limit would end up. The folder's long last
        // component makes the cut fall in it or in the file name, so the parent exists and the
        // file can be made.
        const std::string cut = (path + ".part").substr(0, VstPath::kMaxText - 1);
        // The stream is a temporary and closes at the end of this statement, so the word is on
        // disk before the save starts.
        std::ofstream(cut, std::ios::binary) << "kept";
        platform::dialogs::script::answerFiles({ c.folder ? within : path });
        if (c.command)
            full()->interpretCommand("Global", c.command);
        else
            EXPECT_FALSE(full()->saveProgram(p, false, false));
        // File dialogs are recorded too, so alerts are picked out; comparing the whole list then
        // proves that there was exactly one.
        std::vector<std::string> alerts;
        for (const auto& asked : platform::dialogs::script::asked())
            if (asked.what == platform::dialogs::script::Asked::What::Alert)
                alerts.push_back(asked.alert.message);
        // A folder's bank is named after the folder: its longest file here.
        const std::string longest
            = c.folder ? within + "/" + std::filesystem::path(within).filename().string() + ".fxb" : path;
        EXPECT_EQ(alerts, std::vector<std::string> { "Cannot save the Brisel Preset File: the path is too long: it has "
                                                     + std::to_string(longest.size())
                                                     + " characters, a file saved here at most 1018\n" + longest });
        EXPECT_EQ(filesReadBytes(cut), std::vector<unsigned char>({ 'k', 'e', 'p', 't' }));
        // If the cut path is longer than the folder's, the planted file lies inside the folder and
        // must be its sole entry. Otherwise it lies outside, and the folder must be empty.
        const std::vector<std::string> kept = cut.size() > within.size()
            ? std::vector<std::string> { std::filesystem::path(cut).filename().string() }
            : std::vector<std::string> {};
        EXPECT_EQ(filesTestEntries(within), kept);
    }
}

} // namespace controllerstest
