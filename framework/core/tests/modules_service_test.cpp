#include "framework/core/tests/modules_service_support.h"

#include <string>
#include <vector>

namespace {

using ServiceManager = ServiceRegistryTest;

TEST_F(ServiceManager, StartsTheActiveServicesAndMarksFailuresInactive)
{
    CmObject context;
    FServiceManager::setDefaultContext(&context);
    FServiceManager* manager = createServiceManager();
    FServiceManager::setDefaultContext(nullptr);
    EXPECT_EQ(createServiceManager(), manager);
    EXPECT_EQ(manager->startServices(), 2);
    EXPECT_EQ(manager->getRunningCount(), 2);
    EXPECT_NE(manager->getService(alpha), nullptr);
    EXPECT_EQ(manager->getService(failing), nullptr);
    EXPECT_FALSE(registry->isActive(failing));
    EXPECT_FALSE(registry->isActive(plain));
    EXPECT_TRUE(registry->isActive(alpha));
    // A failed start is terminated and released.
    EXPECT_EQ(serviceEvents, (std::vector<std::string> { "init Alpha with context", "init Failing One with context",
                                                  "stop Failing One", "gone Failing One",
                                                  "init Stubborn One with context" }));
    EXPECT_EQ(manager->getRunningCount(), 2);
}

TEST_F(ServiceManager, ServicesAreActivatedAndDeactivatedOneByOne)
{
    FServiceManager* manager = createServiceManager();
    EXPECT_TRUE(manager->activateService(alpha));
    EXPECT_FALSE(manager->activateService(alpha)) << "already running";
    EXPECT_EQ(manager->getRunningCount(), 1);
    EXPECT_FALSE(manager->activateService(FUID(9, 9, 9, 9)));
    EXPECT_FALSE(manager->activateService(extra)) << "no category of that name";
    manager->addCategory("Extra");
    EXPECT_TRUE(manager->activateService(extra));

    serviceEvents.clear();
    EXPECT_TRUE(manager->deactivateService(alpha));
    EXPECT_EQ(serviceEvents, (std::vector<std::string> { "stop Alpha", "gone Alpha" }));
    EXPECT_FALSE(manager->deactivateService(alpha));
    EXPECT_EQ(manager->getService(alpha), nullptr);

    EXPECT_TRUE(manager->activateService(stubborn));
    EXPECT_FALSE(manager->deactivateService(stubborn));
    EXPECT_NE(manager->getService(stubborn), nullptr) << "a service that refuses to stop keeps running";

    serviceEvents.clear();
    EXPECT_TRUE(manager->stopServices());
    EXPECT_EQ(manager->getRunningCount(), 0);
    EXPECT_EQ(serviceEvents.size(), 4u);
}

TEST_F(ServiceManager, CategoriesKeepOrReplaceTheirContext)
{
    FServiceManager manager;
    CmObject first;
    CmObject second;
    manager.addCategory("Service", &first);
    manager.addCategory("Extra", &second);
    manager.addCategory("Extra");
    ASSERT_EQ(manager.getCategories().getCount(), 2);
    EXPECT_EQ(static_cast<FServiceCategory*>(manager.getCategories().at(0))->context, &first);
    EXPECT_EQ(static_cast<FServiceCategory*>(manager.getCategories().at(1))->context, &second);
    CmLinkedList list;
    manager.collectServices(list);
    EXPECT_EQ(list.getCount(), 5);
    FServiceManager* copy = manager.clone();
    EXPECT_EQ(copy->getCategories().getCount(), 2);
    EXPECT_EQ(copy->getRunningCount(), 0);
    copy->release();
}

TEST_F(ServiceManager, AModuleServiceShowsItsModule)
{
    makeBundle(componentsFolder(), "TestModule", BRISEL_MODULE_TestModule);
    FServiceManager* manager = createServiceManager();
    EXPECT_EQ(manager->startServices(), 4) << "Alpha, Stubborn One and the two module services that start";
    CmArray rows(0, 10);
    manager->collectServices(rows);
    FComponentDescription* d = nullptr;
    for (int32_t r = 0; r < rows.getCount(); ++r) {
        auto* candidate = static_cast<FComponentDescription*>(rows.at(r));
        if (std::string(getServicesColumnText(candidate, kServiceColumnName)) == "Test Service")
            d = candidate;
    }
    ASSERT_NE(d, nullptr);
    EXPECT_STREQ(getServicesColumnText(d, kServiceColumnVendor), "Test Vendor");
    EXPECT_STREQ(getServicesColumnText(d, kServiceColumnFile), "TestModule.bundle");
    EXPECT_EQ(std::string(getServicesColumnText(d, kServiceColumnPath)), componentsFolder() + "/TestModule.bundle");
    EXPECT_STREQ(getServicesColumnText(d, kServiceColumnWebsite), "http://www.example.com");
    EXPECT_STREQ(getServicesColumnText(d, kServiceColumnContact), "mailto:test@example.com");
    EXPECT_STREQ(getServicesColumnText(d, kServiceColumnVersion), "1.0.0");
    EXPECT_TRUE(registry->getModuleAt(0)->isLoaded()) << "its running service keeps the module loaded";
    manager->stopServices();
    EXPECT_FALSE(registry->getModuleAt(0)->isLoaded());
}

} // namespace
