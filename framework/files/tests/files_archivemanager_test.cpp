#include "files_test_support.h"

#include "framework/base/cmtime.h"
#include "framework/files/farchivemanager.h"
#include "framework/files/ffileiterator.h"
#include "framework/files/fnativefilesystem.h"
#include "framework/files/fstream.h"
#include "framework/files/furl.h"
#include "framework/files/furlpathfilters.h"
#include "framework/files/fvfilesystem.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>
#include <string>
#include <vector>

namespace {

// A provider that lends a folder mount under protocol://name.
class TestProvider final : public FUnknownImplementation<FileSystemProvider>
{
public:
    TestProvider(const char* protocol, const char* name, FFileSystem* fs) : protocol(protocol), name(name), fs(fs) {}

    bool describe(FFileSystem*& fileSystem, FTypes::String& p, FTypes::String& n) override
    {
        // Lets a test make the description fail, in which case addEntry must refuse the provider.
        if (failDescribe)
            return false;
        fileSystem = fs;
        p = protocol.c_str();
        n = name.c_str();
        return true;
    }
    // Counted rather than flagged, so that a second detach for one removal would show.
    void detach() override { ++detached; }

    std::string protocol, name;
    FFileSystem* fs;
    bool failDescribe = false;
    int detached = 0;
};

class ArchiveManager : public FilesTestFolder
{
protected:
    void SetUp() override
    {
        FilesTestFolder::SetUp();
        makeFolder("kit");
        makeFolder("kit/Drums");
        makeFolder("kit/Drums/Loops");
        writeFile("kit/Drums/kick.wav", "kick-data");
        writeFile("kit/Drums/Loops/loop.wav", "loop");
        writeFile("kit/readme.txt", "hello");
        FNPath folder(at("kit").c_str(), FPath::kFolder);
        // Below this root lie two folders (Drums, Drums/Loops) and three files, the five entries
        // that the walker test counts.
        mount = new FVFileSystem(&folder, true);
        provider = new TestProvider("proto", "Kit", mount);
    }
    void TearDown() override
    {
        // The shared manager outlives the test, so an entry left there would point to the mount
        // released below. For tests that removed the provider themselves, or used their own
        // manager, the call finds nothing and its false is ignored.
        if (FArchiveManager* m = FArchiveManager::peekInstance())
            m->removeProvider(provider);
        provider->release();
        mount->release();
        FilesTestFolder::TearDown();
    }

    FVFileSystem* mount = nullptr;
    TestProvider* provider = nullptr;
};

// Reads once, at most 64 bytes, which is enough for the short texts written by SetUp. The stream
// goes back to gFileSystem, which opened it, and a failed read gives an empty string.
std::string readThroughFront(FPath* p)
{
    FStream* s = gFileSystem->openRead(p, kFileOpenRead);
    if (!s)
        return "(not opened)";
    char buffer[64];
    int64_t n = s->readRaw(buffer, sizeof(buffer));
    gFileSystem->closeStream(s);
    return std::string(buffer, size_t(n > 0 ? n : 0));
}

TEST(ArchiveUrlText, RootTestsHostsAndInnerPaths)
{
    const std::pair<const char*, bool> roots[] = {
        { "archive://KIT", true }, { "archive://KIT/", true }, { "archive:///", true }, { "archive://KIT/a", false },
        { "archive://", false },   { "://KIT", false },        { "no-separator", false },
    };
    for (auto& [text, expected] : roots)
        EXPECT_EQ(isUrlRootText(text), expected) << text;

    FTypes::String host;
    EXPECT_TRUE(getUrlHostFromText("archive://Kit/x/y", host));
    EXPECT_STREQ(host.text(), "KIT");
    // An empty host followed by a path is a success. host still holds "KIT" from the call before,
    // so the empty result shows that it was overwritten.
    EXPECT_TRUE(getUrlHostFromText("archive:///x", host));
    EXPECT_STREQ(host.text(), "");
    EXPECT_FALSE(getUrlHostFromText("archive://", host));
    EXPECT_FALSE(getUrlHostFromText("://x", host));

    const std::pair<const char*, const char*> inner[] = {
        { "archive://KIT/Drums/kick.wav", "/Drums/kick.wav" },
        { "archive://kit/Drums/kick.wav", "/Drums/kick.wav" },
    };
    for (auto& [text, expected] : inner) {
        FPath p(text, FPath::kFile);
        // The inner path is a new object that the caller releases; it keeps the leading slash and
        // drops protocol and host.
        FPath* i = getInnerPath(&p);
        ASSERT_NE(i, nullptr) << text;
        EXPECT_EQ(full(i), expected);
        i->release();
    }
    FPath root("archive://KIT", FPath::kFolder);
    // Puts the whole text into the folder part and leaves the name empty, whatever split the
    // constructor made. The inner path of such a root is "/".
    root.setFolder("archive://KIT");
    root.setName("");
    FPath* i = getInnerPath(&root);
    ASSERT_NE(i, nullptr);
    EXPECT_EQ(full(i), "/");
    i->release();
    FPath plain("/tmp/x", FPath::kFile);
    // Text without a "://" lies in no archive and gives null rather than the path itself.
    EXPECT_EQ(getInnerPath(&plain), nullptr);
}

TEST_F(ArchiveManager, NamesAreKeptUpperCasedAndFoundInAnyCase)
{
    // A manager of the test's own: its entries are separate from those that gFileSystem resolves.
    FArchiveManager manager;
    ASSERT_TRUE(manager.addEntry(provider));
    for (const char* name : { "Kit", "KIT", "kit" }) {
        FileSystemEntry* e = manager.findEntry(name);
        ASSERT_NE(e, nullptr) << name;
        EXPECT_EQ(e->fileSystem, mount);
        // findEntry hands out a reference, which the caller must give back.
        e->release();
    }
    EXPECT_TRUE(manager.isMountedUrl("proto://Kit/x"));
    EXPECT_TRUE(manager.isMountedUrl("proto://kit"));
    // The host is compared as a whole: "kits" merely begins with the mounted name.
    EXPECT_FALSE(manager.isMountedUrl("proto://kits/x"));

    // The name alone is the key: "kIT" clashes with "Kit" although the protocol differs.
    TestProvider same("other", "kIT", mount);
    EXPECT_FALSE(manager.addEntry(&same));
    TestProvider empty("proto", "", mount);
    EXPECT_FALSE(manager.addEntry(&empty));
    TestProvider failing("proto", "Fails", mount);
    failing.failDescribe = true;
    EXPECT_FALSE(manager.addEntry(&failing));
    EXPECT_FALSE(manager.addEntry(nullptr));
    EXPECT_EQ(manager.countEntries(), 1);
    // A refused provider was not attached, so it must not be told to detach. These providers also
    // live on the stack, so the manager may keep no pointer to them.
    EXPECT_EQ(same.detached + empty.detached, 0);

    EXPECT_TRUE(manager.removeProvider(provider));
    EXPECT_EQ(provider->detached, 1);
    // The entry went with the first removal, so the second finds nothing and does not detach
    // again.
    EXPECT_FALSE(manager.removeProvider(provider));
    EXPECT_FALSE(manager.hasEntry("KIT"));
}

TEST_F(ArchiveManager, TheFrontOpensTestsSizesAndListsMountedPaths)
{
    ASSERT_TRUE(FArchiveManager::instance()->addEntry(provider));
    FNPath kick("proto://KIT/Drums/kick.wav", FPath::kFile);
    EXPECT_EQ(readThroughFront(&kick), "kick-data");
    EXPECT_TRUE(gFileSystem->fileExists(&kick));
    // The length of "kick-data", nine bytes.
    EXPECT_EQ(gFileSystem->getSize(&kick), 9);
    CmTime modified;
    EXPECT_TRUE(gFileSystem->getTimes(&kick, &modified, nullptr));
    // Opening with the raw flag is refused inside a mount, although the same file opens without
    // it.
    EXPECT_EQ(gFileSystem->openRead(&kick, kFileOpenRead | kFileOpenRaw), nullptr);
    FNPath drums("proto://kit/Drums", FPath::kFolder);
    EXPECT_TRUE(gFileSystem->folderExists(&drums));
    EXPECT_FALSE(gFileSystem->fileExists(&drums)); // only files exist in an archive
    FNPath missing("proto://KIT/none.wav", FPath::kFile);
    EXPECT_FALSE(gFileSystem->fileExists(&missing));

    // A URL of the mount reads through it as well.
    FUrl url("proto://Kit/readme.txt");
    EXPECT_EQ(readThroughFront(&url), "hello");

    FNPath root("proto://Kit", FPath::kFolder);
    EXPECT_TRUE(root.isRoot());
    EXPECT_TRUE(root.isAbsolute());
    // The walk is not recursive: kick.wav and Loops lie one level down and must be missing from
    // the list.
    FFileIterator* it = gFileSystem->newIterator(&root, false);
    ASSERT_NE(it, nullptr);
    std::set<std::string> listed;
    it->reset();
    // The entries stay the iterator's own and are not released here, unlike the volumes that
    // collectVolumes hands out.
    while (FPath* e = it->next()) {
        listed.insert(full(e) + (e->isFolder() ? "/" : ""));
        EXPECT_NE(cmCast<FNPath>(e), nullptr);
    }
    it->release();
    EXPECT_EQ(listed, (std::set<std::string> { "proto://Kit/Drums/", "proto://Kit/readme.txt" }));

    FNPath copy = path("copied.wav");
    FPath* copied = gFileSystem->copyFile(&kick, &copy);
    // A successful copy answers the destination path that was passed in, not a new object, so
    // there is nothing to release.
    EXPECT_EQ(copied, &copy);
    EXPECT_EQ(readFile("copied.wav"), "kick-data");

    EXPECT_EQ(gFileSystem->getVolumeKind(&kick), FNFileSystem::kVolumeArchive);
    // Starts at a value other than 0, to show that the call writes the result: a mount has no free
    // space.
    int64_t freeBytes = 99;
    EXPECT_TRUE(gFileSystem->getVolumeSpace(&kick, freeBytes, nullptr));
    EXPECT_EQ(freeBytes, 0);
    FTypes::String name;
    EXPECT_TRUE(gFileSystem->getVolumeName(&kick, name));
    EXPECT_STREQ(name.text(), "proto://KIT");
    EXPECT_FALSE(gFileSystem->isWritable(&kick));
    EXPECT_TRUE(gFileSystem->isRootText("proto://Kit/"));
    EXPECT_FALSE(gFileSystem->isRootText("proto://Kit/Drums"));
}

TEST_F(ArchiveManager, WalksOverVolumesIncludeTheMountedRoot)
{
    ASSERT_TRUE(FArchiveManager::instance()->addEntry(provider));
    CmTLinkedList<FPath*> volumes;
    gFileSystem->collectVolumes(volumes, FNFileSystem::kVolumeAll);
    std::set<std::string> roots;
    while (!volumes.isEmpty()) {
        FPath* v = volumes.removeFirst();
        roots.insert(full(v));
        EXPECT_TRUE(v->isFolder());
        // Paths taken from the list belong to the caller.
        v->release();
    }
    EXPECT_EQ(roots.count("proto://Kit"), 1u);

    FFolderWalker walker(FFolderWalker::kArchives);
    std::vector<std::string> walked;
    while (FPath* e = walker.next())
        walked.push_back(full(e));
    // Two folders and three files; the mounted root is not counted as an entry of its own.
    EXPECT_EQ(walked.size(), 5u);
    std::set<std::string> all(walked.begin(), walked.end());
    EXPECT_EQ(all.count("proto://Kit/Drums/Loops/loop.wav"), 1u);
    EXPECT_EQ(all.count("proto://Kit/Drums/kick.wav"), 1u);
}

TEST_F(ArchiveManager, AfterRemovingTheProviderNothingReachesIt)
{
    FArchiveManager* manager = FArchiveManager::instance();
    ASSERT_TRUE(manager->addEntry(provider));
    ASSERT_TRUE(manager->removeProvider(provider));
    EXPECT_EQ(provider->detached, 1);
    FNPath kick("proto://KIT/Drums/kick.wav", FPath::kFile);
    // The manager still exists, but without the entry the host means nothing: opening gives null,
    // the tests answer false and the size is 0.
    EXPECT_EQ(gFileSystem->openRead(&kick, kFileOpenRead), nullptr);
    EXPECT_FALSE(gFileSystem->fileExists(&kick));
    EXPECT_EQ(gFileSystem->getSize(&kick), 0);
    EXPECT_NE(gFileSystem->getVolumeKind(&kick), FNFileSystem::kVolumeArchive);
    FNPath root("proto://KIT", FPath::kFolder);
    EXPECT_FALSE(gFileSystem->folderExists(&root));
    FFileIterator* it = gFileSystem->newIterator(&root, false);
    // Both null and an iterator that lists nothing are accepted for a root that is gone.
    if (it) {
        it->reset();
        EXPECT_EQ(it->next(), nullptr);
        it->release();
    }
    CmTLinkedList<FPath*> volumes;
    gFileSystem->collectVolumes(volumes, FNFileSystem::kVolumeArchive);
    EXPECT_TRUE(volumes.isEmpty());
    FFolderWalker walker(FFolderWalker::kArchives);
    EXPECT_EQ(walker.next(), nullptr);
}

TEST_F(ArchiveManager, ReleasingTheManagerDetachesEveryProvider)
{
    auto* manager = new FArchiveManager;
    ASSERT_TRUE(manager->addEntry(provider));
    FArchiveManager* copy = manager->clone(); // shares the entry
    // The clone still uses the entry, so releasing the first manager must not detach the provider.
    // That happens when the last manager sharing it goes, and then once, not twice.
    manager->release();
    EXPECT_EQ(provider->detached, 0);
    EXPECT_TRUE(copy->hasEntry("kit"));
    copy->release();
    EXPECT_EQ(provider->detached, 1);
}

TEST_F(ArchiveManager, RootPathsAndIteratorsOfTheManager)
{
    FArchiveManager* manager = FArchiveManager::instance();
    ASSERT_TRUE(manager->addEntry(provider));
    FNPath* root = manager->createRootPath("kit");
    ASSERT_NE(root, nullptr);
    // Asked for as "kit", the root comes back as "Kit", the provider's own spelling. The caller
    // releases it, and an unknown name gives null.
    EXPECT_EQ(full(root), "proto://Kit");
    EXPECT_TRUE(root->isFolder());
    EXPECT_TRUE(root->isRoot());
    root->release();
    EXPECT_EQ(manager->createRootPath("other"), nullptr);
    FNPath loops("proto://KIT/Drums/Loops", FPath::kFolder);
    FFileIterator* it = manager->createIterator(&loops);
    ASSERT_NE(it, nullptr);
    FPath* e = it->next();
    ASSERT_NE(e, nullptr);
    // The path asked for says KIT, but the entries listed carry the provider's spelling, Kit.
    EXPECT_EQ(full(e), "proto://Kit/Drums/Loops/loop.wav");
    EXPECT_TRUE(e->isFile());
    EXPECT_EQ(it->next(), nullptr);
    it->release();
}

TEST_F(ArchiveManager, FiltersBetweenNativePathsAndFileUrls)
{
    // A native path under another class name. isTypeOf matches just that name, while isKindOf also
    // accepts the base, which sets the two filter calls below apart.
    struct SubPath : FNPath
    {
        SubPath() : FNPath("/a b/c%41.txt", FPath::kFile) {}
        const char* getClassName() const override { return "SubPath"; }
        bool isTypeOf(const char* n) const override { return cmNameEquals(n, "SubPath"); }
        bool isKindOf(const char* n) const override { return cmNameEquals(n, "SubPath") || FNPath::isKindOf(n); }
    };
    PathToUrlFilter toUrl;
    UrlToPathFilter toPath;
    FNPath plain("/a b/c%41.txt", FPath::kFile);
    SubPath sub;
    EXPECT_TRUE(toUrl.canConvert(&plain));
    // canConvert wants exactly FNPath and turns the subclass away, yet convert takes it.
    EXPECT_FALSE(toUrl.canConvert(&sub));
    CmObject* url = toUrl.convert(&sub);
    ASSERT_NE(cmCast<FUrl>(url), nullptr);
    // The space becomes %20 and the percent sign itself %25, so "%41" turns into "%2541". Were the
    // sign left as it is, the way back would decode "%41" to "A" and name another file.
    EXPECT_EQ(full(cmCast<FUrl>(url)), "file:///a%20b/c%2541.txt");
    EXPECT_TRUE(toPath.canConvert(url));
    CmObject* back = toPath.convert(url);
    ASSERT_NE(cmCast<FNPath>(back), nullptr);
    EXPECT_TRUE(*cmCast<FNPath>(back) == plain);
    back->release();
    url->release();

    FUrl spaced("file:///tmp/with%20space.wav");
    CmObject* p = toPath.convert(&spaced);
    EXPECT_EQ(full(cmCast<FPath>(p)), "/tmp/with space.wav");
    p->release();
    FUrl web("http://h/x");
    EXPECT_FALSE(toPath.canConvert(&web));
    // Just file URLs name a native path; for others convert answers null, as does the opposite
    // filter for a path that is not native.
    EXPECT_EQ(toPath.convert(&web), nullptr);
    EXPECT_EQ(toUrl.convert(&web), nullptr);

    // Static, because the lambda captures nothing and can still reach it. The callback is given
    // ownership of each filter and releases it.
    static std::vector<std::string> added;
    auto add = [](CmObject* f) {
        added.push_back(f->getClassName());
        f->release();
    };
    EXPECT_TRUE(registerUrlPathFilters(add));
    // The second call must answer false and add nothing, so the list below holds each filter once.
    EXPECT_FALSE(registerUrlPathFilters(add));
    EXPECT_EQ(added, (std::vector<std::string> { "PathToUrlFilter", "UrlToPathFilter" }));
}

} // namespace

namespace {

TEST_F(ArchiveManager, ClonedIteratorsShareWhatTheyListWithoutReleasingItTwice)
{
    ASSERT_TRUE(FArchiveManager::instance()->addEntry(provider));
    FNPath drums("proto://KIT/Drums", FPath::kFolder);
    FFileIterator* it = gFileSystem->newIterator(&drums, false);
    ASSERT_NE(it, nullptr);
    // Cloned before the first step, so both iterators stand at the start of the same list.
    FFileIterator* copy = static_cast<FFileIterator*>(it->clone());
    ASSERT_NE(it->next(), nullptr);
    it->release();
    // The copy goes on over the shared inner iterator.
    int rest = 0;
    while (copy->next())
        ++rest;
    // Drums holds two entries, kick.wav and Loops. The original took one, so one is left for the
    // copy.
    EXPECT_EQ(rest, 1);
    copy->release();

    FPath root("/", FPath::kFolder);
    FFileIterator* v = mount->newIterator(&root, false);
    ASSERT_NE(v, nullptr);
    FFileIterator* vcopy = static_cast<FFileIterator*>(v->clone());
    // The same check on the mount's own iterator: what it lists must outlive the original for as
    // long as the copy needs it.
    v->release();
    EXPECT_NE(vcopy->next(), nullptr);
    vcopy->release();
}

TEST_F(ArchiveManager, ProvidersComeAndGoWhileOtherThreadsResolvePaths)
{
    FArchiveManager* manager = FArchiveManager::instance();
    std::atomic<bool> stop { false };
    // Counted but not checked, since the timing of the threads decides how often the file is
    // found.
    std::atomic<int> seen { 0 };
    std::thread reader([&] {
        FNPath kick("proto://KIT/Drums/kick.wav", FPath::kFile);
        while (!stop) {
            if (gFileSystem->fileExists(&kick))
                ++seen;
            gFileSystem->getSize(&kick);
            // Built anew in each round, so that paths are also constructed while the mount comes
            // and goes.
            FNPath root("proto://KIT", FPath::kFolder);
            gFileSystem->folderExists(&root);
        }
    });
    for (int i = 0; i < 200; ++i) {
        ASSERT_TRUE(manager->addEntry(provider));
        std::this_thread::yield();
        ASSERT_TRUE(manager->removeProvider(provider));
    }
    stop = true;
    // The reader must have stopped before TearDown releases the mount it may be reading from.
    reader.join();
    // One detach for each of the 200 removals, however the reader's calls fell between them.
    EXPECT_EQ(provider->detached, 200);
}

} // namespace
