/*
 * Checks the value that stands for a chosen port: its number is a port's runtime ID, and 0 means
 * not connected. A query picks the ports that rebuildMenu puts into the menu, while a connector
 * port, if given, supplies the source that is shown. The tests compare the menu titles, the text
 * and the value after ports are wired or notices sent, and one runs the popup from opening to
 * choice. Devices and aliases live in the process-wide gPortRegistry, so the fixture must empty it
 * after each test.
 */
#include "framework/core/fmessenger.h"
#include "framework/gui/lists/umatrixview.h"
#include "framework/gui/lists/umenu.h"
#include "player/devices/paliasport.h"
#include "player/devices/pdevice.h"
#include "player/devices/pportvalue.h"
#include "player/devices/tests/devices_test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Hears what a value tells its target.
class Target : public CmObject
{
public:
    void update(CmObject*, int32_t message) override
    {
        if (message == kChanged)
            ++told;
    }
    int32_t told = 0;
};

class PortValues : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // The step runner outlives the test that set it, and its lambda refers to that test's
        // locals, so it is dropped before anything else.
        UPopupSelector::setStepRunner(nullptr);
        for (PDevice* d : devices)
            d->release();
        gPortRegistry->clearDescriptors();
        gPortRegistry->forgetPortSetup();
        // Messages still queued are delivered here, so that they don't arrive in the middle of the
        // next test.
        gMessenger->deliverPosted();
    }
    // Ports go in by their own direction, so an index counts only ports of that direction, in list
    // order. The fixture keeps the device and releases it in TearDown; tests must not release it
    // themselves.
    PDevice* deviceWith(const char* name, std::initializer_list<TestPort*> ports)
    {
        auto* device = new PDevice(name);
        for (TestPort* p : ports) {
            p->setOwner(device);
            if (p->isOutput())
                device->addOutput(p, true);
            else
                device->addInput(p, true);
        }
        devices.push_back(device);
        return device;
    }
    static std::vector<std::string> titles(PPortValue& value)
    {
        std::vector<std::string> out;
        UMenu* menu = value.getMenuObject();
        for (int32_t i = 0; i < menu->countItems(); ++i)
            out.push_back(menu->getItem(i)->getTitle());
        return out;
    }
    std::vector<PDevice*> devices;
};

} // namespace

TEST_F(PortValues, WithoutPortsTheMenuHoldsOnlyNotConnected)
{
    PPortQuery query(PPortQuery::kOutputs, "midi");
    PPortValue value(nullptr, &query);
    // Even with no match the fixed first entry is there, and no separator follows it.
    value.rebuildMenu();
    EXPECT_EQ(titles(value), std::vector<std::string> { "Not Connected" });
    FTypes::String text;
    value.toString(text);
    EXPECT_STREQ(text.text(), "Not Connected");
    value.clearMenu();
    EXPECT_EQ(value.getMenuObject()->countItems(), 0);
}

TEST_F(PortValues, PortsGroupByTypeAndSubtypeAndAliasesNeverShow)
{
    deviceWith("Dev", { new TestPort(nullptr, "Midi A", false, "midi", "system"),
                        new TestPort(nullptr, "Audio A", false, "audio", "system"),
                        new TestPort(nullptr, "Midi B", false, "midi", "virtual"),
                        new TestPort(nullptr, "Audio B", false, "audio", "system") });
    auto* descriptor = new PPortDescriptor;
    descriptor->id = "O|Gone|Lost";
    descriptor->type = "midi";
    PAliasPort* alias = gPortRegistry->createAliasPort(descriptor);
    descriptor->release();
    ASSERT_NE(alias, nullptr);
    PPortQuery query(PPortQuery::kOutputs, nullptr);
    PPortValue value(nullptr, &query);
    value.rebuildMenu();
    EXPECT_EQ(titles(value), (std::vector<std::string> { "Not Connected", "~-~", "Audio A", "Audio B", "~-~",
                                                         "Midi B", "~-~", "Midi A" }));
    // Item 2 is "Audio A", after "Not Connected" and a separator. It was the second output added,
    // hence getOutput(1): menu order is not the order of adding.
    EXPECT_EQ(value.getMenuObject()->getItem(2)->getTag(),
              cmCast<PPort>(devices[0]->getOutput(1))->getRuntimeID());
    gPortRegistry->removeAliasIfUnused(alias);
}

TEST_F(PortValues, AConnectorShowsItsSourceEvenWhenTheQueryHidesIt)
{
    auto* hidden = new TestPort(nullptr, "Hidden", false, "midi", nullptr, true);
    auto* input = new TestPort(nullptr, "In", true, "midi");
    deviceWith("Src", { hidden });
    deviceWith("Dst", { input });
    hidden->setFlag(PPort::kHidden, true);
    hidden->connect(input);
    PPortQuery query(PPortQuery::kAnyDirection, "midi");
    PPortValue value(input, &query);
    // The source is already read when the value is built, before there is a menu.
    EXPECT_EQ(value.getValue(), hidden->getRuntimeID());
    value.rebuildMenu();
    EXPECT_EQ(titles(value), (std::vector<std::string> { "Not Connected", "~-~", "Hidden" }));
    FTypes::String text;
    value.toString(text);
    EXPECT_STREQ(text.text(), "Hidden");

    // The connector's change notice re-reads the source.
    hidden->disconnect(input);
    input->changed(kChanged);
    EXPECT_EQ(value.getValue(), 0);
}

TEST_F(PortValues, RegistryChangesReReadTheConnectorExceptForRenames)
{
    auto* out = new TestPort(nullptr, "Out", false, "midi", nullptr, true);
    auto* in = new TestPort(nullptr, "In", true, "midi");
    deviceWith("A", { out });
    deviceWith("B", { in });
    Target target;
    PPortValue value(in, nullptr);
    value.setTarget(&target, 1);
    out->connect(in);
    gPortRegistry->notify(out, PPortRegistry::kPortNameChanged);
    // The value was built before the connection was made, so it keeps 0 until a notice makes it
    // read the source again.
    EXPECT_EQ(value.getValue(), 0) << "a rename does not re-read";
    gPortRegistry->notify(out, PPortRegistry::kPortsChanged);
    EXPECT_EQ(value.getValue(), out->getRuntimeID());
    // The target is a local of the test, so the value lets go of it before both go out of scope.
    value.setTarget(nullptr, 0);
}

TEST_F(PortValues, TheConnectionSummaryNamesTwoAndThenDots)
{
    auto* source = new TestPort(nullptr, "Src", false, "midi", nullptr, true);
    auto* a = new TestPort(nullptr, "A", true, "midi");
    auto* b = new TestPort(nullptr, "B", true, "midi");
    auto* c = new TestPort(nullptr, "C", true, "midi");
    deviceWith("S", { source });
    deviceWith("D", { a, b, c });
    FTypes::String text("untouched");
    // With no connections the call answers false and leaves the caller's text as it was.
    EXPECT_FALSE(PPortValue::getConnectionText(source, text));
    EXPECT_STREQ(text.text(), "untouched");
    source->connect(a);
    source->connect(b);
    EXPECT_TRUE(PPortValue::getConnectionText(source, text));
    EXPECT_STREQ(text.text(), "[ A ] [ B ] ");
    source->connect(c);
    // The text is replaced, not extended: two names still stand there, and the third port shows
    // only as dots.
    PPortValue::getConnectionText(source, text);
    EXPECT_STREQ(text.text(), "[ A ] [ B ] ...");
}

TEST_F(PortValues, ThePopUpTableChoosesNotConnectedAndTellsTheTarget)
{
    auto* out = new TestPort(nullptr, "Out", false, "midi", nullptr, true);
    deviceWith("A", { out });
    Target target;
    PPortQuery query(PPortQuery::kOutputs, "midi");
    PPortValue value(nullptr, &query);
    // The value is set before the target is attached, so the single notice counted at the end
    // comes from the popup alone.
    value.setValue(out->getRuntimeID());
    value.setTarget(&target, 1);
    int32_t opened = -1, rows = -1;
    // Stands in for the user while popup runs. It answers false until a selector window is
    // running, then notes the selected row and row count, moves the mouse to the top row and
    // presses a key to take it.
    UPopupSelector::setStepRunner([&]() {
        UPopupSelectorWindow* window = UPopupSelectorWindow::getRunning();
        if (!window)
            return false;
        if (auto* shown = cmCast<UMatrixView>(window->getFirstSubview())) {
            opened = shown->getFirstSelected();
            rows = shown->getRowCount();
        }
        window->onMouseMove(FTypes::Point(10, 3));
        window->onKeyDown(UKeyCode(0, 4, 0));
        return true;
    });
    IMenuPopupSelector* face = nullptr;
    ASSERT_EQ(value.queryInterface(IMenuPopupSelector::iid, reinterpret_cast<void**>(&face)), kResultOk);
    EXPECT_TRUE(face->popup(FTypes::Point(100, 100)));
    face->release();
    // The rows are "Not Connected", a separator and "Out", so the current port is at index 2 of 3.
    EXPECT_EQ(opened, 2) << "the current port's row";
    EXPECT_EQ(rows, 3);
    EXPECT_EQ(value.getValue(), 0);
    EXPECT_EQ(target.told, 1);
    EXPECT_EQ(value.getMenuObject()->countItems(), 0) << "the menu is emptied afterwards";
    value.setTarget(nullptr, 0);
}
