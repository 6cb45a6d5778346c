/*
 * Runs category assignment, backup naming, repair and XML conversion on real files in a temporary
 * folder, then reads the results back from disk. Selections are lists of folder and program nodes,
 * and the commands report how many programs they handled or which paths they wrote. Repair and
 * save go through hooks, so a test can record calls or supply its own writer. Questions to the
 * user are answered by the dialog script, which must be given its answer before the command runs.
 */
#include "sampler/browser/programfilecommands.h"

#include "browser_test_support.h"
#include "framework/base/cmlinkedlist.h"
#include "framework/core/iprogresshook.h"
#include "platform/dialogs/dialogs.h"
#include "sampler/browser/vstfilenodes.h"
#include "sampler/files/vstmemorystream.h"
#include "sampler/files/vstpath.h"
#include "sampler/model/tests/model_testsupport.h"
#include "sampler/model/vstsamplerpatch.h"

#include <gtest/gtest.h>

namespace {

using browsertest::TempTree;

int16_t categoryOf(const std::string& file)
{
    // The -1 start values make a read that leaves the pair untouched differ from category 0, which
    // a new program reports.
    int16_t pair[2] = { -1, -1 };
    VstSamplerPatch::accessProgramFileCategory(VstPath(file.c_str()), pair, false);
    return pair[0];
}

class CommandsTest : public ::testing::Test
{
protected:
    // Scripted answers live outside the fixture, so one left over from an earlier test would
    // otherwise answer this test's question.
    void SetUp() override { platform::dialogs::script::reset(); }
    std::string program(const std::string& name)
    {
        browsertest::ProgramLayout layout { "P", { "z" }, {} };
        return tree.file(name, browsertest::programFile(layout));
    }
    TempTree tree;
};

// Cancels once it has been told of the given number of files.
class CommandsCancelAfter : public IProgressHook
{
public:
    explicit CommandsCancelAfter(int32_t files)
        : left(files)
    {
        // The hook gets the member's address, so a later change to it is seen without another
        // call; this object must outlive the command using it.
        setCancelFlag(&cancel);
    }
    void setText(const char*) override
    {
        // With a count of 1, the first text already brings it to 0 and raises the flag.
        if (--left <= 0)
            cancel = true;
    }
    int32_t left;
    bool cancel = false;
};

TEST_F(CommandsTest, AssigningToAFolderWritesEveryProgramBelowItAndNothingElse)
{
    std::string a = program("lib/a.fxp");
    std::string b = program("lib/sub/b.fxp");
    std::string wav = tree.file("lib/c.wav", std::string(64, 'w'));
    std::string single = program("other/single.fxp");
    auto* folder = new FolderNode(nullptr, new FNPath(tree.path("lib").c_str(), FPath::kFolder));
    auto* node = new VstProgramNode(nullptr, new FNPath(single.c_str(), FPath::kFile));
    CmLinkedList selection;
    selection.add(folder);
    selection.add(node);
    // Two programs below the folder plus the one selected directly make 3; the .wav is not
    // counted.
    EXPECT_EQ(ProgramFileCommands::assignToCategory(selection, 5, 2, nullptr), 3);
    EXPECT_EQ(categoryOf(a), 5);
    EXPECT_EQ(categoryOf(b), 5);
    EXPECT_EQ(categoryOf(single), 5);
    int16_t pair[2] = { 0, 0 };
    // Category 5 is checked on disk above; the second number, 2, is checked through the node.
    EXPECT_TRUE(node->getCategory(pair));
    EXPECT_EQ(pair[1], 2);
    EXPECT_EQ(tree.path("lib/c.wav"), wav);
    std::ifstream in(wav, std::ios::binary);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()),
        std::string(64, 'w'));
    folder->release();
    node->release();
}

TEST_F(CommandsTest, ACancelledAssignmentKeepsWhatWasWritten)
{
    std::string a = program("lib/a.fxp");
    std::string b = program("lib/b.fxp");
    auto* folder = new FolderNode(nullptr, new FNPath(tree.path("lib").c_str(), FPath::kFolder));
    CmLinkedList selection;
    selection.add(folder);
    CommandsCancelAfter progress(1);
    // The flag goes up while a.fxp is being announced, yet that file is still written; the stop
    // comes before b.fxp, which keeps 0.
    EXPECT_EQ(ProgramFileCommands::assignToCategory(selection, 9, 0, &progress), 1);
    EXPECT_EQ(categoryOf(a), 9);
    EXPECT_EQ(categoryOf(b), 0);
    folder->release();
}

TEST_F(CommandsTest, BackupNamesBeginWithOldAndAreMadeFree)
{
    std::string pad = program("lib/pad.fxp");
    EXPECT_EQ(ProgramFileCommands::backupPathFor(pad), tree.path("lib/oldpad.fxp"));
    std::string old = program("lib/oldpad.fxp");
    // A name already beginning with "old" gets no second prefix: oldpad.fxp is taken, so the
    // number -01 makes it free.
    EXPECT_EQ(ProgramFileCommands::backupPathFor(old), tree.path("lib/oldpad-01.fxp"));
    EXPECT_EQ(ProgramFileCommands::backupPathFor(tree.path("lib/OldPad.fxp")), tree.path("lib/oldOldPad.fxp"))
        << "the test is case-sensitive";
}

TEST_F(CommandsTest, RepairWithMakeCopyBacksUpEachFileBeforeTheRepair)
{
    std::string pad = program("lib/pad.fxp");
    std::string deep = program("lib/sub/deep.fxp");
    tree.file("lib/notes.txt", "x");
    std::vector<std::string> repaired;
    ProgramFileCommands::Hooks hooks;
    hooks.repair = [&](const std::string& path) {
        repaired.push_back(path);
        return true;
    };
    auto* folder = new FolderNode(nullptr, new FNPath(tree.path("lib").c_str(), FPath::kFolder));
    CmLinkedList selection;
    selection.add(folder);
    platform::dialogs::script::answerButton(0);
    EXPECT_EQ(ProgramFileCommands::repairProgramFiles(selection, hooks, nullptr), 2);
    // The order matters too: a folder's own programs come before those in its subfolder.
    EXPECT_EQ(repaired, (std::vector<std::string> { pad, deep }));
    EXPECT_TRUE(std::filesystem::exists(tree.path("lib/oldpad.fxp")));
    EXPECT_TRUE(std::filesystem::exists(tree.path("lib/sub/olddeep.fxp")));

    repaired.clear();
    platform::dialogs::script::answerButton(1); // "Continue": no copies (the backups are program files too)
    // The first run left oldpad.fxp and olddeep.fxp beside the two originals, so the same folder
    // now yields 4.
    EXPECT_EQ(ProgramFileCommands::repairProgramFiles(selection, hooks, nullptr), 4);
    EXPECT_FALSE(std::filesystem::exists(tree.path("lib/oldpad-01.fxp")));
    platform::dialogs::script::answerButton(2); // "Cancel"
    EXPECT_EQ(ProgramFileCommands::repairProgramFiles(selection, hooks, nullptr), 0);
    folder->release();
}

TEST_F(CommandsTest, AnXmlFileBesideItsProgramConvertsToAFreeName)
{
    std::string xml = tree.file("lib/Pad.xml",
        "<?xml version=\"1.0\"?><vst-xml version=\"1.0\"><originator>Other 1</originator>"
        "<region><filename>/a.wav</filename><startKey>60</startKey></region></vst-xml>");
    std::string fxp = program("lib/Pad.fxp");
    std::string notXml = tree.file("lib/Text.xml", "plain words");
    ModelTestHost host;
    ModelTestPool pool(&host);
    // Stays -1 if the save hook is never called, which sets that apart from a patch with no zones.
    int32_t zones = -1;
    ProgramFileCommands::Hooks hooks;
    hooks.save = [&](const std::string& path, VstSamplerPatch* p) {
        zones = p->zoneCount;
        VstMemoryStream out;
        // Set before the patch is written, since the byte order applies to what is written
        // afterwards.
        out.setBigEndian(true);
        p->write(out);
        std::string chunk(reinterpret_cast<const char*>(out.getData()), size_t(out.getSize()));
        std::ofstream(path, std::ios::binary) << browsertest::programFileAround(chunk);
        return true;
    };
    std::vector<std::string> written = ProgramFileCommands::convertXmlFiles({ xml, notXml }, &host, &pool, hooks);
    // Pad.fxp exists, so the result becomes Pad-01.fxp; the text without XML adds no path and does
    // not stop the other conversion.
    EXPECT_EQ(written, (std::vector<std::string> { tree.path("lib/Pad-01.fxp") }));
    EXPECT_EQ(zones, 1);
    EXPECT_TRUE(std::filesystem::exists(xml));
    EXPECT_TRUE(std::filesystem::exists(fxp));
    EXPECT_FALSE(std::filesystem::exists(tree.path("lib/Text.fxp")));
}

} // namespace
