/*
 * Checks what the product adds on opening: the controller file, the default bank and the reading
 * of typed parameter values. The first two tests write files inside the temporary bundle's home
 * and open a host afterwards to see them taken up. The controller map is shared by the process, so
 * its test puts the defaults back.
 */
#include "plugin_test_support.h"

#include "sampler/engine/vsmidicontroller.h"
#include "sampler/model/vstsample.h"
#include "sampler/model/vstsamplerpatch.h"
#include "sampler/model/vstsamplespool.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

namespace plugintest {

TEST(ProductLayer, TheFirstOpenWritesTheDefaultControllerFileAndReadsAnExistingOne)
{
    Bundle bundle;
    std::string written;
    {
        aukit::TestHost host(&VstSamplerEditEntry, description());
        ASSERT_EQ(host.open(), 0);
        const VstPath& file = Brisel::getControllerFile();
        ASSERT_FALSE(file.isEmpty());
        std::ifstream in(file.getCString(), std::ios::binary);
        written.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        EXPECT_NE(written.find("074:Cutoff\r"), std::string::npos);
        EXPECT_EQ(VsMidiControllerMap::shared().getTarget(90), 17);

        // A change is written when the last instance goes.
        VsMidiControllerMap::shared().assign(10000, 1);
    }
    std::unique_ptr<VstPath> folder(VstPath::getUserSupportPath(Brisel::kProductName, nullptr));
    ASSERT_TRUE(folder);
    folder->append("controllers.ini");
    std::ifstream in(folder->getCString(), std::ios::binary);
    const std::string after((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Searching backwards from position 0 can match only at the start, so this asks whether the
    // file begins with that line.
    EXPECT_EQ(after.rfind("001:Quick Control 1\r", 0), 0u);

    {
        // The inner scope closes the stream, so the text is on disk before the next open reads it.
        std::ofstream out(folder->getCString(), std::ios::binary | std::ios::trunc);
        out << "033:Cutoff\r";
    }
    // Empties the shared map, so that target 7 for controller 33 can come only from the file.
    // Controller 90 staying at -1 shows that the defaults were not mixed in.
    VsMidiControllerMap::shared().clear();
    aukit::TestHost host(&VstSamplerEditEntry, description());
    ASSERT_EQ(host.open(), 0);
    EXPECT_EQ(VsMidiControllerMap::shared().getTarget(33), 7);
    EXPECT_EQ(VsMidiControllerMap::shared().getTarget(90), -1);
    VsMidiControllerMap::shared().setDefaults();
    // Done last, with the host still open, so that its closing finds no change to write.
    VsMidiControllerMap::shared().setChanged(false);
}

TEST(ProductLayer, TheFirstOpenLoadsTheDefaultBank)
{
    Bundle bundle;
    {
        // A sampler without a host makes the bank and is gone before the host opens. It changes
        // both a program and a parameter, so the two parts of the bank are checked separately.
        VstSampler s(nullptr, 1, 3920);
        s.open();
        VstSamplerPatch* program = s.getProgramSlot(2);
        VstSample* zone = s.getSamplePool()->newSample(program);
        program->addSample(zone);
        s.setParameter(2, 0.5f);
        ASSERT_TRUE(s.saveDefaultBank());
    }
    aukit::TestHost host(&VstSamplerEditEntry, description());
    ASSERT_EQ(host.open(), 0);
    VstSamplerEdit* s = instrumentOf(host);
    EXPECT_EQ(s->getProgramSlot(2)->getSampleCount(), 1);
    EXPECT_FLOAT_EQ(s->getParameter(2), 0.5f);
    EXPECT_STREQ(s->getBankName(), "briseldef");
}

TEST(ProductLayer, TextsBecomeParameterValues)
{
    Bundle bundle;
    aukit::TestHost host(&VstSamplerEditEntry, description());
    ASSERT_EQ(host.open(), 0);
    VstSamplerEdit* s = instrumentOf(host);
    EXPECT_TRUE(s->string2parameter(0, "0"));
    EXPECT_FLOAT_EQ(s->getParameter(0), 0.5f);
    // Numbers beyond the range are accepted and held at its ends: -200 gives 0.0 and 300 gives
    // 1.0.
    EXPECT_TRUE(s->string2parameter(1, "-200"));
    EXPECT_FLOAT_EQ(s->getParameter(1), 0.0f);
    EXPECT_TRUE(s->string2parameter(1, "300"));
    EXPECT_FLOAT_EQ(s->getParameter(1), 1.0f);
    // Read as a percentage: 25 / 100 = 0.25.
    EXPECT_TRUE(s->string2parameter(2, "25"));
    EXPECT_FLOAT_EQ(s->getParameter(2), 0.25f);
    EXPECT_FALSE(s->string2parameter(5, "1"));
    // 128 + 16 * 237 = 3920 is one past the last parameter, so the text is refused.
    EXPECT_FALSE(s->string2parameter(128 + 16 * 237, "1"));
}

} // namespace plugintest
