// The description service a component creates by class id: dialogs and
// windows built from its own description for the component's controller.
#include "pluginui_test_component.h"
#include "pluginui_test_support.h"

#include "framework/gui/app/udesktop.h"
#include "framework/gui/app/umodaldialog.h"
#include "framework/gui/controls/ucontrol.h"
#include "framework/gui/description/uguidescription.h"
#include "framework/gui/description/uidescription.h"
#include "framework/gui/description/uiwizard.h"
#include "framework/gui/views/iwindow.h"
#include "framework/gui/views/upanel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace plugtest;

// These tests load a UGuiDescription from a small XML text and drive it through modal dialogs and
// windows opened by template name. The fixture makes a fresh service and controller for each test,
// gives the controller a "volume" value from 0 to 10, and passes the controller to the service as
// a plain FUnknown. The dialog test puts a function in place of the modal loop, while the window
// test works on the returned interface pointers and listens for closing.
const char kServiceDescription[] =
    "<skin>"
    "<template name=\"ask\" size=\"0,0,200,60\" buttons=\"ok,cancel\">"
    "<slider name=\"volume\" size=\"10,10,100,16\" style=\"horizontal\"/></template>"
    "<template name=\"tools\" size=\"0,0,160,40\"/>"
    "</skin>";

// Told when a window closes.
struct ServiceClosed : IWindowListener
{
    void onWindowClosed(IWindow*) override { ++closed; }
    int32_t closed = 0;
};

// An instrument is open, so the plug-in's application runs the dialogs.
class DescriptionServiceWindows : public pluginuitest::PluginUIFixture
{
protected:
    void SetUp() override
    {
        PluginUIFixture::SetUp();
        service = new UGuiDescription;
        ASSERT_EQ(service->loadDescriptionText(kServiceDescription), 0);
        controller->add("volume", new TestValue(1, 0, 10));
    }
    void TearDown() override
    {
        // The runner set by the dialog test captures locals of the test body by reference. They
        // are gone by now, so it is taken out before anything else is torn down.
        UController::setModalLoopRunner(nullptr);
        // Null once a test has released the service itself, which keeps the reference from being
        // given up twice.
        if (service)
            service->release();
        controller->release();
        pluginuitest::pluginUIPump();
        PluginUIFixture::TearDown();
    }

    FUnknown* object() { return static_cast<IPlugController*>(controller); }

    UGuiDescription* service = nullptr;
    TestController* controller = new TestController;
};

} // namespace

TEST_F(DescriptionServiceWindows, ADialogOfTheServicesOwnDescriptionAnswersItsButton)
{
    ASSERT_EQ(UIWizard::getInstance()->getDescription()->findTemplate("ask"), nullptr)
        << "the application's builder has no such template";
    struct Case
    {
        int32_t button;
        int32_t answer;
    };
    // Button 1 must make runDialog return 0 and button -1 must make it return 1. A missing
    // template also returns 1, so that answer alone does not tell the two apart.
    for (const Case& c : { Case { 1, 0 }, Case { -1, 1 } }) {
        UIWizard* during = nullptr;
        // Called from inside runDialog, so the wizard read here is the one in force while the
        // dialog is up.
        UController::setModalLoopRunner([&](UWindow* w) {
            during = gCurrentWizard;
            // Cancel is there only as the service's own template asks.
            UControl* button = UModalDialog::findControl(w, c.button);
            ASSERT_NE(button, nullptr);
            // Setting the value to its maximum with notification stands for a press of the button.
            button->getValue()->setValueNotify(button->getValue()->getMax());
        });
        UIWizard* before = gCurrentWizard;
        EXPECT_EQ(service->runDialog("ask", object()), c.answer) << c.button;
        EXPECT_EQ(during, service->getWizard()) << "its own builder is current while it runs";
        EXPECT_EQ(gCurrentWizard, before);
        EXPECT_EQ(UIWizard::getShellBuilder(), UIWizard::getInstance());
    }
    EXPECT_EQ(service->runDialog("missing", object()), 1);
}

TEST_F(DescriptionServiceWindows, WindowsOpenInTheirModeAndCloseWithTheService)
{
    FUnknown* document = nullptr;
    FUnknown* panel = nullptr;
    ASSERT_EQ(service->openDocumentWindow("ask", object(), &document), 0);
    ASSERT_EQ(service->openPanel("tools", object(), &panel), 0);
    ASSERT_NE(document, nullptr);
    ASSERT_NE(panel, nullptr);
    // The static casts check nothing at run time; the cmCast lines below confirm the window
    // classes.
    auto* documentWindow = static_cast<UWindow*>(static_cast<IWindow*>(document));
    auto* panelWindow = static_cast<UWindow*>(static_cast<IWindow*>(panel));
    EXPECT_NE(cmCast<UDocWindow>(documentWindow), nullptr);
    EXPECT_NE(cmCast<UPanel>(panelWindow), nullptr);
    EXPECT_STREQ(static_cast<IWindow*>(document)->getWindowTitle(), "ask");
    EXPECT_TRUE(documentWindow->isVisible());
    // Starts as a non-null dummy that is never dereferenced, so the null check proves that a
    // failed open writes the out pointer too.
    FUnknown* none = reinterpret_cast<FUnknown*>(1);
    EXPECT_EQ(service->openPanel("missing", object(), &none), 1);
    EXPECT_EQ(none, nullptr);

    // One closed by the user leaves the service's list; the other closes
    // with the service.
    ServiceClosed closed;
    static_cast<IWindow*>(document)->addWindowListener(&closed);
    static_cast<IWindow*>(panel)->addWindowListener(&closed);
    EXPECT_TRUE(static_cast<IWindow*>(document)->closeWindow());
    EXPECT_EQ(closed.closed, 1);
    service->release();
    service = nullptr;
    EXPECT_EQ(closed.closed, 2);
    // The references from the open calls keep both window objects valid after closing, so they are
    // given up last.
    document->release();
    panel->release();
}
