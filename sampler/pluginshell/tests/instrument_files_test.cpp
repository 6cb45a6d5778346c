/*
 * Checks that what the sampler writes to bank files, program files, globals records and host state
 * reads back as the same instrument, and that damaged data is refused. Most tests follow one path:
 * fill a few program slots, write them to a file or memory stream, perhaps overwrite bytes at
 * known offsets, read the result back and compare bytes or getters. The fixture gives each test a
 * newly opened sampler, and the small helpers patch records in big-endian order. Offsets depend on
 * the container: a bank file has 160 bytes in front of its bank chunk, a program file 60 in front
 * of its program chunk, while chunks handed over by a host start at 0. Later tests add the drum
 * kits record, which sits behind the programs in the bank chunk, and the program changes that use
 * it.
 */
#include "platform/sys/tests/childwait.h"
#include "platform/vst2/vst2.h"
#include "plugin_test_support.h"

#include "sampler/engine/vstsamplerchannel.h"
#include "sampler/engine/vstsamplervoices.h"
#include "sampler/files/tests/audio_testsupport.h"
#include "sampler/files/tests/files_testsupport.h"
#include "sampler/files/vstfilestream.h"
#include "sampler/files/vstmemorystream.h"
#include "sampler/pluginbase/vsmidievent.h"
#include "sampler/model/vstsample.h"
#include "sampler/model/vstsamplerpatch.h"
#include "sampler/model/vstsamplespool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

namespace plugintest {

namespace {

using Bytes = std::vector<uint8_t>;

// A file that cannot be opened gives an empty vector and not an error, so callers compare sizes or
// contents before they index into the result.
Bytes filesRead(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Replaces the whole file, since trunc drops any earlier contents. The stream closes when the
// function returns, so a load called next sees all the bytes.
void filesWrite(const std::string& path, const Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Reads the most significant byte first: 00 00 0F 50 gives 3920. The upper bytes are widened to
// unsigned before the shift so that a top byte of 0x80 or more does not shift into a sign bit. The
// caller guarantees that at + 3 lies inside the vector.
int32_t filesGet32(const Bytes& b, size_t at)
{
    return int32_t(uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3]);
}

// Overwrites four bytes in place, most significant first, and never grows the vector. Negative
// values are passed as their unsigned pattern: uint32_t(-1) stores FF FF FF FF, which filesGet32
// reads back as -1.
void filesPut32(Bytes& b, size_t at, uint32_t v)
{
    b[at] = uint8_t(v >> 24);
    b[at + 1] = uint8_t(v >> 16);
    b[at + 2] = uint8_t(v >> 8);
    b[at + 3] = uint8_t(v);
}

// Stores the bit pattern of the double, high word first: 0.5 is 0x3FE0000000000000 and becomes 3F
// E0 followed by six zero bytes. The memcpy takes the bits without breaking the aliasing rules,
// and splitting a 64-bit integer by shifts gives the same bytes on a machine of either byte order.
void filesPut64(Bytes& b, size_t at, double d)
{
    uint64_t v = 0;
    std::memcpy(&v, &d, 8);
    filesPut32(b, at, uint32_t(v >> 32));
    filesPut32(b, at + 4, uint32_t(v));
}

void filesPutFloat(Bytes& b, size_t at, float f)
{
    uint32_t v = 0;
    std::memcpy(&v, &f, 4);
    filesPut32(b, at, v);
}

// An opened instrument without a host, in a fresh home.
class FilesFixture : public ::testing::Test
{
protected:
    // The last constructor argument, 3920, turns up again at byte 24 of a saved program file,
    // where a test below expects it.
    void SetUp() override
    {
        sampler = std::make_unique<VstSampler>(nullptr, 1, 3920);
        sampler->open();
    }
    void TearDown() override { sampler.reset(); }

    std::string path(const char* name) const { return bundle.home.path() + "/" + name; }

    // Adds a zone spanning three keys, so key 36 covers 36 to 38; callers keep key + 2 within the
    // MIDI range. The path under /lib is only a name stored in the zone, and no file is made for
    // it. The position is taken before addSample, so it equals the number of zones already there:
    // 0 for the first, 1 for the second.
    VstSample* addZone(VstSamplerPatch* program, int32_t key, const char* name)
    {
        VstSample* zone = sampler->getSamplePool()->newSample(program);
        zone->setKeyRange(key, key + 2);
        zone->setName(name);
        VstPath file((std::string("/lib/") + name + ".wav").c_str());
        zone->setSamplePath(&file);
        zone->position = program->getSampleCount();
        program->addSample(zone);
        return zone;
    }

    // Writes the entire bank as a host would receive it, without the 160 bytes of the file's
    // container. A null program list means all 128 slots. The size is taken before rewinding, and
    // the rewind is needed because the stream stands at its end after writing. EXPECT is used
    // because gtest's ASSERT macros cannot return from a function that yields a value.
    Bytes bankChunk()
    {
        VstMemoryStream s;
        s.setBigEndian(true);
        EXPECT_TRUE(sampler->writeBankChunk(s, nullptr));
        Bytes out(size_t(s.getSize()));
        s.rewind();
        s.read(out.data(), int64_t(out.size()));
        return out;
    }

    // Gives the globals record alone, tag included, so offsets into it count from 0. The same
    // record starts 1024 bytes into a bank chunk and 1184 bytes into a bank file.
    Bytes globalsChunk()
    {
        VstMemoryStream s;
        s.setBigEndian(true);
        EXPECT_TRUE(sampler->writeGlobals(s));
        Bytes out(size_t(s.getSize()));
        s.rewind();
        s.read(out.data(), int64_t(out.size()));
        return out;
    }

    // The stream is built over the bytes of b and has to be set to big-endian like the writing
    // one, or the tag, size and version would be read the wrong way round. The answer is the
    // reader's own, so refusals can be tested as well.
    bool readGlobals(const Bytes& b)
    {
        VstMemoryStream s(static_cast<const void*>(b.data()), int64_t(b.size()));
        s.setBigEndian(true);
        return sampler->readGlobals(s, false);
    }

    // Declared before the sampler so that it outlives it: members are destroyed in reverse order,
    // and the sampler works in the home this sets up.
    Bundle bundle;
    std::unique_ptr<VstSampler> sampler;
};

// The first differing byte, or -1.
long filesFirstDifference(const Bytes& a, const Bytes& b)
{
    // Compares only the common length. When one vector is the beginning of the other, the length
    // of the shorter is returned: {1, 2} against {1, 2, 3} gives 2. Two equal vectors, empty ones
    // included, give -1.
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i)
        if (a[i] != b[i])
            return long(i);
    return a.size() == b.size() ? -1 : long(std::min(a.size(), b.size()));
}

} // namespace

// Compares the writer with a second implementation of the format, a Python script, so a mistake
// that writer and reader share would still show. The values that depend on the instrument's setup
// (output counts, zone count and cache size) are asked of the sampler and passed to the script.
TEST_F(FilesFixture, AFreshInstrumentsBankFileEqualsTheIndependentlyPackedOne)
{
    const std::string mine = path("fresh.fxb");
    ASSERT_TRUE(sampler->saveBankFile(VstPath(mine.c_str()), nullptr));
    const std::string script = std::string(BRISEL_SOURCE_DIR) + "/sampler/pluginshell/tests/fresh_bank_golden.py";
    const std::string golden = path("golden.fxb");
    char command[2048];
    std::snprintf(command, sizeof command, "python3 '%s' '%s' %d %d %d %d %d", script.c_str(), golden.c_str(),
        int(sampler->getOutputCount(1)), int(sampler->getOutputCount(2)), int(sampler->getOutputCount(6)),
        int(sampler->getSamplePool()->getZoneCount()), int(sampler->getSamplePool()->getCacheSizeMb()));
    // A machine where the script cannot run skips the test instead of failing it, since the exit
    // status says nothing about the bank writer.
    if (childwait::shell(command) != 0)
        GTEST_SKIP() << command << "python3 could not write the golden file";
    const Bytes a = filesRead(mine);
    const Bytes b = filesRead(golden);
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i)
        ASSERT_EQ(a[i], b[i]) << "first difference at byte " << i;
    // Saving to fresh.fxb does not rename the bank; the next test shows that loading a file does.
    EXPECT_STREQ(sampler->getBankName(), "Brisel");
}

// The first save comes from an instrument that never loaded a file, the second from one that has
// just loaded bank.fxb. Loading sets the bank name and records the place of the file, so exactly
// these two areas of the globals may differ, and all other bytes must match.
TEST_F(FilesFixture, ABankWrittenReadAndWrittenAgainDiffersOnlyInItsNameAndPath)
{
    addZone(sampler->getProgramSlot(0), 36, "kick");
    addZone(sampler->getProgramSlot(2), 40, "snare");
    sampler->getProgramSlot(2)->setName("Drums");
    sampler->setChannelProgram(3, 2, false, false);
    const std::string file = path("bank.fxb");
    const VstPath where(file.c_str());
    ASSERT_TRUE(sampler->saveBankFile(where, nullptr));
    const Bytes first = filesRead(file);
    ASSERT_TRUE(sampler->loadBankFile(where, nullptr));
    EXPECT_STREQ(sampler->getBankName(), "bank");
    EXPECT_EQ(sampler->getChannelProgram(3), 2);
    char name[64];
    sampler->getProgramSlot(2)->getName(name);
    EXPECT_STREQ(name, "Drums");
    EXPECT_EQ(sampler->getProgramSlot(2)->getSampleCount(), 1);
    ASSERT_TRUE(sampler->saveBankFile(where, nullptr));
    const Bytes second = filesRead(file);

    // The globals start at 160 + 1024; the name at 604 in them, the trailer at 824.
    const size_t globals = 160 + 1024;
    // The sizes have to agree before the loop, because it indexes both vectors with the same i.
    // The name field covers file offsets 1788 to 1835 (1184 + 604, 48 bytes), and the trailer runs
    // from 2008 to the end of the 32768 bytes of globals.
    ASSERT_EQ(first.size(), second.size());
    for (size_t i = 0; i < first.size(); ++i) {
        const bool name = i >= globals + 604 && i < globals + 652;
        const bool trailer = i >= globals + 824 && i < globals + 32768;
        if (!name && !trailer) {
            ASSERT_EQ(first[i], second[i]) << "byte " << i;
        }
    }
    // The tag is there only after a load, which shows that the path record is written once the
    // bank has a place and not by the first save.
    EXPECT_EQ(std::memcmp(&second[globals + 824], "Brrp", 4), 0);
    EXPECT_NE(std::memcmp(&first[globals + 824], "Brrp", 4), 0);

    // From here on the name and path no longer change, so another round through the same file must
    // give the second version back byte for byte.
    ASSERT_TRUE(sampler->loadBankFile(where, nullptr));
    ASSERT_TRUE(sampler->saveBankFile(where, nullptr));
    EXPECT_EQ(filesRead(file), second);
    // Read where the system caches it, as an installed bank is: the same.
    ASSERT_TRUE(sampler->loadBankFile(where, nullptr, true));
    ASSERT_TRUE(sampler->saveBankFile(where, nullptr));
    EXPECT_EQ(filesRead(file), second);
}

// Pins the 60-byte container of a program file and then copies the program through the file into
// another slot. Saving that copy must reproduce the file exactly, so nothing in it may depend on
// the slot number.
TEST_F(FilesFixture, AProgramFileSavedLoadedAndSavedAgainIsIdentical)
{
    VstSamplerPatch* program = sampler->getProgramSlot(5);
    program->setName("A name longer than the twenty-seven characters");
    // Changes a parameter of the zone, so the comparison after loading covers a value that was set
    // on purpose.
    addZone(program, 60, "ramp")->setParameter(0, 0.25f);
    const std::string file = path("one.fxp");
    const VstPath where(file.c_str());
    ASSERT_TRUE(sampler->saveProgramFile(where, program));
    const Bytes first = filesRead(file);
    ASSERT_GT(first.size(), 60u);
    EXPECT_EQ(std::memcmp(first.data(), "CcnK", 4), 0);
    // Both size fields count only what follows them: the one at 4 leaves out the first 8 bytes,
    // the one at 56 leaves out the whole 60-byte header.
    EXPECT_EQ(filesGet32(first, 4), int32_t(first.size() - 8));
    EXPECT_EQ(std::memcmp(&first[8], "FPCh", 4), 0);
    EXPECT_EQ(filesGet32(first, 20), VstSampler::kVendorVersion);
    EXPECT_EQ(filesGet32(first, 24), 3920);
    // The name field runs from 28 to 55, which is 27 characters and a closing zero. The longer
    // name is therefore cut after "twen", and building the string from the pointer relies on that
    // zero.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&first[28])), "A name longer than the twen");
    EXPECT_EQ(filesGet32(first, 56), int32_t(first.size() - 60));

    VstSamplerPatch* other = sampler->getProgramSlot(9);
    ASSERT_TRUE(sampler->loadProgramFile(where, other, false));
    EXPECT_EQ(other->getSampleCount(), 1);
    EXPECT_FLOAT_EQ(other->getSample(0)->getParameter(0), program->getSample(0)->getParameter(0));
    EXPECT_STREQ(sampler->getCurrentFilePath().getCString(), file.c_str());
    ASSERT_TRUE(sampler->saveProgramFile(where, other));
    EXPECT_EQ(filesRead(file), first);

    // Into a filled program as a child: appended as its last folder.
    ASSERT_TRUE(sampler->loadProgramFile(where, other, true));
    EXPECT_EQ(other->getSampleCount(), 1);
    ASSERT_EQ(other->getChildCount(), 1);
    EXPECT_EQ(other->getChild(0)->getSampleCount(), 1);
}

// Builds a file that is nothing but a header: 60 bytes, the size at 4 being 60 - 8 = 52 and the
// chunk size at 56 left at zero by the fill. Such a file counts as loaded, but the program keeps
// its zone instead of being cleared.
TEST_F(FilesFixture, AProgramFileWithAnEmptyChunkLoadsWithoutTouchingTheProgram)
{
    VstSamplerPatch* program = sampler->getProgramSlot(1);
    addZone(program, 60, "kept");
    const std::string file = path("empty.fxp");
    Bytes b(60, 0);
    std::memcpy(&b[0], "CcnK", 4);
    filesPut32(b, 4, 52);
    std::memcpy(&b[8], "FPCh", 4);
    std::memcpy(&b[16], "VsSr", 4);
    filesWrite(file, b);
    EXPECT_TRUE(sampler->loadProgramFile(VstPath(file.c_str()), program, false));
    EXPECT_EQ(program->getSampleCount(), 1);
}

// Each case damages one field of a good bank and tries it as a file, as a file read through the
// cache and, where possible, as a host chunk. Every attempt must be refused before any part of the
// instrument changes, which is why the whole bank is written out and compared after each one.
TEST_F(FilesFixture, RefusedBanksAnswerFalseAndLeaveTheInstrumentUnchanged)
{
    addZone(sampler->getProgramSlot(0), 36, "kick");
    const std::string file = path("good.fxb");
    ASSERT_TRUE(sampler->saveBankFile(VstPath(file.c_str()), nullptr));
    const Bytes good = filesRead(file);
    // Done after the save, so the live instrument differs from the file. A load that took over the
    // channel assignments before refusing would undo this and show up in the comparison with
    // before.
    sampler->setChannelProgram(2, 7, false, false);
    const Bytes before = bankChunk();
    // Shows first that writing has no effect on the bytes written next; otherwise the comparisons
    // below could fail without any load being at fault.
    ASSERT_EQ(filesFirstDifference(bankChunk(), before), -1) << "writing twice";

    struct Case
    {
        const char* what;
        // Receives a fresh copy of the good file each time, so the faults do not add up. It may
        // also shorten the copy, as the last case does.
        std::function<void(Bytes&)> change;
    };
    const size_t bank = 160;
    const size_t globals = bank + 1024;
    const Case cases[] = {
        { "wrong container magic", [](Bytes& b) { b[0] = 'X'; } },
        { "wrong bank magic", [](Bytes& b) { std::memcpy(&b[8], "FPCh", 4); } },
        { "foreign plug-in id", [](Bytes& b) { std::memcpy(&b[16], "Bris", 4); } },
        { "negative program count in the container", [](Bytes& b) { filesPut32(b, 24, uint32_t(-1)); } },
        { "foreign bank tag", [=](Bytes& b) { std::memcpy(&b[bank], "VsSr", 4); } },
        { "old bank version", [=](Bytes& b) { filesPut32(b, bank + 8, 4104); } },
        { "negative program count in the chunk", [=](Bytes& b) { filesPut32(b, bank + 56, uint32_t(-3)); } },
        { "header length past the end", [=](Bytes& b) { filesPut32(b, bank + 16, 0x7FFFFFF0); } },
        { "foreign globals tag", [=](Bytes& b) { std::memcpy(&b[globals], "BrGX", 4); } },
        { "old globals version", [=](Bytes& b) { filesPut32(b, globals + 8, 4104); } },
        { "too many program slots", [=](Bytes& b) { filesPut32(b, globals + 12, 129); } },
        { "cut inside the header", [=](Bytes& b) { b.resize(bank + 40); } },
    };
    for (const Case& c : cases) {
        Bytes b = good;
        c.change(b);
        filesWrite(path("bad.fxb"), b);
        EXPECT_FALSE(sampler->loadBankFile(VstPath(path("bad.fxb").c_str()), nullptr)) << c.what;
        EXPECT_EQ(filesFirstDifference(bankChunk(), before), -1) << c.what;
        EXPECT_FALSE(sampler->loadBankFile(VstPath(path("bad.fxb").c_str()), nullptr, true)) << c.what;
        EXPECT_EQ(filesFirstDifference(bankChunk(), before), -1) << c.what;
        // The same chunk handed over by a host, when the fault is inside it.
        if (b.size() > bank && std::equal(b.begin(), b.begin() + bank, good.begin())) {
            // Reached only if the first 160 bytes are unchanged. Faults in the container, such as
            // the wrong magic at 0 or the count at 24, would leave a perfectly good chunk behind
            // it, which setChunk would rightly accept.
            Bytes chunk(b.begin() + bank, b.end());
            EXPECT_EQ(sampler->setChunk(chunk.data(), int32_t(chunk.size()), false), 0) << c.what;
            EXPECT_EQ(filesFirstDifference(bankChunk(), before), -1) << c.what << " through setChunk";
        }
    }
}

// A program chunk the patch reader refuses is no program loaded: the file
// load answers false and the host's chunk 0, and the instrument keeps the
// file path it had; a whole chunk still answers 1.
TEST_F(FilesFixture, RefusedProgramChunksAnswerFalseAndZero)
{
    VstSamplerPatch* program = sampler->getProgramSlot(3);
    addZone(program, 60, "kept");
    const std::string file = path("good.fxp");
    ASSERT_TRUE(sampler->saveProgramFile(VstPath(file.c_str()), program));
    const Bytes good = filesRead(file);
    // The program record starts right behind the 60-byte header; the tag check makes sure of it
    // before the cases use offsets relative to it.
    const size_t chunk = 60;
    ASSERT_EQ(std::memcmp(&good[chunk], "BrPa", 4), 0);
    struct Case
    {
        const char* what;
        std::function<void(Bytes&)> change;
    };
    const Case cases[] = {
        { "foreign patch tag", [=](Bytes& b) { std::memcpy(&b[chunk], "XrPa", 4); } },
        { "old patch version", [=](Bytes& b) { filesPut32(b, chunk + 8, 4104); } },
        { "patch size past the end", [=](Bytes& b) { filesPut32(b, chunk + 4, 0x7FFFFFF0); } },
        { "random bytes", [=](Bytes& b) {
              // Fills everything behind the header with a fixed pattern, so a failure can be
              // repeated. The first byte, at 60, becomes 60 * 151 + 7 = 9067, which is 107 modulo
              // 256 and not the 'B' of the tag.
              for (size_t i = chunk; i < b.size(); ++i)
                  b[i] = uint8_t(i * 151 + 7);
          } },
    };
    VstSamplerPatch* target = sampler->getProgramSlot(4);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes b = good;
        c.change(b);
        filesWrite(path("bad.fxp"), b);
        EXPECT_FALSE(sampler->loadProgramFile(VstPath(path("bad.fxp").c_str()), target, false));
        // Puts slot 4 on channel 0, which makes it the program a host's program chunk goes to. The
        // last lines of the test confirm this, as the good chunk lands in target.
        sampler->setChannelProgram(0, 4, false, false);
        const char* kept = sampler->getCurrentFilePath().getCString();
        // The path is copied into a string before setChunk, so the comparison does not depend on
        // what the earlier pointer refers to afterwards. A null path is treated as an empty one on
        // both sides.
        const std::string pathBefore = kept ? kept : "";
        Bytes body(b.begin() + chunk, b.end());
        EXPECT_EQ(sampler->setChunk(body.data(), int32_t(body.size()), true), 0);
        const char* now = sampler->getCurrentFilePath().getCString();
        EXPECT_EQ(now ? now : "", pathBefore);
    }
    Bytes body(good.begin() + chunk, good.end());
    EXPECT_EQ(sampler->setChunk(body.data(), int32_t(body.size()), true), 1);
    EXPECT_EQ(target->getSampleCount(), 1);
}

// A count that the bytes of its record cannot hold, and a zone of a
// program that cannot be read, refuse the bank whichever way it comes (its
// file, or a host's chunk) and say which record; a count in the file's or
// the chunk's header refuses it before anything changes.
TEST_F(FilesFixture, ACountItsRecordCannotHoldRefusesTheBankAndNamesTheRecord)
{
    VstSamplerPatch* first = sampler->getProgramSlot(0);
    addZone(first, 36, "kick");
    // A folder with a zone of its own puts a second patch record inside the first one, so the test
    // can damage a count one level deeper.
    VstSamplerPatch* folder = first->newFolder();
    ASSERT_NE(folder, nullptr);
    addZone(folder, 40, "snare");
    addZone(sampler->getProgramSlot(1), 50, "tom");
    const std::string file = path("good.fxb");
    ASSERT_TRUE(sampler->saveBankFile(VstPath(file.c_str()), nullptr));
    const Bytes good = filesRead(file);
    const size_t bank = 160;
    const size_t globals = bank + 1024;
    // Steps over the globals by their own size field, which leaves out the 8 bytes of tag and
    // size. With globals of 32768 bytes the first program starts at 160 + 1024 + 32768 = 33952.
    const size_t program = globals + 8 + size_t(filesGet32(good, globals + 4));
    ASSERT_EQ(std::memcmp(&good[program], "BrPa", 4), 0);
    const std::string text(good.begin(), good.end());
    // The search starts 4 bytes on to pass the outer tag and so finds the record of the folder
    // nested in program 1. The asserts that follow check that +16 holds the zone count and +20 the
    // folder count before these fields are overwritten.
    const size_t inner = text.find("BrPa", program + 4);
    ASSERT_NE(inner, std::string::npos);
    ASSERT_EQ(filesGet32(good, program + 16), 1);
    ASSERT_EQ(filesGet32(good, program + 20), 1);
    ASSERT_EQ(filesGet32(good, inner + 16), 1);
    // The bank to compare with is an empty one, so any program left behind by a refused load would
    // be visible in the bytes.
    sampler->clearProgramsFrom(0);
    const Bytes before = bankChunk();
    // The field unchanged tells the two kinds of refusal apart. Counts in the headers are checked
    // before reading begins and must leave the empty bank as it was. Counts inside a program are
    // met while programs are being read, so for those only the refusal and its text are checked.
    // The text numbers programs, folders and zones from 1.
    const struct
    {
        const char* what;
        size_t at;
        uint32_t count;
        std::string refusal;
        bool unchanged;
    } cases[] = {
        { "the programs of the file's record", 24, 0x7FFFFFFF,
          "its bank record counts 2147483647 programs, more than a bank holds (128)", true },
        { "the programs of the bank chunk", bank + 56, 0x7FFFFFFF,
          "its bank chunk counts 2147483647 programs, more than it holds", true },
        { "a program's zones", program + 16, 0x7FFFFFFF,
          "program 1 counts 2147483647 zones, more than its record holds", false },
        { "a program's folders", program + 20, 0x7FFFFFFF,
          "program 1 counts 2147483647 folders, more than its record holds", false },
        { "a folder's zones", inner + 16, 0x7FFFFFFF,
          "program 1, folder 1 counts 2147483647 zones, more than its record holds", false },
        { "one zone more than the program holds", program + 16, 2,
          "program 1 counts 2 zones, of which zone 2 cannot be read", false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes b = good;
        filesPut32(b, c.at, c.count);
        filesWrite(path("bad.fxb"), b);
        EXPECT_FALSE(sampler->loadBankFile(VstPath(path("bad.fxb").c_str()), nullptr));
        EXPECT_EQ(sampler->describeRefusal(), c.refusal);
        if (c.unchanged) {
            EXPECT_EQ(filesFirstDifference(bankChunk(), before), -1);
        }
        // An offset below 160 lies in the file's container, which a host's chunk does not have, so
        // that case goes through beginLoadBank instead.
        if (c.at >= bank) {
            Bytes chunk(b.begin() + long(bank), b.end());
            EXPECT_EQ(sampler->setChunk(chunk.data(), int32_t(chunk.size()), false), 0);
            EXPECT_EQ(sampler->describeRefusal(), c.refusal);
            if (c.unchanged) {
                EXPECT_EQ(filesFirstDifference(bankChunk(), before), -1) << "through setChunk";
            }
        } else {
            // A host asks before it hands the chunk over.
            VstPatchChunkInfo info {};
            info.pluginUniqueID = filesGet32(b, 16);
            info.numElements = int32_t(c.count);
            EXPECT_EQ(sampler->beginLoadBank(&info), -1);
            EXPECT_EQ(sampler->describeRefusal(), c.refusal);
        }
        // A refusal in the middle of reading may leave programs behind, so the slots are emptied
        // again before the next case.
        sampler->clearProgramsFrom(0);
    }
    // A good bank after them is taken, and nothing is said.
    EXPECT_TRUE(sampler->loadBankFile(VstPath(file.c_str()), nullptr));
    // A successful load also clears the text of the last refusal, so an old message cannot be
    // taken for a new one.
    EXPECT_EQ(sampler->describeRefusal(), "");
    EXPECT_EQ(sampler->getProgramSlot(0)->getChildCount(), 1);
    // A program chunk of a host names the program.
    Bytes programChunk(good.begin() + long(program), good.begin() + long(program) + 8
                                                          + filesGet32(good, program + 4));
    // Offset 16 is the same zone count as before, now counted from the start of the record. As the
    // program comes alone, the message says "the program" without a number.
    filesPut32(programChunk, 16, 0x7FFFFFFF);
    EXPECT_EQ(sampler->setChunk(programChunk.data(), int32_t(programChunk.size()), true), 0);
    EXPECT_EQ(sampler->describeRefusal(), "the program counts 2147483647 zones, more than its record holds");
}

// Checks banks with fewer and with more programs than the 128 slots: slots that a short bank does
// not fill are emptied, and programs beyond the last slot are read without being stored.
TEST_F(FilesFixture, BanksOf100And130Programs)
{
    for (int32_t i = 0; i < VstSampler::kProgramSlots; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "z%d", int(i));
        // The keys stay between 10 and 109, so with the two keys addZone puts on top the highest
        // is 111. Slot 127 gets 10 + 27 = 37.
        addZone(sampler->getProgramSlot(i), 10 + i % 100, name);
    }
    // The entries after the first 100 stay null, and the writer counts only those given, so the
    // chunk stores 100. The count is at 56 here and at 216 in a bank file.
    VstSamplerPatch* list[128] = {};
    for (int32_t i = 0; i < 100; ++i)
        list[i] = sampler->getProgramSlot(i);
    VstMemoryStream s;
    s.setBigEndian(true);
    ASSERT_TRUE(sampler->writeBankChunk(s, list));
    Bytes hundred(size_t(s.getSize()));
    s.rewind();
    s.read(hundred.data(), int64_t(hundred.size()));
    EXPECT_EQ(filesGet32(hundred, 56), 100);

    const Bytes all = bankChunk();
    ASSERT_EQ(filesGet32(all, 56), 128);

    ASSERT_EQ(sampler->setChunk(hundred.data(), int32_t(hundred.size()), false), 1);
    for (int32_t i = 0; i < 128; ++i) {
        char name[64];
        sampler->getProgramSlot(i)->getName(name);
        if (i < 100) {
            EXPECT_EQ(sampler->getProgramSlot(i)->getSampleCount(), 1) << i;
        } else {
            // All 128 slots held a zone before this chunk, so an empty slot with its default name
            // shows that it was cleared. Slot 100 is called "Program 101", since names count from
            // 1.
            EXPECT_EQ(sampler->getProgramSlot(i)->getSampleCount(), 0) << i;
            EXPECT_EQ(std::string(name), "Program " + std::to_string(i + 1));
        }
    }
    EXPECT_STREQ(sampler->getBankName(), "Brisel"); // no file named by the host

    // 130: two programs more behind the 128, read and dropped.
    Bytes more = all;
    // Walks over 127 program records, each 8 bytes longer than its size field says, starting
    // behind the 1024 bytes of bank header and the 32768 of globals. No drum kits are set here, so
    // the last record reaches to the end of the chunk.
    const size_t lastStart = [&] {
        size_t at = 1024 + 32768;
        for (int32_t i = 0; i < 127; ++i)
            at += 8 + size_t(filesGet32(all, at + 4));
        return at;
    }();
    const Bytes last(all.begin() + long(lastStart), all.end());
    more.insert(more.end(), last.begin(), last.end());
    more.insert(more.end(), last.begin(), last.end());
    // Both the program count and the size of the chunk have to grow with the two appended records,
    // or the extra bytes would not be read as programs.
    filesPut32(more, 56, 130);
    filesPut32(more, 4, uint32_t(more.size() - 8));
    // Emptied first, so the zones found afterwards can only have come from the chunk.
    sampler->clearProgramsFrom(0);
    ASSERT_EQ(sampler->setChunk(more.data(), int32_t(more.size()), false), 1);
    for (int32_t i = 0; i < 128; ++i)
        EXPECT_EQ(sampler->getProgramSlot(i)->getSampleCount(), 1) << i;
    EXPECT_EQ(filesFirstDifference(bankChunk(), all), -1);
}

// A bank moved with its samples finds them where its stored place says they
// are, in every program, also where programs share a sample; a sample missing
// at the new place keeps the path stored.
TEST_F(FilesFixture, ABankMovedWithItsSamplesFindsThemRelativeToItsStoredPlace)
{
    const std::string first = path("first");
    std::filesystem::create_directories(first + "/banks");
    std::filesystem::create_directories(first + "/sounds");
    const std::vector<unsigned char> frames(200, 0);
    for (const char* name : { "a", "b", "c", "gone" })
        filesWriteBytes(first + "/sounds/" + name + ".wav", audioWave(1, 1, 44100, 16, frames));
    const struct
    {
        int32_t slot;
        const char* sample;
    } zones[] = { { 0, "a" }, { 0, "b" }, { 1, "a" }, { 1, "c" }, { 5, "gone" }, { 5, "b" }, { 9, "a" } };
    // Replaces the /lib path from addZone with that of a file that exists. Sample a is used by
    // slots 0, 1 and 9 and b by 0 and 5, which covers sharing within the bank.
    for (const auto& z : zones) {
        VstSample* zone = addZone(sampler->getProgramSlot(z.slot), 40, z.sample);
        const VstPath at((first + "/sounds/" + z.sample + ".wav").c_str());
        zone->setSamplePath(&at);
    }
    // Saved, loaded and saved again: the bank then stores its place.
    const VstPath bank((first + "/banks/all.fxb").c_str());
    ASSERT_TRUE(sampler->saveBankFile(bank, nullptr));
    ASSERT_TRUE(sampler->loadBankFile(bank, nullptr));
    ASSERT_TRUE(sampler->saveBankFile(bank, nullptr));

    const std::string moved = path("moved");
    // Moving the whole folder keeps the way from banks to sounds the same while every absolute
    // path stored in the bank goes stale.
    std::filesystem::rename(first, moved);
    std::filesystem::remove(moved + "/sounds/gone.wav");
    ASSERT_TRUE(sampler->loadBankFile(VstPath((moved + "/banks/all.fxb").c_str()), nullptr));
    std::vector<std::string> found;
    for (int32_t slot : { 0, 1, 5, 9 }) {
        VstSamplerPatch* program = sampler->getProgramSlot(slot);
        for (int32_t i = 0; i < program->getSampleCount(); ++i)
            found.push_back(program->getSample(i)->getSamplePath()->getCString());
    }
    // The order follows slots 0, 1, 5 and 9 and the zones within each. Only the deleted gone.wav
    // keeps its path under the old folder; b.wav, next to it in slot 5, is still found at the new
    // place.
    const std::string now = moved + "/sounds/";
    EXPECT_EQ(found, (std::vector<std::string> { now + "a.wav", now + "b.wav", now + "a.wav", now + "c.wav",
                                                  first + "/sounds/gone.wav", now + "b.wav", now + "a.wav" }));
}

// With a target program the bank's programs become its child folders. The file holds 128 programs,
// but only the two with zones are added.
TEST_F(FilesFixture, ABankLoadedIntoAFolderAddsItsProgramsAndKeepsTheGlobals)
{
    addZone(sampler->getProgramSlot(0), 36, "a");
    addZone(sampler->getProgramSlot(1), 38, "b");
    const std::string file = path("into.fxb");
    ASSERT_TRUE(sampler->saveBankFile(VstPath(file.c_str()), nullptr));
    // Set after the save, so a load that took over the file's globals would not leave it standing.
    sampler->setParameter(0, 0.25f);
    VstSamplerPatch* folder = sampler->getProgramSlot(20);
    ASSERT_TRUE(sampler->loadBankFile(VstPath(file.c_str()), folder));
    EXPECT_EQ(folder->getChildCount(), 2);
    EXPECT_FLOAT_EQ(sampler->getParameter(0), 0.25f);
}

// Plants one value at a time in an otherwise fresh globals record. Every such record is accepted,
// and the bad value is corrected on its own instead of refusing the bank.
TEST_F(FilesFixture, GlobalsAreClampedToTheirRanges)
{
    const Bytes fresh = globalsChunk();
    ASSERT_EQ(fresh.size(), 32768u);
    struct Case
    {
        const char* what;
        std::function<void(Bytes&)> change;
        std::function<bool(const VstSampler&)> holds;
    };
    // The corrections differ from field to field. Buffer sizes are held to 16..512 and the master
    // volume to at most 1, but focus 20 becomes 0, output 19 becomes 1, and a sensitivity of NaN
    // or 2 becomes 0. Smoothing time 0 gives 0.05, while other values are held between 0.005 and
    // 0.2. The outputs are an array of 32-bit values from 208, so channel 3 is at 220.
    const Case cases[] = {
        { "focus 20", [](Bytes& b) { filesPut32(b, 272, 20); }, [](const VstSampler& s) { return s.getFocusChannel() == 0; } },
        { "focus 7", [](Bytes& b) { filesPut32(b, 272, 7); }, [](const VstSampler& s) { return s.getFocusChannel() == 7; } },
        { "output 19 of 18", [](Bytes& b) { filesPut32(b, 208 + 4 * 3, 19); },
            [](const VstSampler& s) { return s.getChannelOutput(3) == 1; } },
        { "master volume 3", [](Bytes& b) { filesPut64(b, 296, 3.0); },
            [](const VstSampler& s) { return s.getMasterVolume() == 1.0f; } },
        { "master volume 0.5", [](Bytes& b) { filesPut64(b, 296, 0.5); },
            [](const VstSampler& s) { return s.getMasterVolume() == 0.5f; } },
        { "master tune 0", [](Bytes& b) { filesPut64(b, 288, 0.0); }, [](const VstSampler& s) { return s.getGlobalTune() == 0.0; } },
        { "master tune 1", [](Bytes& b) { filesPut64(b, 288, 1.0); },
            [](const VstSampler& s) { return std::fabs(s.getGlobalTune() - 1.0 / 6.0) < 1e-12; } },
        { "smoothing 0", [](Bytes& b) { filesPutFloat(b, 324, 0.0f); },
            [](const VstSampler& s) { return s.getSmoothingTime() == 0.05f; } },
        { "smoothing 0.001", [](Bytes& b) { filesPutFloat(b, 324, 0.001f); },
            [](const VstSampler& s) { return s.getSmoothingTime() == 0.005f; } },
        { "smoothing 1", [](Bytes& b) { filesPutFloat(b, 324, 1.0f); },
            [](const VstSampler& s) { return s.getSmoothingTime() == 0.2f; } },
        { "buffer 4", [](Bytes& b) { filesPut32(b, 312, 4); }, [](const VstSampler& s) { return s.getVoiceBufferSize() == 16; } },
        { "buffer 1000", [](Bytes& b) { filesPut32(b, 312, 1000); },
            [](const VstSampler& s) { return s.getVoiceBufferSize() == 512; } },
        { "quality 0", [](Bytes& b) { filesPutFloat(b, 316, 0.0f); },
            [](const VstSampler& s) { return s.getRenderQuality() == 1.0f; } },
        { "sensitivity NaN", [](Bytes& b) { filesPutFloat(b, 600, std::nanf("")); },
            [](const VstSampler& s) { return s.getVolumeSensitivity() == 0.0f; } },
        { "sensitivity 2", [](Bytes& b) { filesPutFloat(b, 600, 2.0f); },
            [](const VstSampler& s) { return s.getVolumeSensitivity() == 0.0f; } },
        { "sensitivity 0.25", [](Bytes& b) { filesPutFloat(b, 600, 0.25f); },
            [](const VstSampler& s) { return s.getVolumeSensitivity() == 0.25f; } },
        { "value A in version 4112", [](Bytes& b) {
              // With this version the stored channel values are passed over, and the channel gets
              // 1.0 and 0.5. The next case plants the same 0.3 without changing the version, and
              // there it counts.
              filesPut32(b, 8, 4112);
              filesPutFloat(b, 16, 0.3f);
              filesPutFloat(b, 80, 0.9f);
          },
            [](const VstSampler& s) { return s.getChannelVolume(0) == 1.0f && s.getChannelValueB(0) == 0.5f; } },
        { "value A in version 4128", [](Bytes& b) { filesPutFloat(b, 16, 0.3f); },
            [](const VstSampler& s) { return s.getChannelVolume(0) == 0.3f; } },
        { "filler bytes", [](Bytes& b) { std::memset(&b[657], 0x5A, 167); },
            [](const VstSampler& s) { return s.getVoiceBufferSize() == 160; } },
        { "seventeen channel records", [](Bytes& b) { filesPut32(b, 328, 17); },
            [](const VstSampler& s) { return s.getChannelRecord(VstSampler::kRecordKeyHigh, 15) == 127; } },
    };
    for (const Case& c : cases) {
        Bytes b = fresh;
        c.change(b);
        // Starts each case from the engine's initial state, so no case rests on what the one
        // before it read.
        sampler->initEngine();
        EXPECT_TRUE(readGlobals(b)) << c.what;
        EXPECT_TRUE(c.holds(*sampler)) << c.what;
    }
    // Read back unchanged, the chunk writes the same bytes.
    sampler->initEngine();
    ASSERT_TRUE(readGlobals(fresh));
    EXPECT_EQ(globalsChunk(), fresh);
}

// Cancelling affects only the next load of the default bank: that one leaves the sample missing,
// and the one after searches again and finds it. The zone's stored path under /lib does not lead
// to the file, so only the search can supply the path expected at the end.
TEST_F(FilesFixture, TheDefaultBanksSampleSearchCanBeCancelledAndRunsAgainNextTime)
{
    addZone(sampler->getProgramSlot(0), 36, "kick");
    ASSERT_TRUE(sampler->saveDefaultBank());
    const std::string contents = bundle.bundle + "/Contents";
    mkdir((contents + "/Samples").c_str(), 0700);
    filesWriteBytes(contents + "/Samples/kick.wav", audioWave(1, 1, 44100, 16, std::vector<unsigned char>(400, 0)));
    // Links back up the tree are searched once.
    ASSERT_EQ(symlink(contents.c_str(), (contents + "/Samples/again").c_str()), 0);
    ASSERT_EQ(symlink(contents.c_str(), (contents + "/again").c_str()), 0);
    VstSamplesPool* pool = sampler->getSamplePool();

    sampler->cancelSampleSearch();
    ASSERT_TRUE(sampler->loadDefaultBank());
    EXPECT_TRUE(pool->getMissingSamplesFlag()) << "cancelled before it began";
    ASSERT_TRUE(sampler->loadDefaultBank());
    EXPECT_FALSE(pool->getMissingSamplesFlag());
    VstSample* zone = sampler->getProgramSlot(0)->getSample(0);
    ASSERT_NE(zone, nullptr);
    EXPECT_EQ(std::string(zone->getSamplePath()->getCString()), contents + "/Samples/kick.wav");
}

// Reading globals sets the pool's buffer size, with 64 kept, 4 raised to 16 and 1000 lowered to
// 512. Writing them takes the size from the pool and stores it twice, at 284 and at 312.
TEST_F(FilesFixture, TheVoiceBufferSizeIsThePoolsBothWays)
{
    VstSamplesPool* pool = sampler->getSamplePool();
    ASSERT_NE(pool, nullptr);
    EXPECT_EQ(pool->getVoiceBufferSize(), VstSamplesPool::kDefaultVoiceBufferSize);
    Bytes b = globalsChunk();
    for (const int32_t stored : { 64, 4, 1000 }) {
        filesPut32(b, 312, stored);
        ASSERT_TRUE(readGlobals(b)) << stored;
        EXPECT_EQ(pool->getVoiceBufferSize(), std::clamp(stored, 16, 512)) << stored;
    }
    pool->setVoiceBufferSize(300);
    const Bytes written = globalsChunk();
    EXPECT_EQ(filesGet32(written, 284), 300);
    EXPECT_EQ(filesGet32(written, 312), 300);
}

TEST_F(FilesFixture, RefusedGlobalsChangeNothing)
{
    const Bytes fresh = globalsChunk();
    // The pairs spoil the tag (the bytes spell "BrGX"), the version and the number of program
    // slots, the last with one too many and with a negative count.
    const struct
    {
        size_t at;
        uint32_t value;
    } cases[] = { { 0, 0x42724758 }, { 8, 4104 }, { 12, 129 }, { 12, uint32_t(-1) } };
    for (const auto& c : cases) {
        Bytes b = fresh;
        // A valid focus channel is planted in every record. If the reader applied fields before it
        // had checked the header, the focus would become 9 instead of staying 0.
        filesPut32(b, 272, 9);
        filesPut32(b, c.at, c.value);
        EXPECT_FALSE(readGlobals(b)) << c.at;
        EXPECT_EQ(sampler->getFocusChannel(), 0);
    }
}

// Carries a saved state from one hosted instance to another and expects both keys to come out byte
// for byte the same when saved again. The inner block closes the first host before the second is
// opened, so what is restored can come only from the state.
TEST(InstrumentFiles, SavedStateRestoresIntoASecondInstanceByteForByte)
{
    Bundle bundle;
    aukit::SavedState state;
    {
        aukit::TestHost host(&VstSamplerEditEntry, description());
        ASSERT_EQ(host.open(), 0);
        VstSamplerEdit* s = instrumentOf(host);
        VstSamplerPatch* program = s->getProgramSlot(4);
        VstSample* zone = s->getSamplePool()->newSample(program);
        zone->setName("held");
        program->addSample(zone);
        s->setChannelProgram(0, 4, false, true);
        s->setParameter(2, 0.75f);
        ASSERT_EQ(host.saveState(state), 0);
    }
    ASSERT_EQ(state.count("VstPatchChunkInfoKey"), 1u);
    EXPECT_EQ(state["VstPatchChunkInfoKey"].size(), 64u);
    ASSERT_EQ(state.count("VstChunkInfoKey"), 1u);
    EXPECT_EQ(std::memcmp(state["VstChunkInfoKey"].data(), "Bris", 4), 0);

    aukit::TestHost second(&VstSamplerEditEntry, description());
    ASSERT_EQ(second.open(), 0);
    ASSERT_EQ(second.restoreState(state), 0);
    VstSamplerEdit* s = instrumentOf(second);
    EXPECT_EQ(s->getChannelProgram(0), 4);
    EXPECT_EQ(s->getProgramSlot(4)->getSampleCount(), 1);
    EXPECT_FLOAT_EQ(s->getParameter(2), 0.75f);
    EXPECT_STREQ(s->getBankName(), "Brisel");
    aukit::SavedState again;
    ASSERT_EQ(second.saveState(again), 0);
    EXPECT_EQ(again["VstChunkInfoKey"], state["VstChunkInfoKey"]);
    EXPECT_EQ(again["VstPatchChunkInfoKey"], state["VstPatchChunkInfoKey"]);
}

// Before a host starts audio each restore rebinds every channel: the maps it
// replaces are freed at once instead of waiting for a block that never comes.
TEST(InstrumentFiles, ThreeHundredRestoresWithoutRenderingKeepTheKeyMapsBounded)
{
    Bundle bundle;
    aukit::TestHost host(&VstSamplerEditEntry, description());
    ASSERT_EQ(host.open(), 0);
    VstSamplerEdit* s = instrumentOf(host);
    // Gives all 16 slots a program with a zone over the whole keyboard, so that each channel has a
    // key map to rebind on every restore.
    for (int32_t slot = 0; slot < 16; ++slot) {
        VstSamplerPatch* program = s->getProgramSlot(slot);
        VstSample* zone = s->getSamplePool()->newSample(program);
        zone->keyLow = 0;
        zone->keyHigh = 127;
        program->addSample(zone);
    }
    aukit::SavedState state;
    ASSERT_EQ(host.saveState(state), 0);
    // Counted after the instrument is filled, so before already includes the maps in use. The
    // highest count is followed through the loop, because a look at the end alone would miss a
    // peak in between.
    const int64_t before = VstKeyMap::liveCount();
    int64_t most = before;
    for (int32_t i = 0; i < 300; ++i) {
        ASSERT_EQ(host.restoreState(state), 0);
        most = std::max(most, VstKeyMap::liveCount());
    }
    const int64_t mapBytes = int64_t(sizeof(KeyMapEntry)) * VstKeyMap::kCells;
    // Two limits are checked: 100 MiB for all maps together, and at most 32 maps more than at the
    // start. If replaced maps were kept until audio ran, 300 restores of 16 channels would add up
    // to 4800.
    EXPECT_LT(most * mapBytes, int64_t(100) << 20) << most << " maps";
    // Each of the 16 slots keeps its map and one spare.
    EXPECT_LE(most, before + 32);
}

TEST(InstrumentFiles, AProgramChunkFromTheHostRestoresTheFocusProgram)
{
    Bundle bundle;
    VstSampler s(nullptr, 1, 3920);
    s.open();
    VstSamplerPatch* program = s.getProgramSlot(0);
    VstSample* zone = s.getSamplePool()->newSample(program);
    zone->setName("one");
    program->addSample(zone);
    void* data = nullptr;
    const int32_t size = s.getChunk(&data, true);
    ASSERT_GT(size, 0);
    // Copies the chunk out of the memory getChunk points to before the program is cleared, so the
    // test does not depend on how long that memory keeps its contents.
    const Bytes chunk(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
    program->clearPatch(false);
    ASSERT_EQ(program->getSampleCount(), 0);
    Bytes copy = chunk;
    EXPECT_EQ(s.setChunk(copy.data(), int32_t(copy.size()), true), 1);
    EXPECT_EQ(program->getSampleCount(), 1);
}

namespace {

// The drum kits' record as the bank chunk ends with it: tag, size, version,
// count and the {kit, place} pairs.
Bytes filesDrumKitRecord(int32_t version, int32_t count, const std::vector<std::pair<int32_t, int32_t>>& kits)
{
    Bytes b = { 'B', 'r', 'D', 'k' };
    b.resize(16 + 8 * kits.size());
    filesPut32(b, 4, uint32_t(8 + 8 * kits.size()));
    filesPut32(b, 8, uint32_t(version));
    filesPut32(b, 12, uint32_t(count));
    for (size_t i = 0; i < kits.size(); ++i) {
        filesPut32(b, 16 + 8 * i, uint32_t(kits[i].first));
        filesPut32(b, 20 + 8 * i, uint32_t(kits[i].second));
    }
    return b;
}

// A bank chunk with the bytes put after its programs, its size made to hold them.
Bytes filesWithTail(Bytes chunk, const Bytes& tail)
{
    // The chunk is taken by value, so the caller's bytes stay as they are and can be used for the
    // next tail.
    chunk.insert(chunk.end(), tail.begin(), tail.end());
    filesPut32(chunk, 4, uint32_t(chunk.size() - 8));
    return chunk;
}

// Each kit number that has a kit, with the slot it is in.
std::vector<std::pair<int32_t, int32_t>> filesKits(const VstSampler& s)
{
    std::vector<std::pair<int32_t, int32_t>> kits;
    for (int32_t k = 0; k < 128; ++k)
        if (s.getDrumKitSlots()[k] >= 0)
            kits.push_back({ k, s.getDrumKitSlots()[k] });
    return kits;
}

} // namespace

// The kits follow the programs inside the bank chunk: a reader that stops
// after the programs reads the same bank from it, ours reads the kits too,
// and a bank read whole without them leaves none.
TEST_F(FilesFixture, ABanksDrumKitsFollowItsProgramsAndTravelWithItsChunk)
{
    addZone(sampler->getProgramSlot(0), 60, "piano");
    addZone(sampler->getProgramSlot(9), 36, "standard");
    addZone(sampler->getProgramSlot(20), 36, "room");
    const Bytes plain = bankChunk();
    EXPECT_FALSE(sampler->hasDrumKits());
    // Set in descending order on purpose: the record must still list kit 0 before kit 8.
    sampler->setDrumKitSlot(8, 20);
    sampler->setDrumKitSlot(0, 9);
    const Bytes marked = bankChunk();
    EXPECT_EQ(marked, filesWithTail(plain, filesDrumKitRecord(1, 2, { { 0, 9 }, { 8, 20 } })));

    Bundle other;
    VstSampler s(nullptr, 1, 3920);
    s.open();
    Bytes copy = marked;
    ASSERT_EQ(s.setChunk(copy.data(), int32_t(copy.size()), false), 1);
    EXPECT_EQ(s.getProgramSlot(20)->getSampleCount(), 1);
    EXPECT_EQ(filesKits(s), (std::vector<std::pair<int32_t, int32_t>> { { 0, 9 }, { 8, 20 } }));
    // Into a folder the bank brings programs only.
    copy = plain;
    // Reading into a folder must leave the two kits alone, although this bank has none; the full
    // setChunk that follows with the same bytes removes them.
    VstMemoryStream into(static_cast<const void*>(copy.data()), int64_t(copy.size()));
    into.setBigEndian(true);
    ASSERT_TRUE(s.readBankChunk(into, s.getProgramSlot(100)));
    EXPECT_EQ(filesKits(s).size(), 2u);
    copy = plain;
    ASSERT_EQ(s.setChunk(copy.data(), int32_t(copy.size()), false), 1);
    EXPECT_FALSE(s.hasDrumKits());

    // A bank of chosen programs names each kit by its place among them.
    VstSamplerPatch* chosen[128] = {};
    // Slot 20 comes first, so kit 8 is stored with place 0 instead of 20. Kit 0 is in slot 9,
    // which is not among the chosen programs, so the record holds a single pair.
    chosen[0] = sampler->getProgramSlot(20);
    chosen[1] = sampler->getProgramSlot(0);
    VstMemoryStream some;
    some.setBigEndian(true);
    ASSERT_TRUE(sampler->writeBankChunk(some, chosen));
    Bytes someBytes(size_t(some.getSize()));
    some.rewind();
    some.read(someBytes.data(), int64_t(someBytes.size()));
    const Bytes record = filesDrumKitRecord(1, 1, { { 8, 0 } });
    // Makes sure that stepping back from the end by the record's length stays inside the bytes.
    ASSERT_GT(someBytes.size(), record.size());
    EXPECT_TRUE(std::equal(record.begin(), record.end(), someBytes.end() - long(record.size())));
}

// Bytes after the programs that are no kits record are passed over; a kits
// record with a field out of range refuses the bank by naming it.
TEST_F(FilesFixture, ADrumKitRecordOutOfRangeRefusesTheBankAndBytesOfAnotherTagArePassedOver)
{
    addZone(sampler->getProgramSlot(0), 60, "piano");
    const Bytes plain = bankChunk();
    Bytes wrongTag = filesDrumKitRecord(1, 1, { { 0, 9 } });
    wrongTag[3] = 'x';
    Bytes pastTheChunk = filesDrumKitRecord(1, 1, { { 0, 9 } });
    // Claims 1000 bytes where only 16 follow the size field, so the record runs past the end of
    // the chunk.
    filesPut32(pastTheChunk, 4, 1000);
    using Kits = std::vector<std::pair<int32_t, int32_t>>;
    // An empty refusal marks a bank that has to be accepted. Places are stored from 0 but reported
    // from 1, so a stored 128 reads "program 129" in the text. Kits are taken whole or not at all:
    // in the case with the number 128 the valid pair { 7, 3 } before it is not kept either.
    const struct
    {
        const char* what;
        Bytes tail;
        Kits kits;
        std::string refusal;
    } cases[] = {
        { "none", {}, {}, "" },
        { "another tag", wrongTag, {}, "" },
        { "version 0", filesDrumKitRecord(0, 1, { { 0, 9 } }), {},
          "its drum kits record has version 0, older than any we read (1)" },
        { "a later version", filesDrumKitRecord(2, 1, { { 0, 9 } }), { { 0, 9 } }, "" },
        { "more pairs counted than it holds", filesDrumKitRecord(1, 2, { { 0, 9 } }), {},
          "its drum kits record counts 2 kits, more than it holds" },
        { "a size past the chunk", pastTheChunk, {},
          "its drum kits record gives its size 1000 bytes, more than the bank chunk holds" },
        { "cut short", Bytes(wrongTag.begin(), wrongTag.begin() + 10), {}, "" },
        { "a number outside 0..127", filesDrumKitRecord(1, 2, { { 7, 3 }, { 128, 9 } }), {},
          "its drum kits record gives kit 2 the number 128, outside 0 to 127" },
        { "a place outside the programs", filesDrumKitRecord(1, 1, { { 5, 128 } }), {},
          "its drum kits record gives kit 1 program 129, outside 1 to 128" },
        { "a kit twice: the first holds", filesDrumKitRecord(1, 2, { { 0, 9 }, { 0, 30 } }), { { 0, 9 } }, "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes bytes = filesWithTail(plain, c.tail);
        VstSampler s(nullptr, 1, 3920);
        s.open();
        EXPECT_EQ(s.setChunk(bytes.data(), int32_t(bytes.size()), false), c.refusal.empty() ? 1 : 0);
        EXPECT_EQ(s.describeRefusal(), c.refusal);
        // Holds for refused banks too: the kits record is read after the programs, so the piano is
        // already in its slot when the refusal comes.
        EXPECT_EQ(s.getProgramSlot(0)->getSampleCount(), 1);
        EXPECT_EQ(filesKits(s), c.kits);
    }
}

// On MIDI channel 10 of a bank with kits a program change picks the kit of
// its number, or keeps the kit; every other channel, and every channel of a
// bank without kits, takes the program the change names.
TEST_F(FilesFixture, OnTheDrumChannelOfABankWithKitsAProgramChangeChoosesAKit)
{
    VstSamplerVoices* voices = sampler->getVoices();
    ASSERT_NE(voices, nullptr);
    // Channels count from 0 here, so 9 is MIDI channel 10. The fields before and after are program
    // slots, while value is the number in the program change: with kits, value 8 on channel 9
    // leads to slot 20 and not to slot 8.
    const struct
    {
        const char* what;
        bool kits;
        uint8_t channel;
        uint8_t value;
        int32_t before;
        int32_t after;
    } cases[] = {
        { "kit 0, the kit it plays", true, 9, 0, 9, 9 },
        { "kit 8 in slot 20", true, 9, 8, 9, 20 },
        { "back to kit 0", true, 9, 0, 20, 9 },
        { "a number without a kit keeps the kit", true, 9, 25, 20, 20 },
        { "program 10's number keeps it too", true, 9, 9, 9, 9 },
        { "channel 1 takes program 8", true, 0, 8, 0, 8 },
        { "channel 16 takes program 0", true, 15, 0, 15, 0 },
        { "without kits channel 10 takes program 0", false, 9, 0, 9, 0 },
        { "and program 25", false, 9, 25, 9, 25 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Removes the kits of the previous case, since the sampler is shared by the whole loop.
        sampler->clearDrumKits();
        if (c.kits) {
            sampler->setDrumKitSlot(0, 9);
            sampler->setDrumKitSlot(8, 20);
        }
        sampler->setChannelProgram(c.channel, c.before, false, false);
        voices->beginBlock();
        // The status byte combines 0xC0, a program change, with the channel, so channel 9 gives
        // 0xC9. The channel's program is read only after the event has been sent inside a block
        // and idle has run.
        voices->midiEvent(VsMidiEvent { uint8_t(0xC0 | c.channel), c.value, 0, 0, 0 });
        sampler->idle();
        EXPECT_EQ(sampler->getChannelProgram(c.channel), c.after);
        // On channel 9 with kits, a number other than 0 or 8 has no target and gives -1, while the
        // channel stays on its old program: value 25 gives -1 with the channel still at 20. In all
        // other cases the target is the slot the channel ends up on.
        EXPECT_EQ(sampler->programChangeTarget(c.channel, c.value),
                  c.kits && c.channel == 9 && c.value != 0 && c.value != 8 ? -1 : c.after);
    }
    // A slot that listens on channel 10 is the drum channel, whichever it is.
    sampler->setDrumKitSlot(8, 20);
    voices->setSlotMidiChannel(3, 9);
    EXPECT_EQ(sampler->programChangeTarget(3, 8), 20);
    EXPECT_EQ(sampler->programChangeTarget(3, 25), -1);
    voices->setSlotMidiChannel(3, 3);
    EXPECT_EQ(sampler->programChangeTarget(3, 25), 25);
    // Ignoring program changes goes before both rules, so neither the kit number on the drum
    // channel nor the plain change on channel 1 has a target.
    voices->setIgnoreProgramChange(true);
    EXPECT_EQ(sampler->programChangeTarget(9, 8), -1);
    EXPECT_EQ(sampler->programChangeTarget(0, 8), -1);
}

// An inserted program slot moves the programs after it, and their kits.
TEST_F(FilesFixture, InsertingAProgramSlotMovesTheKitsWithTheirPrograms)
{
    addZone(sampler->getProgramSlot(5), 36, "low");
    addZone(sampler->getProgramSlot(9), 36, "standard");
    addZone(sampler->getProgramSlot(126), 36, "high");
    // One kit lies before the insertion point, one after it and one in the last slot. Inserting at
    // 7 leaves kit 1 at slot 5 and moves kit 0 from 9 to 10. Slot 127 has none after it to move
    // to, so kit 2 is dropped.
    sampler->setDrumKitSlot(1, 5);
    sampler->setDrumKitSlot(0, 9);
    sampler->setDrumKitSlot(2, 127);
    ASSERT_NE(sampler->insertProgramSlot(7), nullptr);
    EXPECT_EQ(filesKits(*sampler), (std::vector<std::pair<int32_t, int32_t>> { { 0, 10 }, { 1, 5 } }));
    EXPECT_EQ(sampler->programChangeTarget(9, 0), 10);
}

} // namespace plugintest
