/*
 * Checks the tree of device nodes: how values are addressed, how ids, titles and flags are kept,
 * and how switches and locks spread to children. GainNode supplies a small parameter table, and
 * the lookups by tag, name or path end in the two values it owns. Most tests build a tree by
 * giving each child its parent and also adding it there, then release just the top node. Title
 * substitutions are static state and have to be cleared by the test that adds them.
 */
#include "framework/core/fmessage.h"
#include "player/devices/pdevice.h"
#include "player/devices/pdevicenode.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A node class with two parameters of its own.
class GainNode : public PDeviceNode
{
public:
    // Passes no title, so the node shows its name instead.
    GainNode(const char* name, FNode* parent = nullptr)
        : PDeviceNode(name, nullptr, parent)
    {
        // The id lands in front of those the base class added, so index 0 is the most specific
        // one.
        addClassId(kGainId);
    }
    // Answers every kind of parameter question from one table, which keeps tags, names and titles
    // consistent with each other.
    PParameterAnswer queryParameter(int32_t kind, int32_t indexOrTag, const char* name) override
    {
        // The table is shared by all GainNodes, so each row holds a function that finds the value
        // in the node it is given. A null title falls back to the name, as with "mute".
        static const PParameterRow rows[] = {
            { 7, [](PDeviceNode* n) -> UValue* { return &static_cast<GainNode*>(n)->gain; }, "gain", "Gain", nullptr, 1, 0 },
            { 9, [](PDeviceNode* n) -> UValue* { return &static_cast<GainNode*>(n)->mute; }, "mute", nullptr, nullptr, 0, 1 },
        };
        // The count must match the number of rows above.
        return answerFromRows(rows, 2, kind, indexOrTag, name);
    }

    static constexpr FUID kGainId { 0x11111111, 0x22222222, 0x33333333, 0x44444444 };
    // The rows hand out the addresses of these members, so a found value is valid only as long as
    // its node.
    UValue gain;
    UValue mute;
};

std::string idText(const FUID& id)
{
    // Room for 32 hexadecimal digits and the terminating zero.
    char text[33];
    id.toString(text);
    return text;
}

} // namespace

TEST(DeviceNodes, ValuesAreFoundByTagNameAndAddress)
{
    auto* root = new PDeviceNode("Root");
    // A sibling without the gain id, placed first so that counting all children and counting
    // matching ones give different results.
    auto* plain = new PDeviceNode("Plain", nullptr, root);
    root->addChild(plain);
    auto* first = new GainNode("Gain", root);
    root->addChild(first);
    auto* second = new GainNode("Gain", root);
    root->addChild(second);

    EXPECT_EQ(first->findValue("[Tag:7]"), &first->gain);
    EXPECT_EQ(first->findValue("gain"), &first->gain);
    // A negative tag and a tag that no row has both give null.
    EXPECT_EQ(first->findValue("[Tag:-1]"), nullptr);
    EXPECT_EQ(first->findValue("[Tag:8]"), nullptr);
    EXPECT_TRUE(first->gain.hasOption(1)) << "automatable";
    EXPECT_EQ(first->gain.getTarget(), first);
    EXPECT_EQ(first->countParameters(), 2);
    EXPECT_EQ(first->getParameterTag(1), 9);
    // The valid indices are 0 and 1; one past the end answers -1.
    EXPECT_EQ(first->getParameterTag(2), -1);
    FTypes::String title;
    EXPECT_TRUE(first->getParameterTitle(9, title));
    EXPECT_STREQ(title, "mute");

    const std::string gainId = idText(GainNode::kGainId);
    // Index 0 counts only the children that carry the id.
    EXPECT_EQ(root->findValue(("[" + gainId + ",0][Tag:7]").c_str()), &first->gain);
    // Index 1 is the second child with this id, although it is the third child of root.
    EXPECT_EQ(root->findValue(("[" + gainId + ",1]mute").c_str()), &second->mute);
    EXPECT_EQ(root->findValue(("[" + gainId + ",00001]mute").c_str()), nullptr) << "five digits";
    // An address that stops at a node names no value.
    EXPECT_EQ(root->findValue(("[" + gainId + "]").c_str()), nullptr);
    // Without an index the id may stand for the node the search starts from.
    EXPECT_EQ(first->findValue(("[" + gainId + "]gain").c_str()), &first->gain);

    FTypes::String path;
    // The path has the form that findValue reads, so adding a value name to it gives a full
    // address.
    ASSERT_TRUE(PDeviceNode::getPathToNode(root, second, path));
    EXPECT_EQ(std::string(path.text()), "[" + gainId + ",1]");
    EXPECT_EQ(root->findValue((std::string(path.text()) + "gain").c_str()), &second->gain);
    // Paths lead downwards only: root is not below second.
    EXPECT_FALSE(PDeviceNode::getPathToNode(second, root, path));

    EXPECT_EQ(root->findValue("deviceName")->getTarget(), root);
    EXPECT_EQ(root->findValue("writeEnable")->getTag(), PDeviceNode::kWriteEnableTag);
    // No preset choice was made for this node, so the name finds nothing.
    EXPECT_EQ(root->findValue("preset"), nullptr);
    // The children were handed over with addChild and are not released separately.
    root->release();
}

TEST(DeviceNodes, ANewNodeCarriesTheTwoBaseIdsAndItsOwnInFront)
{
    GainNode node("Gain");
    // The two ids every node starts with, plus the one from GainNode's constructor.
    ASSERT_EQ(node.countClassIds(), 3);
    EXPECT_EQ(idText(*node.getClassId(0)), idText(GainNode::kGainId));
    EXPECT_EQ(idText(*node.getClassId(1)), "AB9705CD467B4D7A946C8860C504F492");
    EXPECT_EQ(idText(*node.getClassId(2)), "CA1729D088FC4857937F78CC37D45B48");
    EXPECT_STREQ(node.getTitle(), "Gain");
    EXPECT_STREQ(node.getClassNameText(), "Gain");
    // With neither name nor title the result is an empty string.
    PDeviceNode untitled;
    EXPECT_STREQ(untitled.getTitle(), "");
}

TEST(DeviceNodes, WriteEnableInsideAUnitWithoutReceiverFallsBack)
{
    auto* unit = new PDeviceNode("Unit");
    unit->setFlags(PDeviceNode::kAutomationUnit);
    auto* inside = new PDeviceNode("Inside", nullptr, unit);
    unit->addChild(inside);
    // The notifying setter makes the node react to the change. Inside an automation unit it looks
    // for a receiver, finds none and sets the value back to off.
    inside->getWriteEnableValue()->setValueNotify(1);
    EXPECT_FALSE(inside->isWriteEnabled()) << "no receiver: switched back";

    // With no automation unit above it, the same change stays.
    auto* outside = new PDeviceNode("Outside");
    outside->getWriteEnableValue()->setValueNotify(1);
    EXPECT_TRUE(outside->isWriteEnabled());

    // Switching from above passes units by when asked to.
    auto* top = new PDeviceNode("Top");
    top->addChild(unit);
    // With true as the second argument the switch stops at the unit, so unit and what lies below
    // it stay off.
    top->setWriteEnable(true, true);
    EXPECT_TRUE(top->isWriteEnabled());
    EXPECT_FALSE(unit->isWriteEnabled());
    // With false it goes through the unit. Unlike the direct change above, inside stays enabled
    // although there is still no receiver.
    top->setWriteEnable(true, false);
    EXPECT_TRUE(inside->isWriteEnabled());
    top->release();
    outside->release();
}

TEST(DeviceNodes, FreezeLockSpreadsOnlyWhenItChanges)
{
    auto* device = new PDevice("Device");
    auto* child = new PDeviceNode("Child", nullptr, device);
    device->addChild(child);
    device->setFreezeLock(true);
    EXPECT_TRUE(child->getFlags() & PDeviceNode::kFreezeLock);
    // Clears the child alone, so that it differs from its device.
    child->setFreezeLock(false);
    // The device is already locked, so this call ends before it reaches the children and the child
    // keeps its own state.
    device->setFreezeLock(true);
    EXPECT_FALSE(child->getFlags() & PDeviceNode::kFreezeLock) << "the same state does nothing";
    EXPECT_EQ(child->getDevice(), device);
    device->release();
}

TEST(DeviceNodes, ChildrenAreFoundByNameThenTitleAndMarksSpread)
{
    auto* root = new PDeviceNode("Root");
    auto* child = new PDeviceNode("node", "Shown Title", root);
    root->addChild(child);
    EXPECT_EQ(root->findChild("node"), child);
    EXPECT_EQ(root->findChild("Shown Title"), child);
    EXPECT_EQ(root->findChild("Other"), nullptr);
    FTypes::String pathTitle;
    // The titles are joined from the root down, while the path text uses the name and leaves the
    // root out.
    child->getPathTitle(pathTitle);
    EXPECT_STREQ(pathTitle, "Root - Shown Title");
    EXPECT_STREQ(child->getPathText(), "node");

    EXPECT_FALSE(root->isMarkedInSubtree());
    // The mark sits on the child, and root reports it because the question covers the whole
    // subtree.
    child->setMark();
    EXPECT_TRUE(root->isMarkedInSubtree());
    root->clearMarks();
    EXPECT_FALSE(root->isMarkedInSubtree());

    // The substitution is applied to the title being set: "Raw" goes in and "Nice" comes out.
    PDeviceNode::addTitleSubstitution("Raw", "Nice");
    child->setTitle("Raw");
    EXPECT_STREQ(child->getTitle(), "Nice");
    // The list is shared by all nodes, so leaving the entry would change titles in other tests.
    PDeviceNode::clearTitleSubstitutions();

    auto* message = new FMessage("Get Value Name");
    // The message names no value, and the node answers -1 instead of 1.
    EXPECT_EQ(root->receiveMessage(message), -1);
    message->release();
    root->release();
}

TEST(DeviceNodes, TheTreeHasARootNamedDeviceRoot)
{
    PDeviceTree tree;
    ASSERT_NE(tree.getRoot(), nullptr);
    EXPECT_STREQ(tree.getRoot()->getName(), "Device Root");
    auto* device = new PDevice("Synth");
    EXPECT_TRUE(tree.addDevice(device));
    // The path starts below the root, so "Device Root" is not part of it.
    EXPECT_EQ(tree.getRoot()->findByPath("Synth", false), device);
    void* face = nullptr;
    // A successful query adds a reference, which d2->release() gives back. The device itself is
    // left to the tree.
    ASSERT_EQ(device->queryInterface(IDevice2::iid, &face), kResultOk);
    auto* d2 = static_cast<IDevice2*>(face);
    EXPECT_STREQ(d2->getTitleText(), "Synth");
    EXPECT_EQ(d2->countSubNodes(), 0);
    d2->release();
}

TEST(DeviceNodes, ValueNamesAndConditionsAreAnsweredForTheGui)
{
    auto* node = new GainNode("Gain");
    auto* message = new FMessage("Get Value Name");
    FString name;
    message->setObject("Value", node->findValue("gain"), 0);
    // Passes a reference to name, and the node writes its answer into it.
    message->setStringRef("String", name);
    EXPECT_EQ(node->receiveMessage(message), 1);
    EXPECT_STREQ(name, "Gain");
    message->release();
    // A null message is accepted and counts as not handled.
    EXPECT_EQ(node->receiveMessage(nullptr), 0);
    EXPECT_FALSE(node->checkCondition("HasPresetValue"));
    IController* controller = node;
    EXPECT_EQ(controller->getObject(), node);
    EXPECT_EQ(controller->findValue("[Tag:9]"), &node->mute);
    EXPECT_TRUE(node->mute.hasOption(2));
    EXPECT_STREQ(node->getParameterTitleText(7), "Gain");
    // An unknown tag gives an empty string, not null.
    EXPECT_STREQ(node->getParameterTitleText(99), "");
    // This comparison succeeds only for a null pointer; an empty string would fail.
    EXPECT_STREQ(node->getStandardParameterName(1025), nullptr);
    node->setFlags(PDeviceNode::kAutomationUnit);
    EXPECT_TRUE(node->isStandardParameter("volume", 1025));
    EXPECT_TRUE(node->isStandardParameter("pan", 1032));
    node->release();
}

TEST(DeviceNodes, AQuietParameterChangeSkipsTheTargetAndValuesBeingEdited)
{
    // Counts the notifications that reach a value's target.
    struct Target : CmObject
    {
        void update(CmObject*, int32_t) override { ++updates; }
        int32_t updates = 0;
    };
    auto* node = new GainNode("Gain");
    Target target;
    node->findValue("gain")->setTarget(&target, 7);
    // The value moves to the top of its range, yet the target hears nothing.
    node->setParameterNormalizedQuietly(7, 1.0f);
    EXPECT_EQ(node->gain.getValue(), 1);
    EXPECT_EQ(target.updates, 0);
    node->gain.setEditing(true);
    node->setParameterNormalizedQuietly(7, 0.0f);
    EXPECT_EQ(node->gain.getValue(), 1) << "the user is editing it";
    node->gain.setEditing(false);
    node->gain.setEnabled(false);
    node->setParameterNormalizedQuietly(7, 0.0f);
    EXPECT_EQ(node->gain.getValue(), 1) << "disabled";
    // The target lives on the stack, so the value is detached from it before the node is released.
    node->gain.setTarget(nullptr, 7);
    node->release();
}
