#include "controllers_test_support.h"

#include "framework/core/ftypesstring.h"
#include "framework/gui/lists/umenu.h"
#include "platform/bundle/image.h"
#include "sampler/model/vstsample.h"

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace controllerstest {

namespace {

// The host's automation record of our unit: "id value".
class QuickAutomationLog
{
public:
    explicit QuickAutomationLog(aukit::MusicDevice* unit)
        : unit(unit)
    {
        aukit::addParameterListener(&QuickAutomationLog::hear, this);
    }
    ~QuickAutomationLog() { aukit::removeParameterListener(&QuickAutomationLog::hear, this); }
    QuickAutomationLog(const QuickAutomationLog&) = delete;
    QuickAutomationLog& operator=(const QuickAutomationLog&) = delete;

    static void hear(void* self, const aukit::ParameterEvent& e)
    {
        auto* log = static_cast<QuickAutomationLog*>(self);
        if (e.unit == log->unit && e.kind == aukit::kParameterEventValueChange)
            log->ids.push_back(int32_t(e.id));
    }

    aukit::MusicDevice* unit;
    std::vector<int32_t> ids;
};

const char* const kQuickUserParams = "<VSTParametersStructure><Group name=\"Zone\">"
                                     "<Param name=\"Volume\" id=\"0\"/><Param name=\"Pan\" id=\"1\"/></Group>"
                                     "</VSTParametersStructure>";

class QuickControls : public EditorFixture
{
protected:
    ~QuickControls() override { platform::bundle::setContentsFolderOverride(""); }

    // The editor and its pages are made with the instrument: the file must
    // be in place before.
    void SetUp() override
    {
        writeUserParams(userParams());
        EditorFixture::SetUp();
    }
    virtual std::string userParams() const { return kQuickUserParams; }

    void writeUserParams(const std::string& content)
    {
        platform::bundle::setContentsFolderOverride(bundle.bundle + "/Contents");
        std::ofstream out(bundle.bundle + "/Contents/Resources/userparams.vstxml", std::ios::binary);
        out << content;
    }
    void open()
    {
        bind(0, 0);
        zone = addZone(1000);
        sampler->changeCurrentSample(zone);
        openEditor();
        editor()->notify(IVsEditor::kNotifySampleChanged);
    }
    VsQuickControlsEditor* page()
    {
        return static_cast<VsQuickControlsEditor*>(
            editor()->findControllerObject("quickControls", "VsQuickControlsEditor"));
    }
    VstSample* zone = nullptr;
};

class QuickControlsTruncated : public QuickControls
{
protected:
    std::string userParams() const override { return std::string(kQuickUserParams).substr(0, 40); }
};

} // namespace

TEST_F(QuickControls, AnAssignedZoneParameterDrivesTheInstrument)
{
    open();
    ASSERT_NE(page(), nullptr);
    ASSERT_GT(page()->getMenu()->countItems(), 2);
    EXPECT_STREQ(page()->getMenu()->getItem(0)->getTitle(), "Not assigned");

    page()->setValueNotifyOf("select3", 1); // Pan
    EXPECT_TRUE(page()->findValueByTag(VsQuickControlsEditor::kTagTarget + 2)->isEnabled());
    FTypes::String name;
    page()->toStringOf("target3", name);
    EXPECT_STREQ(name.text(), "Pan");
    auto* knob = static_cast<UValue*>(page()->findValue("param3"));
    ASSERT_NE(knob, nullptr);
    QuickAutomationLog log(sampler);
    knob->setNormalizedNotify(0.25f, true);
    EXPECT_NEAR(zone->getParameter(1), 0.25f, 1e-3);
    EXPECT_FALSE(log.ids.empty());

    page()->setValueNotifyOf("select3", VsQuickControlsEditor::kNotAssigned);
    EXPECT_FALSE(page()->findValueByTag(VsQuickControlsEditor::kTagTarget + 2)->isEnabled());
    EXPECT_FALSE(page()->findValueByTag(VsQuickControlsEditor::kTagEdit + 2)->isEnabled());
}

TEST_F(QuickControls, TwoPagesReadTheFileOnce)
{
    open();
    ASSERT_NE(page(), nullptr);
    const int32_t reads = VsParamInformer::getReadCount();
    auto* second = new VsQuickControlsEditor(editor());
    EXPECT_EQ(VsParamInformer::getReadCount(), reads);
    EXPECT_EQ(second->getMenu(), page()->getMenu());
    second->decRef();
}

TEST_F(QuickControlsTruncated, GiveAnEmptyMenuAndThePageStillOpens)
{
    open();
    ASSERT_NE(page(), nullptr);
    EXPECT_EQ(page()->getMenu()->countItems(), 0);
    EXPECT_NE(page()->findValue("select1"), nullptr);
}

} // namespace controllerstest
