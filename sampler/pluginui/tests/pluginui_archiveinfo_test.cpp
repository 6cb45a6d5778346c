#include "pluginui_test_support.h"

#include "framework/core/ftypesstring.h"
#include "framework/gui/app/umodaldialog.h"
#include "framework/gui/controls/ucontrol.h"
#include "framework/gui/controls/ulabel.h"
#include "framework/gui/description/uiwizard.h"
#include "framework/gui/values/ustringvalue.h"
#include "framework/gui/views/uimage.h"
#include "sampler/files/archiveinfo.h"
#include "sampler/pluginui/archiveinfocontroller.h"

#include <string>

namespace pluginuitest {

namespace {

const char kArchiveInfoTemplate[] = R"(<template name="ArchiveInfoDialog" size="0,0,400,260">
 <edit name="FriendlyName" size="10,10,200,20"/>
 <edit name="ShortName" size="10,35,200,20"/>
 <edit name="GUID" size="10,60,300,20"/>
 <edit name="Website" size="10,85,300,20"/>
 <view name="archive-image" size="10,110,128,128"/>
 <view name="archive-icon" size="150,110,16,16"/>
</template>)";

constexpr const char* kArchiveGuid = "{00112233-4455-6677-8899-AABBCCDDEEFF}";

class ArchiveInfoDialog : public PluginUIFixture
{
protected:
    void SetUp() override
    {
        PluginUIFixture::SetUp();
        static bool loaded = false;
        if (!loaded) {
            ASSERT_NE(UIWizard::getInstance()->loadTemplateText(kArchiveInfoTemplate), nullptr);
            loaded = true;
        }
        description = new ArchiveInfo;
        description->setValue("FriendlyName", "Grand Piano");
        description->setValue("ShortName", "Piano");
        description->setValue("Website", "");
        FUID id;
        ASSERT_TRUE(ArchiveInfo::parseBracedGuid(id, kArchiveGuid));
        description->setGuid(id);
    }
    void TearDown() override
    {
        description->decRef();
        PluginUIFixture::TearDown();
    }
    static std::string textOf(ArchiveInfoController& c, const char* name)
    {
        FTypes::String text;
        static_cast<UValue*>(c.findValue(name))->toString(text);
        return text.text();
    }
    static ULabel* findLabel(UView* view)
    {
        if (!view || !view->getSubviews())
            return nullptr;
        for (UView* child : *view->getSubviews()) {
            if (auto* label = cmCast<ULabel>(child))
                return label;
            if (ULabel* deeper = findLabel(child))
                return deeper;
        }
        return nullptr;
    }

    ArchiveInfo* description = nullptr;
};

} // namespace

TEST_F(ArchiveInfoDialog, WithEditingOffTheTextsAreFixedAndAMissingImageSaysSo)
{
    auto* controller = new ArchiveInfoController(description, 0);
    EXPECT_EQ(textOf(*controller, "FriendlyName"), "Grand Piano");
    EXPECT_EQ(textOf(*controller, "GUID"), kArchiveGuid);
    for (const char* name : { "FriendlyName", "ShortName", "Manufacturer", "Comment", "Path", "Website", "selectImage" })
        EXPECT_FALSE(static_cast<UValue*>(controller->findValue(name))->isEnabled()) << name;
    EXPECT_TRUE(static_cast<UValue*>(controller->findValue("GUID"))->isEnabled());
    EXPECT_FALSE(controller->checkCondition("canEdit"));
    EXPECT_FALSE(controller->checkCondition("hasWebsite"));
    EXPECT_FALSE(controller->checkCondition("archive-image"));
    EXPECT_FALSE(controller->checkCondition("anything"));

    UView* view = UIWizard::getInstance()->createView("ArchiveInfoDialog", controller, nullptr);
    ASSERT_NE(view, nullptr);
    ASSERT_NE(controller->getImageView(), nullptr);
    ASSERT_NE(controller->getIconView(), nullptr);
    EXPECT_TRUE(controller->getImageView()->isKindOf("UImage"));
    ULabel* label = findLabel(controller->getImageView());
    ASSERT_NE(label, nullptr);
    EXPECT_STREQ(label->getName(), "[No Image]");
    EXPECT_EQ(findLabel(controller->getIconView()), nullptr);
    view->release();
    controller->decRef();
    FTypes::String kept;
    EXPECT_STREQ(description->getValue(kept, "FriendlyName").text(), "Grand Piano");
}

TEST_F(ArchiveInfoDialog, AGuidThatDoesNotParseIsUndoneAndEditedTextsGoBack)
{
    auto* controller = new ArchiveInfoController(description, ArchiveInfoController::kCanEdit);
    EXPECT_TRUE(static_cast<UValue*>(controller->findValue("FriendlyName"))->isEnabled());
    EXPECT_FALSE(static_cast<UValue*>(controller->findValue("Path"))->isEnabled());
    auto* guid = static_cast<UStringValue*>(controller->findValue("GUID"));
    guid->fromString("abc");
    EXPECT_EQ(textOf(*controller, "GUID"), kArchiveGuid);

    guid->fromString("  {FFEEDDCC-BBAA-9988-7766-554433221100}  ");
    EXPECT_EQ(textOf(*controller, "GUID"), "{FFEEDDCC-BBAA-9988-7766-554433221100}");
    FTypes::String text;
    EXPECT_STREQ(description->getGuidText(text, true).text(), "{FFEEDDCC-BBAA-9988-7766-554433221100}");

    static_cast<UStringValue*>(controller->findValue("ShortName"))->setText("Grand");
    UView* view = UIWizard::getInstance()->createView("ArchiveInfoDialog", controller, nullptr);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(findLabel(controller->getImageView()), nullptr) << "an editable description shows no note";
    view->release();
    controller->decRef();
    EXPECT_STREQ(description->getValue(text, "ShortName").text(), "Grand");
}

TEST_F(ArchiveInfoDialog, TheDialogOffersCancelOnlyWhenTheDescriptionMayBeEdited)
{
    int32_t runs = 0;
    UController::setModalLoopRunner([&runs](UWindow* w) {
        ++runs;
        UControl* cancel = UModalDialog::findControl(w, -1);
        if (cancel)
            cancel->getValue()->setValueNotify(cancel->getValue()->getMax());
        else
            gController->endModal(w);
    });
    EXPECT_FALSE(ArchiveInfoController::editArchiveInfo(description, "Edit", ArchiveInfoController::kCanEdit));
    EXPECT_TRUE(ArchiveInfoController::editArchiveInfo(description, "Show", 0)) << "without Cancel always true";
    UController::setModalLoopRunner(nullptr);
    EXPECT_EQ(runs, 2);
}

} // namespace pluginuitest
