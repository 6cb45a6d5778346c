/*
 * Follows a device panel from registration to its window, using the shared object from
 * getDevicePanels. Registered panels become buttons in the strip, and a press goes through the
 * button's value to the strip, which has the panel's function build a view and opens a window for
 * it. Listeners then hear of the opening or closing. Work is posted in between, so pump has to run
 * before buttons, windows or events are inspected. A last test checks the table of standard value
 * names on its own.
 */
#include "framework/gui/windows/tests/windows_test_support.h"

#include "framework/core/fmessage.h"
#include "framework/gui/controls/utextbutton.h"
#include "framework/gui/lists/umenu.h"
#include "framework/gui/values/uvalue.h"
#include "player/devicesui/ppanelmaker.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Stays -1 until a panel is really built, which shows that registering alone makes no view.
int32_t gMadeWithArgument = -1;

CmObject* makePanelView(int32_t argument)
{
    gMadeWithArgument = argument;
    return new UView(FTypes::Rect(0, 0, 200, 120), "Panel View");
}

// Keeps what "Device Panel OpenClose" told it.
class PanelListener : public CmObject
{
public:
    int32_t receiveMessage(FMessage* message) override
    {
        if (!message || !message->isName("Device Panel OpenClose"))
            return false;
        const char* id = message->getString("ID");
        // The same message reports both directions: it carries the window when a panel opens and
        // none when it closes.
        events.push_back(std::string(id ? id : "") + (message->getObject("Window") ? " open" : " closed"));
        return true;
    }
    std::vector<std::string> events;
};

class Panels : public WindowsFixture
{
protected:
    void TearDown() override
    {
        // The panels are shared between tests, so they are reset while the window fixture they
        // rely on still stands.
        resetDevicePanels();
        WindowsFixture::TearDown();
    }
    // Collected anew on each call, because registering and unregistering change the strip's
    // buttons. Other subviews of the column are skipped.
    std::vector<UTextButton*> stripButtons()
    {
        std::vector<UTextButton*> out;
        PPanelStrip* strip = getDevicePanels()->getPanelStrip();
        if (!strip || !strip->getColumn() || !strip->getColumn()->getSubviews())
            return out;
        for (UView* v : *strip->getColumn()->getSubviews())
            if (auto* b = cmCast<UTextButton>(v))
                out.push_back(b);
        return out;
    }
};

} // namespace

TEST_F(Panels, TheStripsThirdButtonTogglesPanelTwo)
{
    PDevicePanels* panels = getDevicePanels();
    PanelListener listener;
    panels->addPanelListener(&listener);
    panels->showPanelStrip();
    ASSERT_NE(panels->getPanelStrip(), nullptr);
    EXPECT_TRUE(stripButtons().empty()); // no panels: only the frame and the column

    ASSERT_TRUE(panels->registerPanel("Mixer", 10, &makePanelView, false));
    ASSERT_TRUE(panels->registerPanel("Transport", 11, &makePanelView, false));
    ASSERT_TRUE(panels->registerPanel("Meters", 12, &makePanelView, true));
    pump();
    std::vector<UTextButton*> buttons = stripButtons();
    ASSERT_EQ(buttons.size(), 3u);
    // Buttons share one width although their titles differ in length.
    EXPECT_EQ(buttons[0]->getFrame().getWidth(), buttons[2]->getFrame().getWidth());
    EXPECT_STREQ(buttons[2]->getName(), "Meters");
    EXPECT_NE(manager->findFactory("Meters"), nullptr);
    EXPECT_NE(manager->findFactory("PPanelStrip"), nullptr);

    // Pressing the third button reaches the strip with tag 1002.
    UValue* press = buttons[2]->getValue();
    // Calling the value's target directly has the effect of a click without mouse events.
    press->getTarget()->update(press, kChanged);
    pump();
    EXPECT_EQ(gMadeWithArgument, 12);
    UWindow* window = panels->getPanelWindow("Meters");
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(manager->findFactory("Meters")->isFactoryOf(window));
    EXPECT_EQ(panels->getPanelWindow("Mixer"), nullptr);
    EXPECT_EQ(listener.events, (std::vector<std::string> { "Meters open" }));

    // The same press again closes it (it is the front window).
    window->bringToFront();
    pump();
    // A null result means the toggle closed the window instead of opening one.
    EXPECT_EQ(panels->togglePanelAt(2), nullptr);
    pump();
    EXPECT_EQ(panels->getPanelWindow("Meters"), nullptr);
    EXPECT_EQ(listener.events.back(), "Meters closed");

    // The menu: one item per panel, tagged 0x12000 | index.
    auto* menu = new UMenu;
    panels->buildPanelMenu(menu);
    ASSERT_EQ(menu->countItems(), 3);
    EXPECT_EQ(menu->getItem(1)->getTag(), 0x12001);
    menu->release();

    EXPECT_TRUE(panels->unregisterPanel("Transport", 11));
    // The panel is gone after the first call, so a repeat finds nothing and answers false.
    EXPECT_FALSE(panels->unregisterPanel("Transport", 11));
    EXPECT_EQ(manager->findFactory("Transport"), nullptr);
    pump();
    EXPECT_EQ(stripButtons().size(), 2u);
    // The listener lives on the stack and must be taken off before it goes out of scope.
    panels->removePanelListener(&listener);
}

// The cases sit on both sides of the table's edges, such as 1031 and 1032 or 4038 and 4039. A
// number in a gap has to give an empty string, since comparing with a null result would fail.
TEST(StandardValueNames, TableAndGaps)
{
    const std::pair<int32_t, const char*> cases[] = {
        { 1024, "name" },   { 1031, "insert" },    { 1032, "" },
        { 3999, "" },       { 4000, "selected" },  { 4009, "meter" },
        { 4037, "usePreRoll" }, { 4038, "usePostRoll" }, { 4039, "" },
    };
    for (const auto& c : cases)
        EXPECT_STREQ(standardValueName(c.first), c.second) << c.first;
}
