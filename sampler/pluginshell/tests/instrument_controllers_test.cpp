/*
 * Checks how MIDI controller numbers are tied to parameter targets, in the map itself, in its text
 * file, in a preset and when a controller arrives. The map stores a target per controller, and the
 * receiver translates between target numbers and the names written in the file. Presets take and
 * give the same assignments as elements with attributes, without names. The tests use an opened
 * sampler without a host, because the receiver and the incoming controllers both work on it.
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
#include <vector>

namespace plugintest {

namespace {

class ControllersFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        sampler = std::make_unique<VstSampler>(nullptr, 1, 3920);
        sampler->open();
    }

    std::string path(const char* name) const { return bundle.home.path() + "/" + name; }

    // Binary mode keeps the carriage returns as they are on disk, since the tests compare them.
    std::string readFile(const std::string& file)
    {
        std::ifstream in(file, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

    // Declared before the sampler, so it is set up first and destroyed last; its home folder also
    // takes the files written here.
    Bundle bundle;
    std::unique_ptr<VstSampler> sampler;
    VsMidiControllerMap map;
};

// Hands the preset one element.
class ControllersElement : public IPresetRestoreCallback
{
public:
    // Inside the initialisers the bracketed names mean the parameters. Names and values are kept
    // as pointers, so the strings must outlive the element; the tests pass literals.
    ControllersElement(int32_t index, const char* name, std::vector<std::pair<const char*, const char*>> attributes)
        : index(index)
        , name(name)
        , attributes(std::move(attributes))
    {
    }
    int32_t getElementIndex() const override { return index; }
    const char* getElementName() const override { return name; }
    int32_t getAttributeCount() const override { return int32_t(attributes.size()); }
    const char* getAttributeName(int32_t i) const override { return attributes[size_t(i)].first; }
    const char* getAttributeValue(int32_t i) const override { return attributes[size_t(i)].second; }

private:
    int32_t index;
    const char* name;
    std::vector<std::pair<const char*, const char*>> attributes;
};

// Flattens an element into one line such as "Controller cc=000 param=65535", so that a test can
// compare content and order together. It never refuses an element.
class ControllersWriter : public IPresetStoreCallback
{
public:
    bool writeElement(const char* name, int32_t count, const char* const* names, const char* const* values) override
    {
        std::string line = name;
        for (int32_t i = 0; i < count; ++i)
            line += std::string(" ") + names[i] + "=" + values[i];
        lines.push_back(line);
        return true;
    }
    std::vector<std::string> lines;
};

} // namespace

TEST_F(ControllersFixture, LinesAreReadWithAnyEndingAndBadOnesSkipped)
{
    VsMidiControllerReceiver receiver(sampler.get());
    // The target comes first and the controller second: target 12 on controller 9.
    map.assign(12, 9); // kept: not named in the text
    // CR LF, LF, CR and a zero byte all end a line, and the last line needs no ending. Numbers are
    // decimal, so 008 is controller 8. Skipped are 128, which is above the highest controller 127,
    // a number that is not one, an unknown name and empty lines.
    const std::string text = std::string("7:Volume\r\n") + "008:Quick Control 3\n" + "128:Volume\r"
        + "abc:Volume\r" + "5:Nothing of the kind\r" + "\r\n\n" + "74:Cutoff" + std::string(1, '\0') + "71:Resonance";
    EXPECT_TRUE(map.readText(text.data(), int64_t(text.size()), receiver));
    EXPECT_EQ(map.getTarget(7), 0);
    // Quick Controls are numbered from 10000 while their names count from 1, so "Quick Control 3"
    // is 10002.
    EXPECT_EQ(map.getTarget(8), 10002);
    EXPECT_EQ(map.getTarget(74), 7);
    EXPECT_EQ(map.getTarget(71), 8);
    EXPECT_EQ(map.getTarget(5), -1);
    EXPECT_EQ(map.getTarget(9), 12);
    const std::string nothing = "1:Nobody\r200:Volume\r";
    // Reading reports failure when no line yields an assignment.
    EXPECT_FALSE(map.readText(nothing.data(), int64_t(nothing.size()), receiver));
}

TEST_F(ControllersFixture, TheFileIsWrittenOneCarriageReturnedLinePerAssignmentAndReadBack)
{
    VsMidiControllerReceiver receiver(sampler.get());
    map.assign(10000, 1);
    map.assign(7, 74);
    const std::string file = path("controllers.ini");
    {
        // The old file is longer than the new text, so a save that did not truncate it would leave
        // a tail of x behind.
        std::ofstream longer(file);
        longer << std::string(2000, 'x');
    }
    ASSERT_TRUE(map.saveFile(VstPath(file.c_str()), receiver));
    EXPECT_FALSE(map.isChanged());
    EXPECT_EQ(readFile(file), "001:Quick Control 1\r074:Cutoff\r");

    map.setDefaults();
    ASSERT_TRUE(map.saveFile(VstPath(file.c_str()), receiver));
    // Starts from a fresh map, so that matching entries come from the file; the loop compares
    // unassigned controllers as well.
    VsMidiControllerMap other;
    ASSERT_TRUE(other.loadFile(VstPath(file.c_str()), receiver));
    for (int32_t cc = 0; cc < 128; ++cc)
        EXPECT_EQ(other.getTarget(cc), map.getTarget(cc)) << cc;
    EXPECT_EQ(other.getTarget(85), 148);
    EXPECT_FALSE(other.loadFile(VstPath(path("missing.ini").c_str()), receiver));
}

TEST_F(ControllersFixture, AssigningATargetMovesItFromItsFormerController)
{
    map.assign(7, 74);
    // The first assignment has set the flag; clearing it lets the check below see the move alone.
    map.setChanged(false);
    map.assign(7, 20);
    EXPECT_EQ(map.getTarget(74), -1);
    EXPECT_EQ(map.getTarget(20), 7);
    EXPECT_EQ(map.findController(7), 20);
    EXPECT_TRUE(map.isChanged());
    // Controller -1 takes the target off whichever controller had it.
    map.assign(7, -1);
    EXPECT_EQ(map.findController(7), -1);
}

// Element index 0 clears the table before it is applied, which is why the entry preset for
// controller 3 disappears. Controllers are clamped to 0 to 127 and targets to at most 65535: 300
// becomes 127, -4 becomes 0 and 99999 becomes 65535. Elements of another name are ignored.
TEST_F(ControllersFixture, ThePresetClampsItsAttributesAndStoresThreeDigitNumbers)
{
    VsMidiControllerPreset preset;
    preset.targets[3] = 5;
    preset.restore(*std::make_unique<ControllersElement>(0, "Controller",
        std::vector<std::pair<const char*, const char*>> { { "cc", "300" }, { "param", "10001" } }));
    preset.restore(*std::make_unique<ControllersElement>(1, "Controller",
        std::vector<std::pair<const char*, const char*>> { { "cc", "-4" }, { "param", "99999" } }));
    preset.restore(*std::make_unique<ControllersElement>(2, "Other",
        std::vector<std::pair<const char*, const char*>> { { "cc", "9" }, { "param", "1" } }));
    EXPECT_EQ(preset.targets[3], -1); // the first element reset the table
    EXPECT_EQ(preset.targets[127], 10001);
    EXPECT_EQ(preset.targets[0], 65535);
    EXPECT_EQ(preset.targets[9], -1);
    ControllersWriter writer;
    preset.store(writer);
    // Storing goes up by controller number, not in the order of restoring, and leaves out
    // unassigned entries.
    EXPECT_EQ(writer.lines, (std::vector<std::string> { "Controller cc=000 param=65535", "Controller cc=127 param=10001" }));
}

TEST_F(ControllersFixture, AnIncomingControllerMovesItsTargetOnTheChannelsProgram)
{
    VstSamplerPatch* program = sampler->getProgramSlot(3);
    VstSample* zone = sampler->getSamplePool()->newSample(program);
    program->addSample(zone);
    zone->setSelected(true); // controllers move the selected zones
    map.setDefaults();
    // Value 127 is the top of the range and becomes 1.0.
    ASSERT_TRUE(map.apply(*sampler, 3, 20, 127)); // "Volume"
    EXPECT_FLOAT_EQ(zone->getParameter(0), 1.0f);
    sampler->setMidiLearn(true);
    // Value 0 would move the parameter to the bottom if it got through, so the 1.0 checked at the
    // end shows that neither MIDI learn nor the cleared option let it pass.
    EXPECT_FALSE(map.apply(*sampler, 3, 20, 0));
    sampler->setMidiLearn(false);
    sampler->setOptionFlags(sampler->getOptionFlags() & ~VstSampler::kOptionReceiveMidiController);
    EXPECT_FALSE(map.apply(*sampler, 3, 20, 0));
    EXPECT_FLOAT_EQ(zone->getParameter(0), 1.0f);
}

TEST_F(ControllersFixture, TheReceiverNamesTargets)
{
    VsMidiControllerReceiver receiver(sampler.get());
    EXPECT_STREQ(receiver.getTargetName(7), "Cutoff");
    EXPECT_STREQ(receiver.getTargetName(10007), "Quick Control 8");
    EXPECT_EQ(receiver.findTarget("Cutoff"), 7);
    // Names are matched with their case.
    EXPECT_EQ(receiver.findTarget("cutoff"), -1);
    EXPECT_EQ(receiver.getTargetCount(), 29);
    EXPECT_EQ(receiver.getTarget(0), 17);
    EXPECT_EQ(receiver.getTarget(28), 10007);
    // Valid indices are 0 to 28; one past the end gives -1 rather than a target.
    EXPECT_EQ(receiver.getTarget(29), -1);
}

} // namespace plugintest
