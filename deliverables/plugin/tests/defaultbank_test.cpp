// The bank tool brisel-bank and the default bank the build makes with it:
// the one-tone bank, a SoundFont's presets in their program slots, and the
// shipped General MIDI bank in the bundle.
#include "banktool_support.h"
#include "sampler/files/vstmemorystream.h"
#include "sampler/import/formats/tests/usfsf2writer.h"
#include "sampler/pluginshell/tests/voiceengine_testsupport.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace plugintest {

namespace {

constexpr double kRate = 44100.0;

std::string shippedContents() { return std::string(brisel_binary_dir()) + "/Quendrix/Contents/plugin.vst/Contents"; }

// Notes on the first output; the louder of its two channels, frame by frame.
class BankFixture : public VoiceEngineFixture
{
protected:
    std::vector<float> play(int32_t key, int32_t held, int32_t total, uint8_t channel = 0)
    {
        std::vector<float> out;
        EXPECT_EQ(host.sendMidi(uint8_t(0x90 | channel), uint8_t(key), 100, 0), 0);
        for (int32_t at = 0; at < total; at += kBlock) {
            if (at == held) {
                EXPECT_EQ(host.sendMidi(uint8_t(0x80 | channel), uint8_t(key), 64, 0), 0);
            }
            EXPECT_EQ(host.render(kBlock), 0);
            const std::vector<float>& left = host.output(0, 0);
            const std::vector<float>& right = host.output(0, 1);
            for (int32_t f = 0; f < kBlock; ++f)
                out.push_back(std::max(std::fabs(left[size_t(f)]), std::fabs(right[size_t(f)])));
        }
        return out;
    }

    // The left channel only, as it was rendered, after `before` frames of silence.
    std::vector<float> playLeft(int32_t key, int32_t frames, int32_t before = 0)
    {
        std::vector<float> left;
        for (int32_t at = 0; at < before; at += kBlock) {
            EXPECT_EQ(host.render(kBlock), 0);
            left.insert(left.end(), host.output(0, 0).begin(), host.output(0, 0).begin() + kBlock);
        }
        EXPECT_EQ(host.sendMidi(0x90, uint8_t(key), 100, 0), 0);
        for (int32_t at = 0; at < frames; at += kBlock) {
            EXPECT_EQ(host.render(kBlock), 0);
            left.insert(left.end(), host.output(0, 0).begin(), host.output(0, 0).begin() + kBlock);
        }
        EXPECT_EQ(host.sendMidi(0x80, uint8_t(key), 64, 0), 0);
        return left;
    }

    // Every zone of a program, its audio in the streaming cache.
    std::vector<VstSample*> loadedZones(int32_t slot)
    {
        std::vector<VstSample*> zones;
        VstPatchSampleIterator walk(sampler->getProgramSlot(slot));
        while (VstSample* zone = walk.next())
            zones.push_back(zone);
        for (VstSample* zone : zones)
            if (zone->isLoaded())
                waitForAudio(zone);
        return zones;
    }

    // The voices sounding once the keys were struck together and held long
    // enough for any voice a group fades to end; then silence again.
    int32_t soundingVoices(const std::vector<int32_t>& keys)
    {
        voices->killAllVoices();
        for (int32_t key : keys)
            EXPECT_EQ(host.sendMidi(0x90, uint8_t(key), 100, 0), 0);
        for (int32_t at = 0; at < blocksOf(0.2); at += kBlock)
            EXPECT_EQ(host.render(kBlock), 0);
        const int32_t sounding = voices->getActiveCount();
        for (int32_t key : keys)
            EXPECT_EQ(host.sendMidi(0x80, uint8_t(key), 64, 0), 0);
        EXPECT_EQ(host.render(kBlock), 0);
        voices->killAllVoices();
        return sounding;
    }

    static int32_t frames(double seconds) { return int32_t(std::lround(seconds * kRate)); }
    // Whole blocks of at least `seconds`.
    static int32_t blocksOf(double seconds) { return (frames(seconds) + kBlock - 1) / kBlock * kBlock; }

    std::string contents() const { return bundle.bundle + "/Contents"; }
};

std::string programName(VstSampler& sampler, int32_t slot)
{
    char name[VstSamplerPatch::kNameSize + 1] = {};
    sampler.getProgramSlot(slot)->getName(name);
    return name;
}

float peak(const std::vector<float>& v, int32_t from, int32_t to)
{
    float most = 0.0f;
    for (int32_t f = std::max(from, 0); f < std::min(to, int32_t(v.size())); ++f)
        most = std::max(most, v[size_t(f)]);
    return most;
}

// The largest second difference over frames [from, to): a sound that starts
// at full slope shows it as a spike far above what the tone itself has.
float bend(const std::vector<float>& v, int32_t from, int32_t to)
{
    float most = 0.0f;
    for (int32_t f = std::max(from, 1); f + 1 < std::min(to, int32_t(v.size())); ++f)
        most = std::max(most, std::fabs(v[size_t(f) + 1] - 2.0f * v[size_t(f)] + v[size_t(f) - 1]));
    return most;
}

// The bank the tool writes without a SoundFont (the build's fallback), made
// in a bundle's Contents folder: opening the instrument loads it.
class ToneBank : public BankFixture
{
protected:
    void SetUp() override
    {
        const ToolRun made = runBankTool({ "-o", contents() + "/" + VstSampler::kDefaultBankName }, bundle.home.path());
        ASSERT_EQ(made.status, 0) << made.errors;
        BankFixture::SetUp();
        ASSERT_TRUE(sampler->loadDefaultBank());
        const std::vector<VstSample*> zones = loadedZones(0);
        ASSERT_EQ(zones.size(), 1u);
        zone = zones[0];
    }

    VstSample* zone = nullptr;
};

} // namespace

TEST_F(ToneBank, ItsProgramOneMapsTheSampleFoundBesideTheBankOverEveryKey)
{
    EXPECT_TRUE(zone->isLoaded());
    EXPECT_FALSE(sampler->getSamplePool()->getMissingSamplesFlag());
    ASSERT_NE(zone->getSamplePath(), nullptr);
    EXPECT_EQ(std::string(zone->getSamplePath()->getCString()), contents() + "/briseldef.wav");
    EXPECT_EQ(zone->keyLow, 0);
    EXPECT_EQ(zone->keyHigh, 127);
    EXPECT_LE(zone->velocityLow, 1);
    EXPECT_EQ(zone->velocityHigh, 127);
    EXPECT_EQ(zone->rootKey, 60);
    // The bank names no folder of the machine it was made on, so a bundle
    // made anywhere finds the sample only beside it.
    const std::string bytes = readAll(contents() + "/" + VstSampler::kDefaultBankName);
    ASSERT_FALSE(bytes.empty());
    EXPECT_EQ(bytes.find(bundle.bundle), std::string::npos);
}

TEST_F(ToneBank, ANoteSoundsWhileItPlaysAndFallsSilentAfterItsRelease)
{
    // The tone lasts one second at its root and half that an octave up.
    const struct
    {
        const char* what;
        int32_t key;
        double held;
        double soundsUntil;
        double silentFrom; // the release, or the tone's end, and a little more
    } cases[] = {
        { "short note", 60, 0.25, 0.25, 0.25 + 0.3 + 0.01 },
        { "short note two octaves up", 84, 0.25, 0.1, 0.25 + 0.01 },
        { "held past the tone", 60, 1.5, 0.9, 1.0 + 0.01 },
        { "an octave down, held past the tone", 48, 2.5, 1.5, 2.0 + 0.01 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const int32_t held = blocksOf(c.held);
        const std::vector<float> out = play(c.key, held, blocksOf(c.silentFrom + 0.5));
        EXPECT_GT(peak(out, 0, frames(0.05)), 0.1f);
        EXPECT_GT(peak(out, frames(c.soundsUntil - 0.05), frames(c.soundsUntil)), 0.001f);
        EXPECT_LT(peak(out, frames(c.silentFrom), int32_t(out.size())), 1e-6f);
        EXPECT_EQ(voices->getActiveCount(), 0);
    }
    // Let go, the note fades over its release of 0.3 s.
    const int32_t held = blocksOf(0.1);
    const std::vector<float> out = play(60, held, blocksOf(0.6));
    EXPECT_GT(peak(out, held + frames(0.2), held + frames(0.25)), 0.001f);
    EXPECT_LT(peak(out, held + frames(0.31), int32_t(out.size())), 1e-6f);
}

TEST_F(ToneBank, ThePitchFollowsTheKeyFromMiddleC)
{
    for (const int32_t key : { 48, 60, 67, 72 }) {
        SCOPED_TRACE(key);
        // Rising zero crossings of the left channel over 0.2 s.
        const std::vector<float> left = playLeft(key, blocksOf(0.3));
        for (int32_t b = 0; b < blocksOf(0.4) / kBlock; ++b)
            EXPECT_EQ(host.render(kBlock), 0);
        int32_t rising = 0;
        for (int32_t f = frames(0.05); f < frames(0.25); ++f)
            if (left[size_t(f) - 1] < 0.0f && left[size_t(f)] >= 0.0f)
                ++rising;
        const double expected = 261.6255653005986 * std::pow(2.0, (key - 60) / 12.0);
        EXPECT_NEAR(rising / 0.2, expected, expected * 0.03);
    }
}

// The tone starts at a zero crossing but at full slope: without an attack
// its first frames bend far more sharply than the tone ever does after, a
// tick across the whole spectrum.
TEST_F(ToneBank, ANoteStartsWithoutATick)
{
    for (const int32_t key : { 60, 84 }) {
        SCOPED_TRACE(key);
        const std::vector<float> left = playLeft(key, blocksOf(0.2), kBlock);
        int32_t onset = 0;
        while (onset < int32_t(left.size()) && left[size_t(onset)] == 0.0f)
            ++onset;
        ASSERT_GE(onset, kBlock);
        ASSERT_LT(onset, 2 * kBlock) << "the note starts in its first block";
        // The tone at its full level, past any attack, bends this much.
        const float steady = bend(left, onset + frames(0.003), onset + frames(0.01));
        ASSERT_GT(steady, 0.0f);
        EXPECT_LT(bend(left, onset - 2, onset + frames(0.001)), 2.0f * steady);
        for (int32_t b = 0; b < blocksOf(0.5) / kBlock; ++b)
            EXPECT_EQ(host.render(kBlock), 0);
    }
}

namespace {

// A SoundFont of seven presets over a sample each: bank 0's at their
// numbers, presets of two variation banks and two drum kits of bank 128.
struct PresetRow
{
    const char* name;
    int32_t preset;
    uint16_t bank;
};
constexpr PresetRow kPresets[] = {
    { "Piano", 0, 0 },     { "Glocken", 9, 0 }, { "Strings", 48, 0 },     { "Piano Var", 0, 8 },
    { "Room", 8, 128 },    { "Standard", 0, 128 }, { "Seashore", 122, 1 },
};

std::string soundFontBytes(const std::vector<PresetRow>& presets
                           = std::vector<PresetRow>(std::begin(kPresets), std::end(kPresets)))
{
    sf2writer::Sf2File f;
    f.frames = 8192;
    f.sinePool = true;
    for (size_t i = 0; i < presets.size(); ++i) {
        f.presets.push_back({ presets[i].name, { { { 41, uint16_t(i) } } }, presets[i].preset, presets[i].bank });
        f.instruments.push_back({ std::string(presets[i].name) + " inst", { { { 53, uint16_t(i) } } } });
        const uint32_t start = uint32_t(i) * 1100;
        f.samples.push_back({ std::string(presets[i].name) + " smp", start, start + 1000, start + 100, start + 900, 0, 1 });
    }
    return sf2writer::sf2Bytes(f);
}

class SoundFontBank : public BankFixture
{
protected:
    void SetUp() override
    {
        soundFont = bundle.home.path() + "/kit.sf2";
        std::ofstream(soundFont, std::ios::binary) << soundFontBytes();
        BankFixture::SetUp();
    }

    // The tool's default bank of the SoundFont, moved as the build moves it:
    // the bank and its folder into the bundle the instrument loads from.
    ToolRun installDefaultBank()
    {
        const std::string made = bundle.home.path() + "/made";
        const std::string bankName = VstSampler::kDefaultBankName;
        std::filesystem::create_directories(made);
        const ToolRun run = runBankTool({ soundFont, "-o", made + "/" + bankName }, bundle.home.path());
        if (run.status != 0)
            return run;
        for (const auto& e : std::filesystem::directory_iterator(made + "/briseldef"))
            madeFiles.push_back(e.path().filename().string());
        std::sort(madeFiles.begin(), madeFiles.end());
        madeNamesItsFolder = readAll(made + "/" + bankName).find(made) != std::string::npos;
        std::filesystem::copy_file(made + "/" + bankName, contents() + "/" + VstSampler::kDefaultBankName);
        std::filesystem::copy(made + "/briseldef", contents() + "/kit");
        std::filesystem::remove_all(made);
        return run;
    }

    std::string soundFont;
    std::vector<std::string> madeFiles;
    bool madeNamesItsFolder = false;
};

} // namespace

// Each preset of bank 0 in the slot of its number, the first drum kit of
// bank 128 in program 10 instead of what bank 0 had there, a variation in the
// slot of its number where that is free, the other kit in the last free
// slot; what finds no slot is one line. The samples of a default bank lie in
// the folder named like the bank, found there wherever the bank goes.
TEST_F(SoundFontBank, PresetsGoToTheSlotsOfTheirNumbersAndTheFirstDrumKitToProgramTen)
{
    const ToolRun run = installDefaultBank();
    ASSERT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(run.errors, "brisel-bank: left out: 1 preset of bank 0, 1 preset of bank 8\n");
    EXPECT_EQ(madeFiles, (std::vector<std::string> { "Piano smp.wav", "Room smp.wav", "Seashore smp.wav",
                                                     "Standard smp.wav", "Strings smp.wav" }));
    EXPECT_FALSE(madeNamesItsFolder) << "the default bank names no folder of this machine";
    ASSERT_TRUE(sampler->loadDefaultBank());
    EXPECT_FALSE(sampler->getSamplePool()->getMissingSamplesFlag());
    const struct
    {
        int32_t slot;
        const char* name;
    } filled[] = { { 0, "Piano" }, { 9, "Standard" }, { 48, "Strings" }, { 122, "Seashore" }, { 127, "Room" } };
    int32_t programs = 0;
    for (int32_t slot = 0; slot < 128; ++slot)
        programs += loadedZones(slot).empty() ? 0 : 1;
    EXPECT_EQ(programs, 5);
    for (const auto& f : filled) {
        SCOPED_TRACE(f.slot);
        EXPECT_EQ(programName(*sampler, f.slot), f.name);
        const std::vector<VstSample*> zones = loadedZones(f.slot);
        ASSERT_EQ(zones.size(), 1u);
        ASSERT_NE(zones[0]->getSamplePath(), nullptr);
        EXPECT_EQ(std::string(zones[0]->getSamplePath()->getCString()), contents() + "/kit/" + f.name + " smp.wav");
        // The programs the channels play have their audio loaded.
        EXPECT_EQ(zones[0]->isLoaded(), f.slot < 16);
    }
    // Channel 10 plays the kit.
    EXPECT_GT(peak(play(60, blocksOf(0.1), blocksOf(0.2), 9), 0, blocksOf(0.1)), 0.01f);
    // Room for sixteen channels of General MIDI instruments at once.
    EXPECT_NEAR(20.0 * std::log10(sampler->getMasterVolume()), -12.0, 0.01);
}

// The bank knows its kits by their numbers in bank 128: a program change on
// channel 10 chooses one, a number it has no kit of keeps the kit playing;
// on the other channels a program change picks the program it names.
TEST_F(SoundFontBank, OnChannelTenAProgramChangeChoosesAKitOfTheBankByItsNumber)
{
    const ToolRun run = installDefaultBank();
    ASSERT_EQ(run.status, 0) << run.errors;
    ASSERT_TRUE(sampler->loadDefaultBank());
    const struct
    {
        uint8_t status;
        uint8_t program;
        int32_t channel;
        int32_t plays;
    } changes[] = {
        { 0xC9, 8, 9, 127 }, // Room
        { 0xC9, 9, 9, 127 }, // no kit 9: Room stays
        { 0xC9, 0, 9, 9 }, // Standard
        { 0xC9, 48, 9, 9 }, // a melodic program's number: Standard stays
        { 0xC0, 8, 0, 8 }, // channel 1 takes program 9, empty here
        { 0xC0, 48, 0, 48 },
    };
    for (const auto& c : changes) {
        SCOPED_TRACE(std::to_string(c.status) + " " + std::to_string(c.program));
        ASSERT_EQ(host.sendMidi(c.status, c.program, 0, 0), 0);
        ASSERT_EQ(host.render(kBlock), 0);
        EXPECT_EQ(sampler->getChannelProgram(c.channel), c.plays);
        loadedZones(c.plays);
        const float heard = peak(play(60, blocksOf(0.1), blocksOf(0.2), uint8_t(c.channel)), 0, blocksOf(0.1));
        EXPECT_EQ(heard > 0.01f, c.plays != 8) << heard;
    }
}

// With two SoundFonts the first claims first: what the second names that
// the first holds takes the next free program, its other kit the last free
// one, and channel 10's kit of a number is the one program 10 holds.
TEST_F(SoundFontBank, TheFirstOfTwoSoundFontsClaimsTheProgramsAndTheKitsOfTheirNumbers)
{
    const std::string second = bundle.home.path() + "/second.sf2";
    std::ofstream(second, std::ios::binary)
        << soundFontBytes({ { "Piano B", 0, 0 }, { "Standard B", 0, 128 }, { "Brush", 40, 128 } });
    const std::string bank = bundle.home.path() + "/two.fxb";
    const ToolRun run = runBankTool({ soundFont, second, "-o", bank }, bundle.home.path());
    ASSERT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(run.errors, "brisel-bank: left out: 1 preset of bank 0, 1 preset of bank 8\n");
    ASSERT_TRUE(sampler->loadBankFile(VstPath(bank.c_str()), nullptr));
    const struct
    {
        int32_t slot;
        const char* name;
    } filled[] = { { 0, "Piano" }, { 1, "Piano B" }, { 2, "Standard B" }, { 9, "Standard" }, { 48, "Strings" },
        { 122, "Seashore" }, { 126, "Brush" }, { 127, "Room" } };
    for (const auto& f : filled)
        EXPECT_EQ(programName(*sampler, f.slot), f.name) << f.slot;
    std::vector<std::pair<int32_t, int32_t>> kits;
    for (int32_t k = 0; k < 128; ++k)
        if (sampler->getDrumKitSlots()[k] >= 0)
            kits.push_back({ k, sampler->getDrumKitSlots()[k] });
    EXPECT_EQ(kits, (std::vector<std::pair<int32_t, int32_t>> { { 0, 9 }, { 8, 127 }, { 40, 126 } }));
}

namespace {

class DebianSoundFontBank : public BankFixture
{
};

} // namespace

// Debian's FluidR3_GS holds the variation banks 1 to 8 of General MIDI's
// sound effects and one kit, none of bank 0: bank 1 takes the slots of its
// numbers, the kit program 10, and the rest is one line.
TEST_F(DebianSoundFontBank, FluidR3GsKeepsItsKitAndFirstVariationBankAndSaysWhatIsLeftOut)
{
    const std::string soundFont = "/usr/share/sounds/sf2/FluidR3_GS.sf2";
    if (!std::filesystem::exists(soundFont))
        GTEST_SKIP() << soundFont << " is not installed (package fluid-soundfont-gs)";
    const std::string bank = bundle.home.path() + "/gs.fxb";
    const ToolRun run = runBankTool({ soundFont, "-o", bank }, bundle.home.path());
    ASSERT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(run.errors, "brisel-bank: left out: 24 presets of banks 2\u20138\n");
    ASSERT_TRUE(sampler->loadBankFile(VstPath(bank.c_str()), nullptr));
    const struct
    {
        int32_t slot;
        const char* name;
    } filled[] = { { 9, "SFX" }, { 120, "Gtr. Cut Noise" }, { 121, "Fl. Key Click" }, { 122, "Rain" },
        { 123, "Dog" }, { 124, "Telephone 2" }, { 125, "Car-Engine" }, { 126, "Laughs" }, { 127, "Machine Gun" } };
    int32_t programs = 0;
    for (int32_t slot = 0; slot < 128; ++slot)
        programs += VstPatchSampleIterator(sampler->getProgramSlot(slot)).next() ? 1 : 0;
    EXPECT_EQ(programs, int32_t(std::size(filled)));
    for (const auto& f : filled)
        EXPECT_EQ(programName(*sampler, f.slot), f.name) << f.slot;
    // Its one kit is number 56: a General MIDI song's program change 0 on
    // channel 10 keeps it.
    EXPECT_EQ(sampler->getDrumKitSlots()[56], 9);
    EXPECT_EQ(sampler->programChangeTarget(9, 0), -1);
    EXPECT_EQ(sampler->programChangeTarget(9, 56), 9);
}

namespace {

// A preset that layers two instruments over every key, each a looped sine
// of its own: a note of it starts two voices, as the format says.
class LayeredSoundFontBank : public BankFixture
{
protected:
    void SetUp() override
    {
        sf2writer::Sf2File f;
        f.frames = 8192;
        f.sinePool = true;
        f.presets.push_back({ "Layers", { { { 41, 0 } }, { { 41, 1 } } }, 0, 0 });
        for (uint16_t i = 0; i < 2; ++i) {
            f.instruments.push_back({ "Layer " + std::to_string(i), { { { 54, 1 }, { 53, i } } } });
            const uint32_t start = uint32_t(i) * 1100;
            f.samples.push_back({ "Sine " + std::to_string(i), start, start + 1000, start + 100, start + 900, 0, 1 });
        }
        soundFont = bundle.home.path() + "/layers.sf2";
        std::ofstream(soundFont, std::ios::binary) << sf2writer::sf2Bytes(f);
        BankFixture::SetUp();
    }

    std::string soundFont;
};

} // namespace

// Each preset zone's instrument sounds, for every note of a chord: the
// layers of one program share no group of the sampler's default 16 voices,
// which would fade the first notes' layers as the later ones start.
TEST_F(LayeredSoundFontBank, EveryNoteStartsAVoiceForEachLayerAndAChordKeepsThemAll)
{
    const std::string bank = bundle.home.path() + "/layers.fxb";
    const ToolRun run = runBankTool({ soundFont, "-o", bank }, bundle.home.path());
    ASSERT_EQ(run.status, 0) << run.errors;
    ASSERT_TRUE(sampler->loadBankFile(VstPath(bank.c_str()), nullptr));
    ASSERT_EQ(loadedZones(0).size(), 2u);
    EXPECT_EQ(soundingVoices({ 60 }), 2);
    std::vector<int32_t> chord;
    for (int32_t key = 48; key < 60; ++key)
        chord.push_back(key);
    EXPECT_EQ(soundingVoices(chord), 24);
}

TEST_F(SoundFontBank, WhatItCannotDoIsOneLineAndNoBank)
{
    const std::string made = bundle.home.path() + "/made";
    std::filesystem::create_directories(made + "/kit");
    std::ofstream(made + "/kit/mine.wav") << "the user's";
    const std::string text = bundle.home.path() + "/notes.sf2";
    std::ofstream(text) << "not a SoundFont\n";
    const struct
    {
        std::vector<std::string> args;
        int status;
        std::string line;
    } cases[] = {
        { { soundFont, "-o", made + "/kit.fxb" }, 1,
          "brisel-bank: " + made + "/kit holds files already; the samples need an empty folder\n" },
        { { text, "-o", made + "/notes.fxb" }, 1, "brisel-bank: " + text + ": is not a SoundFont we can read\n" },
        { { soundFont }, 2,
          "brisel-bank: no bank to write: -o OUT.fxb names it (brisel-bank --help tells the usage)\n" },
        { { soundFont, "-o", made + "/kit.bank" }, 2,
          "brisel-bank: " + made
              + "/kit.bank: a bank's name ends in .fxb, not .bank (brisel-bank --help tells the usage)\n" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const ToolRun run = runBankTool(c.args, bundle.home.path());
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(run.errors, c.line);
    }
    EXPECT_FALSE(std::filesystem::exists(made + "/kit.fxb"));
    EXPECT_FALSE(std::filesystem::exists(made + "/notes.fxb"));
    EXPECT_EQ(readAll(made + "/kit/mine.wav"), "the user's");
}

namespace {

// The bank the build shipped, copied with its samples into a bundle. Built
// from Debian's TimGM6mb where it was installed, else the one-tone bank.
class ShippedBank : public BankFixture
{
protected:
    void SetUp() override
    {
        if (!std::filesystem::exists(shippedContents() + "/briseldef/TimGM6mb-copyright"))
            GTEST_SKIP() << "the build had no General MIDI SoundFont (timgm6mb-soundfont) and ships the one-tone bank";
        std::filesystem::copy_file(shippedContents() + "/" + VstSampler::kDefaultBankName,
                                   contents() + "/" + VstSampler::kDefaultBankName);
        std::filesystem::copy(shippedContents() + "/briseldef", contents() + "/briseldef");
        BankFixture::SetUp();
        ASSERT_TRUE(sampler->loadDefaultBank());
    }
};

} // namespace

TEST_F(ShippedBank, EveryProgramIsAGeneralMidiInstrumentAndProgramTenTheDrumKit)
{
    EXPECT_FALSE(sampler->getSamplePool()->getMissingSamplesFlag());
    const struct
    {
        int32_t slot;
        const char* name;
    } known[] = { { 0, "Piano 1" }, { 9, "Standard" }, { 24, "Nylon Guitar" }, { 33, "Fingered Bass" },
                  { 48, "Strings CLP" }, { 56, "SoloTrumpet" } };
    for (const auto& k : known)
        EXPECT_EQ(programName(*sampler, k.slot), k.name) << k.slot;
    for (int32_t slot = 0; slot < 128; ++slot) {
        SCOPED_TRACE(slot);
        const std::vector<VstSample*> zones = loadedZones(slot);
        ASSERT_FALSE(zones.empty());
        for (VstSample* zone : zones) {
            ASSERT_NE(zone->getSamplePath(), nullptr);
            EXPECT_EQ(std::string(zone->getSamplePath()->getCString()).rfind(contents() + "/briseldef/", 0), 0u);
            EXPECT_EQ(zone->isLoaded(), slot < 16);
        }
    }
    // The drum kit covers the General MIDI percussion keys, a sound of its own on most.
    std::vector<VstSample*> kit = loadedZones(9);
    const int32_t covered = int32_t(std::count_if(kit.begin(), kit.end(), [](VstSample* z) {
        return z->keyLow <= 81 && z->keyHigh >= 35;
    }));
    EXPECT_GE(covered, 30);
}

// The build's samples are made as its bank is, by the same run under the
// same umask: a bundle another user installs plays for them.
TEST_F(ShippedBank, ItsSamplesTakeTheModeOfItsBank)
{
    struct stat bank {};
    ASSERT_EQ(stat((shippedContents() + "/" + VstSampler::kDefaultBankName).c_str(), &bank), 0);
    int32_t samples = 0;
    for (const auto& entry : std::filesystem::directory_iterator(shippedContents() + "/briseldef")) {
        if (entry.path().extension() != ".wav")
            continue;
        ++samples;
        struct stat sample {};
        ASSERT_EQ(stat(entry.path().c_str(), &sample), 0);
        ASSERT_EQ(sample.st_mode & 07777, bank.st_mode & 07777) << entry.path();
    }
    EXPECT_GT(samples, 100);
}

// What File > Load Bank does with a copy of the bundle elsewhere: the bank
// names its samples in a folder no machine has, the copy's folder holds them.
TEST_F(ShippedBank, LoadedFromAnotherFolderItFindsEverySampleBesideIt)
{
    const std::string elsewhere = bundle.home.path() + "/elsewhere with spaces";
    std::filesystem::create_directories(elsewhere);
    std::filesystem::copy_file(contents() + "/" + VstSampler::kDefaultBankName,
                               elsewhere + "/" + VstSampler::kDefaultBankName);
    std::filesystem::copy(contents() + "/briseldef", elsewhere + "/briseldef");
    ASSERT_TRUE(sampler->loadBankFile(VstPath((elsewhere + "/" + VstSampler::kDefaultBankName).c_str()), nullptr));
    VstSamplesPool* pool = sampler->getSamplePool();
    EXPECT_EQ(pool->countMissingSamplesAll(true), 0);
    EXPECT_EQ(pool->countMissingSamplesAll(false), 0);
    for (int32_t slot = 0; slot < 128; ++slot) {
        SCOPED_TRACE(slot);
        for (VstSample* zone : loadedZones(slot)) {
            ASSERT_NE(zone->getSamplePath(), nullptr);
            EXPECT_EQ(std::string(zone->getSamplePath()->getCString()).rfind(elsewhere + "/briseldef/", 0), 0u);
            EXPECT_EQ(zone->isLoaded(), slot < 16);
        }
    }
}

// The editor's automatic search after a load that missed its samples, as
// "Automatically" runs it for a bank and for a program: the samples put
// beside the file afterwards, in the folder named like it, are found.
TEST_F(ShippedBank, TheAutomaticSearchFindsSamplesPutBesideTheFileLater)
{
    const std::string elsewhere = bundle.home.path() + "/moved";
    std::filesystem::create_directories(elsewhere);
    const std::string bank = elsewhere + "/" + VstSampler::kDefaultBankName;
    std::filesystem::copy_file(contents() + "/" + VstSampler::kDefaultBankName, bank);
    for (int32_t flag : { 1, 0 }) {
        SCOPED_TRACE(flag);
        std::filesystem::remove_all(elsewhere + "/briseldef");
        ASSERT_TRUE(sampler->loadBankFile(VstPath(bank.c_str()), nullptr));
        VstSamplesPool* pool = sampler->getSamplePool();
        ASSERT_GT(pool->countMissingSamplesAll(true), 0);
        std::filesystem::copy(contents() + "/briseldef", elsewhere + "/briseldef");
        EXPECT_TRUE(sampler->searchMissingSamples(VstPath(bank.c_str()), flag));
        EXPECT_EQ(pool->countMissingSamplesAll(true), 0);
        EXPECT_EQ(pool->countMissingSamplesAll(false), 0);
        EXPECT_FALSE(pool->getMissingSamplesFlag());
    }
}

// A program file taken to another machine with its samples in the folder
// named like it: loading it finds them there before anyone is asked, and the
// bank's other programs keep the files they had.
TEST_F(ShippedBank, AProgramFileFindsItsSamplesInTheFolderNamedLikeIt)
{
    const std::string first = bundle.home.path() + "/first";
    const std::string moved = bundle.home.path() + "/moved";
    std::filesystem::create_directories(first);
    std::filesystem::create_directories(moved);
    std::filesystem::copy(contents() + "/briseldef", first + "/samples");
    const std::string bank = first + "/" + VstSampler::kDefaultBankName;
    std::filesystem::copy_file(contents() + "/" + VstSampler::kDefaultBankName, bank);
    ASSERT_TRUE(sampler->loadBankFile(VstPath(bank.c_str()), nullptr));
    // The bank's zones point into first/samples; the focus program is saved from there.
    VstSamplerPatch* program = sampler->getChannelPatch(sampler->getFocusChannel());
    ASSERT_NE(program, nullptr);
    const std::string fxp = moved + "/Piano.fxp";
    ASSERT_TRUE(sampler->saveProgramFile(VstPath(fxp.c_str()), program));
    // Every sample the bank uses is gone from where the program names it.
    std::filesystem::rename(first + "/samples", moved + "/Piano");
    ASSERT_TRUE(sampler->loadProgramFile(VstPath(fxp.c_str()), program, false));
    VstSamplesPool* pool = sampler->getSamplePool();
    EXPECT_EQ(pool->countMissingSamplesAll(false), 0);
    EXPECT_FALSE(pool->getMissingSamplesFlag());
    std::vector<VstSample*> zones;
    VstPatchSampleIterator walk(program);
    while (VstSample* zone = walk.next())
        zones.push_back(zone);
    ASSERT_FALSE(zones.empty());
    for (VstSample* zone : zones) {
        ASSERT_NE(zone->getSamplePath(), nullptr);
        EXPECT_EQ(std::string(zone->getSamplePath()->getCString()).rfind(moved + "/Piano/", 0), 0u)
            << zone->getSamplePath()->getCString();
        EXPECT_TRUE(zone->isLoaded());
    }
    // A program that never tried its files is not moved to the new folder.
    for (VstSample* zone : loadedZones(40))
        EXPECT_EQ(std::string(zone->getSamplePath()->getCString()).rfind(first + "/samples/", 0), 0u);
}

// A bank whose samples moved with it to another folder tree, asked for by a
// host's saved state: the strict search after the load finds them where the
// bank's stored location now lies, under their own names.
TEST_F(ShippedBank, TheStrictSearchFindsSamplesMovedWithTheBanksFolder)
{
    VstMemoryStream chunk;
    chunk.setBigEndian(true);
    ASSERT_TRUE(sampler->writeBankChunk(chunk, nullptr));
    const std::string moved = bundle.home.path() + "/moved/Contents";
    std::filesystem::create_directories(moved);
    std::filesystem::rename(contents() + "/briseldef", moved + "/briseldef");
    chunk.rewind();
    ASSERT_TRUE(sampler->readBankChunk(chunk, nullptr));
    VstSamplesPool* pool = sampler->getSamplePool();
    ASSERT_GT(pool->countMissingSamplesAll(true), 0);
    EXPECT_TRUE(sampler->searchMissingSamples(VstPath((moved + "/state.fxb").c_str()), 1));
    EXPECT_EQ(pool->countMissingSamplesAll(true), 0);
    for (VstSample* zone : loadedZones(0))
        EXPECT_EQ(std::string(zone->getSamplePath()->getCString()).rfind(moved + "/briseldef/", 0), 0u);
}

TEST_F(ShippedBank, TheSamplesComeWithTheSoundFontsLicence)
{
    const std::string copyright = readAll(contents() + "/briseldef/TimGM6mb-copyright");
    EXPECT_NE(copyright.find("License: GPL-2"), std::string::npos);
    EXPECT_NE(readAll(contents() + "/briseldef/GPL-2").find("GNU GENERAL PUBLIC LICENSE"), std::string::npos);
    const std::string bytes = readAll(contents() + "/" + VstSampler::kDefaultBankName);
    EXPECT_EQ(bytes.find(brisel_binary_dir()), std::string::npos) << "the bank names no folder of the build";
}

// TimGM6mb's "Strings CLP" (program 49) layers six instruments, five of
// which have a zone over middle C: FluidSynth starts five voices for the
// note, and so do we; a chord of eight notes keeps every note's layers.
TEST_F(ShippedBank, AStringsNoteStartsEveryLayerOfItsPresetAndAChordKeepsThemAll)
{
    ASSERT_EQ(host.sendMidi(0xC0, 48, 0, 0), 0);
    ASSERT_EQ(host.render(kBlock), 0);
    ASSERT_EQ(sampler->getChannelProgram(0), 48);
    loadedZones(48);
    EXPECT_EQ(soundingVoices({ 60 }), 5);
    const std::vector<int32_t> chord = { 48, 52, 55, 60, 64, 67, 72, 76 };
    int32_t alone = 0;
    for (int32_t key : chord)
        alone += soundingVoices({ key });
    EXPECT_GT(alone, 16);
    EXPECT_EQ(soundingVoices(chord), alone);
}

} // namespace plugintest
