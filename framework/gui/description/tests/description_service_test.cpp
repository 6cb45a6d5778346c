// The description service components create by class id.
#include "description_test_support.h"

#include "framework/core/fhostclasses.h"
#include "framework/files/fnpath.h"
#include "framework/files/tests/files_test_support.h"
#include "framework/gui/description/uguidescription.h"
#include "framework/gui/draw/uskinbitmap.h"
#include "platform/dialogs/dialogs.h"

namespace {

// Gives each test a fresh service, an empty dialog script and no shared builder. The folder of the
// base class is set up first and cleared last, and the service is released before the shared
// builder is destroyed.
class DescriptionService : public FilesTestFolder
{
protected:
    void SetUp() override
    {
        FilesTestFolder::SetUp();
        UIWizard::destroyInstance();
        platform::dialogs::script::reset();
        service = new UGuiDescription;
    }
    void TearDown() override
    {
        if (service)
            service->release();
        UIWizard::destroyInstance();
        platform::dialogs::script::reset();
        FilesTestFolder::TearDown();
    }
    UGuiDescription* service = nullptr;
};

TEST_F(DescriptionService, AnswersItsInterfacesAndItsBuilder)
{
    void* obj = nullptr;
    for (const FUID& id : { IGuiDescription::iid, IGuiDescription2::iid }) {
        EXPECT_EQ(service->queryInterface(id, &obj), kResultOk);
        EXPECT_EQ(obj, static_cast<IGuiDescription2*>(service));
        // A successful query adds a reference, so the count goes from 1 to 2 and has to be
        // released before the next turn.
        EXPECT_EQ(service->getRefCount(), 2);
        service->release();
    }
    // This query hands out the service's builder instead of the service. The service's count stays
    // at 1, so no release follows.
    EXPECT_EQ(service->queryInterface(kCastQueryId, &obj), kResultOk);
    EXPECT_EQ(obj, static_cast<CmObject*>(service->getWizard()));
    EXPECT_EQ(service->getRefCount(), 1);
}

TEST_F(DescriptionService, LoadsItsOwnSkinWithoutTellingDependents)
{
    // The results differ by cause: 2 without a path, 1 for a skin that cannot be read, 0 for
    // success.
    EXPECT_EQ(service->loadSkin(nullptr), 2);
    writeFile("skin.xml", "<resources><bitmap name=\"none\" path=\"none.png\"/></resources><template name=\"t\"/>");
    FNPath good = path("skin.xml");
    int32_t told = 0;
    struct Counter : ISkinDependent
    {
        explicit Counter(int32_t& n) : n(n) {}
        void skinChanged() override { ++n; }
        int32_t& n;
    } counter(told);
    EXPECT_EQ(service->loadSkin(&good), 0);
    EXPECT_EQ(told, 0);
    EXPECT_NE(service->getWizard()->peekDescription()->findTemplate("t"), nullptr);
    // The application's builder is another one.
    EXPECT_EQ(UIWizard::getInstance()->peekDescription(), nullptr);
    // The pointer starts with a value that is not null, to show that a failed getBitmap clears it.
    // The skin names none.png, but no such file was written.
    FUnknown* bitmap = reinterpret_cast<FUnknown*>(1);
    EXPECT_EQ(service->getBitmap("none", &bitmap), 1);
    EXPECT_EQ(bitmap, nullptr);

    writeFile("bad.xml", "<skin>\n<frame/></skin>");
    FNPath bad = path("bad.xml");
    EXPECT_EQ(service->loadSkin(&bad), 1);
    bool alerted = false;
    // Each alert found overwrites the flag, so the last one decides. Its message joins the
    // reader's error and line with a line break.
    for (const auto& asked : platform::dialogs::script::asked())
        if (asked.what == platform::dialogs::script::Asked::What::Alert)
            alerted = asked.alert.message == "Skin validation failed: Unexpected Tag!\nLine 2";
    EXPECT_TRUE(alerted);
    EXPECT_EQ(service->loadDescriptionText("<template name=\"more\"/>"), 0);
    EXPECT_NE(service->getWizard()->peekDescription()->findTemplate("more"), nullptr);
    FUnknown* view = nullptr;
    EXPECT_EQ(service->createView("t", nullptr, &view), 1);
    EXPECT_EQ(view, nullptr);
}

TEST_F(DescriptionService, RegisteredUnderBothClassIdsAtStartUp)
{
    // The class ids can be created only once the start-up registrations have run.
    runStartupRegistrations();
    for (const FUID& id : { IGuiDescription::iid, IGuiDescription2::iid }) {
        FUnknown* a = FHostClasses::createInstance(id);
        FUnknown* b = FHostClasses::createInstance(id);
        ASSERT_NE(a, nullptr);
        ASSERT_NE(b, nullptr);
        // Each call makes a new object with a reference of its own, so both are released.
        EXPECT_NE(a, b);
        a->release();
        b->release();
    }
}

} // namespace
