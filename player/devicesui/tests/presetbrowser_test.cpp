/*
 * Tests the preset browser and the bank editor on a small bank tree held in memory. The fixture
 * links a top bank with two sub-banks to a device node and its preset choice, and the informers
 * build trees over them. Tests pick entries by walking a tree, act on them through the informer,
 * and read the result from the choice value or the bank's names. Preset numbers run across the
 * banks: Init 0, Warm 1, Glass 2, Soft Pad 3, Saw 4. The filter text is shared by the choice
 * informers, so it has to be cleared after each test.
 */
#include "framework/base/cmlinkedlist.h"
#include "framework/editor/gtree.h"
#include "player/devices/pdevicenode.h"
#include "player/devices/ppresetbank.h"
#include "player/devicesui/ppresetchoice.h"
#include "player/devicesui/ppresetbankeditor.h"
#include "player/devicesui/ppresetinformer.h"
#include "framework/core/fmessage.h"
#include "framework/gui/app/uapplication.h"
#include "framework/gui/controls/uframe.h"
#include "framework/gui/lists/umenu.h"
#include "framework/gui/values/uvalue.h"
#include "framework/gui/views/uscheme.h"
#include "framework/gui/views/useparatorview.h"
#include "platform/ui/headless.h"

#include <memory>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A bank of named presets in memory that can rename and remove them.
class NamedBank : public PPresetBank
{
public:
    NamedBank(const char* name, std::vector<std::string> presets)
        : PPresetBank(name)
        , names(std::move(presets))
    {
    }
    int32_t getStorageKind() const override { return 0; }
    bool canRename() const override { return true; }
    int32_t countPresets() override { return int32_t(names.size()); }
    const char* getPresetName(int32_t index) override
    {
        // An index out of range gives null instead of reaching into the vector.
        return index >= 0 && index < countPresets() ? names[size_t(index)].c_str() : nullptr;
    }
    bool canRenamePresets() const override { return true; }
    // The index is used unchecked, so callers have to pass one below countPresets.
    bool renamePreset(const char* text, int32_t index) override
    {
        names[size_t(index)] = text;
        return true;
    }
    int32_t getInitialPreset(PDeviceNode*) override { return 0; }
    // Makes a new object on each call that carries just the name, which is what findPreset
    // searches by.
    FAttributes* getPreset(int32_t index) override
    {
        auto* preset = new FAttribPreset;
        preset->setString("Name", names[size_t(index)].c_str(), true);
        return preset;
    }
    // The first bank entry with the same name wins, so duplicates resolve to the lower index.
    // Without a name the loop does not run and the result is -1.
    int32_t findPreset(FAttributes* preset) override
    {
        const char* name = preset->getString("Name");
        for (int32_t i = 0; name && i < countPresets(); i++)
            if (names[size_t(i)] == name)
                return i;
        return -1;
    }
    bool removePreset(int32_t index) override
    {
        // Later presets move down by one, so an index taken before the removal may mean another
        // preset afterwards.
        names.erase(names.begin() + index);
        return true;
    }
    std::vector<std::string> names;
};

class BankOwner : public PDeviceNode
{
public:
    explicit BankOwner(PPresetBank* b)
        : PDeviceNode("Synth", "Synth")
        , bank(b)
    {
    }
    int32_t countPresetBanks() override { return 1; }
    PPresetBank* getPresetBank(int32_t index) override { return index == 0 ? bank : nullptr; }
    // A plain pointer without a reference, so the bank must live longer than its owner.
    PPresetBank* bank;
};

// Asks the informer for the children of one object and returns their names in the order given,
// which lets a test compare a folder's content in one line.
std::vector<std::string> namesOf(PPresetInformerBase& informer, CmObject* object)
{
    CmLinkedList list;
    // getChildObjects adds a reference per item, and a list that takes over gives them back when
    // it goes out of scope.
    list.ownership = CmContainer::kTakesOver;
    int32_t flags = 0;
    informer.getChildObjects(object, list, flags);
    std::vector<std::string> out;
    CmLinkedListIterator it(list);
    while (!it.isDone()) {
        FString name;
        informer.getObjectName(it.next(), name);
        out.push_back(name.text());
    }
    return out;
}

// Top holds "Init"; its sub-banks "Pads" (Warm, Glass) and "Leads" (Soft Pad, Saw).
class PresetBrowser : public ::testing::Test
{
protected:
    void SetUp() override
    {
        top = new NamedBank("Top", { "Init" });
        pads = new NamedBank("Pads", { "Warm", "Glass" });
        leads = new NamedBank("Leads", { "Soft Pad", "Saw" });
        // The sub-banks now belong to the top bank, which is why TearDown releases neither of them
        // by itself.
        top->addChild(pads);
        top->addChild(leads);
        owner = new BankOwner(top);
        // The factory has to be in place before makePresetChoice, which uses it to create the
        // choice value.
        PDeviceNode::setPresetChoiceFactory(&PPresetChoiceValue::make);
        owner->makePresetChoice(top, 0);
    }
    void TearDown() override
    {
        // The filter outlives the informer that set it and would otherwise narrow the lists of the
        // next test.
        informerFilter("");
        // The node goes before the bank it points to.
        owner->release();
        top->release();
        PDeviceNode::setPresetChoiceFactory(nullptr);
    }
    // setFilter needs an informer, so a short-lived one is made just to write the shared text.
    void informerFilter(const char* text)
    {
        PPresetChoiceInformer informer(top, owner);
        informer.setFilter(text);
    }
    NamedBank* top = nullptr;
    NamedBank* pads = nullptr;
    NamedBank* leads = nullptr;
    BankOwner* owner = nullptr;
};

} // namespace

TEST_F(PresetBrowser, FilterListsAMatchingBankWholeAndOnlyMatchingPresetsElsewhere)
{
    auto* informer = new PPresetChoiceInformer(top, owner);
    // Sub-banks come before presets, so Init, although in the top bank, is last.
    EXPECT_EQ(namesOf(*informer, top), (std::vector<std::string> { "Pads", "Leads", "Init" }));
    informer->setFilter("pad");
    // The matching walk: "Pads" by name, "Leads" for its matching preset.
    EXPECT_EQ(namesOf(*informer, top), (std::vector<std::string> { "Pads", "Leads" }));
    EXPECT_EQ(namesOf(*informer, pads), (std::vector<std::string> { "Warm", "Glass" }));
    EXPECT_EQ(namesOf(*informer, leads), (std::vector<std::string> { "Soft Pad" }));
    // Init does not contain the filter text, so the top bank shows no preset of its own and just
    // leads to its sub-banks.
    EXPECT_EQ(informer->countVisiblePresets(top), 0);
    // The capitals test that case is ignored. Pads does not match by its own name this time, so it
    // is listed for Glass and narrowed to it.
    informer->setFilter("GLASS");
    EXPECT_EQ(namesOf(*informer, top), (std::vector<std::string> { "Pads" }));
    EXPECT_EQ(namesOf(*informer, pads), (std::vector<std::string> { "Glass" }));
    informer->setFilter("");
    EXPECT_EQ(PPresetChoiceInformer::getFilter().length(), 0);
    informer->release();
}

TEST_F(PresetBrowser, TheCurrentPresetsEntryIsFoundAndLoadingMovesIt)
{
    auto* informer = new PPresetChoiceInformer(top, owner);
    GTreeEntry* active = informer->findActivePreset();
    ASSERT_NE(active, nullptr);
    // The choice starts at 0, which is Init, the single preset held by the top bank itself.
    EXPECT_EQ(cmCast<PBrowsePreset>(active->getObject())->name.compare("Init", 0), 0);
    // Load "Glass" (global 2): the choice follows and so does the active entry.
    GTree* tree = informer->getTree();
    GTreeEntry* glass = nullptr;
    GTreeIterator walk(tree, GTreeIterator::kAll | GTreeIterator::kDescend);
    for (GTreeEntry* e = walk.current(); e; e = walk.next())
        if (auto* p = cmCast<PBrowsePreset>(e->getObject()); p && p->name.compare("Glass", 0) == 0)
            glass = e;
    ASSERT_NE(glass, nullptr);
    EXPECT_TRUE(informer->loadBrowsePreset(glass));
    // Glass has local index 1 in Pads; with Init as 0 and Warm as 1 before it, its global number
    // is 2.
    EXPECT_EQ(cmCast<UValue>(owner->getPresetChoiceValue())->getValue(), 2);
    EXPECT_TRUE(informer->isCurrentPreset(glass));
    informer->release();
}

TEST_F(PresetBrowser, BankEditorDeletesOnlyWhenEditableAndWithinOneBank)
{
    auto* informer = new PDeviceBankInformer(owner);
    EXPECT_TRUE(informer->isEditable());
    GTree* tree = informer->getTree();
    // The folders are opened first, so that the walk below meets the presets inside the sub-banks.
    tree->expandAll(true);
    std::vector<GTreeEntry*> padsPresets, leadsPresets;
    GTreeIterator walk(tree, GTreeIterator::kAll | GTreeIterator::kDescend);
    for (GTreeEntry* e = walk.current(); e; e = walk.next())
        if (auto* p = cmCast<PBrowsePreset>(e->getObject()))
            (p->bank == pads ? padsPresets : leadsPresets).push_back(e);
    ASSERT_EQ(padsPresets.size(), 2u);
    ASSERT_FALSE(leadsPresets.empty());

    CmLinkedList mixed;
    mixed.add(padsPresets[0]);
    mixed.add(leadsPresets[0]);
    // A selection across two banks is refused as a whole: -1 comes back and Pads keeps both
    // presets.
    EXPECT_EQ(informer->deleteEntries(mixed), -1);
    EXPECT_EQ(pads->names.size(), 2u);

    CmLinkedList one;
    // The entry of Glass, at index 1 of Pads. It stays in use below, after another entry has been
    // renamed.
    one.add(padsPresets[1]);
    informer->setEditable(false);
    EXPECT_EQ(informer->deleteEntries(one), -1); // read-only while "Enable Edit" is off
    EXPECT_FALSE(informer->canRename(padsPresets[1]->getObject()));
    informer->setEditable(true);
    EXPECT_TRUE(informer->renameObject(padsPresets[0]->getObject(), "Warmer"));
    EXPECT_EQ(pads->names[0], "Warmer");
    // The result is the number of presets deleted. With Glass removed, the renamed first preset is
    // what remains.
    EXPECT_EQ(informer->deleteEntries(one), 1);
    EXPECT_EQ(pads->names, (std::vector<std::string> { "Warmer" }));
    informer->release();
}

// Times are passed in as plain milliseconds, so the pauses are tested without waiting. idleStep
// answers true once it has acted on the entry, and false while the pause is still running.
TEST_F(PresetBrowser, SelectionMovesLoadAfterAPauseAndFoldersOpenLater)
{
    auto* informer = new PPresetChoiceInformer(top, owner);
    GTree* tree = informer->getTree();
    tree->expandEntry(tree->getRoot(), true);
    GTreeEntry* padsEntry = nullptr;
    GTreeEntry* initEntry = nullptr;
    GTreeIterator walk(tree, GTreeIterator::kAll | GTreeIterator::kDescend);
    for (GTreeEntry* e = walk.current(); e; e = walk.next()) {
        if (e->getObject() == pads)
            padsEntry = e;
        if (auto* p = cmCast<PBrowsePreset>(e->getObject()); p && p->name.compare("Init", 0) == 0)
            initEntry = e;
    }
    ASSERT_NE(padsEntry, nullptr);
    ASSERT_NE(initEntry, nullptr);

    // Arrow keys onto a folder: it opens only after about 600 ms of quiet.
    informer->noteSelectionChange(1000);
    // 50 and 400 ms after the key are both too early for a folder, even though 400 ms would be
    // enough to load a preset.
    EXPECT_FALSE(informer->idleStep(1050, padsEntry));
    EXPECT_FALSE(informer->idleStep(1400, padsEntry));
    EXPECT_FALSE(padsEntry->hasFlag(GTreeEntry::kExpanded));
    EXPECT_TRUE(informer->idleStep(1601, padsEntry));
    EXPECT_TRUE(padsEntry->hasFlag(GTreeEntry::kExpanded));
    // Acting uses up the pending change, so later idle steps have nothing left to do until the
    // next key.
    EXPECT_FALSE(informer->isSelectionPending());

    // Onto a preset: loaded once 100 ms have passed since the last key.
    GTreeEntry* warm = nullptr;
    // The tree is walked again now that Pads is open, to find an entry inside it.
    GTreeIterator again(tree, GTreeIterator::kAll | GTreeIterator::kDescend);
    for (GTreeEntry* e = again.current(); e; e = again.next())
        if (auto* p = cmCast<PBrowsePreset>(e->getObject()); p && p->name.compare("Warm", 0) == 0)
            warm = e;
    ASSERT_NE(warm, nullptr);
    informer->noteSelectionChange(2000);
    informer->noteSelectionChange(2080); // another key press restarts the pause
    // The pause counts from the second key: 2150 - 2080 = 70 ms is too short, although 150 ms have
    // passed since the first. At 2181 it is 101 ms and Warm loads.
    EXPECT_FALSE(informer->idleStep(2150, warm));
    EXPECT_EQ(cmCast<UValue>(owner->getPresetChoiceValue())->getValue(), 0);
    EXPECT_TRUE(informer->idleStep(2181, warm));
    EXPECT_EQ(cmCast<UValue>(owner->getPresetChoiceValue())->getValue(), 1);

    // Clicks: the current preset closes; another loads and stays; a double click loads and closes.
    EXPECT_TRUE(informer->entryClicked(warm, false));
    EXPECT_EQ(informer->countCloseRequests(), 1);
    EXPECT_TRUE(informer->entryClicked(initEntry, false));
    EXPECT_EQ(cmCast<UValue>(owner->getPresetChoiceValue())->getValue(), 0);
    // Init was not current, so a single click loads it and leaves the number of close requests
    // unchanged.
    EXPECT_EQ(informer->countCloseRequests(), 1);
    EXPECT_TRUE(informer->entryClicked(warm, true));
    EXPECT_EQ(cmCast<UValue>(owner->getPresetChoiceValue())->getValue(), 1);
    EXPECT_EQ(informer->countCloseRequests(), 2);
    informer->release();
}

TEST_F(PresetBrowser, BankEditorIsReadOnlyUntilEnableEditIsTicked)
{
    // Creating the editor's views needs a user interface backend; the headless one serves without
    // a screen.
    platform::ui::setBackend(std::make_unique<platform::ui::HeadlessBackend>());
    auto* controller = new PPresetBankEditController(owner);
    FString title;
    ASSERT_TRUE(controller->getWindowName(title));
    EXPECT_STREQ(title.text(), "Patch Bank Editor");
    UView* view = controller->createMainView(FTypes::Rect(0, 0, 600, 300));
    ASSERT_NE(view, nullptr);
    PDeviceBankInformer* informer = controller->getInformer();
    ASSERT_NE(informer, nullptr);
    EXPECT_FALSE(informer->isEditable()); // "Enable Edit" starts off
    EXPECT_EQ(controller->getPresetArea()->getFrame().left, 0);

    FMessage select("MenuSelect");
    select.setInt("Tag", PPresetBankEditController::kNewPresetTag);
    // While editing is off, the command is turned down before any selection is looked at.
    EXPECT_FALSE(controller->receiveMessage(&select));
    auto* menu = new UMenu;
    FMessage context("ContextMenu");
    context.setObject("Menu", menu, 0);
    EXPECT_FALSE(controller->receiveMessage(&context));

    // Setting the value with notification, as a tick of the box does, is what passes the new state
    // on to the informer.
    controller->getEnableEditValue()->setValueNotify(1);
    EXPECT_TRUE(informer->isEditable());
    // Without a single selection there is nothing to add to.
    EXPECT_FALSE(controller->receiveMessage(&context));
    EXPECT_EQ(menu->countItems(), 0);
    // The same message that was refused above is now handled, although nothing is selected.
    EXPECT_TRUE(controller->receiveMessage(&select));
    UMenu* commands = controller->buildCommandsMenu();
    ASSERT_EQ(commands->countItems(), 5);
    EXPECT_EQ(commands->getItem(2)->getTag(), PPresetBankEditController::kNewFolderTag);
    // The caller owns the commands menu and releases it.
    commands->release();
    menu->release();
    // The view goes before the controller that created it.
    view->release();
    controller->release();
    platform::ui::setBackend(nullptr);
}

TEST_F(PresetBrowser, BankEditorPanesHaveTheSchemesHeaderColourAndAMovableBorder)
{
    platform::ui::setBackend(std::make_unique<platform::ui::HeadlessBackend>());
    auto* scheme = new UScheme;
    // The new scheme is made current before any editor exists, so that the panes take their
    // colours from it.
    UScheme::setCurrent(scheme);
    struct Case
    {
        const char* named; // the skin's "presetBankHeader", or none
        UColor expected;
    };
    // The plain case has to run first: the named colour is set on the scheme in the second round
    // and is not removed again. The text in the table just switches this on and labels the trace;
    // the colour itself is given as a number.
    const Case cases[] = { { nullptr, scheme->getColor(7) }, { "#336699", UColor::fromRGB(0x336699) } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.named ? c.named : "none");
        if (c.named)
            scheme->setNamedColor("presetBankHeader", UColor::fromRGB(0x336699));
        auto* controller = new PPresetBankEditController(owner);
        UView* view = controller->createMainView(FTypes::Rect(0, 0, 600, 300));
        ASSERT_NE(view, nullptr);
        // The order of the three subviews matters below: left pane, right pane, then the divider.
        ASSERT_EQ(view->getSubviewCount(), 3);
        UView* left = view->getSubviews()->at(0);
        UView* right = view->getSubviews()->at(1);
        auto* border = cmCast<USeparatorView>(view->getSubviews()->at(2));
        ASSERT_NE(border, nullptr) << "a movable divider joins the panes";
        // The panes may leave a gap to the divider but must not reach under it.
        EXPECT_LE(left->getFrame().right, border->getFrame().left);
        EXPECT_GE(right->getFrame().left, border->getFrame().right);
        // The divider has to know its neighbours on both sides, as moving it resizes them.
        EXPECT_EQ(border->getFirstView(0), left);
        EXPECT_EQ(border->getSecondView(0), right);
        int32_t fills = 0;
        for (UView* pane : { left, right }) {
            // Each pane starts with its header, and the header with the frame that fills it, so
            // both are found at index 0.
            UView* header = pane->getSubviews()->at(0);
            EXPECT_EQ(header->getHeight(), 24);
            auto* fill = cmCast<UFrame>(header->getSubviews()->at(0));
            ASSERT_NE(fill, nullptr);
            EXPECT_TRUE(fill->getBrush().color.isEqual(c.expected));
            ++fills;
        }
        EXPECT_EQ(fills, 2);
        view->release();
        controller->release();
    }
    // The scheme is taken out of use before its release, so the current one does not point to a
    // destroyed object.
    UScheme::setCurrent(nullptr);
    scheme->release();
    platform::ui::setBackend(nullptr);
}

namespace {

// Keeps the usage reports instead of counting them.
class PresetUsageRecorder : public UApplication
{
public:
    PresetUsageRecorder()
        : UApplication(1, "Presets")
    {
    }
    void recordUsage(const char* category, const char* name, int32_t count) override
    {
        seen.push_back(std::string(category) + "/" + name + " " + std::to_string(count));
    }
    std::vector<std::string> seen;
};

// Takes the place of the real browser window and reports success, so that openChoice goes through
// without showing anything.
bool presetTestOpener(PPresetChoice*, const FTypes::Point&)
{
    return true;
}

// Lists the open banks in tree order. The root is left out, as it is no folder that a filter would
// open.
std::vector<std::string> expandedFolders(GTree* tree)
{
    std::vector<std::string> out;
    GTreeIterator walk(tree, GTreeIterator::kAll | GTreeIterator::kDescend);
    for (GTreeEntry* e = walk.current(); e; e = walk.next())
        if (auto* bank = cmCast<PPresetBank>(e->getObject()); bank && e != tree->getRoot() && e->hasFlag(GTreeEntry::kExpanded))
            out.push_back(bank->getBankName());
    return out;
}

} // namespace

TEST_F(PresetBrowser, AFilterOpensEverythingAndNoFilterOnlyTheWayToTheCurrentPreset)
{
    PresetUsageRecorder app;
    auto* informer = new PPresetChoiceInformer(top, owner);
    informer->showActivePreset();
    // Init lies directly in the root bank, so no folder has to be opened to show it.
    EXPECT_TRUE(expandedFolders(informer->getTree()).empty());
    // Both folder names contain an "a", so both are listed, and with a filter set each listed
    // folder is opened.
    informer->setFilter("a");
    EXPECT_EQ(expandedFolders(informer->getTree()), (std::vector<std::string> { "Pads", "Leads" }));
    informer->setFilter("a"); // unchanged: not reported again
    // Set directly on the value, without loading: Init takes 0, Pads 1 and 2, Leads 3 and 4, so 4
    // is the second preset of Leads.
    cmCast<UValue>(owner->getPresetChoiceValue())->setValue(4); // "Saw" in Leads
    informer->setFilter("");
    // Clearing the filter closes Pads again, since the way to Saw leads through Leads alone.
    EXPECT_EQ(expandedFolders(informer->getTree()), (std::vector<std::string> { "Leads" }));
    // Three of the calls set a filter, but two reports arrive: one for "a" and one for clearing
    // it.
    EXPECT_EQ(app.seen, (std::vector<std::string> { "DevicePresetChoice/Set filter 1", "DevicePresetChoice/Set filter 1" }));
    informer->release();

    // The opener is shared by the choices, so it is set before openChoice and taken out again at
    // the end.
    PPresetChoice::setBrowserOpener(&presetTestOpener);
    auto* choice = new PPresetChoice(FTypes::Rect(0, 0, 100, 18), 0, owner);
    EXPECT_TRUE(choice->openChoice());
    EXPECT_EQ(app.seen.back(), "DevicePresetChoice/doPresetChoice 1");
    choice->release();
    PPresetChoice::setBrowserOpener(nullptr);
}
