/*
 * Checks a FAT reader against disk images in memory, some of them damaged. UsfFatWriter builds an
 * image and a DosTestReader takes its bytes. mountVolume scans the directories into a flat list of
 * nodes with the volume itself at index 0, and path lookup and selection work on that list, so
 * mounting comes first. Reads follow the chain of the current file, so selectFile comes before
 * them. The last test compares the reader with mkfs.fat and mtools and skips itself when they are
 * not installed.
 */
#include "platform/sys/tests/childwait.h"
#include "sampler/import/core/usfdata.h"
#include "sampler/import/formats/usfimportdos.h"

#include "usffatwriter.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

// The FAT reader with the Kurzweil suffixes registered, over bytes in memory.
struct DosTestReader : UsfImportDos
{
    explicit DosTestReader(const std::vector<uint8_t>& image, bool filters = true)
    {
        auto* source = new UsfDataMemory(image.data(), image.size());
        source->markOwned();
        setData(source);
        if (filters) {
            addExtension(".krz", 4);
            addExtension(".k25", 4);
            addExtension(".k26", 4);
        }
    }

    std::vector<std::string> names()
    {
        std::vector<std::string> out;
        for (int32_t i = 0; i < getNodeCount(); ++i)
            out.emplace_back(getNodeName(i));
        return out;
    }

    // The current file's bytes, read through its chain.
    std::vector<uint8_t> readFile(int64_t size)
    {
        std::vector<uint8_t> out(static_cast<size_t>(size));
        // A failed read gives an empty vector, so a comparison with the expected bytes fails
        // rather than looking at a half-filled buffer.
        if (size > 0 && !readSourceAt(0, out.data(), 1, size))
            out.clear();
        return out;
    }
};

// The i * 7 part repeats after 256 bytes, so alone it would make all clusters of 512 bytes equal
// and hide a wrong cluster order. The i / 251 part shifts them: with seed 5, byte 0 is 5 and byte
// 512 is 5 + 3584 + 2, which is 7 modulo 256.
std::vector<uint8_t> dosTestBytes(size_t n, uint8_t seed)
{
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i)
        v[i] = uint8_t(seed + i * 7 + i / 251);
    return v;
}

// SOUNDS holds PIANO.KRZ, STRINGS.K25 (fragmented) and README.TXT; ONLYTXT
// holds a text file alone; the root has a volume label, a long-name entry, a
// deleted entry, a read-only file and a folder with extra attribute bits.
UsfFatWriter dosTestDisk()
{
    UsfFatWriter w;
    w.addEntry(0, UsfFatWriter::entry("MYDISK", "", 0x08, 0, 0));
    int32_t onlyText = w.folder(0, "ONLYTXT");
    int32_t sounds = w.folder(0, "SOUNDS");
    w.file(onlyText, "NOTES", "TXT", dosTestBytes(40, 1));
    std::vector<uint8_t> lfn = UsfFatWriter::entry("ALONGNAM", "KRZ", 0x0F, 0, 0);
    w.addEntry(0, lfn);
    std::vector<uint8_t> deleted = UsfFatWriter::entry("GONE", "KRZ", 0x20, 0, 0);
    deleted[0] = 0xE5;
    w.addEntry(0, deleted);
    w.file(0, "LOCKED", "KRZ", dosTestBytes(10, 2), 0x21);
    // 0x30 is the directory bit 0x10 with the archive bit 0x20. The reader leaves such a folder
    // out, so the tests count two sub-folders in the root.
    w.folder(0, "ODD", 0x30);
    w.file(0, ".HIDDEN", "K26", dosTestBytes(20, 3));
    w.file(sounds, "PIANO", "KRZ", dosTestBytes(700, 4));
    // 1300 bytes need three clusters of 512. Their numbers go down and then up, so reading
    // straight on from cluster 40 gives wrong bytes.
    w.fileIn(sounds, "STRINGS", "K25", dosTestBytes(1300, 5), {40, 30, 35});
    w.file(sounds, "README", "TXT", dosTestBytes(30, 6));
    return w;
}

TEST(UsfImportDos, TreeListsRegisteredFilesBreadthFirst)
{
    DosTestReader r(dosTestDisk().image());
    ASSERT_TRUE(r.mountVolume("Kurzweil"));
    // Root entries first, then each folder's entries, level by level; the
    // label, long-name, deleted, read-only, odd-folder and text entries are
    // left out and a file named with a dot is kept.
    EXPECT_EQ(r.names(), (std::vector<std::string>{"Kurzweil", "ONLYTXT", "SOUNDS", ".HIDDEN.K26", "PIANO.KRZ",
                                                   "STRINGS.K25"}));
    // Entries are linked by index: firstEntry leads into a folder, nextEntry to its next entry,
    // and -1 ends the list. Node 0 is the root and cannot be an entry, so a firstEntry of 0 means
    // an empty folder, as for ONLYTXT. The lists end at node 3 for the root and node 5 for SOUNDS.
    EXPECT_EQ(r.getNode(1)->firstEntry, 0);
    EXPECT_EQ(r.getNode(2)->firstEntry, 4);
    EXPECT_EQ(r.getNode(3)->nextEntry, -1);
    EXPECT_EQ(r.getNode(5)->nextEntry, -1);
    EXPECT_EQ(r.getNode(4)->typeCode, 4);
}

TEST(UsfImportDos, FolderOfOnlyUnlistedFilesDoesNotTakeTheNextFoldersEntries)
{
    DosTestReader r(dosTestDisk().image());
    ASSERT_TRUE(r.mountVolume("Kurzweil"));
    // ONLYTXT is scanned just before SOUNDS: its entries must stay empty.
    EXPECT_EQ(r.selectFolder("/Kurzweil/ONLYTXT/"), kUsfNotFound);
    ASSERT_EQ(r.selectFolder("/Kurzweil/SOUNDS/"), kUsfOk);
    EXPECT_EQ(r.getFileEntryCount(), 2);
    EXPECT_EQ(r.getFolderEntryCount(), 0);
    // The index counts matches within the selected folder, so 2 is past the end and gives null.
    // Type 0 does not restrict the match: it finds PIANO.KRZ, whose code is 4.
    EXPECT_STREQ(r.getFileNameOfType(0, 0), "PIANO.KRZ");
    EXPECT_STREQ(r.getFileNameOfType(1, 4), "STRINGS.K25");
    EXPECT_EQ(r.getFileNameOfType(2, 0), nullptr);
    EXPECT_EQ(r.countFilesOfType(4), 2);
    EXPECT_EQ(r.countFilesOfType(7), 0);
}

// The first component is dropped without a comparison, so /X/ works like the volume's name, and
// the leading slash is optional. Later components are compared with case.
TEST(UsfImportDos, PathsIgnoreTheRootComponent)
{
    DosTestReader r(dosTestDisk().image());
    ASSERT_TRUE(r.mountVolume("Kurzweil"));
    struct Case
    {
        const char* path;
        int32_t index;
    } cases[] = {
        {"/Kurzweil/SOUNDS/PIANO.KRZ", 4}, {"/X/SOUNDS/PIANO.KRZ", 4}, {"Kurzweil/SOUNDS/STRINGS.K25", 5},
        {"/Kurzweil", 0}, {"/Kurzweil/SOUNDS/", 2}, {"/Kurzweil/sounds/PIANO.KRZ", -1},
        {"/Kurzweil/SOUNDS/PIANO.KRZ/X", -1}, {"/Kurzweil/ONLYTXT/NOTES.TXT", -1}, {"/Kurzweil/SOUNDS/NONE.KRZ", -1},
        // Only names of the one folder are candidates: nothing of the root.
        {"/Kurzweil/SOUNDS/SOUNDS", -1},
        // An empty folder leads nowhere, not back to the root.
        {"/Kurzweil/ONLYTXT/Kurzweil", -1},
    };
    // In the ONLYTXT/Kurzweil case, a firstEntry of 0 followed as an index would reach node 0,
    // whose name is Kurzweil, and the lookup would give 0 instead of -1.
    for (const auto& c : cases)
        EXPECT_EQ(r.findEntryIndex(c.path), c.index) << c.path;
    EXPECT_EQ(r.findFolderIndex("/Kurzweil/SOUNDS/PIANO.KRZ"), -1);
    ASSERT_EQ(r.selectFolder("/Kurzweil/"), kUsfOk);
    EXPECT_EQ(r.getFolderEntryCount(), 2);
    EXPECT_EQ(r.getFileEntryCount(), 1);
    EXPECT_STREQ(r.getSubFolderName(1), "SOUNDS");
    EXPECT_FALSE(r.selectFile("/Kurzweil/SOUNDS/"));
    EXPECT_EQ(r.getCurrentFile(), -1);
}

TEST(UsfImportDos, FilesReadThroughTheirClusterChains)
{
    UsfFatWriter w = dosTestDisk();
    // The same disk is read twice, once from its first byte and once with the boot sector at 8704,
    // which is 17 sectors of 512. Nodes and contents must not change, so positions have to include
    // the boot offset.
    for (const std::vector<uint8_t>& image : {w.image(), UsfFatWriter::behindMark(w.image())}) {
        DosTestReader r(image);
        ASSERT_TRUE(r.mountVolume("Kurzweil"));
        EXPECT_EQ(r.getBootOffset(), image.size() > w.image().size() ? 8704 : 0);
        EXPECT_EQ(r.getNodeCount(), 6);
        ASSERT_TRUE(r.selectFile("/X/SOUNDS/STRINGS.K25"));
        EXPECT_EQ(r.getCurrentFileSize(), 1300);
        EXPECT_EQ(r.readFile(1300), dosTestBytes(1300, 5));
        // A read across the second cluster boundary on its own.
        uint8_t piece[8];
        // The file's second cluster ends at byte 1024, so four of these bytes come from cluster 30
        // and four from cluster 35.
        ASSERT_TRUE(r.readSourceAt(1020, piece, 1, 8));
        const std::vector<uint8_t> strings = dosTestBytes(1300, 5);
        EXPECT_EQ(std::vector<uint8_t>(piece, piece + 8), std::vector<uint8_t>(strings.begin() + 1020, strings.begin() + 1028));
        ASSERT_TRUE(r.selectFile("/X/SOUNDS/PIANO.KRZ"));
        EXPECT_EQ(r.readFile(700), dosTestBytes(700, 4));
    }
}

TEST(UsfImportDos, WithoutFiltersEveryFileIsListedWithCodeMinusOne)
{
    DosTestReader r(dosTestDisk().image(), false);
    ASSERT_TRUE(r.mountVolume("Disk"));
    ASSERT_EQ(r.selectFolder("/Disk/ONLYTXT"), kUsfOk);
    EXPECT_STREQ(r.getFileNameOfType(0, 0), "NOTES.TXT");
    EXPECT_EQ(r.getNode(r.findEntryIndex("/Disk/ONLYTXT/NOTES.TXT"))->typeCode, -1);
}

TEST(UsfImportDos, ExtensionKeepsItsBlanks)
{
    UsfFatWriter w;
    w.file(0, "PIANO", "K", dosTestBytes(10, 1));
    DosTestReader r(w.image(), false);
    ASSERT_TRUE(r.mountVolume("Kurzweil"));
    ASSERT_EQ(r.getNodeCount(), 2);
    // Only the name loses its padding. The extension field is three bytes wide and comes back
    // whole, so K keeps two blanks.
    EXPECT_STREQ(r.getNodeName(1), "PIANO.K  ");
}

TEST(UsfImportDos, EmptyRootSelectsWithNoEntries)
{
    UsfFatWriter w;
    DosTestReader r(w.image());
    ASSERT_TRUE(r.mountVolume("Kurzweil"));
    EXPECT_EQ(r.selectFolder("/Kurzweil/"), kUsfOk);
    EXPECT_EQ(r.getFolderEntryCount(), 0);
    EXPECT_EQ(r.getFileEntryCount(), 0);
    EXPECT_EQ(r.getSubFolderName(0), nullptr);
    EXPECT_FALSE(r.selectFile("/Kurzweil/A.KRZ"));
}

// Each case overwrites one boot sector field of a good image. 0xFF 0xFF is 65535 sectors or
// entries, more than this small disk has room for.
TEST(UsfImportDos, UnusableBootSectorsAreRefused)
{
    struct Case
    {
        const char* what;
        size_t offset;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"zero bytes per sector", 11, {0, 0}},
        {"zero sectors per cluster", 13, {0}},
        {"FAT past the disk", 14, {0xFF, 0xFF}},
        {"root directory past the disk", 17, {0xFF, 0xFF}},
        {"zero FAT size", 22, {0, 0}},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> image = dosTestDisk().image();
        for (size_t i = 0; i < c.bytes.size(); ++i)
            image[c.offset + i] = c.bytes[i];
        DosTestReader r(image);
        EXPECT_FALSE(r.mountVolume("Kurzweil")) << c.what;
        // A refused mount still leaves the root node, so the root folder can be selected and shows
        // no files.
        EXPECT_EQ(r.getNodeCount(), 1) << c.what;
        EXPECT_EQ(r.selectFolder("/Kurzweil"), kUsfOk) << c.what;
        EXPECT_EQ(r.getFileEntryCount(), 0) << c.what;
    }
    UsfImportDos none;
    EXPECT_FALSE(none.mountVolume("Kurzweil"));
}

// The refused entries leave no node behind. IN.KRZ stands after them in B, so the scan also has to
// go on past each one.
TEST(UsfImportDos, FolderLoopsAndClustersOutsideTheDataAreaAreNotFollowed)
{
    UsfFatWriter w;
    int32_t a = w.folder(0, "A");
    int32_t b = w.folder(a, "B");
    // B names A and itself as sub-folders (a loop), a folder in cluster 1 and
    // one past the disk's end.
    w.addEntry(b, UsfFatWriter::entry("BACK", "", 0x10, uint16_t(a), 0));
    w.addEntry(b, UsfFatWriter::entry("SELF", "", 0x10, uint16_t(b), 0));
    w.addEntry(b, UsfFatWriter::entry("LOW", "", 0x10, 1, 0));
    w.addEntry(b, UsfFatWriter::entry("FAR", "", 0x10, 60000, 0));
    w.file(b, "IN", "KRZ", dosTestBytes(5, 9));
    DosTestReader r(w.image());
    ASSERT_TRUE(r.mountVolume("Kurzweil"));
    EXPECT_EQ(r.names(), (std::vector<std::string>{"Kurzweil", "A", "B", "IN.KRZ"}));
    EXPECT_EQ(r.findEntryIndex("/K/A/B/IN.KRZ"), 3);
}

// The root and one folder per level give 1 + kMaxScanDepth nodes. The 40 nested folders must
// outnumber kMaxScanDepth: at 40 the test would pass without reaching the limit, and above 40 it
// would fail.
TEST(UsfImportDos, ScanStopsAtItsDepth)
{
    UsfFatWriter w;
    int32_t parent = 0;
    for (int32_t i = 0; i < 40; ++i)
        parent = w.folder(parent, std::string("D") + std::to_string(i));
    DosTestReader r(w.image());
    ASSERT_TRUE(r.mountVolume("Kurzweil"));
    EXPECT_EQ(r.getNodeCount(), 1 + UsfImportDos::kMaxScanDepth);
}

TEST(UsfImportDos, DirectoryWithoutEndStopsAtTheDisksEnd)
{
    UsfFatWriter w;
    w.clusters = 64;
    int32_t a = w.folder(0, "A");
    std::vector<uint8_t> image = w.image();
    // Every byte after A's entries looks like a file entry: no terminator.
    for (size_t at = size_t(w.clusterPos(a) + 64); at + 32 <= image.size(); at += 32) {
        std::vector<uint8_t> e = UsfFatWriter::entry("F", "TXT", 0x20, 0, 0);
        std::copy(e.begin(), e.end(), image.begin() + std::ptrdiff_t(at));
    }
    DosTestReader r(image);
    ASSERT_TRUE(r.mountVolume("Kurzweil"));
    // The TXT entries are filtered out, so only the root and A count. What matters is that the
    // scan comes to an end.
    EXPECT_EQ(r.getNodeCount(), 2);
}

TEST(UsfImportDos, ChainLoopEndsTheRead)
{
    UsfFatWriter w;
    w.fileIn(0, "LOOP", "KRZ", dosTestBytes(2048, 1), {10, 11, 12, 13});
    // With the next line the chain becomes 10, 11, 12, 12 and so on, so cluster 13 and its link
    // back to 11 are not reached.
    w.fat[13] = 11;
    w.fat[12] = 12;
    DosTestReader r(w.image());
    ASSERT_TRUE(r.mountVolume("Kurzweil"));
    ASSERT_TRUE(r.selectFile("/K/LOOP.KRZ"));
    // Cluster 12 links to itself: the read goes round until the chain's
    // length is used up, then fails instead of looping.
    std::vector<uint8_t> all(size_t(w.fat.size()) * 512 + 512);
    // The buffer is one cluster longer than the FAT has entries, so no chain without a repeat
    // could fill it.
    EXPECT_FALSE(r.readSourceAt(0, all.data(), 1, int64_t(all.size())));
    const std::vector<uint8_t> bytes = dosTestBytes(2048, 1);
    // The failed read leaves the file selected, and its first 1024 bytes, in clusters 10 and 11,
    // lie ahead of the loop.
    EXPECT_EQ(r.readFile(1024), std::vector<uint8_t>(bytes.begin(), bytes.begin() + 1024));
}

// ---- an image made by the system's FAT tools

bool dosTestHaveTools()
{
    return childwait::shell("command -v mkfs.fat >/dev/null 2>&1 && command -v mcopy >/dev/null 2>&1") == 0;
}

std::string dosTestRun(const std::string& command)
{
    return childwait::shellOutput(command);
}

void dosTestWriteFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// How often a file's chain does not go on with the next cluster.
int32_t dosTestChainBreaks(const std::vector<uint8_t>& disk, int64_t boot, int64_t position)
{
    // Works on the raw image, without the reader, so the fragmentation is confirmed independently.
    // FAT numbers are stored low byte first.
    auto word = [&](int64_t at) { return int64_t(disk[size_t(at)]) | int64_t(disk[size_t(at + 1)]) << 8; };
    const int64_t bps = word(boot + 11);
    const int64_t clusterBytes = bps * disk[size_t(boot + 13)];
    const int64_t fat = boot + word(boot + 14) * bps;
    const int64_t data = fat + disk[size_t(boot + 16)] * word(boot + 22) * bps + word(boot + 17) * 32;
    // Data clusters are numbered from 2, so a file three clusters into the data area starts at
    // cluster 5. If its links run 5, 6, 9, end, the step to 6 adds nothing and the step to 9 adds
    // 1.
    int64_t cluster = (position - data) / clusterBytes + 2;
    int32_t breaks = 0;
    for (int32_t steps = 0; steps < 100000; ++steps) {
        int64_t next = word(fat + 2 * cluster);
        if (next >= 0xFFF0)
            break;
        breaks += next != cluster + 1;
        cluster = next;
    }
    return breaks;
}

TEST(UsfImportDos, ImageMadeByMkfsFatAndMtools)
{
    if (!dosTestHaveTools())
        GTEST_SKIP() << "dosfstools or mtools not installed";
    char folder[] = "/tmp/usfdosXXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string dir = folder;
    const std::string img = dir + "/disk.img";
    const std::string m = "MTOOLS_SKIP_CHECK=1 MTOOLSRC=/dev/null ";
    ASSERT_EQ(childwait::shell("mkfs.fat -F 16 -s 1 -C " + img + " 8192 >/dev/null 2>&1"), 0);
    dosTestWriteFile(dir + "/piano.krz", dosTestBytes(5000, 1));
    dosTestWriteFile(dir + "/a.k25", dosTestBytes(9000, 2));
    dosTestWriteFile(dir + "/gap.krz", dosTestBytes(6000, 3));
    dosTestWriteFile(dir + "/tail.k25", dosTestBytes(3000, 4));
    dosTestWriteFile(dir + "/frag.krz", dosTestBytes(40000, 5));
    dosTestWriteFile(dir + "/read.txt", dosTestBytes(100, 6));
    std::string i = " -i " + img + " ";
    ASSERT_EQ(childwait::shell(m + "mmd" + i + "::SOUNDS"), 0);
    for (const char* f : {"piano.krz", "a.k25", "gap.krz", "tail.k25", "read.txt"})
        ASSERT_EQ(childwait::shell(m + "mcopy" + i + dir + "/" + f + " ::SOUNDS/"), 0);
    // A hole in the middle: the next file fills it and goes on after the tail.
    ASSERT_EQ(childwait::shell(m + "mdel" + i + "::SOUNDS/GAP.KRZ"), 0);
    // The hole has 12 clusters of 512 bytes (6000 bytes) and this file needs 79, so it cannot fit
    // in one piece.
    ASSERT_EQ(childwait::shell(m + "mcopy" + i + dir + "/frag.krz ::SOUNDS/"), 0);
    dosTestWriteFile(dir + "/Long Piano Name.krz", dosTestBytes(700, 7));
    ASSERT_EQ(childwait::shell(m + "mcopy" + i + "\"" + dir + "/Long Piano Name.krz\" ::/"), 0);
    // The result is not checked: a volume label is not listed, so the counts below hold with or
    // without it.
    childwait::shell(m + "mlabel" + i + "::SAMPLES >/dev/null 2>&1");

    const std::vector<uint8_t> image = usfFatReadImage(img);
    for (const std::vector<uint8_t>& disk : {image, UsfFatWriter::behindMark(image)}) {
        DosTestReader r(disk);
        ASSERT_TRUE(r.mountVolume("Kurzweil"));
        std::vector<std::string> names = r.names();
        EXPECT_EQ(names.size(), 7u);
        ASSERT_EQ(r.selectFolder("/Kurzweil/SOUNDS"), kUsfOk);
        EXPECT_EQ(r.getFileEntryCount(), 4);
        std::vector<std::string> files;
        for (int32_t k = 0; k < r.getFileEntryCount(); ++k)
            files.emplace_back(r.getFileNameOfType(k, 0));
        // FRAG.KRZ took the deleted file's directory slot and clusters.
        EXPECT_EQ(files, (std::vector<std::string>{"PIANO.KRZ", "A.K25", "FRAG.KRZ", "TAIL.K25"}));
        EXPECT_GT(dosTestChainBreaks(disk, r.getBootOffset(), r.getNode(r.findEntryIndex("/K/SOUNDS/FRAG.KRZ"))->position), 0);
        EXPECT_EQ(r.findEntryIndex("/Kurzweil/SOUNDS/PIANO.KRZ"), r.findEntryIndex("/X/SOUNDS/PIANO.KRZ"));
        for (const std::string& f : files) {
            ASSERT_TRUE(r.selectFile(("/Kurzweil/SOUNDS/" + f).c_str())) << f;
            // mtype reads the plain image in both rounds, so the second round compares the shifted
            // disk with the same contents.
            std::string expected = dosTestRun(m + "mtype" + i + "::SOUNDS/" + f);
            std::vector<uint8_t> got = r.readFile(r.getCurrentFileSize());
            EXPECT_EQ(std::string(got.begin(), got.end()), expected) << f;
        }
        // The long name's short entry is listed; its long-name entries are not.
        ASSERT_EQ(r.selectFolder("/Kurzweil"), kUsfOk);
        EXPECT_EQ(r.getFileEntryCount(), 1);
        // The rest of the short name is generated by the tool, so only six characters are
        // compared.
        EXPECT_EQ(std::string(r.getFileNameOfType(0, 0)).substr(0, 6), "LONGPI");
    }
    childwait::shell("rm -rf " + dir);
}

} // namespace
