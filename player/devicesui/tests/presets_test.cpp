/*
 * Exercises preset banks from their files up to the value a user picks from. Small nodes and
 * in-memory banks feed the shared index functions, which number a bank tree depth first, and these
 * global numbers are what the choice value holds. The fixture installs the choice factory and
 * empties the preset pool around each of its tests, because both are shared state that outlives a
 * single node. The other tests build their banks in memory and release them by hand.
 */
#include "player/devices/tests/devices_test_support.h"

#include "framework/base/cmarray.h"
#include "framework/editor/fpresetpool.h"
#include "framework/files/farchive.h"
#include "framework/files/fmemorystream.h"
#include "framework/gui/lists/umenu.h"
#include "framework/gui/values/uintvalue.h"
#include "player/devices/pdevicenode.h"
#include "player/devices/phostpresets.h"
#include "player/devices/ppresetbank.h"
#include "player/devicesui/ppresetchoice.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A node with one 0..127 level whose presets live in one host bank.
class PresetNode : public PDeviceNode
{
public:
    // The node creates its bank here and gives up that reference in the destructor. The bank id
    // decides which stored presets it sees: two nodes made with "SynthBank" meet the same ones,
    // which the restart test relies on.
    PresetNode(const char* bankId)
        : PDeviceNode("Synth", "Synth")
    {
        setClassName("PresetNode");
        bank = new PHostPresets("Synth Presets", bankId, 0);
    }
    ~PresetNode() override { bank->release(); }
    PParameterAnswer queryParameter(int32_t kind, int32_t indexOrTag, const char* name) override
    {
        // The table is static and so shared by all nodes of this class. That is why the row holds
        // a function that is given the node, not a pointer to one node's level.
        static const PParameterRow rows[] = {
            { 3, [](PDeviceNode* n) -> UValue* { return &static_cast<PresetNode*>(n)->level; }, "level", nullptr,
              nullptr, 1, 0 },
        };
        return answerFromRows(rows, 1, kind, indexOrTag, name);
    }
    int32_t countPresetBanks() override { return 1; }
    PPresetBank* getPresetBank(int32_t index) override { return index == 0 ? bank : nullptr; }
    UIntValue level { 0, 127 };
    PHostPresets* bank = nullptr;
};

// A bank of n named presets in memory.
class MemoryBank : public PPresetBank
{
public:
    // Names carry the bank name and the index, such as "Bank 2", so a test can tell from the text
    // which preset was reached.
    MemoryBank(const char* name, int32_t n)
        : PPresetBank(name)
    {
        for (int32_t i = 0; i < n; i++)
            names.push_back(std::string(name) + " " + std::to_string(i));
    }
    int32_t getStorageKind() const override { return 0; }
    int32_t countPresets() override { return int32_t(names.size()); }
    const char* getPresetName(int32_t index) override
    {
        return index >= 0 && index < countPresets() ? names[size_t(index)].c_str() : nullptr;
    }
    // Not 0, so that a fallback to the initial preset can be told from a value that was merely
    // cleared.
    int32_t getInitialPreset(PDeviceNode*) override { return 1; }
    bool removeRange(int32_t first, int32_t count)
    {
        // The global index has to be taken before the erase. With 10 presets and a removal of 7 to
        // 9, local index 7 is out of range afterwards and would give -1.
        int32_t global = globalIndexOfLocal(this, first);
        names.erase(names.begin() + first, names.begin() + first + count);
        announceChange(this, global, -count);
        return true;
    }
    void insertAt(int32_t first, int32_t count)
    {
        for (int32_t i = 0; i < count; i++)
            names.insert(names.begin() + first, "new");
        // Here the index is taken after the insertion, so that first is a valid position even when
        // the new presets go to the end. The sign of the count tells the two changes apart:
        // positive for insertions, negative for removals.
        announceChange(this, globalIndexOfLocal(this, first), count);
    }
    std::vector<std::string> names;
};

class BankNode : public PDeviceNode
{
public:
    explicit BankNode(PPresetBank* b)
        : PDeviceNode("Node", "Node")
        , bank(b)
    {
    }
    PPresetBank* getPresetBank(int32_t index) override { return index == 0 ? bank : nullptr; }
    PPresetBank* bank;
};

// home is a member, so it exists before SetUp and is still there when TearDown empties the pool.
class Presets : public ::testing::Test
{
protected:
    void SetUp() override
    {
        PDeviceNode::setPresetChoiceFactory(&PPresetChoiceValue::make);
        resetPresetPool();
    }
    void TearDown() override { resetPresetPool(); }
    PlayerHome home;
};

} // namespace

// The inner block ends the first node's life, and with it its hold on the bank, before the pool is
// reset. What the second node finds must therefore come from storage.
TEST_F(Presets, HostBankStoresPresetsAsFilesThatReloadAfterARestart)
{
    {
        PresetNode node("SynthBank");
        node.level.setValue(40);
        ASSERT_TRUE(node.bank->storePreset(&node, "Soft"));
        node.level.setValue(100);
        ASSERT_TRUE(node.bank->storePreset(&node, "Loud"));
        EXPECT_EQ(node.bank->countPresets(), 2);
        PPresetBank* folder = node.bank->createSubBank("Pads");
        ASSERT_NE(folder, nullptr);
        EXPECT_TRUE(folder->storePreset(&node, "Warm"));
    }
    resetPresetPool(); // a new run reads the folder again
    PresetNode node("SynthBank");
    // countPresets covers the bank's own two presets, while countAllPresets adds the one in "Pads"
    // and gives 3.
    ASSERT_EQ(node.bank->countPresets(), 2);
    ASSERT_EQ(node.bank->countSubBanks(), 1);
    EXPECT_STREQ(node.bank->getSubBank(0)->getBankName(), "Pads");
    EXPECT_EQ(countAllPresets(node.bank), 3);
    int32_t soft = -1;
    // The preset is looked up by name because the order after a reload is not something the test
    // may assume.
    for (int32_t i = 0; i < 2; i++)
        if (std::string(node.bank->getPresetName(i)) == "Soft")
            soft = i;
    ASSERT_GE(soft, 0);
    // The choice has to exist before the load, since the check below expects loadPreset to move it
    // to the loaded preset.
    ASSERT_TRUE(node.makePresetChoice(node.bank, 0));
    ASSERT_TRUE(node.bank->loadPreset(soft, &node));
    EXPECT_EQ(node.level.getValue(), 40);
    EXPECT_EQ(cmCast<UValue>(node.getPresetChoiceValue())->getValue(), soft);

    // The stored form of a preset finds it again; a removal takes its file.
    FAttributes* preset = node.bank->getPreset(soft);
    ASSERT_NE(preset, nullptr);
    EXPECT_EQ(node.bank->findPreset(preset), soft);
    // Local and global index agree here because a top bank's own presets are numbered before those
    // of its sub-banks.
    EXPECT_EQ(globalIndexOf(node.bank, preset), soft);
    CmArray collection;
    collection.add(preset);
    EXPECT_TRUE(node.bank->removePresets(collection));
    EXPECT_EQ(node.bank->countPresets(), 1);
    // The collection is emptied before the reference is dropped, so it does not keep a pointer to
    // a preset that may be gone.
    collection.removeAll();
    preset->decRef();
}

TEST_F(Presets, BankRecordRoundTripsAndRefusesBadRecords)
{
    PresetNode node("RecordBank");
    ASSERT_TRUE(node.bank->storePreset(&node, "One"));
    FMemoryStream stream;
    {
        // The flag selects writing; loadFrom passes false to read. The block closes the archive
        // before the bytes are copied out.
        FNewArchive writer(&stream, true);
        ASSERT_TRUE(node.bank->store(writer));
    }
    // The length is passed explicitly because the record is binary and may contain zero bytes.
    const std::string bytes(stream.getData(), size_t(stream.getSize()));
    auto loadFrom = [](const std::string& data, PHostPresets& bank) {
        FMemoryStream in(const_cast<char*>(data.data()), int32_t(data.size()));
        FNewArchive reader(&in, false);
        return bank.load(reader);
    };
    // Built without name or id, so both must come from the record for the checks to pass.
    PHostPresets copy;
    ASSERT_TRUE(loadFrom(bytes, copy));
    EXPECT_STREQ(copy.getBankName(), "Synth Presets");
    EXPECT_STREQ(copy.getBankId(), "RecordBank");
    EXPECT_EQ(copy.countPresets(), 1);

    // Version word 101, in the stream's own byte order.
    std::string newer = bytes;
    FMemoryStream probe;
    probe.writeInt32(101);
    newer.replace(0, 4, std::string(probe.getData(), 4));
    // Each shortened record must be refused. A step of 3 also cuts inside four-byte words, at 3, 6
    // and 9 for example, and cut stays below the full size, so the complete record is never tried.
    // A fresh bank per round keeps one failed load from affecting the next.
    for (size_t cut = 0; cut < bytes.size(); cut += 3) {
        PHostPresets bank;
        EXPECT_FALSE(loadFrom(bytes.substr(0, cut), bank)) << cut;
    }
    PHostPresets refused;
    EXPECT_FALSE(loadFrom(newer, refused));
    EXPECT_EQ(node.bank->countPresets(), 1);
}

// Both presets hold x = 1 and y = 2, but were filled in a different order. Only a is found, so
// equal content in another order counts as a different preset.
TEST_F(Presets, FindPresetComparesTheWrittenBytes)
{
    PresetNode node("OrderBank");
    auto* a = new FAttribPreset;
    a->setIntAttribute("x", 1);
    a->setIntAttribute("y", 2);
    auto* b = new FAttribPreset;
    b->setIntAttribute("y", 2);
    b->setIntAttribute("x", 1);
    ASSERT_TRUE(node.bank->storePreset(a, "A"));
    EXPECT_EQ(node.bank->findPreset(a), 0);
    EXPECT_EQ(node.bank->findPreset(b), -1);
    a->decRef();
    b->decRef();
}

// The numbering is Top 0 to 1, First 2 to 4, Deep 5 to 6, Second 7. A bank's own presets come
// first, then each child with everything below it, before the next child. Global index 6 is thus
// Deep's local index 1, and 8 is one past the end, which gives no bank and a local index of 0.
TEST(PresetTree, GlobalIndexesRunDepthFirst)
{
    auto* top = new MemoryBank("Top", 2);
    auto* first = new MemoryBank("First", 3);
    auto* second = new MemoryBank("Second", 1);
    first->addChild(new MemoryBank("Deep", 2));
    top->addChild(first);
    top->addChild(second);
    EXPECT_EQ(countAllPresets(top), 8);
    EXPECT_EQ(globalOffset(second), 7);
    EXPECT_EQ(globalIndexOfLocal(second, 0), 7);
    EXPECT_EQ(globalIndexOfLocal(second, 1), -1);
    int32_t local = -1;
    EXPECT_EQ(findBankOfGlobalIndex(top, 6, local), first->getSubBank(0));
    EXPECT_EQ(local, 1);
    EXPECT_EQ(findBankOfGlobalIndex(top, 8, local), nullptr);
    EXPECT_EQ(local, 0);
    top->release();
}

TEST(PresetChoiceValue, FollowsRemovalsAndInsertions)
{
    // Presets 3 to 5 are removed in the first three cases: 4 is among them, 7 moves down by 3 to
    // 4, and 2 lies before the range and stays. In the last case two presets inserted at the front
    // push 4 to 6.
    struct Case
    {
        int32_t current;
        bool insert;
        int32_t first;
        int32_t count;
        int32_t expected;
    };
    const Case cases[] = {
        { 4, false, 3, 3, 1 }, // removed: the bank's initial preset
        { 7, false, 3, 3, 4 },
        { 2, false, 3, 3, 2 },
        { 4, true, 0, 2, 6 },
    };
    for (const Case& c : cases) {
        auto* bank = new MemoryBank("Bank", 10);
        BankNode node(bank);
        ASSERT_TRUE(node.makePresetChoice(bank, c.current));
        auto* value = cmCast<PPresetChoiceValue>(node.getPresetChoiceValue());
        ASSERT_NE(value, nullptr);
        if (c.insert)
            bank->insertAt(c.first, c.count);
        else
            bank->removeRange(c.first, c.count);
        EXPECT_EQ(value->getValue(), c.expected) << c.current << " " << c.first;
        // The bank is released while the node and its choice value still live, which is the
        // situation the next check needs.
        bank->release();
        EXPECT_EQ(value->getBank(), nullptr); // forgotten when the bank goes
    }
}

// An override replaces the preset's name until the value changes: after setValue(1) the text is
// the name again, without a call to clear the override.
TEST(PresetChoiceValue, TextIsTheOverrideOrThePresetName)
{
    auto* bank = new MemoryBank("Bank", 3);
    BankNode node(bank);
    ASSERT_TRUE(node.makePresetChoice(bank, 2));
    auto* value = cmCast<PPresetChoiceValue>(node.getPresetChoiceValue());
    FTypes::String text;
    value->toString(text);
    EXPECT_STREQ(text.text(), "Bank 2");
    EXPECT_EQ(value->getMax(), 2);
    value->setOverrideText("Edited");
    value->toString(text);
    EXPECT_STREQ(text.text(), "Edited");
    value->setValue(1);
    value->toString(text);
    EXPECT_STREQ(text.text(), "Bank 1");
    bank->release();
}

// The limit is checked from both sides, 30 and 31. The third bank has only three presets in total,
// so there the sub-bank alone asks for the browser.
TEST(PresetChoice, ThirtyPresetsOpenAMenuThirtyOneOrASubBankTheBrowser)
{
    auto* thirty = new MemoryBank("A", 30);
    auto* thirtyOne = new MemoryBank("B", 31);
    auto* withSub = new MemoryBank("C", 2);
    withSub->addChild(new MemoryBank("Sub", 1));
    EXPECT_FALSE(PPresetChoice::wantsBrowser(nullptr, thirty));
    EXPECT_TRUE(PPresetChoice::wantsBrowser(nullptr, thirtyOne));
    EXPECT_TRUE(PPresetChoice::wantsBrowser(nullptr, withSub));
    thirty->release();
    thirtyOne->release();
    withSub->release();
}

TEST(PresetChoice, MenuListsSubBanksFirstAndTheChoiceSetsTheValue)
{
    auto* bank = new MemoryBank("Top", 2);
    bank->addChild(new MemoryBank("Sub", 2));
    BankNode node(bank);
    PDeviceNode::setPresetChoiceFactory(&PPresetChoiceValue::make);
    ASSERT_TRUE(node.makePresetChoice(bank, 0));
    // The first pass builds the menu: the chosen tag is 0, which no item has as numbering starts
    // at 1, and the result is false. The three items are one sub-menu and the top bank's two
    // presets.
    auto* menu = new UMenu;
    int32_t running = 1;
    int32_t currentTag = PPresetChoice::kNoCurrentTag;
    EXPECT_FALSE(fillPresetMenu(menu, bank, running, 0, &node, currentTag, nullptr));
    ASSERT_EQ(menu->countItems(), 3);
    EXPECT_NE(menu->getItem(0)->getSubMenu(), nullptr);
    EXPECT_EQ(currentTag, 3); // the top bank's first preset comes after the sub-bank's two
    menu->release();
    // Tag 2 is the sub-bank's second preset: global index 3.
    running = 1;
    auto* value = cmCast<UValue>(node.getPresetChoiceValue());
    EXPECT_TRUE(fillPresetMenu(nullptr, bank, running, 2, &node, currentTag, value));
    EXPECT_EQ(value->getValue(), 3);
    bank->release();
    // The factory is static and would otherwise stay set for tests that run later.
    PDeviceNode::setPresetChoiceFactory(nullptr);
}
