/*
 * Checks that device nodes keep their state through attributes, binary records and snapshots, and
 * that a collector reports value changes to an automation receiver. LevelNode provides two ranged
 * values and, on request, a preset bank. The fixture installs a factory that makes a plain integer
 * value serve as the preset choice. Each test changes a node, stores it, and then restores into
 * another node or the same one. The factory is static, so it is removed after every test.
 */
#include "framework/base/cmcontainer.h"
#include "framework/files/farchive.h"
#include "framework/files/fmemorystream.h"
#include "framework/gui/values/uintvalue.h"
#include "framework/xml/fattributes.h"
#include "player/devices/pdevice.h"
#include "player/devices/pdevicenode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A node with a 0..127 level and an on/off switch; a bank when asked.
class LevelNode : public PDeviceNode
{
public:
    // The name also serves as the title. The class name can be chosen because snapshots compare it
    // when they look for the matching child.
    explicit LevelNode(const char* name, const char* className = "LevelNode")
        : PDeviceNode(name, name)
    {
        setClassName(className);
    }
    PParameterAnswer queryParameter(int32_t kind, int32_t indexOrTag, const char* name) override
    {
        static const PParameterRow rows[] = {
            { 3, [](PDeviceNode* n) -> UValue* { return &static_cast<LevelNode*>(n)->level; }, "level", nullptr,
              nullptr, 1, 0 },
            { 4, [](PDeviceNode* n) -> UValue* { return &static_cast<LevelNode*>(n)->on; }, "on", nullptr, nullptr, 1,
              0 },
        };
        return answerFromRows(rows, 2, kind, indexOrTag, name);
    }
    PPresetBank* getPresetBank(int32_t index) override
    {
        // Just a non-null pointer to show that there is a bank; makeChoice never reads it.
        return withBank && index == 0 ? reinterpret_cast<PPresetBank*>(this) : nullptr;
    }
    UIntValue level { 0, 127 };
    UIntValue on { 0, 1 };
    bool withBank = false;
};

// A preset choice stands in as a plain 0..99 value.
CmObject* makeChoice(PDeviceNode*, PPresetBank*, int32_t value)
{
    // The caller receives the reference that comes with new.
    auto* v = new UIntValue(0, 99);
    v->setValue(value);
    return v;
}

// Lives on the stack, so the reference calls count nothing and return a constant.
class Receiver : public IAutomationReceiver
{
public:
    int32_t queryInterface(const FUID&, void**) override { return kNoInterface; }
    int32_t addRef() override { return 1; }
    int32_t release() override { return 1; }
    bool recordChange(int64_t time, PDeviceNode*, UValue* value) override
    {
        // Gives entries such as "42:10e": the time, the value, and an "e" when the value was being
        // edited at that moment.
        records.push_back(std::to_string(time) + ":" + std::to_string(value->getValue()) + (value->isEditing() ? "e" : ""));
        return true;
    }
    void subNodeRemoved(PDeviceNode*) override {}
    void subNodeAdded(PDeviceNode*) override {}
    void writeEnableChanged(bool) override {}
    void readEnableChanged(bool) override {}
    std::vector<std::string> records;
};

class DeviceState : public ::testing::Test
{
protected:
    void SetUp() override { PDeviceNode::setPresetChoiceFactory(&makeChoice); }
    void TearDown() override { PDeviceNode::setPresetChoiceFactory(nullptr); }
};

} // namespace

TEST_F(DeviceState, AttributesKeepTitleClassFlagsIdsAndThePresetChoice)
{
    LevelNode node("Synth");
    // The preset choice needs a bank, both when it is made and when it is loaded into the copy.
    node.withBank = true;
    ASSERT_TRUE(node.makePresetChoice(node.getPresetBank(0), 12));
    node.setFlags(0x100);
    // The third id, after the two that every node starts with.
    node.addClassId(FUID(1, 2, 3, 4));
    FAttributes list;
    ASSERT_TRUE(node.storeAttributes(list));
    EXPECT_STREQ(list.getString("DeviceNode Name"), "Synth");
    EXPECT_EQ(list.getInt64("NumberClassIDs"), 3);

    // Starts with another title, so the check shows that loading replaces it.
    LevelNode copy("Other");
    copy.withBank = true;
    ASSERT_TRUE(copy.loadAttributes(list));
    EXPECT_STREQ(copy.getTitle().text(), "Synth");
    EXPECT_STREQ(copy.getClassNameText(), "LevelNode");
    EXPECT_EQ(copy.getFlags(), 0x100);
    EXPECT_EQ(copy.countClassIds(), 3);
    EXPECT_TRUE(copy.hasClassId(FUID(1, 2, 3, 4)));
    ASSERT_NE(cmCast<UValue>(copy.getPresetChoiceValue()), nullptr);
    EXPECT_EQ(cmCast<UValue>(copy.getPresetChoiceValue())->getValue(), 12);

    // Without "NodeFlags" the flags clear; without "NumberClassIDs" the ids stay.
    FAttributes bare;
    // "Name" is accepted as the title when "DeviceNode Name" is absent.
    bare.setString("Name", "Old", true);
    EXPECT_TRUE(copy.loadAttributes(bare));
    EXPECT_EQ(copy.getFlags(), 0);
    EXPECT_EQ(copy.countClassIds(), 3);
    // With neither of the two title entries, loading fails.
    FAttributes untitled;
    EXPECT_FALSE(copy.loadAttributes(untitled));
}

TEST_F(DeviceState, BinaryRecordsOfEachVersionLoadOrFail)
{
    // One record: the bytes that follow the title, whether the node has a bank, and what load must
    // give.
    struct Case
    {
        std::vector<int8_t> tail; // after the title
        bool withBank;
        bool ok;
        int32_t preset; // -1: no choice afterwards
    };
    const Case cases[] = {
        { { 2, 1, 7, 0, 0, 0 }, true, true, 7 },
        { { 2, 0 }, true, true, -1 },
        { { 0, 1, 5, 0, 0, 0 }, true, true, 5 }, // an old writer left out the version
        { { 0, 2 }, true, false, -1 },
        { { 2, 1, 7, 0, 0, 0 }, false, false, -1 }, // a preset but no bank
        { {}, true, false, -1 },
    };
    for (const Case& c : cases) {
        FMemoryStream stream;
        // Every record begins with the title, so even the case with an empty tail has one.
        FString("Keys").writeToStream(stream);
        for (int8_t b : c.tail)
            stream.writeInt8(b);
        // Reading has to start where writing started.
        stream.rewind();
        FNewArchive archive(&stream, false);
        LevelNode node("Node");
        node.withBank = c.withBank;
        // On failure the message shows the first byte of the tail, or -1 for the empty tail, to
        // tell the cases apart.
        EXPECT_EQ(node.load(archive), c.ok) << int(c.tail.empty() ? -1 : c.tail[0]);
        // Holds for the failing cases too: the title is read first and stays applied when the rest
        // is refused.
        EXPECT_STREQ(node.getTitle().text(), "Keys");
        auto* choice = cmCast<UValue>(node.getPresetChoiceValue());
        EXPECT_EQ(choice ? choice->getValue() : -1, c.preset);
    }

    // A record written and read back, and one skipped.
    LevelNode source("Src");
    source.withBank = true;
    source.setTitle("Lead");
    source.makePresetChoice(source.getPresetBank(0), 3);
    FMemoryStream stream;
    {
        // The inner scope ends the writing archive before the stream is rewound for reading.
        FNewArchive out(&stream, true);
        ASSERT_TRUE(source.store(out));
        // The same record again, so that one can be skipped and the other loaded.
        ASSERT_TRUE(source.store(out));
    }
    stream.rewind();
    FNewArchive in(&stream, false);
    // Needs no node. It must consume exactly one record, or the load below would start in the
    // wrong place.
    EXPECT_TRUE(PDeviceNode::skipRecord(in));
    LevelNode target("T");
    target.withBank = true;
    ASSERT_TRUE(target.load(in));
    EXPECT_STREQ(target.getTitle().text(), "Lead");
    EXPECT_EQ(cmCast<UValue>(target.getPresetChoiceValue())->getValue(), 3);
}

TEST_F(DeviceState, SnapshotsRestoreValuesThroughTheSubtree)
{
    auto* device = new PDevice("Dev");
    auto* a = new LevelNode("A");
    // A class name of its own makes B distinguishable from A by class as well as by index.
    auto* b = new LevelNode("B", "OtherClass");
    auto* empty = new PDeviceNode("Empty");
    device->addChild(a);
    device->addChild(b);
    device->addChild(empty);
    a->level.setValue(100);
    b->on.setValue(1);

    FAttributes snapshot;
    ASSERT_TRUE(device->storeSnapshot(snapshot, nullptr));
    EXPECT_EQ(snapshot.getListCount("SubSnapshots"), 2) << "an empty node leaves nothing";
    FAttributes nothing;
    EXPECT_FALSE(empty->storeSnapshot(nothing, nullptr));

    // Both values are cleared so that the restored ones can be recognised.
    a->level.setValue(0);
    b->on.setValue(0);
    ASSERT_TRUE(device->loadSnapshot(snapshot));
    EXPECT_EQ(a->level.getValue(), 100);
    EXPECT_EQ(b->on.getValue(), 1);

    // 1.0 is the top of a 0..127 range and 0.5 lands on 63.
    for (auto [x, expected] : { std::pair { 1.0, 127 }, std::pair { 0.5, 63 } }) {
        FAttributes values;
        // Tags and values are parallel lists: the first tag belongs to the first value, and so on.
        // Half of 127 is 63.5, which becomes 63.
        values.appendInt("Parameter Tags", 3);
        values.appendFloat("Parameter Values", x);
        ASSERT_TRUE(a->loadSnapshot(values));
        EXPECT_EQ(a->level.getValue(), expected);
    }
    // A bad pair stops the restore; pairs before it stay applied.
    FAttributes bad;
    // The pair for tag 4 is valid and switches "on" to 1. The next value, 1.5, lies above the
    // normalized range, so the load reports failure without taking back the first pair.
    bad.appendInt("Parameter Tags", 4);
    bad.appendFloat("Parameter Values", 1.0);
    bad.appendInt("Parameter Tags", 3);
    bad.appendFloat("Parameter Values", 1.5);
    a->on.setValue(0);
    EXPECT_FALSE(a->loadSnapshot(bad));
    EXPECT_EQ(a->on.getValue(), 1);

    // An entry whose index points at another class restores into the named child.
    auto* entry = new FAttributes;
    // Index 1 is B, whose class is "OtherClass". Since that does not match "LevelNode", the name
    // decides and A receives the value.
    entry->setString("SubNodeName", "A", true);
    entry->setIntAttribute("SubNodeIndex", 1);
    entry->setString("SubNodeClass", "LevelNode", true);
    entry->appendInt("Parameter Tags", 3);
    entry->appendFloat("Parameter Values", 0.0);
    FAttributes moved;
    // The entry is handed to the list and is not released by the test.
    moved.appendSubAttributes("SubSnapshots", entry);
    // Any value other than 0 will do; it shows that the restore really reached A.
    a->level.setValue(50);
    EXPECT_TRUE(device->loadSnapshot(moved));
    EXPECT_EQ(a->level.getValue(), 0);
    device->decRef();
}

// A filter has two jobs: it decides which nodes are stored, and it supplies the tag and value
// pairs in place of the nodes' current values.
TEST_F(DeviceState, AFilterChoosesNodesAndStoresTheValuesItHolds)
{
    class OnlyLevel : public PSnapshotFilter
    {
    public:
        // Turns down B alone. The device has to be accepted as well, since A is reached through
        // it.
        bool acceptsNode(PDeviceNode* node) override { return node->getName().compare("B", 0) != 0; }
        // Must agree with the number of states that getTagStates adds.
        int32_t countTagStates(PDeviceNode*) override { return 1; }
        void getTagStates(PDeviceNode*, CmContainer& states) override
        {
            // The new state is left to the container.
            states.add(new ParameterTagState(3, 0.25f, true));
        }
    } filter;
    auto* device = new PDevice("Dev");
    device->addChild(new LevelNode("A"));
    device->addChild(new LevelNode("B"));
    FAttributes snapshot;
    ASSERT_TRUE(device->storeSnapshot(snapshot, &filter));
    ASSERT_EQ(snapshot.getListCount("SubSnapshots"), 1);
    // The returned list carries a reference, which is given back below.
    FAttributes* sub = snapshot.getNextSubAttributes("SubSnapshots");
    ASSERT_NE(sub, nullptr);
    EXPECT_STREQ(sub->getString("SubNodeName"), "A");
    EXPECT_EQ(sub->getListCount("Parameter Tags"), 1);
    double x = 0;
    EXPECT_TRUE(sub->getNextFloat("Parameter Values", x));
    // A's level was never set, so 0.25 can only come from the filter.
    EXPECT_DOUBLE_EQ(x, 0.25);
    sub->decRef();
    device->decRef();
}

TEST_F(DeviceState, TheCollectorHandsReceiversTheOldAndTheNewValue)
{
    Receiver receiver;
    auto* device = new PDevice("Dev");
    auto* a = new LevelNode("A");
    auto* unit = new LevelNode("Unit");
    // Marks the node as an automation unit of its own, which keeps its values out of the device's
    // collector.
    unit->setFlags(PDeviceNode::kAutomationUnit);
    device->addChild(a);
    device->addChild(unit);
    // Set on the device alone, yet changes of its child A are reported to it.
    device->setAutomationReceiver(&receiver);
    a->level.setValue(10);
    {
        // Remembers the values when it is built and reports when it goes out of scope, so the
        // change to be recorded has to happen inside this block.
        PAutomationParamCollector collector(device, 42);
        EXPECT_EQ(collector.countStates(), 2) << "the unit's own values are its own";
        a->level.setValue(20);
    }
    // Each value is reported as a pair, old then new: level went from 10 to 20, and "on" is listed
    // as 0 and 0 although it did not change. The "e" shows that both reports are made while the
    // value counts as being edited.
    EXPECT_EQ(receiver.records, (std::vector<std::string> { "42:10e", "42:20e", "42:0e", "42:0e" }));
    EXPECT_EQ(a->level.getValue(), 20);
    // The editing state must not remain after the collector is gone.
    EXPECT_FALSE(a->level.isEditing());
    {
        // The third argument limits the number of states. A has two values, and with a limit of 1
        // the collector holds none instead of the first one.
        PAutomationParamCollector limited(device, 1, 1);
        EXPECT_FALSE(limited.hasStates());
    }
    // The receiver is a local object, so the device lets go of it before being released.
    device->setAutomationReceiver(nullptr);
    device->decRef();
}
