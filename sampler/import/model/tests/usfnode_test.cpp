/*
 * Tests the linked tree below programs and folders: parent, sibling and first-child links, the
 * leaf walk, deletion, and the string class used beside it. A node owns its children, and deleting
 * a linked node takes it out of its chain, while an unlinked one belongs to whoever holds it.
 * Appending has to find the end of the chain without walking it, so several tests change the chain
 * in other ways first and then check where the next child lands.
 */
#include "sampler/import/model/usfbank.h"
#include "sampler/import/model/usfnode.h"
#include "sampler/import/model/usfprog.h"
#include "sampler/import/model/usfsamp.h"
#include "sampler/import/model/usfstring.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// The parent takes ownership, so callers keep the result only as a plain pointer and do not delete
// it unless a test wants the node gone.
UsfNode* usfNodeTestChild(UsfNode& parent, const char* name)
{
    auto* node = new UsfNode;
    node->setName(name);
    parent.appendChild(node);
    return node;
}

std::vector<std::string> usfNodeTestLeaves(const UsfNode& start)
{
    std::vector<std::string> names;
    // Each leaf is handed back to the same start node, which bounds the walk. A nameless leaf
    // becomes an empty text, because std::string cannot be built from null.
    for (UsfNode* leaf = start.nextLeaf(nullptr); leaf != nullptr; leaf = start.nextLeaf(leaf))
        names.push_back(leaf->getName() != nullptr ? leaf->getName() : "");
    return names;
}

} // namespace

TEST(UsfNode, EmptyNameLeavesTheNodeNameless)
{
    UsfNode node;
    node.setName("Piano");
    EXPECT_TRUE(node.nameEquals("Piano"));
    EXPECT_FALSE(node.nameEquals("piano"));
    EXPECT_FALSE(node.nameEquals("Pian"));
    node.setName("");
    EXPECT_EQ(node.getName(), nullptr);
    // A nameless node equals no name, not even the empty one.
    EXPECT_FALSE(node.nameEquals(""));
    // Filled beforehand, so a missing terminator would show in the comparison below.
    char buffer[8] = "xxxxxxx";
    EXPECT_EQ(node.copyName(buffer, 7), 0);
    EXPECT_STREQ(buffer, "");
}

TEST(UsfNode, CopyNameCutsAtTheGivenLength)
{
    UsfNode node;
    node.setName("Strings");
    // The length passed to copyName leaves out the terminator, so 4 characters need 5 bytes.
    char buffer[5];
    EXPECT_EQ(node.copyName(buffer, 4), 4);
    EXPECT_STREQ(buffer, "Stri");
}

TEST(UsfNode, LinksStayConsistentThroughInsertAndUnlink)
{
    UsfNode root;
    UsfNode* a = usfNodeTestChild(root, "a");
    UsfNode* b = usfNodeTestChild(root, "b");
    auto* first = new UsfNode;
    first->setName("first");
    root.insertFirstChild(first);
    auto* afterA = new UsfNode;
    afterA->setName("afterA");
    a->insertAfter(afterA);

    // The chain is now first, a, afterA, b; an index equal to the count answers null.
    EXPECT_EQ(root.getChildCount(), 4);
    EXPECT_EQ(root.getChild(0), first);
    EXPECT_EQ(root.getChild(2), afterA);
    EXPECT_EQ(root.getChild(4), nullptr);
    EXPECT_EQ(root.findChild("b"), b);
    EXPECT_EQ(root.findChild("c"), nullptr);
    EXPECT_EQ(afterA->getParent(), &root);
    EXPECT_EQ(afterA->getPrev(), a);
    EXPECT_EQ(b->getPrev(), afterA);
    EXPECT_EQ(b->getIndex(), 3);
    EXPECT_EQ(first->getIndex(), 0);

    first->unlink();
    EXPECT_EQ(root.getFirstChild(), a);
    EXPECT_EQ(a->getPrev(), nullptr);
    // unlink clears the sibling links but leaves the parent pointer, so a non-null parent does not
    // prove that the node is still in the parent's chain.
    EXPECT_EQ(first->getParent(), &root);
    EXPECT_EQ(first->getNext(), nullptr);
    delete first;
    EXPECT_EQ(root.getChildCount(), 3);

    // Deleted while still linked: the neighbours a and b must be joined again.
    delete afterA;
    EXPECT_EQ(a->getNext(), b);
    EXPECT_EQ(b->getPrev(), a);
}

TEST(UsfNode, NextLeafVisitsEveryLeafOnceAtMixedDepths)
{
    UsfNode root;
    UsfNode* g1 = usfNodeTestChild(root, "g1");
    usfNodeTestChild(*g1, "l1");
    UsfNode* g2 = usfNodeTestChild(*g1, "g2");
    UsfNode* g3 = usfNodeTestChild(*g2, "g3");
    usfNodeTestChild(*g3, "deep");
    usfNodeTestChild(*g2, "l2");
    usfNodeTestChild(root, "top");
    UsfNode* g4 = usfNodeTestChild(root, "g4");
    usfNodeTestChild(*g4, "l3");

    // After "deep" the walk climbs one level to reach l2, after l2 two levels to reach "top". The
    // groups g1 to g4 have children and are not answered themselves.
    EXPECT_EQ(usfNodeTestLeaves(root), (std::vector<std::string> { "l1", "deep", "l2", "top", "l3" }));
    // Below an inner node the walk stays inside it.
    EXPECT_EQ(usfNodeTestLeaves(*g2), (std::vector<std::string> { "deep", "l2" }));

    UsfNode single;
    single.setName("alone");
    // A node without children is its own only leaf, so callers must expect the start node itself.
    EXPECT_EQ(single.nextLeaf(nullptr), &single);
    EXPECT_EQ(single.nextLeaf(&single), nullptr);
}

TEST(UsfNode, DeletesAVeryDeepTreeWithoutRecursion)
{
    // Deep enough to overflow the stack if deletion recursed.
    constexpr int depth = 300000;
    auto* top = new UsfNode;
    UsfNode* current = top;
    for (int i = 0; i < depth; ++i) {
        auto* child = new UsfNode;
        current->appendChild(child);
        // The side leaf comes after the child, so the walk first goes down the whole chain and
        // then climbs up to 1000 levels from one side leaf to the next.
        if (i % 1000 == 0)
            usfNodeTestChild(*current, "side");
        current = child;
    }
    int leaves = 0;
    for (UsfNode* leaf = top->nextLeaf(nullptr); leaf != nullptr; leaf = top->nextLeaf(leaf))
        ++leaves;
    // Side leaves hang at i = 0, 1000, up to 299000, which makes 300; the end of the chain is one
    // more.
    EXPECT_EQ(leaves, depth / 1000 + 1);
    delete top;
}

TEST(UsfNode, ProgramAndSampleNamesNeverNameAnotherPlace)
{
    struct Case
    {
        const char* given;
        const char* stored;
    };
    // A slash always becomes an underscore, but dots are replaced only when they are the whole
    // name. "../x" becomes ".._x", which no longer names a parent directory, so its dots stay.
    const Case cases[] = {
        { "Piano/Soft", "Piano_Soft" }, { ".", "_" },         { "..", "__" },       { "../x", ".._x" },
        { "...", "..." },               { ".hidden", ".hidden" }, { "/", "_" },
    };
    for (const Case& c : cases) {
        UsfProg program;
        program.setName(c.given);
        EXPECT_STREQ(program.getName(), c.stored) << c.given;
        UsfSamp sample;
        sample.setName(c.given);
        EXPECT_STREQ(sample.getName(), c.stored) << c.given;
    }
    // Folder names are paths and stay as given.
    UsfFolder folder;
    folder.setName("Disk/Volume 1/");
    EXPECT_STREQ(folder.getName(), "Disk/Volume 1/");
}

TEST(UsfTree, TopLevelNodesHangOnTheRootWithoutParent)
{
    UsfTree tree;
    auto* a = new UsfNode;
    auto* b = new UsfNode;
    tree.append(a);
    tree.append(b);
    EXPECT_EQ(tree.count(), 2);
    EXPECT_EQ(tree.at(0), a);
    EXPECT_EQ(tree.at(1), b);
    EXPECT_EQ(tree.at(2), nullptr);
    EXPECT_EQ(a->getParent(), nullptr);
    // Top-level nodes answer null as parent, yet the first one has a previous node, unlike the
    // first child of a node. Code that looks for the start of a chain by a null previous link must
    // allow for this.
    EXPECT_NE(a->getPrev(), nullptr);
    EXPECT_EQ(b->getPrev(), a);
    // The index must not count that extra node in front.
    EXPECT_EQ(a->getIndex(), 0);
    EXPECT_EQ(b->getIndex(), 1);
    delete a;
    EXPECT_EQ(tree.count(), 1);
    // With the first node deleted, b has to move up to the front.
    EXPECT_EQ(tree.at(0), b);
    tree.clear();
    EXPECT_EQ(tree.count(), 0);
}

TEST(UsfNode, AppendingFollowsNoSiblingLinks)
{
    // 64,000 groups once cost 2 billion link steps.
    constexpr int count = 64000;
    // The counter is shared by all nodes and keeps the steps of earlier tests, so only differences
    // are compared.
    const uint64_t before = UsfNode::tailSearchSteps();
    UsfNode root;
    for (int i = 0; i < count; ++i)
        root.appendChild(new UsfNode);
    UsfTree tree;
    for (int i = 0; i < count; ++i)
        tree.append(new UsfNode);
    EXPECT_EQ(UsfNode::tailSearchSteps() - before, 0u);
    EXPECT_EQ(root.getChildCount(), count);
    EXPECT_EQ(tree.count(), count);
    EXPECT_EQ(root.getChild(count - 1)->getNext(), nullptr);
    EXPECT_EQ(root.getChild(count - 1)->getPrev(), root.getChild(count - 2));
    EXPECT_EQ(tree.at(count - 1)->getPrev(), tree.at(count - 2));
    // Emptying from the front walks nothing either.
    tree.clear();
    EXPECT_EQ(UsfNode::tailSearchSteps() - before, 0u);
}

TEST(UsfNode, AppendingLinksAfterTheRealLastChildWhateverCameBefore)
{
    // Each way of changing the chain, then an append: the new child must
    // follow the chain's real end.
    struct Case
    {
        const char* what;
        // Each change must alter kids in the same way as the chain, since kids is the expected
        // order that the loop below compares with.
        void (*change)(UsfNode& root, std::vector<UsfNode*>& kids);
    };
    const Case cases[] = {
        { "nothing", [](UsfNode&, std::vector<UsfNode*>&) {} },
        { "insert after the last",
            [](UsfNode&, std::vector<UsfNode*>& kids) {
                auto* n = new UsfNode;
                kids.back()->insertAfter(n);
                kids.push_back(n);
            } },
        { "insert after the first",
            [](UsfNode&, std::vector<UsfNode*>& kids) {
                auto* n = new UsfNode;
                kids.front()->insertAfter(n);
                // Second place, the same spot the node takes in the chain.
                kids.insert(kids.begin() + 1, n);
            } },
        { "unlink the last",
            [](UsfNode&, std::vector<UsfNode*>& kids) {
                // After unlink the root no longer owns the node, so it is deleted here.
                kids.back()->unlink();
                delete kids.back();
                kids.pop_back();
            } },
        { "delete the last",
            [](UsfNode&, std::vector<UsfNode*>& kids) {
                delete kids.back();
                kids.pop_back();
            } },
        { "delete all",
            [](UsfNode&, std::vector<UsfNode*>& kids) {
                // Each delete takes the node out of the root's chain, so the root ends up without
                // children.
                for (UsfNode* k : kids)
                    delete k;
                kids.clear();
            } },
        { "insert first into an empty node",
            [](UsfNode& root, std::vector<UsfNode*>& kids) {
                for (UsfNode* k : kids)
                    delete k;
                kids.clear();
                auto* n = new UsfNode;
                root.insertFirstChild(n);
                kids.push_back(n);
            } },
        { "raw links: the chain cut after the first",
            [](UsfNode& root, std::vector<UsfNode*>& kids) {
                // Here the links are set by hand: the others are deleted while the root lists no
                // child, then the first is put back alone. A remembered last child would now be a
                // deleted node, so the append must find the first as the end.
                UsfNode* first = root.getFirstChild();
                root.setFirstChild(nullptr);
                for (size_t i = 1; i < kids.size(); ++i)
                    delete kids[i];
                first->setNext(nullptr);
                root.setFirstChild(first);
                kids.resize(1);
            } },
    };
    for (const Case& c : cases) {
        UsfNode root;
        std::vector<UsfNode*> kids;
        for (int i = 0; i < 3; ++i) {
            kids.push_back(new UsfNode);
            root.appendChild(kids.back());
        }
        c.change(root, kids);
        auto* added = new UsfNode;
        root.appendChild(added);
        kids.push_back(added);
        // Stops the test on a wrong count, as comparing the nodes one by one would then tell
        // little.
        ASSERT_EQ(root.getChildCount(), int32_t(kids.size())) << c.what;
        for (size_t i = 0; i < kids.size(); ++i) {
            EXPECT_EQ(root.getChild(int32_t(i)), kids[i]) << c.what << " " << i;
            // Comparing the previous links as well catches a child reachable from the front but
            // tied to the wrong neighbour.
            EXPECT_EQ(kids[i]->getPrev(), i == 0 ? nullptr : kids[i - 1]) << c.what << " " << i;
        }
    }

    // The tree's last node deleted, or all of them, and appending again.
    UsfTree tree;
    auto* a = new UsfNode;
    auto* b = new UsfNode;
    tree.append(a);
    tree.append(b);
    // b was the tree's last node, so c must be linked after a and not after the deleted one.
    delete b;
    auto* c = new UsfNode;
    tree.append(c);
    EXPECT_EQ(tree.count(), 2);
    EXPECT_EQ(c->getPrev(), a);
    tree.clear();
    auto* d = new UsfNode;
    tree.append(d);
    EXPECT_EQ(tree.count(), 1);
    EXPECT_EQ(tree.at(0), d);
}

TEST(UsfString, GrowsKeepingItsContent)
{
    UsfString empty(0);
    // Capacity 0 allocates nothing and the data is null until something is added, so callers
    // cannot treat it as a text yet.
    EXPECT_EQ(empty.getData(), nullptr);
    EXPECT_EQ(empty.length(), 0);
    empty.appendChar('x');
    EXPECT_STREQ(empty.getData(), "x");

    UsfString text("abc");
    // The capacity includes the terminator: 3 characters need 4, and 6 need 7. The shorter text
    // assigned later keeps the larger buffer.
    EXPECT_EQ(text.getCapacity(), 4);
    text.append("def");
    EXPECT_STREQ(text.getData(), "abcdef");
    EXPECT_EQ(text.getCapacity(), 7);
    text.assign("xy");
    EXPECT_EQ(text.getCapacity(), 7);
    EXPECT_STREQ(text.getData(), "xy");
    // The source is the string's own buffer. The first copied character overwrites the terminator
    // that ends the source, so the length has to be taken before copying. Capacity 7 holds the
    // result, so this runs in place.
    text.append(text.getData());
    EXPECT_STREQ(text.getData(), "xyxy");

    // A size given as a number starts an empty text, and eight characters must fit along with
    // their terminator.
    UsfString sized(8);
    EXPECT_EQ(sized.length(), 0);
    sized.append("12345678");
    EXPECT_STREQ(sized.getData(), "12345678");
    EXPECT_EQ(sized.length(), 8);
}
