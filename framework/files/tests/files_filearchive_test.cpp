/*
 * Builds a small archive in memory, writes it to the test folder, opens it as an FResourceArchive
 * and then looks up, changes, extracts and overlays its entries. Edits go to a cache folder on
 * disk and not into the archive file, so the tests compare three places: the node tree, the cache
 * and the archive's own bytes. The archives are reference counted; a test releases the one it
 * opened last of all, or earlier when it checks what outlives it.
 */
#include "framework/core/iprogresshook.h"
#include "framework/files/fconsole.h"
#include "framework/files/ffilestream.h"
#include "framework/files/fnativefilesystem.h"
#include "framework/files/fresourcearchive.h"
#include "framework/files/tests/archive_test_support.h"
#include "framework/files/tests/stringconsole.h"

#include <gtest/gtest.h>

namespace {

class FileArchive : public ArchiveTest
{
protected:
    // /images/knob.png, /images/empty (no data) and /readme.txt.
    static std::vector<uint8_t> sample()
    {
        // Entry offsets are absolute, so they depend on the order of the two texts: KNOB starts at
        // 25 and takes 4 bytes, which puts the readme at 29. Changing a text means new offsets
        // here and in the listing test.
        ResourceBytes r;
        r.text("KNOB").text("read me");
        size_t dir = r.size();
        // Type 1 opens a folder, type 2 is a file, and the entry named .. closes the folder, so
        // readme.txt lands in the root.
        r.entry(1, 0, 0, "images").entry(2, 25, 4, "knob.png").entry(2, 0, 0, "empty").entry(1, 0, 0, "..");
        r.entry(2, 29, 7, "readme.txt");
        // The directory size counts from dir, which must be taken after the texts and before the
        // first entry. The count of 5 includes the closing .. entry, though the tree shows four
        // items.
        r.footer("", int32_t(r.size() - dir), 5, 16, "KRFF");
        return r.bytes;
    }

    FResourceArchive* openSample(uint8_t options = 0, const char* name = "skin.krf")
    {
        writeFile(name, asString(sample()));
        FNPath p = path(name);
        auto* a = new FResourceArchive(&p);
        a->setOptions(options);
        // Not an ASSERT: gtest's fatal checks need a function returning void. The caller gets the
        // reference either way and must release it.
        EXPECT_TRUE(a->open());
        return a;
    }

    static FPath file(const char* full) { return FPath(full, FPath::kFile); }
    static FPath folder(const char* full) { return FPath(full, FPath::kFolder); }
};

TEST_F(FileArchive, LookupIgnoresCaseBlanksAndRepeatedSlashes)
{
    FResourceArchive* a = openSample();
    FPath expected = file("/images/knob.png");
    FFileArchiveNode* knob = a->findNode(&expected);
    ASSERT_NE(knob, nullptr);
    // The very same node object must come back, not merely an equal one.
    for (const char* text : { "/IMAGES/Knob.PNG", "//images//knob.png", "/ images / knob.png " }) {
        FPath p = file(text);
        EXPECT_EQ(a->findNode(&p), knob) << text;
    }
    FPath missing = file("/images/none.png");
    EXPECT_EQ(a->findNode(&missing), nullptr);
    FPath rootPath = folder("/");
    EXPECT_EQ(a->findNode(&rootPath), a->getRoot());
    FPath got;
    a->getNodePath(knob, got);
    FTypes::String text;
    got.getFullPath(text);
    EXPECT_STREQ(text.text(), "/images/knob.png");
    a->release();
}

TEST_F(FileArchive, DeletedEntriesStayInTheTreeButDoNotExist)
{
    FResourceArchive* a = openSample();
    FPath images = folder("/images");
    FPath readme = file("/readme.txt");
    EXPECT_TRUE(a->fileExists(&images));
    EXPECT_TRUE(a->deleteFile(&readme));
    EXPECT_FALSE(a->fileExists(&readme));
    EXPECT_EQ(readEntry(*a, "/readme.txt"), "<none>");
    EXPECT_FALSE(a->rename(&readme, "other.txt"));
    EXPECT_TRUE(a->deleteFile(&images));
    FFileIterator* gone = a->newIterator(&images, false);
    EXPECT_EQ(gone, nullptr);
    // Both names are still listed after their deletion, so code that walks the tree must ask
    // separately whether an entry exists.
    EXPECT_EQ(listFolder(*a, "/"), (std::vector<std::string> { "images/", "readme.txt" }));
    a->release();
}

TEST_F(FileArchive, RenamesTakeOnlyNamesAnEntryCanHave)
{
    FResourceArchive* a = openSample();
    FPath readme = file("/readme.txt");
    // A name has to stay a single part of a path, so folder steps and slashes are refused. The
    // last rename also proves that the refused ones left the entry under its old name.
    for (const char* bad : { "", ".", "..", "a/b", "../up" })
        EXPECT_FALSE(a->rename(&readme, bad)) << bad;
    EXPECT_FALSE(a->rename(&readme, std::string(256, 'n').c_str()));
    EXPECT_TRUE(a->rename(&readme, "notes.txt"));
    EXPECT_EQ(readEntry(*a, "/notes.txt"), "read me");
    a->release();
}

TEST_F(FileArchive, AnEntryWithoutDataExistsButDoesNotOpen)
{
    FResourceArchive* a = openSample();
    FPath empty = file("/images/empty");
    EXPECT_TRUE(a->fileExists(&empty));
    // Existing and being readable are separate answers: with size 0 there is no stream to open,
    // and a folder behaves the same way.
    EXPECT_EQ(readEntry(*a, "/images/empty"), "<none>");
    EXPECT_EQ(readEntry(*a, "/images"), "<none>");
    a->release();
}

TEST_F(FileArchive, ReadWriteOpensCopyTheEntryToTheCacheOnce)
{
    FResourceArchive* a = openSample();
    std::string before = readFile("skin.krf");
    FPath knob = file("/images/knob.png");
    // Write access makes the archive copy the entry to its cache and return a stream on that copy,
    // hence the FFileStream.
    FStream* s = a->openRead(&knob, FFileArchive::kReadMode | kFileOpenWrite);
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(cmCast<FFileStream>(s) != nullptr);
    s->seek(0, kSeekSet);
    s->writeRaw("BOLD", 4);
    a->closeStream(s);
    EXPECT_EQ(readEntry(*a, "/images/knob.png"), "BOLD");
    // A second read-write open takes the local copy, not the archive's bytes.
    EXPECT_EQ(readEntry(*a, "/images/knob.png", FFileArchive::kReadMode | kFileOpenWrite), "BOLD");
    EXPECT_EQ(a->getSize(&knob), 4);
    a->release();
    // Compared after the release, so that a change made while closing would show as well.
    EXPECT_EQ(readFile("skin.krf"), before);
}

TEST_F(FileArchive, WritingANewFileMakesItsFolders)
{
    FResourceArchive* a = openSample();
    FPath added = file("/new/deeper/file.txt");
    FStream* s = a->openWrite(&added, kFileOpenWrite);
    ASSERT_NE(s, nullptr);
    s->writeRaw("fresh", 5);
    a->closeStream(s);
    EXPECT_EQ(listFolder(*a, "/new/deeper"), (std::vector<std::string> { "file.txt" }));
    EXPECT_EQ(readEntry(*a, "/new/deeper/file.txt"), "fresh");
    a->release();
}

TEST_F(FileArchive, PathsThatCouldLeaveTheCacheMakeNothing)
{
    FResourceArchive* a = openSample();
    // A . or .. part is enough for a refusal, even in /a/../b, which would end inside the cache.
    // The listing below shows that no folder such as a or x was made before the path was refused.
    for (const char* text : { "/../../escaped.txt", "/images/../../escaped.txt", "/./x/..", "/a/../b" }) {
        FPath p = file(text);
        EXPECT_EQ(a->openWrite(&p, kFileOpenWrite), nullptr) << text;
    }
    EXPECT_EQ(listFolder(*a, "/"), (std::vector<std::string> { "images/", "readme.txt" }));
    EXPECT_FALSE(exists("escaped.txt"));
    EXPECT_FALSE(exists("tmp/escaped.txt"));
    a->release();
}

TEST_F(FileArchive, ATemporaryCacheGoesWithTheArchiveAndAPersistentOneStays)
{
    FResourceArchive* a = openSample();
    FPath added = file("/x.txt");
    FStream* s = a->openWrite(&added, kFileOpenWrite);
    ASSERT_NE(s, nullptr);
    a->closeStream(s);
    // A copy, because the path is needed after the archive that returned it has been released.
    FNPath cache(*a->getCacheFolder());
    EXPECT_STREQ(cache.getName(), "skin.krf");
    EXPECT_TRUE(gFileSystem->folderExists(&cache));
    a->release();
    EXPECT_FALSE(gFileSystem->folderExists(&cache));

    FResourceArchive* first = openSample(FFileArchive::kPersistentCache);
    FStream* w = first->openWrite(&added, kFileOpenWrite);
    ASSERT_NE(w, nullptr);
    w->writeRaw("kept", 4);
    first->closeStream(w);
    std::string cacheName = first->getCacheFolder()->getName();
    // The persistent name has a prefix of 6 characters whose digits may vary, so its length and
    // the part behind it are compared. Both openings must arrive at the same prefix, or the second
    // would miss the kept file.
    EXPECT_EQ(cacheName.size(), strlen("(0000)skin.krf"));
    EXPECT_EQ(cacheName.substr(6), "skin.krf");
    first->release();
    // The next run finds the file although the archive does not hold it.
    FResourceArchive* second = openSample(FFileArchive::kPersistentCache);
    EXPECT_EQ(readEntry(*second, "/x.txt"), "kept");
    EXPECT_EQ(second->getCacheFolder()->getName(), cacheName);
    second->release();

    auto* streamOnly = new FResourceArchive(static_cast<FPath*>(nullptr));
    EXPECT_STREQ(streamOnly->getCacheFolder()->getName(), "File Archive");
    streamOnly->release();
}

TEST_F(FileArchive, ALocalPathLongerThanTheLimitIsRefused)
{
    FResourceArchive* a = openSample();
    FTypes::String cacheText;
    a->getCacheFolder()->getFullPath(cacheText);
    // cache + '/' + the name makes the text; 1024 characters pass, 1025 do not.
    int32_t room = FFileArchive::kMaxLocalPath - cacheText.length() - 1;
    // Parts of 200 characters and one of the rest make room characters.
    auto entryOf = [](int32_t n) {
        // With 963 characters of room, four parts of 201, slash included, take 804 and leave 159:
        // a slash and 158 letters. Short parts are needed because file systems also limit a single
        // name, commonly to 255 bytes.
        std::string text;
        while (n > 201) {
            text += "/" + std::string(200, 'f');
            n -= 201;
        }
        return text + "/" + std::string(size_t(n - 1), 'g');
    };
    std::string fits = entryOf(room);
    std::string over = entryOf(room + 1);
    ASSERT_EQ(int32_t(fits.size()), room);
    FPath ok = file(fits.c_str());
    FPath tooLong = file(over.c_str());
    FNPath* local = a->getLocalPath(&ok, nullptr);
    ASSERT_NE(local, nullptr);
    local->release();
    EXPECT_EQ(a->getLocalPath(&tooLong, nullptr), nullptr);
    a->release();
}

TEST_F(FileArchive, EntryStreamsOverTheSharedStreamSurviveTheArchive)
{
    FResourceArchive* shared = openSample();
    FPath readme = file("/readme.txt");
    FStream* s = shared->openRead(&readme, FFileArchive::kReadMode);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(shared->getStreamSize(s), 7);
    // Without a private handle the entry reads through the archive's own stream. The stream object
    // lives on by its own reference, but its data ends with the archive.
    shared->release();
    // The archive file is closed: the kept stream reads nothing, safely.
    char b[8];
    EXPECT_LE(s->readRaw(b, 8), 0);
    s->release();

    FResourceArchive* own = openSample(FFileArchive::kPrivateHandle);
    FStream* t = own->openRead(&readme, FFileArchive::kReadMode);
    ASSERT_NE(t, nullptr);
    own->release();
    // The directory follows the readme directly in the file, so the eighth byte asked for must be
    // held back by the entry's size.
    EXPECT_EQ(t->readRaw(b, 8), 7);
    EXPECT_EQ(std::string(b, 7), "read me");
    gFileSystem->closeStream(t);
}

TEST_F(FileArchive, ExtractingWritesTheTreeAndStopsAtADeletedEntry)
{
    FResourceArchive* a = openSample();
    makeFolder("out");
    FNPath out = path("out", FPath::kFolder);
    FPath images = folder("/images");
    // The entry without data cannot be copied: the folder stops there.
    EXPECT_FALSE(a->extractFolder(&images, &out, nullptr));
    // Entries are written in tree order, so knob.png is on disk before the next one fails. A false
    // result does not mean that nothing was written.
    EXPECT_EQ(readFile("out/images/knob.png"), "KNOB");
    FPath readme = file("/readme.txt");
    EXPECT_TRUE(a->extractFile(&readme, &out, nullptr));
    EXPECT_EQ(readFile("out/readme.txt"), "read me");
    EXPECT_TRUE(a->deleteFile(&readme));
    makeFolder("out2");
    FNPath out2 = path("out2", FPath::kFolder);
    FPath empty = file("/images/empty");
    a->deleteFile(&empty);
    FPath knob = file("/images/knob.png");
    a->deleteFile(&knob);
    IProgressHook hook;
    EXPECT_FALSE(a->extractAll(&out2, &hook));
    // The hook came without a cancel flag, and a failed run must not leave one behind that points
    // at a finished call's variable.
    EXPECT_EQ(hook.getCancelFlag(), nullptr);
    a->release();
}

TEST_F(FileArchive, NamesFromTheArchiveNeverLeaveTheDestination)
{
    ResourceBytes r;
    r.text("evil");
    size_t dir = r.size();
    // The archive opens with these names; the refusal comes when a path on disk is needed. From
    // out/inner, ../escaped.txt would land in out, and dot inside the folder . would land directly
    // in inner, hence the two places checked.
    r.entry(2, 25, 4, "../escaped.txt").entry(1, 0, 0, ".").entry(2, 25, 4, "dot").entry(1, 0, 0, "..");
    r.footer("", int32_t(r.size() - dir), 4, 16, "KRFF");
    writeFile("evil.krf", asString(r.bytes));
    FNPath p = path("evil.krf");
    auto* a = new FResourceArchive(&p);
    ASSERT_TRUE(a->open());
    makeFolder("out");
    makeFolder("out/inner");
    FNPath out = path("out/inner", FPath::kFolder);
    EXPECT_FALSE(a->extractAll(&out, nullptr));
    EXPECT_FALSE(exists("out/escaped.txt"));
    EXPECT_FALSE(exists("out/inner/dot"));
    // Nor into the cache.
    FFileArchiveNode* bad = static_cast<FFileArchiveNode*>(a->getRoot()->getChildren().at(0));
    FPath badPath;
    a->getNodePath(bad, badPath);
    EXPECT_EQ(a->getLocalPath(&badPath, bad), nullptr);
    EXPECT_EQ(readEntry(*a, "/../escaped.txt", FFileArchive::kReadMode | kFileOpenWrite), "<none>");
    a->release();
}

TEST_F(FileArchive, TheOverlayFolderShadowsEntries)
{
    FResourceArchive* a = openSample();
    makeFolder("skin");
    makeFolder("skin/images");
    writeFile("skin/images/knob.png", "LOOSE");
    writeFile("skin/extra.txt", "added");
    // The folder skin lies beside skin.krf and has its name without the extension. With false it
    // replaces entries the archive already has; with true its additional files join the tree too.
    EXPECT_TRUE(a->overlayFolder(false));
    EXPECT_EQ(readEntry(*a, "/images/knob.png"), "LOOSE");
    EXPECT_EQ(readEntry(*a, "/extra.txt"), "<none>");
    EXPECT_TRUE(a->overlayFolder(true));
    EXPECT_EQ(readEntry(*a, "/extra.txt"), "added");
    a->release();
    auto* noPath = new FResourceArchive(static_cast<FPath*>(nullptr));
    EXPECT_FALSE(noPath->overlayFolder(true));
    noPath->release();
}

TEST_F(FileArchive, TheListingShowsTheTree)
{
    FResourceArchive* a = openSample();
    StringConsole console;
    a->dump(&console);
    EXPECT_EQ(console.written, "<root>\n"
                           "\t<images>\n"
                           "\t\t\"knob.png\" size = 4 Bytes, offset = 25\n"
                           "\t\t\"empty\" size = 0 Bytes, offset = 0\n"
                           "\t\"readme.txt\" size = 7 Bytes, offset = 29\n");
    a->release();
}

TEST_F(FileArchive, NodesCompareFoldersFirstThenByNameIgnoringCase)
{
    FResourceEntry folderA(FResourceEntry::kFolder), fileA, fileB;
    folderA.setName("a");
    fileA.setName("A");
    fileB.setName("b");
    // The kind decides before the name: folder a precedes file A although the names match without
    // case.
    EXPECT_EQ(folderA.compare(&fileA), -1);
    EXPECT_EQ(fileA.compare(&folderA), 1);
    EXPECT_EQ(fileA.compare(&fileB), -1);
    FResourceEntry fileLowerA;
    fileLowerA.setName("a");
    EXPECT_TRUE(fileA.isEqual(&fileLowerA));
    EXPECT_FALSE(fileA.isEqual(&folderA));
}

TEST_F(FileArchive, ProgressDivisorsKeepValuesInThirtyTwoBits)
{
    // Zero gives 1, so the result can be divided by. 5368709120 / 10 is 536870912 and fits;
    // 30000000000 / 10 is 3000000000, still above 2147483647, so that size takes 100.
    EXPECT_EQ(FFileArchive::progressDivisor(0), 1);
    EXPECT_EQ(FFileArchive::progressDivisor(INT32_MAX), 1);
    EXPECT_EQ(FFileArchive::progressDivisor(5368709120LL), 10);
    EXPECT_EQ(FFileArchive::progressDivisor(30000000000LL), 100);
}

} // namespace
