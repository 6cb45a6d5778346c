/*
 * Checks the help button and the help switch from click to help page, with HelpServices recording
 * the topics that would be opened. A control with a locator passes it to the window it is added to
 * and opens it on a click; a button without one opens the window's topic instead. Clicks are told
 * apart from other changes of the control's value, which must open nothing. The fixture installs a
 * headless backend, the services and one shown window, in that order, and the controls added to
 * the window go with it.
 */
#include "framework/core/utranslator.h"
#include "framework/gui/controls/uhelpbutton.h"
#include "framework/gui/values/uvalue.h"
#include "framework/gui/views/uscheme.h"
#include "framework/gui/views/uwindow.h"
#include "framework/gui/views/uwindowservices.h"
#include "platform/ui/headless.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// The shell's help service as a log; the mouse is up, so a click ends at once.
class HelpServices : public UWindowServices
{
public:
    bool showHelpTopic(const char* topic) override
    {
        // Building a std::string from a null pointer is undefined, so null gets a text of its own.
        // It also keeps a null topic distinct from an empty one in the log.
        shown.push_back(topic ? topic : "(null)");
        return true;
    }
    int32_t getMouseButtons() override { return 0; }
    std::vector<std::string> shown;
};

class HelpControlTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        platform::ui::setBackend(std::make_unique<platform::ui::HeadlessBackend>());
        UWindowServices::set(&services);
        window = new UWindow(FTypes::Rect(0, 0, 300, 200), "w", 0);
        window->createPlatformWindow();
        window->show();
    }
    void TearDown() override
    {
        // The window goes while the services and the backend are still installed. The global
        // services pointer refers to a member of this fixture, so it must be cleared before the
        // fixture is destroyed. The translator is reset here because one test replaces it for the
        // whole process.
        window->release();
        UWindowServices::set(nullptr);
        platform::ui::setBackend(nullptr);
        setLiteralTranslator(nullptr);
    }
    HelpServices services;
    UWindow* window = nullptr;
};

TEST_F(HelpControlTest, EveryClickOnTheButtonOpensItsLocator)
{
    auto* button = new UHelpButton(FTypes::Rect(10, 10, 80, 30), 0, nullptr, "mixer");
    EXPECT_STREQ(button->getName(), "Help");
    window->addView(button);
    EXPECT_STREQ(window->getHelpTopic(), "mixer") << "attaching gives the window the locator";
    EXPECT_TRUE(button->onMouseDown(FTypes::Point(5, 5)));
    // The second press follows with nothing reset in between and must still open the page, so the
    // log holds the topic twice.
    EXPECT_TRUE(button->onMouseDown(FTypes::Point(5, 5)));
    EXPECT_EQ(services.shown, (std::vector<std::string> { "mixer", "mixer" }));
    // Changing the locator of an attached button updates the window's topic as well, not just the
    // button.
    button->setLocator("mixer/sends");
    EXPECT_STREQ(window->getHelpTopic(), "mixer/sends");
    EXPECT_STREQ(button->getLocator(), "mixer/sends");
}

TEST_F(HelpControlTest, ButtonWithoutLocatorOpensTheWindowsAndWithNeitherNothing)
{
    auto* button = new UHelpButton(FTypes::Rect(10, 10, 80, 30), 0, "About", nullptr);
    EXPECT_STREQ(button->getName(), "About");
    // A null locator reads back as an empty string, so callers can compare it without a null
    // check.
    EXPECT_STREQ(button->getLocator(), "");
    window->addView(button);
    button->onMouseDown(FTypes::Point(5, 5));
    EXPECT_TRUE(services.shown.empty());
    // The window's topic is looked up at the click, not when the button is added: the same button
    // opened nothing a moment ago and now opens this one.
    window->setHelpTopic("prefs");
    button->onMouseDown(FTypes::Point(5, 5));
    EXPECT_EQ(services.shown, (std::vector<std::string> { "prefs" }));
}

TEST_F(HelpControlTest, HelpControlsHearClicksOnlyNotOtherChangesOfTheirValue)
{
    auto* button = new UHelpButton(FTypes::Rect(10, 10, 80, 30), 0, nullptr, "a");
    auto* helpSwitch = new UHelpSwitch(FTypes::Rect(10, 40, 80, 60), nullptr, "b", nullptr);
    window->addView(button);
    window->addView(helpSwitch);
    // Each control is the target of its own value. The loop tries a silent set to the maximum, a
    // notice to dependents and a notified set to zero; a click differs from all three in that it
    // reaches the target with a value other than zero.
    for (UControl* c : { static_cast<UControl*>(button), static_cast<UControl*>(helpSwitch) }) {
        EXPECT_EQ(c->getValue()->getTarget(), c);
        c->getValue()->setValue(c->getMax());
        c->getValue()->changed(kChanged);
        c->getValue()->setValueNotify(0);
    }
    EXPECT_TRUE(services.shown.empty()) << "no notice to dependents and no zero reaches the page";
    // A copy shares the value; the original stays its target, and the copy
    // leaves it alone when it goes.
    UHelpButton* copy = button->clone();
    // The value is shared by pointer, so releasing the copy could disturb the original if the copy
    // had made itself the target.
    EXPECT_EQ(copy->getValue(), button->getValue());
    EXPECT_STREQ(copy->getLocator(), "a");
    copy->release();
    EXPECT_EQ(button->getValue()->getTarget(), button);
}

TEST_F(HelpControlTest, SwitchOpensItsLocatorOncePerClickAndSetsTheWindowsEvenEmpty)
{
    // A topic is set first so that the empty one found below can only come from adding the switch.
    window->setHelpTopic("before");
    auto* empty = new UHelpSwitch(FTypes::Rect(10, 40, 80, 60), "?", nullptr, nullptr);
    window->addView(empty);
    EXPECT_STREQ(window->getHelpTopic(), "") << "an empty locator replaces the window's";
    EXPECT_EQ(empty->getClickMode(), USwitchBase::kButton);
    empty->onMouseDown(FTypes::Point(5, 5));
    EXPECT_TRUE(services.shown.empty());

    auto* helpSwitch = new UHelpSwitch(FTypes::Rect(10, 70, 80, 90), nullptr, "keys", nullptr);
    window->addView(helpSwitch);
    EXPECT_STREQ(window->getHelpTopic(), "keys");
    helpSwitch->onMouseDown(FTypes::Point(5, 5));
    // A press sets the button switch and drops it back to 0. The fall back must not count as a
    // second click: two presses give two entries below, not four.
    EXPECT_EQ(helpSwitch->getIntValue(), 0) << "the button switch falls back silently";
    helpSwitch->onMouseDown(FTypes::Point(5, 5));
    EXPECT_EQ(services.shown, (std::vector<std::string> { "keys", "keys" }));
}

TEST_F(HelpControlTest, DefaultTitleIsTranslated)
{
    // The lambda captures nothing, so it converts to a plain function pointer. It returns a
    // literal or its own argument; the std::string serves only for the comparison, so no pointer
    // into a temporary gets out.
    setLiteralTranslator([](const char* english) -> const char* {
        return std::string(english) == "Help" ? "Hilfe" : english;
    });
    UHelpButton button(FTypes::Rect(0, 0, 80, 20), 0, nullptr, "x");
    UHelpSwitch helpSwitch(FTypes::Rect(0, 0, 80, 20), nullptr, "x", nullptr);
    EXPECT_STREQ(button.getName(), "Hilfe");
    EXPECT_STREQ(helpSwitch.getName(), "Hilfe");
}

TEST_F(HelpControlTest, SchemeKindOneIsAHelpButtonWithoutValueOfItsOwn)
{
    UScheme scheme;
    // The test holds its own reference to this value and releases it at the end, whether or not
    // the control takes it.
    auto* given = new UValue;
    UView* view = scheme.createControl(1, FTypes::Rect(10, 10, 90, 30), 0, given, nullptr);
    ASSERT_NE(view, nullptr);
    EXPECT_STREQ(view->getClassName(), "UHelpButton");
    auto* button = static_cast<UHelpButton*>(view);
    EXPECT_STREQ(button->getName(), "Help");
    EXPECT_NE(button->getValue(), given) << "a help button keeps its own value";
    EXPECT_EQ(button->getValue()->getTarget(), button);
    EXPECT_EQ(view->getFrame().left, 10);
    window->addView(view);
    // The scheme gives the button no locator, so the click falls back to the topic set on the
    // window.
    window->setHelpTopic("dialog");
    button->onMouseDown(FTypes::Point(5, 5));
    EXPECT_EQ(services.shown, (std::vector<std::string> { "dialog" }));
    given->release();
}

} // namespace
