/*
 * These tests drive FVFileSystem, which puts a file system of its own, rooted at "/", over a real
 * folder, a container file or another file system. Most cases lay out files on disk, mount them,
 * act through virtual paths, then look at the disk directly to see what really happened. Paths
 * travel from virtual to native through mapPath and come back through unmapPath. Paths, iterators
 * and mounts made on the heap are counted objects that the tests release. The type registry and
 * the case rule are shared by the whole process, so the tests touching them take care not to
 * disturb others.
 */
#include "files_test_support.h"

#include "framework/files/ffilestream.h"
#include "framework/files/ffiletype.h"
#include "framework/files/fnativefilesystem.h"
#include "framework/files/fstream.h"
#include "framework/files/fvfilesystem.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

using VirtualFileSystem = FilesTestFolder;

// The marker for a failed open keeps it apart from an empty file, which gives an empty string.
std::string readAll(FFileSystem& fs, FPath* path)
{
    FStream* s = fs.openRead(path, kFileOpenRead);
    if (!s)
        return "(not opened)";
    std::string out;
    char buffer[256];
    // Both the end (0) and an error (below 0) stop the loop, so the cast to size_t sees positive
    // counts only.
    for (int64_t n; (n = s->readRaw(buffer, sizeof(buffer))) > 0;)
        out.append(buffer, size_t(n));
    fs.closeStream(s);
    return out;
}

// A mount of the test folder's "skin" folder.
struct SkinMount
{
    // Held by reference count: the destructor releases it and must not delete it.
    FVFileSystem* fs;
    SkinMount(const std::string& folderText, bool readOnly)
    {
        FNPath folder(folderText.c_str(), FPath::kFolder);
        fs = new FVFileSystem(&folder, readOnly);
    }
    ~SkinMount() { fs->release(); }
};

TEST_F(VirtualFileSystem, FolderMountMapsPathsBothWays)
{
    makeFolder("skin");
    SkinMount m(at("skin"), false);
    ASSERT_TRUE(m.fs->isMounted());
    FPath virt("/images/knob.png", FPath::kFile);
    // mapPath and unmapPath each hand back a path that the caller has to release.
    FPath* mapped = m.fs->mapPath(&virt);
    ASSERT_NE(mapped, nullptr);
    EXPECT_EQ(full(mapped), at("skin/images/knob.png"));
    EXPECT_TRUE(mapped->isFile());
    FPath* back = m.fs->unmapPath(mapped);
    EXPECT_STREQ(back->getFolder().text(), "/images/");
    EXPECT_STREQ(back->getName(), "knob.png");
    EXPECT_TRUE(back->isFile());
    back->release();
    mapped->release();

    // The virtual root is the mounted folder itself, not something below it.
    FPath root("/", FPath::kFolder);
    FPath* mappedRoot = m.fs->mapPath(&root);
    EXPECT_EQ(full(mappedRoot), at("skin"));
    mappedRoot->release();
}

TEST_F(VirtualFileSystem, ReadsListsAndSizesThroughTheMount)
{
    makeFolder("skin");
    makeFolder("skin/images");
    writeFile("skin/skin.xml", "<skin/>");
    writeFile("skin/images/knob.png", "png!");
    SkinMount m(at("skin"), true);
    FPath xml("/skin.xml", FPath::kFile);
    EXPECT_EQ(readAll(*m.fs, &xml), "<skin/>");
    EXPECT_TRUE(m.fs->fileExists(&xml));
    // "<skin/>" is seven bytes long.
    EXPECT_EQ(m.fs->getSize(&xml), 7);

    FPath root("/", FPath::kFolder);
    FFileIterator* it = m.fs->newIterator(&root, false);
    ASSERT_NE(it, nullptr);
    // A folder lists its entries in no fixed order, so they are compared as a set; the added slash
    // also checks which ones are folders.
    std::set<std::string> names;
    it->reset();
    // The entries are not released here; the iterator alone is, once the loop is over.
    while (FPath* e = it->next()) {
        EXPECT_STREQ(e->getFolder().text(), "/");
        names.insert(std::string(e->getName()) + (e->isFolder() ? "/" : ""));
    }
    it->release();
    EXPECT_EQ(names, (std::set<std::string> { "skin.xml", "images/" }));

    FPath missing("/nothing", FPath::kFolder);
    EXPECT_EQ(m.fs->newIterator(&missing, false), nullptr);
    // Three are skin.xml, images and images/knob.png: this count goes below the root, while the
    // iterator above showed two entries.
    EXPECT_EQ(m.fs->countEntries(&root, true, true, nullptr), 3);
}

TEST_F(VirtualFileSystem, ReadOnlyMountRefusesEveryWriteCopiesIncluded)
{
    makeFolder("skin");
    writeFile("skin/a.txt", "A");
    writeFile("outside.txt", "O");
    SkinMount m(at("skin"), true);
    FPath a("/a.txt", FPath::kFile);
    FPath b("/b.txt", FPath::kFile);
    FPath sub("/sub", FPath::kFolder);
    FNPath outside = path("outside.txt");

    EXPECT_EQ(m.fs->openWrite(&b, kFileOpenWrite), nullptr);
    // A write flag is enough for a refusal, even when it arrives through openRead and the file
    // exists.
    EXPECT_EQ(m.fs->openRead(&a, kFileOpenRead | kFileOpenWrite), nullptr);
    EXPECT_FALSE(m.fs->deleteFile(&a));
    EXPECT_FALSE(m.fs->rename(&a, "c.txt"));
    EXPECT_FALSE(m.fs->move(&a, &b, false));
    EXPECT_EQ(m.fs->copyFile(&a, &b), nullptr);
    EXPECT_FALSE(m.fs->createFolder(&sub));
    EXPECT_FALSE(m.fs->deleteFolder(&sub, true));
    EXPECT_EQ(m.fs->chooseOrCreateFolder("t", &sub), nullptr);
    // A refusal has to leave the disk alone too, so the real files are checked behind the mount's
    // back.
    EXPECT_EQ(readFile("skin/a.txt"), "A");
    EXPECT_FALSE(exists("skin/b.txt"));
    EXPECT_FALSE(exists("skin/c.txt"));
    EXPECT_FALSE(exists("skin/sub"));
    EXPECT_EQ(readAll(*m.fs, &a), "A"); // reading still works

    // Access can change on a live mount; the same calls that were refused now go through.
    m.fs->setWritable(true);
    FStream* s = m.fs->openWrite(&b, kFileOpenWrite);
    ASSERT_NE(s, nullptr);
    s->writeRaw("B", 1);
    m.fs->closeStream(s);
    EXPECT_EQ(readFile("skin/b.txt"), "B");
    EXPECT_TRUE(m.fs->rename(&b, "c.txt"));
    // rename also updates the path it was given. b now names c.txt, so the last deleteFile below
    // is refused for an item that does exist.
    EXPECT_STREQ(b.getName(), "c.txt");
    EXPECT_EQ(readFile("skin/c.txt"), "B");
    m.fs->setWritable(false);
    EXPECT_FALSE(m.fs->deleteFile(&b));
}

TEST_F(VirtualFileSystem, PathsThatClimbOutOfTheMountAreRefused)
{
    makeFolder("skin");
    writeFile("secret.txt", "secret");
    writeFile("skin/a.txt", "A");
    SkinMount m(at("skin"), false);
    // The second text goes down one level and up two, ending one above the root: a climb counts
    // wherever it stands in the path. The last one shows that "." does not make up for a "..".
    for (const char* text : { "/../secret.txt", "/a/../../secret.txt", "../secret.txt", "/./../secret.txt" }) {
        SCOPED_TRACE(text);
        FPath p(text, FPath::kFile);
        EXPECT_EQ(m.fs->mapPath(&p), nullptr);
        EXPECT_FALSE(m.fs->fileExists(&p));
        EXPECT_EQ(m.fs->openRead(&p, kFileOpenRead), nullptr);
        EXPECT_FALSE(m.fs->deleteFile(&p));
        FPath copy("/copy.txt", FPath::kFile);
        // Copying is tried with the climbing path as source and then as destination, since each
        // end is mapped.
        EXPECT_EQ(m.fs->copyFile(&p, &copy), nullptr);
        EXPECT_EQ(m.fs->copyFile(&copy, &p), nullptr);
    }
    EXPECT_EQ(readFile("secret.txt"), "secret");
    // A dot that stays inside the mount is no climb and still reaches a.txt.
    FPath dotted("/./a.txt", FPath::kFile);
    EXPECT_EQ(readAll(*m.fs, &dotted), "A");
}

TEST_F(VirtualFileSystem, UnmountedFileSystemAnswersNothing)
{
    // No handler is registered for this kind of file, so the constructor leaves the object without
    // a target.
    writeFile("plain.unknownkind", "x");
    FNPath file = path("plain.unknownkind");
    FVFileSystem fs(&file, false);
    EXPECT_FALSE(fs.isMounted());
    FPath p("/x", FPath::kFile);
    // The string starts filled to show that a failed query empties it.
    FTypes::String name("kept");
    EXPECT_FALSE(fs.getVolumeName(&p, name));
    EXPECT_STREQ(name.text(), "");
    EXPECT_EQ(fs.openRead(&p, kFileOpenRead), nullptr);
    EXPECT_FALSE(fs.fileExists(&p));
    EXPECT_EQ(fs.getSize(&p), 0);
    EXPECT_EQ(fs.newIterator(&p, false), nullptr);
    FTypes::String n("a/b");
    EXPECT_FALSE(fs.makeValidName(n));

    // An instance made by class name has had no folder or target given to it, so it is unmounted
    // and has no access bits.
    CmObject* made = FClassRegistry::createInstance("FVFileSystem");
    ASSERT_NE(cmCast<FVFileSystem>(made), nullptr);
    EXPECT_FALSE(cmCast<FVFileSystem>(made)->isMounted());
    EXPECT_EQ(cmCast<FVFileSystem>(made)->getAccess(), 0);
    made->release();
}

TEST_F(VirtualFileSystem, ContainerFilesAreOpenedByTheHandlerOfTheirType)
{
    // Registration takes the address of the type and outlasts this test, so the type is static.
    // The flag keeps a repeated run in one process from registering twice, and the lambda can
    // reach the static string without a capture.
    static FFileType containerType("Test Container", "TCNT", "vfc");
    static std::string opened;
    static bool registered = false;
    if (!registered) {
        registered = true;
        FFileType::registerType(&containerType);
        // The container's content lives in a folder named like the file.
        FVFileSystem::registerHandler(&containerType, [](FPath* p) -> FFileSystem* {
            opened = full(p);
            FNPath folder(*cmCast<FNPath>(p));
            // For kit.vfc the handler mounts the folder kit.vfc.d beside it.
            folder.setName((std::string(p->getName()) + ".d").c_str());
            folder.setKind(FPath::kFolder);
            FFileSystem* inner = new FVFileSystem(&folder, true);
            return inner;
        });
    }
    makeFolder("kit.vfc.d");
    writeFile("kit.vfc.d/x.txt", "inside");
    writeFile("kit.vfc", "container");
    FNPath container = path("kit.vfc");
    FVFileSystem fs(&container, true);
    ASSERT_TRUE(fs.isMounted());
    EXPECT_EQ(opened, at("kit.vfc"));
    FPath x("/x.txt", FPath::kFile);
    EXPECT_EQ(readAll(fs, &x), "inside");

    FVFileSystem copy(fs); // shares the target; both let it go once
    EXPECT_EQ(copy.getTarget(), fs.getTarget());
    EXPECT_EQ(readAll(copy, &x), "inside");
}

TEST_F(VirtualFileSystem, ChooseFolderAnswersNothingEvenOnANativeMount)
{
    makeFolder("skin");
    SkinMount m(at("skin"), false);
    FPath root("/", FPath::kFolder);
    EXPECT_EQ(m.fs->chooseFolder("t", &root), nullptr);
}

TEST_F(VirtualFileSystem, MountOverAFileSystemPassesPathsUnchanged)
{
    writeFile("f.txt", "direct");
    // The mount lets its target go when it ends; this reference is the one it gives up, so the
    // global file system keeps its own.
    gFileSystem->incRef();
    FVFileSystem fs(gFileSystem, true);
    FNPath p = path("f.txt");
    FPath* mapped = fs.mapPath(&p);
    EXPECT_EQ(full(mapped), at("f.txt"));
    mapped->release();
    EXPECT_EQ(readAll(fs, &p), "direct");
    FNPath copyTarget = path("g.txt");
    // Refused because the mount is read-only, although both paths are valid native ones.
    EXPECT_EQ(fs.copyFile(&p, &copyTarget), nullptr);
}

} // namespace

namespace {

TEST_F(VirtualFileSystem, PackagesAndLinksMapAsFoldersAndComeBackAsFilesOrFolders)
{
    makeFolder("skin");
    SkinMount m(at("skin"), false);
    for (int32_t kind : { int32_t(FPath::kPackage), int32_t(FPath::kLink), int32_t(FPath::kFolder) }) {
        FPath p("/a/b", kind);
        FPath* mapped = m.fs->mapPath(&p);
        ASSERT_NE(mapped, nullptr);
        EXPECT_EQ(mapped->getKind(), FPath::kFolder) << kind;
        mapped->release();
    }
    // The link kind is not restored on the way back: what is no folder comes back as a file.
    FNPath link(at("skin/l").c_str(), FPath::kLink);
    FPath* back = m.fs->unmapPath(&link);
    EXPECT_EQ(back->getKind(), FPath::kFile);
    back->release();
}

TEST_F(VirtualFileSystem, MappingBackFollowsTheGlobalCaseRule)
{
    makeFolder("Skin");
    SkinMount m(at("Skin"), false);
    // Differs from the mounted folder in the case of one letter, "skin" against "Skin". Compared
    // exactly it lies outside the mount and keeps its folder; compared loosely the mount's part is
    // cut off, leaving "/images/".
    std::string lower = at("skin/images/");
    FPath other("knob.png", lower.c_str(), FPath::kFile);
    FPath* kept = m.fs->unmapPath(&other);
    EXPECT_EQ(std::string(kept->getFolder().text()), lower);
    kept->release();
    FTypes::setCaseSensitiveCompare(false);
    FPath* shortened = m.fs->unmapPath(&other);
    // The rule is global, so it is put back right after the one call that needs it.
    FTypes::setCaseSensitiveCompare(true);
    EXPECT_STREQ(shortened->getFolder().text(), "/images/");
    shortened->release();
}

} // namespace
