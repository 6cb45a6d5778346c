/*
 * Tests the table in which ports are shown, hidden and renamed, and its effect on port menus.
 * Devices with test ports are registered through the fixture, a PPortSetupDef lists the ports
 * matching a query, and cell clicks or value updates change the ports themselves. Menus are
 * rebuilt afterwards to see whether a port is offered. Dialogs are scripted: an answer is queued
 * before the click that asks, and the questions asked are counted.
 */
#include "framework/core/fmessenger.h"
#include "framework/gui/lists/ucolumnlist.h"
#include "framework/gui/lists/umatrixview.h"
#include "framework/gui/lists/umenu.h"
#include "framework/gui/values/ustringvalue.h"
#include "platform/dialogs/dialogs.h"
#include "player/devices/pdevice.h"
#include "player/devices/pportvalue.h"
#include "player/devices/tests/devices_test_support.h"
#include "player/devicesui/pportsetupdef.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class PortSetup : public ::testing::Test
{
protected:
    void SetUp() override { platform::dialogs::script::reset(); }
    // The devices go first, then what the port registry remembers of them. Messages posted on the
    // way are delivered here, so that they do not reach the next test.
    void TearDown() override
    {
        for (PDevice* d : devices)
            d->release();
        gPortRegistry->clearDescriptors();
        gPortRegistry->forgetPortSetup();
        gMessenger->deliverPosted();
        platform::dialogs::script::reset();
    }
    // A port gets its owner before it is added, and goes to the outputs or inputs by its own
    // direction. The fixture keeps the device and releases it in TearDown.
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
    static std::vector<std::string> menuTitles(PPortValue& value)
    {
        std::vector<std::string> out;
        // The menu is rebuilt on each call, so the titles reflect the visibility of the ports at
        // that moment.
        value.rebuildMenu();
        UMenu* menu = value.getMenuObject();
        for (int32_t i = 0; i < menu->countItems(); ++i)
            out.push_back(menu->getItem(i)->getTitle());
        return out;
    }
    // Looks for the text inside the titles, so a title may carry more than the port name.
    static bool has(const std::vector<std::string>& list, const std::string& text)
    {
        for (const std::string& s : list)
            if (s.find(text) != std::string::npos)
                return true;
        return false;
    }
    std::vector<PDevice*> devices;
};

std::string cell(PPortSetupDef& def, int32_t column, int32_t row)
{
    FTypes::String text;
    def.getCellText(column, row, text);
    return text.text();
}

} // namespace

TEST_F(PortSetup, ColumnsAndRowsIncludeHiddenPortsOrderedByName)
{
    auto* b = new TestPort(nullptr, "Port B", false);
    auto* a = new TestPort(nullptr, "Port A", false);
    auto* source = new TestPort(nullptr, "Keys", true);
    // Port B is added before Port A, so the order of adding cannot pass for the order by name.
    deviceWith("Interface", { b, a, source });
    a->setVisible(false);
    PPortQuery query(PPortQuery::kAnyDirection, "midi");
    auto* def = new PPortSetupDef(query);
    UColumnList* columns = PPortSetupDef::makeColumns();
    ASSERT_EQ(columns->getCount(), 6);
    EXPECT_STREQ(columns->getColumnAt(3)->name.text(), "Show As");
    EXPECT_EQ(columns->getColumnAt(5)->minWidth, 50);
    columns->release();

    ASSERT_EQ(def->countRows(), 3);
    std::vector<std::string> names;
    for (int32_t row = 0; row < 3; row++)
        names.push_back(cell(*def, PPortSetupDef::kSystemNameColumn, row));
    // Outputs ("In") and inputs ("Out") apart, by system name within each.
    EXPECT_TRUE((names == std::vector<std::string> { "Keys", "Port A", "Port B" })
                || (names == std::vector<std::string> { "Port A", "Port B", "Keys" }));
    // Port A is row 0 when its group comes first and row 1 when Keys precedes it.
    int32_t hiddenRow = names[0] == "Port A" ? 0 : 1;
    EXPECT_FALSE(def->getRowPort(hiddenRow)->isVisible());
    EXPECT_EQ(cell(*def, PPortSetupDef::kDirectionColumn, hiddenRow), "In"); // data entering the player
    EXPECT_EQ(cell(*def, PPortSetupDef::kStateColumn, hiddenRow), "Inactive");
    EXPECT_EQ(cell(*def, PPortSetupDef::kDeviceColumn, hiddenRow), "Interface");

    // The port is missing from port menus until its box is ticked.
    auto* connector = new TestPort(nullptr, "Player In", true);
    deviceWith("Player", { connector });
    PPortQuery menuQuery(PPortQuery::kInputs, "midi");
    PPortValue value(connector, &menuQuery);
    EXPECT_FALSE(has(menuTitles(value), "Port A"));
    // The click changes the port itself, and the hidden port keeps its row, so the same row number
    // works before and after.
    EXPECT_TRUE(def->onCellClick(FTypes::Rect(), PPortSetupDef::kVisibleColumn, hiddenRow, false));
    EXPECT_TRUE(a->isVisible());
    EXPECT_TRUE(has(menuTitles(value), "Port A"));
    // A key action on the box does nothing.
    EXPECT_FALSE(def->onCellClick(FTypes::Rect(), PPortSetupDef::kVisibleColumn, hiddenRow, true));
    EXPECT_TRUE(a->isVisible());
    // Rows outside the table are ignored.
    EXPECT_TRUE(def->onCellClick(FTypes::Rect(), PPortSetupDef::kVisibleColumn, 99, false));
    def->release();
}

// Hiding a port would cut its connections, except those to the merged port. The three steps are:
// merged alone, a further connection with Cancel, then the same with Hide.
TEST_F(PortSetup, HidingAsksOnlyForConnectionsOtherThanMerged)
{
    auto* source = new TestPort(nullptr, "Keys", false, "midi", nullptr, true);
    auto* merged = new TestPort(nullptr, "All", true, "midi", "merged");
    auto* other = new TestPort(nullptr, "Synth In", true);
    deviceWith("Interface", { source });
    deviceWith("Merged", { merged });
    deviceWith("Synth", { other });
    ASSERT_TRUE(source->connect(merged));
    PPortQuery query(PPortQuery::kAnyDirection, "midi");
    auto* def = new PPortSetupDef(query);
    // The row is looked up again before each click instead of relying on a fixed order; -1 means
    // that the port is not listed.
    auto rowOf = [&](PPort* p) {
        for (int32_t r = 0; r < def->countRows(); r++)
            if (def->getRowPort(r) == p)
                return r;
        return -1;
    };
    // Only merged: hidden at once, the connection kept, nothing asked.
    def->onCellClick(FTypes::Rect(), PPortSetupDef::kVisibleColumn, rowOf(source), false);
    EXPECT_FALSE(source->isVisible());
    EXPECT_TRUE(platform::dialogs::script::asked().empty());
    EXPECT_EQ(source->getConnectionCount(), 1);
    source->setVisible(true);

    // Another connection: asked; Cancel keeps everything, Hide drops only it.
    ASSERT_TRUE(source->connect(other));
    // Button 1 is Cancel and button 0 is Hide. The answer has to be set before the click, as the
    // question is asked during it.
    platform::dialogs::script::answerButton(1);
    def->onCellClick(FTypes::Rect(), PPortSetupDef::kVisibleColumn, rowOf(source), false);
    EXPECT_TRUE(source->isVisible());
    EXPECT_EQ(source->getConnectionCount(), 2);
    platform::dialogs::script::answerButton(0);
    def->onCellClick(FTypes::Rect(), PPortSetupDef::kVisibleColumn, rowOf(source), false);
    EXPECT_FALSE(source->isVisible());
    ASSERT_EQ(source->getConnectionCount(), 1);
    EXPECT_EQ(source->getConnection(0), merged);
    // Two questions in all: the first hiding, with merged alone, added none.
    ASSERT_EQ(platform::dialogs::script::asked().size(), 2u);
    EXPECT_NE(platform::dialogs::script::asked()[0].alert.message.find("currently used"), std::string::npos);
    def->release();
}

TEST_F(PortSetup, ShowAsTextSetsOrClearsTheUserName)
{
    auto* port = new TestPort(nullptr, "Port 1", false);
    deviceWith("Interface", { port });
    PPortQuery query(PPortQuery::kAnyDirection, "midi");
    auto* def = new PPortSetupDef(query);
    auto* view = new UMatrixView(FTypes::Rect(0, 0, 400, 200), 0, def, PPortSetupDef::makeColumns());
    // update is given just the typed value; the focused row and column tell it which port and
    // which property are meant.
    view->setFocusRow(0);
    view->setFocusColumn(PPortSetupDef::kShowAsColumn);
    UStringValue typed;
    typed.fromString("Keyboard");
    def->update(&typed, kChanged);
    EXPECT_STREQ(port->getUserName().text(), "Keyboard");
    EXPECT_EQ(cell(*def, PPortSetupDef::kShowAsColumn, 0), "Keyboard");
    typed.fromString("Port 1");
    def->update(&typed, kChanged);
    // Typing the system name clears the user name instead of storing a copy, and the cell falls
    // back to the system name.
    EXPECT_EQ(port->getUserName().length(), 0);
    EXPECT_EQ(cell(*def, PPortSetupDef::kShowAsColumn, 0), "Port 1");
    // Just the view is released: the definition and the columns were handed to it when it was
    // made.
    view->release();
}
