#include "files_test_support.h"

#include "framework/files/farchive.h"
#include "framework/files/fmemorystream.h"
#include "framework/files/fnativefilesystem.h"
#include "framework/files/fnpath.h"
#include "platform/fs/folders.h"
#include "framework/xml/fattributes.h"
#include "framework/files/tests/files_test_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <sys/stat.h>

namespace {

FNPath named(const char* name, const char* folder, int32_t kind = FPath::kFile)
{
    return FNPath(FPath(name, folder, kind));
}

TEST(NativePath, ParsingNativeTexts)
{
    struct Case {
        const char* text;
        const char* folder;
        const char* name;
        int32_t kind; // the path starts as a file
    } cases[] = {
        { "/", "/", "", 0 },
        { "/a/b/c.wav", "/a/b/", "c.wav", 0 },
        { "/a/b/", "/a/", "b", 0 },
        { "/a//", "/a/", "", 0 },
        { "/x", "/", "x", 0 },
        { "name", "", "name", 0 },
        { "../Samples/kick.wav", "../Samples/", "kick.wav", 0 },
        // An empty text names nothing, not the root.
        { "", "", "", 0 },
    };
    for (const Case& c : cases) {
        FNPath p(c.text, FPath::kFile);
        EXPECT_STREQ(p.getFolder().text(), c.folder) << c.text;
        EXPECT_STREQ(p.getName(), c.name) << c.text;
        EXPECT_EQ(p.getKind(), c.kind) << c.text;
    }
    FNPath keep("/", FPath::kLink);
    EXPECT_EQ(keep.getKind(), FPath::kLink);
    FNPath unchanged("/a/b", FPath::kFile);
    unchanged.setNativePath(nullptr);
    EXPECT_EQ(full(unchanged), "/a/b");
}

TEST(NativePath, NativeTextsRoundTripThroughTheEightBitForm)
{
    struct Case {
        const char* utf8;
        const char* eightBit; // null: not checked
    } cases[] = {
        { "/Samples/kick.wav", "/Samples/kick.wav" },
        { "/Caf\xC3\xA9/Cr\xC3\xA8me.wav", "/Caf\x8E/Cr\x8Fme.wav" }, // é and è in Mac Roman
        { "/\xE6\x97\xA5\xE6\x9C\xAC/\xE2\x82\xAC \xF0\x9F\x8E\xB9.wav", nullptr }, // Japanese, euro, emoji
        { "/bad\xFF\xFE/x\xC3(.wav", nullptr },                                      // not UTF-8 at all
        { "/mix\xC3\xA9\xE6\x97\xA5\xC3\xBC/z", nullptr },
    };
    for (const Case& c : cases) {
        FNPath p(c.utf8, FPath::kFile);
        if (c.eightBit) {
            EXPECT_EQ(full(p), c.eightBit) << c.utf8;
        }
        EXPECT_STREQ(p.getNativePath().text(), c.utf8) << c.utf8;
        char buffer[FNPath::kMaxNativePath];
        EXPECT_TRUE(p.getNativePath(buffer));
        EXPECT_STREQ(buffer, c.utf8);
    }
    // The name holds a character outside Mac Roman as its UTF-8 bytes.
    FNPath p("/x/\xE6\x97\xA5.wav", FPath::kFile);
    EXPECT_STREQ(p.getName(), "\xE6\x97\xA5.wav");
    FTypes::String e;
    EXPECT_TRUE(p.getExtension(e));
    EXPECT_STREQ(e.text(), "wav");
}

TEST(NativePath, TooLongForTheSystemGivesAnEmptyText)
{
    std::string name(FNPath::kMaxNativePath - 1, 'n');
    FNPath p = named(name.c_str(), "/");
    char buffer[FNPath::kMaxNativePath];
    strcpy(buffer, "x");
    EXPECT_FALSE(p.getNativePath(buffer));
    EXPECT_STREQ(buffer, "");
    FNPath fits = named(std::string(FNPath::kMaxNativePath - 2, 'n').c_str(), "/");
    EXPECT_TRUE(fits.getNativePath(buffer));
}

TEST(NativePath, AbsoluteRootAndEquality)
{
    EXPECT_TRUE(FNPath("/a/b", 0).isAbsolute());
    EXPECT_FALSE(FNPath("b", 0).isAbsolute()); // unlike a generic path
    EXPECT_FALSE(FNPath("../a/b", 0).isAbsolute());
    EXPECT_TRUE(FNPath("/", 0).isRoot());
    EXPECT_FALSE(FNPath("/a", 0).isRoot());

    // Linux file systems tell letter case apart, and so do native paths.
    FNPath a("/s/Kick.wav", 0), b("/s/kick.wav", 0), c("/s/Kick.wav", 1);
    EXPECT_FALSE(a == b);
    EXPECT_FALSE(a.isEqual(&b));
    EXPECT_NE(a.compare(&b), 0);
    EXPECT_TRUE(a == c);
    EXPECT_EQ(a.compare(&c), 0);
    FPath generic("Kick.wav", "/s/", 0);
    EXPECT_EQ(a.compare(&generic), -1);
    EXPECT_FALSE(a.isEqual(&generic));
    EXPECT_TRUE(a.isCaseSensitive());
    EXPECT_EQ(a.getNativeId(), 0);
}

TEST(NativePath, ConstructionFromParentsAndCopies)
{
    FNPath root("/", FPath::kFolder);
    EXPECT_EQ(full(FNPath("x", root, 0)), "/x");
    FNPath file("/a/b.txt", FPath::kFile);
    EXPECT_EQ(full(FNPath("c", file, 0)), "/a/b.txt/c"); // whatever the parent's kind
    FPath generic("n", "/g/", 1);
    FNPath fromGeneric(generic);
    EXPECT_EQ(full(fromGeneric), "/g/n");
    EXPECT_EQ(fromGeneric.getKind(), 1);
    FNPath withId("/a", 0);
    withId.setNativeId(42);
    FNPath copy(static_cast<const FPath&>(withId));
    EXPECT_EQ(copy.getNativeId(), 42);
    FNPath target("/t", 0);
    target.setFlags(FPath::kInvisible);
    target.assign(FNPath("/new/name", 1));
    EXPECT_EQ(full(target), "/new/name");
    EXPECT_EQ(target.getFlags(), FPath::kInvisible); // assign leaves the flags
}

TEST(NativePath, AdjustExtension)
{
    FNPath p = named(std::string(1100, 'a').c_str(), "/");
    p.setFileType(FFileType("Wave", "WAVE", "wav"));
    p.adjustExtension(false);
    EXPECT_EQ(strlen(p.getName()), 1024u);
    EXPECT_EQ(std::string(p.getName()).substr(1020), ".wav");

    FNPath q = named("take.aif", "/");
    q.setFileType(FFileType("Wave", "WAVE", "wav"));
    q.adjustExtension(true);
    EXPECT_STREQ(q.getName(), "take.wav");
    FNPath r = named("take.aif", "/");
    r.setFileType(FFileType("Wave", "WAVE", "wav"));
    r.adjustExtension(false);
    EXPECT_STREQ(r.getName(), "take.aif.wav");
    FNPath s = named("take.WAV", "/");
    s.setFileType(FFileType("Wave", "WAVE", "wav"));
    s.adjustExtension(true);
    EXPECT_STREQ(s.getName(), "take.WAV");
}

TEST(NativePath, ParentSteps)
{
    EXPECT_EQ(FNPath::countParentSteps(FPath("x", "../../a/", 0)), 2);
    EXPECT_EQ(FNPath::countParentSteps(FPath("x", "../", 0)), 1);
    FPath two("x", "", 0);
    two.setFolder("..");
    EXPECT_EQ(FNPath::countParentSteps(FPath("x", "../..", 0)), 2);
    EXPECT_EQ(FNPath::countParentSteps(FPath("x", "a/../", 0)), 0);
}

TEST(NativePath, RelativePaths)
{
    struct Case {
        const char* base;
        const char* target;
        const char* folder;
        const char* name;
    } cases[] = {
        { "/Sounds/Loops", "/Sounds/Kit/kick.wav", "../Kit/", "kick.wav" },
        { "/Sounds/Loops", "/Sounds/Loops/a.wav", "", "a.wav" },
        { "/Sounds", "/Sounds/Loops/Deep/a.wav", "Loops/Deep/", "a.wav" },
        { "/A/B/C", "/X/y.wav", "../../../X/", "y.wav" },
        { "/", "/a/x", "a/", "x" },
        { "/Sounds/Loops", "/Sounds/Loops", "", "." },
    };
    for (const Case& c : cases) {
        FNPath base(c.base, FPath::kFolder);
        FNPath target(c.target, FPath::kFile);
        FNPath relative(base, target);
        EXPECT_STREQ(relative.getFolder().text(), c.folder) << c.target;
        EXPECT_STREQ(relative.getName(), c.name) << c.target;
        if (strcmp(c.name, ".") != 0) {
            FNPath* back = FNPath::resolveRelative(relative, base);
            ASSERT_NE(back, nullptr);
            EXPECT_EQ(full(*back), c.target) << c.target;
            back->release();
        }
    }
    FNPath base("/Sounds/Loops", FPath::kFolder);
    FNPath notFolder("/Sounds/Loops", FPath::kFile);
    FNPath target("/x/y", 0), result(0);
    EXPECT_FALSE(FNPath::makeRelative(result, &notFolder, &target));
    FNPath rel("y", 0);
    EXPECT_FALSE(FNPath::makeRelative(result, &base, &rel));
    EXPECT_EQ(FNPath::resolveRelative(target, base), nullptr);

    FNPath dot(0);
    dot.setName(".");
    FNPath* same = FNPath::resolveRelative(dot, base);
    EXPECT_EQ(full(*same), "/Sounds/Loops");
    same->release();
    FNPath inPlace("../Kit/kick.wav", 0);
    EXPECT_TRUE(FNPath::resolveRelativeInPlace(inPlace, base));
    EXPECT_EQ(full(inPlace), "/Sounds/Kit/kick.wav");
    FNPath made("/Sounds/Kit/kick.wav", 0);
    EXPECT_TRUE(made.makeRelativeTo(base));
    EXPECT_EQ(full(made), "../Kit/kick.wav");
    EXPECT_FALSE(made.makeRelativeTo(base)); // no longer absolute
}

TEST(NativePath, BinaryForm)
{
    FNPath p("/Samples/Drums/kick.wav", FPath::kFile);
    p.setFileType(FFileType("Wave File", "WAVE", "wav"));
    FMemoryStream s;
    {
        FNewArchive out(&s, true);
        EXPECT_TRUE(p.store(out));
    }
    s.rewind();
    FNPath back(0);
    FNewArchive in(&s, false);
    EXPECT_TRUE(back.load(in));
    EXPECT_TRUE(back == p);
    EXPECT_STREQ(back.peekFileType().getExtension(), "wav");

    // Form 1 wrote '\' separators; form 0 is an old volume form whose volume
    // is gone: the folder text stays as it was.
    auto build = [](int32_t form, bool withFolder) {
        auto* m = new FMemoryStream;
        FNewArchive out(m, true);
        FString("n.wav").writeToArchive(out);
        FFileType().store(out);
        m->writeInt32(form);
        m->writeInt16(0);
        if (withFolder)
            FString("\\Old\\Folder").writeToArchive(out);
        else {
            m->writeInt16(-1);
            m->writeInt32(1234);
            m->writeInt16(0);
            uint8_t volume[32] = { 3, 'H', 'D', '1' };
            m->writeRaw(volume, 32);
        }
        m->rewind();
        return m;
    };
    FMemoryStream* one = build(1, true);
    FNPath p1(0);
    FNewArchive in1(one, false);
    p1.load(in1);
    EXPECT_STREQ(p1.getFolder().text(), "/Old/Folder/");
    one->release();
    FMemoryStream* zero = build(0, false);
    FNPath p0("/kept/", FPath::kFile);
    p0.setFolder("/kept/");
    FNewArchive in0(zero, false);
    EXPECT_TRUE(p0.load(in0));
    EXPECT_STREQ(p0.getName(), "n.wav");
    EXPECT_STREQ(p0.getFolder().text(), "/kept/");
    zero->release();
    FMemoryStream* other = build(7, true);
    FNPath p7("/x/y", 0);
    FNewArchive in7(other, false);
    EXPECT_TRUE(p7.load(in7));
    EXPECT_STREQ(p7.getFolder().text(), "");
    other->release();
}

TEST(NativePath, AttributeForm)
{
    FNPath p("/Samples/kick.wav", FPath::kFile);
    p.setFileType(FFileType("Wave File", nullptr, "wav"));
    FAttributes list;
    EXPECT_TRUE(p.storeAttributes(list));
    EXPECT_STREQ(list.getString("Name"), "kick.wav");
    EXPECT_STREQ(list.getString("Path"), "/Samples/");
    EXPECT_FALSE(list.contains("Type"));
    EXPECT_EQ(list.getInt64("PathType"), 2);
    ASSERT_NE(list.getAttributes("FileType"), nullptr);
    FNPath back(0);
    EXPECT_TRUE(back.loadAttributes(list));
    EXPECT_TRUE(back == p);
    EXPECT_STREQ(back.peekFileType().getExtension(), "wav");

    FAttributes two;
    two.setString("Name", "x", true);
    two.setString("Path", "C:\\dir", true);
    two.setIntAttribute("PathType", 2);
    FNPath kept(0);
    kept.loadAttributes(two);
    EXPECT_STREQ(kept.getFolder().text(), "C:\\dir/");
    FAttributes old;
    old.setString("Name", "x", true);
    old.setString("Path", "\\dir", true);
    old.setIntAttribute("Type", 1);
    FNPath converted(0);
    converted.loadAttributes(old);
    EXPECT_STREQ(converted.getFolder().text(), "/dir/");
    EXPECT_TRUE(converted.isFolder());
    FAttributes none;
    FNPath untouched("/a/b", 0);
    EXPECT_TRUE(untouched.loadAttributes(none));
    EXPECT_EQ(full(untouched), "/a/b");
}

using NativePathFolders = FilesTestFolder;

TEST_F(NativePathFolders, WellKnownFoldersOnATestHome)
{
    platform::fs::setApplicationName("BriselTest");
    FNPath prefs("Defaults", FNPath::kPreferencesFolder, FPath::kFile);
    EXPECT_EQ(prefs.getNativePath().text(), home + "/.config/BriselTest/Defaults");
    struct stat st;
    EXPECT_EQ(stat((home + "/.config/BriselTest").c_str(), &st), 0);

    FNPath temp("x", FNPath::kTempFolder, FPath::kFile);
    std::string tempText = temp.getNativePath().text();
    EXPECT_EQ(tempText.rfind(root + "/tmp/BriselTest-", 0), 0u) << tempText;
    ASSERT_EQ(stat(tempText.substr(0, tempText.rfind('/')).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    FNPath extra("", FNPath::kExtraFolder, FPath::kFolder);
    EXPECT_STREQ(extra.getFolder().text(), "/");

    // A sub-folder is made only when asked to.
    FNPath missing("f", FNPath::kPreferencesFolder, 0, "Sub", false);
    EXPECT_FALSE(exists("home/.config/BriselTest/Sub"));
    EXPECT_TRUE(missing.setWellKnownFolder(FNPath::kPreferencesFolder, "Made", true));
    EXPECT_TRUE(exists("home/.config/BriselTest/Made"));
    EXPECT_EQ(missing.getNativePath().text(), home + "/.config/BriselTest/Made/f");

    FNPath contents("/opt/Brisel.vst/Contents", FPath::kFolder);
    FNPath::setWellKnownPath(FNPath::kContentsFolder, &contents);
    FNPath res("skin.krf", FNPath::kContentsFolder, 0);
    EXPECT_EQ(full(res), "/opt/Brisel.vst/Contents/skin.krf");
    FNPath::setWellKnownPath(FNPath::kContentsFolder, nullptr);
}

TEST_F(NativePathFolders, UniqueNamesContinueAfterTheHighestNumber)
{
    writeFile("Take.wav", "a");
    writeFile("Take-01.wav", "b");
    writeFile("Take-07.wav", "c");
    FNPath p = path("Take.wav");
    EXPECT_TRUE(p.makeUnique());
    EXPECT_STREQ(p.getName(), "Take-08.wav");

    FNPath three = path("Take-03.wav");
    three.makeUnique();
    EXPECT_STREQ(three.getName(), "Take-03.wav"); // free: unchanged
    writeFile("Take-03.wav", "d");
    three.makeUnique();
    EXPECT_STREQ(three.getName(), "Take-04.wav");
    writeFile("Take-04.wav", "e");
    FNPath again = path("Take-03.wav");
    again.makeUnique();
    EXPECT_STREQ(again.getName(), "Take-08.wav");

    // With a valid type "take.2" has no extension, but the base name "take".
    writeFile("take.2", "x");
    FNPath typed = path("take.2");
    typed.setFileType(FFileType("Wave", "WAVE", "wav"));
    typed.makeUnique();
    EXPECT_STREQ(typed.getName(), "take-01");

    FNPath untitled = path("");
    untitled.setName("");
    FNPath folder(at("").c_str(), FPath::kFolder);
    FNPath empty("", folder, FPath::kFile);
    empty.makeUnique();
    EXPECT_STREQ(empty.getName(), "Untitled");

    // Folders only count upward.
    makeFolder("Kit");
    makeFolder("Kit-05");
    FNPath kit = path("Kit", FPath::kFolder);
    kit.makeUnique();
    EXPECT_STREQ(kit.getName(), "Kit-01");
}

TEST_F(NativePathFolders, CountersPastOneHundredKeepAllTheirDigits)
{
    writeFile("x.wav", "0");
    writeFile("x-01.wav", "1");
    writeFile("x-199.wav", "2");
    FNPath q = path("x.wav");
    q.makeUnique();
    EXPECT_STREQ(q.getName(), "x-200.wav");
}

} // namespace

namespace {

using NativePathNumbers = FilesTestFolder;

TEST_F(NativePathNumbers, HugeNumbersInNamesDoNotOverflowTheCounter)
{
    writeFile("Take.wav", "a");
    writeFile("Take-99999999999999999999.wav", "b");
    FNPath p = path("Take.wav");
    EXPECT_TRUE(p.makeUnique());
    EXPECT_STRNE(p.getName(), "Take.wav");
    EXPECT_FALSE(exists(p.getName()));

    writeFile("Loop-99999999999999999999.wav", "c");
    FNPath q = path("Loop-99999999999999999999.wav");
    EXPECT_TRUE(q.makeUnique());
    EXPECT_FALSE(exists(q.getName()));
}

} // namespace
