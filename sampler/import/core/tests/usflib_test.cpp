/*
 * Checks that headers are classified into file type and disk format codes, that importers are made
 * from type codes, and that a device scan builds and refreshes its list. The header tests stamp
 * marks into a filled buffer and compare the returned code, 0 meaning no match. The device tests
 * run on a backend that presents the files of a temporary folder as disks, so images are written
 * before the scan. A scan yields list positions, which then lead to names, records and importers.
 */
#include "sampler/import/core/usflib.h"

#include "platform/rawdisk/rawdisk.h"
#include "sampler/import/core/usfdata.h"
#include "sampler/import/core/usfimport.h"
#include "sampler/import/core/tests/usftesthelp.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// One header to build: the marks are written in order at their offsets over a filler, and the
// result must classify as expected.
struct UsfLibFileCase
{
    const char* what;
    size_t length;
    // Texts are measured with strlen, so a mark cannot contain a zero byte.
    std::vector<std::pair<size_t, const char*>> marks;
    int32_t expected;
};

// Order decides when several marks match: PRAM at 0 with SOBT at 16 gives 4, not 17. A RIFF header
// whose form is neither sfbk nor DLS falls through to the later tests, so WAVE with TBOS at 16
// still gives 17. At 199 bytes even a complete SoundFont mark gives 0.
TEST(UsfLibSniff, FileTypesComeFromTheFirstTestThatHolds)
{
    const UsfLibFileCase cases[] = {
        {"too short, whatever it holds", 199, {{0, "RIFF"}, {8, "sfbk"}}, 0},
        {"SoundFont", 200, {{0, "RIFF"}, {8, "sfbk"}}, 13},
        {"DLS", 200, {{0, "RIFF"}, {8, "DLS "}}, 12},
        {"other RIFF forms go on", 200, {{0, "RIFF"}, {8, "WAVE"}, {16, "TBOS"}}, 17},
        {"Kurzweil before EXS", 200, {{0, "PRAM"}, {16, "SOBT"}}, 4},
        {"EXS big-endian", 200, {{16, "SOBT"}}, 17},
        {"EXS JBOS", 200, {{16, "JBOS"}}, 17},
        {"EXS SOBJ", 200, {{16, "SOBJ"}}, 17},
        {"case matters", 200, {{16, "tbos"}}, 0},
        {"zlib default at 36", 200, {{36, "\x78\x9C"}}, 15},
        {"zlib default at 170", 200, {{170, "\x78\x9C"}}, 15},
        {"zlib best compression", 200, {{36, "\x78\xDA"}}, 0},
        {"nothing", 4096, {}, 0},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> h(c.length, 0x20);
        for (const auto& [at, text] : c.marks)
            std::memcpy(h.data() + at, text, std::strlen(text));
        EXPECT_EQ(UsfLib::getFileType(h.data(), int32_t(h.size())), c.expected) << c.what;
    }
    EXPECT_EQ(UsfLib::getFileType(nullptr, 4096), 0);
}

TEST(UsfLibSniff, DiskTypesComeFromTheFirstTestThatHolds)
{
    const uint8_t akai[14] = {0x41, 0x42, 0x00, 0x00, 0x05, 0x0D, 0x0A, 0x1A, 0x0F, 0x27, 0x14, 0x34, 0x19, 0x41};
    EXPECT_EQ(UsfLib::IsoFormat(akai, 14), 1);
    // One byte less than the 14 of the mark is no match.
    EXPECT_EQ(UsfLib::IsoFormat(akai, 13), 0);
    const UsfLibFileCase cases[] = {
        {"Roland", 16, {{4, "S770"}}, 2},
        {"E-mu", 16, {{0, "EMU3"}}, 3},
        {"Roland test runs before E-mu", 16, {{0, "EMU3"}, {4, "S770"}}, 2},
        {"Kurzweil KMSI at 3", 16, {{3, "KMSI"}}, 4},
        {"Kurzweil IHC at 8", 16, {{8, "IHC"}}, 4},
        {"Kurzweil mark at 2", 16, {{2, "IINSIGNIA"}}, 4},
        {"case matters", 16, {{0, "emu3"}}, 0},
        {"too short", 13, {{0, "EMU3"}}, 0},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> h(c.length, 0);
        // The copy is clipped at the buffer end. The offset itself must stay inside the buffer, or
        // the unsigned subtraction would wrap.
        for (const auto& [at, text] : c.marks)
            std::memcpy(h.data() + at, text, std::min(std::strlen(text), h.size() - at));
        EXPECT_EQ(UsfLib::IsoFormat(h.data(), int32_t(h.size())), c.expected) << c.what;
    }
}

TEST(UsfLibFactory, UnknownCodesMakeNoImporter)
{
    UsfLib lib;
    for (int32_t code : {0, 5, -1, 31, 32, 1000})
        EXPECT_EQ(lib.newFileImport(code), nullptr) << code;
}

TEST(UsfLibFactory, FileImportersSitOverANewOwnedUnopenedSource)
{
    // Static storage lets the capture-free lambda below record the source it was handed.
    static UsfData* seen = nullptr;
    UsfLib::setFileMaker(30, [](UsfData* source) -> UsfImport* {
        seen = source;
        auto* importer = new UsfImport;
        importer->setData(source);
        return importer;
    });
    UsfLib lib;
    std::unique_ptr<UsfImport> importer(lib.newFileImport(30));
    // Makers are registered for the whole class, so this one is removed before the assertions,
    // which could leave the test early.
    UsfLib::setFileMaker(30, nullptr);
    ASSERT_NE(importer, nullptr);
    ASSERT_EQ(importer->getData(), seen);
    EXPECT_TRUE(seen->isOwned());
    EXPECT_EQ(seen->getSourceSize(), 0);
}

class UsfLibDeviceTest : public UsfTempFolder
{
protected:
    void SetUp() override
    {
        // The base must run first, because the backend is built from its folder.
        UsfTempFolder::SetUp();
        platform::rawdisk::setBackend(std::make_unique<platform::rawdisk::ImageFolderBackend>(folder));
    }
    void TearDown() override
    {
        platform::rawdisk::setBackend(nullptr);
        UsfTempFolder::TearDown();
    }
    // Writes a 4096-byte image, the head followed by zeros, and returns its path. Using a name
    // again replaces the content.
    std::string disk(const std::string& name, const std::string& head)
    {
        std::string bytes = head;
        bytes.resize(4096, '\0');
        return write(name, bytes);
    }
};

TEST_F(UsfLibDeviceTest, SearchReportsSamplerDisksByListPositionUpToMax)
{
    disk("a-plain", "nothing here");
    // The four filler characters put S770 at offset 4, where the Roland mark is expected.
    const std::string roland = disk("b-roland", "xxxxS770");
    disk("c-emu", "EMU3");
    const std::string before = read(roland);
    UsfLib lib;
    int32_t indices[10] = {};
    int32_t formats[10] = {};
    ASSERT_EQ(lib.SearchForSamplerDisk(indices, formats, 10), 2);
    ASSERT_EQ(lib.getDeviceCount(), 3);
    // Positions count every device of the list, sampler disk or not.
    EXPECT_STREQ(lib.getDeviceName(indices[0]), "b-roland");
    EXPECT_EQ(formats[0], 2);
    EXPECT_STREQ(lib.getDeviceName(indices[1]), "c-emu");
    EXPECT_EQ(formats[1], 3);
    EXPECT_EQ(lib.getDevice(indices[1])->format, 3);
    EXPECT_EQ(lib.findDevice("c-emu"), lib.getDevice(indices[1]));
    EXPECT_EQ(lib.findDevice("c-em"), nullptr);

    // A fresh object with room for one result reports just the first sampler disk, although a
    // second one exists.
    UsfLib once;
    EXPECT_EQ(once.SearchForSamplerDisk(indices, formats, 1), 1);
    EXPECT_STREQ(once.getDeviceName(indices[0]), "b-roland");
    // The devices are only read.
    std::unique_ptr<UsfImport> importer(lib.NewDiskImport(indices[0]));
    // Destroyed before the comparison, so that a write made while closing would show up as well.
    importer.reset();
    EXPECT_EQ(read(roland), before);
}

TEST_F(UsfLibDeviceTest, AVanishedDeviceStaysListedButDoesNotOpen)
{
    std::string path = disk("gone", "EMU3");
    UsfLib lib;
    int32_t indices[10] = {};
    int32_t formats[10] = {};
    ASSERT_EQ(lib.SearchForSamplerDisk(indices, formats, 10), 1);
    ASSERT_EQ(::unlink(path.c_str()), 0);
    // The file is gone, yet the record from the first scan is kept and still counts as a sampler
    // disk. The loss shows when an importer is requested, which gives null.
    ASSERT_EQ(lib.SearchForSamplerDisk(indices, formats, 10), 1);
    EXPECT_STREQ(lib.getDeviceName(indices[0]), "gone");
    EXPECT_EQ(lib.NewDiskImport(indices[0]), nullptr);
    EXPECT_EQ(lib.NewDiskImport(int32_t(7)), nullptr);
    EXPECT_EQ(lib.NewDiskImport("no-such-device"), nullptr);
}

TEST_F(UsfLibDeviceTest, ALaterScanRefreshesTheHeadersOfKnownDevices)
{
    disk("swap", "nothing");
    UsfLib lib;
    int32_t indices[4] = {};
    int32_t formats[4] = {};
    EXPECT_EQ(lib.SearchForSamplerDisk(indices, formats, 4), 0);
    // Same name, new header: the known record must be updated rather than joined by a second one,
    // so the count stays at 1.
    disk("swap", "EMU3");
    ASSERT_EQ(lib.SearchForSamplerDisk(indices, formats, 4), 1);
    EXPECT_EQ(lib.getDeviceCount(), 1);
    EXPECT_EQ(formats[0], 3);
}

TEST(UsfLibDevices, AddedRecordsGoToTheEnd)
{
    UsfLib lib;
    lib.addDevice(new UsfDisk("one"));
    lib.addDevice(new UsfDisk("two"));
    // A null record is ignored and leaves the count at 2.
    lib.addDevice(nullptr);
    EXPECT_EQ(lib.getDeviceCount(), 2);
    EXPECT_STREQ(lib.getDeviceName(1), "two");
    EXPECT_EQ(lib.getDevice(2), nullptr);
    EXPECT_EQ(lib.getDevice(-1), nullptr);
}

} // namespace
