#include "framework/core/fservicemanager.h"
#include "framework/core/tests/modules_test_support.h"
#include "framework/gui/lists/umatrixview.h"
#include "framework/gui/lists/uservicesmatrixdef.h"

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

class ServicesTable : public ModulesTest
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

TEST_F(ServicesTable, TheTableListsServicesAndSwitchesThemWithTheCheckBox)
{
    std::vector<std::string> alerts;
    static std::vector<std::string>* alertSink = &alerts;
    UServicesMatrixDef::setAlertFunction([](const char* m) { alertSink->push_back(m); });
    FServiceManager* manager = createServiceManager();
    UServicesMatrixDef table;
    ASSERT_EQ(table.getRowCount(), 4);
    EXPECT_STREQ(table.getCellText(kServiceColumnName, 0), "Alpha");
    EXPECT_STREQ(table.getCellText(kServiceColumnVendor, 0), "Korvelund");
    EXPECT_STREQ(table.getCellText(kServiceColumnFile, 0), "");
    EXPECT_EQ(std::string(table.getCellText(kServiceColumnPath, 0)), contents);
    EXPECT_STREQ(table.getCellText(kServiceColumnActive, 0), "");
    EXPECT_STREQ(table.getCellText(42, 0), "");
    EXPECT_EQ(table.getCellText(kServiceColumnName, 4), nullptr);
    EXPECT_STREQ(getServicesColumnTitle(kServiceColumnContact), "Contact");
    EXPECT_STREQ(getServicesColumnTitle(8), "");

    // Off: the service stops and the choice is remembered.
    ASSERT_TRUE(manager->activateService(alpha));
    EXPECT_TRUE(table.isChecked(0));
    table.clickCell(kServiceColumnActive, 0);
    EXPECT_FALSE(table.isChecked(0));
    EXPECT_EQ(manager->getService(alpha), nullptr);
    int32_t value = -1;
    EXPECT_TRUE(gDefaultPool->getInt("Components\\Category Service\\Available", "Alpha", value));
    EXPECT_EQ(value, 0);
    // On again.
    table.clickCell(kServiceColumnActive, 0);
    EXPECT_TRUE(table.isChecked(0));
    EXPECT_NE(manager->getService(alpha), nullptr);
    // A service that cannot start: the user is told and the box stays empty.
    registry->findDescription(failing)->active = false;
    int32_t failingRow = 1;
    ASSERT_STREQ(table.getCellText(kServiceColumnName, failingRow), "Failing One");
    table.clickCell(kServiceColumnActive, failingRow);
    EXPECT_FALSE(table.isChecked(failingRow));
    EXPECT_EQ(alerts, (std::vector<std::string> { "The Component failed to initialize!" }));
    // Other columns do nothing.
    EXPECT_EQ(table.clickCell(kServiceColumnName, 0), 0);
    EXPECT_TRUE(table.isChecked(0));
    UServicesMatrixDef::setAlertFunction(nullptr);
}


TEST_F(ServicesTable, TheTableSetsItsViewsRowsAndShowsLinks)
{
    createServiceManager();
    auto* def = new UServicesMatrixDef;
    ASSERT_EQ(def->getRowCount(), 4);
    auto* view = new UMatrixView(FTypes::Rect(0, 0, 400, 200), 0x6001B, def, nullptr, 16, 0);
    EXPECT_EQ(view->getRowCount(), 4) << "attaching tells the view its rows";
    EXPECT_EQ(def->hoverCursor(kServiceColumnName, 0), -1);
    EXPECT_EQ(def->hoverCursor(kServiceColumnWebsite, 9), -1);
    view->release();
}

TEST_F(ServicesTable, WithoutServicesThereIsNoTable)
{
    EXPECT_EQ(newServicesView(nullptr), nullptr);
}

} // namespace
