/*
 * Builds a fresh environment and application for each test with the clock at 100000, then takes
 * them down in reverse: visible windows first, the application next, the environment last. The ui
 * pointer is borrowed from environment and must not be used once that is reset.
 */
#pragma once
#include "app_test_support.h"

#include "framework/core/fdependencies.h"
#include "framework/core/ftypesstring.h"
#include "framework/gui/app/udesktop.h"
#include "framework/gui/app/uprogressdialog.h"
#include "framework/gui/values/uvalue.h"

#include <memory>
#include <string>

// A running application on the headless backend's virtual clock, with the
// keep-alive clocks started afresh.
class ProgressFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        environment = std::make_unique<AppTestEnvironment>();
        ui = environment->ui;
        UController::setNextIdleTime(0);
        app = new UApplication(1, "ProgressTest");
        app->prepareSchemes();
        ui->setTime(100000);
        UProgressDialog::resetKeepAlive();
    }
    void TearDown() override
    {
        if (gDesktop)
            for (UWindow* w : gDesktop->getAllWindows())
                if (w->isVisible())
                    w->close();
        if (app)
            app->release();
        environment.reset();
    }
    // An unknown name leaves text untouched, so comparing with "" cannot tell a missing value from
    // a blank one.
    static std::string textOf(UProgressDialog* dialog, const char* name)
    {
        FTypes::String text;
        if (UValue* v = dialog->valueNamed(name))
            v->toString(text);
        return text.text();
    }
    std::unique_ptr<AppTestEnvironment> environment;
    platform::ui::HeadlessBackend* ui = nullptr;
    UApplication* app = nullptr;
};
