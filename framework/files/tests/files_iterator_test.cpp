/*
 * Lists, walks and edits real folders holding files, links, pipes and hidden items. The system
 * decides the order of a listing, so tests sort the names or work out the expected order from a
 * plain iterator. The walker is checked against such a model, and the tree operations against what
 * is on disk afterwards. Paths returned by next are used within the loop step and not released; a
 * test that needs one for longer clones it.
 */
#include "files_test_support.h"

#include "framework/base/cmtarray.h"
#include "framework/files/ffileiterator.h"
#include "framework/files/fnativefilesystem.h"
#include "framework/files/fstream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

using Iteration = FilesTestFolder;

// Starts from the beginning through reset, wherever the iterator stood, and copies each name, so
// the result does not depend on the paths handed out.
std::vector<std::string> names(FFileIterator& it)
{
    std::vector<std::string> out;
    it.reset();
    while (FPath* p = it.next())
        out.push_back(p->getName());
    return out;
}

TEST_F(Iteration, ListsFilesFoldersAndHiddenItems)
{
    makeFolder("list");
    writeFile("list/.hidden", "h");
    writeFile("list/a.txt", "aaa");
    makeFolder("list/b");
    // A named pipe is neither file nor folder, which makes it a good example of an entry to leave
    // out.
    ASSERT_EQ(mkfifo(at("list/pipe").c_str(), 0600), 0);
    FNPath folder = path("list", FPath::kFolder);
    FNFileIterator it(&folder, false);
    std::vector<std::string> seen;
    it.reset();
    while (FPath* p = it.next()) {
        std::string n = p->getName();
        seen.push_back(n);
        if (n == ".hidden") {
            EXPECT_FALSE(p->isVisible());
        } else if (n == "b") {
            EXPECT_TRUE(p->isFolder());
        } else if (n == "a.txt") {
            EXPECT_TRUE(p->isFile());
            EXPECT_EQ(cmCast<FNPath>(p)->getNativeId(), 3);
            EXPECT_STREQ(p->peekFileType().getExtension(), "txt");
            EXPECT_EQ(cmCast<FNPath>(p)->getNativePath().text(), at("list/a.txt"));
        }
    }
    // Sorted because the listing order is not fixed.
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(seen, (std::vector<std::string> { ".hidden", "a.txt", "b" }));
    EXPECT_EQ(it.getCount(), 3); // pipes are never listed
    // Once the end is reached there is no current item, although the count remains.
    EXPECT_EQ(it.current(), nullptr);
}

TEST_F(Iteration, AnItemOfAnotherKindIsSkippedNotTheEnd)
{
    makeFolder("k");
    for (const char* n : { "k/a", "k/b", "k/c", "k/d" })
        writeFile(n, "x");
    FNPath folder = path("k", FPath::kFolder);
    FNFileIterator it(&folder, false);
    // Between the listing and the look at each item, two become pipes.
    for (const char* n : { "k/a", "k/c" }) {
        // The name stays the same while the kind changes, so an iterator that trusted its earlier
        // listing would still return it.
        ASSERT_EQ(unlink(at(n).c_str()), 0);
        ASSERT_EQ(mkfifo(at(n).c_str(), 0600), 0);
    }
    // Null ends the loop in names, so a skipped item must not be answered with null: stopping at
    // the replaced "a" could lose "b" and "d".
    std::vector<std::string> seen = names(it);
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(seen, (std::vector<std::string> { "b", "d" }));
}

TEST_F(Iteration, AnUnreadableFolderHasNoEntries)
{
    FNPath missing = path("nowhere", FPath::kFolder);
    FNFileIterator it(&missing, false);
    EXPECT_EQ(it.next(), nullptr);
    it.reset();
    EXPECT_EQ(it.next(), nullptr);
    // The count is -1 for a folder that cannot be read, not zero.
    EXPECT_EQ(it.getCount(), -1);
    FNFileIterator empty;
    EXPECT_EQ(empty.next(), nullptr);
    FPath generic("x", "/", 1);
    // Only native paths are accepted. The refusal leaves the iterator usable, as the init that
    // follows shows.
    EXPECT_EQ(empty.init(&generic, false), kInvalidArgument);
    FNPath real = path("", FPath::kFolder);
    EXPECT_EQ(empty.init(&real, false), kResultOk);
    EXPECT_NE(empty.next(), nullptr);
}

// The iterator's second argument decides whether links are followed. With false both links are
// reported as links. With true alias.aif is replaced by its target, yet keeps the type of the
// alias's own name, so target.wav comes back with the extension "aif". A link whose target is
// missing stays a link either way.
TEST_F(Iteration, LinksStandForAliases)
{
    makeFolder("l");
    writeFile("target.wav", "data");
    ASSERT_EQ(symlink(at("target.wav").c_str(), at("l/alias.aif").c_str()), 0);
    // The target "gone" is never created.
    ASSERT_EQ(symlink(at("gone").c_str(), at("l/dangling").c_str()), 0);
    FNPath folder = path("l", FPath::kFolder);
    {
        FNFileIterator it(&folder, false);
        it.reset();
        while (FPath* p = it.next())
            EXPECT_TRUE(p->isLink()) << p->getName();
    }
    FNFileIterator it(&folder, true);
    it.reset();
    while (FPath* p = it.next()) {
        if (std::string(p->getName()) == "dangling") {
            EXPECT_TRUE(p->isLink());
        } else {
            EXPECT_STREQ(p->getName(), "target.wav");
            EXPECT_TRUE(p->isFile());
            EXPECT_STREQ(p->peekFileType().getExtension(), "aif"); // the alias's type
        }
    }
}

TEST_F(Iteration, WalksDepthFirstInTheSystemsOrder)
{
    makeFolder("A");
    writeFile("A/f1", "1");
    makeFolder("A/B");
    makeFolder("A/C");
    writeFile("A/B/b1", "b");
    writeFile("A/C/c1", "c");
    makeFolder("A/C/D");
    writeFile("A/C/D/d1", "d");
    makeFolder("A/.hidden");
    writeFile("A/.hidden/secret", "s");
    // A cycle back to the top of the tree.
    ASSERT_EQ(symlink(at("A").c_str(), at("A/C/D/up").c_str()), 0);

    // Expected order: each folder's entries as the iterator lists them, then
    // its sub-folders, the last listed first.
    std::vector<std::string> expected;
    // This is a model of the walker. The front of pending is the next folder to list, and a
    // folder's sub-folders go in ahead of everything already waiting, which makes the walk
    // depth-first.
    std::vector<std::string> pending { "A" };
    while (!pending.empty()) {
        std::string f = pending.front();
        pending.erase(pending.begin());
        FNPath folder = path(f, FPath::kFolder);
        FNFileIterator it(&folder, false);
        std::vector<std::string> subs;
        it.reset();
        while (FPath* p = it.next()) {
            expected.push_back(f + "/" + p->getName());
            // Hidden folders are listed but not entered. Links are not followed here, so the link
            // "up" does not count as a folder and the cycle ends there.
            if (p->isFolder() && p->isVisible())
                subs.insert(subs.begin(), f + "/" + p->getName());
        }
        pending.insert(pending.begin(), subs.begin(), subs.end());
    }

    // The test keeps no pointer to this path and does not release it; the reference goes to the
    // walker.
    FFolderWalker walker(new FNPath(at("A").c_str(), FPath::kFolder));
    std::vector<std::string> walked;
    while (FPath* p = walker.next()) {
        std::string n = cmCast<FNPath>(p)->getNativePath().text();
        // Cuts off the root and the slash after it, leaving names such as "A/C/c1" to compare with
        // the model.
        walked.push_back(n.substr(root.size() + 1));
        // Stops the loop if the walker should follow the cycle, which would otherwise never end.
        ASSERT_LT(walked.size(), 100u);
    }
    EXPECT_EQ(walked, expected);
    // Four entries in A, one in B, two in C and two in D. The hidden folder counts as one of A's
    // four, its content does not.
    EXPECT_EQ(walked.size(), 9u);
    EXPECT_NE(std::find(walked.begin(), walked.end(), "A/C/D/up"), walked.end());
    EXPECT_EQ(std::find(walked.begin(), walked.end(), "A/.hidden/secret"), walked.end());

    walker.restart();
    EXPECT_NE(walker.next(), nullptr);
    // One of nine items has been taken since the restart, so there is another to look at.
    EXPECT_NE(walker.peek(), nullptr);
}

TEST_F(Iteration, TreeOperations)
{
    makeFolder("src");
    writeFile("src/top.txt", "t");
    makeFolder("src/one");
    writeFile("src/one/inner.txt", "i");
    makeFolder("src/one/two");
    writeFile("src/one/two/deep.txt", "d");
    // A link back to the top of the source, so the copies, the mirroring and the search below all
    // meet a cycle.
    ASSERT_EQ(symlink(at("src").c_str(), at("src/one/back").c_str()), 0);
    FNPath source = path("src", FPath::kFolder);

    FNPath shallow = path("shallow", FPath::kFolder);
    gFileSystem->createFolder(&shallow);
    // The last argument limits the depth: 0 copies just the files directly in the source, -1 goes
    // down through all levels.
    gFileSystem->copyFolder(&source, &shallow, 0);
    EXPECT_EQ(readFile("shallow/top.txt"), "t");
    EXPECT_FALSE(exists("shallow/one"));

    FNPath all = path("all", FPath::kFolder);
    gFileSystem->createFolder(&all);
    gFileSystem->copyFolder(&source, &all, -1);
    EXPECT_EQ(readFile("all/one/two/deep.txt"), "d");
    EXPECT_EQ(readFile("all/one/inner.txt"), "i");

    // A copy into the source's own tree does not copy itself again.
    FNPath inside = path("src/copy", FPath::kFolder);
    gFileSystem->createFolder(&inside);
    gFileSystem->copyFolder(&source, &inside, -1);
    EXPECT_EQ(readFile("src/copy/one/two/deep.txt"), "d");
    EXPECT_FALSE(exists("src/copy/copy"));

    FNPath mirror = path("mirror", FPath::kFolder);
    // Mirroring recreates the folders alone, leaving out both files and links.
    EXPECT_TRUE(gFileSystem->mirrorFolders(&source, &mirror));
    EXPECT_TRUE(exists("mirror/one/two"));
    EXPECT_FALSE(exists("mirror/top.txt"));
    EXPECT_FALSE(exists("mirror/one/back"));

    CmTArray<FNPath*> found(0, 10);
    // The result is 0 although two files are found, so it is not a count. The matches are in the
    // array.
    EXPECT_EQ(gFileSystem->findFiles("deep.txt", &source, found), 0);
    EXPECT_EQ(found.getCount(), 2); // src/one/two and src/copy/one/two
    // The array does not own the paths it was given, so each one is released here.
    for (int32_t i = 0; i < found.getCount(); ++i)
        found.at(i)->release();
}

TEST_F(Iteration, RemovingEmptyFolders)
{
    makeFolder("r");
    makeFolder("r/empty");
    makeFolder("r/empty/nested");
    makeFolder("r/keep");
    makeFolder("r/keep/a");
    makeFolder("r/keep/a/b");
    writeFile("r/keep/a/b/only.txt", "x");
    makeFolder("r/keep/a/spare");
    FNPath r = path("r", FPath::kFolder);
    // Folders are emptied from the bottom up: "empty" can go only after "nested" has gone.
    // only.txt keeps the chain keep/a/b and with it r itself, which goes with the false result.
    EXPECT_FALSE(gFileSystem->removeEmptyFolders(&r));
    EXPECT_FALSE(exists("r/empty"));
    EXPECT_FALSE(exists("r/keep/a/spare"));
    EXPECT_TRUE(exists("r/keep/a/b/only.txt"));
    EXPECT_TRUE(exists("r"));

    makeFolder("hidden-only");
    writeFile("hidden-only/.x", "");
    FNPath h = path("hidden-only", FPath::kFolder);
    // A hidden file counts as content, so a folder that merely looks empty is not treated as one.
    EXPECT_FALSE(gFileSystem->isEmptyFolder(&h));
    makeFolder("bare");
    FNPath bare = path("bare", FPath::kFolder);
    EXPECT_TRUE(gFileSystem->isEmptyFolder(&bare));
}

// Two names test that paths keep their exact bytes: one has characters beyond MacRoman, the other
// is not valid text at all. The literal is split after \xB3 because a hex escape takes in every
// hex digit that follows, and would swallow the letter d.
TEST_F(Iteration, NamesOutsideMacRomanAreFoundOpenedAndCopied)
{
    // "日本 € Łódź.wav"
    const std::string name = "\xE6\x97\xA5\xE6\x9C\xAC \xE2\x82\xAC \xC5\x81\xC3\xB3"
                             "d\xC5\xBA.wav";
    makeFolder("utf");
    writeFile("utf/" + name, "payload");
    // The byte 0xFF never occurs in UTF-8, so this name cannot pass through a text conversion and
    // come back unchanged.
    writeFile("utf/odd\xFF.wav", "latin-1");
    FNPath folder = path("utf", FPath::kFolder);
    FNFileIterator it(&folder, false);
    FNPath* found = nullptr;
    FNPath* odd = nullptr;
    it.reset();
    while (FPath* p = it.next()) {
        auto* n = cmCast<FNPath>(p);
        // Compared by native path, byte for byte, because the display name need not hold every
        // character.
        if (std::string(n->getNativePath().text()) == at("utf/" + name))
            found = n->clone();
        else if (std::string(n->getNativePath().text()) == at("utf/odd\xFF.wav"))
            odd = n->clone();
    }
    ASSERT_NE(found, nullptr);
    ASSERT_NE(odd, nullptr);
    EXPECT_TRUE(gFileSystem->fileExists(found));
    FStream* s = gFileSystem->openRead(found, kFileOpenRead);
    ASSERT_NE(s, nullptr);
    char buffer[16] = {};
    // Sixteen bytes are asked for and the seven of "payload" arrive. The zeroed buffer ends the
    // text.
    EXPECT_EQ(s->readRaw(buffer, 16), 7);
    EXPECT_STREQ(buffer, "payload");
    gFileSystem->closeStream(s);

    FNPath copy = path("utf/copy of " + name);
    // On success copyFile returns the very target path it was given.
    EXPECT_EQ(gFileSystem->copyFile(found, &copy), &copy);
    EXPECT_EQ(readFile("utf/copy of " + name), "payload");
    FNPath oddCopy = path("utf/odd\xFF copy.wav");
    EXPECT_EQ(gFileSystem->copyFile(odd, &oddCopy), &oddCopy);
    EXPECT_EQ(readFile("utf/odd\xFF copy.wav"), "latin-1");
    found->release();
    odd->release();
}

TEST_F(Iteration, TheInterfaceFace)
{
    writeFile("only", "1");
    FNPath* folder = new FNPath(at("").c_str(), FPath::kFolder);
    auto* it = new FNFileIterator;
    IFileIterator* face = nullptr;
    ASSERT_EQ(it->queryInterface(IFileIterator::iid, reinterpret_cast<void**>(&face)), kResultOk);
    EXPECT_EQ(face->init(folder->asIPath2(), false), kResultOk);
    int count = 0;
    while (face->next())
        ++count;
    EXPECT_EQ(count, 3); // home, tmp and the file
    EXPECT_EQ(face->reset(), kResultOk);
    EXPECT_NE(face->next(), nullptr);
    // The query added a reference of its own, so the interface and the object are released
    // separately.
    face->release();
    it->release();
    folder->release();
}

} // namespace

namespace {

TEST_F(Iteration, WalksOverSeveralRoots)
{
    makeFolder("r1");
    makeFolder("r2");
    writeFile("r1/x", "1");
    writeFile("r2/y", "2");
    FNPath* a = new FNPath(at("r1").c_str(), FPath::kFolder);
    FNPath* b = new FNPath(at("r2").c_str(), FPath::kFolder);
    // The list holds bare pointers and adds no reference: a's count is back at 1 below while the
    // list still contains it.
    CmTLinkedList<FPath*> list;
    list.append(a);
    list.append(b);
    std::vector<std::string> seen;
    {
        FFolderWalker walker(&list);
        while (FPath* p = walker.next())
            seen.push_back(p->getName());
        // The walker holds one reference to each root until it is destroyed, even after the walk
        // has ended.
        EXPECT_EQ(a->getRefCount(), 2);
    }
    // Not sorted, because each root has a single file and the roots are walked in the order of the
    // list.
    EXPECT_EQ(seen, (std::vector<std::string> { "x", "y" }));
    EXPECT_EQ(a->getRefCount(), 1);
    a->release();
    b->release();
    // A root that vanished is skipped.
    FFolderWalker gone(new FNPath(at("nothing").c_str(), FPath::kFolder));
    EXPECT_EQ(gone.next(), nullptr);
}

} // namespace
