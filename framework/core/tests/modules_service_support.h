#pragma once
#include "framework/core/fcomponentregistry.h"
#include "framework/core/fservicemanager.h"
#include "framework/core/tests/modules_test_support.h"

#include <string>
#include <vector>

// Built-in services for the tests of the service manager and of its table:
// five components, four of kind "Service", whose names choose how they
// answer; what they are asked is written to serviceEvents.
inline std::vector<std::string> serviceEvents;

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
        serviceEvents.push_back("init " + name + (context ? " with context" : ""));
        return name.find("Failing") == 0 ? kResultFalse : kResultOk;
    }
    int32_t terminate() override
    {
        serviceEvents.push_back("stop " + name);
        return name.find("Stubborn") == 0 && stubborn ? kResultFalse : kResultOk;
    }
    ~TestService() override { serviceEvents.push_back("gone " + name); }

    std::string name;
    static inline bool stubborn = true;
    CM_DECLARE_CLASS_UNREGISTERED(TestService, CmObject)
};

inline CmObject* makeService(CmObject*, FComponentDescription* d)
{
    return new TestService(d->getName());
}

inline CmObject* makeNoService(CmObject*, FComponentDescription*)
{
    return new CmObject;
}

class ServiceRegistryTest : public ModulesTest
{
protected:
    void SetUp() override
    {
        ModulesTest::SetUp();
        serviceEvents.clear();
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

