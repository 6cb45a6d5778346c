/*
 * Checks what an application does to the process around it: the name and version it lends to the
 * messenger's announcement, and the global objects that stop or vanish when it is released. Both
 * tests keep the application in the fixture, so TearDown releases it even after a failed
 * assertion. A test that releases it by hand must null the pointer, or it would be released twice.
 */
#include "framework/core/fclassregistry.h"
#include "framework/core/fdefaults.h"
#include "framework/core/fmessenger.h"
#include "framework/files/nmessenger.h"
#include "framework/gui/app/tests/app_test_support.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

class AppShutdown : public ::testing::Test
{
protected:
    void SetUp() override { environment = std::make_unique<AppTestEnvironment>(); }
    void TearDown() override
    {
        if (app)
            app->release();
        // The pool is shared by the process, so the ports set by a test must not stay for the next
        // one.
        if (gDefaultPool)
            gDefaultPool->removeDefaults(NMessenger::kSettingsGroup, 0);
        // Goes last: its destructor puts gMessenger back after the application has cleared it.
        environment.reset();
    }
    std::unique_ptr<AppTestEnvironment> environment;
    UApplication* app = nullptr;
};

TEST_F(AppShutdown, TheMessengerAnnouncesTheApplicationsNameAndVersion)
{
    app = new UApplication(1, "Test App");
    app->setVersion("1.2 b", "");
    NMessenger messenger;
    FString text;
    messenger.buildAnnouncementBody(text);
    // A result of 0 from rfind means the text starts with this prefix. Spaces inside the name and
    // the version become underscores, leaving spaces to part the fields.
    EXPECT_EQ(std::string(text.text()).rfind("Test_App 1.2_b ", 0), 0u) << text.text();
    app->setName("Other Name");
    text = "";
    messenger.buildAnnouncementBody(text);
    EXPECT_EQ(std::string(text.text()).rfind("Other_Name 1.2_b ", 0), 0u) << text.text();
}

TEST_F(AppShutdown, DestroyingTheApplicationStopsTheMessengerClearsTheQueueAndTheClassRegistry)
{
    app = new UApplication(1, "Test App");
    FDefaults* d = gDefaultPool->getDefaults(NMessenger::kSettingsGroup, 0, true);
    d->setInt(NMessenger::kServerPortKey, 0);
    d->setInt(NMessenger::kBroadcastPortKey, 0);
    auto* messenger = new NMessenger;
    ASSERT_TRUE(messenger->start());
    ASSERT_TRUE(messenger->isStarted());
    app->release();
    app = nullptr;
    EXPECT_FALSE(messenger->isStarted());
    EXPECT_EQ(gMessenger, nullptr);
    EXPECT_EQ(gClassRegistry, nullptr);
    // The test still holds its own reference, which is why the messenger could be asked after the
    // application had gone.
    messenger->release();

    // Both come back: the registry on the next lookup, the queue with the next application.
    EXPECT_EQ(FClassRegistry::findClass("CmObject"), &CmObject::classInfo);
    app = new UApplication(1, "Again");
    EXPECT_EQ(gMessenger, FMessenger::getMain());
}

} // namespace
