/*
 * Checks how a key gets its name from the zones of the program in a given slot. The fixture builds
 * a root patch with two folders, outside the instrument, and a test puts those folders into the
 * instrument's program table. Queries then go through keyName, which fills a MidiKeyName and
 * passes back both the name and whether there was an answer. Teardown depends on order: the
 * patches are released first, and the table is put back before the base class is destroyed.
 */
#include "plugin_test_support.h"

#include "sampler/model/tests/model_testsupport.h"

#include <gtest/gtest.h>

#include <string>

namespace plugintest {

namespace {

// An instrument whose program table the test fills with patches of its own;
// the table it had comes back before the instrument goes.
class KeyNamesTestSampler : public VstSamplerEdit
{
public:
    KeyNamesTestSampler()
        : VstSamplerEdit(nullptr)
    {
        std::copy(std::begin(programs), std::end(programs), std::begin(saved));
    }
    // A derived destructor body runs before the base destructor, so the base never sees the test's
    // patches, which the fixture has released by then.
    ~KeyNamesTestSampler() override { std::copy(std::begin(saved), std::end(saved), std::begin(programs)); }
    void putProgram(int32_t slot, VstSamplerPatch* program) { programs[slot] = program; }

    VstSamplerPatch* saved[kProgramSlots] = {};
};

class InstrumentKeyNames : public ::testing::Test
{
protected:
    InstrumentKeyNames()
    {
        // The host and the pool must both know the root before folders and zones are made under
        // it.
        root = new VstSamplerPatch(&zoneHost, &pool, nullptr, "ROOT PATCH");
        zoneHost.root = root;
        pool.setRootPatch(root);
        drums = root->newFolder();
        other = root->newFolder();
    }
    // Runs before the members are destroyed, so the pool and zone host are still there while the
    // patches go.
    ~InstrumentKeyNames() override { root->release(); }

    VstSample* addZone(VstSamplerPatch* patch, int32_t low, int32_t high, const char* name)
    {
        VstSample* zone = pool.newSample(patch);
        // The count before adding puts the zone last. Order matters, because the first matching
        // zone names the key.
        zone->position = patch->getSampleCount();
        patch->addSample(zone);
        zone->setKeyRange(low, high);
        zone->setName(name);
        return zone;
    }

    // The name is filled from the record even when there was no answer, so callers must look at
    // answered before using it.
    std::string keyName(int32_t program, int32_t key, bool* answered)
    {
        MidiKeyName record;
        record.thisProgramIndex = program;
        record.thisKeyNumber = key;
        *answered = sampler.getMidiKeyName(0, &record);
        return record.keyName;
    }

    Bundle bundle;
    KeyNamesTestSampler sampler;
    ModelTestHost zoneHost;
    ModelTestPool pool { &zoneHost };
    VstSamplerPatch* root = nullptr;
    VstSamplerPatch* drums = nullptr;
    VstSamplerPatch* other = nullptr;
};

} // namespace

TEST_F(InstrumentKeyNames, WithoutAProgramTableNoKeyIsNamedAndProgramNamesAreRefused)
{
    // Starts as true so that only a real refusal can turn it false.
    bool answered = true;
    keyName(0, 60, &answered);
    EXPECT_FALSE(answered);
    // The instrument object's own answer; the product class always says 1.
    EXPECT_EQ(sampler.VstSampler::canDo("midiProgramNames"), -1);
    EXPECT_EQ(sampler.canDo("midiProgramNames"), 1);
}

TEST_F(InstrumentKeyNames, TheFirstZoneOfTheProgramThatHoldsTheKeyNamesIt)
{
    // Key 36 lies in both of the first two ranges and goes to "Kick", the earlier zone; 41 falls
    // in the gap before the third.
    addZone(drums, 36, 36, "Kick");
    addZone(drums, 36, 40, "Snare");
    addZone(drums, 42, 46, "A hi-hat name that is far longer than sixty-three characters, cut to fit");
    // Zones in child folders do not name keys.
    VstSamplerPatch* folder = drums->newFolder();
    addZone(folder, 50, 50, "Tom");
    addZone(other, 0, 127, "Pad");
    sampler.putProgram(0, drums);
    sampler.putProgram(7, other);
    // The qualified call skips the override; one filled slot is enough to change the base answer
    // from -1 to 1.
    EXPECT_EQ(sampler.VstSampler::canDo("midiProgramNames"), 1);

    struct Case
    {
        int32_t program, key;
        bool answered;
        const char* name;
    } cases[] = {
        { 0, 36, true, "Kick" },
        { 0, 38, true, "Snare" },
        { 0, 40, true, "Snare" },
        { 0, 41, false, nullptr },
        { 0, 50, false, nullptr },
        { 7, 0, true, "Pad" },
        { 7, 127, true, "Pad" },
        { 3, 60, false, nullptr }, // an empty slot
        { -1, 36, false, nullptr },
        { 128, 36, false, nullptr },
        { 0, -1, false, nullptr },
        { 0, 128, false, nullptr },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.program) + " " + std::to_string(c.key));
        bool answered = false;
        const std::string name = keyName(c.program, c.key, &answered);
        EXPECT_EQ(answered, c.answered);
        // Rows that expect no answer carry no name to compare.
        if (c.name) {
            EXPECT_EQ(name, c.name);
        }
    }
    bool answered = false;
    const std::string longName = keyName(0, 44, &answered);
    EXPECT_TRUE(answered);
    EXPECT_EQ(longName.size(), 63u);
    EXPECT_EQ(longName.substr(0, 12), "A hi-hat nam");

    MidiKeyName record;
    EXPECT_FALSE(sampler.getMidiKeyName(0, nullptr));
    record.thisKeyNumber = 36;
    EXPECT_TRUE(sampler.getMidiKeyName(15, &record)); // the channel is not asked
}

} // namespace plugintest
