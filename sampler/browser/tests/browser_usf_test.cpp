// Other samplers' libraries in the browser: the nodes over a SoundFont, the
// conversion of model zones into sampler zones and the import job's WAVE files.
#include "sampler/browser/usfimportjob.h"
#include "sampler/browser/usfnodes.h"

#include "browser_test_support.h"
#include "usf_fixtures.h"

#include "sampler/files/tests/audio_testsupport.h"
#include "sampler/import/formats/tests/usfexswriter.h"

#include "framework/base/cmlinkedlist.h"
#include "framework/files/fnpath.h"
#include "platform/dialogs/dialogs.h"
#include "sampler/engine/vstsampler.h"
#include "sampler/files/audiofile.h"
#include "sampler/files/vstpath.h"
#include "sampler/import/model/usfbloc.h"
#include "sampler/import/model/usfenv.h"
#include "sampler/model/vstsample.h"
#include "sampler/model/vstsamplerpatch.h"
#include "sampler/model/vstsamplespool.h"
#include "sampler/pluginshell/tests/plugin_test_support.h"
#include "sampler/voicedata/multipointenvelope.h"
#include "sampler/voicedata/voicegroup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>

namespace {

using browsertest::TempTree;

// The answer of the scripted folder chooser. An empty string stands for a cancelled dialog, a path
// for the folder chosen. It is a global because the job takes the chooser as a plain function.
std::string gUsfTestFolder;
bool usfTestChooser(const char*, FNPath& folder)
{
    if (gUsfTestFolder.empty()) return false;
    folder.setFullPath(gUsfTestFolder.c_str(), FPath::kFolder);
    return true;
}

// What usfTestSpace reports as free, in bytes. It has an effect only after a test installs that
// function with setSpaceQuery.
uint64_t gUsfTestFreeBytes = 0;
bool usfTestSpace(const std::string&, uint64_t& freeBytes)
{
    freeBytes = gUsfTestFreeBytes;
    return true;
}

// Lists regular files at any depth, as paths relative to the folder. With the error code given, a
// folder that cannot be opened yields an end iterator, so a missing folder and an empty one both
// answer an empty set.
std::set<std::string> filesIn(const std::string& folder)
{
    std::set<std::string> names;
    std::error_code ec;
    for (auto& e : std::filesystem::recursive_directory_iterator(folder, ec))
        if (e.is_regular_file()) names.insert(std::filesystem::relative(e.path(), folder).string());
    return names;
}

// A decoded WAVE file. The samples are interleaved, so their number is frames times channels.
struct WaveContent
{
    int64_t frames = 0;
    int32_t channels = 0;
    std::vector<float> samples;
};

// Reads a whole file as floats. A file without a handler leaves frames and channels at 0 and the
// samples empty, so callers see a failed read through their check of the frame count. The
// AudioFile is reference counted and is let go with release, not delete.
WaveContent readWave(const std::string& path)
{
    WaveContent w;
    VstPath p(path.c_str());
    auto* f = new AudioFile(&p, 1);
    if (f->getHandler()) {
        w.frames = f->getFrames();
        w.channels = f->getChannels();
        w.samples.resize(size_t(w.frames * w.channels));
        f->seekFrame(0);
        f->readFloat(w.frames, w.samples.data());
    }
    f->release();
    return w;
}

// Gives back one reference for each browser node in the list and then empties it, so that no
// pointer to a released node stays behind. Use it once per list filled by getSubNodes; a second
// list holding the same nodes must be emptied with removeAll instead.
void releaseAll(CmLinkedList& list)
{
    for (int32_t i = list.getCount(); i-- > 0;)
        if (auto* n = cmCast<BrowserNode>(list.at(i))) n->release();
    list.removeAll();
}

// Base of the import tests: a running sampler, a temporary tree with the folder "out" as the
// import target, and scripted dialogs. A test writes a library into the tree, lists its nodes,
// imports some of them into a program slot and then compares the slot, the files in "out" and the
// messages shown.
class UsfBrowser : public ::testing::Test
{
protected:
    // The dialog script is reset first, so that alerts() sees what this test caused and nothing
    // from an earlier one.
    void SetUp() override
    {
        platform::dialogs::script::reset();
        sampler = std::make_unique<VstSampler>(nullptr, 1, 3920);
        sampler->open();
        UsfImportJob::setFolderChooser(usfTestChooser);
        gUsfTestFolder = tree.folder("out");
    }
    void TearDown() override
    {
        // The hooks are static members of the job and would outlive this fixture, so they are
        // cleared here. The sampler goes before the tree is deleted, as its zones may refer to
        // files in it.
        UsfImportJob::setFolderChooser(nullptr);
        UsfImportJob::setSpaceQuery(nullptr);
        sampler.reset();
        platform::dialogs::script::reset();
    }
    // Writes the SoundFont into the tree's root, outside "out", so that it does not turn up among
    // the imported files. The caller has to release the node. A second call with the same name
    // overwrites the first file.
    UsfFileNode* fileNode(const usftest::Sf2File& f, const char* name = "lib.sf2")
    {
        std::string path = tree.file(name, usftest::sf2Bytes(f));
        return new UsfFileNode(nullptr, new FNPath(path.c_str(), FPath::kFile));
    }
    // The texts of the alerts since the last script reset, in the order they were asked. Other
    // kinds of dialogs are left out.
    std::vector<std::string> alerts()
    {
        std::vector<std::string> out;
        for (const auto& a : platform::dialogs::script::asked())
            if (a.what == platform::dialogs::script::Asked::What::Alert) out.push_back(a.alert.message);
        return out;
    }
    // Imports this one node into the given slot, counted from 0. The pending list holds just the
    // node, so a run started here covers one program; tests of several programs fill the list
    // themselves.
    bool importProgram(UsfProgramNode* node, int32_t slot)
    {
        CmLinkedList pending, rest;
        pending.add(node);
        ImportOptions options(sampler.get());
        options.targetPatch = sampler->getProgramSlot(slot);
        return node->performImport(pending, rest, options);
    }

    // Declared first and therefore destroyed last: the sampler and the tree are gone before the
    // bundle is.
    plugintest::Bundle bundle;
    TempTree tree;
    std::unique_ptr<VstSampler> sampler;
};

TEST_F(UsfBrowser, ASoundFontOfThreePresetsListsThreeProgramsLoadedOnlyWhenOpened)
{
    UsfFileNode* file = fileNode(usftest::sf2Presets({"Piano", "Strings", "Choir"}));
    EXPECT_EQ(file->getFileTypeCode(), 13);
    CmLinkedList programs;
    file->getSubNodes(programs);
    ASSERT_EQ(programs.getCount(), 3);
    const char* names[] = {"Piano", "Strings", "Choir"};
    for (int32_t i = 0; i < 3; ++i) {
        auto* p = cmCast<UsfProgramNode>(programs.at(i));
        ASSERT_NE(p, nullptr);
        EXPECT_STREQ(p->getName(), names[i]);
        EXPECT_FALSE(p->isLoaded());
    }
    // Preset, instrument, sample: the instrument is a group of the program.
    CmLinkedList groups, samples;
    // Listing the middle program's children is what loads it. The checks further down show that
    // its neighbours 0 and 2 stay unloaded, so opening one program does not pay for the whole
    // library.
    cmCast<UsfProgramNode>(programs.at(1))->getSubNodes(groups);
    ASSERT_EQ(groups.getCount(), 1);
    auto* group = cmCast<UsfProgramFolderNode>(groups.at(0));
    ASSERT_NE(group, nullptr);
    EXPECT_STREQ(group->getName(), "Strings inst");
    group->getSubNodes(samples);
    ASSERT_EQ(samples.getCount(), 1);
    EXPECT_STREQ(cmCast<BrowserNode>(samples.at(0))->getName(), "Strings smp");
    EXPECT_NE(cmCast<UsfSampleNode>(samples.at(0)), nullptr);
    EXPECT_TRUE(cmCast<UsfProgramNode>(programs.at(1))->isLoaded());
    EXPECT_FALSE(cmCast<UsfProgramNode>(programs.at(0))->isLoaded());
    EXPECT_FALSE(cmCast<UsfProgramNode>(programs.at(2))->isLoaded());
    // Released from the leaves up: samples, then groups, then programs, and the file node last.
    releaseAll(samples);
    releaseAll(groups);
    releaseAll(programs);
    file->release();
}

TEST_F(UsfBrowser, ImportingAProgramWritesItsSampleOnceAndTheZonePlaysIt)
{
    UsfFileNode* file = fileNode(usftest::sf2Presets({"Piano", "Strings"}));
    CmLinkedList programs;
    file->getSubNodes(programs);
    ASSERT_EQ(programs.getCount(), 2);
    auto* strings = cmCast<UsfProgramNode>(programs.at(1));

    ASSERT_TRUE(importProgram(strings, 3));
    const std::string wave = tree.path("out/Strings smp.wav");
    // The comparison is with the whole folder, so a leftover temporary file would fail it as well
    // as a missing WAVE.
    EXPECT_EQ(filesIn(tree.path("out")), std::set<std::string>{"Strings smp.wav"});
    WaveContent w = readWave(wave);
    EXPECT_EQ(w.channels, 1);
    ASSERT_GT(w.frames, 900);
    float peak = 0;
    for (float v : w.samples) peak = std::max(peak, std::fabs(v));
    EXPECT_GT(peak, 0.3f) << "the written samples are the sine of the source, not silence";

    VstSamplerPatch* slot = sampler->getProgramSlot(3);
    char name[80] = {};
    slot->getName(name);
    EXPECT_STREQ(name, "Strings");
    // The slot itself has no zone of its own here: the total of 1 counts the zone in its child,
    // which is the SoundFont's instrument.
    ASSERT_EQ(slot->getTotalSampleCount(), 1);
    ASSERT_EQ(slot->getChildCount(), 1);
    VstSamplerPatch* instrument = slot->getChild(0);
    instrument->getName(name);
    EXPECT_STREQ(name, "Strings inst");
    ASSERT_EQ(instrument->getSampleCount(), 1);
    VstSample* zone = instrument->getSample(0);
    ASSERT_NE(zone->getSamplePath(), nullptr);
    EXPECT_EQ(std::string(zone->getSamplePath()->getCString()), wave);
    EXPECT_TRUE(zone->loadAudio(false));
    EXPECT_TRUE(zone->isLoaded());
    // The instrument plays the imported zone.
    ASSERT_TRUE(sampler->auditionZone(zone, 1.0f, false));
    // At least two buffers are handed over, even if the sampler reports fewer outputs.
    const int32_t outputs = std::max(sampler->getOutputCount(0), 2);
    std::vector<std::vector<float>> channels(size_t(outputs), std::vector<float>(256, 0.0f));
    std::vector<float*> out;
    for (auto& c : channels) out.push_back(c.data());
    // One block of 256 frames is enough, since the check below asks for a level above 0.1
    // somewhere in the first channel.
    sampler->processReplacing(nullptr, out.data(), 256);
    float played = 0;
    for (float v : channels[0]) played = std::max(played, std::fabs(v));
    EXPECT_GT(played, 0.1f);
    sampler->auditionStop();

    // Again, into another folder: the bank remembers the file it wrote.
    gUsfTestFolder = tree.folder("second");
    ASSERT_TRUE(importProgram(strings, 4));
    // Both slots have to end up on the first file. The memory belongs to the library's nodes,
    // which is why the same program node is used again rather than a fresh one.
    EXPECT_TRUE(filesIn(tree.path("second")).empty());
    EXPECT_EQ(filesIn(tree.path("out")).size(), 1u);
    ASSERT_EQ(sampler->getProgramSlot(4)->getTotalSampleCount(), 1);
    EXPECT_EQ(std::string(sampler->getProgramSlot(4)->getChild(0)->getSample(0)->getSamplePath()->getCString()), wave);
    EXPECT_TRUE(alerts().empty());

    releaseAll(programs);
    file->release();
}

// A sample's temporary that another import is writing beside this one is
// never taken over: this import claims a name of its own.
TEST_F(UsfBrowser, AnotherImportsTemporaryOfTheSameSampleIsLeftAsItIs)
{
    UsfFileNode* file = fileNode(usftest::sf2Presets({"Piano", "Strings"}));
    CmLinkedList programs;
    file->getSubNodes(programs);
    ASSERT_EQ(programs.getCount(), 2);
    // This is the very name a temporary for "Strings smp.wav" would take: a dot in front and
    // ".part" behind.
    const std::string theirs = tree.path("out/.Strings smp.wav.part");
    std::ofstream(theirs) << "another import's";
    ASSERT_TRUE(importProgram(cmCast<UsfProgramNode>(programs.at(1)), 3));
    // Their temporary and the finished WAVE are the whole folder, so the import's own temporary is
    // gone under whatever name it had.
    EXPECT_EQ(filesIn(tree.path("out")), (std::set<std::string>{".Strings smp.wav.part", "Strings smp.wav"}));
    EXPECT_GT(readWave(tree.path("out/Strings smp.wav")).frames, 900);
    std::ifstream in(theirs);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()), "another import's");
    EXPECT_TRUE(alerts().empty());
    releaseAll(programs);
    file->release();
}

TEST_F(UsfBrowser, TooLittleFreeSpaceStopsTheRunWithOneMessageAndNoFile)
{
    usftest::Sf2File f = usftest::sf2Presets({"Kit"});
    // Generator 43 is the key range with the low key in the low byte, and 53 is the sample's
    // index. So 0x3B00 gives keys 0 to 59 to sample 0, and 0x7F3C gives keys 60 to 127 to sample
    // 1. Two samples are needed to show that the run stops once instead of reporting each file.
    f.instruments[0].zones = {{{43, 0x3B00}, {53, 0}}, {{43, 0x7F3C}, {53, 1}}};
    f.samples.push_back({"Second", 2000, 3000, 2100, 2900, 0, 1});
    UsfFileNode* file = fileNode(f);
    CmLinkedList programs;
    file->getSubNodes(programs);
    ASSERT_EQ(programs.getCount(), 1);

    UsfImportJob::setSpaceQuery(usfTestSpace);
    // 4096 bytes free are too few for the program's two files.
    gUsfTestFreeBytes = 4096;
    // The result is not looked at here; the single message and the empty folder are what this part
    // pins down.
    importProgram(cmCast<UsfProgramNode>(programs.at(0)), 5);
    std::vector<std::string> shown = alerts();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], "Not enough disk space to finish import!");
    EXPECT_TRUE(filesIn(tree.path("out")).empty()) << "no WAVE file and no partial file is left";

    // With room the same nodes write both files.
    platform::dialogs::script::reset();
    // One tebibyte. The nodes are the ones that just failed, so a failed run must not leave them
    // marked as done.
    gUsfTestFreeBytes = uint64_t(1) << 40;
    ASSERT_TRUE(importProgram(cmCast<UsfProgramNode>(programs.at(0)), 5));
    EXPECT_EQ(filesIn(tree.path("out")).size(), 2u);
    EXPECT_TRUE(alerts().empty());
    releaseAll(programs);
    file->release();
}

// A zone's end may point far past its sample, and a sample's header past
// the file's sample data (a billion frames or more in either case here): the
// file holds only the frames its library's file has, and the space those
// take is what the run asks for.
TEST_F(UsfBrowser, AnEndFarPastTheSampleDataAsksOnlyForTheSpaceOfItsFrames)
{
    const struct
    {
        const char* what;
        uint16_t coarseEndOffset; // generator 12, 32768 frames each
        uint32_t headerEnd;
    } cases[] = {
        {"the zone's end offset", 0x7FFF, 1000},
        {"the sample header's end", 0, 0x7FFFFFF0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        platform::dialogs::script::reset();
        // The target is emptied between the cases, otherwise the WAVE of the first would be
        // counted in the second. The library file is simply overwritten by fileNode.
        std::filesystem::remove_all(tree.path("out"));
        gUsfTestFolder = tree.folder("out");
        usftest::Sf2File f = usftest::sf2Presets({"Far"});
        f.samples[0].end = c.headerEnd;
        // 0x7FFF steps of 32768 frames put the end 1,073,709,056 frames further on. The sample's
        // generator 53 comes last in the zone, as the SoundFont format requires. In the header
        // case the preset's own zones stay as they are.
        if (c.coarseEndOffset) f.instruments[0].zones = {{{12, c.coarseEndOffset}, {53, 0}}};
        UsfFileNode* file = fileNode(f);
        CmLinkedList programs;
        file->getSubNodes(programs);
        ASSERT_EQ(programs.getCount(), 1);

        UsfImportJob::setSpaceQuery(usfTestSpace);
        // 64 MiB are plenty for the frames that exist, but a billion 16-bit frames would need
        // about 2 GiB. An import that trusted the stated end would therefore stop with the disk
        // space message.
        gUsfTestFreeBytes = uint64_t(64) << 20;
        EXPECT_TRUE(importProgram(cmCast<UsfProgramNode>(programs.at(0)), 5));
        EXPECT_TRUE(alerts().empty());
        const std::set<std::string> written = filesIn(tree.path("out"));
        EXPECT_EQ(written.size(), 1u);
        if (!written.empty()) {
            const WaveContent w = readWave(tree.path("out/" + *written.begin()));
            EXPECT_GE(w.frames, 1000);
            // The source is 16-bit, two bytes a frame, so half the library's size is an upper
            // limit for its frames.
            EXPECT_LE(w.frames, int64_t(std::filesystem::file_size(tree.path("lib.sf2")) / 2))
                << "no more frames than the library's file holds";
        }
        releaseAll(programs);
        file->release();
    }
}

TEST_F(UsfBrowser, ACancelledFolderChoiceImportsNothing)
{
    UsfFileNode* file = fileNode(usftest::sf2Presets({"Piano"}));
    CmLinkedList programs;
    file->getSubNodes(programs);
    // An empty path makes usfTestChooser answer false, as a cancelled dialog does.
    gUsfTestFolder.clear();
    EXPECT_FALSE(importProgram(cmCast<UsfProgramNode>(programs.at(0)), 6));
    EXPECT_EQ(sampler->getProgramSlot(6)->getSampleCount(), 0);
    releaseAll(programs);
    file->release();
}

// ---------------------------------------------------------------- conversion

namespace {

// An EXS instrument of two groups selected by the modulation wheel's lower
// and upper half, one zone each over one mono WAVE beside it.
std::string modWheelInstrument(TempTree& tree)
{
    // 16-bit samples, low byte first as WAVE wants them: a sine with a peak of 12000.
    std::vector<unsigned char> frames;
    for (int32_t i = 0; i < 2000; ++i) {
        const int16_t v = int16_t(std::lrint(12000.0 * std::sin(double(i) * 0.05)));
        frames.push_back(uint8_t(v & 0xFF));
        frames.push_back(uint8_t((v >> 8) & 0xFF));
    }
    const std::vector<unsigned char> wave = audioWave(1, 1, 44100, 16, frames);
    tree.file("Tone.wav", std::string(wave.begin(), wave.end()));
    exswriter::ExsInstrument in;
    // The last two numbers of a group are its wheel range, 0 to 63 and 64 to 127, and they come
    // back in the folder names. Apart from their names the two zones below differ in one number, 0
    // or 1, which puts each into its own group.
    in.groups = {{"Soft", 96, 0, 127, 0, 0, 3, 1, 0, 63}, {"Hard", 96, 0, 127, 0, 0, 3, 1, 64, 127}};
    in.zones = {{"Low", 8, 60, 0, 127, 1, 127, 0, 0, 0, 0, 0, 0}, {"High", 8, 60, 0, 127, 1, 127, 0, 0, 0, 1, 0, 0}};
    // The folder stored with the sample does not exist in the tree; Tone.wav lies next to the
    // instrument instead.
    in.samples = {{"Tone.wav", "Nowhere:Samples:"}};
    const std::vector<uint8_t> bytes = exswriter::exsFile(in, false);
    return tree.file("Wheel.exs", std::string(bytes.begin(), bytes.end()));
}

// The names of the direct children in order, without going deeper. The buffer is cleared on each
// pass, so a name cannot show the tail of the one before.
std::vector<std::string> childNames(VstSamplerPatch* patch)
{
    std::vector<std::string> names;
    for (int32_t i = 0; i < patch->getChildCount(); ++i) {
        char name[80] = {};
        patch->getChild(i)->getName(name);
        names.push_back(name);
    }
    return names;
}

} // namespace

TEST_F(UsfBrowser, ZonesSelectedByTheModWheelListAndImportAsFoldersNamedByTheirRange)
{
    const std::string path = modWheelInstrument(tree);
    UsfFileNode* file = new UsfFileNode(nullptr, new FNPath(path.c_str(), FPath::kFile));
    // A different code from the 13 of a SoundFont, so the type follows the file and not the node
    // class.
    EXPECT_EQ(file->getFileTypeCode(), 17);
    CmLinkedList programs;
    file->getSubNodes(programs);
    ASSERT_EQ(programs.getCount(), 1);
    auto* program = cmCast<UsfProgramNode>(programs.at(0));
    ASSERT_NE(program, nullptr);

    CmLinkedList folders;
    program->getSubNodes(folders);
    std::vector<std::string> listed;
    for (int32_t i = 0; i < folders.getCount(); ++i) {
        auto* folder = cmCast<UsfProgramFolderNode>(folders.at(i));
        ASSERT_NE(folder, nullptr) << i;
        listed.push_back(folder->getName());
        CmLinkedList zones;
        folder->getSubNodes(zones);
        EXPECT_EQ(zones.getCount(), 1) << folder->getName();
        releaseAll(zones);
    }
    EXPECT_EQ(listed, (std::vector<std::string>{"Modwheel[0:63]", "Modwheel[64:127]"}));
    releaseAll(folders);

    // The browser's import into a slot.
    ASSERT_TRUE(importProgram(program, 5));
    VstSamplerPatch* slot = sampler->getProgramSlot(5);
    // The folders seen in the browser must return as child programs with the same names in the
    // same order, one zone in each.
    EXPECT_EQ(childNames(slot), (std::vector<std::string>{"Modwheel[0:63]", "Modwheel[64:127]"}));
    EXPECT_EQ(slot->getTotalSampleCount(), 2);
    releaseAll(programs);
    file->release();

    // The instrument's own import of the file.
    VstSamplerPatch* other = sampler->getProgramSlot(6);
    // This way in bypasses the browser's nodes and the job's folder dialog, yet must build the
    // same structure.
    ASSERT_TRUE(sampler->importLibraryFile(other, VstPath(path.c_str()), false));
    EXPECT_EQ(childNames(other), (std::vector<std::string>{"Modwheel[0:63]", "Modwheel[64:127]"}));
    EXPECT_EQ(other->getTotalSampleCount(), 2);
}

// Tests of a single zone's conversion. They build a model zone in memory and call the job's
// convertZone directly, without nodes, pending lists or the folder chooser. The WAVE files go into
// the tree's "samples" folder.
class UsfConversion : public UsfBrowser
{
protected:
    // Converts into slot 9 and returns the zone that was added last, or null when the count did
    // not grow. The slot is not cleared, so repeated calls in one test pile up zones there.
    // Whether the conversion succeeded is kept apart in converted, because a failed one can still
    // leave a zone.
    VstSample* convert(usftest::ModelZone& m, const char* name = "zone")
    {
        UsfImportJob job(&importer, sampler.get(), 13);
        job.sampleFolder.setFullPath(tree.folder("samples").c_str(), FPath::kFolder);
        VstSamplerPatch* patch = sampler->getProgramSlot(9);
        const int32_t before = patch->getSampleCount();
        converted = job.convertZone(patch, m.zone, 0, name, nullptr);
        return patch->getSampleCount() > before ? patch->getSample(patch->getSampleCount() - 1) : nullptr;
    }
    usftest::CountingImporter importer;
    bool converted = false;
};

TEST_F(UsfConversion, TuneSplitsIntoOctavesSemitonesAndCents)
{
    // A tune of 0 is octave 5, coarse 0 and fine 0.5. Fine spans 200 cents around its middle: -50
    // cents is 0.5 - 50/200 = 0.25. 1250 cents are one octave and 50 cents, so octave 6 and 0.75.
    // The 8400 cents case comes out as no tuning at all, not as the nearest limit.
    struct Case
    {
        int32_t cents, octave, coarse;
        float fine;
    } cases[] = {
        {-150, 5, -1, 0.25f}, // -1 semitone, -50 cents
        {8400, 5, 0, 0.5f},   // seven octaves are beyond the zone's five
        {1250, 6, 0, 0.75f},
        {0, 5, 0, 0.5f},
    };
    for (const Case& c : cases) {
        usftest::ModelZone m(100);
        m.zone->setTune(c.cents);
        VstSample* zone = convert(m);
        ASSERT_NE(zone, nullptr);
        EXPECT_EQ(zone->octave, c.octave) << c.cents;
        EXPECT_EQ(zone->coarse, c.coarse) << c.cents;
        EXPECT_FLOAT_EQ(zone->tuneFine, c.fine) << c.cents;
    }
}

TEST_F(UsfConversion, AnAlternatingLoopIsWrittenForwardThenBackward)
{
    // The model's sample counts upwards, frame i having the value i, so the values read back tell
    // which source frame was written where.
    usftest::ModelZone m(3000, "alt");
    m.sample->loopType = kUsfLoopUntilRelease;
    m.sample->loopStart = 1000;
    m.sample->loopEnd = 1999;
    VstSample* zone = convert(m, "alt");
    ASSERT_TRUE(converted);
    ASSERT_NE(zone, nullptr);
    WaveContent w = readWave(tree.path("samples/alt.wav"));
    // The loop's 1000 frames, 1000 to 1999, are followed by 999 backward ones, because the turning
    // frame 1999 is not repeated: 3000 + 999 = 3999.
    ASSERT_EQ(w.frames, 3999);
    // Scales a float back to its 16-bit value; with one channel the sample index is the frame
    // number.
    auto frame = [&](int32_t i) { return int32_t(std::lrint(w.samples[size_t(i)] * 32768.0f)); };
    EXPECT_EQ(frame(1999), 1999);
    for (int32_t i = 2000; i <= 2998; ++i)
        ASSERT_EQ(frame(i), 3998 - i) << "frame " << i;
    // After the backward part, which ends at frame 2998 with source frame 1000, the rest of the
    // sample follows 999 frames later than in the source.
    EXPECT_EQ(frame(2999), 2000);
    EXPECT_EQ(frame(3998), 2999);
    for (int32_t l = 0; l < 2; ++l) {
        EXPECT_EQ(zone->loops[l].start, 1000);
        // The end lies one past the last backward frame, 2998. Both loops get the positions, but
        // the modes below differ: 1 for the first and 0 for the second.
        EXPECT_EQ(zone->loops[l].end, 2999);
    }
    EXPECT_EQ(zone->loops[0].mode, 1);
    EXPECT_EQ(zone->loops[1].mode, 0);
}

TEST_F(UsfConversion, ModulationsStopAtTheLastRow)
{
    usftest::ModelZone m(100);
    // Two modulations more than the twelve rows a zone has. The last two must be dropped without
    // writing past the arrays.
    for (int32_t i = 0; i < 14; ++i) {
        UsfMod* mod = m.zone->addMod(1, 1 + i % 5);
        mod->setAmount(0.5f);
    }
    VstSample* zone = convert(m);
    ASSERT_NE(zone, nullptr);
    for (int32_t row = 0; row < 12; ++row) {
        // Sources from 22 on are the zone's own constants, so row 3 reads constant 3 through
        // source 25. The amount of 0.5 on a scale from -1 to 1 is stored as (0.5 + 1) / 2 = 0.75.
        EXPECT_EQ(zone->modSource[row], 22 + row) << row;
        EXPECT_EQ(zone->modAmountSource[row], 1) << row;
        EXPECT_FLOAT_EQ(zone->modValues[row], 0.75f) << row;
    }
}

TEST_F(UsfConversion, AControlledModulationWithoutAmountWritesOnlyTheControlledRow)
{
    usftest::ModelZone m(100);
    // The modulation's own amount is left unset; just the part steered by the controller has a
    // depth. It must take one row, not two.
    UsfMod* mod = m.zone->addMod(2, 2);
    mod->setController(1);
    mod->setControllerAmount(0.5f);
    VstSample* zone = convert(m);
    ASSERT_NE(zone, nullptr);
    EXPECT_EQ(zone->modSource[0], 5);
    EXPECT_EQ(zone->modAmountSource[0], 2);
    EXPECT_EQ(zone->modDestination[0], 5);
    // The controller's depth is stored like other amounts: (0.5 + 1) / 2 = 0.75.
    EXPECT_FLOAT_EQ(zone->getParameter(189), 0.75f);
    // A new zone with defaults is the yardstick for an untouched row. It belongs to no patch, so
    // it has to go back to the pool by hand.
    VstSample* fresh = sampler->getSamplePool()->newSample(nullptr);
    fresh->setDefaults();
    EXPECT_EQ(zone->modSource[1], fresh->modSource[1]) << "the next row keeps its default";
    EXPECT_EQ(zone->modAmountSource[1], fresh->modAmountSource[1]);
    sampler->getSamplePool()->deleteSample(fresh);
}

// The pitch a zone's rows give at wheel position x, in semitones: every row
// into the pitch, its source and amount shaped as the voice shapes them.
double usfWheelSemitones(VstSample* zone, float x)
{
    // Gives the value of one row input. Sources 4 and 20 are the wheel, with offset, range and
    // curve in three consecutive parameters from 182 or 185; the formula holds just for curve 0,
    // hence the check. Sources 22 to 33 are constants between their low and high limits. Other
    // sources count as 0.
    auto shaped = [&](int32_t source) -> double {
        if (source == 4 || source == 20) {
            const int32_t base = source == 4 ? 182 : 185;
            EXPECT_EQ(zone->getParameter(base + 2), 0.0f) << "the wheel's curve is the line";
            const double offset = zone->getParameter(base), range = zone->getParameter(base + 1);
            return x * range + 2 * offset - 1;
        }
        if (source >= 22 && source <= 33) {
            const int32_t k = source - 22;
            return zone->modValueLow[k] + (zone->modValueHigh[k] - zone->modValueLow[k]) * zone->modValues[k];
        }
        return 0;
    };
    // Destination 5 is the pitch, counted in octaves. Example: the wheel gives 1 at the top, and a
    // constant of 7/12 gives 2 * 7/12 - 1 = 1/6 octave, which is 2 semitones. Rows with source or
    // amount source 0 are unused and skipped.
    double octaves = 0;
    for (int32_t row = 0; row < 12; ++row)
        if (zone->modDestination[row] == 5 && zone->modSource[row] != 0 && zone->modAmountSource[row] != 0)
            octaves += (2 * shaped(zone->modAmountSource[row]) - 1) * shaped(zone->modSource[row]);
    return 12 * octaves;
}

TEST_F(UsfConversion, ABendRangeBecomesAWheelRowThatBendsItsSemitonesAtFullWheel)
{
    const struct
    {
        const char* what;
        int32_t up, down, modulations;
        bool row;
        double top, bottom; // semitones at the top and bottom of the wheel
        int32_t rowIndex;
    } cases[] = {
        { "two both ways", 2, 2, 0, true, 2, -2, 0 },
        { "twelve", 12, 12, 0, true, 12, -12, 0 },
        { "beyond an octave", 24, 24, 0, true, 12, -12, 0 },
        { "up 3, down 2", 3, 2, 0, true, 3, -2, 0 },
        { "up 6, down 2", 6, 2, 0, true, 6, -2, 0 },
        { "down further than up", 2, 7, 0, true, 2, -2, 0 },
        { "after the modulations' rows", 2, 2, 3, true, 2, -2, 3 },
        { "every row taken", 2, 2, 12, false, 0, 0, -1 },
        { "none", 0, 0, 0, false, 0, 0, -1 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        usftest::ModelZone m(100);
        // With 0 the setter is not called, so the "none" case tests a program that was given no
        // bend range.
        if (c.up != 0)
            m.program.setBendRange(c.up, c.down);
        // Filler rows that take up the first places. They aim at destination 3, so they do not
        // count among the pitch rows below.
        for (int32_t i = 0; i < c.modulations; ++i)
            m.zone->addMod(1, 3)->setAmount(0.5f);
        VstSample* zone = convert(m);
        ASSERT_NE(zone, nullptr);
        int32_t pitchRows = 0, at = -1;
        for (int32_t row = 0; row < 12; ++row)
            if (zone->modDestination[row] == 5) {
                ++pitchRows;
                at = row;
            }
        // One row at most may aim at the pitch, and at tells which. With twelve fillers no row is
        // free, and the bend is left out instead of overwriting a modulation.
        EXPECT_EQ(pitchRows, c.row ? 1 : 0);
        EXPECT_EQ(at, c.rowIndex);
        EXPECT_NEAR(usfWheelSemitones(zone, 1.0f), c.top, 0.01);
        EXPECT_NEAR(usfWheelSemitones(zone, -1.0f), c.bottom, 0.01);
        // At rest the wheel must not detune the zone, so this tolerance is much tighter than at
        // the ends.
        EXPECT_NEAR(usfWheelSemitones(zone, 0.0f), 0.0, 1e-6);
        // Between, the bend follows the wheel the same way.
        for (float x = -1.0f; x < 1.0f; x += 0.125f)
            EXPECT_LE(usfWheelSemitones(zone, x), usfWheelSemitones(zone, x + 0.125f) + 1e-6) << x;
    }
}

TEST_F(UsfConversion, AWheelAnEarlierRowShapesLeavesTheBendToTheSecondWheel)
{
    usftest::ModelZone m(100);
    m.program.setBendRange(2, 2);
    UsfMod* mod = m.zone->addMod(2, 2);
    // This controller ends up as source 4, the first wheel, and its amount of 0 sets that wheel's
    // shape. The shape is shared by the rows that read the source, so a bend put on it would be
    // flattened too.
    mod->setController(134);
    mod->setControllerAmount(0.0f);
    VstSample* zone = convert(m);
    ASSERT_NE(zone, nullptr);
    ASSERT_EQ(zone->modSource[0], 4);
    // Source 20 has a shape of its own in parameters 185 to 187, so the bend can use a straight
    // line without touching row 0.
    EXPECT_EQ(zone->modSource[1], 20);
    EXPECT_EQ(zone->modDestination[1], 5);
    EXPECT_EQ(zone->getParameter(187), 0.0f) << "the second wheel's curve is the line";
    // The constant holds the depth in octaves on the -1 to 1 scale: 7/12 gives 1/6 octave, or 2
    // semitones.
    EXPECT_NEAR(12 * (2 * zone->modValues[0] - 1), 2.0, 1e-5);
}

TEST_F(UsfConversion, AVelocitySensitivityIsTheVelocityAmountAndAnExclusiveGroupCutsOffItsOldest)
{
    usftest::ModelZone m(100);
    m.program.setVelocitySensitivity(1.0f);
    UsfGroup* group = m.program.addGroup();
    // The library's id is arbitrary. The zone is not expected to keep 7 but to get voice group 1
    // of its program.
    group->setId(7);
    group->setMaxVoices(2);
    m.zone->setExclusiveGroup(group);
    VstSample* zone = convert(m);
    ASSERT_NE(zone, nullptr);
    EXPECT_EQ(zone->getParameter(3), 1.0f);
    ASSERT_EQ(zone->voiceGroup, 1);
    VoiceGroup* record = zone->getVoiceGroupRecord();
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->getLimit(), 2);
    // First in, first out makes a new note end the oldest one once two voices sound, which is what
    // an exclusive group means.
    EXPECT_EQ(record->getMode(), VoiceGroup::kFirstInFirstOut);
    // Other zones keep the program's first group as it was.
    EXPECT_EQ(sampler->getProgramSlot(9)->getVoiceGroup(0)->getMode(), VoiceGroup::kLowestAmplitude);
}

TEST_F(UsfConversion, FilterTypeZeroIsBypassedButItsValuesAreWritten)
{
    usftest::ModelZone m(100);
    m.zone->setFilter(0, 12, 18000.0f, 0.4f, true);
    VstSample* zone = convert(m);
    ASSERT_NE(zone, nullptr);
    // Parameter 13 is the bypass switch. The cutoff in 7 and the resonance in 8 are still filled
    // in, so switching the filter on later finds the library's values.
    EXPECT_EQ(zone->getParameter(13), 1.0f);
    EXPECT_NEAR(zone->getParameter(7), 1.0f, 1e-4);
    EXPECT_NEAR(zone->getParameter(8), 0.4f, 1e-6);
}

TEST_F(UsfConversion, ADimensionOfAnUnknownKindMutesAndAKeySwitchIsACondition)
{
    usftest::ModelZone m(100);
    m.zone->addKeySwitch(24, 26);
    VstSample* zone = convert(m);
    ASSERT_NE(zone, nullptr);
    // A key switch can be expressed as a condition of the zone, so the zone stays audible and the
    // range goes into the parameters below.
    EXPECT_FALSE(zone->isMuted());
    EXPECT_NEAR(zone->getParameter(218), 122.0f / 123.0f, 1e-6);
    EXPECT_NEAR(zone->getParameter(222), 5.0f / 7.0f, 1e-6);

    usftest::ModelZone muted(100);
    // A pitch bend dimension has no such counterpart. The zone is still created, but muted, so
    // that it does not sound together with the zones it was meant to alternate with.
    muted.zone->addDimension(kUsfCtlPitchBend, 0, 64);
    zone = convert(muted);
    ASSERT_NE(zone, nullptr);
    EXPECT_TRUE(zone->isMuted());
}

TEST_F(UsfConversion, ALongDecayIsCutIntoTenSecondPieces)
{
    usftest::ModelZone m(100);
    UsfEnv* env = m.zone->addEnvelope(kUsfEnvStored, 0);
    env->addStage(kUsfStageAttack, 0.0, 0.0);
    // The level falls in a straight line from 1 to 0 over 25 seconds and is cut into 10 + 10 + 5.
    // It stands at 1 - 10/25 = 0.6 after the first piece and at 0.2 after the second.
    env->addStage(kUsfStageDecay, 1.0, 25.0);
    env->addStage(kUsfStageRelease, 0.0, 0.5);
    VstSample* zone = convert(m);
    ASSERT_NE(zone, nullptr);
    const MultiPointEnvelope* amp = zone->getAmpEnvelope();
    ASSERT_GE(amp->getCount(), 5);
    // Durations are in units of ten seconds, 1.0 being the longest piece used here. A point holds
    // the level at which its piece starts, so point 3 starts at 0.2 and lasts 0.5, the remaining 5
    // seconds.
    EXPECT_NEAR(amp->getPoint(1).duration, 1.0, 1e-9);
    EXPECT_NEAR(amp->getPoint(1).level, 1.0, 1e-6);
    EXPECT_NEAR(amp->getPoint(2).duration, 1.0, 1e-9);
    EXPECT_NEAR(amp->getPoint(2).level, 0.6, 1e-6);
    EXPECT_NEAR(amp->getPoint(3).duration, 0.5, 1e-6);
    EXPECT_NEAR(amp->getPoint(3).level, 0.2, 1e-6);
    EXPECT_EQ(amp->getPoint(3).curve, 0.0);
}

TEST_F(UsfConversion, ZoneNamesBecomeFileNamesInsideTheFolderOnly)
{
    // Separators and the tilde become underscores, and so does a leading dot, while a dot inside
    // stays: "../evil" turns into "_._evil". Outer blanks and trailing dots go first or last, so "
    // .hidden. " ends as "_hidden".
    struct Case
    {
        const char* zone;
        const char* file;
    } cases[] = {
        {"../evil", "_._evil.wav"},
        {"a/b", "a_b.wav"},
        {"x~y", "x_y.wav"},
        {"..", "_.wav"},
        {" .hidden. ", "_hidden.wav"},
    };
    std::set<std::string> expected;
    for (const Case& c : cases) {
        usftest::ModelZone m(50, c.zone);
        convert(m, c.zone);
        EXPECT_TRUE(converted) << c.zone;
        expected.insert(c.file);
    }
    EXPECT_EQ(filesIn(tree.path("samples")), expected);
    // Counted from the tree's root with its subfolders, so a file that had climbed out of
    // "samples" into the tree would raise the number.
    EXPECT_EQ(filesIn(tree.path("")).size(), expected.size()) << "nothing was written beside the folder";
}

TEST_F(UsfConversion, AFileOfTheSameNameThatDiffersGetsANumberedName)
{
    usftest::ModelZone first(200, "pad");
    convert(first, "pad");
    // The second zone has 300 frames instead of 200. Reusing pad.wav would make it play the wrong
    // audio, and overwriting it would break the first zone.
    usftest::ModelZone second(300, "pad");
    convert(second, "pad");
    EXPECT_EQ(filesIn(tree.path("samples")), (std::set<std::string>{"pad.wav", "pad1.wav"}));
    // Same name, length and content as the first, but a new model object: the match is made with
    // the file on disk.
    usftest::ModelZone same(200, "pad");
    convert(same, "pad");
    EXPECT_EQ(filesIn(tree.path("samples")).size(), 2u) << "a matching file is used as it is";
}

// A sample its library gives no rate is written at 44,100 Hz, and counted:
// a file of rate 0 is one no player reads.
TEST_F(UsfConversion, ASampleWithoutARateIsWrittenAt44100HzAndCounted)
{
    usftest::ModelZone m(200, "rateless");
    m.sample->sampleRate = 0;
    // The job is built here instead of in convert(), because its counter has to be read after the
    // conversion.
    UsfImportJob job(&importer, sampler.get(), 13);
    job.sampleFolder.setFullPath(tree.folder("samples").c_str(), FPath::kFolder);
    ASSERT_TRUE(job.convertZone(sampler->getProgramSlot(9), m.zone, 0, "rateless", nullptr));
    EXPECT_EQ(job.ratelessWaves, 1);
    const VstPath path(tree.path("samples/rateless.wav").c_str());
    auto* audio = new AudioFile(&path, 0);
    EXPECT_EQ(audio->getSampleRate(), 44100.0f);
    EXPECT_EQ(audio->getFrames(), 200);
    audio->release();
}

TEST_F(UsfConversion, AFailingLibraryLeavesTheZoneWithoutAudioAndNoFile)
{
    // Opening the library's sample stream throws. The exception must end inside the job, which
    // turns it into one message.
    importer.throwOnOpen = true;
    usftest::ModelZone m(100, "broken");
    VstSample* zone = convert(m, "broken");
    // The zone itself is kept, with its mapping but without a sample path, and converted tells the
    // failure.
    ASSERT_NE(zone, nullptr);
    EXPECT_FALSE(converted);
    EXPECT_EQ(zone->getSamplePath(), nullptr);
    EXPECT_TRUE(filesIn(tree.path("samples")).empty());
    std::vector<std::string> shown = alerts();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], "Error during import: Crash in import library! ");
}

TEST_F(UsfConversion, LfosTakeTheirRatesAndTheThirdStandsInForASilentFirst)
{
    struct Case
    {
        // The first LFO is stored as its rate over 30: 2.7 gives 0.09 and 3 gives 0.1. The second
        // uses another scale, where 6 gives 0.6. In the second case the first LFO has rate 0, so
        // the third one's rate of 3 takes its place. An lfo2 of -1 means that the second is not
        // checked.
        std::vector<std::pair<float, bool>> lfos; // rate, synced
        float lfo1, lfo2;
    } cases[] = {
        {{{2.7f, false}, {2.7f, false}}, 0.09f, 0.2f},
        {{{0.0f, false}, {6.0f, false}, {3.0f, false}}, 0.1f, 0.6f},
        {{{0.5f, true}}, 5.0f / 14.0f, -1},
        {{{0.7f, true}}, 9.0f / 14.0f, -1},
    };
    for (const Case& c : cases) {
        usftest::ModelZone m(100);
        for (auto [rate, synced] : c.lfos) m.zone->addLfo()->setRate(rate, synced);
        VstSample* zone = convert(m);
        ASSERT_NE(zone, nullptr);
        EXPECT_NEAR(zone->getParameter(24), c.lfo1, 1e-6) << c.lfos.size();
        if (c.lfo2 >= 0) {
            EXPECT_NEAR(zone->getParameter(28), c.lfo2, 1e-6) << c.lfos.size();
        }
    }
}

TEST_F(UsfConversion, OnlyAKeyTrackingOfExactlyZeroTurnsTranspositionOff)
{
    // Parameter 22 is an on/off switch, so a partial tracking of 0.5 cannot be kept and counts as
    // on. It turns transposition off, which is why the expected value is true for 0.
    for (auto [tracking, off] : {std::pair{0.0f, true}, {0.5f, false}, {1.0f, false}}) {
        usftest::ModelZone m(100);
        m.zone->setKeyTracking(tracking);
        VstSample* zone = convert(m);
        ASSERT_NE(zone, nullptr);
        EXPECT_EQ(zone->getParameter(22) > 0.5f, off) << tracking;
    }
}

// ---------------------------------------------------------------- runs

bool gUsfTestDirectories = false;
int32_t gUsfTestMode = UsfImportJob::kModeReplace;
// Stands in for the options dialog: it copies the globals into the job and returns true, as if the
// user had confirmed. The fixture's TearDown sets the globals back to their defaults.
bool usfTestOptions(UsfImportJob& job, bool)
{
    job.createDirectories = gUsfTestDirectories;
    job.importMode = gUsfTestMode;
    return true;
}

// Adds the scripted options dialog to the base fixture, for runs that depend on the import mode or
// on program directories. The base is set up first and torn down last.
class UsfRuns : public UsfBrowser
{
protected:
    void SetUp() override
    {
        UsfBrowser::SetUp();
        UsfImportJob::setOptionsDialog(usfTestOptions);
    }
    void TearDown() override
    {
        UsfImportJob::setOptionsDialog(nullptr);
        gUsfTestDirectories = false;
        gUsfTestMode = UsfImportJob::kModeReplace;
        UsfBrowser::TearDown();
    }
};

TEST_F(UsfRuns, ProgramDirectoriesStayInsideTheTargetFolder)
{
    gUsfTestDirectories = true;
    // The names try to climb out of the folder, to open a subfolder, and to keep a dot. Directory
    // names lose their dots too, hence "___up" and "Pi_ano", while the file names keep a dot
    // inside, as in "Pi.ano smp.wav".
    UsfFileNode* file = fileNode(usftest::sf2Presets({"../up", "a/b", "Pi.ano"}));
    CmLinkedList programs, pending, rest;
    file->getSubNodes(programs);
    ASSERT_EQ(programs.getCount(), 3);
    for (int32_t i = 0; i < 3; ++i) pending.add(programs.at(i));
    ImportOptions options(sampler.get());
    options.targetPatch = sampler->getProgramSlot(20);
    // The call goes to the first node, but the run takes the whole pending list. The three
    // programs go into slots 20, 21 and 22.
    EXPECT_TRUE(cmCast<UsfProgramNode>(programs.at(0))->performImport(pending, rest, options));
    EXPECT_EQ(filesIn(tree.path("out")),
        (std::set<std::string>{"___up/_._up smp.wav", "a_b/a_b smp.wav", "Pi_ano/Pi.ano smp.wav"}));
    EXPECT_EQ(filesIn(tree.path("")).count("lib.sf2"), 1u);
    // The library itself and the three WAVE files.
    EXPECT_EQ(filesIn(tree.path("")).size(), 4u) << "nothing was written outside the target folder";
    for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(sampler->getProgramSlot(20 + i)->getTotalSampleCount(), 1) << i;
    // pending holds the same nodes as programs. It is emptied without a release, since releaseAll
    // below gives the references back once.
    pending.removeAll();
    releaseAll(programs);
    file->release();
}

TEST_F(UsfRuns, InsertingWithTheLastSlotTakenImportsNothingAndSaysSoOnce)
{
    gUsfTestMode = UsfImportJob::kModeInsert;
    // Slot 127 is the last one. Inserting shifts the programs behind the target up, so a program
    // there would be pushed out; the run has to refuse before it writes a slot or a file.
    sampler->getProgramSlot(127)->newFolder();
    UsfFileNode* file = fileNode(usftest::sf2Presets({"One", "Two"}));
    CmLinkedList programs, pending, rest;
    file->getSubNodes(programs);
    for (int32_t i = 0; i < 2; ++i) pending.add(programs.at(i));
    ImportOptions options(sampler.get());
    options.targetPatch = sampler->getProgramSlot(10);
    EXPECT_FALSE(cmCast<UsfProgramNode>(programs.at(0))->performImport(pending, rest, options));
    EXPECT_EQ(alerts(), std::vector<std::string>{"No more Brisel programs available!"});
    EXPECT_EQ(sampler->getProgramSlot(10)->getTotalSampleCount(), 0);
    EXPECT_TRUE(filesIn(tree.path("out")).empty());
    pending.removeAll();
    releaseAll(programs);
    file->release();
}

TEST_F(UsfRuns, ASampleListMergesIntoOrReplacesTheTargetsZones)
{
    UsfFileNode* file = fileNode(usftest::sf2Presets({"Keys"}));
    CmLinkedList programs, groups, samples;
    file->getSubNodes(programs);
    cmCast<UsfProgramNode>(programs.at(0))->getSubNodes(groups);
    ASSERT_EQ(groups.getCount(), 1);
    cmCast<BrowserNode>(groups.at(0))->getSubNodes(samples);
    ASSERT_EQ(samples.getCount(), 1);
    auto* sample = cmCast<UsfSampleNode>(samples.at(0));

    struct Case
    {
        int32_t mode;
        int32_t zones;
        const char* name;
    } cases[] = {{UsfImportJob::kModeMerge, 2, "Keys"}, {UsfImportJob::kModeReplace, 1, "Mine"}};
    for (const Case& c : cases) {
        // The slot is rebuilt for each mode with one zone of its own. Merging keeps it beside the
        // imported one, 1 + 1 = 2, and replacing leaves the imported one alone.
        VstSamplerPatch* slot = sampler->getProgramSlot(50);
        slot->clearPatch(false);
        slot->setName("Mine");
        VstSample* own = sampler->getSamplePool()->newSample(slot);
        own->setDefaults();
        slot->addSample(own);
        gUsfTestMode = c.mode;
        CmLinkedList pending, rest;
        pending.add(sample);
        ImportOptions options(sampler.get());
        options.targetPatch = slot;
        EXPECT_TRUE(sample->performImport(pending, rest, options));
        pending.removeAll();
        EXPECT_EQ(slot->getSampleCount(), c.zones) << c.mode;
        EXPECT_STREQ(slot->name(), c.name) << c.mode;
    }
    releaseAll(samples);
    releaseAll(groups);
    releaseAll(programs);
    file->release();
}

TEST_F(UsfConversion, APreviewPlaysAtMostTenSecondsFromTheStartFraction)
{
    // Twenty seconds at 44,100 Hz, 882,000 frames. From the middle a little over 441,000 frames
    // remain, and the preview is cut to exactly ten seconds.
    usftest::ModelZone m(20 * 44100);
    UsfImportJob job(&importer, sampler.get(), 13);
    ASSERT_TRUE(job.playPreview(m.zone->getVoice(), 0.5f, 1.0f, 0));
    EXPECT_EQ(sampler->getAuditionLength(), 441000);
    EXPECT_EQ(sampler->getAuditionChannels(), 1);
    sampler->auditionStop();
    ASSERT_TRUE(job.playPreview(m.zone->getVoice(), 0.9f, 1.0f, 0));
    // The start is the fraction of the last frame's index, rounded down: 881,999 * 0.9 gives
    // 793,799. That leaves 88,201 frames, about two seconds, so the limit does not come into play.
    EXPECT_EQ(sampler->getAuditionLength(), 20 * 44100 - int32_t(std::trunc((20 * 44100 - 1) * 0.9f)));
    sampler->auditionStop();
    UsfVoice empty;
    EXPECT_FALSE(job.playPreview(&empty, 0.0f, 1.0f, 0));
}

TEST(UsfImportJobSlots, UseEmptyTakesTheFirstEmptySlotAndStaysOnTheLastWithoutOne)
{
    plugintest::Bundle bundle;
    VstSampler sampler(nullptr, 1, 3920);
    sampler.open();
    // A folder is enough to make a slot count as taken. Slot 6 is thus a single gap between 5 and
    // 7.
    for (int32_t slot : {4, 5, 7}) sampler.getProgramSlot(slot)->newFolder();
    // The index is passed by reference and is updated with each pick. From the taken slot 4 the
    // search runs over 5 to 6.
    int32_t index = 4;
    EXPECT_EQ(UsfImportJob::pickProgramSlot(&sampler, index, UsfImportJob::kModeUseEmpty, false),
        sampler.getProgramSlot(6));
    EXPECT_EQ(index, 6);
    index = 6;
    EXPECT_EQ(UsfImportJob::pickProgramSlot(&sampler, index, UsfImportJob::kModeUseEmpty, false),
        sampler.getProgramSlot(6));
    // Slot 6 was empty and is used as it is; the index then moves on past 7, which is taken, to 8.
    EXPECT_EQ(index, 8);
    // Now no slot from 100 to the end is empty. The search does not wrap round to the empty ones
    // below 100.
    for (int32_t slot = 100; slot < 128; ++slot) sampler.getProgramSlot(slot)->newFolder();
    index = 100;
    EXPECT_EQ(UsfImportJob::pickProgramSlot(&sampler, index, UsfImportJob::kModeUseEmpty, false),
        sampler.getProgramSlot(100)) << "no empty slot after it: the target itself";
    EXPECT_EQ(index, 100);
    index = 3;
    EXPECT_EQ(UsfImportJob::pickProgramSlot(&sampler, index, UsfImportJob::kModeReplace, false),
        sampler.getProgramSlot(3));
    EXPECT_EQ(index, 4);
    // One past the last slot. There is no program to return, so the caller has to expect null when
    // a long run reaches the end.
    index = 128;
    EXPECT_EQ(UsfImportJob::pickProgramSlot(&sampler, index, UsfImportJob::kModeReplace, false), nullptr);
}

TEST_F(UsfBrowser, TheDebianGeneralMidiSoundFontListsItsProgramsWhereInstalled)
{
    const char* path = "/usr/share/sounds/sf2/TimGM6mb.sf2";
    // The file comes from a system package, so the test is skipped where it cannot be read.
    if (access(path, R_OK) != 0) GTEST_SKIP() << "TimGM6mb.sf2 is not installed";
    auto* file = new UsfFileNode(nullptr, new FNPath(path, FPath::kFile));
    CmLinkedList programs;
    file->getSubNodes(programs);
    EXPECT_GE(programs.getCount(), 128);
    ASSERT_GT(programs.getCount(), 0);
    auto* piano = cmCast<UsfProgramNode>(programs.at(0));
    ASSERT_TRUE(importProgram(piano, 30));
    EXPECT_GT(sampler->getProgramSlot(30)->getTotalSampleCount(), 0);
    EXPECT_FALSE(filesIn(tree.path("out")).empty());
    for (const std::string& name : filesIn(tree.path("out"))) {
        WaveContent w = readWave(tree.path("out/" + name));
        EXPECT_GT(w.frames, 0) << name;
    }
    releaseAll(programs);
    file->release();
}

TEST(UsfImportJobReading, ASampleIsReadInBlocksOfAtMost32768Frames)
{
    usftest::ModelZone m(100000);
    usftest::CountingImporter importer;
    std::unique_ptr<UsfStream> stream(importer.OpenStream(m.sample));
    std::vector<int16_t> buffer(32768);
    std::vector<int32_t> blocks;
    // Both bounds are inclusive, so 0 to 32767 asks for 32768 frames, which is just what the
    // buffer holds.
    int32_t first = 0, last = 32767;
    const int32_t end = 99999;
    while (true) {
        int32_t n = UsfImportJob::readFrames(m.zone->getVoice(), 0, stream.get(), nullptr, buffer.data(), first, last);
        if (n < 1) break;
        blocks.push_back(n);
        // The sample's values are the frame numbers cut to 16 bits. The block at 32768 therefore
        // starts with -32768 and the one at 65536 with 0.
        EXPECT_EQ(buffer[0], int16_t(first));
        first += n;
        if (first > end) break;
        // The last block is shortened to the end: 100,000 - 3 * 32768 = 1696.
        last = std::min(end, first + 32767);
    }
    EXPECT_EQ(blocks, (std::vector<int32_t>{32768, 32768, 32768, 1696}));
}

} // namespace

// ---------------------------------------------------------------- disc images


TEST_F(UsfBrowser, ADiscImageOpensIntoFoldersFilesAndProgramsAndImportsFromAFolder)
{
    std::vector<uint8_t> image = usftest::akaiPianoImage();
    const std::string path = tree.file("disc.iso", std::string(image.begin(), image.end()));
    FNPath* native = new FNPath(path.c_str(), FPath::kFile);
    EXPECT_TRUE(isSamplerDiscImage(native));
    auto* disc = new UsfImageFileNode(nullptr, native);
    CmLinkedList partitions;
    // Listing goes down one level per call: image, partition, volume, program. The node classes
    // differ on the way, which the casts check.
    disc->getSubNodes(partitions);
    ASSERT_EQ(partitions.getCount(), 1);
    auto* partition = cmCast<UsfFolderNode>(partitions.at(0));
    ASSERT_NE(partition, nullptr);
    EXPECT_STREQ(partition->getName(), "Partition A");
    CmLinkedList volumes;
    partition->getSubNodes(volumes);
    ASSERT_EQ(volumes.getCount(), 1);
    auto* volume = cmCast<UsfDiscFileNode>(volumes.at(0));
    ASSERT_NE(volume, nullptr);
    CmLinkedList programs;
    volume->getSubNodes(programs);
    ASSERT_EQ(programs.getCount(), 1);
    EXPECT_STREQ(cmCast<BrowserNode>(programs.at(0))->getName(), "GRAND");
    releaseAll(programs);

    // The partition's import finds the program below it.
    CmLinkedList pending, rest;
    // A folder node in the pending list stands for the programs below it. The program nodes listed
    // above were already released, so the import has to find them anew.
    pending.add(partition);
    ImportOptions options(sampler.get());
    options.targetPatch = sampler->getProgramSlot(40);
    EXPECT_TRUE(partition->performImport(pending, rest, options));
    pending.removeAll();
    EXPECT_EQ(rest.getCount(), 0);
    VstSamplerPatch* slot = sampler->getProgramSlot(40);
    // Two zones and two files: the stereo pair was joined into one file of two channels,
    // recognised below by PIANO in its name, and the other sample is mono.
    EXPECT_EQ(slot->getTotalSampleCount(), 2) << "the stereo pair is one zone";
    std::set<std::string> files = filesIn(tree.path("out"));
    ASSERT_EQ(files.size(), 2u);
    for (const std::string& name : files) {
        WaveContent w = readWave(tree.path("out/" + name));
        if (name.find("PIANO") != std::string::npos) {
            EXPECT_EQ(w.channels, 2) << name;
            EXPECT_GE(w.frames, 3000) << name;
        } else {
            EXPECT_EQ(w.channels, 1) << name;
        }
    }
    releaseAll(volumes);
    releaseAll(partitions);
    disc->release();
}
