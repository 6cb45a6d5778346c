#include "framework/core/fservicemanager.h"
#include "framework/core/tests/modules_test_support.h"

#include <string>
#include <vector>

namespace {

std::vector<std::string> events;

// A built-in service whose answers the test chooses by its name.
class TestService : public CmObject, public IService
{
public:
    explicit TestService(const char* name)
        : name(name)
    {
    }
    TestService(const TestService&) = default;
    int32_t queryInterface(const FUID& iid, void** obj) override
    {
        if (iid == IService::iid) {
            incRef();
            *obj = static_cast<IService*>(this);
            return kResultOk;
        }
        return CmObject::queryInterface(iid, obj);
    }
    int32_t addRef() override { return incRef(); }
    int32_t release() override { return decRef(); }
    int32_t initialize(FUnknown* context) override
    {
        events.push_back("init " + name + (context ? " with context" : ""));
        return name.find("Failing") == 0 ? kResultFalse : kResultOk;
    }
    int32_t terminate() override
    {
        events.push_back("stop " + name);
        return name.find("Stubborn") == 0 && stubborn ? kResultFalse : kResultOk;
    }
    ~TestService() override { events.push_back("gone " + name); }

    std::string name;
    static bool stubborn;
    CM_DECLARE_CLASS_UNREGISTERED(TestService, CmObject)
};
bool TestService::stubborn = true;

CmObject* makeService(CmObject*, FComponentDescription* d)
{
    return new TestService(d->getName());
}

CmObject* makeNoService(CmObject*, FComponentDescription*)
{
    return new CmObject;
}

class ServiceManager : public ModulesTest
{
protected:
    void SetUp() override
    {
        ModulesTest::SetUp();
        events.clear();
        TestService::stubborn = true;
        registry = new FComponentRegistry;
        registry->registerComponent("Service", "Alpha", 1, makeService, &alpha);
        registry->registerComponent("Service", "Failing One", 1, makeService, &failing);
        registry->registerComponent("Service", "Stubborn One", 1, makeService, &stubborn);
        registry->registerComponent("Service", "Not A Service", 1, makeNoService, &plain);
        registry->registerComponent("Extra", "Extra One", 1, makeService, &extra);
    }
    void TearDown() override
    {
        releaseServiceManager();
        TestService::stubborn = false;
        delete registry;
        ModulesTest::TearDown();
    }

    FComponentRegistry* registry = nullptr;
    FUID alpha { 1, 0, 0, 1 };
    FUID failing { 1, 0, 0, 2 };
    FUID stubborn { 1, 0, 0, 3 };
    FUID plain { 1, 0, 0, 4 };
    FUID extra { 1, 0, 0, 5 };
};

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
    EXPECT_EQ(events, (std::vector<std::string> { "init Alpha with context", "init Failing One with context",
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

    events.clear();
    EXPECT_TRUE(manager->deactivateService(alpha));
    EXPECT_EQ(events, (std::vector<std::string> { "stop Alpha", "gone Alpha" }));
    EXPECT_FALSE(manager->deactivateService(alpha));
    EXPECT_EQ(manager->getService(alpha), nullptr);

    EXPECT_TRUE(manager->activateService(stubborn));
    EXPECT_FALSE(manager->deactivateService(stubborn));
    EXPECT_NE(manager->getService(stubborn), nullptr) << "a service that refuses to stop keeps running";

    events.clear();
    EXPECT_TRUE(manager->stopServices());
    EXPECT_EQ(manager->getRunningCount(), 0);
    EXPECT_EQ(events.size(), 4u);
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
