/*
 * Drives the file system through its component interfaces, as a host would: paths go in as
 * interface pointers, results come back as codes, and objects come back through out parameters.
 * The fixture fetches the service by id for each test and resets the scripted dialogs before and
 * after. Dialog tests queue an answer first, make the call, then inspect what the dialog was
 * asked. The result codes separate an unusable argument from a plain negative answer, and many
 * checks preset an out parameter to see whether a failing call touches it.
 */
#include "files_test_support.h"

#include "framework/base/cmtime.h"
#include "framework/core/fhostclasses.h"
#include "framework/files/ffileiterator.h"
#include "framework/files/fnativefilesystem.h"
#include "framework/files/fstream.h"
#include "framework/files/furl.h"
#include "framework/core/uhostlist.h"
#include "platform/dialogs/dialogs.h"
#include "platform/sys/byteorder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using platform::sys::fourCharCode;

namespace {

namespace script = platform::dialogs::script;

// Set-up runs in a fixed order: the base class makes the test folder, the registrations run, and
// only then is the service looked up by its id. Tear-down resets the script before the folder
// goes, so no queued answer leaks into the next test.
class FileSystemInterface : public FilesTestFolder
{
protected:
    void SetUp() override
    {
        FilesTestFolder::SetUp();
        // Runs before every test, so it is called many times in one process.
        runStartupRegistrations();
        script::reset();
        FUnknown* made = FHostClasses::createInstance(IFileSystem2::iid);
        ASSERT_NE(made, nullptr);
        ASSERT_EQ(made->queryInterface(IFileSystem2::iid, reinterpret_cast<void**>(&fs)), kResultOk);
    }
    void TearDown() override
    {
        script::reset();
        FilesTestFolder::TearDown();
    }

    // A native path's interface, released with the holder.
    struct Held
    {
        // Holds the one reference that new gives. The destructor returns it, so a face must not be
        // used after its holder has gone.
        FNPath* path;
        explicit Held(const std::string& text, int32_t kind = FPath::kFile) : path(new FNPath(text.c_str(), kind)) {}
        ~Held() { path->release(); }
        IPath2* face() { return path->asIPath2(); }
    };

    // The cast is unchecked, so callers may pass nothing but path interfaces.
    static std::string pathText(FUnknown* p)
    {
        char buffer[4096];
        static_cast<IPath2*>(p)->getPath(buffer);
        return buffer;
    }

    // Never released, because this face keeps no count of its own, as
    // BothIdsAnswerTheSameFaceThatCountsNothing shows.
    IFileSystem2* fs = nullptr;
};

TEST_F(FileSystemInterface, OpensAFileAndAnswersTwoForAUrlPath)
{
    writeFile("data.bin", "component bytes");
    Held file(at("data.bin"));
    IBStream* stream = nullptr;
    ASSERT_EQ(fs->openRead(file.face(), kFileOpenRead, &stream), kResultOk);
    ASSERT_NE(stream, nullptr);
    char buffer[64] = {};
    int32_t got = 0;
    stream->read(buffer, sizeof(buffer), &got);
    // The text is built from the reported count, since 64 bytes were asked for and 15 arrived.
    EXPECT_EQ(std::string(buffer, size_t(got)), "component bytes");
    EXPECT_EQ(fs->closeStream(stream), kResultOk);

    auto* url = new FUrl("file:///x");
    bool found = true;
    // A non-null dummy that is never dereferenced; it lets the null check below prove that
    // openRead clears the result even when it refuses the path.
    stream = reinterpret_cast<IBStream*>(8);
    EXPECT_EQ(fs->openRead(url->asIUrl(), kFileOpenRead, &stream), kInvalidArgument);
    EXPECT_EQ(stream, nullptr);
    EXPECT_EQ(fs->fileExists(url->asIUrl(), &found), kInvalidArgument);
    EXPECT_TRUE(found); // untouched
    EXPECT_EQ(fs->remove(url->asIUrl()), kInvalidArgument);
    url->release();

    Held missing(at("missing"));
    // A missing file is an ordinary negative answer: kResultFalse, with found written. The URL
    // path above was refused as an argument and left found alone.
    EXPECT_EQ(fs->fileExists(missing.face(), &found), kResultFalse);
    EXPECT_FALSE(found);
    EXPECT_EQ(fs->openRead(missing.face(), kFileOpenRead, &stream), kResultFalse);
}

TEST_F(FileSystemInterface, BothIdsAnswerTheSameFaceThatCountsNothing)
{
    IFileSystem* one = nullptr;
    IFileSystem2* two = nullptr;
    ASSERT_EQ(gFileSystem->queryInterface(IFileSystem::iid, reinterpret_cast<void**>(&one)), kResultOk);
    ASSERT_EQ(gFileSystem->queryInterface(IFileSystem2::iid, reinterpret_cast<void**>(&two)), kResultOk);
    // Compared as raw addresses, because the two ids must lead to one and the same interface
    // pointer.
    EXPECT_EQ(static_cast<void*>(one), static_cast<void*>(two));
    EXPECT_EQ(static_cast<void*>(two), static_cast<void*>(fs));
    int32_t before = gFileSystem->getRefCount();
    // Both calls answer a constant 1 and leave the real count alone, so a host that releases too
    // often or too seldom cannot change the service's lifetime.
    EXPECT_EQ(two->release(), 1);
    EXPECT_EQ(two->addRef(), 1);
    EXPECT_EQ(gFileSystem->getRefCount(), before);
    // Creation by id hands out the existing service, not a new object.
    EXPECT_EQ(FHostClasses::createInstance(IFileSystem::iid), static_cast<FUnknown*>(fs));
}

TEST_F(FileSystemInterface, IteratorIdsGiveIndependentEmptyIterators)
{
    FUnknown* a = FHostClasses::createInstance(IFileIterator::iid);
    FUnknown* b = FHostClasses::createInstance(IFileIterator::iid);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
    auto* ia = static_cast<IFileIterator*>(a);
    // An iterator created by id has no folder yet, so next gives null until init is called.
    EXPECT_EQ(ia->next(), nullptr);
    writeFile("one.txt", "1");
    Held folder(root, FPath::kFolder);
    EXPECT_EQ(ia->init(folder.face(), false), kResultOk);
    int count = 0;
    while (ia->next())
        ++count;
    // The fixture's root already holds two folders, home and tmp, and one.txt makes three.
    EXPECT_EQ(count, 3);
    // Initialising the first iterator must leave the second one empty.
    EXPECT_EQ(static_cast<IFileIterator*>(b)->next(), nullptr);
    a->release();
    b->release();
}

TEST_F(FileSystemInterface, NamesTimesAndFlags)
{
    // The name is edited in place, so it has to be a writable array and not a literal.
    // kResultFalse means nothing needed changing, kResultOk that the text was altered.
    char valid[] = "fine name.txt";
    EXPECT_EQ(fs->makeValidName(valid), kResultFalse);
    EXPECT_STREQ(valid, "fine name.txt");
    char broken[] = "a/b*c?";
    EXPECT_EQ(fs->makeValidName(broken), kResultOk);
    // Each refused character becomes one underscore, so the length stays the same.
    EXPECT_STREQ(broken, "a_b_c_");
    EXPECT_EQ(fs->makeValidName(nullptr), kInvalidArgument);

    writeFile("t.txt", "x");
    Held file(at("t.txt"));
    auto* time = new CmTime;
    // Selector 2 is refused, while 0 gives the time that getTimes delivers in its first out
    // parameter.
    EXPECT_EQ(fs->getTime(file.face(), 2, static_cast<CmObject*>(time)), kInvalidArgument);
    EXPECT_EQ(fs->getTime(file.face(), 0, static_cast<CmObject*>(time)), kResultOk);
    CmTime expected;
    gFileSystem->getTimes(file.path, &expected, nullptr);
    EXPECT_EQ(time->compare(&expected), 0);
    // The target must really be a time object; a path in its place is refused.
    EXPECT_EQ(fs->getTime(file.face(), 0, file.face()), kInvalidArgument);
    time->release();
    // Starts at 7 so that the 0 below proves the call wrote it.
    int32_t flags = 7;
    EXPECT_EQ(fs->getPathFlags(file.face(), &flags), kResultOk);
    EXPECT_EQ(flags, 0);
}

TEST_F(FileSystemInterface, CreatedPathsKeepPlainTextsAndDecodeUrls)
{
    // Percent sequences are decoded even in a plain path, a URL loses its scheme and host, and
    // relative texts stay relative.
    const std::pair<const char*, const char*> cases[] = {
        { "/tmp/x", "/tmp/x" },
        { "/tmp/a%20b", "/tmp/a b" },
        { "file:///tmp/a%20b.wav", "/tmp/a b.wav" },
        { "relative/x", "relative/x" },
        { "http://host/dir/f.txt", "dir/f.txt" },
    };
    for (auto& [text, expected] : cases) {
        IPath2* p = nullptr;
        EXPECT_EQ(fs->createPath(text, &p), kResultOk);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(pathText(p), expected) << text;
        // The result is a native path object whatever kind of text it came from, even the http
        // one.
        EXPECT_NE(cmCast<FNPath>(p), nullptr);
        p->release();
    }
}

TEST_F(FileSystemInterface, FileAndFolderOperations)
{
    makeFolder("tree");
    makeFolder("tree/sub");
    writeFile("tree/sub/f.txt", "x");
    Held tree(at("tree"), FPath::kFolder);
    EXPECT_EQ(fs->folderExists(tree.face()), kResultOk);
    // The folder still holds sub/f.txt, so remove has to take the whole tree.
    EXPECT_EQ(fs->remove(tree.face()), kResultOk);
    EXPECT_FALSE(exists("tree"));
    EXPECT_EQ(fs->folderExists(tree.face()), kResultFalse);
    // Neither made nor made/deeper exists yet, so the missing parent is created as well.
    Held made(at("made/deeper"), FPath::kFolder);
    EXPECT_EQ(fs->createFolder(made.face()), kResultOk);
    EXPECT_TRUE(exists("made/deeper"));

    Held out(at("w.txt"));
    IBStream* stream = nullptr;
    ASSERT_EQ(fs->openWrite(out.face(), kFileOpenWrite | kFileOpenRaw, &stream), kResultOk);
    int32_t written = 0;
    stream->write("abc", 3, &written);
    fs->closeStream(stream);
    EXPECT_EQ(readFile("w.txt"), "abc");
    // Rename takes a bare name and updates the path object. That is why out can serve as the
    // source of the move below, although it was built for w.txt.
    EXPECT_EQ(fs->rename(out.face(), "v.txt"), kResultOk);
    EXPECT_EQ(readFile("v.txt"), "abc");
    Held moved(at("made/v.txt"));
    EXPECT_EQ(fs->move(out.face(), moved.face(), true), kResultOk);
    EXPECT_EQ(readFile("made/v.txt"), "abc");
}

TEST_F(FileSystemInterface, ChoosingFilesHandsOutHostLists)
{
    // Zeroed first, so the fields not filled in below hold nothing stray.
    FFileTypeRecord records[2] = {};
    records[0].macType = fourCharCode("WAVE");
    strcpy(records[0].extension, "wav");
    strcpy(records[0].name, "WAVE File");
    records[1].macType = fourCharCode("AIFF");
    strcpy(records[1].extension, "aif");
    strcpy(records[1].name, "AIFF File");

    // The answer must be queued before the call, since the dialog takes it from the script.
    script::answerFiles({ at("a.wav"), at("b.wav") });
    FUnknown* list = nullptr;
    ASSERT_EQ(fs->chooseFiles("Open", records, 2, 0, nullptr, 0, &list), kResultOk);
    IList* items = nullptr;
    ASSERT_EQ(list->queryInterface(IList::iid, reinterpret_cast<void**>(&items)), kResultOk);
    // The queried interface holds its own reference, so the list lives on until items is released.
    list->release();
    ASSERT_EQ(items->getCount(), 2);
    EXPECT_EQ(pathText(items->at(0)), at("a.wav"));
    EXPECT_EQ(pathText(items->at(1)), at("b.wav"));
    // An index past the end gives null, not an error.
    EXPECT_EQ(items->at(2), nullptr);
    items->release();
    auto asked = script::asked().back().file;
    EXPECT_EQ(asked.kind, platform::dialogs::FileDialogKind::OpenFiles);
    ASSERT_EQ(asked.filters.size(), 2u);
    EXPECT_EQ(asked.filters[0].name, "WAVE File");

    script::answerFiles({ at("save.aif") });
    // The sixth argument picks the dialog: 0 above asked for OpenFiles, 4 asks for SaveFile.
    ASSERT_EQ(fs->chooseFiles("Save", records, 2, 1, nullptr, 4, &list), kResultOk);
    EXPECT_EQ(script::asked().back().file.kind, platform::dialogs::FileDialogKind::SaveFile);
    // This cast adds no reference, unlike the query above, so the single release of list is
    // enough.
    items = static_cast<IList*>(static_cast<UHostList*>(cmCast<UHostList>(list)));
    EXPECT_EQ(items->getCount(), 1);
    list->release();

    script::answerCancel();
    EXPECT_EQ(fs->chooseFiles("Open", records, 2, 0, nullptr, 2, &list), kResultFalse);
    // Cancelling clears the out parameter, which until now still held the address of the list
    // released above.
    EXPECT_EQ(list, nullptr);
    EXPECT_EQ(fs->chooseFiles("Open", records, 2, 0, nullptr, 0, nullptr), kInvalidArgument);

    // No records: an open dialog without a type filter.
    script::answerCancel();
    EXPECT_EQ(fs->chooseFiles("Open", nullptr, 0, 0, nullptr, 0, &list), kResultFalse);
    EXPECT_TRUE(script::asked().back().file.filters.empty());

    IPath2* one = nullptr;
    script::answerFiles({ at("one.aif") });
    // The single-file call takes one record instead of an array with a count, and hands out a path
    // instead of a list.
    ASSERT_EQ(fs->chooseFileOfType(false, "Open", &records[1], &one), kResultOk);
    EXPECT_EQ(pathText(one), at("one.aif"));
    one->release();
    script::answerFiles({ root });
    IPath2* folder = nullptr;
    ASSERT_EQ(fs->chooseFolder(false, "Folder", nullptr, &folder), kResultOk);
    EXPECT_EQ(pathText(folder), root);
    folder->release();
}

} // namespace
