#pragma once
#include "framework/gui/app/uapplication.h"
#include "framework/gui/app/ucontroller.h"
#include "framework/gui/app/ueventhandler.h"
#include "framework/gui/views/uwindow.h"
#include "platform/dialogs/dialogs.h"
#include "platform/ui/headless.h"
#include "platform/sys/fuzz/fuzzfolder.h"
#include "framework/core/fexception.h"
#include "framework/core/fmessenger.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

// A private home for one test's folders and a fresh headless backend, both
// gone with it; the scripted dialogs start empty.
class AppTestEnvironment
{
public:
    AppTestEnvironment()
    {
        // Removed again when the process ends: a later test of the process
        // can make its preferences here after this one is gone (the
        // variables still point here).
        home = platform::sys::makeFuzzFolder("brisel-app-test");
        if (home.empty()) {
            ADD_FAILURE() << "no temporary folder";
            return;
        }
        setenv("XDG_CONFIG_HOME", (home + "/config").c_str(), 1);
        setenv("TMPDIR", home.c_str(), 1);
        auto backend = std::make_unique<platform::ui::HeadlessBackend>();
        ui = backend.get();
        platform::ui::setBackend(std::move(backend));
        platform::dialogs::script::reset();
    }
    ~AppTestEnvironment()
    {
        // The application clears the queue pointer when it goes; tests after it still post.
        if (!gMessenger)
            gMessenger = FMessenger::getMain();
        platform::ui::setBackend(nullptr);
        platform::dialogs::script::reset();
        std::error_code ignored;
        if (!home.empty())
            std::filesystem::remove_all(home, ignored);
    }
    AppTestEnvironment(const AppTestEnvironment&) = delete;
    AppTestEnvironment& operator=(const AppTestEnvironment&) = delete;

    std::string home;
    platform::ui::HeadlessBackend* ui = nullptr;
};

// Logs what reaches the receiver, one line per call.
class AppLogReceiver : public UEventReceiver
{
public:
    bool onKeyDown(const UKeyCode& key) override
    {
        log.push_back("down " + keyText(key));
        return true;
    }
    bool onKeyUp(const UKeyCode& key) override
    {
        log.push_back("up " + keyText(key));
        return true;
    }
    bool onMouseMove(UWindow* window, const FTypes::Point& p) override
    {
        log.push_back(std::string(window ? "move " : "global move ") + std::to_string(p.x) + "," + std::to_string(p.y));
        return true;
    }
    bool onMouseDown(UWindow*, const FTypes::Point& p) override
    {
        log.push_back("click " + std::to_string(p.x) + "," + std::to_string(p.y));
        if (throwOnClick == 1)
            throw FException(7, "broken click");
        if (throwOnClick == 2)
            throw 42;
        return true;
    }
    bool onWindowEvent(UWindow*, const char* what) override
    {
        log.push_back(std::string("window ") + what);
        return allowClose;
    }
    static std::string keyText(const UKeyCode& key)
    {
        return std::string("{") + std::to_string(key.character) + "," + std::to_string(key.virtualKey) + "," +
               std::to_string(key.modifiers) + "}";
    }

    std::vector<std::string> log;
    int32_t throwOnClick = 0;
    bool allowClose = true;
};

// Windows are not shown on their own yet; the test's counts as shown.
class AppShownWindow : public UWindow
{
public:
    using UWindow::UWindow;
    bool isVisible() const override { return true; }
};

// A fresh headless backend, an application of the given mode with a shown
// window registered with the event layer, and the log receiver. Folders go
// to a private temporary place.
class AppFixture : public ::testing::Test
{
protected:
    void startApp(int32_t mode, const char* name = "AppTest")
    {
        environment = std::make_unique<AppTestEnvironment>();
        ui = environment->ui;
        home = environment->home;
        UController::setEventReceiver(&receiver);
        UController::setNextIdleTime(0);
        app = new UApplication(mode, name);
        platform::ui::WindowSpec desc;
        desc.frame = { 100, 100, 200, 150 };
        windowId = ui->createWindow(desc);
        window = new AppShownWindow(FTypes::Rect(0, 0, 200, 150), "main", 0);
        gEventHandler->installWindowHandlers(window, windowId);
    }

    void TearDown() override
    {
        if (window) {
            gEventHandler->removeWindowHandlers(window);
            window->release();
        }
        if (app)
            app->release();
        UController::setEventReceiver(nullptr);
        environment.reset();
    }

    platform::ui::Event windowEvent(platform::ui::EventType type)
    {
        platform::ui::Event event;
        event.type = type;
        event.window = windowId;
        return event;
    }

    void pump()
    {
        while (gController->hasPendingEvents())
            gController->processEvents();
    }

    std::vector<std::string> alertTexts()
    {
        std::vector<std::string> texts;
        for (const auto& asked : platform::dialogs::script::asked())
            if (asked.what == platform::dialogs::script::Asked::What::Alert)
                texts.push_back(asked.alert.message);
        return texts;
    }

    std::unique_ptr<AppTestEnvironment> environment;
    std::string home;
    platform::ui::HeadlessBackend* ui = nullptr;
    UApplication* app = nullptr;
    UWindow* window = nullptr;
    uint64_t windowId = 0;
    AppLogReceiver receiver;
};
