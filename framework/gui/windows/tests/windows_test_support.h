#pragma once
#include "framework/gui/app/tests/app_test_support.h"
#include "framework/gui/app/udesktop.h"
#include "framework/gui/windows/uwindowfactory.h"
#include "framework/gui/windows/uwindowlayout.h"
#include "framework/gui/windows/uwindowmanager.h"
#include "framework/xml/fattributes.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// A document window named after the factory that makes it.
class WindowsTestWindow : public UDocWindow
{
public:
    WindowsTestWindow(const char* id, const FTypes::Rect& frame, uint32_t style)
        : UDocWindow(frame, style, id)
    {
    }
};

// Makes and claims the windows named by its id; counts what it made.
class WindowsTestFactory : public UWindowFactory
{
public:
    WindowsTestFactory(const char* id, uint32_t style = UWindow::kWindowStyle | UWindow::kSizable)
        : id(id)
        , style(style)
    {
    }
    WindowsTestFactory(const WindowsTestFactory& other) = default;
    WindowsTestFactory* clone() const override { return new WindowsTestFactory(*this); }

    const char* getFactoryId() override { return id.c_str(); }
    bool isFactoryOf(UWindow* window) override
    {
        return window && window->getName() && id == window->getName();
    }
    bool includeInLayouts(UWindow*, CmObject*) override { return takesPart; }
    UWindow* createWindow(CmObject*) override
    {
        ++made;
        return new WindowsTestWindow(id.c_str(), FTypes::Rect(10, 10, 210, 160), style);
    }
    // A window of the factory, shown.
    UWindow* open(const FTypes::Rect& frame)
    {
        auto* window = new WindowsTestWindow(id.c_str(), frame, style);
        window->show();
        return window;
    }

    std::string id;
    uint32_t style;
    bool takesPart = true;
    int32_t made = 0;
};

inline platform::ui::Display windowsTestDisplay(int32_t width, int32_t height)
{
    return platform::ui::Display { { 0, 0, width, height }, { 0, 0, width, height } };
}

// An application on the headless backend with a 1920 x 1200 display and the
// window manager enabled; the manager goes with the application.
class WindowsFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        environment = std::make_unique<AppTestEnvironment>();
        ui = environment->ui;
        ui->setDisplays({ windowsTestDisplay(1920, 1200) });
        UController::setNextIdleTime(0);
        app = makeApplication();
        UWindowManager::enable();
        manager = UWindowManager::instance();
    }

    void TearDown() override
    {
        UController::setModalLoopRunner(nullptr);
        // One at a time: a window closes its child windows with it.
        for (int32_t guard = 0; gDesktop && guard < 100; ++guard) {
            std::vector<UWindow*> open = gDesktop->getAllWindows();
            if (open.empty())
                break;
            open.front()->close();
        }
        pump();
        if (app)
            app->release();
        environment.reset();
    }

    virtual UApplication* makeApplication() { return new UApplication(1, "WindowsTest"); }

    WindowsTestFactory* addFactory(const char* id, uint32_t style = UWindow::kWindowStyle | UWindow::kSizable)
    {
        auto* factory = new WindowsTestFactory(id, style);
        factory->release(); // the manager's list keeps it
        return factory;
    }

    // The open windows of the document plane, front first, by name.
    std::vector<std::string> documentWindows()
    {
        std::vector<std::string> names;
        for (UWindow* w : gDesktop->getTopPlane()->getWindows())
            names.push_back(w->getName() ? w->getName() : "");
        return names;
    }

    UWindow* findWindow(const char* name) { return gDesktop->findWindowByName(name); }

    void pump()
    {
        while (gController && gController->hasPendingEvents())
            gController->processEvents();
    }

    std::unique_ptr<AppTestEnvironment> environment;
    platform::ui::HeadlessBackend* ui = nullptr;
    UApplication* app = nullptr;
    UWindowManager* manager = nullptr;
};
