#include "framework/files/fpath.h"
#include "framework/files/tests/files_test_support.h"
#include "platform/sys/byteorder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using platform::sys::fourCharCode;

namespace {

TEST(Path, SetFullPathSplitsAtTheLastSlash)
{
    struct Case {
        const char* text;
        int32_t kind;
        const char* folder;
        const char* name;
        int32_t resultKind;
    } cases[] = {
        { "/a/b/c.wav", 0, "/a/b/", "c.wav", 0 },
        { "/a/b/", 0, "/a/", "b", 0 },
        { "/", 0, "/", "", 1 },
        { "abc", 0, "", "abc", 0 },
        { "../Samples/kick.wav", 0, "../Samples/", "kick.wav", 0 },
        { "/x", 1, "/", "x", 1 },
    };
    for (const Case& c : cases) {
        FPath p("old", "/somewhere/", 0);
        p.setFullPath(c.text, c.kind);
        EXPECT_STREQ(p.getFolder().text(), c.folder) << c.text;
        EXPECT_STREQ(p.getName(), c.name) << c.text;
        EXPECT_EQ(p.getKind(), c.resultKind) << c.text;
    }
}

TEST(Path, DescendAndAscend)
{
    FPath p("", "", 0);
    p.descend("x", FPath::kFolder);
    EXPECT_EQ(full(p), "x");
    p.descend("y", FPath::kFile);
    EXPECT_STREQ(p.getFolder().text(), "x/");
    EXPECT_STREQ(p.getName(), "y");

    struct Case {
        const char* folder;
        const char* name;
        bool moved;
        const char* afterFolder;
        const char* afterName;
    } cases[] = {
        { "/a/b/", "c", true, "/a/", "b" },
        { "/a/", "", true, "/", "a" },
        { "/", "a", true, "/", "" },
        { "/", "", false, "/", "" },
        { "/a//", "c", true, "/", "a" },
        // A relative path of one folder names that folder, never "xy".
        { "x/", "y", true, "", "x" },
        { "", "y", false, "", "y" },
    };
    for (const Case& c : cases) {
        FPath q(c.name, "", 0);
        q.setFolder(c.folder);
        EXPECT_EQ(q.ascend(), c.moved) << c.folder << c.name;
        EXPECT_STREQ(q.getFolder().text(), c.afterFolder) << c.folder << c.name;
        EXPECT_STREQ(q.getName(), c.afterName) << c.folder << c.name;
        EXPECT_TRUE(q.isFolder());
    }
}

TEST(Path, SetFolderAddsTheSlash)
{
    FPath p("n", "", 0);
    p.setFolder("/a");
    EXPECT_EQ(full(p), "/a/n");
    p.setFolder("");
    EXPECT_EQ(full(p), "n");
    FPath parent("Sounds", "/Users/x/", FPath::kFolder);
    EXPECT_EQ(full(FPath("kick.wav", parent, FPath::kFile)), "/Users/x/Sounds/kick.wav");
    FPath file("a.txt", "/Users/x/", FPath::kFile);
    EXPECT_EQ(full(FPath("b.txt", file, FPath::kFile)), "/Users/x/b.txt");
}

TEST(Path, Extensions)
{
    FFileType wav("Wave File", "WAVE", "wav");
    struct Case {
        const char* name;
        bool typed;
        const char* extension; // null: none
        const char* base;
        const char* baseUnchecked;
    } cases[] = {
        { "archive.tar.gz", false, "gz", "archive.tar", "archive.tar" },
        { "My File.some text", false, nullptr, "My File.some text", "My File.some text" },
        { "kick.WAV", true, "WAV", "kick", "kick" },
        { "take.2", true, nullptr, "take.2", "take" },
        { ".wav", false, "wav", "", "" },
        { "name.", false, "", "name", "name" },
        { "plain", false, nullptr, "plain", "plain" },
    };
    for (const Case& c : cases) {
        FPath p(c.name, "/", 0);
        if (c.typed)
            p.setFileType(wav);
        FTypes::String e, b, u;
        EXPECT_EQ(p.getExtension(e), c.extension != nullptr) << c.name;
        if (c.extension) {
            EXPECT_STREQ(e.text(), c.extension) << c.name;
        }
        p.getBaseName(b, true);
        p.getBaseName(u, false);
        EXPECT_STREQ(b.text(), c.base) << c.name;
        EXPECT_STREQ(u.text(), c.baseUnchecked) << c.name;
    }
}

TEST(Path, InsideAFolderComparesWholeSegments)
{
    FPath folder("b", "/a/", FPath::kFolder);
    EXPECT_TRUE(FPath("x", "/a/b/", 0).isInFolder(folder));
    EXPECT_TRUE(FPath("b", "/a/", FPath::kFolder).isInFolder(folder)); // a folder is inside itself
    EXPECT_FALSE(FPath("x", "/a/bc/", 0).isInFolder(folder));
    EXPECT_FALSE(FPath("bc", "/a/", 0).isInFolder(folder));
    EXPECT_FALSE(FPath("x", "/a/b/", 0).isInFolder(FPath("b", "/a/", FPath::kFile)));
    FPath root("/", FPath::kFolder);
    EXPECT_TRUE(FPath("x", "/a/", 0).isInFolder(root));
    EXPECT_FALSE(FPath("x", "/A/b/", 0).isInFolder(folder));
}

TEST(Path, EqualityAndHashFollowTheText)
{
    FTypes::setCaseSensitiveCompare(true);
    FPath a("Kick.wav", "/s/", 0), b("kick.wav", "/s/", 0), c("Kick.wav", "/s/", 1);
    EXPECT_FALSE(a.isEqual(&b));
    EXPECT_NE(a.hash(1000), b.hash(1000));
    EXPECT_TRUE(a.isEqual(&c)); // kind, type and flags do not count
    EXPECT_EQ(a.hash(1000), c.hash(1000));
    // h = (h * 64 + c) mod n over the signed bytes of folder then name.
    FPath d("\xE9", "/", 0);
    uint32_t h = (uint32_t('/') * 64 + uint32_t(int32_t(int8_t('\xE9')))) % 97;
    EXPECT_EQ(d.hash(97), h);
    EXPECT_EQ(d.hash(0), 0u);
}

TEST(Path, FileTypeIsFilledOnDemand)
{
    FPath folder("Drums", "/", FPath::kFolder);
    EXPECT_STREQ(folder.getFileType().getName(), "Directory");
    FPath named("Drums", "/", FPath::kFolder);
    FFileType t;
    t.setName("Kit");
    named.setFileType(t);
    EXPECT_STREQ(named.getFileType().getName(), "Kit");

    FPath file("loop.AIF", "/", 0);
    EXPECT_STREQ(file.getFileType().getExtension(), "aif");
    FPath none("README", "/", 0);
    EXPECT_STREQ(none.getFileType().getExtension(), "???");
    // A valid type is not detected again.
    FPath typed("x.aif", "/", 0);
    typed.setFileType(FFileType("Wave", "WAVE", "wav"));
    EXPECT_STREQ(typed.getFileType().getExtension(), "wav");
}

TEST(Path, InterfaceOperations)
{
    FPath* p = new FPath("kick.wav", "/s/", 0);
    IPath2* i = nullptr;
    ASSERT_EQ(p->queryInterface(IPath2::iid, reinterpret_cast<void**>(&i)), kResultOk);
    IPath* i1 = nullptr;
    ASSERT_EQ(p->queryInterface(IPath::iid, reinterpret_cast<void**>(&i1)), kResultOk);
    EXPECT_EQ(static_cast<void*>(i1), static_cast<void*>(i));
    EXPECT_EQ(p->getRefCount(), 3);
    i1->release();

    char buffer[256];
    i->getPath(buffer);
    EXPECT_STREQ(buffer, "/s/kick.wav");
    i->getFolder(buffer);
    EXPECT_STREQ(buffer, "/s/");
    EXPECT_EQ(i->getExtension(buffer), kResultOk);
    EXPECT_STREQ(buffer, "wav");
    i->getBaseName(buffer);
    EXPECT_STREQ(buffer, "kick");
    int32_t kind = -1;
    i->getKind(&kind);
    EXPECT_EQ(kind, 0);
    i->setPath("/a/b", 7); // an unknown kind becomes a file
    i->getKind(&kind);
    EXPECT_EQ(kind, 0);
    i->descend("c", 1);
    i->getPath(buffer);
    EXPECT_STREQ(buffer, "/a/b/c");

    // An extension of 32 characters does not fit the 32-byte buffer.
    std::string longName = "x." + std::string(32, 'e');
    i->setName(longName.c_str());
    strcpy(buffer, "untouched");
    EXPECT_EQ(i->getExtension(buffer), kResultFalse);
    EXPECT_STREQ(buffer, "untouched");

    FFileTypeRecord r;
    FFileType("Wave File", "WAVE", "wav").toRecord(r);
    i->setFileType(&r);
    FFileTypeRecord back;
    i->getFileType(&back);
    EXPECT_EQ(back.macType, fourCharCode("WAVE"));
    EXPECT_STREQ(back.extension, "wav");

    IPath2* copy = nullptr;
    i->clone(&copy);
    ASSERT_NE(copy, nullptr);
    copy->getPath(buffer);
    EXPECT_EQ(std::string(buffer), "/a/b/" + longName);
    EXPECT_EQ(pathFromInterface(copy)->getRefCount(), 1);
    copy->release();
    i->release();
    EXPECT_EQ(p->getRefCount(), 1);
    p->release();
}

TEST(Path, AGenericPathIsNotArchived)
{
    FPath p("a", "/", 0);
    EXPECT_STREQ(p.getClassName(), "FPath");
    EXPECT_TRUE(p.isKindOf("CmObject"));
    EXPECT_TRUE(FPath("x", "", 0).isAbsolute());
    EXPECT_FALSE(FPath("x", "../", 0).isAbsolute());
    EXPECT_TRUE(FPath("/", FPath::kFolder).isRoot());
}

} // namespace
