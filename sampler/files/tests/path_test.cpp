/*
 * Checks VstPath: how a text is classified and converted, how names and folders are changed, and
 * how paths are stored in streams. Windows forms become POSIX texts when they are set, while a URL
 * object keeps its text as it is. Stored paths come in three forms, a text ended by a zero, a
 * field of fixed size and an old binary record, and the tests check the stream position as well,
 * because a wrong one would spoil whatever is stored next. Tests that need real files work in a
 * temporary folder.
 */
#include "framework/files/fnpath.h"
#include "sampler/files/tests/files_testsupport.h"
#include "sampler/files/vstfilestream.h"
#include "sampler/files/vstmemorystream.h"
#include "sampler/files/vstpath.h"

#include <gtest/gtest.h>

#include <cstring>
#include <malloc.h>
#include <string>

namespace {

// Copies the text through a buffer of the largest size a path can have.
std::string pathText(const VstPath& p)
{
    char out[VstPath::kMaxText];
    p.getText(out);
    return out;
}

// An old binary file record: volume, folder id, counted name, padding to 70.
std::vector<unsigned char> pathRecord(const std::string& name)
{
    std::vector<unsigned char> r(VstPath::kRecordSize, 0);
    // A first byte that is neither a slash nor a drive letter, so the data is taken for a record
    // and not for a text.
    r[0] = 0xFF;
    r[1] = 0xFE;
    r[5] = 0x02;
    r[6] = uint8_t(name.size());
    // The name starts at byte 7 and may have 63 bytes at most, the room left in the record; its
    // length isn't checked here.
    memcpy(r.data() + 7, name.data(), name.size());
    return r;
}

} // namespace

TEST(VstPath, KindIsDecidedByTheText)
{
    // A letter and a colon are enough for a Windows path, with or without a slash after them. A
    // non-empty text with neither a drive, a leading slash nor a scheme counts as a record.
    const struct
    {
        const char* text;
        int32_t kind;
    } cases[] = {
        { "C:foo", VstPath::kKindWindows },
        { "x:", VstPath::kKindWindows },
        { "\\\\srv\\a", VstPath::kKindWindows },
        { "/x", VstPath::kKindPosix },
        { "archive://a/b", VstPath::kKindPosix },
        { "relative/name", VstPath::kKindRecord },
        { "", VstPath::kKindNone },
    };
    for (const auto& c : cases)
        EXPECT_EQ(VstPath::getKind(c.text), c.kind) << c.text;
}

TEST(VstPath, WindowsTextsBecomePosixTexts)
{
    EXPECT_EQ(pathText(VstPath("C:\\Samples\\a.wav")), "/Samples/a.wav");
    // Two leading backslashes become one slash, so server and share turn into ordinary folders.
    EXPECT_EQ(pathText(VstPath("\\\\srv\\share\\a.wav")), "/srv/share/a.wav");
    EXPECT_EQ(pathText(VstPath("/already/posix.wav")), "/already/posix.wav");
    VstUrl url("C:\\kept");
    EXPECT_EQ(pathText(url), "C:\\kept");
    EXPECT_TRUE(url.isUrl());
}

TEST(VstPath, AConvertedTextIsKeptByCopiesAndByAWriteAndRead)
{
    // A text without a root after its drive would be converted again by each
    // copy, down to "/" and a file record's name.
    for (const char* foreign : { "x:x:\xd5", "C:foo", "\\\\srv\\share\\a.wav", "C:\\Samples\\a.wav", "x:" }) {
        SCOPED_TRACE(foreign);
        VstPath converted(foreign);
        const std::string text = pathText(converted);
        // The leading slash is what marks a text as already converted. With it, copying or reading
        // the path back finds nothing left to change.
        EXPECT_TRUE(text.empty() || text[0] == '/');
        EXPECT_EQ(pathText(VstPath(converted)), text);
        VstMemoryStream stream;
        ASSERT_TRUE(converted.writeTo(stream));
        stream.rewind();
        VstPath back;
        back.readFrom(stream);
        EXPECT_EQ(pathText(back), text);
    }
}

TEST(VstPath, FileNameFolderAndParentOperations)
{
    VstPath p("/a/b/c.wav");
    char out[VstPath::kMaxText];
    p.getFileName(out);
    EXPECT_STREQ(out, "c.wav");
    EXPECT_TRUE(p.setFileName("d.aif"));
    EXPECT_EQ(pathText(p), "/a/b/d.aif");
    // Both the file name and the folder that holds it go, so "/a/b/d.aif" gives "/a/". A folder
    // text with its closing slash, "/a/b/", gives the same.
    p.toParent();
    EXPECT_EQ(pathText(p), "/a/");
    VstPath folder("/a/b/");
    folder.toParent();
    EXPECT_EQ(pathText(folder), "/a/");
    // Neither text has a level to go up to, so both stay as they are instead of becoming empty.
    for (const char* shortText : { "/", "/a" }) {
        VstPath s(shortText);
        s.toParent();
        EXPECT_EQ(pathText(s), shortText);
    }
    // Exactly one slash joins the parts, whether or not the base already ends in one.
    VstPath base("/s");
    EXPECT_TRUE(base.append("x.wav"));
    EXPECT_EQ(pathText(base), "/s/x.wav");
    VstPath slash("/s/");
    slash.append("x.wav");
    EXPECT_EQ(pathText(slash), "/s/x.wav");
    VstPath rel("x.wav");
    rel.setRaw("x.wav");
    EXPECT_TRUE(rel.prepend("/lib"));
    EXPECT_EQ(pathText(rel), "/lib/x.wav");
    VstPath empty;
    // An empty path has no folder to append to, so the call fails and doesn't produce a relative
    // name.
    EXPECT_FALSE(empty.append("x"));
    EXPECT_TRUE(empty.isEmpty());
}

TEST(VstPath, ResultsThatWouldNotFitLeaveTheText)
{
    std::string longName(1000, 'n');
    VstPath p("/folder/file.wav");
    // The first append makes 1017 characters and a second would make 2018, so at least one must be
    // refused. The && skips the second once the first fails.
    EXPECT_FALSE(p.append(longName.c_str()) && p.append(longName.c_str()));
    EXPECT_LT(strlen(p.getCString()), size_t(VstPath::kMaxText));
    VstPath q("/x/y.wav");
    EXPECT_FALSE(q.setFileName(std::string(1100, 'z').c_str()));
    EXPECT_EQ(pathText(q), "/x/y.wav");
}

// A text that does not fit is never cut: cut, it would name another file.
TEST(VstPath, TextsThatDoNotFitAreRefusedWhole)
{
    // A slash and kMaxText - 2 letters make kMaxText - 1 characters, which fill the buffer exactly
    // once the closing zero is counted. One letter more is the shortest text that doesn't fit.
    const std::string longest = "/" + std::string(VstPath::kMaxText - 2, 'a');
    const std::string over = longest + "b";
    const struct
    {
        // Pointers to members let both setters run through the same checks.
        const char* how;
        bool (VstPath::*set)(const char*);
    } setters[] = { { "setPath", &VstPath::setPath }, { "setRaw", &VstPath::setRaw } };
    for (const auto& c : setters) {
        SCOPED_TRACE(c.how);
        VstPath p("/kept.wav");
        EXPECT_FALSE((p.*c.set)(over.c_str()));
        EXPECT_EQ(pathText(p), "/kept.wav");
        EXPECT_TRUE((p.*c.set)(longest.c_str()));
        EXPECT_EQ(pathText(p), longest);
    }
    // A constructor has no earlier text to fall back on, so a refused text leaves the path empty.
    // Dropping the drive in the next line still leaves one character too many.
    EXPECT_TRUE(VstPath(over.c_str()).isEmpty());
    EXPECT_TRUE(VstPath(("C:" + over).c_str()).isEmpty());
    EXPECT_FALSE(VstPath::fits(over.c_str()));
    EXPECT_TRUE(VstPath::fits(longest.c_str()));
    VstPath copy("/x.wav");
    // Assigning an empty path does clear the target, unlike a refused set.
    copy = VstPath(over.c_str());
    EXPECT_TRUE(copy.isEmpty());
}

TEST(VstPath, UrlPartsAndHostReplacement)
{
    VstPath url("archive://A/x/y.wav");
    char out[VstPath::kMaxText];
    EXPECT_TRUE(url.getScheme(out));
    EXPECT_STREQ(out, "archive");
    EXPECT_TRUE(url.getHost(out));
    EXPECT_STREQ(out, "A");
    EXPECT_TRUE(url.setHost("B"));
    EXPECT_EQ(pathText(url), "archive://B/x/y.wav");
    VstPath local("/tmp/a");
    EXPECT_FALSE(local.setHost("B"));
    EXPECT_EQ(pathText(local), "/tmp/a");
    VstPath bare("archive://A/");
    // The junk shows that the buffer is emptied when there is no path after the host, and not left
    // as the caller had it.
    strcpy(out, "junk");
    EXPECT_FALSE(bare.getUrlPath(out));
    EXPECT_STREQ(out, "");
}

TEST(VstPath, MakeUniqueCountsUpFromOne)
{
    FilesTempFolder dir;
    filesWriteBytes(dir.file("kick.wav"), {});
    filesWriteBytes(dir.file("kick1.wav"), {});
    VstPath p(dir.file("kick.wav").c_str());
    // The number goes before the extension. As kick1.wav is taken too, kick2.wav is the first free
    // name.
    ASSERT_TRUE(p.makeUnique());
    EXPECT_EQ(pathText(p), dir.file("kick2.wav"));
    filesWriteBytes(dir.file("noext"), {});
    VstPath n(dir.file("noext").c_str());
    ASSERT_TRUE(n.makeUnique());
    EXPECT_EQ(pathText(n), dir.file("noext1"));
    VstPath empty;
    EXPECT_FALSE(empty.makeUnique());
}

TEST(VstPath, AppendFolderMakesTheFolder)
{
    FilesTempFolder dir;
    VstPath p(dir.path.c_str());
    EXPECT_TRUE(p.appendFolder("Presets"));
    EXPECT_EQ(pathText(p), dir.path + "/Presets/");
    EXPECT_TRUE(std::filesystem::is_directory(dir.path + "/Presets"));
    EXPECT_TRUE(p.exists());
    // Only the last folder is created; with its parent missing the call fails.
    VstPath blocked((dir.path + "/missing/deeper").c_str());
    EXPECT_FALSE(blocked.appendFolder("x"));
}

TEST(VstPath, ValidFileNames)
{
    // The name is changed in place, so it has to be a writable array. The answer tells whether
    // anything was replaced, not whether the name is valid.
    char a[] = "  a:b";
    EXPECT_TRUE(VstPath::makeValidFileName(a));
    EXPECT_STREQ(a, "__a_b");
    // The byte E9, both kinds of quotes and the bar each become an underscore, while a space
    // within the name stays.
    char b[] = "caf\xE9 \"x\"|'y'";
    EXPECT_TRUE(VstPath::makeValidFileName(b));
    EXPECT_STREQ(b, "caf_ _x___y_");
    char c[] = "plain name.wav";
    EXPECT_FALSE(VstPath::makeValidFileName(c));
}

TEST(VstPath, StoredTextsReadBackAndAdvanceByTheirLength)
{
    VstMemoryStream s;
    VstPath written("/a/b.wav");
    VstPath none;
    ASSERT_TRUE(written.writeTo(s));
    ASSERT_TRUE(none.writeTo(s));
    s.writeInt32(0x11223344);
    // Eight characters and a zero for the first path, a lone zero for the empty one, four bytes
    // for the number.
    EXPECT_EQ(s.getSize(), 9 + 1 + 4);
    s.rewind();
    VstPath back;
    ASSERT_TRUE(back.readFrom(s));
    EXPECT_EQ(pathText(back), "/a/b.wav");
    EXPECT_EQ(s.tell(), 9);
    VstPath empty("/not/empty");
    // An empty text is a successful read that replaces the old path, unlike the failed reads
    // further down.
    ASSERT_TRUE(empty.readFrom(s));
    EXPECT_TRUE(empty.isEmpty());
    EXPECT_EQ(s.tell(), 10);
    int32_t tail = 0;
    EXPECT_TRUE(s.readInt32(tail));
    EXPECT_EQ(tail, 0x11223344);
}

TEST(VstPath, OldFileRecordsKeepTheirNameAndSkipTheirText)
{
    // The record, then a text of its own, then the next field.
    std::vector<unsigned char> bytes = pathRecord("Kick 01.aif");
    for (char c : std::string("Macintosh HD:Kick 01.aif"))
        bytes.push_back(uint8_t(c));
    bytes.push_back(0);
    bytes.push_back(0x7A);
    VstMemoryStream s(bytes.data(), int64_t(bytes.size()));
    VstPath p;
    ASSERT_TRUE(p.readFrom(s));
    EXPECT_EQ(pathText(p), "/Kick 01.aif");
    // The 70 bytes of the record, 24 characters of text and its zero put the position at 95, just
    // before the marker byte. Stopping after the record would make the text look like the next
    // field.
    EXPECT_EQ(s.tell(), int64_t(bytes.size()) - 1);
    uint8_t next = 0;
    EXPECT_TRUE(s.readUInt8(next));
    EXPECT_EQ(next, 0x7A);
}

TEST(VstPath, TruncatedStoredTextsFail)
{
    const char cut[] = { '/', 'a', 'b' };
    VstMemoryStream s(static_cast<const void*>(cut), 3);
    VstPath p;
    EXPECT_FALSE(p.readFrom(s));
    EXPECT_EQ(s.tell(), 3);
    VstMemoryStream nothing(static_cast<const void*>(cut), 0);
    EXPECT_FALSE(p.readFrom(nothing));
    // A record whose count passes the bytes present keeps what is there.
    std::vector<unsigned char> r = pathRecord("abc");
    // The count claims 200 bytes, but of the 9 present 7 come before the name. The two that remain
    // give "/ab", though the read reports failure.
    r[6] = 200;
    r.resize(9);
    VstMemoryStream short_(r.data(), int64_t(r.size()));
    VstPath q;
    EXPECT_FALSE(q.readFrom(short_));
    EXPECT_EQ(pathText(q), "/ab");
}

TEST(VstPath, FixedFieldsAreReadWhole)
{
    std::vector<unsigned char> field(VstPath::kMaxText, 0);
    memcpy(field.data(), "D:\\x\\y.wav", 10);
    VstMemoryStream s(field.data(), int64_t(field.size()));
    VstPath p;
    EXPECT_TRUE(p.readFixed(s));
    EXPECT_EQ(pathText(p), "/x/y.wav");
    // The whole field is consumed however short the text in it, as the next one begins at a fixed
    // distance.
    EXPECT_EQ(s.tell(), VstPath::kMaxText);
}

TEST(VstPath, StoreSizeEqualityAndMap)
{
    // A path never given a text reports the full field size; otherwise it is the length and the
    // closing zero, so "/ab" needs 4.
    EXPECT_EQ(VstPath().getStoreSize(), VstPath::kMaxText);
    EXPECT_EQ(VstPath("/ab").getStoreSize(), 4);
    EXPECT_TRUE(VstPath("/a") == VstPath("/a"));
    // Two empty paths name no file and therefore don't count as the same one.
    EXPECT_FALSE(VstPath() == VstPath());
    EXPECT_TRUE(VstPath("/a") != VstPath("/b"));
    VstPathMap map;
    auto* value = new VstPath("/export/a.wav");
    map.add(VstPath("/src/a.wav"), value);
    // The map holds a reference of its own beside the creator's. After clear() the creator's
    // remains and must still be released.
    EXPECT_EQ(value->getRefCount(), 2);
    map.addCopy(VstPath("/src/b.wav"), VstPath("/export/b.wav"));
    EXPECT_EQ(map.lookup(VstPath("/src/a.wav")), value);
    ASSERT_NE(map.lookup(VstPath("/src/b.wav")), nullptr);
    EXPECT_EQ(pathText(*map.lookup(VstPath("/src/b.wav"))), "/export/b.wav");
    EXPECT_EQ(map.lookup(VstPath("/src/c.wav")), nullptr);
    map.clear();
    EXPECT_EQ(value->getRefCount(), 1);
    value->release();
}

TEST(VstPath, FrameworkPathsBothWays)
{
    FNPath native("/data/samples/k.wav", FPath::kFile);
    VstPathFromFNPath p(native);
    EXPECT_EQ(pathText(p), "/data/samples/k.wav");
    FNPath back;
    VstPath folder("/data/samples/");
    // The closing slash is what tells a folder from a file.
    ASSERT_TRUE(folder.toFPath(back));
    EXPECT_TRUE(back.isFolder());
}

TEST(VstPath, ApplicationFolders)
{
    FilesTempFolder dir;
    const char* old = getenv("XDG_DATA_HOME");
    // Copied, because the text getenv points to may change with the setenv below.
    std::string saved = old ? old : "";
    setenv("XDG_DATA_HOME", (dir.path + "/data").c_str(), 1);
    VstPath* support = VstPath::applicationSupportPath("Brisel", nullptr);
    ASSERT_NE(support, nullptr);
    EXPECT_EQ(pathText(*support), dir.path + "/data/Brisel/");
    EXPECT_TRUE(std::filesystem::is_directory(dir.path + "/data/Brisel"));
    support->release();
    if (old)
        setenv("XDG_DATA_HOME", saved.c_str(), 1);
    else
        unsetenv("XDG_DATA_HOME");
    VstPath* res = VstPath::resourcesPath("/opt/Brisel.component/Contents/");
    ASSERT_NE(res, nullptr);
    EXPECT_EQ(pathText(*res), "/opt/Brisel.component/Contents/Resources");
    res->release();
    EXPECT_EQ(VstPath::resourcesPath(nullptr), nullptr);
}

TEST(VstPath, HostFilesAndModificationDates)
{
    FilesTempFolder dir;
    filesWriteBytes(dir.file("a.wav"), { 1 });
    VstPath p;
    ASSERT_TRUE(p.setFromHostFile(dir.path.c_str()));
    // An existing folder gets a closing slash, which marks it as a folder for the other
    // operations.
    EXPECT_EQ(pathText(p), dir.path + "/");
    EXPECT_FALSE(p.setFromHostFile(dir.file("missing").c_str()));
    VstPath a(dir.file("a.wav").c_str());
    EXPECT_GT(a.getModificationDate(), int64_t(2082844800));
    EXPECT_EQ(VstPath(dir.file("missing").c_str()).getModificationDate(), 0);
    EXPECT_FALSE(a.isNewerThan(VstPath()));
}

TEST(VstPath, AFullFieldWithoutAnEndIsNoPath)
{
    // Longer than a field and without a zero anywhere, so only the size limit can end the read.
    // The ten bytes beyond it must stay unread.
    std::vector<unsigned char> field(VstPath::kMaxText + 10, 'x');
    field[0] = '/';
    VstMemoryStream s(field.data(), int64_t(field.size()));
    VstPath p("/before.wav");
    EXPECT_FALSE(p.readFrom(s));
    EXPECT_EQ(s.tell(), VstPath::kMaxText);
    EXPECT_TRUE(p.isEmpty());
    s.rewind();
    p.setPath("/before.wav");
    EXPECT_FALSE(p.readFixed(s));
    EXPECT_TRUE(p.isEmpty());
    // An old record of that size keeps its counted name.
    field[0] = 'x';
    s.rewind();
    EXPECT_FALSE(p.readFrom(s));
    // The count byte is an 'x', 120, and is limited to the 63 bytes the record has for a name; the
    // 1 is the leading slash. The read itself fails because the text after the record has no end.
    EXPECT_EQ(strlen(p.getCString()), size_t(1 + 63));
}

// A bank holds thousands of paths: each holds room for its own text only,
// and follows its text as operations grow and shrink it.
TEST(VstPath, ATextHoldsRoomForItselfOnly)
{
    VstPath p("/lib/kick.wav");
    // The text needs 14 bytes. The limit of 64 leaves room for the allocator's rounding but not
    // for a buffer of kMaxText.
    EXPECT_LT(malloc_usable_size(const_cast<char*>(p.getCString())), size_t(64));
    const std::string longFolder = "/" + std::string(900, 'f') + "/";
    EXPECT_TRUE(p.prepend(longFolder.c_str()));
    // The folder ends in a slash and the path begins with one, of which a single one is kept.
    EXPECT_EQ(pathText(p), longFolder + "lib/kick.wav");
    p.toParent();
    p.toParent();
    EXPECT_EQ(pathText(p), "/");
    EXPECT_TRUE(p.append("snare.wav"));
    EXPECT_EQ(pathText(p), "/snare.wav");
    EXPECT_EQ(p.getStoreSize(), 11);
    // The argument points into the path's own buffer, so the new text must be copied before the
    // old one is freed.
    p.setPath(p.getCString());
    EXPECT_EQ(pathText(p), "/snare.wav") << "a text set from itself";
    VstPath copy(p);
    copy = p;
    EXPECT_TRUE(copy == p);

    // An empty path written once holds an empty text, stored as one zero.
    VstPath empty;
    VstMemoryStream s;
    ASSERT_TRUE(empty.writeTo(s));
    EXPECT_EQ(s.getSize(), 1);
    // Before it is written, an empty path reports kMaxText; writing has given it an empty text,
    // and now it reports 1.
    EXPECT_EQ(empty.getStoreSize(), 1);
    EXPECT_TRUE(empty.isEmpty());
}
