/*
 * Builds small EXS instruments in memory, writes them to a temporary folder and checks what the
 * importer makes of them. Most cases take one path: fill an ExsInstrument, turn it into bytes with
 * exsFile, write and open the file, load program 0 into a UsfBank and walk the tree that results.
 * Opening and loading fail separately, so a file can open and still be refused on load. Sample
 * files are placed in the folder or left out on purpose, because a load that misses samples
 * reports this and still fills the bank.
 */
#include "platform/sys/tests/childwait.h"
#include "sampler/import/core/usfdata.h"
#include "sampler/import/core/usfprint.h"
#include "sampler/import/formats/usfimportexs.h"
#include "sampler/import/formats/tests/usfexswriter.h"
#include "sampler/import/formats/tests/usflibcheck.h"
#include "sampler/import/model/usfbank.h"
#include "sampler/import/model/usfenv.h"
#include "sampler/import/model/usfprog.h"
#include "sampler/import/model/usfsamp.h"
#include "sampler/import/model/usfvoice.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace exswriter;

// Gives each test its own folder and importer, so no file or open state passes from one test to
// the next. The importer is a member and outlives TearDown: the folder is removed while a file in
// it may still be open, which POSIX allows.
class UsfImportExsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // mkdtemp overwrites the six X in place, so this has to be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/usfimportexsXXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        // The fixture never deletes the source; it is marked owned before the importer receives
        // it.
        auto* source = new UsfDataFile;
        source->markOwned();
        importer.setData(source);
    }
    void TearDown() override
    {
        std::string command = "rm -rf '" + folder + "'";
        ASSERT_EQ(childwait::shell(command), 0);
    }
    // Returns the full path for UsfOpenFile. The stream closes on return, so the bytes are on disk
    // before the caller opens the file. The name may hold a subfolder, as in "samples/Beside.wav",
    // but that folder must exist already: ofstream creates none.
    std::string write(const std::string& name, const std::vector<uint8_t>& bytes)
    {
        std::string path = folder + "/" + name;
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return path;
    }

    std::string folder;
    UsfImportExs importer;
};

TEST_F(UsfImportExsTest, OpensEitherByteOrderAndNamesTheProgramAfterTheFile)
{
    // One importer opens both files in turn, so the second pass also checks that the new file's
    // name replaces the old one.
    for (bool big : {false, true}) {
        ExsWriter w;
        w.big = big;
        // The name in the header differs from both file names, so the check below shows that the
        // list takes the leaf name without ".exs" and leaves "Strings" alone.
        w.head(20, 0, "Strings");
        w.zeros(20);
        auto path = write(big ? "Big Strings.exs" : "Little.exs", w.b);
        ASSERT_EQ(importer.UsfOpenFile(path.c_str()), kUsfOk) << big;
        EXPECT_EQ(importer.GetProgramCount(), 1);
        EXPECT_STREQ(importer.GetProgramName(0), big ? "Big Strings" : "Little");
        EXPECT_EQ(importer.GetProgramName(1), nullptr);
    }
}

TEST_F(UsfImportExsTest, RefusesWrongMagicShortAndMissingFiles)
{
    ExsWriter w;
    w.head(20, 0, "x", 0x534F4255);
    w.zeros(20);
    auto wrong = write("wrong.exs", w.b);
    EXPECT_EQ(importer.UsfOpenFile(wrong.c_str()), kUsfInvalidFile);
    // A refused file leaves an empty program list, not a half-filled one.
    EXPECT_EQ(importer.GetProgramCount(), 0);

    // The magic of a big-endian file read as little-endian is wrong too.
    ExsWriter swapped;
    swapped.big = true;
    swapped.head(20, 0, "x");
    // The first byte alone changes while the rest of the header stays big-endian, so the two
    // disagree about the byte order.
    swapped.b[0] = 1;
    auto mixed = write("mixed.exs", swapped.b);
    EXPECT_EQ(importer.UsfOpenFile(mixed.c_str()), kUsfInvalidFile);

    // The magic begins at offset 16 of a chunk header, so 18 bytes end in the middle of it.
    auto cut = write("cut.exs", std::vector<uint8_t>(w.b.begin(), w.b.begin() + 18));
    EXPECT_EQ(importer.UsfOpenFile(cut.c_str()), kUsfInvalidFile);
    // A file that cannot be opened has its own code, apart from one that opens with the wrong
    // contents.
    EXPECT_EQ(importer.UsfOpenFile((folder + "/none.exs").c_str()), kUsfCannotOpen);
}

// The name "ab" is shorter than the four characters of ".exs". Cutting four characters off without
// a look at the extension would run past the start of the name.
TEST_F(UsfImportExsTest, ShortLeafNameIsKeptWhole)
{
    ExsWriter w;
    w.head(20, 0, "x");
    w.zeros(20);
    auto path = write("ab", w.b);
    ASSERT_EQ(importer.UsfOpenFile(path.c_str()), kUsfOk);
    EXPECT_STREQ(importer.GetProgramName(0), "ab");
}

// The instrument shared by most load tests. Four of its seven zones survive a load: "InLong" and
// "InShort" in their groups, "NoGroup" and "PastGroups" in a Default group. The last three all
// name group 0 but are dropped, so "Long" ends with one child. Changing an entry here shifts the
// counts and child positions that several tests rely on.
ExsInstrument basicInstrument()
{
    ExsInstrument in;
    in.groups = {{"Long", 96, 40, 80, 1, 0}, {"Short", 80, 40, 80, 1, 0}, {"Empty", 96, 0, 127, 0, 0}};
    // The last three numbers are group index, sample index and a flag word. There are three groups
    // and two samples, so group 3 and sample 2 are each the first index past the end, and -1
    // covers the negative side. "Deleted" has good indexes and differs by its final 8.
    in.zones = {
        {"InLong", 8, 60, 0, 127, 1, 100, 10, 90, 1, 0, 0, 0},
        {"InShort", 0, 62, 0, 127, 5, 6, 0, 0, 0, 1, 1, 0},
        {"NoGroup", 8, 64, 0, 127, 1, 100, 0, 0, 0, -1, 0, 0},
        {"PastGroups", 8, 65, 0, 127, 1, 100, 0, 0, 0, 3, 1, 0},
        {"BadSample", 8, 66, 0, 127, 1, 100, 0, 0, 0, 0, 2, 0},
        {"NegativeSample", 8, 67, 0, 127, 1, 100, 0, 0, 0, 0, -1, 0},
        {"Deleted", 8, 68, 0, 127, 1, 100, 0, 0, 0, 0, 0, 8},
    };
    // No test creates a "Nowhere" folder, so these samples can be found only by searching near the
    // instrument.
    in.samples = {{"Beside.wav", "Nowhere:Samples:"}, {"Missing.wav", "Nowhere:Samples:"}};
    return in;
}

TEST_F(UsfImportExsTest, BothByteOrdersGiveTheSameModel)
{
    std::string texts[2];
    int32_t results[2] = {};
    for (bool big : {false, true}) {
        // The files have different names, but a loaded program is called "Instrument" whatever its
        // file is called, so the printed banks can still be equal.
        auto path = write(big ? "big.exs" : "little.exs", exsFile(basicInstrument(), big));
        ASSERT_EQ(importer.UsfOpenFile(path.c_str()), kUsfOk);
        UsfBank bank;
        // No sample is on disk here, so the result is not expected to be kUsfOk; it only has to be
        // the same for both byte orders.
        results[big] = importer.LoadProgram(0, &bank);
        ASSERT_EQ(bank.getProgramCount(), 1);
        texts[big] = usfFormatBank(bank);
    }
    EXPECT_EQ(results[0], results[1]);
    EXPECT_EQ(texts[0], texts[1]);
    // Two empty texts would compare equal as well, so the match above proves something only
    // together with this check.
    EXPECT_FALSE(texts[0].empty());
}

TEST_F(UsfImportExsTest, ZonesLandInTheirGroupsOrDefault)
{
    // Eight zero bytes are no WAVE file. That is enough here, because setSampleHeaders is not
    // called and the file only has to exist.
    write("Beside.wav", std::vector<uint8_t>(8, 0));
    auto path = write("inst.exs", exsFile(basicInstrument(), false));
    ASSERT_EQ(importer.UsfOpenFile(path.c_str()), kUsfOk);
    UsfBank bank;
    // Missing.wav is found nowhere.
    ASSERT_EQ(importer.LoadProgram(0, &bank), kUsfMissingSamples);
    UsfProg* program = bank.getProgram(0);
    ASSERT_NE(program, nullptr);
    EXPECT_STREQ(program->getName(), "Instrument");
    // "Empty" has no zones and is removed; Default holds the two homeless zones.
    ASSERT_EQ(program->getChildCount(), 3);
    // Default stands first, before the groups of the file, which moves "Long" from index 0 to
    // child 1. The casts are unchecked, so the child count is asserted before them.
    auto* fallback = static_cast<UsfProg*>(program->getChild(0));
    auto* longGroup = static_cast<UsfProg*>(program->getChild(1));
    auto* shortGroup = static_cast<UsfProg*>(program->getChild(2));
    EXPECT_STREQ(fallback->getName(), "Default");
    EXPECT_STREQ(longGroup->getName(), "Long");
    EXPECT_STREQ(shortGroup->getName(), "Short");
    ASSERT_EQ(fallback->getChildCount(), 2);
    EXPECT_STREQ(fallback->getChild(0)->getName(), "NoGroup");
    EXPECT_STREQ(fallback->getChild(1)->getName(), "PastGroups");
    ASSERT_EQ(longGroup->getChildCount(), 1);
    ASSERT_EQ(shortGroup->getChildCount(), 1);

    // The long form gives the key range and the release trigger, the short
    // form neither.
    int32_t low = 0, high = 0;
    longGroup->getKeyRange(low, high);
    EXPECT_EQ(low, 40);
    EXPECT_EQ(high, 80);
    EXPECT_TRUE(longGroup->hasReleaseTrigger());
    EXPECT_FALSE(longGroup->isSet(UsfProg::kHasDims) && !longGroup->hasReleaseTrigger());
    // The fixture gives "Short" the keys 40..80 too, yet the full range comes back: the short
    // form's key bytes are not taken.
    shortGroup->getKeyRange(low, high);
    EXPECT_EQ(low, 0);
    EXPECT_EQ(high, 127);
    EXPECT_FALSE(shortGroup->isSet(UsfProg::kHasDims));

    // Option bit 3 clear: the velocity bytes (5..6) are not used, only the
    // group's range applies.
    auto* inShort = static_cast<UsfProg*>(shortGroup->getChild(0));
    // The range 10..120 appears nowhere in basicInstrument; exsFile supplies it for the groups.
    inShort->getVelocityRange(low, high);
    EXPECT_EQ(low, 10);
    EXPECT_EQ(high, 120);
    auto* inLong = static_cast<UsfProg*>(longGroup->getChild(0));
    ASSERT_NE(inLong->getVoice(), nullptr);
    EXPECT_EQ(inLong->getVoice()->getLoopType(-1), 1);
    ASSERT_EQ(inLong->getVoice()->getSampleCount(), 1);
    // A sample's name loses its extension: "Beside.wav" becomes "Beside".
    EXPECT_STREQ(inLong->getVoice()->getSample(0)->getName(), "Beside");
    EXPECT_EQ(inLong->getVoice()->getSample(0)->getStorage(), kUsfStoreWave);
    // A sample that was not found still gets a record, so the voice keeps its sample and the name
    // can be shown.
    EXPECT_STREQ(inShort->getVoice()->getSample(0)->getName(), "Missing");
    // Found beside the instrument: filed under its folder.
    auto* found = static_cast<UsfFolder*>(inLong->getVoice()->getSample(0)->getParent());
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(std::string(found->getName()), folder + "/");
}

TEST_F(UsfImportExsTest, SamplesFolderIsSearchedAndHeadersRead)
{
    ASSERT_EQ(::mkdir((folder + "/samples").c_str(), 0700), 0);
    // A mono 16-bit WAVE of 10 frames.
    std::vector<uint8_t> wave = {'R', 'I', 'F', 'F', 56, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ', 16, 0, 0, 0,
                                 1, 0, 1, 0, 0x22, 0x56, 0, 0, 0x44, 0xAC, 0, 0, 2, 0, 16, 0, 'd', 'a', 't', 'a',
                                 20, 0, 0, 0};
    wave.resize(wave.size() + 20, 0);
    write("samples/Beside.wav", wave);
    write("samples/Missing.wav", wave);
    auto path = write("inst.exs", exsFile(basicInstrument(), true));
    // Without this call a load does not have to look inside the sample files, and the frame count,
    // rate and channels checked below come from the headers.
    importer.setSampleHeaders();
    ASSERT_EQ(importer.UsfOpenFile(path.c_str()), kUsfOk);
    UsfBank bank;
    ASSERT_EQ(importer.LoadProgram(0, &bank), kUsfOk);
    UsfSamp* sample = bank.nextSample(nullptr);
    ASSERT_NE(sample, nullptr);
    EXPECT_EQ(sample->frameCount, 10);
    EXPECT_EQ(sample->sampleRate, 22050u);
    EXPECT_EQ(sample->channels, 1);
}

TEST_F(UsfImportExsTest, ReferencesOutsideTheRootOrToDevicesAreMissing)
{
    // Opening a FIFO for reading blocks until a writer appears. An importer that opened it without
    // checking the file type first would hang this test instead of failing it.
    ASSERT_EQ(mkfifo((folder + "/Pipe.wav").c_str(), 0600), 0);
    ExsInstrument in;
    in.zones = {{"A", 8, 60, 0, 127, 1, 100, 0, 0, 0, 0, 0, 0}};
    in.groups = {{"G", 96, 0, 127, 0, 0}};
    struct Case
    {
        const char* file;
        const char* colon;
    } cases[] = {
        {"null", "dev:"},
        {"Pipe.wav", "Nowhere:"},
        {"passwd", "..:..:etc:"},
        {"passwd", "etc:"},
        {"hosts", ":etc:"},
    };
    int n = 0;
    for (const auto& c : cases) {
        in.samples = {{c.file, c.colon}};
        // A new name each time: the importer keeps a file it has open.
        auto path = write("refs" + std::to_string(n++) + ".exs", exsFile(in, false));
        importer.setSampleHeaders();
        ASSERT_EQ(importer.UsfOpenFile(path.c_str()), kUsfOk);
        UsfBank bank;
        EXPECT_EQ(importer.LoadProgram(0, &bank), kUsfMissingSamples) << c.file << " in " << c.colon;
        UsfSamp* sample = bank.nextSample(nullptr);
        ASSERT_NE(sample, nullptr);
        // Zero channels show that no header was read, although the named file may well exist on
        // the machine.
        EXPECT_EQ(sample->channels, 0);
        // Filed under the instrument's folder, not the path the file named.
        EXPECT_EQ(std::string(sample->getParent()->getName()), folder + "/");
    }
}

TEST_F(UsfImportExsTest, WrongMagicInAChunkLeavesNoProgram)
{
    auto bytes = exsFile(basicInstrument(), false);
    // The first zone's magic.
    bytes[84 + 20 + 16] = 'X';
    auto path = write("broken.exs", bytes);
    // Opening succeeds because the damage lies behind the first chunk; it comes to light when the
    // program is loaded.
    ASSERT_EQ(importer.UsfOpenFile(path.c_str()), kUsfOk);
    UsfBank bank;
    EXPECT_EQ(importer.LoadProgram(0, &bank), kUsfInvalidFile);
    EXPECT_EQ(bank.getProgramCount(), 0);
    // Index 1 is past the single program, and this is reported as not found even though the file
    // is damaged as well.
    EXPECT_EQ(importer.LoadProgram(1, &bank), kUsfNotFound);

    // Counts beyond what the file can hold.
    auto huge = exsFile(basicInstrument(), false);
    // The body of the instrument chunk starts at 84, so these bytes lie four and five bytes into
    // it.
    huge[88] = 0xFF;
    huge[89] = 0xFF;
    auto hugePath = write("huge.exs", huge);
    ASSERT_EQ(importer.UsfOpenFile(hugePath.c_str()), kUsfOk);
    EXPECT_EQ(importer.LoadProgram(0, &bank), kUsfInvalidFile);
    EXPECT_EQ(bank.getProgramCount(), 0);

    // Cut anywhere after the instrument chunk.
    auto cut = exsFile(basicInstrument(), false);
    // The end of the file is gone, so its last chunk is no longer whole. The same bank has now
    // been through three refused loads and must still be empty.
    cut.resize(cut.size() - 100);
    auto cutPath = write("cut.exs", cut);
    ASSERT_EQ(importer.UsfOpenFile(cutPath.c_str()), kUsfOk);
    EXPECT_EQ(importer.LoadProgram(0, &bank), kUsfInvalidFile);
    EXPECT_EQ(bank.getProgramCount(), 0);
}

TEST_F(UsfImportExsTest, ParametersGiveVoiceModeAndLfoRates)
{
    auto in = basicInstrument();
    // The inner list is one parameter chunk of id and value pairs. Ids 61, 63 and 167 hold the LFO
    // rates 12, 34 and 127, which lfoRateFromValue turns into 1.0, 0.0 and 35.0. Rate 12 counts in
    // beats and so sets sync; the other two do not.
    in.params = {{{10, 2}, {20, 0}, {61, 12}, {63, 34}, {167, 127}, {62, 9}}};
    auto path = write("params.exs", exsFile(in, false));
    ASSERT_EQ(importer.UsfOpenFile(path.c_str()), kUsfOk);
    UsfBank bank;
    // The result is ignored: no sample file was written, so the load reports missing samples but
    // builds the program all the same.
    importer.LoadProgram(0, &bank);
    UsfProg* program = bank.getProgram(0);
    ASSERT_NE(program, nullptr);
    EXPECT_EQ(program->getPolyphony(), 1);
    EXPECT_EQ(program->getGlide(), 1);
    ASSERT_EQ(program->getLfoCount(), 3);
    EXPECT_FLOAT_EQ(program->getLfo(0)->getRate(), 1.0f);
    EXPECT_TRUE(program->getLfo(0)->isSync());
    // A waveform past the table takes the default.
    EXPECT_EQ(program->getLfo(0)->getWaveform(), 1);
    EXPECT_FLOAT_EQ(program->getLfo(1)->getRate(), 0.0f);
    EXPECT_FALSE(program->getLfo(1)->isSync());
    EXPECT_FLOAT_EQ(program->getLfo(2)->getRate(), 35.0f);
    EXPECT_FALSE(program->getLfo(2)->isSync());
    // The amplitude envelope gives each group one of its own.
    auto* longGroup = static_cast<UsfProg*>(program->getChild(1));
    ASSERT_NE(longGroup->findEnvelope(0), nullptr);
    EXPECT_NE(longGroup->findEnvelope(0), program->findEnvelope(0));
    // The group's envelope is not a plain copy: its time at index 2 is half a second longer than
    // the program's. The tolerance allows for float rounding.
    EXPECT_NEAR(longGroup->findEnvelope(0)->getTime(2) - program->findEnvelope(0)->getTime(2), 0.5, 1e-3);
}

TEST_F(UsfImportExsTest, OneSampleNamedTwiceIsOneSample)
{
    write("Beside.wav", std::vector<uint8_t>(8, 0));
    auto in = basicInstrument();
    // Both entries name the same file in folders that do not exist, so both resolve to the one
    // beside the instrument. Samples are matched by the file found, not by their index or the
    // folder written in the instrument.
    in.samples = {{"Beside.wav", "Nowhere:"}, {"Beside.wav", "Elsewhere:"}};
    auto path = write("twice.exs", exsFile(in, false));
    ASSERT_EQ(importer.UsfOpenFile(path.c_str()), kUsfOk);
    UsfBank bank;
    ASSERT_EQ(importer.LoadProgram(0, &bank), kUsfOk);
    UsfSamp* first = bank.nextSample(nullptr);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(bank.nextSample(first), nullptr);
}

TEST_F(UsfImportExsTest, ParameterTableKeepsTheFirst300Entries)
{
    auto in = basicInstrument();
    // These 300 entries fill the table, so {5, 7} is entry 301 and is dropped. The limit holds for
    // each chunk: {45, 3} in the next one still sets the transpose to 3.
    std::vector<ExsParam> list(300, ExsParam{200, 0});
    list.push_back({5, 7});
    // A second chunk after the long one is still found where it starts.
    in.params = {list, {{45, 3}}};
    auto path = write("many.exs", exsFile(in, true));
    ASSERT_EQ(importer.UsfOpenFile(path.c_str()), kUsfOk);
    UsfBank bank;
    importer.LoadProgram(0, &bank);
    UsfProg* program = bank.getProgram(0);
    ASSERT_NE(program, nullptr);
    EXPECT_FALSE(program->isSet(5)); // polyphony
    EXPECT_EQ(program->getTranspose(), 3);
}

TEST_F(UsfImportExsTest, WithoutParametersNothingIsAdded)
{
    auto path = write("plain.exs", exsFile(basicInstrument(), false));
    ASSERT_EQ(importer.UsfOpenFile(path.c_str()), kUsfOk);
    UsfBank bank;
    importer.LoadProgram(0, &bank);
    UsfProg* program = bank.getProgram(0);
    ASSERT_NE(program, nullptr);
    EXPECT_EQ(program->getLfoCount(), 0);
    EXPECT_EQ(program->findEnvelope(0), nullptr);
    EXPECT_EQ(static_cast<UsfProg*>(program->getChild(1))->findEnvelope(0), nullptr);
}

TEST(UsfImportExsRates, BeatsHertzAndOutOfRange)
{
    // Values 1 to 33 are beats, 35 to 127 hertz, and 34 stands between them with rate 0. The hertz
    // part does not rise throughout, as 98 gives 4.8 and 100 gives 4.45, so a rising formula
    // cannot replace the table. Outside 0..127 the rate is -1, which no valid value gives.
    struct Case
    {
        int32_t value;
        float rate;
    } cases[] = {
        {0, 0.0f},   {1, 1.0f / 16},  {12, 1.0f},   {18, 4.0f}, {33, 128.0f}, {34, 0.0f},  {35, 0.125f},
        {98, 4.8f},  {100, 4.45f},    {109, 9.2f},  {127, 35.0f}, {-1, -1.0f}, {128, -1.0f},
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(UsfImportExs::lfoRateFromValue(c.value), c.rate) << c.value;
}

} // namespace

namespace {

std::vector<uint8_t> exsTestWave()
{
    // A mono 16-bit WAVE of 10 frames.
    std::vector<uint8_t> wave = {'R', 'I', 'F', 'F', 56, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ', 16, 0, 0, 0,
                                 1, 0, 1, 0, 0x22, 0x56, 0, 0, 0x44, 0xAC, 0, 0, 2, 0, 16, 0, 'd', 'a', 't', 'a',
                                 20, 0, 0, 0};
    wave.resize(wave.size() + 20, 0);
    return wave;
}

// Finds a sample by its name without extension, so tests need not depend on the order in which the
// bank lists its samples. Returns null when there is none; the sample still belongs to the bank.
UsfSamp* exsSampleNamed(const UsfBank& bank, const char* name)
{
    for (UsfSamp* s = bank.nextSample(nullptr); s != nullptr; s = bank.nextSample(s))
        if (std::strcmp(s->getName(), name) == 0)
            return s;
    return nullptr;
}

TEST_F(UsfImportExsTest, SampleFoldersAreFoundThroughTheirVolume)
{
    // mkdir makes one level at a time, so each parent comes before its children.
    for (const char* d : {"Vol", "Vol/Instruments", "Vol/Samples", "Other", "Other/Samples"})
        ASSERT_EQ(::mkdir((folder + "/" + d).c_str(), 0700), 0);
    write("Vol/Samples/Strings.wav", exsTestWave());
    write("Other/Samples/Brass.wav", exsTestWave());
    ExsInstrument in;
    in.groups = {{"G", 96, 0, 127, 0, 0}};
    in.zones = {{"A", 8, 60, 0, 127, 1, 100, 0, 0, 0, 0, 0, 0}, {"B", 8, 62, 0, 127, 1, 100, 0, 0, 0, 0, 1, 0}};
    // The second folder has no colon at its end; both spellings must lead to the folder.
    in.samples = {{"Strings.wav", "Vol:Samples:"}, {"Brass.wav", "Other:Samples"}};
    auto path = write("Vol/Instruments/inst.exs", exsFile(in, true));
    importer.setSampleHeaders();

    // Outside the home folder the volume holding the instrument is the root:
    // the other volume's folder is not used.
    std::vector<std::string> volumes = {folder + "/Vol", folder + "/Other"};
    // The home folder does not exist, so the instrument cannot lie inside it and its volume is
    // taken as the root.
    importer.getImportRoot().setSystem("/nonexistent-home", volumes);
    ASSERT_EQ(importer.UsfOpenFile(path.c_str()), kUsfOk);
    UsfBank bank;
    ASSERT_EQ(importer.LoadProgram(0, &bank), kUsfMissingSamples);
    EXPECT_EQ(importer.getImportRoot().getRoot(), folder + "/Vol");
    UsfSamp* strings = exsSampleNamed(bank, "Strings");
    ASSERT_NE(strings, nullptr);
    EXPECT_EQ(std::string(strings->getParent()->getName()), folder + "/Vol/Samples/");
    EXPECT_EQ(strings->frameCount, 10);
    UsfSamp* brass = exsSampleNamed(bank, "Brass");
    ASSERT_NE(brass, nullptr);
    // Brass.wav exists in the other volume, so 0 frames shows that it was neither found nor read
    // there. Like other missing samples it is filed under the instrument's own folder.
    EXPECT_EQ(brass->frameCount, 0);
    EXPECT_EQ(std::string(brass->getParent()->getName()), folder + "/Vol/Instruments/");

    // With the instrument in the home folder, both volumes lie inside it.
    importer.getImportRoot().setSystem(folder, volumes);
    UsfBank home;
    ASSERT_EQ(importer.LoadProgram(0, &home), kUsfOk);
    brass = exsSampleNamed(home, "Brass");
    ASSERT_NE(brass, nullptr);
    EXPECT_EQ(std::string(brass->getParent()->getName()), folder + "/Other/Samples/");
    EXPECT_EQ(brass->frameCount, 10);
}

TEST_F(UsfImportExsTest, FixedRoutingsAndModulationMatrix)
{
    auto in = basicInstrument();
    // Matrix slot i: destination 173 + 6i, source, via, amount, via amount;
    // bypass 244 + i.
    auto slot = [](int32_t i, int16_t destination, int16_t source, int16_t via, int16_t amount, int16_t viaAmount) {
        // Ids must fit in a byte: slot 9 starts at 173 + 54 = 227 and ends at 231, and its bypass
        // would be 253.
        auto d = uint8_t(173 + 6 * i);
        return std::vector<ExsParam>{{d, destination}, {uint8_t(d + 1), source}, {uint8_t(d + 2), via},
                                     {uint8_t(d + 3), amount}, {uint8_t(d + 4), viaAmount}};
    };
    std::vector<ExsParam> list = {
        // LFO 1 to amplitude, no wheel; LFO 2 to pitch by the wheel only; a
        // cutoff switch with neither amount adds nothing, nor do amounts
        // without their switch.
        {49, 0}, {59, 300}, {47, 1}, {71, 200}, {48, 1}, {53, 0}, {70, 0}, {52, 0},
    };
    // Ten slots give four modulations. Slots 0, 1, 3 and 8 are kept and slot 4 is bypassed. Slots
    // 5 and 9 have sources that are not taken, slots 6 and 7 destinations that are not. Slot 2
    // becomes the filter envelope amount and adds no entry.
    for (const auto& entries : {slot(0, 10, -12, 1, 500, 250), slot(1, 6, -11, 200, -300, 400),
                                slot(2, 8, -14, 0, 700, 0), slot(3, 9, -13, -5, 100, 900),
                                slot(4, 11, -10, 0, 100, 0), slot(5, 11, -1, 0, 100, 0), slot(6, 7, -12, 0, 100, 0),
                                slot(7, 0, -12, 0, 100, 0), slot(8, 11, -10, 0, 200, 0), slot(9, 10, -99, 0, 100, 0)})
        list.insert(list.end(), entries.begin(), entries.end());
    list.push_back({248, 1}); // slot 4 bypassed
    in.params = {list};
    auto path = write("mods.exs", exsFile(in, false));
    ASSERT_EQ(importer.UsfOpenFile(path.c_str()), kUsfOk);
    UsfBank bank;
    importer.LoadProgram(0, &bank);
    UsfProg* program = bank.getProgram(0);
    ASSERT_NE(program, nullptr);

    struct Mod
    {
        // Amounts are the file's values divided by 1000, so 500 becomes 0.5. Controller -1 means
        // none for the fixed routings, whereas a matrix slot with via 0 keeps 0. In slot 1 via 200
        // is kept as the controller, but its amount of 400 comes out as 0.
        int32_t source, destination;
        float amount;
        int32_t controller;
        float controllerAmount;
    } expected[] = {
        {1, 1, 0.3f, -1, 0.0f},   {2, 2, 0.0f, 1, 0.2f},   {1, 1, 0.5f, 1, 0.25f},
        {2, 2, -0.3f, 200, 0.0f}, {4, 4, 0.1f, -5, 0.9f},  {3, 5, 0.2f, 0, 0.0f},
    };
    // Two fixed routings come first, then the four matrix slots in their order. This stops the
    // test before getMod is asked for an entry that is not there.
    ASSERT_EQ(program->getModCount(), 6);
    for (int32_t i = 0; i < 6; ++i) {
        const UsfMod* mod = program->getMod(i);
        const Mod& e = expected[i];
        EXPECT_EQ(mod->getSource(), e.source) << i;
        EXPECT_EQ(mod->getDestination(), e.destination) << i;
        EXPECT_FLOAT_EQ(mod->getAmount(), e.amount) << i;
        EXPECT_EQ(mod->getController(), e.controller) << i;
        EXPECT_FLOAT_EQ(mod->getControllerAmount(), e.controllerAmount) << i;
    }
    // The second envelope to the cutoff is the filter envelope's amount.
    EXPECT_FLOAT_EQ(program->getFilterEnvelopeAmount(), 0.7f);
}

} // namespace


TEST_F(UsfImportExsTest, FactorySniffsEitherByteOrderAndOpens)
{
    for (bool big : {false, true}) {
        auto path = write(big ? "fbig.exs" : "flittle.exs", exsFile(basicInstrument(), big));
        // Starts at 0 so that the 17 below must have been set by the call.
        int32_t type = 0;
        auto opened = usfLibCheckOpen(path, type);
        EXPECT_EQ(type, 17);
        ASSERT_NE(opened, nullptr) << big;
        EXPECT_EQ(opened->UsfGetProgramCount(), 1);
    }
}
