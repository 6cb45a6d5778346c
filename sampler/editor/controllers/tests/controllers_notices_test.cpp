/*
 * Checks what the editor tells and asks the user, and the program and file operations that lead
 * there. Answers for alerts and file dialogs are scripted before the call that needs them and used
 * up in order; asked() then gives the log of what was shown, which grows until it is reset.
 * Notices that arise while nobody can be asked wait until the window is open and updateMeters()
 * runs. The fixture installs its own editor class, which records or replaces the content dialogs.
 */
#include "controllers_full_support.h"

#include "framework/base/cmarray.h"
#include "framework/files/fnpath.h"
#include "sampler/editor/controllers/vsglobaleditorcontroller.h"
#include "sampler/engine/vstsampler.h"
#include "sampler/engine/vstsamplervoices.h"
#include "sampler/files/archiveinfo.h"
#include "sampler/files/fvstfilesystem.h"
#include "sampler/files/vstfilesystem.h"
#include "sampler/files/vstpath.h"
#include "sampler/files/vstsamplememory.h"
#include "sampler/model/vstsample.h"
#include "sampler/model/vstsamplerpatch.h"
#include "sampler/model/vstsamplespool.h"
#include "sampler/pluginshell/pluginmodule.h"

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace controllerstest {

namespace {

// Tells by stat's result alone whether something has this path, so a folder counts as well.
bool noticesTestExists(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

// The editor the fixture works with: the base class supplies shownContentInfos and the description
// hook that the content tests use.
class NoticesTestEditor : public ContentInfoTestEditor
{
public:
    using ContentInfoTestEditor::ContentInfoTestEditor;
    // Has the form the plug-in's editor factory expects. The new editor belongs to the caller.
    static VstSamplerEditor* make(VstSampler* instrument) { return new NoticesTestEditor(instrument); }

    std::string clipboard;
};

class EditorNotices : public FullEditorFixture
{
protected:
    // Set in the constructor, which runs before SetUp(), so that the editor the base fixture makes
    // is already of this class.
    EditorNotices() { setPluginEditorFactory(&NoticesTestEditor::make); }

    void SetUp() override
    {
        FullEditorFixture::SetUp();
        bind(0, 0);
        p = sampler->getProgramSlot(0);
        sampler->setFocusPatch(p);
        fileSystem = dynamic_cast<FVstFileSystem*>(vstFileSystem());
    }

    // The unchecked cast is right only because the constructor installed the factory for this
    // class.
    NoticesTestEditor* ed() { return static_cast<NoticesTestEditor*>(full()); }

    // Gives the program of the slot and inserts one when the slot is empty, so tests can name a
    // slot without preparing it.
    VstSamplerPatch* slot(int32_t s)
    {
        VstSamplerPatch* patch = sampler->getProgramSlot(s);
        return patch ? patch : sampler->insertProgramSlot(s);
    }

    // A zone whose file is not where it points.
    VstSample* lostZone(const char* name, VstSamplerPatch* into = nullptr)
    {
        VstSample* zone = addZone(64, 10, 20, into);
        // The zone starts with a real file. Its audio is dropped first, then the path is turned to
        // a folder that does not exist, and the load that follows cannot find the file, which
        // leaves the zone missing.
        zone->unloadAudio(false);
        VstPath gone(folder.file((std::string("gone/") + name).c_str()).c_str());
        zone->setSamplePath(&gone);
        zone->loadAudio(false);
        return zone;
    }

    // Messages of all alerts since the last reset, oldest first. File dialogs stand in the same
    // log and are passed over.
    std::vector<std::string> alerts()
    {
        std::vector<std::string> out;
        for (const auto& asked : platform::dialogs::script::asked())
            if (asked.what == platform::dialogs::script::Asked::What::Alert)
                out.push_back(asked.alert.message);
        return out;
    }

    void unmountAll() { unmountAllContent(fileSystem); }

    VstSamplerPatch* p = nullptr;
    FVstFileSystem* fileSystem = nullptr;
};

// The wording of the question that had to wait. The one asked during a load ends in "search for
// them automatically?".
const char* const kMissingQuestion = "Some audio file(s) could not be found (1 samples).\nDo you want to search for them?";

} // namespace

// ---- the engine's notices

TEST_F(EditorNotices, ALoadWithoutTheWindowAsksLaterWhenTheWindowIsOpen)
{
    // The program is saved while the sample exists. Then the file is deleted and the program
    // emptied, so that loading it back is what finds the sample missing.
    VstSample* zone = addZone(64, 10, 20);
    const std::string sample = zone->getSamplePath()->getCString();
    const std::string fxp = folder.file("one.fxp");
    ASSERT_TRUE(sampler->saveProgramFile(VstPath(fxp.c_str()), p));
    std::remove(sample.c_str());
    p->removeAll(true);

    // A host restoring a song: nobody to ask yet.
    ASSERT_TRUE(sampler->loadProgramFile(VstPath(fxp.c_str()), p, false));
    EXPECT_TRUE(alerts().empty());
    EXPECT_TRUE(sampler->getSamplePool()->getMissingSamplesFlag());

    openEditor();
    // Cancel is button 1 in this question but button 2 in the one asked during a load below.
    platform::dialogs::script::answerButton(1); // "Cancel"
    // The waiting question comes up from here, not from opening the window.
    full()->updateMeters();
    ASSERT_EQ(alerts().size(), 1u);
    EXPECT_EQ(alerts()[0], kMissingQuestion);
    full()->updateMeters();
    EXPECT_EQ(alerts().size(), 1u) << "Cancel keeps the question away";

    // With the window open a load asks at once.
    platform::dialogs::script::answerButton(2); // "Cancel"
    p->removeAll(true);
    ASSERT_TRUE(sampler->loadProgramFile(VstPath(fxp.c_str()), p, false));
    // The log still holds the first question, so the new one is the second entry.
    ASSERT_EQ(alerts().size(), 2u);
    EXPECT_EQ(alerts()[1],
              "Some audio file(s) could not be found (1 samples).\nDo you want to search for them automatically?");
}

TEST_F(EditorNotices, ImportsHoldTheMissingSampleQuestionBack)
{
    openEditor();
    VstSample* zone = addZone(64, 10, 20);
    const std::string sample = zone->getSamplePath()->getCString();
    const std::string fxp = folder.file("held.fxp");
    ASSERT_TRUE(sampler->saveProgramFile(VstPath(fxp.c_str()), p));
    std::remove(sample.c_str());
    p->removeAll(true);
    // The return value counts the programs loaded: one, even though its sample is gone. The window
    // is open, so it is this way of loading that holds the question back.
    EXPECT_EQ(full()->loadProgramFiles(p, { fxp }, false, false), 1);
    EXPECT_TRUE(alerts().empty());
}

TEST_F(EditorNotices, ABankWantingOtherOutputsAsksOnlyWhileTheWindowIsOpen)
{
    // 0 is also the result for the button chosen below, so the number of alerts is what tells the
    // two cases apart.
    EXPECT_EQ(full()->askOutputConfiguration(2, 3, 0), 0);
    EXPECT_TRUE(alerts().empty()) << "no question without the window";
    openEditor();
    platform::dialogs::script::answerButton(2); // "Don't apply, but load it"
    EXPECT_EQ(full()->askOutputConfiguration(2, 3, 0), 0);
    ASSERT_EQ(alerts().size(), 1u);
    // rfind with start 0 can match only at the beginning, which makes this a test for the prefix.
    // The details after it are left open.
    EXPECT_EQ(alerts()[0].rfind("The bank you are trying to load requires a different output configuration:", 0), 0u);
}

TEST_F(EditorNotices, TheOutOfMemoryNoticeComesOnceAfterTheSystemRefusedABlock)
{
    openEditor();
    // The state of the notice is shared by all editors, so one raised earlier has to be forgotten
    // first.
    BriselEditor::resetOutOfMemoryNotice();
    // Refuses every block, as a system without memory would, until the allocator is put back two
    // lines below.
    gSampleMemory->setAllocator([](size_t) -> void* { return nullptr; });
    EXPECT_EQ(gSampleMemory->allocateBytes(64), nullptr);
    gSampleMemory->setAllocator(nullptr);
    // Taking this flag does not use up the editor's notice, which still appears at the next
    // updateMeters().
    EXPECT_TRUE(gSampleMemory->takeOutOfMemory()) << "loaders still take their own flag";
    full()->updateMeters();
    full()->updateMeters();
    ASSERT_EQ(alerts().size(), 1u);
    EXPECT_EQ(alerts()[0], "Out of physical RAM - the OS is now going to swap out memory.\nPlease reduce the "
                           "'Preload into RAM' value on the Options Page.");
    EXPECT_FALSE(BriselEditor::isOutOfMemoryNoticePending());
}

// ---- program operations

TEST_F(EditorNotices, ClearAllPutsEveryChannelBackToItsStart)
{
    // The settings are changed on different channels, and each change is confirmed or known to be
    // possible before clearAll(), so that the loop at the end compares against values that had
    // really moved.
    addZone(64, 10, 20);
    addZone(64, 30, 40, slot(7));
    auto* global = page<VsGlobalEditorController>("global", "VsGlobalEditorController");
    ASSERT_NE(global, nullptr);
    VstSamplerVoices* voices = sampler->getVoices();
    voices->toggleSolo(3, false);
    ASSERT_TRUE(voices->isSoloed(3));
    // Output 1 is the second one, so the instrument must have at least two for the next call to
    // mean anything.
    ASSERT_GT(sampler->getOutputCount(0), 1);
    sampler->setChannelOutput(2, 1);
    global->setNormalizedOf(VsGlobalEditorController::kTagPan + 1, 0.9f);
    // Setting the normalized value changes only the control's value; notifyTarget() passes it on
    // to the channel. Tags count channels from 0.
    global->findValueByTag(VsGlobalEditorController::kTagPan + 1)->notifyTarget();
    ASSERT_FLOAT_EQ(global->getChannelPan(1), 0.9f);
    global->setNormalizedOf(VsGlobalEditorController::kTagVolume + 6, 0.25f);
    global->findValueByTag(VsGlobalEditorController::kTagVolume + 6)->notifyTarget();
    // The control's 0.25 reaches the channel as volume 0.5, so the two are not on one scale.
    ASSERT_FLOAT_EQ(sampler->getChannelVolume(6), 0.5f);
    sampler->setChannelProgram(5, 7, true, false);
    sampler->setFocusChannel(4);
    sampler->setBankName("Mine");

    full()->clearAll();
    EXPECT_EQ(p->getSampleCount(), 0);
    EXPECT_EQ(slot(7)->getSampleCount(), 0);
    for (int32_t c = 0; c < 16; ++c) {
        // At the start channel c plays program c. Output is back at -1, pan in the middle at 0.5
        // and volume at 1.
        EXPECT_EQ(sampler->getChannelProgram(c), c);
        EXPECT_EQ(sampler->getChannelOutput(c), -1) << c;
        EXPECT_FALSE(voices->isSoloed(c)) << c;
        EXPECT_FLOAT_EQ(global->getChannelPan(c), 0.5f) << c;
        EXPECT_FLOAT_EQ(sampler->getChannelVolume(c), 1.0f) << c;
    }
    EXPECT_EQ(sampler->getFocusChannel(), 0);
    EXPECT_STREQ(sampler->getBankName(), "Brisel");
}

TEST_F(EditorNotices, AZoneCopiedAsTextReadsBackAsTheSameZone)
{
    VstSample* zone = addZone(64, 10, 20);
    // The ampersand has a meaning of its own in XML, so the name survives only if it is escaped on
    // writing and turned back on reading.
    zone->setName("Kick & Snare");
    ASSERT_TRUE(full()->copyZoneText(zone));
    const std::string text = full()->getCopiedZoneText();
    EXPECT_EQ(text.rfind("<?xml version=\"1.0\"?><vst-xml version=\"1.0\"><originator>Brisel</originator>", 0), 0u);
    VstSamplerPatch* into = slot(3);
    // The text is read into another program, where a single zone must arrive with the same name
    // and file.
    ASSERT_GT(into->importXml(text.c_str(), int32_t(text.size()), nullptr, true), 0);
    ASSERT_EQ(into->getSampleCount(), 1);
    char name[64] = {};
    into->getSample(0)->getName(name);
    EXPECT_STREQ(name, "Kick & Snare");
    EXPECT_STREQ(into->getSample(0)->getSamplePath()->getCString(), zone->getSamplePath()->getCString());

    // This zone is new and has no path, so there is nothing to describe and the copy is refused.
    VstSample* empty = sampler->getSamplePool()->newSample(p);
    p->addSample(empty);
    EXPECT_FALSE(full()->copyZoneText(empty)) << "a zone without a file has no region";
}

TEST_F(EditorNotices, MissingFilesAreCountedPerZoneAndListedOncePerFile)
{
    // Three lost zones name two files, two of them in a folder inside the program, and a fourth
    // zone has its file. Expected are a count of 3 and a list of 2.
    VstSamplerPatch* folderPatch = p->newFolder();
    lostZone("a.wav", folderPatch);
    lostZone("a.wav", folderPatch);
    lostZone("b.wav");
    addZone(64, 50, 60);
    std::vector<std::string> files;
    EXPECT_EQ(full()->collectMissingFiles(p, files), 3);
    ASSERT_EQ(files.size(), 2u);
    // The zones of the folder are visited before those of the program itself, although b.wav lies
    // higher up.
    EXPECT_NE(files[0].find("gone/a.wav"), std::string::npos) << "folders first";
    EXPECT_NE(files[1].find("gone/b.wav"), std::string::npos);
}

TEST_F(EditorNotices, AboutContentListsTheMountedContentFilesOrSaysThereAreNone)
{
    ASSERT_NE(fileSystem, nullptr);
    unmountAll();
    full()->interpretCommand("Global", "About Content");
    ASSERT_EQ(alerts().size(), 1u);
    EXPECT_EQ(alerts()[0], "Content file(s) not found! Please select \"Locate Brisel Content\" in the Browser.");
    // Still -1: with no content mounted the dialog is not reached, only the alert.
    EXPECT_EQ(ed()->shownContentInfos, -1);

    addZone(64, 10, 20);
    // Confirms the description dialog, without which the export would write nothing to list.
    onEachDialog([](UWindow* w) { pressDialogButton(w, 1); });
    ASSERT_TRUE(full()->exportContentFileTo(folder.file("Shown.qzb"), false));
    full()->interpretCommand("Global", "About Content");
    EXPECT_EQ(ed()->shownContentInfos, 1);
    // The count is unchanged from the first part, so the second command brought no alert.
    EXPECT_EQ(alerts().size(), 1u);
    unmountAll();
}

TEST_F(EditorNotices, ContentExportWarnsOfSamplesInOtherContentFilesAndAsksForItsDescription)
{
    ASSERT_NE(fileSystem, nullptr);
    unmountAll();
    addZone(64, 10, 20);
    // The program's name becomes a folder inside the content file, as in the path
    // "/Samples/Grand/z0.wav" below.
    p->setName("Grand");
    const std::string first = folder.file("Library.qzb");
    onEachDialog([](UWindow* w) { pressDialogButton(w, 1); });
    ASSERT_TRUE(full()->exportContentFileTo(first, false));

    // The zone now plays from inside that content file.
    FNPath path(first.c_str(), FPath::kFile);
    ArchiveEntry* entry = fileSystem->findEntryByPath(&path);
    ASSERT_NE(entry, nullptr);
    // The address names the mounted content file by its token and then the path inside it. With it
    // the zone depends on Library.qzb, which is what the warning has to report.
    const std::string url = std::string("archive://") + entry->token.text() + "/Samples/Grand/z0.wav";
    VstUrl inside(url.c_str());
    p->getSample(0)->setSamplePath(&inside);

    const std::string second = folder.file("Next.qzb");
    platform::dialogs::script::answerButton(1); // "Cancel"
    EXPECT_FALSE(full()->exportContentFileTo(second, false));
    ASSERT_EQ(alerts().size(), 1u);
    EXPECT_EQ(alerts()[0].rfind("Warning: You are trying to create a Brisel content file which requires 1 sample(s)", 0),
              0u);
    // The content file is listed by its name without the extension.
    EXPECT_NE(alerts()[0].find("Dependencies are: \nLibrary"), std::string::npos) << alerts()[0];
    EXPECT_FALSE(noticesTestExists(second));

    // Going on past the warning: the description comes next; its Cancel
    // leaves no file either.
    std::string comment;
    // Takes the place of the description dialog. It notes the comment offered and returns false,
    // which the export treats as Cancel.
    ed()->description = [&](CmObject* info) {
        FTypes::String text;
        cmCast<ArchiveInfo>(info)->getValue(text, "Comment");
        comment = text.text();
        return false;
    };
    platform::dialogs::script::answerButton(0); // "OK"
    EXPECT_FALSE(full()->exportContentFileTo(second, false));
    // The text also proves that the hook was called: had the export stopped at the warning,
    // comment would be empty.
    EXPECT_EQ(comment, "Created with Brisel 3.5");
    EXPECT_FALSE(noticesTestExists(second));
    unmountAll();
}

// ---- files

TEST_F(EditorNotices, ASavedProgramIsTheInstrumentsFileUnderItsFinalName)
{
    addZone(64, 10, 20);
    const std::string file = folder.file("Saved.fxp");
    platform::dialogs::script::answerFiles({ file });
    ASSERT_TRUE(full()->saveProgram(p, false, false));
    // The expected path goes through VstPath as well, so both sides are written in the same form.
    EXPECT_STREQ(sampler->getCurrentFilePath().getCString(), VstPath(file.c_str()).getCString());
}

TEST_F(EditorNotices, RepairTrimsTheProgramAndAsksOnlyAboutItsOwnMissingSamples)
{
    // These two belong to the program in use, not to the repaired file. They must stay out of the
    // question, which would otherwise speak of 3 samples instead of 1.
    lostZone("a.wav");
    lostZone("b.wav");
    VstSamplerPatch* source = slot(10);
    VstSample* zone = addZone(64, 20, 30, source);
    source->setName("  Grand  ");
    const std::string fxp = folder.file("old.fxp");
    // Saved with the spaces in the name and before the sample is deleted, so the file has both
    // things the repair deals with.
    ASSERT_TRUE(sampler->saveProgramFile(VstPath(fxp.c_str()), source));
    std::remove(zone->getSamplePath()->getCString());

    // The answers are used in this order: the opening alert, the choice of files, then the
    // question about the missing sample.
    platform::dialogs::script::answerButton(0); // "Continue"
    platform::dialogs::script::answerFiles({ fxp });
    platform::dialogs::script::answerButton(2); // "Cancel" to the search
    EXPECT_EQ(full()->repairProgramFiles(), 1);
    ASSERT_EQ(alerts().size(), 2u);
    EXPECT_EQ(alerts()[1],
              "Some audio file(s) could not be found (1 samples).\nDo you want to search for them automatically?");
    // The pool is limited to the repaired program for a while; afterwards no scope may remain, or
    // later questions would leave out other zones.
    EXPECT_EQ(sampler->getSamplePool()->getScope(), nullptr);
    // Loads the file afresh into an empty slot, which shows that "  Grand  " was trimmed to
    // "Grand" in the file and not just in memory.
    VstSamplerPatch* reloaded = slot(20);
    ASSERT_TRUE(sampler->loadProgramFile(VstPath(fxp.c_str()), reloaded, false));
    EXPECT_STREQ(reloaded->name(), "Grand");
}

TEST_F(EditorNotices, FileDialogsStartWhereTheLastOneOfTheirKindEnded)
{
    ::mkdir(folder.file("banks").c_str(), 0755);
    ::mkdir(folder.file("programs").c_str(), 0755);
    addZone(64, 10, 20);
    platform::dialogs::script::answerFiles({ folder.file("banks/one.fxb") });
    full()->interpretCommand("Global", "Save Bank");
    platform::dialogs::script::answerFiles({ folder.file("programs/one.fxp") });
    ASSERT_TRUE(full()->saveProgram(p, false, false));

    // Clears the log of the two saves, so that the entries counted below are the two new dialogs
    // alone.
    platform::dialogs::script::reset();
    // Cancel is enough here: the start folder is logged when the dialog is asked for, and no file
    // is written.
    platform::dialogs::script::answerCancel();
    full()->interpretCommand("Global", "Save Bank");
    platform::dialogs::script::answerCancel();
    full()->saveProgram(p, false, false);
    const auto asked = platform::dialogs::script::asked();
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].file.startFolder, folder.file("banks"));
    EXPECT_EQ(asked[1].file.startFolder, folder.file("programs"));
    // A kind of dialog that has not been used gives an empty folder.
    EXPECT_EQ(BriselEditor::rememberedFolder("Never Used"), "");
}

TEST_F(EditorNotices, TheVersionNoteOfThePlugInJoinsTheAboutText)
{
    const std::string bundlePath = pluginBundlePath();
    if (bundlePath.empty())
        GTEST_SKIP() << "the module runs outside a bundle";
    const std::string resources = bundlePath + "/Contents/Resources";
    // The module keeps the bundle of the process's first test, whose home
    // is gone by now: the folders made here for the note go with it.
    std::filesystem::path made = resources;
    // Climbs to the topmost folder that is missing: with /a there but not /a/b, the path
    // /a/b/Contents/Resources ends at /a/b. Removing that one later takes along all that is
    // created here.
    while (!std::filesystem::exists(made.parent_path()))
        made = made.parent_path();
    // False when the resources folder is there already, in which case only the note is deleted.
    const bool makesFolders = !std::filesystem::exists(made);
    std::filesystem::create_directories(resources);
    const std::string note = resources + "/version.txt";
    filesWriteBytes(note, { 'b', 'e', 't', 'a', ' ', '2', '\n' });
    // The version text is kept once it has been read, so it is dropped here to have the note read,
    // and again after the note is gone.
    BriselEditor::forgetVersionText();
    std::string version, second;
    full()->aboutTexts(version, second);
    // The clean-up stands before the expectations, so the bundle is back in order whatever they
    // find.
    std::remove(note.c_str());
    if (makesFolders) {
        // With an error code remove_all reports a failure instead of throwing, and a folder left
        // behind does not fail the test.
        std::error_code ignored;
        std::filesystem::remove_all(made, ignored);
    }
    BriselEditor::forgetVersionText();
    // The note stands between the number and the build date, without its line end.
    EXPECT_EQ(version, "3.5.0.593 beta 2 - Built on Dec 14 2007");
    full()->aboutTexts(version, second);
    EXPECT_EQ(version, "3.5.0.593 - Built on Dec 14 2007");
}

} // namespace controllerstest
