/*
 * Checks how a folder is listed, how a path becomes a node, and the info text, sort order,
 * sub-node levels, reference counts and drive list of nodes. Tests that need real files use a
 * fixture that makes a temporary folder, notes what it creates there and removes it afterwards.
 * The listing test registers a file type with two factories that count their calls, which tells
 * which of them made a node. That registration outlasts the test, so the counters are set to zero
 * before each measured step.
 */
#include "sampler/editor/controllers/browsernode.h"

#include "framework/base/cmlinkedlist.h"
#include "framework/files/ffiletype.h"
#include "framework/files/fnpath.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A folder of small files the test writes and removes.
class BrowserNodeFolder : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // mkdtemp() writes the final name over the X's, so this has to be a writable array and not
        // a pointer to a literal.
        char name[] = "/tmp/browsernode_XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        folder = name;
    }
    void TearDown() override
    {
        // Goes backwards so that a file made inside a sub-folder is removed before the folder,
        // which can only be removed when empty.
        for (auto it = made.rbegin(); it != made.rend(); ++it)
            remove(it->c_str());
        rmdir(folder.c_str());
    }
    // Writes exactly the given number of bytes, as the size text is checked against it.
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
    // Returns the names with a "/" after folders. The set drops order and duplicates, so a node
    // made twice shows up in the factory counters instead. The list takes over the nodes, so
    // nothing here releases them and no node pointer is handed out.
    std::set<std::string> listNames(FolderNode& node)
    {
        CmLinkedList out;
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
    std::vector<std::string> made;
};

// Node factories of the test's own file types.
int nodeTestFirstMade = 0;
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
// The extension "ntst" has neither an a nor a b, so the part before it decides: "a.ntst" passes
// this test, "b.ntst" the next one, "ab.ntst" both and "c.ntst" none.
bool nodeTestAcceptsA(FPath* path)
{
    return std::string(path->getName()).find('a') != std::string::npos;
}
bool nodeTestAcceptsB(FPath* path)
{
    return std::string(path->getName()).find('b') != std::string::npos;
}

FFileType& nodeTestType()
{
    static FFileType type("Node Test File", nullptr, "ntst", "ntst");
    // The static's initialiser runs once however often the function is called, so the entries are
    // not registered twice. Their order matters: the listing test expects the first one to win
    // when both accept a name.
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
    nodeTestFirstMade = nodeTestSecondMade = 0;
    EXPECT_EQ(listNames(node), (std::set<std::string>{"a.ntst", "b.ntst", "Drums/"}));
    // One call each shows that no node was made on trial and thrown away.
    EXPECT_EQ(nodeTestFirstMade, 1);
    EXPECT_EQ(nodeTestSecondMade, 1);

    // No such file is written; the name alone has to be enough to pick the factory.
    FNPath both((folder + "/ab.ntst").c_str(), FPath::kFile);
    nodeTestFirstMade = nodeTestSecondMade = 0;
    BrowserNode* n = createNodeForPath(nullptr, &both);
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(nodeTestFirstMade, 1); // the first entry whose test passes
    n->release();
    FNPath refused((folder + "/c.ntst").c_str(), FPath::kFile);
    EXPECT_FALSE(isAcceptedFileType(&refused));
    // A path that both tests refuse still gets a node here, so this call cannot be used as a check
    // of the type.
    n = createNodeForFileType(nullptr, &refused);
    ASSERT_NE(n, nullptr);
    n->decRef();
    FNPath other((folder + "/x.other").c_str(), FPath::kFile);
    // An extension that is not registered counts as accepted and yet gets no node, so acceptance
    // alone does not promise one.
    EXPECT_TRUE(isAcceptedFileType(&other));
    EXPECT_EQ(createNodeForPath(nullptr, &other), nullptr);
}

TEST_F(BrowserNodeFolder, FileInfoGivesNameAndSizeText)
{
    struct Case { const char* name; size_t bytes; const char* info; };
    // 1024 bytes still read as bytes, and the next size up changes the unit: 1025 / 1024 rounds to
    // 1.00 KB. The last case is 1572864 bytes, one and a half times 1024 * 1024.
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
    // "zz" comes after "A.wav" by name, so the kind must be compared before the name.
    EXPECT_EQ(z.compare(&a), -1);
    EXPECT_EQ(a.compare(&z), 1);
}

TEST(BrowserNode, SubNodeLevelDecidesWhatItMayHold)
{
    // A new node says yes to hasSubNodes(true). kLevelLeaves turns that into no but keeps the yes
    // for false; kLevelEmpty ends that one too, while mayHaveSubNodes() still holds until
    // kLevelNever is set.
    BrowserNode node(nullptr, "n");
    EXPECT_TRUE(node.hasSubNodes(true));
    node.setSubNodeLevel(BrowserNode::kLevelLeaves);
    EXPECT_FALSE(node.hasSubNodes(true));
    EXPECT_TRUE(node.hasSubNodes(false));
    node.setSubNodeLevel(BrowserNode::kLevelEmpty);
    EXPECT_FALSE(node.hasSubNodes(false));
    EXPECT_TRUE(node.mayHaveSubNodes());
    node.setSubNodeLevel(BrowserNode::kLevelNever);
    EXPECT_FALSE(node.mayHaveSubNodes());
}

TEST(BrowserNode, TheTwoCountsAreIndependentAndEitherDeletes)
{
    auto* node = new FileNode(nullptr, new FNPath("/tmp/x.wav", FPath::kFile), nullptr);
    // Both counts start at 1. incRef() takes the object count to 2 and addRef() the other one to
    // 2; two calls of release() bring the latter to 0 and delete the node, which must not be
    // touched after that.
    node->incRef();
    EXPECT_EQ(node->addRef(), 2);
    EXPECT_EQ(node->release(), 1);
    EXPECT_EQ(node->getRefCount(), 2);
    EXPECT_EQ(node->release(), 0); // gone, although the object count was 2
}

TEST(BrowserNode, RootFolderIsNamedAfterItsVolumeAndDrivesSkipPseudoSystems)
{
    FolderNode root(nullptr, new FNPath("/", FPath::kFolder));
    // The path "/" has no last part to serve as a name, so the node has to get one elsewhere.
    EXPECT_STRNE(root.getName(), "");
    RootNode top(nullptr, "Files");
    CmLinkedList drives;
    drives.ownership = CmContainer::kTakesOver;
    DriveNode::listDrives(&top, drives);
    // The drives depend on the machine, so the loop checks rules for whatever is found and passes
    // on an empty list.
    for (int32_t i = 0; i < drives.getCount(); ++i) {
        auto* d = static_cast<DriveNode*>(drives.at(i));
        FNPath* p = static_cast<FNPath*>(d->getPath());
        std::string text = p->getNativePath().text();
        // rfind() with position 0 can match at the very start only, which makes this a test for a
        // prefix.
        EXPECT_NE(text.rfind("/proc", 0), 0u) << text;
        EXPECT_NE(text.rfind("/sys", 0), 0u) << text;
        EXPECT_EQ(d->getRoot(), &top);
        EXPECT_STREQ(d->getTypeName(), "Drive");
    }
}

} // namespace
