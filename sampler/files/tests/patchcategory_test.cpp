/*
 * Checks how program files get their category pairs: the binary index and its reading and writing,
 * the name tables, the filler that turns paths into keys, and the cache that follows archives as
 * they are mounted and unmounted. The plain tests work on byte strings put together by the pcat
 * helpers. The fixture tests build an archive on disk, mount it through a file system the cache
 * listens to, and then look programs up by archive URL. The cache, its scan switch, the user names
 * and the program reader are shared by the whole process, so a test that changes them puts them
 * back, before any assertion that could end it early where it can.
 */
#include "framework/files/fmemorystream.h"
#include "sampler/files/tests/archive_testsupport.h"
#include "sampler/files/vstpath.h"
#include "platform/fs/tests/savemode_check.h"

#include <cstring>
#include <utime.h>

namespace {

// Returns what write() puts into a memory stream. The bytes are copied with their length, since
// they contain zeros, and before release() gives up the stream that holds them.
std::string pcatBytesOf(const VsPatchCategoryIndex& index)
{
    auto* memory = new FMemoryStream;
    EXPECT_TRUE(index.write(memory));
    std::string bytes(memory->getData(), size_t(memory->getSize()));
    memory->release();
    return bytes;
}

// Feeds raw bytes to read() and returns its answer. The stream stands at its end after writeRaw,
// so it is moved back to the start first.
bool pcatReadBytes(VsPatchCategoryIndex& index, const std::string& bytes)
{
    auto* memory = new FMemoryStream;
    memory->writeRaw(bytes.data(), int64_t(bytes.size()));
    memory->seek(0, kSeekSet);
    bool ok = index.read(memory);
    memory->release();
    return ok;
}

// Spells out little-endian order byte by byte, so the expected text doesn't depend on the machine:
// 2 gives 02 00 00 00, and -1 gives four FF bytes.
std::string pcatLe32(int32_t v)
{
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i)
        s[size_t(i)] = char((uint32_t(v) >> (8 * i)) & 0xFF);
    return s;
}

// One entry as stored: the path, a zero, then category and subcategory as 16-bit little-endian
// values. The pair (7, -1) becomes 07 00 FF FF, so -1 survives as a signed value.
std::string pcatEntryBytes(const std::string& path, int16_t category, int16_t subcategory)
{
    std::string s = path;
    s += '\0';
    s += char(category & 0xFF);
    s += char((uint16_t(category) >> 8) & 0xFF);
    s += char(subcategory & 0xFF);
    s += char((uint16_t(subcategory) >> 8) & 0xFF);
    return s;
}

TEST(PatchCategoryIndex, VersionOneRoundTripsByteForByte)
{
    VsPatchCategoryIndex index;
    index.add("Piano/Grand.fxp", { 13, 3 });
    index.add("Drums.fxp", { 7, -1 });
    std::string first = pcatBytesOf(index);
    // Entries are written in the order they were added. Here that makes a 12-byte header, 20 bytes
    // for the first entry and 14 for the second, 46 in all.
    EXPECT_EQ(first, "PCat" + pcatLe32(1) + pcatLe32(2) + pcatEntryBytes("Piano/Grand.fxp", 13, 3) + pcatEntryBytes("Drums.fxp", 7, -1));

    VsPatchCategoryIndex back;
    ASSERT_TRUE(pcatReadBytes(back, first));
    EXPECT_EQ(back.getCount(), 2);
    VsPatchCategory pair;
    ASSERT_TRUE(back.find(pair, "Drums.fxp"));
    EXPECT_EQ(pair, (VsPatchCategory { 7, -1 }));
    // Keys are compared with regard to case.
    EXPECT_FALSE(back.find(pair, "drums.fxp"));
    EXPECT_EQ(pcatBytesOf(back), first);
}

TEST(PatchCategoryIndex, BadFilesFailAndLeaveTheEntries)
{
    const std::string good = pcatEntryBytes("a.fxp", 1, 2);
    struct Case
    {
        const char* what;
        std::string bytes;
    };
    // Each case breaks one thing in an otherwise readable index. With the huge count, reading has
    // to end where the data ends and cannot rely on the count, whether to loop or to reserve room.
    const Case cases[] = {
        { "other tag", "PCaX" + pcatLe32(1) + pcatLe32(1) + good },
        { "version 2", "PCat" + pcatLe32(2) + pcatLe32(1) + good },
        { "negative count", "PCat" + pcatLe32(1) + pcatLe32(-1) + good },
        { "count beyond the file", "PCat" + pcatLe32(1) + pcatLe32(2) + good },
        { "huge count", "PCat" + pcatLe32(1) + pcatLe32(0x7FFFFFFF) + good },
        { "path without its end", "PCat" + pcatLe32(1) + pcatLe32(1) + std::string(6, 'a') },
        { "values cut", "PCat" + pcatLe32(1) + pcatLe32(1) + "a.fxp" + std::string(1, '\0') + "\x01\x00\x02" },
        { "path longer than the limit", "PCat" + pcatLe32(1) + pcatLe32(1) + pcatEntryBytes(std::string(5000, 'p'), 1, 1) },
        { "header cut", "PCat" + pcatLe32(1) },
    };
    for (const Case& c : cases) {
        VsPatchCategoryIndex index;
        // An entry present before the failed read shows that read() takes over nothing until the
        // whole input has proved good: neither is this entry lost nor is "a.fxp" added from a
        // half-read file.
        index.add("kept.fxp", { 3, 1 });
        EXPECT_FALSE(pcatReadBytes(index, c.bytes)) << c.what;
        VsPatchCategory pair;
        EXPECT_TRUE(index.find(pair, "kept.fxp")) << c.what;
        EXPECT_EQ(index.getCount(), 1) << c.what;
    }
}

TEST(PatchCategoryIndex, LineFeedsEndPathsAndACountOfZeroIsEmpty)
{
    VsPatchCategoryIndex index;
    // The first path ends in a carriage return and a line feed, neither of which becomes part of
    // the key. The values are given with their length of 4, because a literal taken as a C string
    // would end at its first zero byte.
    std::string bytes = "PCat" + pcatLe32(1) + pcatLe32(2) + "a.fxp\r\n" + std::string("\x03\x00\x01\x00", 4) + "b.fxp\n"
                        + std::string("\x04\x00\x00\x00", 4);
    ASSERT_TRUE(pcatReadBytes(index, bytes));
    VsPatchCategory pair;
    ASSERT_TRUE(index.find(pair, "a.fxp"));
    EXPECT_EQ(pair, (VsPatchCategory { 3, 1 }));
    EXPECT_TRUE(index.find(pair, "b.fxp"));

    // The index still holds two entries here, so this also shows that a successful read replaces
    // the contents and doesn't add to them.
    ASSERT_TRUE(pcatReadBytes(index, "PCat" + pcatLe32(1) + pcatLe32(0)));
    EXPECT_TRUE(index.isEmpty());
}

TEST(PatchCategoryNames, TablesAnswerNamesAbbreviationsAndUserFavourites)
{
    EXPECT_STREQ(VsPatchCategory::getName({ 7, 4 }, false), "DrumMenues");
    EXPECT_STREQ(VsPatchCategory::getName({ 7, 4 }, true), "DrM");
    EXPECT_STREQ(VsPatchCategory::getName({ 7, 12 }, false), "Loops3");
    // Subcategory 12 is the last one of category 7. One past the end answers null, not an empty
    // text, so callers have to check before they use the name.
    EXPECT_EQ(VsPatchCategory::getName({ 7, 13 }, false), nullptr);
    EXPECT_STREQ(VsPatchCategory::getName({ 4, 7 }, false), "Tuba");
    EXPECT_STREQ(VsPatchCategory::getName({ 0, 0 }, false), "-");
    EXPECT_EQ(VsPatchCategory::getName({ 0, 1 }, false), nullptr);
    EXPECT_EQ(VsPatchCategory::getName({ 8, 2 }, false), nullptr);
    EXPECT_STREQ(VsPatchCategory::getName({ 8, 1 }, true), "LPs");
    // Subcategory -1 stands for the whole category and answers "All", while a category of -1 has
    // no subcategory names and gives null. Only getCategoryName answers "All" for category -1.
    EXPECT_STREQ(VsPatchCategory::getName({ 12, -1 }, false), "All");
    EXPECT_EQ(VsPatchCategory::getName({ -1, 0 }, false), nullptr);
    EXPECT_STREQ(VsPatchCategory::getCategoryName({ 5, 0 }, false), "Chrom. Perc.");
    EXPECT_STREQ(VsPatchCategory::getCategoryName({ 16, 0 }, true), "Sco");
    EXPECT_STREQ(VsPatchCategory::getCategoryName({ -1, 0 }, false), "All");
    EXPECT_EQ(VsPatchCategory::getCategoryName({ 21, 0 }, false), nullptr);

    EXPECT_STREQ(VsPatchCategory::getName({ 1, 3 }, false), "Fav 2");
    // User name 1 belongs to subcategory 3 and user name 0 to subcategory 2, so the index is the
    // subcategory less two. Of the 200 characters, 127 are kept.
    VsPatchCategory::setUserName(1, std::string(200, 'u').c_str());
    EXPECT_EQ(strlen(VsPatchCategory::getName({ 1, 3 }, false)), 127u);
    VsPatchCategory::setUserName(1, "My Leads");
    // A user name has no abbreviation of its own, so the short form gives the same text.
    EXPECT_STREQ(VsPatchCategory::getName({ 1, 3 }, true), "My Leads");
    // An index outside the table and a null name are both accepted; the names read below are
    // unaffected.
    VsPatchCategory::setUserName(5, "ignored");
    VsPatchCategory::setUserName(0, nullptr);
    EXPECT_STREQ(VsPatchCategory::getName({ 1, 2 }, false), "Fav 1");
    // An empty name brings the built-in one back, which also leaves the shared table as later
    // tests expect it.
    VsPatchCategory::setUserName(1, "");
    EXPECT_STREQ(VsPatchCategory::getName({ 1, 3 }, false), "Fav 2");
}

TEST(PatchCategoryFiller, KeysAreUrlPathsOrWholeTexts)
{
    VsPatchCategoryIndex index;
    CategoryIndexFiller filler(&index);
    // For a URL the key is the part after the host, without a leading slash, so it doesn't depend
    // on the token the archive is mounted under. A plain path is kept whole, slash included.
    filler.add(VstUrl("archive://EXPORT/Leads/Saw.fxp"), { 17, 1 });
    filler.add(VstPath("/home/u/Pad.fxp"), { 18, 2 });
    // Without a category the program is still entered, with the default pair.
    filler.programExported(VstPath("/home/u/None.fxp"), nullptr);
    VsPatchCategory pair;
    EXPECT_TRUE(index.find(pair, "Leads/Saw.fxp"));
    EXPECT_TRUE(index.find(pair, "/home/u/Pad.fxp"));
    ASSERT_TRUE(index.find(pair, "/home/u/None.fxp"));
    EXPECT_EQ(pair, (VsPatchCategory {}));
}

// Adds the category cache to the archive fixture. The cache is a single instance that outlives
// each test's file system, so every test has to register it anew.
class PatchCategoryCacheTest : public ArchiveFixture
{
protected:
    void SetUp() override
    {
        ArchiveFixture::SetUp();
        // Mounting reaches the cache through this registration. Without it no index would be
        // loaded and the lookups below would fail.
        fileSystem->addListener(&VsPatchCategoryCache::instance());
    }

    // Builds an archive that carries the given index beside the other files. The map is taken by
    // value so that the index can be added without touching the caller's.
    std::string archiveWithIndex(const std::string& name, const VsPatchCategoryIndex& index,
                                 std::map<std::string, std::string> files = {})
    {
        files[VsPatchCategoryIndex::kFileName] = pcatBytesOf(index);
        return archiveWithDescription(temp.path, name, files);
    }

    static bool lookup(const char* url, VsPatchCategory& pair)
    {
        return VsPatchCategoryCache::instance().lookup(pair, VstUrl(url));
    }

    // The cache's own copy of an index, kept in the preferences and named after the archive's
    // token, so it must be asked for by token and not by archive name.
    std::string localCopy() const { return prefs + "/Patch Categories/" + kArchiveTestToken + ".bin"; }
};

TEST_F(PatchCategoryCacheTest, MountedArchivesBringTheirIndexAndTakeItAway)
{
    VsPatchCategoryIndex index;
    index.add("Grand.fxp", { 13, 2 });
    index.add("Kit/Rock.fxp", { 7, 3 });
    std::string token;
    ASSERT_TRUE(mount(archiveWithIndex("piano", index), token));
    VsPatchCategory pair;
    ASSERT_TRUE(lookup(("archive://" + token + "/Kit/Rock.fxp").c_str(), pair));
    EXPECT_EQ(pair, (VsPatchCategory { 7, 3 }));
    // A mounted archive without an entry for the program, an unknown host and a path that is no
    // URL all answer false.
    EXPECT_FALSE(lookup(("archive://" + token + "/Other.fxp").c_str(), pair));
    EXPECT_FALSE(lookup("archive://UNKNOWN/Grand.fxp", pair));
    EXPECT_FALSE(VsPatchCategoryCache::instance().lookup(pair, VstPath("/Grand.fxp")));
    // Mounting alone has written the copy.
    EXPECT_TRUE(std::filesystem::exists(localCopy()));
    EXPECT_TRUE(accessProgramFileCategory(VstUrl(("archive://" + token + "/Grand.fxp").c_str()), pair));
    EXPECT_EQ(pair, (VsPatchCategory { 13, 2 }));

    // The description asks the cache for its programs' categories.
    ArchiveInfo* info = fileSystem->getArchiveInfo(token.c_str());
    EXPECT_FALSE(info->hasCategory({ 13, -1 })); // no programs stored in the archive itself

    ASSERT_TRUE(fileSystem->unmount(token.c_str(), false, false));
    EXPECT_EQ(VsPatchCategoryCache::instance().getIndex(token.c_str()), nullptr);
    // Mounted again, the index comes back (from the local copy).
    ASSERT_TRUE(mount(temp.file("piano.qzb"), token));
    EXPECT_TRUE(lookup(("archive://" + token + "/Grand.fxp").c_str(), pair));
}

// The index written beside an archive is one of the user's files: the mode
// new files get, or the one of the file it replaces.
TEST_F(PatchCategoryCacheTest, AnIndexBuiltBesideItsArchiveHasTheModeOfANewFileOrKeepsItsOwn)
{
    VsPatchCategoryIndex index;
    index.add("Grand.fxp", { 13, 2 });
    std::string token;
    ASSERT_TRUE(mount(archiveWithIndex("piano", index), token));
    FFileArchive* archive = fileSystem->getMountedArchive(token.c_str());
    ASSERT_NE(archive, nullptr);
    // The folder beside an archive bears the archive's name without its extension: piano.qzb goes
    // with piano/.
    const std::string beside = temp.file("piano") + "/" + VsPatchCategoryIndex::kFileName;
    savemode::expectSaveModes(beside, [&](int) {
        // A fresh index for each save, so no entries carry over from the save before.
        VsPatchCategoryIndex built;
        return built.buildFromArchive(archive, false);
    });
}

TEST_F(PatchCategoryCacheTest, AnEmptyIndexIsNotKept)
{
    VsPatchCategoryIndex empty;
    std::string token;
    ASSERT_TRUE(mount(archiveWithIndex("piano", empty), token));
    EXPECT_EQ(VsPatchCategoryCache::instance().getIndex(token.c_str()), nullptr);
}

TEST_F(PatchCategoryCacheTest, AnUnreadableLocalCopyIsReplacedByTheArchivesIndex)
{
    VsPatchCategoryIndex index;
    index.add("Grand.fxp", { 13, 2 });
    std::string file = archiveWithIndex("piano", index);
    std::filesystem::create_directories(prefs + "/Patch Categories");
    // A version 2 header, which read() refuses, stands in for a damaged copy.
    archiveWriteText(localCopy(), "PCat" + pcatLe32(2) + pcatLe32(0));
    std::string token;
    ASSERT_TRUE(mount(file, token));
    VsPatchCategory pair;
    EXPECT_TRUE(lookup(("archive://" + token + "/Grand.fxp").c_str(), pair));
    VsPatchCategoryIndex copy;
    // The lookup could have been answered from memory alone; reading the file again shows that the
    // copy on disk was replaced as well.
    std::vector<unsigned char> bytes = filesReadBytes(localCopy());
    ASSERT_TRUE(pcatReadBytes(copy, std::string(bytes.begin(), bytes.end())));
    EXPECT_EQ(copy.getCount(), 1);
}

TEST_F(PatchCategoryCacheTest, AnOlderLocalCopyIsRefreshedAndAFreshOneIsUsed)
{
    VsPatchCategoryIndex inArchive;
    inArchive.add("Grand.fxp", { 13, 2 });
    std::string file = archiveWithIndex("piano", inArchive);
    VsPatchCategoryIndex stale;
    // The same key with another pair, so the pair found tells which of the two indexes was used.
    stale.add("Grand.fxp", { 1, 1 });
    std::filesystem::create_directories(prefs + "/Patch Categories");
    archiveWriteText(localCopy(), pcatBytesOf(stale));
    // Access and modification time are set far back, which makes the copy older than the archive
    // written a moment ago.
    struct utimbuf old { 1000000000, 1000000000 };
    ASSERT_EQ(utime(localCopy().c_str(), &old), 0);
    std::string token;
    ASSERT_TRUE(mount(file, token));
    VsPatchCategory pair;
    ASSERT_TRUE(lookup(("archive://" + token + "/Grand.fxp").c_str(), pair));
    EXPECT_EQ(pair, (VsPatchCategory { 13, 2 }));
    ASSERT_TRUE(fileSystem->unmount(token.c_str(), false, false));

    // A local copy newer than the archive is read instead of the archive.
    archiveWriteText(localCopy(), pcatBytesOf(stale));
    // Now the copy is given a time later than the archive's. The archive still says (13, 2), so an
    // answer of (1, 1) can only come from the copy.
    struct utimbuf future { 2000000000, 2000000000 };
    ASSERT_EQ(utime(localCopy().c_str(), &future), 0);
    ASSERT_TRUE(mount(file, token));
    ASSERT_TRUE(lookup(("archive://" + token + "/Grand.fxp").c_str(), pair));
    EXPECT_EQ(pair, (VsPatchCategory { 1, 1 }));
}

TEST_F(PatchCategoryCacheTest, ProgramsBesideTheArchiveNewerThanItsIndexAreDropped)
{
    VsPatchCategoryIndex index;
    index.add("Side.fxp", { 3, 1 });
    index.add("Inside.fxp", { 4, 1 });
    std::string file = archiveWithIndex("piano", index, { { "Inside.fxp", "program" } });
    std::filesystem::create_directories(temp.file("piano"));
    // Written after the archive, and so newer than the index inside it. What the index says about
    // this program may no longer hold, and its entry is dropped.
    archiveWriteText(temp.file("piano/Side.fxp"), "program beside");
    std::string token;
    ASSERT_TRUE(mount(file, token));
    VsPatchCategory pair;
    EXPECT_FALSE(lookup(("archive://" + token + "/Side.fxp").c_str(), pair));
    EXPECT_TRUE(lookup(("archive://" + token + "/Inside.fxp").c_str(), pair));
    ArchiveInfo* info = fileSystem->getArchiveInfo(token.c_str());
    // Subcategory -1 asks whether the category occurs at all, whatever the subcategory.
    EXPECT_TRUE(info->hasCategory({ 4, -1 }));
    EXPECT_TRUE(info->hasCategory({ 4, 1 }));
    // The program beside the archive has no index entry and no reader yet: (0, 0).
    EXPECT_TRUE(info->hasCategory({ 0, 0 }));
    EXPECT_FALSE(info->hasCategory({ 3, -1 }));
}

TEST_F(PatchCategoryCacheTest, ProgramFilesAreReadWhenTheCacheDoesNotKnowThem)
{
    setProgramFileCategoryReader([](const VstPath& path, VsPatchCategory& pair) {
        pair = { 9, 3 };
        // The return value decides, not the pair: the pair is filled for the wave file too, yet
        // the answer there is false.
        return strstr(path.getCString(), ".fxp") != nullptr;
    });
    VsPatchCategory pair;
    EXPECT_TRUE(accessProgramFileCategory(VstPath("/x/Guitar.fxp"), pair));
    EXPECT_EQ(pair, (VsPatchCategory { 9, 3 }));
    EXPECT_FALSE(accessProgramFileCategory(VstPath("/x/Guitar.wav"), pair));
    // The reader is global. Left in place, it would answer in later tests that count on there
    // being none.
    setProgramFileCategoryReader(nullptr);
    EXPECT_FALSE(accessProgramFileCategory(VstPath("/x/Guitar.fxp"), pair));
}

TEST_F(PatchCategoryCacheTest, WithScanOnAnArchiveWithoutIndexGetsOneBuiltBesideIt)
{
    setProgramFileCategoryReader([](const VstPath&, VsPatchCategory& pair) {
        pair = { 11, 2 };
        return true;
    });
    VsPatchCategoryCache::instance().setScan(true);
    std::string token;
    bool mounted = mount(archiveWithDescription(temp.path, "fx", { { "Hit.fxp", "p" }, { "a.wav", "w" } }), token);
    // Scan and reader are put back before the assertion, since a failed ASSERT leaves the test at
    // once and would pass them on to the next one.
    VsPatchCategoryCache::instance().setScan(false);
    setProgramFileCategoryReader(nullptr);
    ASSERT_TRUE(mounted);
    VsPatchCategory pair;
    ASSERT_TRUE(lookup(("archive://" + token + "/Hit.fxp").c_str(), pair));
    EXPECT_EQ(pair, (VsPatchCategory { 11, 2 }));
    // The reader accepts every file, so the wave file is kept out by the choice of files to index.
    EXPECT_FALSE(lookup(("archive://" + token + "/a.wav").c_str(), pair));
    EXPECT_TRUE(std::filesystem::exists(temp.file("fx/patchcategories.bin")));
}

TEST_F(PatchCategoryCacheTest, AnArchivesCategoriesComeFromProgramsInItsFoldersOnceItIsMounted)
{
    // The reader tells the category by the program's folder.
    setProgramFileCategoryReader([](const VstPath& path, VsPatchCategory& pair) {
        const char* text = path.getCString();
        // The slashes on both sides match only if the reader is handed the path with its folders:
        // Warm.fxp then gives (3, 7) and Lead.fxp (5, 1).
        pair = strstr(text, "/Pads/Deep/") ? VsPatchCategory { 3, 7 } : VsPatchCategory { 5, 1 };
        return true;
    });
    // A description made by hand that shares only the GUID with the archive mounted later, and so
    // has to find it through that.
    ArchiveInfo early;
    FUID id;
    ASSERT_TRUE(ArchiveInfo::parseBracedGuid(id, kArchiveTestGuid));
    early.setGuid(id);
    // Asked before the archive is mounted: no answer yet, and no list kept.
    EXPECT_FALSE(early.hasCategory({ 3, -1 }));
    EXPECT_FALSE(early.hasCategoryList());

    std::string token;
    const bool mounted = mount(archiveWithDescription(temp.path, "pads",
                                   { { "Pads/Deep/Warm.fxp", "p" }, { "Lead.fxp", "p" }, { "Pads/Deep/a.wav", "w" } }),
                               token);
    ArchiveInfo* info = mounted ? fileSystem->getArchiveInfo(token.c_str()) : nullptr;
    struct Case
    {
        VsPatchCategory asked;
        bool found;
    } const cases[] = {
        { { 3, 7 }, true }, { { 3, -1 }, true }, { { 3, 6 }, false }, { { 5, 1 }, true }, { { 4, -1 }, false },
    };
    // Both descriptions must agree, including the one that was asked too early. A null one is
    // skipped, so that the reader is removed below before the test can end.
    for (ArchiveInfo* d : { info, &early }) {
        if (!d)
            continue;
        for (const Case& c : cases)
            EXPECT_EQ(d->hasCategory(c.asked), c.found) << c.asked.category << "," << c.asked.subcategory;
        EXPECT_EQ(d->getCategories().size(), 2u) << "the wave file is no program";
    }
    setProgramFileCategoryReader(nullptr);
    ASSERT_TRUE(mounted);
    ASSERT_NE(info, nullptr);
}

TEST_F(PatchCategoryCacheTest, AnIndexBuiltOnScanListsProgramsInFolders)
{
    setProgramFileCategoryReader([](const VstPath&, VsPatchCategory& pair) {
        pair = { 2, 4 };
        return true;
    });
    VsPatchCategoryCache::instance().setScan(true);
    std::string token;
    bool mounted = mount(archiveWithDescription(temp.path, "kit", { { "Kits/Rock/Hit.fxp", "p" } }), token);
    VsPatchCategoryCache::instance().setScan(false);
    setProgramFileCategoryReader(nullptr);
    ASSERT_TRUE(mounted);
    VsPatchCategory pair;
    // The key keeps the folders inside the archive, not just the file name.
    ASSERT_TRUE(lookup(("archive://" + token + "/Kits/Rock/Hit.fxp").c_str(), pair));
    EXPECT_EQ(pair, (VsPatchCategory { 2, 4 }));
}

TEST_F(PatchCategoryCacheTest, TheCacheLeavesAFileSystemThatEnds)
{
    dropFileSystem();
    fileSystem = new FVstFileSystem;
    setVstFileSystem(fileSystem);
    fileSystem->addListener(&VsPatchCategoryCache::instance());
    auto* killed = new FMessage(FVstFileSystem::kKilledMessage);
    // The message is delivered by hand while the file system still lives, so its listener list can
    // be examined afterwards. The answer 1 says the message was handled.
    EXPECT_EQ(VsPatchCategoryCache::instance().receiveMessage(killed), 1);
    killed->release();
    EXPECT_FALSE(fileSystem->getListeners().containsPointer(&VsPatchCategoryCache::instance()));
}

} // namespace
