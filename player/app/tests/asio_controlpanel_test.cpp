/*
 * Drives the ASIO control panel with no user at hand: a modal loop runner set by the test gets the
 * panel's window, reads the size menu, changes the choice and presses a button. The chosen size
 * ends up in the default pool, and the host learns of it by a reset request, which the test host
 * counts. The fixture starts the app before installing the panel, and clears the runners and the
 * stored size before the base teardown.
 */
#include "framework/core/fdefaults.h"
#include "framework/gui/app/tests/app_test_support.h"
#include "framework/gui/lists/umenu.h"
#include "framework/gui/lists/umenuvalue.h"
#include "framework/gui/lists/uoptionmenu.h"
#include "player/app/asiocontrolpanel.h"
#include "asiotesthost.h"

#include <gtest/gtest.h>

namespace {

class AsioPanelFixture : public AppFixture
{
protected:
    void SetUp() override
    {
        startApp(1);
        installAsioControlPanel();
    }
    void TearDown() override
    {
        // The test's runners capture its locals by reference, so none may stay set once the test
        // body is over.
        UController::setModalLoopRunner(nullptr);
        setAsioControlPanelRunner(nullptr);
        gDefaultPool->removeDefaults(kAsioBufferSizeGroup, 0);
        AppFixture::TearDown();
    }
    static void pressButton(UModalDialog* d, int32_t tag)
    {
        UControl* control = UModalDialog::findControl(d, tag);
        // This assertion returns from the helper alone; the runner carries on after a missing
        // button.
        ASSERT_NE(control, nullptr);
        control->getValue()->setValueNotify(control->getValue()->getMax());
    }
};

} // namespace

TEST_F(AsioPanelFixture, OffersTheSizesInsideTheDriversRangeAndStoresTheOneChosen)
{
    AsioTestDevices devices;
    platform::audio::ScriptedDevice::Script s;
    s.name = "Desk";
    s.minFrames = 100;
    s.maxFrames = 1000;
    devices.add(s);
    devices.install();
    ASSERT_EQ(asioTestOpen("Desk"), kAsioOK);
    AsioTestHost host;
    ASSERT_EQ(host.createBuffers(2, 256), kAsioOK);
    std::vector<std::pair<std::string, bool>> items;
    int32_t shown = 0;
    UController::setModalLoopRunner([&](UWindow* w) {
        auto* panel = static_cast<AsioControlPanel*>(w);
        UOptionMenu* menu = panel->getSizeMenu();
        shown = menu->getValue()->getValue();
        auto* value = static_cast<UMenuValue*>(menu->getValue());
        IMenu* list = value->getMenu();
        for (int32_t i = 0; i < list->countItems(); ++i) {
            UMenuItem* item = UMenuItem::fromFace(list->getItemFace(i));
            items.emplace_back(item->getTitle(), item->isEnabled());
        }
        menu->getValue()->setValue(512);
        pressButton(panel, 1);
    });
    ASSERT_EQ(asioControlPanel(), kAsioOK);
    EXPECT_EQ(shown, 256) << "the preferred size is selected";
    // With 100 to 1000 frames allowed, 64 is too small and 1024 upwards too large; these stay
    // listed but disabled.
    std::vector<std::pair<std::string, bool>> expected = { { "64", false },   { "128", true },   { "192", true },
                                                           { "256", true },   { "384", true },   { "512", true },
                                                           { "768", true },   { "1024", false }, { "2048", false },
                                                           { "4096", false } };
    EXPECT_EQ(items, expected);
    int32_t stored = 0;
    EXPECT_TRUE(gDefaultPool->getInt(kAsioBufferSizeGroup, kAsioBufferSizeKey, stored));
    EXPECT_EQ(stored, 512);
    EXPECT_EQ(host.message(kAsioResetRequest), 1) << "the host reopens with the new size";

    UController::setModalLoopRunner([&](UWindow* w) {
        static_cast<AsioControlPanel*>(w)->getSizeMenu()->getValue()->setValue(128);
        // Tag -1 cancels where tag 1 accepted: 128 is not stored, and the reset count, which adds
        // up over both runs, stays at 1.
        pressButton(static_cast<UModalDialog*>(w), -1);
    });
    ASSERT_EQ(asioControlPanel(), kAsioOK);
    EXPECT_TRUE(gDefaultPool->getInt(kAsioBufferSizeGroup, kAsioBufferSizeKey, stored));
    EXPECT_EQ(stored, 512) << "Cancel changes nothing";
    EXPECT_EQ(host.message(kAsioResetRequest), 1);
}
