#include "framework/core/fmessenger.h"
#include "sampler/files/tests/archive_testsupport.h"
#include "sampler/files/vstpath.h"

#include <cstring>
#include <thread>
#include <utime.h>

namespace {

using ContentArchives = ArchiveFixture;

// Answers "<closed>" if the entry does not open, so that a missing entry can be told from an empty
// one. A failed read gives an empty text.
std::string contentArchiveReadAll(const char* url)
{
    VstUrl path(url);
    VstFileStream stream(&path);
    if (!stream.open(kVstOpenRead))
        return "<closed>";
    std::string text(size_t(stream.getSize()), '\0');
    int64_t got = stream.read(text.data(), int64_t(text.size()));
    stream.close();
    text.resize(size_t(got < 0 ? 0 : got));
    return text;
}

TEST_F(ContentArchives, MountGivesTheGuidTokenOneNoticeAndReadableEntries)
{
    std::string file = archiveWithDescription(temp.path, "piano", { { "x.wav", "RIFF-data" }, { "Kit/a.wav", "AAA" } });
    std::string token;
    ASSERT_TRUE(mount(file, token));
    // With a description in the archive the token comes from its GUID and not from the file name.
    EXPECT_EQ(token, kArchiveTestToken);
    ASSERT_EQ(recorder.notices.size(), 1u);
    const ArchiveNotice& n = recorder.notices[0];
    EXPECT_EQ(n.name, FVstFileSystem::kChangedMessage);
    EXPECT_EQ(n.token, kArchiveTestToken);
    EXPECT_EQ(n.mounted, 1);
    EXPECT_EQ(n.created, 0);
    EXPECT_FALSE(n.mountFailed);
    // Compares pointers: the notice carries the very object that getArchiveInfo() returns.
    EXPECT_EQ(n.info, fileSystem->getArchiveInfo(token.c_str()));

    std::string url = "archive://" + token + "/x.wav";
    EXPECT_EQ(contentArchiveReadAll(url.c_str()), "RIFF-data");
    EXPECT_EQ(contentArchiveReadAll(("archive://" + token + "/Kit/a.wav").c_str()), "AAA");
    EXPECT_TRUE(fileSystem->exists(VstUrl(url.c_str())));
    EXPECT_FALSE(fileSystem->exists(VstUrl(("archive://" + token + "/missing.wav").c_str())));
    EXPECT_FALSE(fileSystem->exists(VstUrl("archive://NOTMOUNTED/x.wav")));
    // Creating a folder succeeds in a mounted archive and fails for an unknown token.
    EXPECT_TRUE(fileSystem->createFolder(VstUrl(("archive://" + token + "/New/").c_str())));
    EXPECT_FALSE(fileSystem->createFolder(VstUrl("archive://NOTMOUNTED/New/")));

    // The description got its path and a cache folder among the images.
    ArchiveInfo* info = fileSystem->getArchiveInfo(token.c_str());
    ASSERT_NE(info, nullptr);
    FTypes::String full;
    info->getValue(full, "Path");
    EXPECT_EQ(std::string(full.text()), file);
    EXPECT_TRUE(std::filesystem::is_directory(prefs + "/Images/" + kArchiveTestGuid));
}

TEST_F(ContentArchives, UnmountIsRefusedWhileAStreamIsOpen)
{
    std::string token;
    ASSERT_TRUE(mount(archiveWithDescription(temp.path, "piano", { { "x.wav", "12345" } }), token));
    VstUrl url(("archive://" + token + "/x.wav").c_str());
    {
        // Lives in a scope of its own, since its end is what closes the stream and makes the
        // archive idle again.
        VstFileStream stream(&url);
        ASSERT_TRUE(stream.open(kVstOpenRead));
        EXPECT_EQ(fileSystem->getOpenStreamCount(token.c_str()), 1);
        EXPECT_TRUE(fileSystem->isArchiveInUse(token.c_str()));
        // The refusal must leave the archive as it was: its entry is still listed, and the open
        // stream goes on reading.
        EXPECT_FALSE(fileSystem->unmount(token.c_str(), false, false));
        EXPECT_NE(fileSystem->findEntry(token.c_str()), nullptr);
        char five[5];
        EXPECT_EQ(stream.read(five, 5), 5);
    }
    EXPECT_TRUE(fileSystem->isIdle(token.c_str()));
    // Drops the notice of the mount, so that the count below covers the unmount alone.
    recorder.notices.clear();
    EXPECT_TRUE(fileSystem->unmount(token.c_str(), false, false));
    EXPECT_EQ(fileSystem->findEntry(token.c_str()), nullptr);
    ASSERT_EQ(recorder.notices.size(), 1u);
    EXPECT_EQ(recorder.notices[0].mounted, 0);
    EXPECT_EQ(recorder.notices[0].created, 0);
    // An unmount sets mountFailed as well, with mounted and created both 0 and no description.
    // Listeners can therefore not take the flag alone as a sign that a mount was tried.
    EXPECT_TRUE(recorder.notices[0].mountFailed);
    EXPECT_EQ(recorder.notices[0].info, nullptr);
    // A stream on an archive no longer mounted does not open.
    VstFileStream stream(&url);
    EXPECT_FALSE(stream.open(kVstOpenRead));
}

TEST_F(ContentArchives, MountingTheSameFileTwiceAnswersTheFirstTokenWithoutANotice)
{
    std::string file = archiveWithDescription(temp.path, "piano");
    // Filled with another text to show that the second mount overwrites it with the token of the
    // first.
    std::string first, second = "ignored";
    ASSERT_TRUE(mount(file, first));
    ASSERT_TRUE(mount(file, second));
    EXPECT_EQ(second, first);
    EXPECT_EQ(recorder.notices.size(), 1u);
    std::string created;
    // Asking for a new archive (the last argument) at a path that is already mounted fails instead
    // of answering the existing token.
    EXPECT_FALSE(mount(file, created, true));
}

TEST_F(ContentArchives, WithoutDescriptionsTokensComeFromFileNamesMadeUnique)
{
    // Without kReadDescriptions an archive needs no description, and the token is the file name
    // without its ending.
    fileSystem->setFlags(0);
    std::filesystem::create_directories(temp.file("a"));
    std::filesystem::create_directories(temp.file("b"));
    std::string first, second;
    ASSERT_TRUE(mount(archiveBuild(temp.file("a"), "kit", { { "x.wav", "1" } }), first));
    ASSERT_TRUE(mount(archiveBuild(temp.file("b"), "kit", { { "x.wav", "2" } }), second));
    EXPECT_EQ(first, "kit");
    // Both files are called kit and lie in different folders. Tokens are keys, so the second gets
    // a number, and the read below shows that it leads to the second archive.
    EXPECT_EQ(second, "kit(1)");
    EXPECT_EQ(contentArchiveReadAll("archive://kit(1)/x.wav"), "2");
    EXPECT_EQ(fileSystem->getArchiveInfo("kit"), nullptr);
}

TEST_F(ContentArchives, AnArchiveWithoutDescriptionIsRefusedForTheFileSystemsLife)
{
    std::string file = archiveBuild(temp.path, "plain", { { "x.wav", "1" } });
    std::string token;
    EXPECT_FALSE(mount(file, token));
    // Nothing in the archive list knew it: no notice.
    EXPECT_TRUE(recorder.notices.empty());
    // Even with a description now, the path stays refused.
    std::filesystem::remove(file);
    // Builds a good archive at the refused path, so only the remembered refusal can make the next
    // mount fail.
    archiveWithDescription(temp.path, "plain");
    EXPECT_FALSE(mount(file, token));
    // A path that failed to open is tried again.
    std::string later = temp.file("later.qzb");
    // The file does not exist yet. A failure to open is not remembered, so the same path mounts
    // once the archive is there.
    EXPECT_FALSE(mount(later, token));
    archiveWithDescription(temp.path, "later");
    EXPECT_TRUE(mount(later, token));
}

TEST_F(ContentArchives, ArchiveUrlsParse)
{
    struct Case
    {
        const char* url;
        bool parses;
        const char* token;
        const char* name;
        const char* folder;
    };
    // A URL needs the scheme in lower case, a token that is not empty and an entry name after it.
    // A slash at the end is dropped, so T/a/b.wav/ names b.wav in /a/. Folders begin and end with
    // a slash, and the top one is a single slash.
    const Case cases[] = {
        { "archive://T/x.wav", true, "T", "x.wav", "/" },
        { "archive://T/a/b.wav/", true, "T", "b.wav", "/a/" },
        { "archive://T/a/b/c.wav", true, "T", "c.wav", "/a/b/" },
        { "archive://T/", false, nullptr, nullptr, nullptr },
        { "archive://T", false, nullptr, nullptr, nullptr },
        { "archive:///x.wav", false, nullptr, nullptr, nullptr },
        { "file://T/x.wav", false, nullptr, nullptr, nullptr },
        { "Archive://T/x.wav", false, nullptr, nullptr, nullptr },
        { "://T/x.wav", false, nullptr, nullptr, nullptr },
        { "/Samples/x.wav", false, nullptr, nullptr, nullptr },
        { "", false, nullptr, nullptr, nullptr },
    };
    for (const Case& c : cases) {
        VstUrl path(c.url);
        ArchiveLocation location;
        EXPECT_EQ(FVstFileSystem::parseArchiveUrl(location, path), c.parses) << c.url;
        // Refused rows have null texts, which must not reach the comparisons below.
        if (!c.parses)
            continue;
        EXPECT_STREQ(location.token.text(), c.token) << c.url;
        EXPECT_STREQ(location.entryPath.getName(), c.name) << c.url;
        EXPECT_STREQ(location.entryPath.getFolder().text(), c.folder) << c.url;
        // Parsing looks nothing up: T is not mounted, and the entry pointer stays null.
        EXPECT_EQ(location.entry, nullptr);
    }
}

TEST_F(ContentArchives, WritingAMissingEntryCreatesItReadingItAnswersNothing)
{
    std::string token;
    ASSERT_TRUE(mount(archiveWithDescription(temp.path, "piano"), token));
    VstUrl url(("archive://" + token + "/new.txt").c_str());
    {
        // Reads first, because a failed open for reading must not create the entry. The write that
        // follows does.
        VstFileStream reader(&url);
        EXPECT_FALSE(reader.open(kVstOpenRead));
    }
    {
        VstFileStream writer(&url);
        ASSERT_TRUE(writer.open(kVstOpenWrite));
        EXPECT_EQ(writer.write("hello", 5), 5);
        writer.close();
    }
    EXPECT_TRUE(fileSystem->exists(url));
    EXPECT_EQ(contentArchiveReadAll(url.getCString()), "hello");
}

TEST_F(ContentArchives, CachedDescriptionsAreUsedOnlyWhenNotOlderThanTheArchive)
{
    std::string file = archiveWithDescription(temp.path, "piano");
    // On the heap because it is given back with release() at the end. ArchiveInfo objects are
    // created from it in both rounds.
    auto* heapPath = new FNPath(file.c_str(), FPath::kFile);
    FNPath& path = *heapPath;
    struct stat st;
    ASSERT_EQ(stat(file.c_str(), &st), 0);

    // The first round has a list entry 60 seconds older than the archive, which must be ignored,
    // and the second one 60 seconds newer, which must be used.
    for (bool fresh : { false, true }) {
        ArchiveInfoCache* cache = ArchiveInfoCache::get(true);
        auto* cached = new ArchiveInfo(&path);
        cached->setValue("FriendlyName", "From The List");
        cached->setValue("ShortName", "FL");
        // Differs from the GUID inside the archive, so the token shows which description was
        // taken. The token is the GUID without braces and hyphens.
        cached->setValue("GUID", "{00000000-0000-0000-0000-0000000000AA}");
        CmTime now;
        now.setFromUTCDateTime(int64_t(st.st_mtime) + (fresh ? 60 : -60));
        cached->setModifiedTime(now.getSeconds());
        cache->put(cached);
        // Gives back the reference from new; from here on the test works with the list alone.
        cached->release();

        std::string token;
        ASSERT_TRUE(mount(file, token));
        FTypes::String name;
        fileSystem->getArchiveInfo(token.c_str())->getValue(name, "FriendlyName");
        EXPECT_STREQ(name.text(), fresh ? "From The List" : "Grand Piano");
        EXPECT_EQ(token, fresh ? "000000000000000000000000000000AA" : kArchiveTestToken);
        // Needed between the rounds: an archive that is still mounted would answer its old token
        // without looking at any description.
        EXPECT_TRUE(fileSystem->unmount(token.c_str(), false, false));
        cache->release();
    }
    heapPath->release();
}

TEST_F(ContentArchives, AFailedMountTellsListenersOnlyWhenTheListKnowsTheArchive)
{
    // No file is created at this path, so the mount fails. The list entry made below is what gives
    // the failure a token to report.
    std::string file = temp.file("gone.qzb");
    auto* heapPath = new FNPath(file.c_str(), FPath::kFile);
    FNPath& path = *heapPath;
    ArchiveInfoCache* cache = ArchiveInfoCache::get(true);
    auto* known = new ArchiveInfo(&path);
    known->setValue("GUID", kArchiveTestGuid);
    cache->put(known);
    known->release();
    std::string token;
    EXPECT_FALSE(mount(file, token));
    ASSERT_EQ(recorder.notices.size(), 1u);
    EXPECT_EQ(recorder.notices[0].token, kArchiveTestToken);
    EXPECT_EQ(recorder.notices[0].mounted, 0);
    EXPECT_TRUE(recorder.notices[0].mountFailed);
    // The notice carries the description held by the list, as nothing could be read from the
    // archive itself.
    EXPECT_EQ(recorder.notices[0].info, static_cast<CmObject*>(cache->findByPath(&path)));
    cache->release();
    heapPath->release();
}

TEST_F(ContentArchives, DisplayNamesUseTheShortName)
{
    std::string token;
    ASSERT_TRUE(mount(archiveWithDescription(temp.path, "piano"), token));
    char out[VstPath::kMaxText];
    fileSystem->getDisplayName(out, VstUrl(("archive://" + token + "/Kit/a.wav").c_str()));
    // The token is replaced by the short name from the description, and the rest of the path is
    // kept.
    EXPECT_STREQ(out, "GP/Kit/a.wav");
    fileSystem->getDisplayName(out, VstUrl("archive://UNKNOWN/a.wav"));
    EXPECT_STREQ(out, "???" "/a.wav");
    fileSystem->getDisplayName(out, VstPath("/plain/a.wav"));
    EXPECT_STREQ(out, "/plain/a.wav");
}

TEST_F(ContentArchives, CopiesIntoArchivesReferenceOrCopyAndNeverCopyOut)
{
    std::string token;
    ASSERT_TRUE(mount(archiveWithDescription(temp.path, "piano", { { "x.wav", "inside" } }), token));
    std::string outside = temp.file("outside.wav");
    archiveWriteText(outside, "outside bytes");
    VstPath source(outside.c_str());

    VstUrl referenced(("archive://" + token + "/ref.wav").c_str());
    // With 1 the archive refers to the outside file, with 0 further down it takes a copy. Reading
    // through the URL gives the same bytes in both cases.
    EXPECT_TRUE(fileSystem->copyFile(source, referenced, 1, nullptr));
    EXPECT_EQ(contentArchiveReadAll(referenced.getCString()), "outside bytes");

    VstUrl copied(("archive://" + token + "/copy.wav").c_str());
    EXPECT_TRUE(fileSystem->copyFile(source, copied, 0, nullptr));
    EXPECT_EQ(contentArchiveReadAll(copied.getCString()), "outside bytes");

    VstPath destination(temp.file("out.wav").c_str());
    // Copying out of an archive is refused, and the check below makes sure that no empty file is
    // left at the destination.
    EXPECT_FALSE(fileSystem->copyFile(VstUrl(("archive://" + token + "/x.wav").c_str()), destination, 0, nullptr));
    EXPECT_FALSE(std::filesystem::exists(temp.file("out.wav")));
}

TEST_F(ContentArchives, ToArchiveUrlRewritesPathsBesideTheArchive)
{
    std::string token;
    ASSERT_TRUE(mount(archiveWithDescription(temp.path, "piano"), token));
    VstPath inside((temp.path + "/Samples\\Kick.wav").c_str());
    // Sets the text once more exactly as written, backslash included. The result below must have a
    // forward slash in its place.
    inside.setRaw((temp.path + "/Samples\\Kick.wav").c_str());
    EXPECT_TRUE(fileSystem->toArchiveUrl(inside, token.c_str()));
    EXPECT_EQ(std::string(inside.getCString()), "archive://" + token + "/Samples/Kick.wav");
    VstPath elsewhere("/elsewhere/Kick.wav");
    // The path does not lie below the folder that holds the archive, so there is no URL for it. An
    // unknown token fails as well.
    EXPECT_FALSE(fileSystem->toArchiveUrl(elsewhere, token.c_str()));
    EXPECT_FALSE(fileSystem->toArchiveUrl(elsewhere, "NOTMOUNTED"));
}

TEST_F(ContentArchives, ExportedArchiveIsBuiltOnUnmountAndReadsBackItsDescription)
{
    std::string file = temp.file("export.qzb");
    // For a new archive the token is also an input: the name given here is kept, since there is no
    // description to take a GUID from.
    std::string token = "Export";
    ASSERT_TRUE(mount(file, token, true));
    EXPECT_EQ(token, "Export");
    ASSERT_EQ(recorder.notices.size(), 1u);
    EXPECT_EQ(recorder.notices[0].created, 1);
    // Nothing has been read at this point, so the notice says created and has no description.
    EXPECT_EQ(recorder.notices[0].info, nullptr);

    auto* path = new FNPath(file.c_str(), FPath::kFile);
    auto* description = new ArchiveInfo(path);
    path->release();
    description->initNew(nullptr);
    // The characters &, < and > have to survive writing and reading, which the comparison of
    // Comment below checks.
    description->setValue("Comment", "Made & tested <here>");
    // The description goes into the mounted archive before the unmount, so it is part of what gets
    // built.
    ASSERT_TRUE(description->writeToArchive(fileSystem->getMountedArchive(token.c_str())));
    {
        VstUrl url("archive://Export/Samples/x.wav");
        VstFileStream writer(&url);
        ASSERT_TRUE(writer.open(kVstOpenWrite));
        EXPECT_EQ(writer.write("sample", 6), 6);
        writer.close();
    }
    // The second argument asks for the archive file to be built. The result is reported by one
    // dialog, which the script platform records instead of showing.
    EXPECT_TRUE(fileSystem->unmount(token.c_str(), true, false));
    auto asked = platform::dialogs::script::asked();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].alert.message, "Archive Export successfully!");
    EXPECT_EQ(recorder.notices.back().created, 1);

    std::string again;
    ASSERT_TRUE(mount(file, again));
    ArchiveInfo* read = fileSystem->getArchiveInfo(again.c_str());
    ASSERT_NE(read, nullptr);
    // Two buffers, because getValue() writes into the string it is given and both texts are needed
    // at once in one comparison.
    FTypes::String a, b;
    // After the build the archive mounts like any other, so the token is now the GUID and no
    // longer Export.
    EXPECT_EQ(again, std::string(description->getGuidText(a, false).text()));
    for (const char* key : { "FriendlyName", "ShortName", "Manufacturer", "Comment", "Website", "GUID" })
        EXPECT_STREQ(read->getValue(a, key).text(), description->getValue(b, key).text()) << key;
    EXPECT_STREQ(read->getValue(a, "FriendlyName").text(), "export");
    EXPECT_EQ(contentArchiveReadAll(("archive://" + again + "/Samples/x.wav").c_str()), "sample");
    description->release();
}

TEST_F(ContentArchives, TheLastCloseUnmountsWhenAskedOnTheMainThreadAtOnceElsewhereByPost)
{
    std::string token;
    ASSERT_TRUE(mount(archiveWithDescription(temp.path, "piano", { { "x.wav", "12345" } }), token));
    // Set after the mount. kReadDescriptions stays on, because the second archive below needs its
    // description for its token.
    fileSystem->setFlags(FVstFileSystem::kReadDescriptions | FVstFileSystem::kBuildOnLastClose);
    VstUrl url(("archive://" + token + "/x.wav").c_str());
    auto* stream = new VstFileStream(&url);
    ASSERT_TRUE(stream->open(kVstOpenRead));
    // The last reference goes on another thread. join() waits for it, so the checks that follow do
    // not race with the release.
    std::thread([stream] { stream->release(); }).join();
    // Posted, not done on the streaming thread.
    EXPECT_NE(fileSystem->findEntry(token.c_str()), nullptr);
    ASSERT_NE(gMessenger, nullptr);
    // Runs the posted messages on this thread, and the unmount happens here.
    gMessenger->deliverPosted();
    EXPECT_EQ(fileSystem->findEntry(token.c_str()), nullptr);

    // The same token is expected again, since it comes from the GUID and not from the file name.
    // That is why the URL made earlier still leads to this archive.
    ASSERT_TRUE(mount(archiveWithDescription(temp.path, "organ", { { "x.wav", "1" } }), token));
    {
        // Closed by the end of the scope on the main thread, so the archive is gone at once,
        // without any posted message.
        VstFileStream onMain(&url);
        ASSERT_TRUE(onMain.open(kVstOpenRead));
    }
    EXPECT_EQ(fileSystem->findEntry(token.c_str()), nullptr);
}

TEST_F(ContentArchives, CachedArchivesMountOnceAndTheEndIsAnnounced)
{
    std::string file = archiveWithDescription(temp.path, "piano");
    std::string token;
    ASSERT_TRUE(mount(file, token));
    ASSERT_TRUE(fileSystem->unmount(token.c_str(), false, false));
    // The mount put the description into the list; a new file system mounts it.
    dropFileSystem();
    // Starts with nothing mounted, so whatever gets mounted below comes from the list of known
    // descriptions. The flags and the listener belong to the object and have to be set again.
    fileSystem = new FVstFileSystem;
    fileSystem->setFlags(FVstFileSystem::kReadDescriptions);
    setVstFileSystem(fileSystem);
    fileSystem->addListener(&recorder);
    recorder.notices.clear();
    // Both calls go through known archives, yet one notice is expected: an archive that is already
    // mounted is not mounted again.
    fileSystem->mountAllKnown();
    fileSystem->mountCachedArchives();
    ASSERT_EQ(recorder.notices.size(), 1u);
    EXPECT_EQ(recorder.notices[0].token, kArchiveTestToken);
    CmLinkedList entries;
    EXPECT_EQ(fileSystem->collectEntries(entries), 1);
    // Empties the local list before it goes out of scope.
    entries.removeAll();

    recorder.notices.clear();
    static_cast<CmObject*>(fileSystem)->release();
    // Set to null after the release, so that nothing uses the old pointer. The listener was still
    // registered and gets kKilledMessage as the one notice.
    fileSystem = nullptr;
    ASSERT_EQ(recorder.notices.size(), 1u);
    EXPECT_EQ(recorder.notices[0].name, FVstFileSystem::kKilledMessage);
}

TEST_F(ContentArchives, AStreamKeptPastTheFileSystemStillClosesCleanly)
{
    std::string token;
    ASSERT_TRUE(mount(archiveWithDescription(temp.path, "piano", { { "x.wav", "12345" } }), token));
    VstUrl url(("archive://" + token + "/x.wav").c_str());
    auto* stream = new VstFileStream(&url);
    ASSERT_TRUE(stream->open(kVstOpenRead));
    // The file system goes while the stream is open. The stream must still read its entry, and the
    // release at the end must work without a file system to report to.
    dropFileSystem();
    char bytes[5];
    EXPECT_EQ(stream->read(bytes, 5), 5);
    EXPECT_EQ(std::string(bytes, 5), "12345");
    stream->release();
}

TEST_F(ContentArchives, EntryDatesAreThoseOfTheArchiveOrOfTheFileBesideIt)
{
    std::string file = archiveWithDescription(temp.path, "piano", { { "x.wav", "12345" } });
    // A folder named like the archive, beside it, supplies entries that the archive itself lacks:
    // side.wav is found in piano/ and can be read through the URL.
    std::filesystem::create_directories(temp.file("piano"));
    archiveWriteText(temp.file("piano/side.wav"), "beside");
    // A fixed time far from that of the new archive, so the two sources of a date cannot be
    // confused.
    struct utimbuf old { 1000000000, 1000000000 };
    ASSERT_EQ(utime(temp.file("piano/side.wav").c_str(), &old), 0);
    std::string token;
    ASSERT_TRUE(mount(file, token));
    struct stat st;
    ASSERT_EQ(stat(file.c_str(), &st), 0);
    // Dates are file times shifted by kMacEpochOffset. An entry inside the archive has the date of
    // the archive file, and one from the folder beside it has its own.
    EXPECT_EQ(fileSystem->getArchiveModificationDate(VstUrl(("archive://" + token + "/x.wav").c_str())),
              int64_t(st.st_mtime) + kMacEpochOffset);
    EXPECT_EQ(fileSystem->getArchiveModificationDate(VstUrl(("archive://" + token + "/side.wav").c_str())),
              1000000000 + kMacEpochOffset);
    // 0 stands for no date, both for a missing entry and for an unknown token.
    EXPECT_EQ(fileSystem->getArchiveModificationDate(VstUrl(("archive://" + token + "/none.wav").c_str())), 0);
    EXPECT_EQ(fileSystem->getArchiveModificationDate(VstUrl("archive://NOTMOUNTED/x.wav")), 0);
    EXPECT_EQ(fileSystem->getArchiveModificationDate(VstPath(file.c_str())), int64_t(st.st_mtime) + kMacEpochOffset);
    EXPECT_EQ(contentArchiveReadAll(("archive://" + token + "/side.wav").c_str()), "beside");
}

} // namespace
