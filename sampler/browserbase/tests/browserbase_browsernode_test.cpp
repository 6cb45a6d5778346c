/*
 * Exercises the browser's tree nodes: how a folder lists its children through registered file
 * types, how nodes sort and describe themselves, and how menu commands, deletions and drops reach
 * the browser. Listing and size tests work on real files in a temporary folder; most others build
 * nodes on paths that the test never creates. File operations go through one process-wide set of
 * callbacks, which a scoped recorder replaces with functions that write to a log. Modifier keys
 * are process-wide too and are held by a scoped object, so both must be put back before the next
 * test runs.
 */
#include "sampler/browserbase/browsernode.h"

#include "framework/base/cmlinkedlist.h"
#include "framework/base/cmstring.h"
#include "framework/base/urect.h"
#include "framework/core/fmessage.h"
#include "framework/files/ffiletype.h"
#include "framework/files/fnpath.h"
#include "framework/files/furl.h"
#include "framework/gui/lists/ucontextmenu.h"
#include "framework/gui/lists/umenu.h"
#include "framework/gui/views/uinputstate.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A folder of small files the test writes and removes.
class BrowserNodeFolder : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // mkdtemp overwrites the X characters in place, so the template has to be a writable
        // array, not a string literal.
        char name[] = "/tmp/browsernode_XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        folder = name;
    }
    void TearDown() override
    {
        // Backwards through the order of creation, so anything made inside a sub folder goes
        // before the folder itself; remove() deletes a directory only when it is empty.
        for (auto it = made.rbegin(); it != made.rend(); ++it)
            remove(it->c_str());
        rmdir(folder.c_str());
    }
    // Writes a file of exactly the given number of bytes, notes it for TearDown and returns its
    // full path. The size tests rely on the exact count.
    std::string file(const char* name, size_t bytes)
    {
        std::string path = folder + "/" + name;
        FILE* f = fopen(path.c_str(), "wb");
        for (size_t i = 0; i < bytes; ++i)
            fputc('x', f);
        fclose(f);
        made.push_back(path);
        return path;
    }
    std::string subFolder(const char* name)
    {
        std::string path = folder + "/" + name;
        mkdir(path.c_str(), 0700);
        made.push_back(path);
        return path;
    }
    // Lists the node's children as a set of names, so the order of listing doesn't matter. Folders
    // get a trailing slash, which tells a folder "Drums" from a file of that name. Each child must
    // also name the listed node as its parent.
    std::set<std::string> listNames(FolderNode& node)
    {
        CmLinkedList out;
        // The list owns the new children and frees them when it goes out of scope, so only the
        // copied names leave this method.
        out.ownership = CmContainer::kTakesOver;
        node.getSubNodes(out);
        std::set<std::string> names;
        for (int32_t i = 0; i < out.getCount(); ++i) {
            auto* child = static_cast<BrowserNode*>(out.at(i));
            EXPECT_EQ(child->getParent(), &node);
            names.insert(std::string(child->getName()) + (child->isKindOf("FolderNode") ? "/" : ""));
        }
        return names;
    }

    std::string folder;
    // Paths in order of creation; TearDown depends on that order.
    std::vector<std::string> made;
};

// Node factories of the test's own file types.
int nodeTestFirstMade = 0;
// The two counters tell which registered factory made a node, as both make the same class. They
// are global and keep their values between tests, so a test sets them to zero before it counts.
int nodeTestSecondMade = 0;
BrowserNode* nodeTestMakeFirst(BrowserNode* parent, FPath* path)
{
    ++nodeTestFirstMade;
    return new FileNode(parent, path, nullptr);
}
BrowserNode* nodeTestMakeSecond(BrowserNode* parent, FPath* path)
{
    ++nodeTestSecondMade;
    return new FileNode(parent, path, nullptr);
}
// Looks for the letter anywhere in the name, extension included; "ntst" holds neither an a nor a
// b, so only the stem decides.
bool nodeTestAcceptsA(FPath* path)
{
    return std::string(path->getName()).find('a') != std::string::npos;
}
bool nodeTestAcceptsB(FPath* path)
{
    return std::string(path->getName()).find('b') != std::string::npos;
}

// The type is a function static because it is registered by address and has to outlive the test
// that first asks for it.
FFileType& nodeTestType()
{
    static FFileType type("Node Test File", nullptr, "ntst", "ntst");
    // The initializer runs once per process, so further calls add no second pair of entries. The
    // order counts: for a name with both letters the entry registered first wins.
    static bool registered = [] {
        registerFileType(&type, &nodeTestMakeFirst, &nodeTestAcceptsA);
        registerFileType(&type, &nodeTestMakeSecond, &nodeTestAcceptsB);
        return true;
    }();
    (void)registered;
    return type;
}

TEST_F(BrowserNodeFolder, ListingShowsFoldersAndRegisteredFilesOnly)
{
    nodeTestType();
    file("a.ntst", 1);
    file("b.ntst", 1);
    file("c.ntst", 1);   // both tests refuse
    file(".ha.ntst", 1); // hidden
    file("readme.xyz", 1);
    subFolder("Drums");
    FolderNode node(nullptr, new FNPath(folder.c_str(), FPath::kFolder));
    // Cleared just before the listing, so the counts below cover this one call: a.ntst passes the
    // first test and b.ntst only the second, giving one node from each factory.
    nodeTestFirstMade = nodeTestSecondMade = 0;
    EXPECT_EQ(listNames(node), (std::set<std::string>{"a.ntst", "b.ntst", "Drums/"}));
    EXPECT_EQ(nodeTestFirstMade, 1);
    EXPECT_EQ(nodeTestSecondMade, 1);

    // This file is never written; the node is chosen from the path's name alone. "ab" passes both
    // tests, so the order of registration decides.
    FNPath both((folder + "/ab.ntst").c_str(), FPath::kFile);
    nodeTestFirstMade = nodeTestSecondMade = 0;
    BrowserNode* n = createNodeForPath(nullptr, &both);
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(nodeTestFirstMade, 1); // the first entry whose test passes
    n->release();
    FNPath refused((folder + "/c.ntst").c_str(), FPath::kFile);
    EXPECT_FALSE(isAcceptedFileType(&refused));
    // Asking by file type skips the registered tests: c.ntst still gets a node here, although
    // isAcceptedFileType refuses it.
    n = createNodeForFileType(nullptr, &refused);
    ASSERT_NE(n, nullptr);
    n->decRef();
    // An extension without any registered entry has no test to fail, so it counts as accepted, yet
    // there is no factory to make a node from it.
    FNPath other((folder + "/x.other").c_str(), FPath::kFile);
    EXPECT_TRUE(isAcceptedFileType(&other));
    EXPECT_EQ(createNodeForPath(nullptr, &other), nullptr);
}

TEST_F(BrowserNodeFolder, FileInfoGivesNameAndSizeText)
{
    // The unit changes only above 1024: exactly 1024 stays in bytes, while 1025 / 1024 = 1.0009
    // prints as 1.00 KB. 3 * 1024 * 1024 / 2 is 1572864 bytes, or 1.50 MB.
    struct Case { const char* name; size_t bytes; const char* info; };
    const Case cases[] = {
        {"k.bin", 1024, "k.bin\n1024 Bytes"},
        {"l.bin", 1025, "l.bin\n1.00 KB"},
        {"m.bin", 3 * 1024 * 1024 / 2, "m.bin\n1.50 MB"},
    };
    for (const Case& c : cases) {
        FileNode node(nullptr, new FNPath(file(c.name, c.bytes).c_str(), FPath::kFile), nullptr);
        FTypes::String info;
        ASSERT_TRUE(node.getInfo(info));
        EXPECT_STREQ(info.text(), c.info);
    }
    FolderNode dir(nullptr, new FNPath(folder.c_str(), FPath::kFolder));
    FTypes::String info;
    // A folder has no size text and answers false.
    EXPECT_FALSE(dir.getInfo(info));
    EXPECT_STREQ(dir.getTypeName(), "Folder");
}

TEST(BrowserNode, FoldersSortFirstThenNamesIgnoringCase)
{
    FileNode b(nullptr, new FNPath("/tmp/b.wav", FPath::kFile), nullptr);
    FileNode a(nullptr, new FNPath("/tmp/A.wav", FPath::kFile), nullptr);
    FolderNode z(nullptr, new FNPath("/tmp/zz", FPath::kFolder), nullptr);
    EXPECT_EQ(a.compare(&b), -1);
    EXPECT_EQ(b.compare(&a), 1);
    // By name "zz" would come after "A.wav"; the folder still sorts first, so the kind is compared
    // before the name.
    EXPECT_EQ(z.compare(&a), -1);
    EXPECT_EQ(a.compare(&z), 1);
}

TEST(BrowserNode, SubNodeLevelDecidesWhatItMayHold)
{
    BrowserNode node(nullptr, "n");
    EXPECT_TRUE(node.hasSubNodes(true));
    // At this level the argument matters: the answer is no with true and yes with false.
    node.setSubNodeLevel(BrowserNode::kLevelLeaves);
    EXPECT_FALSE(node.hasSubNodes(true));
    EXPECT_TRUE(node.hasSubNodes(false));
    node.setSubNodeLevel(BrowserNode::kLevelEmpty);
    EXPECT_FALSE(node.hasSubNodes(false));
    // kLevelEmpty and kLevelNever both hold nothing now; they differ in that an empty node may
    // still get sub nodes later.
    EXPECT_TRUE(node.mayHaveSubNodes());
    node.setSubNodeLevel(BrowserNode::kLevelNever);
    EXPECT_FALSE(node.mayHaveSubNodes());
}

TEST(BrowserNode, TheTwoCountsAreIndependentAndEitherDeletes)
{
    // Both counts start at 1. incRef raises only the object count to 2, and addRef raises only the
    // interface count to 2, so the two releases below bring the interface count to 0 and delete
    // the node. It must not be touched after that.
    auto* node = new FileNode(nullptr, new FNPath("/tmp/x.wav", FPath::kFile), nullptr);
    node->incRef();
    EXPECT_EQ(node->addRef(), 2);
    EXPECT_EQ(node->release(), 1);
    EXPECT_EQ(node->getRefCount(), 2);
    EXPECT_EQ(node->release(), 0); // gone, although the object count was 2
}

TEST(BrowserNode, RootFolderIsNamedAfterItsVolumeAndDrivesSkipPseudoSystems)
{
    FolderNode root(nullptr, new FNPath("/", FPath::kFolder));
    // The path "/" has no last part to take a name from, so the node has to find one elsewhere.
    EXPECT_STRNE(root.getName(), "");
    RootNode top(nullptr, "Files");
    CmLinkedList drives;
    drives.ownership = CmContainer::kTakesOver;
    DriveNode::listDrives(&top, drives);
    // Which drives exist depends on the machine, so the loop checks only what holds for any drive
    // and passes when there are none.
    for (int32_t i = 0; i < drives.getCount(); ++i) {
        auto* d = static_cast<DriveNode*>(drives.at(i));
        FNPath* p = static_cast<FNPath*>(d->getPath());
        std::string text = p->getNativePath().text();
        // rfind with position 0 can match only at the start, so this fails just for paths that
        // begin with the text.
        EXPECT_NE(text.rfind("/proc", 0), 0u) << text;
        EXPECT_NE(text.rfind("/sys", 0), 0u) << text;
        EXPECT_EQ(d->getRoot(), &top);
        EXPECT_STREQ(d->getTypeName(), "Drive");
    }
}

// What the browser's operations were asked to do.
struct NodeOpsLog
{
    std::vector<std::string> calls;
    // The container of the last drop, kept by address only and compared for identity; the log
    // doesn't own it.
    CmContainer* dropped = nullptr;
};
// The recording callbacks capture nothing and find their log through this pointer, so it must be
// set whenever they are installed.
NodeOpsLog* nodeOpsLog = nullptr;

// Installs recording operations for one test and takes them out again.
class RecordedNodeOperations
{
public:
    RecordedNodeOperations()
    {
        // Set before the callbacks are installed, so that none can run without a log.
        nodeOpsLog = &log;
        FileNodeOperations ops;
        ops.makeNewFolder = [](BrowserNode* node) {
            nodeOpsLog->calls.push_back(std::string("new ") + node->getName());
            return true;
        };
        ops.renameFile = [](BrowserNode* node) {
            nodeOpsLog->calls.push_back(std::string("rename ") + node->getName());
            return true;
        };
        // Reports only the first pending node as deleted and leaves the third container alone. It
        // reads that node without a check, so pending must not be empty.
        ops.deleteFromDisk = [](CmContainer& pending, CmContainer& deleted, CmContainer&) {
            nodeOpsLog->calls.push_back("delete " + std::to_string(pending.getCount()));
            deleted.add(pending.at(0));
        };
        ops.acceptDrop = [](FolderNode* folder, CmContainer& dragged) {
            nodeOpsLog->calls.push_back(std::string("drop ") + folder->getName());
            nodeOpsLog->dropped = &dragged;
            return true;
        };
        setFileNodeOperations(ops);
    }
    ~RecordedNodeOperations()
    {
        // A default-made set means no operations at all, the state other tests start from. It goes
        // in before the log pointer is cleared.
        setFileNodeOperations(FileNodeOperations());
        nodeOpsLog = nullptr;
    }
    NodeOpsLog log;
};

// Holds modifier keys for one test.
class HeldKeys
{
public:
    explicit HeldKeys(int32_t modifiers) { UInputState::setKeyModifiers(modifiers); }
    // Clears every modifier and doesn't bring back earlier ones, so two of these must not be
    // nested.
    ~HeldKeys() { UInputState::setKeyModifiers(0); }
};

// Turns the node's menu into one comparable string: each command as title, space, tag and a bar,
// each separator as "-|". An empty string means the node added nothing.
std::string menuText(BrowserNode& node)
{
    UContextMenu menu("Browser", nullptr);
    node.addMenuItems(menu);
    std::string text;
    UMenu* m = menu.getMenu();
    for (int32_t i = 0; i < m->countItems(); ++i) {
        UMenuItem* item = m->getItem(i);
        if (item->isSeparator()) {
            text += "-|";
            continue;
        }
        // Commands must be sent to the node that added them, or receiveMessage below would never
        // see them.
        EXPECT_EQ(item->getTarget(), &node) << item->getTitle();
        text += std::string(item->getTitle()) + " " + std::to_string(item->getTag()) + "|";
    }
    return text;
}

// Sends what a chosen menu item would send and returns the node's answer: 1 for handled, 0 for a
// message it doesn't know.
int32_t selectMenuTag(BrowserNode& node, int32_t tag)
{
    FMessage message("MenuSelect");
    message.setInt("Tag", tag);
    return node.receiveMessage(&message);
}

TEST(BrowserNodeMenu, FileNodesOfferFolderOperationsOnNativePathsOnly)
{
    // The paths aren't released here; each goes to the node built from it. The root folder offers
    // no delete or rename, and an archive path gets no commands at all, not even the separator.
    struct Case { FPath* path; const char* menu; };
    const Case cases[] = {
        {new FNPath("/tmp/kick.wav", FPath::kFile), "New Folder 101|Delete from Disk 100|Rename 102|-|"},
        {new FNPath("/tmp/drums", FPath::kFolder), "New Folder 101|Delete from Disk 100|Rename 102|-|"},
        {new FNPath("/", FPath::kFolder), "New Folder 101|-|"},
        {new FUrl("archive://Kit/Drums/kick.wav"), ""},
    };
    for (const Case& c : cases) {
        FileNode node(nullptr, c.path, nullptr);
        EXPECT_EQ(menuText(node), c.menu) << c.menu;
    }
    BrowserNode plain(nullptr, "plain");
    EXPECT_EQ(menuText(plain), "");
    UContextMenu menu("Browser", nullptr);
    EXPECT_FALSE(plain.addInfoMenuItems(menu));
}

TEST(BrowserNodeMenu, CommandsReachTheBrowsersOperations)
{
    RecordedNodeOperations recorded;
    FileNode file(nullptr, new FNPath("/tmp/kick.wav", FPath::kFile), nullptr);
    FolderNode root(nullptr, new FNPath("/", FPath::kFolder), nullptr);
    FileNode inArchive(nullptr, new FUrl("archive://Kit/kick.wav"), nullptr);

    EXPECT_EQ(selectMenuTag(file, FileNode::kTagNewFolder), 1);
    EXPECT_EQ(selectMenuTag(file, FileNode::kTagRename), 1);
    // Handled but not done: the root is never renamed, archive items have no
    // folder of their own.
    EXPECT_EQ(selectMenuTag(root, FileNode::kTagRename), 1);
    EXPECT_EQ(selectMenuTag(inArchive, FileNode::kTagNewFolder), 1);
    // A tag that is none of the node's commands is left unhandled, as is a message of another
    // name.
    EXPECT_EQ(selectMenuTag(file, 7), 0);
    FMessage other("Other");
    EXPECT_EQ(file.receiveMessage(&other), 0);
    // The log keeps only two entries: the root rename and the archive folder command answered 1
    // without reaching an operation.
    EXPECT_EQ(recorded.log.calls, (std::vector<std::string> {"new kick.wav", "rename kick.wav"}));
}

TEST(BrowserNodeMenu, WithoutTheBrowserCommandsDoNothingAndDeletingPassesOn)
{
    FileNode file(nullptr, new FNPath("/tmp/kick.wav", FPath::kFile), nullptr);
    EXPECT_EQ(selectMenuTag(file, FileNode::kTagNewFolder), 1);
    EXPECT_EQ(selectMenuTag(file, FileNode::kTagDelete), 1);
    // These lists keep the default ownership and must not delete their entries, since the node
    // lives on the stack and sits in several of them.
    CmLinkedList pending, deleted, passedOn;
    pending.add(&file);
    // With no delete operation installed, the node goes to the list of those passed on. pending
    // itself stays as it is, which is why the second call can use it again.
    file.deleteNodes(pending, deleted, passedOn);
    EXPECT_EQ(deleted.getCount(), 0);
    EXPECT_EQ(passedOn.getCount(), 1);

    RecordedNodeOperations recorded;
    passedOn.removeAll();
    file.deleteNodes(pending, deleted, passedOn);
    EXPECT_EQ(deleted.getCount(), 1);
    EXPECT_EQ(recorded.log.calls, (std::vector<std::string> {"delete 1"}));
}

TEST(BrowserNodeDrop, FoldersTakeNativeNodesOnlyWhileShiftIsHeld)
{
    FolderNode folder(nullptr, new FNPath("/tmp/drums", FPath::kFolder), nullptr);
    FolderNode inArchive(nullptr, new FUrl("archive://Kit/Drums"), nullptr);
    FileNode file(nullptr, new FNPath("/tmp/kick.wav", FPath::kFile), nullptr);
    FileNode archived(nullptr, new FUrl("archive://Kit/kick.wav"), nullptr);
    BrowserNode pathless(nullptr, "Library");
    CmString notANode("kick");

    // A null drag asks about the folder in general, before anything is known about the payload;
    // without Shift even that is refused.
    EXPECT_FALSE(folder.canAcceptDrop(nullptr));
    EXPECT_FALSE(folder.canAcceptDrop(&file));
    // Held until the end of the test, so every check below runs with Shift down.
    HeldKeys shift(UInputState::kShift);
    EXPECT_TRUE(folder.canAcceptDrop(nullptr));
    EXPECT_FALSE(inArchive.canAcceptDrop(nullptr));
    EXPECT_TRUE(folder.canAcceptDrop(&file));
    EXPECT_FALSE(folder.canAcceptDrop(&archived));
    // A dragged node needs a native path: archive nodes, nodes without a path and objects that are
    // no nodes are refused alike.
    EXPECT_FALSE(folder.canAcceptDrop(&pathless));
    EXPECT_FALSE(folder.canAcceptDrop(&notANode));
    EXPECT_FALSE(file.canAcceptDrop(nullptr));
}

TEST(BrowserNodeDrop, DropsGoToTheBrowserAndAreRefusedWithoutIt)
{
    FolderNode folder(nullptr, new FNPath("/tmp/drums", FPath::kFolder), nullptr);
    CmLinkedList dragged;
    EXPECT_FALSE(folder.acceptDrop(&dragged));
    RecordedNodeOperations recorded;
    EXPECT_TRUE(folder.acceptDrop(&dragged));
    EXPECT_EQ(recorded.log.dropped, &dragged);
    FolderNode inArchive(nullptr, new FUrl("archive://Kit/Drums"), nullptr);
    // The archive folder refuses before the operation is called, so the log below holds only the
    // first folder's drop.
    EXPECT_FALSE(inArchive.acceptDrop(&dragged));
    EXPECT_EQ(recorded.log.calls, (std::vector<std::string> {"drop drums"}));
}

// Shows only nodes whose names begin with the letter it holds.
class NodeTestFilter : public IBrowserNodeFilter
{
public:
    // The letter is fixed at 'a' and case counts. An empty name yields the terminating zero and is
    // refused.
    bool accepts(BrowserNode* node) override { return node->getName()[0] == 'a'; }
};

// A sample node answering its faces as the library and file nodes do.
class NodeTestSample : public FileNode, public ISampleNode
{
public:
    using FileNode::FileNode;
    // The caller gets its own reference, so the count goes up before the pointer is handed out.
    // The cast to ISampleNode matters: that base lies at another address than FileNode, and the
    // caller reads the void pointer back as ISampleNode.
    int32_t queryInterface(const FUID& id, void** object) override
    {
        if (id == ISampleNode::iid) {
            FileNode::addRef();
            *object = static_cast<ISampleNode*>(this);
            return kResultOk;
        }
        return FileNode::queryInterface(id, object);
    }
    // Both bases declare addRef and release. Sending them to FileNode gives the two faces one
    // shared count, so releasing through either can end the object.
    int32_t addRef() override { return FileNode::addRef(); }
    int32_t release() override { return FileNode::release(); }
    bool getSampleInfo(SampleInfo& info) override
    {
        info.channels = 2;
        return true;
    }
    bool playPreview(VstSampler*, float, float, int32_t) override { return false; }
    bool onCellClick(const URect&, int32_t column, int32_t) override { return column == 1; }
};

TEST(BrowserNode, NodesAnswerTheirFacesFilterAndCellClicks)
{
    auto* sample = new NodeTestSample(nullptr, new FNPath("/tmp/a.wav", FPath::kFile), nullptr);
    ISampleNode* face = querySampleNode(sample);
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(sample->getInterfaceRefCount(), 2);
    SampleInfo info;
    // The defaults of a fresh SampleInfo; getSampleInfo then changes only the channel count.
    EXPECT_EQ(info.rootKey, 36);
    EXPECT_EQ(info.sampleRate, 44100.0f);
    EXPECT_TRUE(face->getSampleInfo(info));
    EXPECT_EQ(info.channels, 2);
    face->releaseSample(nullptr);
    // Gives back the reference from querySampleNode, taking the count from 2 to 1; the sample's
    // own last reference goes at the end of the test.
    EXPECT_EQ(face->release(), 1);
    EXPECT_EQ(queryCategoryNode(sample), nullptr);
    EXPECT_EQ(queryProgramItem(sample), nullptr);
    EXPECT_EQ(querySampleNode(nullptr), nullptr);

    NodeTestFilter filter;
    FileNode other(nullptr, new FNPath("/tmp/b.wav", FPath::kFile), nullptr);
    EXPECT_TRUE(sample->acceptFilter(&filter));
    EXPECT_FALSE(other.acceptFilter(&filter));
    // No filter means that every node is shown.
    EXPECT_TRUE(other.acceptFilter(nullptr));

    URect cell;
    EXPECT_FALSE(other.onCellClick(cell, 1, 1));
    EXPECT_TRUE(sample->onCellClick(cell, 1, 1));
    sample->release();
}

} // namespace
