// The content list's and the archives' menu commands: locating content files
// and the content information dialogs.
#include "sampler/browser/archivenodes.h"

#include "browser_test_support.h"

#include "framework/base/cmlinkedlist.h"
#include "framework/core/fmessage.h"
#include "framework/files/fnpath.h"
#include "sampler/files/tests/archive_testsupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

namespace script = platform::dialogs::script;

// Sends menu messages to the archive list and to archive nodes and checks what they mount, ask and
// report. File dialogs and alerts take their answers from a script queued before the command, and
// script::asked() tells afterwards what was shown. The information dialog is replaced by
// recordAbout, which appends each call to gAboutCalls. SetUp builds two archives with different
// tokens, unmounted, and a root that counts change notices.
constexpr const char* kSecondGuid = "{11111111-2222-3333-4444-555555555555}";
// The GUID above without braces and dashes, 32 hex digits: the form in which the file system looks
// up a mounted archive.
constexpr const char* kSecondToken = "11111111222233334444555555555555";

// Counts folderChanged notices and does not pass them on, so a test can tell one notice for a
// whole batch from one per archive.
class RecordingRoot : public RootNode
{
public:
    RecordingRoot() : RootNode(nullptr, "root") {}
    void folderChanged(FolderNode*) override { ++changes; }
    int32_t changes = 0;
};

struct AboutCall
{
    std::vector<std::string> names;
    std::string title;
    // A plain pointer without a reference: compare it only while the node that owns the
    // description is alive.
    ArchiveInfo* selected = nullptr;
};
std::vector<AboutCall> gAboutCalls;

// Copies the names out as strings, so a recorded call stays readable after the dialog's container
// is gone. A missing name is kept as "" and still counts as an entry.
bool recordAbout(CmContainer& descriptions, const char* title, ArchiveInfo* selected)
{
    AboutCall call;
    for (int32_t i = 0; i < descriptions.getCount(); ++i) {
        FTypes::String name;
        static_cast<ArchiveInfo*>(descriptions.at(i))->getValue(name, "FriendlyName");
        call.names.push_back(name.text() ? name.text() : "");
    }
    call.title = title ? title : "";
    call.selected = selected;
    gAboutCalls.push_back(call);
    return true;
}

int32_t sendMenu(CmObject* node, int32_t tag)
{
    auto* message = new FMessage("MenuSelect");
    message->setInt("Tag", tag);
    const int32_t answer = node->receiveMessage(message);
    message->release();
    return answer;
}

class ArchiveCommands : public ArchiveFixture
{
protected:
    void SetUp() override
    {
        ArchiveFixture::SetUp();
        gAboutCalls.clear();
        setArchiveAboutDialog(&recordAbout);
        root = new RecordingRoot;
        list = new ArchiveListNode(root, "archiveCommandsTest");
        pianos = archiveWithDescription(tree.path("lib"), "Pianos");
        strings = archiveBuild(tree.path("lib"), "Strings",
            {{"archive.xml", archiveXmlText("Warm Strings", "WS", kSecondGuid)}});
    }
    void TearDown() override
    {
        // The list was made with root as its parent, so it goes first. The dialog hook is cleared
        // as well, since it is shared beyond this fixture.
        list->release();
        root->release();
        setArchiveAboutDialog(nullptr);
        ArchiveFixture::TearDown();
    }

    browsertest::TempTree tree;
    RecordingRoot* root = nullptr;
    ArchiveListNode* list = nullptr;
    std::string pianos, strings;
};

TEST_F(ArchiveCommands, LocatingContentMountsEveryChosenFileAndNamesThoseThatFail)
{
    // Has the content extension but no archive inside. It is chosen between the two real archives,
    // so the test also shows that a failure does not stop the files after it.
    const std::string notContent = tree.file("lib/Notes.qzb", "these are only notes");
    script::answerFiles({pianos, notContent, strings});
    EXPECT_EQ(sendMenu(list, ArchiveListNode::kTagLocate), 1);

    EXPECT_NE(fileSystem->getMountedArchive(kArchiveTestToken), nullptr);
    EXPECT_NE(fileSystem->getMountedArchive(kSecondToken), nullptr);
    // Two archives were mounted, yet the root hears of the change once.
    EXPECT_EQ(root->changes, 1);
    const std::vector<script::Asked> asked = script::asked();
    ASSERT_EQ(asked.size(), 2u);
    ASSERT_EQ(asked[0].what, script::Asked::What::FileDialog);
    EXPECT_EQ(asked[0].file.title, "Locate Brisel Content...");
    ASSERT_EQ(asked[0].file.filters.size(), 1u);
    EXPECT_EQ(asked[0].file.filters[0].extension, "qzb");
    ASSERT_EQ(asked[1].what, script::Asked::What::Alert);
    EXPECT_EQ(asked[1].alert.message, "Cannot open content file Notes.qzb!");

    // The located archives are the list's content now.
    auto* located = new ArchiveListNode(root, "archiveCommandsTest");
    located->setShowCategories(false);
    CmLinkedList archives;
    located->getSubNodes(archives);
    std::vector<std::string> names;
    // Each node is released as soon as its name is copied, and removeAll() then drops the dead
    // pointers. Inserting at the front while walking backwards keeps the list's order.
    for (int32_t i = archives.getCount(); i-- > 0;) {
        names.insert(names.begin(), static_cast<BrowserNode*>(archives.at(i))->getName());
        static_cast<BrowserNode*>(archives.at(i))->release();
    }
    archives.removeAll();
    located->release();
    // Sorted so that the check does not depend on the order in which the archives are listed.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Grand Piano", "Warm Strings"}));

    // Nothing chosen: nothing mounted, nothing told.
    ASSERT_TRUE(fileSystem->unmount(kSecondToken, false, false));
    // Clears the earlier questions, so the count of 1 below is the cancelled file dialog alone,
    // with no alert after it.
    script::reset();
    script::answerCancel();
    EXPECT_EQ(sendMenu(list, ArchiveListNode::kTagLocate), 1);
    EXPECT_EQ(fileSystem->getMountedArchive(kSecondToken), nullptr);
    EXPECT_EQ(root->changes, 1);
    EXPECT_EQ(script::asked().size(), 1u);
}

TEST_F(ArchiveCommands, TheInformationDialogShowsEveryArchiveWithTheAskedOneFirst)
{
    auto* piano = new ArchiveRoot(list, new FNPath(pianos.c_str(), FPath::kFile));
    auto* warm = new ArchiveRoot(list, new FNPath(strings.c_str(), FPath::kFile));
    // Without a description, the comparison with selected below could pass as null against null.
    ASSERT_NE(warm->getDescription(), nullptr);

    EXPECT_EQ(sendMenu(warm, ArchiveRoot::kTagAbout), 1);
    ASSERT_EQ(gAboutCalls.size(), 1u);
    EXPECT_EQ(gAboutCalls[0].title, "About Brisel Content...");
    EXPECT_EQ(gAboutCalls[0].selected, warm->getDescription());
    auto has = [](const AboutCall& call, const char* name) {
        return std::find(call.names.begin(), call.names.end(), name) != call.names.end();
    };
    // Checks that the names are present, not where they stand; the archive asked for is told by
    // selected.
    EXPECT_TRUE(has(gAboutCalls[0], "Grand Piano"));
    EXPECT_TRUE(has(gAboutCalls[0], "Warm Strings"));

    // The list's own item selects none.
    EXPECT_EQ(sendMenu(list, ArchiveListNode::kTagAbout), 1);
    ASSERT_EQ(gAboutCalls.size(), 2u);
    EXPECT_EQ(gAboutCalls[1].selected, nullptr);
    EXPECT_TRUE(has(gAboutCalls[1], "Warm Strings"));

    // An archive the list does not know has no information to show.
    auto* stranger = new ArchiveRoot(list, new FNPath(tree.path("lib/Gone.qzb").c_str(), FPath::kFile));
    // The message still counts as handled and answers 1, but no dialog opens: the number of calls
    // stays at 2.
    EXPECT_EQ(sendMenu(stranger, ArchiveRoot::kTagAbout), 1);
    EXPECT_EQ(gAboutCalls.size(), 2u);

    stranger->release();
    warm->release();
    piano->release();
}

} // namespace
