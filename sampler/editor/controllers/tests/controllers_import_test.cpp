/*
 * Imports generated wave and program files through the full editor and checks where the resulting
 * zones land. A derived editor stands in for the user: it answers the mapping question from its
 * fields, notes what it was offered and can cancel at a chosen file. The fixture registers that
 * editor before the base setup runs, and compares programs as sorted texts of key and velocity
 * ranges. Alerts and file choices go through the scripted platform dialogs, where answers must be
 * queued before the command that asks.
 */
#include "controllers_full_support.h"

#include "sampler/engine/vstsampler.h"
#include "sampler/files/platformutils.h"
#include "sampler/files/vstpath.h"
#include "sampler/model/vstsample.h"
#include "sampler/model/vstsamplerpatch.h"

#include <algorithm>
#include <string>
#include <vector>

namespace controllerstest {

namespace {

// The full editor with the import's questions and progress answered as the
// test says.
class ImportTestEditor : public FullTestEditor
{
public:
    using FullTestEditor::FullTestEditor;
    // Has the form the editor factory expects, so the fixture can have this class built in place
    // of the usual editor.
    static VstSamplerEditor* make(VstSampler* instrument) { return new ImportTestEditor(instrument); }

    int32_t mappingMode = -1; // -1: keep what the editor offers
    bool mappingOk = true;
    // Starts at -2, a value that neither a mapping mode nor the "no mode" value -1 used below has,
    // so it shows when the question was not asked.
    int32_t offeredMode = -2;
    bool offeredRoot = false;
    // File indices count from 0, so -1 matches none and the import runs through.
    int32_t cancelAt = -1;
    std::vector<std::string> steps;

    void importProgressStep(int32_t index, const std::string& name, bool& cancel) override
    {
        // Noted before the cancel check, so the file at which the import is cancelled is in the
        // list too.
        steps.push_back(name);
        if (index == cancelAt)
            cancel = true;
    }

protected:
    bool askMapping(VstZoneRanges& range, int32_t& mode, bool& useRootKey, int32_t files) override
    {
        (void)range;
        (void)files;
        // What the editor offered is kept before the answers overwrite it. The root key is turned
        // off in every answer, and a false mappingOk plays the Cancel button.
        offeredMode = mode;
        offeredRoot = useRootKey;
        if (mappingMode >= 0)
            mode = mappingMode;
        useRootKey = false;
        return mappingOk;
    }
};

class Import : public FullEditorFixture
{
protected:
    // The factory is set in the constructor because the test framework runs that before SetUp,
    // where the base fixture does its work.
    Import() { setPluginEditorFactory(&ImportTestEditor::make); }

    void SetUp() override
    {
        FullEditorFixture::SetUp();
        bind(0, 0);
        p = sampler->getProgramSlot(0);
    }

    // The cast is unchecked and holds because the factory above makes this type.
    ImportTestEditor* ed() { return static_cast<ImportTestEditor*>(full()); }

    // Writes n short files and returns their paths: waves(2, "c") gives c0.wav and c1.wav.
    std::vector<std::string> waves(int32_t n, const char* stem = "w")
    {
        std::vector<std::string> out;
        for (int32_t i = 0; i < n; ++i)
            out.push_back(wave((std::string(stem) + std::to_string(i) + ".wav").c_str(), 64));
        return out;
    }

    static VstZoneRanges from(int32_t key)
    {
        // Sets the keys to one note and leaves the velocities at their defaults.
        VstZoneRanges r;
        r.keyLow = r.keyHigh = key;
        return r;
    }

    // "low-high/vlow-vhigh" of each zone in import order.
    std::vector<std::string> layout(VstSamplerPatch* patch)
    {
        std::vector<std::string> out;
        for (int32_t i = 0; i < patch->getSampleCount(); ++i) {
            const VstSample* z = patch->getSample(i);
            out.push_back(std::to_string(z->keyLow) + "-" + std::to_string(z->keyHigh) + "/"
                          + std::to_string(z->velocityLow) + "-" + std::to_string(z->velocityHigh));
        }
        // Sorted as text, so the result does not depend on the order of the zones. Expected lists
        // must use text order as well, in which "100-100" stands before "60-60".
        std::sort(out.begin(), out.end());
        return out;
    }

    std::vector<std::string> alertMessages()
    {
        std::vector<std::string> out;
        for (const auto& asked : platform::dialogs::script::asked())
            if (asked.what == platform::dialogs::script::Asked::What::Alert)
                out.push_back(asked.alert.message);
        return out;
    }

    VstSamplerPatch* p = nullptr;
};

} // namespace

// Runs each mapping mode from a start key on an emptied program and compares the full layout.
TEST_F(Import, MappingModesPlaceEachFile)
{
    struct Case
    {
        int32_t files;
        int32_t mode;
        int32_t key;
        std::vector<std::string> expected;
    };
    // Mode 0 takes successive keys and stays at 127 once there: 126, 127, 127. Mode 6 splits the
    // velocities on one key, four files getting 128 / 4 = 32 steps each. Mode 3 walks the white
    // keys, so 54 is passed over after 53; mode 4 walks the black ones: 49, 51, 54. Mode 5 puts
    // every file on the whole range.
    const Case cases[] = {
        { 1, 0, 48, { "48-48/0-127" } },
        { 3, 0, 126, { "126-126/0-127", "127-127/0-127", "127-127/0-127" } },
        { 4, 6, 60, { "60-60/0-31", "60-60/32-63", "60-60/64-95", "60-60/96-127" } },
        { 3, 3, 52, { "52-52/0-127", "53-53/0-127", "55-55/0-127" } },
        { 3, 4, 49, { "49-49/0-127", "51-51/0-127", "54-54/0-127" } },
        { 2, 5, 40, { "40-44/0-127", "40-44/0-127" } },
    };
    int32_t run = 0;
    for (const Case& c : cases) {
        p->removeAll(true);
        VstZoneRanges range = from(c.key);
        // Mode 5 needs a range wider than one key to show that all files share it: 40 to 44.
        if (c.mode == 5)
            range.keyHigh = 44;
        // The run number gives each case its own file names, m0_0.wav, m1_0.wav and so on, so no
        // case writes over another's files.
        const auto files = waves(c.files, (std::string("m") + std::to_string(run++) + "_").c_str());
        ASSERT_TRUE(full()->importFiles(p, files, c.mode, &range, false, true, false));
        EXPECT_EQ(layout(p), c.expected) << "mode " << c.mode << " from " << c.key;
    }
    EXPECT_TRUE(alertMessages().empty());
}

TEST_F(Import, EveryImportedSampleIsLoadedTheLastOneToo)
{
    // With one file the first is also the last; three files add one in the middle.
    for (const int32_t count : { 1, 3 }) {
        p->removeAll(true);
        VstZoneRanges range = from(48);
        ASSERT_TRUE(full()->importFiles(p, waves(count, (std::string("l") + std::to_string(count) + "_").c_str()), 0, &range,
                                        false, true, false));
        ASSERT_EQ(p->getSampleCount(), count);
        for (int32_t i = 0; i < count; ++i) {
            VstSample* zone = p->getSample(i);
            EXPECT_TRUE(zone->isLoaded()) << count << " files, zone " << i;
            EXPECT_GT(zone->sampleEnd, zone->sampleStart) << count << " files, zone " << i;
        }
    }
}

TEST_F(Import, NoteNamesAndNumbersInFileNamesGiveTheKey)
{
    const std::vector<std::string> files = { wave("piano_C3.wav", 64), wave("piano_A#2.wav", 64) };
    // Mode 1 takes the key from a note name in the file name, so no range is passed.
    ASSERT_TRUE(full()->importFiles(p, files, 1, nullptr, false, true, false));
    std::vector<int32_t> keys;
    for (int32_t i = 0; i < p->getSampleCount(); ++i)
        keys.push_back(p->getSample(i)->keyLow);
    std::sort(keys.begin(), keys.end());
    // A#2 lies below C3, hence this order after sorting. The expected keys come from
    // parseNoteName, so the test does not fix an octave numbering itself.
    EXPECT_EQ(keys, (std::vector<int32_t> { parseNoteName("A#2", false), parseNoteName("C3", false) }));

    p->removeAll(true);
    // Mode 2 takes the number in the name as the key.
    ASSERT_TRUE(full()->importFiles(p, { wave("hit 72.wav", 64) }, 2, nullptr, false, true, false));
    ASSERT_EQ(p->getSampleCount(), 1);
    EXPECT_EQ(p->getSample(0)->keyLow, 72);
}

TEST_F(Import, AnUnreadableFileIsReportedAndTheImportGoesOnWithTheFirstNewZoneSelected)
{
    VstSample* old = addZone(64, 0, 10);
    old->setSelected(true);
    const std::string bad = folder.file("broken.wav");
    // Forty bytes of 'x' have no RIFF header, so the file exists but cannot be read as a wave.
    filesWriteBytes(bad, std::vector<unsigned char>(40, 'x'));
    auto files = waves(2);
    // The bad file goes first, so the import must get past it before any zone exists.
    files.insert(files.begin(), bad);
    VstZoneRanges range = from(60);
    ASSERT_TRUE(full()->importFiles(p, files, 0, &range, false, true, false));
    EXPECT_EQ(alertMessages(), (std::vector<std::string> { "Cannot import this sample (or program):\n" + bad }));
    // The old zone and the two readable files: nothing was added for the broken one.
    ASSERT_EQ(p->getSampleCount(), 3);
    VstSample* first = sampler->getCurrentSample();
    ASSERT_NE(first, nullptr);
    EXPECT_NE(first, old);
    // From 60 on, the broken file takes 60, w0.wav 61 and w1.wav 62.
    EXPECT_EQ(first->keyLow, 61); // the bad file's key was used up
    EXPECT_TRUE(first->isSelected());
    EXPECT_FALSE(old->isSelected());
    // The progress saw every file by name.
    EXPECT_EQ(ed()->steps, (std::vector<std::string> { "broken.wav", "w0.wav", "w1.wav" }));
}

TEST_F(Import, CancelStopsBeforeTheNextFileAndKeepsWhatCame)
{
    // Cancelled while the second file loads: the third never comes.
    ed()->cancelAt = 1;
    VstZoneRanges range = from(36);
    // File 0 lands on 36 and file 1 on 37 although the cancel came during its step; files 2 and 3
    // are left out. The import still answers true, as zones came in.
    ASSERT_TRUE(full()->importFiles(p, waves(4), 0, &range, false, true, false));
    EXPECT_EQ(layout(p), (std::vector<std::string> { "36-36/0-127", "37-37/0-127" }));
    EXPECT_NE(sampler->getCurrentSample(), nullptr);
}

TEST_F(Import, NothingToImportAnswersFalse)
{
    // An empty list gives false, and a single import without a program gives null.
    EXPECT_FALSE(full()->importFiles(p, {}, 0, nullptr, false, true, false));
    EXPECT_EQ(full()->importFile(nullptr, "x.wav", 0, nullptr, false, true, true), nullptr);
}

TEST_F(Import, ProgramFilesWithoutMergeGoToTheNextEmptyPrograms)
{
    // Two program files, each of one zone.
    std::vector<std::string> fxps;
    // Slots 10 and 11 serve as sources, away from the targets 1 to 4. Their zones sit on keys 20
    // and 21, which later tell the files apart.
    for (int32_t i = 0; i < 2; ++i) {
        VstSamplerPatch* source = sampler->getProgramSlot(10 + i);
        if (!source)
            source = sampler->insertProgramSlot(10 + i);
        ASSERT_NE(source, nullptr);
        addZone(64, 20 + i, 20 + i, source);
        source->setName(("prog" + std::to_string(i)).c_str());
        const std::string path = folder.file(("prog" + std::to_string(i) + ".fxp").c_str());
        ASSERT_TRUE(sampler->saveProgramFile(VstPath(path.c_str()), source));
        fxps.push_back(path);
    }
    // Returns the program of a slot and creates it when there is none, so the calls below need no
    // null check.
    auto slot = [&](int32_t s) {
        VstSamplerPatch* patch = sampler->getProgramSlot(s);
        return patch ? patch : sampler->insertProgramSlot(s);
    };
    // Slots 2 and 3 are filled and slot 1 is left empty. The first file goes to 1, the second has
    // to pass 2 and 3 and ends in 4.
    addZone(64, 1, 1, slot(2));
    addZone(64, 2, 2, slot(3));
    ASSERT_TRUE(full()->importFiles(slot(1), fxps, -1, nullptr, false, false, false));
    EXPECT_EQ(layout(slot(1)), (std::vector<std::string> { "20-20/1-127" }));
    EXPECT_EQ(layout(slot(2)), (std::vector<std::string> { "1-1/1-127" }));
    EXPECT_EQ(layout(slot(3)), (std::vector<std::string> { "2-2/1-127" }));
    EXPECT_EQ(layout(slot(4)), (std::vector<std::string> { "21-21/1-127" }));
    EXPECT_TRUE(alertMessages().empty());

    // A program file dropped on a program through the patch's import merges.
    int32_t count = 0;
    VstZoneRanges range;
    VstSample* zone = slot(2)->importFile(VstPath(fxps[1].c_str()), range, false, count, true);
    // A program file yields no single zone to return, so the count is what reports the success.
    EXPECT_EQ(zone, nullptr);
    EXPECT_EQ(count, 1);
    // The filled program keeps its zone and takes the file as its last folder.
    EXPECT_EQ(layout(slot(2)), (std::vector<std::string> { "1-1/1-127" }));
    ASSERT_EQ(slot(2)->getChildCount(), 1);
    // The file's zone is found in the new folder, not among the program's own zones, which the
    // line above showed unchanged.
    EXPECT_EQ(layout(slot(2)->getChild(0)), (std::vector<std::string> { "21-21/1-127" }));
}

TEST_F(Import, TheProgramMenuAsksForFilesAndMappingAndKeepsTheChoice)
{
    VstSettingsGroup settings("import");
    // Stored choices come first, because the mapping question must start from them: mode 3 without
    // the root key.
    settings.setInt("LastMappingMode", 3);
    settings.setInt("LastUseKeyRoot", 0);
    // The answer differs from the stored mode, so the check of the setting below can tell an
    // updated value from the old one.
    ed()->mappingMode = 6;
    const auto files = waves(2);
    platform::dialogs::script::answerFiles(files);
    ASSERT_TRUE(full()->programCommand(p, "Program", "Import Sample"));
    EXPECT_EQ(ed()->offeredMode, 3);
    EXPECT_FALSE(ed()->offeredRoot);
    const auto asked = platform::dialogs::script::asked();
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked.front().file.filters.size(), 10u);
    EXPECT_EQ(layout(p).size(), 2u);
    int32_t stored = -1;
    ASSERT_TRUE(settings.getInt("LastMappingMode", stored));
    EXPECT_EQ(stored, 6);
    // Two files share the velocities as 0-63 and 64-127. The text is cut at the slash because the
    // key is not what matters here.
    EXPECT_EQ(layout(p)[0].substr(layout(p)[0].find('/')), "/0-63");

    // Cancel in the mapping: nothing more comes in.
    ed()->mappingOk = false;
    platform::dialogs::script::answerFiles(waves(1, "c"));
    VstZoneRanges range = from(50);
    // The file choice is answered but the mapping is refused, so the call gives false and the
    // count stays at two.
    EXPECT_FALSE(full()->importSamples(p, range, false));
    EXPECT_EQ(p->getSampleCount(), 2);

    // "Import Sample (Clear)" empties the program first.
    ed()->mappingOk = true;
    ed()->mappingMode = 0;
    platform::dialogs::script::answerFiles(waves(1, "d"));
    ASSERT_TRUE(full()->programCommand(p, "Program", "Import Sample (Clear)"));
    // Without the clearing, the two earlier zones and the new one would make three.
    EXPECT_EQ(p->getSampleCount(), 1);
}

} // namespace controllerstest
