/*
 * Checks the node tree: naming among siblings, paths, ownership, traversal, the attribute form,
 * binary node IDs and lookup by translated name. A parent takes over the creator's reference when
 * a child is added and hands it back when the child is removed, so the tests release a node only
 * after removing it or after taking a reference of their own. Names are made unique against the
 * siblings both on construction with a parent and on adding, while loading from attributes skips
 * that step and needs a separate pass.
 */
#include "framework/base/cmarray.h"
#include "framework/xml/fattributes.h"
#include "framework/core/ulanguage.h"
#include "framework/gui/draw/utranslator.h"
#include "player/devices/fnode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Makes a child and hands it to the parent, as the device code does.
FNode* addNamed(FNode& parent, const char* name)
{
    // The parent now owns the new node's first reference, so the returned pointer is borrowed and
    // lasts only as long as the parent keeps the child.
    auto* node = new FNode(name, &parent);
    EXPECT_TRUE(parent.addChild(node));
    return node;
}

std::vector<std::string> childNames(const FNode& node)
{
    std::vector<std::string> names;
    for (int32_t i = 0; i < node.countChildren(); ++i)
        names.push_back(node.getChild(i)->getName().text());
    return names;
}

} // namespace

TEST(NodeTree, SiblingNamesAreMadeUniqueAndAFreedNumberIsTakenAgain)
{
    FNode parent("Device");
    addNamed(parent, "Out");
    FNode* second = addNamed(parent, "Out");
    addNamed(parent, "Out");
    EXPECT_EQ(childNames(parent), (std::vector<std::string> { "Out", "Out 2", "Out 3" }));

    // Removing the second node frees the number 2. The next node named Out takes it but goes to
    // the end of the list, which gives Out, Out 3, Out 2.
    ASSERT_TRUE(parent.removeChild(second));
    EXPECT_EQ(second->getParent(), nullptr);
    // removeChild left the parent's reference to the caller, so the node must be released here.
    second->release();
    addNamed(parent, "Out");
    EXPECT_EQ(childNames(parent), (std::vector<std::string> { "Out", "Out 3", "Out 2" }));
}

TEST(NodeTree, ANodeMadeWithAParentSeesItsSiblingsBeforeItIsAdded)
{
    FNode parent;
    addNamed(parent, "In");
    auto* node = new FNode("In", &parent);
    // The constructor already compares with the parent's children, although the node is not yet
    // one of them.
    EXPECT_STREQ(node->getName(), "In 2");
    // Renaming it to a free name before adding keeps that name.
    node->setName("Other");
    ASSERT_TRUE(parent.addChild(node));
    EXPECT_STREQ(node->getName(), "Other");
    // Adding it again leaves one entry.
    EXPECT_TRUE(parent.addChild(node));
    EXPECT_EQ(parent.countChildren(), 2);
}

TEST(NodeTree, EmptyNamesFollowTheParentRule)
{
    FNode lone("Kept");
    // Without a parent, an empty or null name is ignored and the old one stays. A child with a
    // parent accepts the empty name, as shown below.
    lone.setName("");
    EXPECT_STREQ(lone.getName(), "Kept");
    lone.setName(nullptr);
    EXPECT_STREQ(lone.getName(), "Kept");

    FNode parent;
    FNode* child = addNamed(parent, "A");
    addNamed(parent, "B");
    child->setName("");
    EXPECT_STREQ(child->getName(), "");
}

TEST(NodeTree, PathsJoinTheNamesBelowTheRootWithBackslashes)
{
    FNode root("Root");
    FNode* a = addNamed(root, "A");
    FNode* b = addNamed(*a, "B");
    FTypes::String path;
    // The root's own name is left out, so its path is empty. With an ancestor given, as in the
    // last call, the path starts below that node.
    EXPECT_TRUE(root.getPath(path, nullptr));
    EXPECT_STREQ(path, "");
    a->getPath(path, nullptr);
    EXPECT_STREQ(path, "A");
    b->getPath(path, nullptr);
    EXPECT_STREQ(path, "A\\B");
    b->getPath(path, a);
    EXPECT_STREQ(path, "B");

    EXPECT_EQ(root.findByPath("A\\B", false), b);
    // The trailing backslash leaves an empty last part, which matches no child.
    EXPECT_EQ(root.findByPath("A\\", false), nullptr);
    // The second argument decides what an empty path means: true gives the starting node itself,
    // false gives null.
    EXPECT_EQ(root.findByPath("", true), &root);
    EXPECT_EQ(root.findByPath("", false), nullptr);
    EXPECT_EQ(root.findByPath("A\\C", false), nullptr);
    // A name with a backslash cannot be reached through a path.
    FNode* odd = addNamed(root, "X\\Y");
    // The path is split at the backslash into X and Y, and there is no child X. findChild compares
    // the whole name and does find the node.
    EXPECT_EQ(root.findByPath("X\\Y", false), nullptr);
    EXPECT_EQ(root.findChild("X\\Y"), odd);
    EXPECT_TRUE(root.isAncestorOf(b));
    EXPECT_FALSE(b->isAncestorOf(&root));
}

TEST(NodeTree, RemovingANodeThatIsNoChildChangesNothing)
{
    FNode first, second;
    FNode* child = addNamed(first, "C");
    EXPECT_FALSE(second.removeChild(child));
    // A refused removal must not clear the parent pointer, since the node still belongs to the
    // other parent.
    EXPECT_EQ(child->getParent(), &first);
    EXPECT_FALSE(second.removeChild(nullptr));
    EXPECT_EQ(first.indexOfChild(child), 0);
    EXPECT_EQ(second.indexOfChild(child), -1);
}

TEST(NodeTree, LeavesCountAndTheTreeReleasesItsChildren)
{
    auto* root = new FNode;
    FNode* a = addNamed(*root, "A");
    addNamed(*a, "A1");
    addNamed(*a, "A2");
    FNode* b = addNamed(*root, "B");
    // Only nodes without children count: A1, A2 and B. Once A has lost its children it counts as a
    // leaf itself, hence 1 further down.
    EXPECT_EQ(root->countLeaves(), 3);
    // The extra references keep both nodes alive after the root is gone.
    b->incRef();
    a->incRef();
    a->removeAllChildren();
    EXPECT_EQ(a->countChildren(), 0);
    EXPECT_EQ(a->countLeaves(), 1);
    root->release();
    // The root let go of its references; ours remain.
    EXPECT_EQ(b->getRefCount(), 1);
    // The dying root also clears the parent pointer of its child, so a node that outlives it does
    // not point at freed memory.
    EXPECT_EQ(b->getParent(), nullptr);
    a->release();
    b->release();
}

TEST(NodeTree, CollectNodesPutsDescendantsBeforeTheirParent)
{
    FNode root("R");
    FNode* a = addNamed(root, "A");
    addNamed(*a, "A1");
    addNamed(root, "B");
    CmArray all(0, 10);
    // The starting node comes first. Below it children precede their parent, so A1 stands before
    // A.
    root.collectNodes(all, true, true);
    std::vector<std::string> names;
    for (int32_t i = 0; i < all.getCount(); ++i)
        names.push_back(static_cast<FNode*>(all.at(i))->getName().text());
    EXPECT_EQ(names, (std::vector<std::string> { "R", "A1", "A", "B" }));
}

TEST(NodeTree, TheArchiveFormKeepsNamesAndChildren)
{
    FNode root("Root");
    FNode* a = addNamed(root, "A");
    addNamed(*a, "Leaf");
    addNamed(root, "B");
    auto* list = new FAttributes;
    ASSERT_TRUE(root.storeAttributes(*list));

    auto* back = new FNode;
    ASSERT_TRUE(back->loadAttributes(*list));
    EXPECT_STREQ(back->getName(), "Root");
    EXPECT_EQ(childNames(*back), (std::vector<std::string> { "A", "B" }));
    ASSERT_EQ(back->getChild(0)->countChildren(), 1);
    // Loading creates the children anew and also sets their parent pointers.
    EXPECT_EQ(back->getChild(0)->getParent(), back);
    list->release();
    back->release();
}

TEST(NodeTree, NamesLoadedAsTheyStandAreMadeUniqueAfterwards)
{
    FNode parent;
    addNamed(parent, "Out");
    FNode* other = addNamed(parent, "In");
    auto* list = new FAttributes;
    list->setString("IDString", "Out", true);
    // Loading takes the name as it is, without comparing siblings, so two children are called Out
    // until the next call.
    other->loadAttributes(*list);
    list->release();
    EXPECT_EQ(childNames(parent), (std::vector<std::string> { "Out", "Out" }));
    // False means that a name had to be changed. The second call finds nothing to do and returns
    // true.
    EXPECT_FALSE(parent.makeChildNamesUnique());
    EXPECT_EQ(childNames(parent), (std::vector<std::string> { "Out", "Out 2" }));
    EXPECT_TRUE(parent.makeChildNamesUnique());
}

TEST(NodeIdentity, AnIdReadsBackInEitherByteOrder)
{
    for (int16_t swap : { int16_t(1), int16_t(0) }) {
        SCOPED_TRACE(swap);
        FNodeID id;
        id.setByteSwap(swap);
        ASSERT_TRUE(id.appendName("Devices"));
        ASSERT_TRUE(id.appendName("MIDI"));
        ASSERT_TRUE(id.appendName("Port 1"));
        // A reader that starts in the other order finds its way.
        id.setByteSwap(swap ? 0 : 1);
        FTypes::String path;
        EXPECT_TRUE(id.readPath(path, true));
        EXPECT_STREQ(path, "Devices\\MIDI\\Port 1");
        FTypes::String rest("Base");
        // With false the first name, Devices, is skipped and the others are appended to the text
        // already there.
        EXPECT_TRUE(id.readPath(rest, false));
        EXPECT_STREQ(rest, "Base\\MIDI\\Port 1");

        FNodeID copy(id);
        EXPECT_TRUE(copy.isSameID(id));
        EXPECT_EQ(copy.getByteSwap(), id.getByteSwap());
    }
    FNodeID fresh;
    EXPECT_EQ(fresh.getByteSwap(), 1);
    EXPECT_TRUE(fresh.isSameID(FNodeID()));

    FNodeID wrong;
    // Data that does not begin with a name written by appendName makes readPath fail.
    wrong.writeInt32(0x12345678);
    FTypes::String path;
    EXPECT_FALSE(wrong.readPath(path, true));
}

TEST(NodeTree, AChildIsFoundByTheTextItsNameTranslatesTo)
{
    LanguageSupport::setLanguage(1);
    UTranslator translator;
    const std::string dictionary = "<StringTable><String Key=\"Outputs\"><de>Sorties</de></String></StringTable>";
    ASSERT_TRUE(translator.parseText(dictionary.data(), int32_t(dictionary.size()), false));
    ASSERT_STREQ(translator.translate("Outputs"), "Sorties");
    UTranslator* saved = gTranslator;
    // The global pointer refers to a local object until it is put back, so the checks in between
    // must not leave the function early.
    gTranslator = &translator;
    FNode parent;
    FNode* outputs = addNamed(parent, "Outputs");
    EXPECT_EQ(parent.findChild("Sorties"), outputs);
    // The exact search compares only the stored name, Outputs, and ignores the translation.
    EXPECT_EQ(parent.findChildExact("Sorties"), nullptr);
    EXPECT_EQ(parent.findChild("Entrées"), nullptr);
    gTranslator = saved;
    LanguageSupport::reset();
}
