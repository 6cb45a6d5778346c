/*
 * Builds small instrument documents as XML text, packs them with zlib into files in a temporary
 * folder, and checks what UsfImportNki makes of them. The text helpers nest from value to zone to
 * program to container, and the fixture's pack functions turn the result into a file on disk. Most
 * tests then open that file, load a program into a UsfBank and walk down from program to group to
 * zone. The sample files are mostly left unwritten, so kUsfMissingSamples is the normal result of
 * a good load here. Later tests cover path handling, size limits, the dump tool and format
 * detection.
 */
#include "platform/sys/tests/childwait.h"
#include "sampler/import/core/usfdata.h"
#include "sampler/import/core/usfprint.h"
#include "sampler/import/formats/usfimportnki.h"
#include "sampler/import/formats/tests/usflibcheck.h"
#include "sampler/import/model/usfbank.h"
#include "sampler/import/model/usfenv.h"
#include "sampler/import/model/usfprog.h"
#include "sampler/import/model/usfsamp.h"
#include "sampler/import/model/usfvoice.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// A value element as Kontakt writes them: parameter name, then value.
std::string nkiV(const std::string& name, const std::string& value, const char* tag = "V")
{
    // Nothing is escaped, so a name or value holding a quote, an ampersand or an angle bracket
    // would break the document.
    return std::string("<") + tag + " name=\"" + name + "\" value=\"" + value + "\"/>";
}

// The sample goes last on purpose: the reader builds the zone when it meets the sample, so
// parameters written after it would have no effect. The kind is the name of the sample value and
// decides how the reference is read: "file" takes a plain path, "file_ex" and "file_ex2" an
// encoded one.
std::string nkiZone(int32_t group, const std::string& parameters, const std::string& sampleValue,
                    const char* kind = "file", const std::string& loops = "")
{
    return "<K2_Zone groupIdx=\"" + std::to_string(group) + "\"><Parameters>" + parameters + "</Parameters>" + loops +
           "<Sample>" + nkiV(kind, sampleValue, "Value") + "</Sample></K2_Zone>";
}

// The tag has to suit the file version: the default is for version 2, while version 1 callers pass
// "NiSS_Program". The index is a number stored with the program and need not match its position in
// the file.
std::string nkiProgram(const std::string& name, int32_t index, const std::string& body, const char* tag = "K2_Program")
{
    return std::string("<") + tag + " name=\"" + name + "\" index=\"" + std::to_string(index) + "\">" + body + "</" +
           tag + ">";
}

// Version 2 documents need this wrapper around their programs; a version 1 document is a bare
// program.
std::string nkiContainer(const std::string& programs)
{
    return "<K2_Container><Programs>" + programs + "</Programs></K2_Container>";
}

// A mono 16-bit WAVE of 10 frames at 22050 Hz.
std::vector<uint8_t> nkiWave()
{
    static const uint8_t head[44] = {'R', 'I', 'F', 'F', 56, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ', 16, 0, 0,
        0, 1, 0, 1, 0, 0x22, 0x56, 0, 0, 0x44, 0xAC, 0, 0, 2, 0, 16, 0, 'd', 'a', 't', 'a', 20, 0, 0, 0};
    // The vector's zeros serve as the sound: 10 frames of 2 bytes are the 20 bytes after the head.
    // The head repeats that length as 20 and as 56, the whole 64 bytes less 8, so another frame
    // count means changing all three.
    std::vector<uint8_t> wave(sizeof head + 20, 0);
    std::copy(std::begin(head), std::end(head), wave.begin());
    return wave;
}

// A Kontakt file of our tests: a head the reader never interprets, then the
// zlib stream at offset 36 (version 1) or 170 (version 2).
std::vector<uint8_t> nkiPack(int32_t version, const std::string& xml)
{
    std::vector<uint8_t> bytes(version == 1 ? 36 : 170, 0);
    // Copies 13 characters without the closing zero; the rest of the head stays zero.
    std::memcpy(bytes.data(), "our test head", 13);
    // compressBound gives the largest size the packed data can reach, so compress2 cannot run out
    // of room. The size goes in as the capacity and comes back as the number of bytes written.
    uLongf size = compressBound(xml.size());
    std::vector<uint8_t> packed(size);
    // EXPECT rather than ASSERT, because ASSERT returns without a value and so works only in void
    // functions. The compression level matters too: the comparison with the Python packer expects
    // the same bytes.
    EXPECT_EQ(compress2(packed.data(), &size, reinterpret_cast<const Bytef*>(xml.data()), xml.size(),
                        Z_DEFAULT_COMPRESSION),
              Z_OK);
    // Only the bytes compress2 wrote are appended; the unused tail of the buffer is left behind.
    bytes.insert(bytes.end(), packed.begin(), packed.begin() + std::ptrdiff_t(size));
    return bytes;
}

// gtest builds a new fixture for every test, so each test starts with its own empty folder and an
// importer that has opened nothing.
class UsfImportNkiTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // mkdtemp writes the chosen name over the six X characters, so this has to be a writable
        // array and not a pointer to a literal.
        char pattern[] = "/tmp/usfimportnkiXXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        // The source is marked as owned before it is handed over. The fixture keeps no pointer to
        // it and does not delete it.
        auto* source = new UsfDataFile;
        source->markOwned();
        importer.setData(source);
        // The test folder stands for the home folder: references stay in it.
        importer.getImportRoot().setSystem(folder, {"/"});
    }
    void TearDown() override
    {
        std::string command = "rm -rf '" + folder + "'";
        ASSERT_EQ(childwait::shell(command), 0);
    }
    // The name may contain subfolders, but they must exist already, since ofstream creates none.
    // The stream is closed on return, so the file is complete by the time a caller opens it.
    std::string write(const std::string& name, const std::vector<uint8_t>& bytes)
    {
        std::string path = folder + "/" + name;
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return path;
    }
    // Answers -1 when stat fails, which keeps a missing file apart from an empty one.
    static int64_t fileSize(const std::string& path)
    {
        struct stat st {};
        return ::stat(path.c_str(), &st) == 0 ? int64_t(st.st_size) : -1;
    }
    // mkdir creates a single level and fails on a folder that exists, so parents must be made
    // first and each name once per test.
    void makeFolder(const std::string& name) { ASSERT_EQ(::mkdir((folder + "/" + name).c_str(), 0700), 0); }
    // Packs the document as nki_pack.py does (the same zlib call), without
    // starting python for every file.
    std::string pack(const std::string& name, int32_t version, const std::string& xml)
    {
        return write(name, nkiPack(version, xml));
    }
    std::string packWithPython(const std::string& name, int32_t version, const std::string& xml)
    {
        std::string path = folder + "/" + name;
        // The script takes the version and the target path as arguments and reads the document
        // from standard input, so the quotes in the XML never pass through the shell.
        std::string command = std::string("python3 '") + BRISEL_SOURCE_DIR +
                              "/sampler/import/formats/tests/nki_pack.py' " + std::to_string(version) + " '" + path +
                              "'";
        EXPECT_EQ(childwait::shellInput(command, xml), 0);
        return path;
    }
    // A one-program file of either version whose program body is given.
    std::string packProgram(const std::string& name, int32_t version, const std::string& body)
    {
        // The two versions differ in the outer shape of the document as well as in the head, so
        // both are chosen here together. The body is passed through unchanged and may be the same
        // for either version.
        if (version == 1)
            return pack(name, 1, nkiProgram("P", 0, body, "NiSS_Program"));
        return pack(name, 2, nkiContainer(nkiProgram("P", 0, body)));
    }
    // Opens and loads program 0 into bank; answers the load's result.
    int32_t load(const std::string& path, UsfBank& bank)
    {
        // The failed open is returned by hand because ASSERT cannot be used in a function with a
        // result. The load goes through LoadProgram and not through UsfLoadProgram, which can
        // answer differently: a program left without content is kUsfOk here and
        // kUsfNothingToImport there.
        int32_t opened = importer.UsfOpenFile(path.c_str());
        EXPECT_EQ(opened, kUsfOk) << path;
        if (opened != kUsfOk)
            return opened;
        return importer.LoadProgram(0, &bank);
    }

    // Has no slash at the end, so callers put one before every name they add.
    std::string folder;
    // Tests that open several files reuse this one importer, so they also check that an earlier
    // file or a refused one does not disturb the next.
    UsfImportNki importer;
};

// Holds a single group in position 0, the place that nkiZone(0, ...) refers to.
const std::string kNkiOneGroup = "<Groups><K2_Group name=\"G\" index=\"0\"/></Groups>";

// Two containers of three programs each have to come out as one flat list numbered 0 to 5, in
// document order.
TEST_F(UsfImportNkiTest, BankListsEveryProgramAndLoadsTheOneAsked)
{
    std::string slots;
    for (int32_t c = 0; c < 2; ++c) {
        std::string programs;
        for (int32_t p = 0; p < 3; ++p) {
            std::string name = std::string("C") + std::to_string(c) + "P" + std::to_string(p);
            // The sample is named after its program, so the sample found after a load shows which
            // program was really read. The indexes are 0, 1, 2 and 10, 11, 12, which differ from
            // the list positions in the second container.
            programs += nkiProgram(name, 10 * c + p, kNkiOneGroup + "<Zones>" + nkiZone(0, "", name + ".wav") + "</Zones>");
        }
        slots += "<Slots>" + nkiContainer(programs) + "</Slots>";
    }
    auto path = pack("bank.nkb", 2, "<K2_Bank>" + slots + "</K2_Bank>");
    ASSERT_EQ(importer.UsfOpenFile(path.c_str()), kUsfOk);
    EXPECT_EQ(importer.getKontaktVersion(), 2);
    EXPECT_STREQ(importer.getFormatName(), "Kontakt 2");
    EXPECT_EQ(importer.getFormatVersion(), 2000);
    ASSERT_EQ(importer.GetProgramCount(), 6);
    EXPECT_STREQ(importer.GetProgramName(0), "C0P0");
    EXPECT_STREQ(importer.GetProgramName(5), "C1P2");
    // Position 4 is the second program of the second container: 10 * 1 + 1 = 11.
    EXPECT_EQ(importer.getProgramIndex(4), 11);

    UsfBank bank;
    // No sample file was written, yet the program is delivered with its sample entry. The result
    // reports missing samples without undoing the load.
    EXPECT_EQ(importer.UsfLoadProgram(4, &bank), kUsfMissingSamples);
    ASSERT_EQ(bank.getProgramCount(), 1);
    EXPECT_STREQ(bank.getProgram(0)->getName(), "C1P1");
    UsfSamp* sample = bank.nextSample(nullptr);
    ASSERT_NE(sample, nullptr);
    EXPECT_STREQ(sample->getName(), "C1P1");
    // With no file to look at, the storage kind can only come from the ".wav" in the name.
    EXPECT_EQ(sample->getStorage(), kUsfStoreWave);

    // A negative index loads them all.
    UsfBank all;
    EXPECT_EQ(importer.LoadProgram(-1, &all), kUsfMissingSamples);
    EXPECT_EQ(all.getProgramCount(), 6);
    // Six programs have positions 0 to 5, so 6 is the first position past the end.
    EXPECT_EQ(importer.LoadProgram(6, &all), kUsfNotFound);
}

TEST_F(UsfImportNkiTest, TestWriterPacksAsThePythonPackerDoes)
{
    // Checks for the zlib module as well as for python3 itself, since the packer needs both.
    if (childwait::shell("python3 -c 'import zlib' 2>/dev/null") != 0)
        GTEST_SKIP() << "python3 is not installed";
    std::string xml = nkiProgram("Piano", 3, kNkiOneGroup, "NiSS_Program");
    // The document is a bare program, which is the version 1 shape. Only that file is therefore
    // opened as well; for version 2 the comparison of bytes is the whole check.
    for (int32_t version : {1, 2}) {
        auto path = packWithPython("python" + std::to_string(version) + ".nki", version, xml);
        std::ifstream in(path, std::ios::binary);
        // The extra parentheses around the first iterator keep this from being parsed as a
        // function declaration.
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // Equal bytes are what allow the other tests to use nkiPack in place of the script.
        EXPECT_EQ(bytes, nkiPack(version, xml)) << version;
        if (version == 1) {
            ASSERT_EQ(importer.UsfOpenFile(path.c_str()), kUsfOk);
            EXPECT_STREQ(importer.GetProgramName(0), "Piano");
        }
    }
}

// The refusals come in three kinds: the file cannot be opened, it holds no usable document, or its
// document lists no program. The last part then opens a good file with the same importer, to show
// that nothing is left over from the failures.
TEST_F(UsfImportNkiTest, OpenRefusesWhatIsNotAKontaktFile)
{
    EXPECT_EQ(importer.UsfOpenFile((folder + "/none.nki").c_str()), kUsfCannotOpen);
    // No zlib stream at either offset.
    auto plain = write("plain.nki", std::vector<uint8_t>(400, 'a'));
    // At 400 bytes the file reaches past both offsets, 36 and 170, so it is refused for its
    // content and not for its length.
    EXPECT_EQ(importer.UsfOpenFile(plain.c_str()), kUsfInvalidFile);
    EXPECT_EQ(importer.getKontaktVersion(), 0);
    // Every byte is the marker 0x78, but the file ends at 20 bytes, before the first offset where
    // a marker could count.
    auto shortFile = write("short.nki", std::vector<uint8_t>(20, 0x78));
    EXPECT_EQ(importer.UsfOpenFile(shortFile.c_str()), kUsfInvalidFile);
    // A Kontakt 1 document must be a program.
    auto other = pack("other.nki", 1, "<K2_Container/>");
    EXPECT_EQ(importer.UsfOpenFile(other.c_str()), kUsfInvalidFile);
    // A marker byte but no document behind it.
    std::vector<uint8_t> garbage(300, 0);
    // Offset 36 is the place of a version 1 stream, so the reader gets as far as trying to inflate
    // the zeros that follow.
    garbage[36] = 0x78;
    auto broken = write("broken.nki", garbage);
    EXPECT_EQ(importer.UsfOpenFile(broken.c_str()), kUsfInvalidFile);
    // A Kontakt 2 document without programs.
    auto empty = pack("empty.nki", 2, "<K2_Container><Programs/></K2_Container>");
    EXPECT_EQ(importer.UsfOpenFile(empty.c_str()), kUsfNoProgram);
    // The program sits under a root element the reader does not know, so it must not be picked up
    // by its own name alone.
    auto unknown = pack("unknown.nki", 2, "<Something><Programs><K2_Program name=\"x\"/></Programs></Something>");
    EXPECT_EQ(importer.UsfOpenFile(unknown.c_str()), kUsfNoProgram);

    auto one = pack("one.nki", 1, nkiProgram("Piano", 3, "", "NiSS_Program"));
    ASSERT_EQ(importer.UsfOpenFile(one.c_str()), kUsfOk);
    EXPECT_STREQ(importer.getFormatName(), "Kontakt 1");
    EXPECT_EQ(importer.getFormatVersion(), 1000);
    ASSERT_EQ(importer.GetProgramCount(), 1);
    EXPECT_STREQ(importer.GetProgramName(0), "Piano");
    EXPECT_EQ(importer.getProgramIndex(0), 3);
}

// Version 1 stores pan from 0 to 1 and is spread to -1 to 1, so 0.75 becomes 2 * 0.75 - 1 = 0.5,
// while version 2 values are taken as they are. Tune is a frequency ratio turned into cents as
// 1200 * log2(ratio), so 2.0 gives 1200 and 0.5 gives -1200.
TEST_F(UsfImportNkiTest, PanTuneAndVolumeConversions)
{
    struct Case
    {
        int32_t version;
        const char* pan;
        float expectedPan;
        const char* tune;
        int32_t cents;
    } cases[] = {
        {1, "0.75", 0.5f, "2.0", 1200}, {2, "0.75", 0.75f, "0.5", -1200}, {1, "0", -1.0f, "1", 0},
        // A ratio without a logarithm leaves the tune alone.
        {2, "-0.5", -0.5f, "0", 0},      {2, "0.25", 0.25f, "-2", 0},
    };
    int32_t n = 0;
    for (const auto& c : cases) {
        // Both versions use the same K2 element names here, so the pan conversion has to follow
        // the version of the file and not the prefix of its elements. Group and zone carry the
        // same pan and tune under different parameter names.
        std::string body = "<Groups><K2_Group name=\"G\" index=\"0\"><Parameters>" + nkiV("pan", c.pan) +
                           nkiV("tune", c.tune) + nkiV("volume", "0.5") + "</Parameters></K2_Group></Groups><Zones>" +
                           nkiZone(0, nkiV("zonePan", c.pan) + nkiV("zoneTune", c.tune), "a.wav") + "</Zones>";
        UsfBank bank;
        ASSERT_EQ(load(packProgram("conv" + std::to_string(n++) + ".nki", c.version, body), bank), kUsfMissingSamples);
        auto* group = static_cast<UsfProg*>(bank.getProgram(0)->getChild(0));
        auto* zone = static_cast<UsfProg*>(group->getChild(0));
        EXPECT_FLOAT_EQ(group->getPan(), c.expectedPan) << c.version << " " << c.pan;
        EXPECT_FLOAT_EQ(zone->getPan(), c.expectedPan) << c.version << " " << c.pan;
        // Group and zone tunes add up.
        EXPECT_EQ(zone->getTune(), 2 * c.cents) << c.tune;
        EXPECT_FLOAT_EQ(group->getVolume(), 0.5f);
    }
    int32_t cents = 0;
    EXPECT_TRUE(UsfImportNki::ratioToCents(1.0005f, cents));
    EXPECT_EQ(cents, 1);
}

// The slope is 6 for each pole, so "lp4pole" gives 24 and "lp6pole" gives 36. A bypassed filter
// and a type outside the hp, lp and bp families both leave the group without a filter, written as
// filterType 0 in the table.
TEST_F(UsfImportNkiTest, FilterTypesCutoffAndBypass)
{
    struct Case
    {
        const char* type;
        const char* bypass;
        const char* cutoff;
        int32_t filterType;
        int32_t slope;
        float hz;
    } cases[] = {
        {"hp2pole", "no", "0", 3, 12, 43.6f},   {"lp4pole", "no", "1", 1, 24, 21800.0f},
        {"bp2pole", "no", "0.5", 2, 12, 0.0f}, {"lp6pole", "no", "0", 1, 36, 43.6f},
        {"hp2pole", "yes", "0", 0, 0, 0.0f},    {"formant", "no", "0", 0, 0, 0.0f},
    };
    int32_t n = 0;
    for (const auto& c : cases) {
        std::string body = std::string("<Groups><K2_Group name=\"G\" index=\"0\"><Filter>") + nkiV("type", c.type) +
                           nkiV("bypass", c.bypass) + nkiV("cutoff", c.cutoff) + nkiV("resonance", "0.3") +
                           "</Filter></K2_Group></Groups><Zones>" + nkiZone(0, "", "a.wav") + "</Zones>";
        UsfBank bank;
        ASSERT_EQ(load(packProgram("filter" + std::to_string(n++) + ".nki", 2, body), bank), kUsfMissingSamples);
        auto* group = static_cast<UsfProg*>(bank.getProgram(0)->getChild(0));
        int32_t type = 0, slope = 0;
        float cutoff = 0, resonance = 0;
        // The result says whether the group has a filter at all; the four values are compared only
        // when it does.
        bool given = group->getFilter(type, slope, cutoff, resonance);
        EXPECT_EQ(given, c.filterType != 0) << c.type << " " << c.bypass;
        if (!given)
            continue;
        EXPECT_EQ(type, c.filterType) << c.type;
        EXPECT_EQ(slope, c.slope) << c.type;
        // An hz of 0 in the table is no real expectation but asks for the value of
        // cutoffFromValue(0.5), which is checked against its formula below.
        float hz = c.hz != 0 ? c.hz : UsfImportNki::cutoffFromValue(0.5f);
        EXPECT_NEAR(cutoff, hz, 0.01f) << c.type;
        EXPECT_FLOAT_EQ(resonance, 0.3f);
    }
    // 10 to the power 1.295 is about 19.72, times 61 less 17.4 gives roughly 1185.8 Hz. The two
    // checks after it show that input outside 0 to 1 gives the same result as the nearer end of
    // that range.
    EXPECT_NEAR(UsfImportNki::cutoffFromValue(0.5f), std::pow(10.0, 1.295) * 61 - 17.4, 0.01);
    EXPECT_FLOAT_EQ(UsfImportNki::cutoffFromValue(-3.0f), 43.6f);
    EXPECT_FLOAT_EQ(UsfImportNki::cutoffFromValue(5.0f), 21800.0f);
}

TEST_F(UsfImportNkiTest, VoiceGroupsBecomeExclusiveGroups)
{
    // Without Polyphony, voice group 2 makes groups 0, 1 and 2 of one voice.
    std::string groups = "<Groups><K2_Group name=\"A\" index=\"0\"><Parameters>" + nkiV("voiceGroup", "2") +
                         "</Parameters></K2_Group><K2_Group name=\"B\" index=\"1\"><Parameters>" +
                         nkiV("voiceGroup", "-1") + "</Parameters></K2_Group></Groups>";
    // Both groups get a zone because a group without one is dropped from the program, and then the
    // child positions used below would shift.
    std::string zones = "<Zones>" + nkiZone(0, "", "a.wav") + nkiZone(1, "", "b.wav") + "</Zones>";
    UsfBank bank;
    ASSERT_EQ(load(packProgram("groups.nki", 2, groups + zones), bank), kUsfMissingSamples);
    UsfProg* program = bank.getProgram(0);
    ASSERT_EQ(program->getGroupCount(), 3);
    for (int32_t i = 0; i < 3; ++i) {
        // The ids are the voice group numbers themselves, so the highest number used, 2, makes
        // three groups with ids 0 to 2.
        EXPECT_EQ(program->getGroup(i)->getId(), i);
        EXPECT_EQ(program->getGroup(i)->getMaxVoices(), 1);
    }
    EXPECT_EQ(static_cast<UsfProg*>(program->getChild(0))->getExclusiveGroup(), program->getGroup(2));
    // A voice group of -1 means none.
    EXPECT_EQ(static_cast<UsfProg*>(program->getChild(1))->getExclusiveGroup(), nullptr);

    // Polyphony's voice groups come first, with their voice counts.
    std::string polyphony = "<Polyphony><VoiceGroup>" + nkiV("maxNumVoices", "4") +
                            "</VoiceGroup><VoiceGroup/></Polyphony>";
    std::string one = "<Groups><K2_Group name=\"A\" index=\"0\"><Parameters>" + nkiV("voiceGroup", "1") +
                      "</Parameters></K2_Group></Groups>";
    // A new bank for every load keeps getProgram(0) the program that was just read.
    UsfBank second;
    ASSERT_EQ(load(packProgram("poly.nki", 2, polyphony + one + "<Zones>" + nkiZone(0, "", "a.wav") + "</Zones>"),
                   second),
              kUsfMissingSamples);
    program = second.getProgram(0);
    ASSERT_EQ(program->getGroupCount(), 2);
    EXPECT_EQ(program->getGroup(0)->getMaxVoices(), 4);
    // The second VoiceGroup gives no maxNumVoices and gets 16.
    EXPECT_EQ(program->getGroup(1)->getMaxVoices(), 16);
    EXPECT_EQ(static_cast<UsfProg*>(program->getChild(0))->getExclusiveGroup(), program->getGroup(1));

    // A voice group number far past any real one makes nothing.
    std::string huge = "<Groups><K2_Group name=\"A\" index=\"0\"><Parameters>" + nkiV("voiceGroup", "2000000000") +
                       "</Parameters></K2_Group></Groups>";
    // Filling up to the number as in the first case would ask for 2000000001 groups, so the number
    // has to be refused before anything is created.
    UsfBank third;
    ASSERT_EQ(load(packProgram("huge.nki", 2, huge + "<Zones>" + nkiZone(0, "", "a.wav") + "</Zones>"), third),
              kUsfMissingSamples);
    EXPECT_EQ(third.getProgram(0)->getGroupCount(), 0);
}

// One group and one zone carry nearly every setting the reader knows, in version 1 form with NiSS
// element names. A setting that changes the order of values inside an element can change the
// result, as the start criteria show.
TEST_F(UsfImportNkiTest, GroupSettingsStartCriteriaAndModulators)
{
    std::string group = "<NiSS_Group name=\"Legato\" index=\"7\"><Parameters>" + nkiV("keyTracking", "no") +
                        nkiV("releaseTrigger", "yes") + "</Parameters>" + "<StartCriteria>" + nkiV("key_min", "9") +
                        nkiV("mode", "on_key") + nkiV("key_min", "24") + nkiV("key_max", "26") +
                        nkiV("mode", "on_controller") + "</StartCriteria><GroupStart><StartCriteria>" +
                        nkiV("mode", "on_controller") + nkiV("controller", "1") + nkiV("cc_min", "64") +
                        nkiV("cc_max", "127") + "</StartCriteria><StartCriteria>" +
                        nkiV("mode", "cycle_round_robin") + nkiV("cycleClass", "3") +
                        "</StartCriteria></GroupStart>" + "<IntModulators><NiSS_IntMod>" +
                        nkiV("target", "volume") + nkiV("intensity", "0.8") +
                        "<Envelope>" + nkiV("attack", "50") + nkiV("hold", "20") + nkiV("decay", "300") +
                        nkiV("sustain", "0.5") + "</Envelope></NiSS_IntMod><NiSS_IntMod>" + nkiV("target", "cutoff") +
                        "<Envelope>" + nkiV("hold", "3") + "</Envelope></NiSS_IntMod></IntModulators>" +
                        "<ExtModulators><NiSS_ExtMod>" + nkiV("target", "volume") + nkiV("intensity", "0.6") +
                        nkiV("source", "velocity") + "</NiSS_ExtMod><NiSS_ExtMod>" + nkiV("target", "pitch") +
                        nkiV("intensity", "0.25") + nkiV("source", "pitchBend") +
                        "</NiSS_ExtMod></ExtModulators></NiSS_Group>";
    // The zone points at group 0 while that group's own index is 7, so groupIdx counts the
    // position among the groups and has nothing to do with the index attribute.
    std::string zone = "<NiSS_Zone groupIdx=\"0\"><Parameters>" + nkiV("lowKey", "40") + nkiV("highKey", "50") +
                       nkiV("rootKey", "45") + nkiV("sampleStart", "100") + nkiV("sampleEnd", "9000") +
                       nkiV("fadeLowKey", "2") + "</Parameters><Loops><Loop>" + nkiV("mode", "until_release") +
                       nkiV("loopStart", "1000") + nkiV("loopLength", "500") + nkiV("loopTuning", "2") +
                       nkiV("xfadeLength", "64") + "</Loop><Loop>" + nkiV("loopStart", "7") +
                       "</Loop></Loops><Sample>" + nkiV("file", ":a.wav", "Value") + "</Sample></NiSS_Zone>";
    UsfBank bank;
    ASSERT_EQ(load(pack("k1.nki", 1,
                        nkiProgram("P", 0, "<Groups>" + group + "</Groups><Zones>" + zone + "</Zones>",
                                   "NiSS_Program")),
                   bank),
              kUsfMissingSamples);
    UsfProg* program = bank.getProgram(0);
    auto* g = static_cast<UsfProg*>(program->getChild(0));
    EXPECT_STREQ(g->getName(), "Legato");
    EXPECT_EQ(g->getIndex(), 7);
    EXPECT_FLOAT_EQ(g->getKeyTracking(), 0.0f);
    EXPECT_TRUE(g->hasReleaseTrigger());
    // Note trigger, key switch (values before the mode do not count, a second
    // mode changes nothing), controller.
    ASSERT_EQ(g->getDimCount(), 3);
    // The limits are 24 and 26, and not 9, because key_min came once before the mode and once
    // after it.
    EXPECT_EQ(g->getDim(1)->low, 24);
    EXPECT_EQ(g->getDim(1)->high, 26);
    EXPECT_EQ(g->getDim(2)->type, 1);
    EXPECT_EQ(g->getDim(2)->low, 64);
    EXPECT_EQ(g->getDim(2)->high, 127);
    // The round robin criterion makes no dimension of its own; it shows up only as this class,
    // which is why there are three dimensions and not four.
    EXPECT_EQ(g->getCycleClass(), 3);
    // Two modulators aim at the volume. The internal one gives the envelope amount, 0.8, and the
    // external one with velocity as its source gives the sensitivity, 0.6.
    EXPECT_FLOAT_EQ(g->getAmpEnvelopeAmount(), 0.8f);
    EXPECT_FLOAT_EQ(g->getVelocitySensitivity(), 0.6f);
    int32_t up = 0, down = 0;
    ASSERT_TRUE(g->getBendRange(up, down));
    // An intensity of 0.25 comes out as 3, a quarter of 12.
    EXPECT_EQ(up, 3);

    // Amplitude: attack, hold (longer than 4 ms), decay to the sustain, release.
    UsfEnv* amp = g->findEnvelope(0);
    ASSERT_NE(amp, nullptr);
    EXPECT_EQ(amp->getScheme(), kUsfEnvKontakt);
    ASSERT_EQ(amp->getStageCount(), 4);
    EXPECT_EQ(amp->getStageType(1), kUsfStageHold);
    // The document gives times in milliseconds and the envelope keeps seconds, so 50 becomes
    // 0.050.
    EXPECT_NEAR(amp->getTime(0), 0.050, 1e-6);
    EXPECT_NEAR(amp->getTime(1), 0.020, 1e-6);
    EXPECT_NEAR(amp->getTime(2), 0.300, 1e-6);
    EXPECT_NEAR(amp->getLevel(3), 0.5, 1e-6);
    // The document names no release, so 250 ms is the value the reader fills in.
    EXPECT_NEAR(amp->getTime(3), 0.250, 1e-6);
    // Filter: a hold of 3 ms is no stage.
    UsfEnv* filter = g->findEnvelope(1);
    ASSERT_NE(filter, nullptr);
    // Attack, decay and release remain, although the document gives none of them for this
    // envelope.
    EXPECT_EQ(filter->getStageCount(), 3);

    auto* z = static_cast<UsfProg*>(g->getChild(0));
    int32_t low = 0, high = 0;
    z->getKeyRange(low, high);
    EXPECT_EQ(low, 40);
    EXPECT_EQ(high, 50);
    int32_t fadeLow = 0, fadeHigh = 0;
    ASSERT_TRUE(z->getKeyFade(fadeLow, fadeHigh));
    EXPECT_EQ(fadeLow, 2);
    // The zone sets a key fade but no velocity fade, so the answer is false.
    EXPECT_FALSE(z->getVelocityFade(fadeLow, fadeHigh));
    UsfVoice* voice = z->getVoice();
    ASSERT_NE(voice, nullptr);
    EXPECT_EQ(voice->getRootKey(), 45);
    EXPECT_EQ(voice->getLoopType(-1), kUsfLoopUntilReleaseToo);
    // Only the first loop counts.
    EXPECT_EQ(voice->getLoopStart(-1), 1000);
    // The loop end is the last frame inside the loop: 1000 + 500 - 1 = 1499.
    EXPECT_EQ(voice->getLoopEnd(-1), 1499);
    // Loop tuning is a ratio like the other tunes, so 2 becomes 1200 cents.
    EXPECT_EQ(voice->getLoopTune(-1), 1200);
    EXPECT_EQ(voice->getLoopFade(), 64);
    EXPECT_EQ(voice->getStart(-1), 100);
    EXPECT_EQ(voice->getEnd(-1), 9000);
    // The program takes the key range of its zones.
    program->getKeyRange(low, high);
    // With a single zone the range of the program is exactly the range of that zone.
    EXPECT_EQ(low, 40);
    EXPECT_EQ(high, 50);
}

// In version 2 a modulator keeps its targets in a list, unlike the version 1 form where the target
// stands in the modulator itself.
TEST_F(UsfImportNkiTest, Kontakt2ModulatorReadsItsFirstTarget)
{
    std::string group = "<K2_Group name=\"G\" index=\"0\"><IntModulators><K2_IntMod><Targets><Target>" +
                        nkiV("target", "volume") + nkiV("intensity", "0.4") + "</Target><Target>" +
                        nkiV("target", "cutoff") + "</Target></Targets><Envelope>" + nkiV("attack", "25") +
                        "</Envelope></K2_IntMod></IntModulators></K2_Group>";
    UsfBank bank;
    ASSERT_EQ(load(packProgram("k2mod.nki", 2, "<Groups>" + group + "</Groups><Zones>" + nkiZone(0, "", "a.wav") +
                                                   "</Zones>"),
                   bank),
              kUsfMissingSamples);
    auto* g = static_cast<UsfProg*>(bank.getProgram(0)->getChild(0));
    EXPECT_FLOAT_EQ(g->getAmpEnvelopeAmount(), 0.4f);
    ASSERT_NE(g->findEnvelope(0), nullptr);
    // Reading the second target, the cutoff, would have created this envelope.
    EXPECT_EQ(g->findEnvelope(1), nullptr);
    EXPECT_NEAR(g->findEnvelope(0)->getTime(0), 0.025, 1e-6);
}

TEST_F(UsfImportNkiTest, ZonesOutsideTheirGroupsAndEmptyGroups)
{
    // Zones without groupIdx or past the groups are ignored; the Sample before
    // Parameters builds the zone with the default ranges; "Empty" goes.
    std::string groups = "<Groups><K2_Group name=\"Kept\" index=\"0\"/><K2_Group name=\"Empty\" index=\"1\"/></Groups>";
    // Four zones, of which one survives: the first has no groupIdx, the second points at group 5
    // of 2, the third is complete, and the last has a sample value under a name that is not a file
    // reference.
    std::string zones = "<Zones><K2_Zone><Sample>" + nkiV("file", "x.wav", "Value") + "</Sample></K2_Zone>" +
                        nkiZone(5, "", "y.wav") + "<K2_Zone groupIdx=\"0\"><Sample>" + nkiV("file", "z.wav", "Value") +
                        "</Sample><Parameters>" + nkiV("lowKey", "30") + nkiV("lowVelocity", "20") +
                        "</Parameters></K2_Zone><K2_Zone groupIdx=\"0\"><Sample>" + nkiV("other", "w.wav", "Value") +
                        "</Sample></K2_Zone></Zones>";
    UsfBank bank;
    ASSERT_EQ(load(packProgram("zones.nki", 2, groups + zones), bank), kUsfMissingSamples);
    UsfProg* program = bank.getProgram(0);
    ASSERT_EQ(program->getChildCount(), 1);
    auto* kept = static_cast<UsfProg*>(program->getChild(0));
    EXPECT_STREQ(kept->getName(), "Kept");
    ASSERT_EQ(kept->getChildCount(), 1);
    auto* zone = static_cast<UsfProg*>(kept->getChild(0));
    int32_t low = 0, high = 0;
    zone->getKeyRange(low, high);
    // The lowKey of 30 and lowVelocity of 20 arrive after the zone was built, so both lower limits
    // stay 0.
    EXPECT_EQ(low, 0);
    zone->getVelocityRange(low, high);
    EXPECT_EQ(low, 0);
    EXPECT_EQ(high, 127);
    // The rejected zones must not leave their samples behind in the bank.
    EXPECT_EQ(bank.getSampleCount(), 1);

    // Groups but no zones: the groups go and the program is left with
    // nothing, which the load wrapper reports; no group at all is -9 at once.
    UsfBank empty;
    EXPECT_EQ(load(packProgram("nozones.nki", 2, groups), empty), kUsfOk);
    EXPECT_EQ(empty.getProgram(0)->getChildCount(), 0);
    UsfBank wrapped;
    // Loads the same open file again through the wrapper, which also takes the empty program back
    // out of the bank.
    EXPECT_EQ(importer.UsfLoadProgram(0, &wrapped), kUsfNothingToImport);
    EXPECT_EQ(wrapped.getProgramCount(), 0);
    UsfBank none;
    EXPECT_EQ(load(packProgram("nogroups.nki", 2, ""), none), kUsfNothingToImport);
    EXPECT_EQ(none.getProgramCount(), 0);
}

// The parse functions are called directly here, but the file must be opened first, since relative
// references are resolved against the folder it lies in.
TEST_F(UsfImportNkiTest, ReferencesDecodeAgainstTheInstrumentFolder)
{
    makeFolder("lib");
    makeFolder("lib/inst");
    auto path = pack("lib/inst/ref.nki", 2, nkiContainer(nkiProgram("P", 0, "")));
    ASSERT_EQ(importer.UsfOpenFile(path.c_str()), kUsfOk);
    std::string here = folder + "/lib/inst/";
    std::string parent = folder + "/lib/";

    // A leading colon starts at the instrument folder, and the colons after it separate folders
    // from each other and from the file name.
    importer.parseFilePath(":Strings:Violin A3.wav");
    EXPECT_EQ(std::string(importer.getReferenceFolder()), here + "Strings/");
    EXPECT_STREQ(importer.getReferenceFile(), "Violin A3.wav");
    // Backslashes become slashes and the drive letter stays in the folder.
    importer.parseFilePath("C:\\Samples\\Kick.wav");
    EXPECT_STREQ(importer.getReferenceFolder(), "C:/Samples/");
    EXPECT_STREQ(importer.getReferenceFile(), "Kick.wav");
    importer.parseFilePath("Loose.aif");
    EXPECT_STREQ(importer.getReferenceFolder(), "");
    EXPECT_STREQ(importer.getReferenceFile(), "Loose.aif");

    // In an encoded reference "b" goes up one folder, "d" and "m" take a three-digit length and a
    // folder name, and "v" does the same for a starting path. "f" skips 6 characters and "F" 11
    // before the file name. So "@bd007Samplesf123456Kick.wav" goes up from lib/inst to lib, enters
    // the 7 letters "Samples" and names Kick.wav.
    struct Case
    {
        const char* value;
        bool decodes;
        std::string folder;
        const char* file;
    } cases[] = {
        {"@bd007Samplesf123456Kick.wav", true, parent + "Samples/", "Kick.wav"},
        {"d003Subm002Abf000000x.aif", true, here + "Sub/Ab/", "x.aif"},
        {"@bbb", false, "", ""},
        {"v008/mnt/libd001aF12345678901Snare.wav", true, "/mnt/lib/a/", "Snare.wav"},
        {"f12", true, here, ""},
        {"d01xabcf1234567a", false, "", ""},
        {"d010short", false, "", ""},
        {"q", false, "", ""},
        {"", false, "", ""},
        {"d003abc", false, "", ""},
    };
    // The failing rows each break one rule: no file part after the folders, a length with a letter
    // in it, a length of 10 with 5 characters left, or an unknown first letter. "f12" is too short
    // for its 6 characters but still decodes, with an empty file name.
    for (const auto& c : cases) {
        EXPECT_EQ(importer.parseFileReference(c.value), c.decodes) << c.value;
        if (!c.decodes)
            continue;
        EXPECT_EQ(std::string(importer.getReferenceFolder()), c.folder) << c.value;
        EXPECT_STREQ(importer.getReferenceFile(), c.file) << c.value;
        EXPECT_FALSE(importer.isReferenceUnusable()) << c.value;
    }
    // "b" stops at the top.
    ASSERT_TRUE(importer.parseFileReference("@bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbf123456top.wav"));
    // There are far more steps up than folders above the instrument, and the surplus ones have no
    // effect.
    EXPECT_STREQ(importer.getReferenceFolder(), "/");
}

// The instrument lies in lib/inst, and each sample is found in a different way: by an encoded
// path, in the samples folder beside the instrument, and by a path relative to it.
TEST_F(UsfImportNkiTest, ReferencedSamplesAreFoundAndTheirHeadersRead)
{
    makeFolder("lib");
    makeFolder("lib/inst");
    makeFolder("lib/Samples");
    makeFolder("lib/inst/samples");
    write("lib/Samples/Kick.wav", nkiWave());
    write("lib/inst/samples/Snare.wav", nkiWave());
    write("lib/inst/Hat.wav", nkiWave());
    // The folder D:\Elsewhere does not exist, so Snare.wav has to be found by its file name alone,
    // in the samples folder.
    std::string zones = "<Zones>" + nkiZone(0, "", "@bd007Samplesf123456Kick.wav", "file_ex") +
                        nkiZone(0, "", "D:\\Elsewhere\\Snare.wav") + nkiZone(0, "", ":Hat.wav") +
                        nkiZone(0, "", "d004Nonef123456Gone.aif", "file_ex2") + "</Zones>";
    // Has to be set before the load, because the frame counts and rates compared below come from
    // the headers read during it.
    importer.setSampleHeaders();
    UsfBank bank;
    // One missing sample, Gone.aif, is enough for this result although the other three are found.
    ASSERT_EQ(load(packProgram("lib/inst/found.nki", 2, kNkiOneGroup + zones), bank), kUsfMissingSamples);
    struct Expect
    {
        const char* name;
        std::string folder;
        int32_t frames;
        int32_t storage;
    } expected[] = {
        {"Kick", folder + "/lib/Samples/", 10, kUsfStoreWave},
        {"Snare", folder + "/lib/inst/samples/", 10, kUsfStoreWave},
        {"Hat", folder + "/lib/inst/", 10, kUsfStoreWave},
        // Missing: filed under the folder it names, its kind from its name.
        {"Gone", folder + "/lib/inst/None/", 0, kUsfStoreAiff},
    };
    ASSERT_EQ(bank.getSampleCount(), 4);
    for (const auto& e : expected) {
        UsfSamp* sample = nullptr;
        // Searches by name, so the test does not depend on the order in which the bank lists its
        // samples.
        for (UsfSamp* s = bank.nextSample(nullptr); s != nullptr; s = bank.nextSample(s))
            if (std::strcmp(s->getName(), e.name) == 0)
                sample = s;
        ASSERT_NE(sample, nullptr) << e.name;
        // The parent of a sample is a folder entry whose name is the full path with a slash at the
        // end. For Snare it is the folder where the file was found, not the one in the reference.
        EXPECT_EQ(std::string(sample->getParent()->getName()), e.folder) << e.name;
        EXPECT_EQ(sample->frameCount, e.frames) << e.name;
        EXPECT_EQ(sample->getStorage(), e.storage) << e.name;
        EXPECT_EQ(sample->sampleRate, e.frames != 0 ? 22050u : 0u) << e.name;
    }
}

// The first zone has a readable reference, so the test shows that one undecodable reference is
// enough to withdraw the whole program and not just its own zone.
TEST_F(UsfImportNkiTest, UndecodableReferenceLeavesNoProgram)
{
    std::string zones = "<Zones>" + nkiZone(0, "", "a.wav") + nkiZone(0, "", "x9Zq3Kp0", "file_ex") + "</Zones>";
    auto path = packProgram("locked.nki", 2, kNkiOneGroup + zones);
    UsfBank bank;
    EXPECT_EQ(load(path, bank), kUsfEncrypted);
    EXPECT_EQ(bank.getProgramCount(), 0);
    UsfBank wrapped;
    // The wrapper passes this result on and does not turn it into kUsfNothingToImport, although
    // the bank is empty as well.
    EXPECT_EQ(importer.UsfLoadProgram(0, &wrapped), kUsfEncrypted);
    EXPECT_EQ(wrapped.getProgramCount(), 0);
}

TEST_F(UsfImportNkiTest, ReferencesOutsideTheRootOrToDevicesAreMissing)
{
    makeFolder("inst");
    // Opening a pipe for reading waits until something writes to it, so an importer that tried
    // would hang this test. The kind of file has to be checked before it is opened.
    ASSERT_EQ(mkfifo((folder + "/inst/Pipe.wav").c_str(), 0600), 0);
    // A complete sample that could be read, so the last row fails because of its reference and not
    // because the file is absent.
    write("inst/Real.wav", nkiWave());
    struct Case
    {
        const char* kind;
        std::string value;
        const char* name;
    } cases[] = {
        {"file", "/etc/hosts", "hosts"},
        {"file_ex", "@bbbbbbbbbbbbbbbbbbbbd003etcf123456hosts", "hosts"},
        {"file_ex", "d002..d002..d002..d003etcf123456passwd", "passwd"},
        {"file", ":Pipe.wav", "Pipe"},
        {"file", "/dev/null", "null"},
        {"file_ex", "f123456Pipe.wav", "Pipe"},
        // A zero byte cuts nothing short: the reference is refused whole.
        {"file", std::string(":Real.wav\0/../../x", 18), "Real"},
    };
    int32_t n = 0;
    for (const auto& c : cases) {
        // With header reading switched on, a channel count of 0 below means that no header was
        // taken from the target.
        importer.setSampleHeaders();
        UsfBank bank;
        std::string zones = "<Zones>" + nkiZone(0, "", c.value, c.kind) + "</Zones>";
        auto path = packProgram("inst/refs" + std::to_string(n++) + ".nki", 2, kNkiOneGroup + zones);
        ASSERT_EQ(load(path, bank), kUsfMissingSamples) << c.value;
        UsfSamp* sample = bank.nextSample(nullptr);
        ASSERT_NE(sample, nullptr) << c.value;
        EXPECT_STREQ(sample->getName(), c.name);
        EXPECT_EQ(sample->channels, 0) << c.value;
        // The refused folder is not kept: the sample is filed under the instrument's own folder
        // instead.
        EXPECT_EQ(std::string(sample->getParent()->getName()), folder + "/inst/") << c.value;
    }

    // An instrument so deep that its folder does not fit a reference: the
    // sample beside it is not looked up.
    std::string deep = "inst";
    // Four levels of 110 letters make a path of well over 440 characters, while each single name
    // stays within what common file systems allow.
    for (int i = 0; i < 4; ++i) {
        deep += "/" + std::string(110, char('a' + i));
        makeFolder(deep);
    }
    // The sample exists and is valid, so channels of 0 can only come from the lookup being left
    // out.
    write(deep + "/Deep.wav", nkiWave());
    UsfBank bank;
    std::string zones = "<Zones>" + nkiZone(0, "", "f123456Deep.wav", "file_ex") + "</Zones>";
    ASSERT_EQ(load(packProgram(deep + "/deep.nki", 2, kNkiOneGroup + zones), bank), kUsfMissingSamples);
    ASSERT_NE(bank.nextSample(nullptr), nullptr);
    EXPECT_EQ(bank.nextSample(nullptr)->channels, 0);
    EXPECT_TRUE(importer.isReferenceUnusable());
}

TEST_F(UsfImportNkiTest, DevicesInsideTheRootAreNeverOpened)
{
    // With the whole system as the root, a device is still not a sample.
    importer.getImportRoot().setSystem("", {"/"});
    importer.setSampleHeaders();
    // This device never ends, so reading it as a sample file could go on without limit.
    std::string zones = "<Zones>" + nkiZone(0, "", "/dev/zero") + "</Zones>";
    UsfBank bank;
    ASSERT_EQ(load(packProgram("dev.nki", 2, kNkiOneGroup + zones), bank), kUsfMissingSamples);
    UsfSamp* sample = bank.nextSample(nullptr);
    ASSERT_NE(sample, nullptr);
    // Here the folder lies inside the root, so it is kept as the reference gives it, and the
    // refusal concerns the device alone.
    EXPECT_STREQ(sample->getParent()->getName(), "/dev/");
    EXPECT_EQ(sample->channels, 0);
}

TEST_F(UsfImportNkiTest, ManyGroupsAreAppendedInLinearWork)
{
    // A few kilobytes packed; appending each group once walked all before it.
    constexpr int32_t count = 64000;
    std::string groups = "<Groups>";
    for (int32_t i = 0; i < count; ++i)
        groups += "<K2_Group index=\"" + std::to_string(i) + "\"/>";
    // Only the last group, number 63999, has a zone. The others are all created first and dropped
    // later as empty.
    groups += "</Groups><Zones>" + nkiZone(count - 1, "", "a.wav") + "</Zones>";
    const std::string path = packProgram("groups.nki", 2, groups);
    // The counter is shared by all nodes and keeps running, so only the difference across the load
    // says anything.
    const uint64_t before = UsfNode::tailSearchSteps();
    UsfBank bank;
    load(path, bank);
    ASSERT_EQ(bank.getProgramCount(), 1);
    // Walking past all earlier groups for every append would take about 64000 * 64000 / 2, some 2
    // billion steps; the limit allows one step for each group.
    EXPECT_LE(UsfNode::tailSearchSteps() - before, uint64_t(count));
}

TEST_F(UsfImportNkiTest, DocumentsInflatingPastTheLimitAreReadErrors)
{
    EXPECT_EQ(importer.getInflateLimit(), UsfImportAdv::kMaxInflated);
    // A program, then spaces: a few kilobytes packed, megabytes inflated.
    constexpr int64_t limit = 1 << 20;
    // The first row leaves 4096 bytes below the limit for the document itself, which is far
    // shorter than that. In the other two the padding alone is over the limit.
    const struct
    {
        int64_t padding;
        bool fits;
    } rows[] = { { limit - 4096, true }, { limit + 1, false }, { 2 * limit, false } };
    for (const auto& r : rows) {
        const std::string body = kNkiOneGroup + "<Zones>" + nkiZone(0, "", "a.wav") + "</Zones>"
            + std::string(size_t(r.padding), ' ');
        const std::string path = packProgram("padded" + std::to_string(r.padding) + ".nki", 2, body);
        // Shows that the size on disk gives no hint of the inflated size, so the limit must be
        // applied while inflating.
        EXPECT_LT(fileSize(path), 8192) << r.padding;
        // The limit stays with the importer from one row to the next, so it is set again before
        // every open.
        importer.setInflateLimit(limit);
        if (!r.fits) {
            EXPECT_EQ(importer.UsfOpenFile(path.c_str()), kUsfReadError) << r.padding;
            EXPECT_EQ(importer.UsfGetProgramCount(), 0) << r.padding;
            // Opened under a larger limit, the load still meets the smaller one.
            importer.setInflateLimit(4 * limit);
            // The limit of 4 MiB lets even the longest row open. Lowering it afterwards proves
            // that the load inflates the document again and applies the limit of that moment.
            ASSERT_EQ(importer.OpenFile(path.c_str()), kUsfOk) << r.padding;
            importer.setInflateLimit(limit);
        } else {
            ASSERT_EQ(importer.UsfOpenFile(path.c_str()), kUsfOk) << r.padding;
        }
        UsfBank bank;
        const int32_t loaded = importer.LoadProgram(0, &bank);
        if (r.fits) {
            // The sample a.wav does not exist, so the result need not be kUsfOk; failures are
            // negative.
            EXPECT_GE(loaded, 0) << r.padding;
            EXPECT_EQ(bank.getProgramCount(), 1) << r.padding;
        } else {
            EXPECT_EQ(loaded, kUsfReadError) << r.padding;
            EXPECT_EQ(bank.getProgramCount(), 0) << r.padding;
        }
    }
    // A missing file after a cut document is no read error.
    EXPECT_EQ(importer.UsfOpenFile((folder + "/none.nki").c_str()), kUsfCannotOpen);
}

TEST_F(UsfImportNkiTest, UsfdumpPrintsEveryProgram)
{
    std::string programs = nkiProgram("One", 0, kNkiOneGroup + "<Zones>" + nkiZone(0, "", "a.wav") + "</Zones>") +
                           nkiProgram("Two", 1, kNkiOneGroup + "<Zones>" + nkiZone(0, "", "b.wav") + "</Zones>");
    auto path = pack("dump.nki", 2, nkiContainer(programs));
    // The maker builds an importer with its own data source, as SetUp does. The local name hides
    // the fixture's importer, which takes no part in this test.
    UsfDumpMaker makers[] = {[]() -> UsfImport* {
        auto* importer = new UsfImportNki;
        auto* source = new UsfDataFile;
        source->markOwned();
        importer->setData(source);
        return importer;
    }};
    std::string out;
    // As with LoadProgram, -1 stands for all programs.
    EXPECT_EQ(usfDumpFile(makers, 1, path.c_str(), -1, out), 0);
    EXPECT_NE(out.find("Kontakt 2 (format 15, version 2000)"), std::string::npos) << out;
    EXPECT_NE(out.find("Program 0 \"One\""), std::string::npos) << out;
    EXPECT_NE(out.find("Program 1 \"Two\""), std::string::npos) << out;
}

} // namespace

namespace {

TEST_F(UsfImportNkiTest, RelativeInstrumentPathsResolveFromTheWorkingFolder)
{
    makeFolder("Sub");
    write("Sub/Hat.wav", nkiWave());
    packProgram("rel.nki", 2, kNkiOneGroup + "<Zones>" + nkiZone(0, "", ":Sub:Hat.wav") + "</Zones>");
    char here[4096];
    // The working folder belongs to the whole process and not to this test, so it is remembered
    // here and restored below.
    ASSERT_NE(::getcwd(here, sizeof here), nullptr);
    ASSERT_EQ(::chdir(folder.c_str()), 0);
    UsfBank bank;
    // Both results are stored and judged only after the second chdir. An ASSERT in between would
    // leave the test with the process still in a folder that TearDown removes.
    int32_t opened = importer.UsfOpenFile("rel.nki");
    int32_t loaded = opened == kUsfOk ? importer.LoadProgram(0, &bank) : opened;
    ASSERT_EQ(::chdir(here), 0);
    // The sample was written, so this is a full success. The parent below must be an absolute path
    // although the instrument was opened by a relative one.
    ASSERT_EQ(loaded, kUsfOk);
    UsfSamp* sample = bank.nextSample(nullptr);
    ASSERT_NE(sample, nullptr);
    EXPECT_EQ(std::string(sample->getParent()->getName()), folder + "/Sub/");
}

// Needs no fixture, because no folder is created: the answers have to come from the text of the
// paths.
TEST(UsfImportRootPaths, NormaliseAndContainment)
{
    // A normal path starts with a slash, has no empty, "." or ".." parts and keeps a slash at its
    // end. Climbing above the top, a relative path, an empty one or one with a zero byte inside is
    // refused, and the output is then empty.
    struct Case
    {
        std::string path;
        bool ok;
        const char* normal;
    } cases[] = {
        {"/a/b/../c/./d/", true, "/a/c/d/"}, {"//a///b", true, "/a/b"}, {"/a/..", true, "/"},
        {"/..", false, ""},                  {"a/b", false, ""},       {"", false, ""},
        {std::string("/a\0/b", 5), false, ""},
    };
    for (const auto& c : cases) {
        std::string out;
        EXPECT_EQ(UsfImportRoot::normalise(c.path, out), c.ok) << c.path;
        EXPECT_EQ(out, c.normal) << c.path;
    }
    EXPECT_TRUE(UsfImportRoot::isWithin("/home/u", "/home/u/"));
    EXPECT_TRUE(UsfImportRoot::isWithin("/home/u/x", "/home/u"));
    // A common beginning is not enough: "/home/user" starts with "/home/u", but the match has to
    // end at a slash or at the end of the path.
    EXPECT_FALSE(UsfImportRoot::isWithin("/home/user", "/home/u"));
    EXPECT_TRUE(UsfImportRoot::isWithin("/etc", "/"));

    UsfImportRoot root;
    root.setSystem("/home/u", {"/", "/media/disk", "/media/disk/inner"});
    root.findFor("/home/u/lib/x.nki");
    EXPECT_EQ(root.getRoot(), "/home/u");
    std::string out;
    // The folder is brought to normal form before it is compared with the root, so ".." is allowed
    // as long as the result stays inside, and a slash is added at the end.
    EXPECT_TRUE(root.acceptFolder("/home/u/lib/../Samples", out));
    EXPECT_EQ(out, "/home/u/Samples/");
    EXPECT_FALSE(root.acceptFolder("/home/u/../v/", out));
    EXPECT_FALSE(root.acceptFolder("C:/Samples/", out));
    // Outside the home folder: the deepest volume holding the instrument.
    root.findFor("/media/disk/inner/lib/x.nki");
    EXPECT_EQ(root.getRoot(), "/media/disk/inner");
    // The first part must be the name of the chosen root, here "inner". "disk" is a known volume
    // too, but not the one that holds this instrument.
    EXPECT_FALSE(root.resolveVolumePath("disk:Samples:", out));
    EXPECT_TRUE(root.resolveVolumePath("inner:Samples:Strings", out));
    EXPECT_EQ(out, "/media/disk/inner/Samples/Strings/");
    // Unlike acceptFolder, which resolves "..", a volume path containing it is refused.
    EXPECT_FALSE(root.resolveVolumePath("inner:..:Samples", out));
}

} // namespace

namespace {

// The end is start + length - 1, so 10 and 5 give 14. For two values of 2000000000 the sum passes
// the largest int32_t and the end stops at 2147483647. A negative start or length gives 0 and 0.
TEST_F(UsfImportNkiTest, LoopEndsStayInRangeAndBackwardLoopsAreNone)
{
    struct Case
    {
        const char* start;
        const char* length;
        int32_t loopStart;
        int32_t loopEnd;
    } cases[] = {
        {"10", "5", 10, 14},
        {"2000000000", "2000000000", 2000000000, 2147483647},
        {"10", "-5", 0, 0},
        {"-10", "5", 0, 0},
    };
    int32_t n = 0;
    for (const auto& c : cases) {
        std::string loops = "<Loops><Loop>" + nkiV("mode", "until_end") + nkiV("loopStart", c.start) +
                            nkiV("loopLength", c.length) + "</Loop></Loops>";
        UsfBank bank;
        auto path = packProgram("loop" + std::to_string(n++) + ".nki", 2,
                                kNkiOneGroup + "<Zones>" + nkiZone(0, "", "a.wav", "file", loops) + "</Zones>");
        ASSERT_EQ(load(path, bank), kUsfMissingSamples);
        UsfVoice* voice = static_cast<UsfProg*>(bank.getProgram(0)->getChild(0)->getChild(0))->getVoice();
        // The mode alone decides the type, so it is forward even in the rows whose range comes out
        // as 0.
        EXPECT_EQ(voice->getLoopType(-1), kUsfLoopForward) << c.start << " " << c.length;
        EXPECT_EQ(voice->getLoopStart(-1), c.loopStart) << c.start << " " << c.length;
        EXPECT_EQ(voice->getLoopEnd(-1), c.loopEnd) << c.start << " " << c.length;
    }
}

} // namespace


TEST_F(UsfImportNkiTest, FactorySniffsBothPackedLayoutsAndOpens)
{
    for (int32_t version : {1, 2}) {
        // Enough distinct zones that the packed file has the 200 bytes the sniffer needs.
        std::string zones;
        // A fixed seed gives the same file names on every run. The unsigned multiplication wraps
        // around by definition, and the scattered numbers keep zlib from shrinking the zones too
        // far.
        uint32_t seed = 12345;
        for (int32_t z = 0; z < 24; ++z) {
            seed = seed * 1103515245u + 12345u;
            // The zones name group 0 though the document has no groups; that is enough here,
            // because the file is opened but no program is loaded.
            zones += nkiZone(0, "", "keys" + std::to_string(seed % 100000) + ".wav");
        }
        // Kontakt 1 documents are one program, Kontakt 2 ones a container.
        std::string xml = version == 1 ? nkiProgram("Keys", 0, zones, "NiSS_Program")
                                       : nkiContainer(nkiProgram("Keys", 0, zones));
        // Checks the size before the sniffer is asked, so a document that packs too small is
        // reported as such and not as a format that was not recognised.
        ASSERT_GE(nkiPack(version, xml).size(), 200u);
        std::string path = pack("factory" + std::to_string(version) + ".nki", version, xml);
        int32_t type = 0;
        auto opened = usfLibCheckOpen(path, type);
        // The same format number that the dump prints, and it does not depend on the version.
        EXPECT_EQ(type, 15) << version;
        ASSERT_NE(opened, nullptr) << version;
        EXPECT_EQ(opened->UsfGetProgramCount(), 1) << version;
    }
}
