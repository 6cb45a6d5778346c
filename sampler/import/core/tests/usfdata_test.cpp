/*
 * Checks the byte sources of the importers: regular files, memory and raw devices. The file tests
 * write real files into a temporary folder and read them back through UsfDataFile, while the
 * string and chain tests put UsfDataMemory over small buffers whose contents can be counted by
 * hand. The device tests install a backend that serves the files of a folder as disks; that
 * backend is shared by the whole process, so the fixture takes it out again after each test.
 * Boundaries matter most here: reads that end exactly at the end of the data must succeed, and
 * reads one step further must fail.
 */
#include "sampler/import/core/usfdata.h"

#include "platform/rawdisk/rawdisk.h"
#include "sampler/import/core/tests/usftesthelp.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

namespace {

using UsfDataFileTest = UsfTempFolder;

TEST_F(UsfDataFileTest, NeroImageOffsetMovesPositionZeroTo307200)
{
    // The marker is the first of the 16 bytes behind the offset, so a source that ignored the
    // offset would read a 0 from the start of the file.
    std::string bytes(307200 + 16, 0);
    bytes[307200] = 0x5A;
    std::string path = write("image.nrg", bytes);
    UsfDataFile source;
    ASSERT_TRUE(source.openSource(path.c_str()));
    source.setImageOffset();
    source.seekTo(0);
    uint8_t b = 0;
    ASSERT_TRUE(source.readItems(&b, 1, 1));
    EXPECT_EQ(b, 0x5A);
    // The position is reported in the file's own bytes: 307200 for the offset plus the one byte
    // read, not 1.
    EXPECT_EQ(source.getPosition(), 307201);
}

TEST_F(UsfDataFileTest, ReadRunningPastTheEndCopiesWhatThereIsAndFails)
{
    std::string path = write("hundred", usfCountingBytes(100));
    UsfDataFile source;
    ASSERT_TRUE(source.openSource(path.c_str()));
    uint8_t buffer[4] = {0xEE, 0xEE, 0xEE, 0xEE};
    // Four bytes from 98 would end at 102 in a file of 100. Bytes 98 and 99 are still delivered,
    // and the 0xEE fill shows that the rest of the buffer is left alone.
    EXPECT_FALSE(source.readItemsAt(98, buffer, 1, 4));
    EXPECT_EQ(buffer[0], 98);
    EXPECT_EQ(buffer[1], 99);
    EXPECT_EQ(buffer[2], 0xEE);
    // Position 100 is the end itself, so not even one byte is there. The read from 96 ends exactly
    // at 100 and succeeds, which also shows that a failed read does not spoil later ones.
    EXPECT_FALSE(source.readItemsAt(100, buffer, 1, 1));
    EXPECT_TRUE(source.readItemsAt(96, buffer, 1, 4));
}

TEST_F(UsfDataFileTest, ReadsAcrossBlocksOfEverySize)
{
    std::string bytes = usfCountingBytes(70000);
    std::string path = write("big", bytes);
    // The range 30000 to 39999 needs three blocks of 4096 (numbers 7 to 9), two of 32768 and one
    // of 65536, so the same read covers several joins, one join and none.
    for (int32_t size : {4096, 32768, 65536}) {
        UsfDataFile source;
        source.SetBlockSize(size);
        EXPECT_EQ(source.getBlockSize(), size);
        ASSERT_TRUE(source.openSource(path.c_str()));
        std::string got(10000, 0);
        ASSERT_TRUE(source.readItemsAt(30000, got.data(), 1, 10000));
        EXPECT_EQ(got, bytes.substr(30000, 10000)) << size;
    }
}

TEST_F(UsfDataFileTest, BlockSizesOutsideTheRangeAreIgnored)
{
    UsfDataFile source;
    // 2048 and 131072 are half the smallest and twice the largest size that the test above sees
    // accepted. The source keeps its initial 32768 rather than moving to the nearest bound.
    source.SetBlockSize(2048);
    EXPECT_EQ(source.getBlockSize(), 32768);
    source.SetBlockSize(131072);
    EXPECT_EQ(source.getBlockSize(), 32768);
}

TEST_F(UsfDataFileTest, SwappedItemsAreReversedOneByOne)
{
    std::string path = write("words", std::string("\x12\x34\x56\x78\x9A\xBC", 6));
    UsfDataFile source;
    ASSERT_TRUE(source.openSource(path.c_str()));
    source.setSwap(true);
    uint8_t words[6];
    // The item size decides what is reversed: three items of two bytes turn 12 34 into 34 12 and
    // so on, while the order of the items stays.
    ASSERT_TRUE(source.readItemsAt(0, words, 2, 3));
    const uint8_t swapped[6] = {0x34, 0x12, 0x78, 0x56, 0xBC, 0x9A};
    EXPECT_EQ(std::memcmp(words, swapped, 6), 0);
    // Items of one byte have nothing to reverse, so text can be read with the swap flag still set.
    ASSERT_TRUE(source.readItemsAt(0, words, 1, 6));
    EXPECT_EQ(words[0], 0x12);
    EXPECT_EQ(words[5], 0xBC);
}

TEST_F(UsfDataFileTest, OnlyRegularFilesOpen)
{
    UsfDataFile source;
    EXPECT_FALSE(source.openSource(folder.c_str()));
    std::string fifo = folder + "/fifo";
    // No process holds the writing end, so an ordinary blocking open for reading would wait here
    // for ever.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Opening a FIFO must neither block nor succeed.
    EXPECT_FALSE(source.openSource(fifo.c_str()));
    EXPECT_FALSE(source.openSource((folder + "/missing").c_str()));
    EXPECT_EQ(source.GetSize(), 0);
}

TEST_F(UsfDataFileTest, DirectReadFailureLeavesThePositionAtTheItems)
{
    std::string path = write("ten", usfCountingBytes(10));
    UsfDataFile source;
    ASSERT_TRUE(source.openSource(path.c_str()));
    char buffer[8];
    // Eight bytes from 6 would end at 14 in a file of 10. The position afterwards is the requested
    // 6 and not the end of the file, so a caller can tell where the failed items begin.
    EXPECT_FALSE(source.readItemsDirect(6, buffer, 1, 8));
    EXPECT_EQ(source.getPosition(), 6);
    // Four items of two bytes from 2 end exactly at 10.
    EXPECT_TRUE(source.readItemsDirect(2, buffer, 2, 4));
    EXPECT_EQ(source.getPosition(), 10);
}

TEST(UsfDataString, ZeroLengthStopsAtTheZeroOrTheBufferEnd)
{
    const char text[] = "abc\0defghijklmnop";
    // The literal's own terminator is left out, so the only zero in the 17 bytes is the one after
    // "abc".
    UsfDataMemory source(text, sizeof text - 1);
    char buffer[8];
    // A length of 0 asks for text up to its zero. That zero is consumed too, so the position
    // becomes 4 and the next string starts at 'd'.
    ASSERT_TRUE(source.readString(buffer, 0, sizeof buffer));
    EXPECT_STREQ(buffer, "abc");
    EXPECT_EQ(source.getPosition(), 4);
    // No zero within reach: cut at the buffer's end.
    ASSERT_TRUE(source.readString(buffer, 0, sizeof buffer));
    // Seven characters and the terminator fill the buffer of 8. Just those seven are consumed, 4 +
    // 7 = 11, and 'k' is the next byte to be read.
    EXPECT_STREQ(buffer, "defghij");
    EXPECT_EQ(source.getPosition(), 11);
}

TEST(UsfDataString, FixedLengthGetsATerminatingZero)
{
    const char text[] = "ABCDEFGHIJ";
    UsfDataMemory source(text, 10);
    char buffer[9];
    // The fill matters because the data holds no zero: the string can end after "ABCDEFGH" only if
    // readString writes the terminator itself.
    std::memset(buffer, 'x', sizeof buffer);
    ASSERT_TRUE(source.readString(buffer, 8, sizeof buffer));
    EXPECT_STREQ(buffer, "ABCDEFGH");
    // A length the buffer cannot hold is refused; so is one past the data.
    EXPECT_FALSE(source.readString(buffer, 9, sizeof buffer));
    // Four characters would fit the buffer, but only 'I' and 'J' are left behind the first eight.
    EXPECT_FALSE(source.readString(buffer, 4, sizeof buffer));
}

// A device of 8 clusters of 4 bytes after a data area at 32; the chain table
// lies at 0. Cluster k holds bytes 'a' + k.
class UsfChain : public ::testing::Test
{
protected:
    // Lays the links out as 16-bit entries, low byte first. It reads the member as it is now, so a
    // test sets its links before it calls readChain. Ten entries take 20 bytes; more than 16 would
    // run into the data area at 32.
    std::vector<uint8_t> device()
    {
        std::vector<uint8_t> bytes(32 + 8 * 4, 0);
        for (size_t i = 0; i < links.size(); ++i) {
            bytes[2 * i] = static_cast<uint8_t>(links[i] & 0xFF);
            bytes[2 * i + 1] = static_cast<uint8_t>(links[i] >> 8);
        }
        for (int k = 0; k < 8; ++k)
            std::memset(bytes.data() + 32 + 4 * k, 'a' + k, 4);
        return bytes;
    }
    // Reads a file that starts at the given cluster. The offset counts along the file as if its
    // clusters were contiguous, and the source has to translate it through the chain. Bytes that
    // were not delivered show up as '?' in the result.
    std::string readChain(int32_t firstCluster, int64_t offset, int64_t length, bool& ok)
    {
        auto bytes = device();
        UsfDataMemory source(bytes.data(), bytes.size());
        EXPECT_TRUE(source.loadChain(0, static_cast<int32_t>(links.size()), 4));
        source.setChain(32 + 4 * firstCluster, 32);
        std::string out(static_cast<size_t>(length), '?');
        source.seekTo(32 + 4 * firstCluster + offset);
        ok = source.readItems(out.data(), 1, length);
        return out;
    }

    // Links of clusters 0..7 sit at entries 2..9.
    std::vector<uint16_t> links = std::vector<uint16_t>(10, 0);
};

TEST_F(UsfChain, FollowsLinksAndEndMarksGoOnToTheNextCluster)
{
    // 1 -> 4 -> end mark (reads on with 5).
    links[2 + 1] = 4 + 2;
    // Entry 6 belongs to cluster 4, the one that entry 3 has just named.
    links[2 + 4] = 0xFFFF;
    bool ok = false;
    // Twelve bytes are three clusters of 4: cluster 1 gives the b's, its link 6 leads to cluster 4
    // with the e's, and the end mark there lets the read go on into cluster 5.
    EXPECT_EQ(readChain(1, 0, 12, ok), "bbbbeeeeffff");
    EXPECT_TRUE(ok);
    // Offset 5 skips cluster 1 whole and one byte of cluster 4, so the link has to be followed
    // before the first byte is copied. Three e's remain, then two f's.
    EXPECT_EQ(readChain(1, 5, 5, ok), "eeeff");
    EXPECT_TRUE(ok);
}

TEST_F(UsfChain, BrokenChainsFailInsteadOfReadingElsewhere)
{
    // The lengths are chosen so that the first cluster is not enough: 8 bytes need one link, 64
    // bytes need 16 clusters where the table has 10 entries, and 40 bytes exceed the 32 that all
    // eight clusters hold.
    struct Case
    {
        const char* what;
        std::vector<std::pair<int, uint16_t>> set;
        int64_t length;
    } cases[] = {
        {"a link of 1 names no cluster", {{2 + 0, 1}}, 8},
        {"a link past the table", {{2 + 0, 500}}, 8},
        // 0 -> 1 -> 0 -> ...: a loop is cut once the steps exceed the table.
        {"a loop", {{2 + 0, 3}, {2 + 1, 2}}, 64},
        {"a file longer than its clusters", {{2 + 0, 0xFFF8}}, 40},
    };
    for (const auto& c : cases) {
        // The links are cleared for each case, so a broken entry cannot carry over into the next
        // one.
        links.assign(10, 0);
        for (auto [at, value] : c.set)
            links[static_cast<size_t>(at)] = value;
        bool ok = true;
        readChain(0, 0, c.length, ok);
        EXPECT_FALSE(ok) << c.what;
    }
}

TEST(UsfChainLoad, UnusableTablesAreRefused)
{
    // 64 bytes hold exactly 32 entries of two bytes; a 33rd would end at 66. A table without
    // entries and a cluster size of 0 are refused as well, and no refusal leaves a chain behind.
    std::vector<uint8_t> bytes(64, 0);
    UsfDataMemory source(bytes.data(), bytes.size());
    EXPECT_FALSE(source.loadChain(0, 0, 512));
    EXPECT_FALSE(source.loadChain(0, 10, 0));
    EXPECT_FALSE(source.loadChain(0, 33, 512));
    EXPECT_FALSE(source.hasChain());
    EXPECT_TRUE(source.loadChain(0, 32, 512));
    EXPECT_TRUE(source.hasChain());
}

// Raw devices through the image-folder backend.
class UsfDataDiskTest : public UsfTempFolder
{
protected:
    void SetUp() override
    {
        // The base class comes first because the backend is built over its folder.
        UsfTempFolder::SetUp();
        auto owned = std::make_unique<platform::rawdisk::ImageFolderBackend>(folder);
        // The pointer is taken before ownership moves to the platform layer. It stays usable until
        // TearDown replaces the backend.
        images = owned.get();
        platform::rawdisk::setBackend(std::move(owned));
    }
    void TearDown() override
    {
        platform::rawdisk::setBackend(nullptr);
        UsfTempFolder::TearDown();
    }
    // Makes an image of the given length that starts with the head. Growing a file by truncate
    // fills it with zeros, which most file systems do not store, so images of 2 GiB stay cheap. A
    // length below that of the head would cut it.
    void sparse(const std::string& name, int64_t bytes, const std::string& head)
    {
        std::string path = write(name, head);
        ASSERT_EQ(::truncate(path.c_str(), bytes), 0);
    }

    platform::rawdisk::ImageFolderBackend* images = nullptr;
};

TEST_F(UsfDataDiskTest, ScanListsDevicesUpTo2GiBWithTheirHeaders)
{
    // 4194304 sectors of 512 bytes are exactly 2 GiB and are still listed; one sector more is not.
    sparse("fits", 4194304LL * 512, "FITS-HEADER");
    sparse("toolarge", 4194305LL * 512, "LARGE");
    // A link to nothing stands in the folder like a device that has gone, and the scan has to pass
    // over it.
    ASSERT_EQ(::symlink((folder + "/nowhere").c_str(), (folder + "/broken").c_str()), 0);
    UsfDisk* list = nullptr;
    UsfDataDisk::scanDevices(list, 4);
    ASSERT_NE(list, nullptr);
    EXPECT_STREQ(list->name(), "fits");
    ASSERT_EQ(list->getHeaderLength(), 4);
    EXPECT_EQ(std::memcmp(list->getHeader(), "FITS", 4), 0);
    EXPECT_EQ(list->next, nullptr);
    // A second scan adds nothing already known.
    UsfDataDisk::scanDevices(list, 4);
    EXPECT_EQ(list->next, nullptr);
    delete list;
}

TEST_F(UsfDataDiskTest, RawCdImagesAreListedUpTo2GiBOfUserData)
{
    // The limit counts user data: 1048576 sectors of 2048 bytes are exactly 2 GiB, although the
    // image with its 2352-byte sectors is longer. The header is user data as well, so it starts
    // behind the 16 bytes of 'S'.
    sparse("cd", 1048576LL * 2352, std::string(16, 'S') + "CD001");
    sparse("cdlarge", 1048577LL * 2352, "x");
    images->setBlockSize("cd", 2352);
    images->setBlockSize("cdlarge", 2352);
    UsfDisk* list = nullptr;
    UsfDataDisk::scanDevices(list, 5);
    ASSERT_NE(list, nullptr);
    EXPECT_STREQ(list->name(), "cd");
    EXPECT_EQ(std::memcmp(list->getHeader(), "CD001", 5), 0);
    EXPECT_EQ(list->next, nullptr);
    delete list;
}

TEST_F(UsfDataDiskTest, RawCdSectorsGiveTheirUserData)
{
    // Three sectors: 16 bytes of sync and header, 2048 of data, 288 of code.
    std::string image;
    for (int s = 0; s < 3; ++s) {
        image += std::string(16, '#');
        image += std::string(2048, static_cast<char>('A' + s));
        image += std::string(288, '!');
    }
    write("cd", image);
    images->setBlockSize("cd", 2352);
    UsfDataDisk disk;
    ASSERT_TRUE(disk.openSource("cd"));
    EXPECT_EQ(disk.GetSize(), 3 * 2048);
    std::string got(8, 0);
    // From 2044 the read takes the last four bytes of sector 0 and the first four of sector 1. In
    // the image 304 bytes lie between them, the code of one sector and the header of the next.
    ASSERT_TRUE(disk.readItemsAt(2044, got.data(), 1, 8));
    EXPECT_EQ(got, "AAAABBBB");
    ASSERT_TRUE(disk.readItemsAt(4096 + 2040, got.data(), 1, 8));
    EXPECT_EQ(got, "CCCCCCCC");
    // The range ends at 6148, four bytes past the 6144 of user data, though the image itself goes
    // on with the code bytes.
    EXPECT_FALSE(disk.readItemsAt(3 * 2048 - 4, got.data(), 1, 8));
}

TEST_F(UsfDataDiskTest, PlainImagesReadAsTheyStandAndStopAtTheirEnd)
{
    std::string bytes = usfCountingBytes(512 * 20);
    write("disk", bytes);
    UsfDataDisk disk;
    ASSERT_TRUE(disk.openSource("disk"));
    EXPECT_EQ(disk.GetSize(), 512 * 20);
    std::string got(5000, 0);
    // Neither end is a multiple of 512: 3000 lies 440 bytes into sector 5, and 8000 lies 320 bytes
    // into sector 15.
    ASSERT_TRUE(disk.readItemsAt(3000, got.data(), 1, 5000));
    EXPECT_EQ(got, bytes.substr(3000, 5000));
    EXPECT_FALSE(disk.readItemsAt(512 * 20 - 2, got.data(), 1, 4));
}

TEST_F(UsfDataDiskTest, DevicesThatCannotOpenOrHaveBadNamesFail)
{
    ASSERT_EQ(::mkdir((folder + "/dir").c_str(), 0700), 0);
    UsfDataDisk disk;
    EXPECT_FALSE(disk.openSource("dir"));
    EXPECT_FALSE(disk.openSource("../etc"));
    EXPECT_FALSE(disk.openSource("absent"));
    char b;
    EXPECT_FALSE(disk.Read(&b, 1));
}

TEST_F(UsfDataDiskTest, EjectReachesOnlyOpticalDevices)
{
    write("cd", std::string(2352 * 2, 0));
    write("disk", std::string(1024, 0));
    images->setBlockSize("cd", 2352);
    UsfDataDisk cd;
    ASSERT_TRUE(cd.openSource("cd"));
    // Ejecting also ends the use of the source, so the read below fails although the image is
    // still there.
    cd.Eject();
    EXPECT_EQ(images->ejectCount("cd"), 1);
    char b;
    EXPECT_FALSE(cd.Read(&b, 1));
    UsfDataDisk disk;
    ASSERT_TRUE(disk.openSource("disk"));
    disk.Eject();
    // Without a block size of 2352 the image counts as a plain disk, and the request does not
    // reach the backend.
    EXPECT_EQ(images->ejectCount("disk"), 0);
}

} // namespace
