#include "controllers_test_support.h"

#include "framework/core/fdefaults.h"
#include "framework/core/fmessage.h"
#include "framework/gui/draw/ukeycode.h"
#include "framework/gui/values/ufloatvalue.h"
#include "sampler/engine/vsmidicontroller.h"
#include "sampler/engine/vstsamplervoices.h"
#include "sampler/model/vstsamplespool.h"

#include <string>

namespace controllerstest {

namespace {

class OptionsPage : public EditorFixture
{
protected:
    void SetUp() override
    {
        EditorFixture::SetUp();
        bind(0, 0);
        openEditor();
    }
    VsOptionsEditorController* page()
    {
        return static_cast<VsOptionsEditorController*>(
            editor()->findControllerObject("options", "VsOptionsEditorController"));
    }
};

} // namespace

TEST_F(OptionsPage, OutputsResetConfiguresFourMonoFourStereoAndOneSurround)
{
    ASSERT_NE(page(), nullptr);
    sampler->setOutputCounts(0, 1, 0);
    page()->refresh();
    page()->setValueNotifyOf("outputsReset", 0);
    EXPECT_EQ(sampler->getOutputCount(1), 0) << "releasing the button does nothing";
    page()->setValueNotifyOf("outputsReset", 1);
    EXPECT_EQ(sampler->getOutputCount(1), 4);
    EXPECT_EQ(sampler->getOutputCount(2), 4);
    EXPECT_EQ(sampler->getOutputCount(6), 1);
    EXPECT_EQ(page()->getValueOf("outputsStereo"), 4);
}

TEST_F(OptionsPage, QualityAndMixdownReachTheEngine)
{
    ASSERT_NE(page(), nullptr);
    EXPECT_EQ(page()->getValueOf("quality"), 100);
    page()->setValueNotifyOf("quality", 50);
    EXPECT_DOUBLE_EQ(sampler->getVoices()->getRequestedQuality(), 0.5);
    page()->setValueNotifyOf("resamplingQuality", 2);
    EXPECT_EQ(sampler->getResamplingQuality(), 2);
    page()->setValueNotifyOf("Mixdown", 1);
    EXPECT_EQ(sampler->getCurrentProcessLevel(), 4);
    page()->setValueNotifyOf("Mixdown", 0);
    EXPECT_EQ(sampler->getCurrentProcessLevel(), 0);
}

TEST_F(OptionsPage, ApplyWithCommandStoresThePreloadTime)
{
    ASSERT_NE(page(), nullptr);
    DiskStreamingOptionsController* streaming = page()->getDiskStreaming();
    ASSERT_NE(static_cast<IController*>(streaming), page()->getController("presets"));
    auto* preload = dynamic_cast<UFloatValue*>(streaming->findValueByTag(DiskStreamingOptionsController::kTagPreload));
    ASSERT_NE(preload, nullptr);
    preload->setValueFloat(2.5f, true);
    EXPECT_TRUE(streaming->findValueByTag(DiskStreamingOptionsController::kTagApply)->isEnabled());
    gController->setKeyModifiers(UKeyCode::kCommand);
    streaming->setValueNotifyOf("apply", 1);
    gController->setKeyModifiers(0);
    int32_t ms = 0;
    ASSERT_TRUE(gDefaultPool->getInt("DiskStreaming", "PreloadIntoRamMs", ms));
    EXPECT_EQ(ms, 2500);
    EXPECT_FALSE(streaming->findValueByTag(DiskStreamingOptionsController::kTagApply)->isEnabled());
    // The edit lands on the next idle pass.
    EXPECT_TRUE(streaming->isApplyRequested());
    FMessage idle("Idle");
    streaming->receiveMessage(&idle);
    EXPECT_FALSE(streaming->isApplyRequested());
    EXPECT_NEAR(sampler->getSamplePool()->getPreloadTime(), 2.5, 1e-6);
    sampler->getSamplePool()->setPreloadTime(0.7, false);
}

TEST_F(OptionsPage, CancelRestoresThePoolsCacheSize)
{
    ASSERT_NE(page(), nullptr);
    DiskStreamingOptionsController* streaming = page()->getDiskStreaming();
    const int32_t cache = sampler->getSamplePool()->getCacheSizeMb();
    streaming->setValueNotifyOf("cacheSize", cache + 50);
    EXPECT_TRUE(streaming->findValueByTag(DiskStreamingOptionsController::kTagCancel)->isEnabled());
    // An edited value is not overwritten by the idle refresh.
    FMessage idle("Idle");
    streaming->receiveMessage(&idle);
    EXPECT_EQ(streaming->getValueOf("cacheSize"), cache + 50);
    streaming->setValueNotifyOf("cancel", 1);
    EXPECT_EQ(streaming->getValueOf("cacheSize"), cache);
    EXPECT_FALSE(streaming->findValueByTag(DiskStreamingOptionsController::kTagApply)->isEnabled());
    EXPECT_FALSE(streaming->findValueByTag(DiskStreamingOptionsController::kTagCancel)->isEnabled());
}

TEST_F(OptionsPage, AssigningAControllerFreesTheOldOne)
{
    ASSERT_NE(page(), nullptr);
    VsMidiControllerMap& map = VsMidiControllerMap::shared();
    VsMidiControllerDef* table = page()->getControllerTable();
    ASSERT_GT(table->getRowCount(), 1);
    VsMidiControllerReceiver receiver(sampler);
    const int32_t target = receiver.getTarget(0);
    const int32_t other = receiver.getTarget(1);
    map.clear();
    map.assign(target, 7);
    map.assign(other, 1);
    char text[64];
    ASSERT_TRUE(table->assignRow(0, 1 + 1));
    EXPECT_EQ(map.getTarget(7), -1);
    EXPECT_EQ(map.getTarget(1), target);
    ASSERT_TRUE(table->cellText(1, 0, text, sizeof text));
    EXPECT_STREQ(text, "1. Modulation");
    ASSERT_TRUE(table->cellText(1, 1, text, sizeof text));
    EXPECT_STREQ(text, "-") << "the other target lost controller 1";
    ASSERT_TRUE(table->assignRow(0, 0));
    ASSERT_TRUE(table->cellText(1, 0, text, sizeof text));
    EXPECT_STREQ(text, "-");
    EXPECT_FALSE(table->cellText(1, table->getRowCount(), text, sizeof text));
    map.setDefaults();
}

} // namespace controllerstest
