#include "files_test_support.h"

#include "framework/core/fhostclasses.h"
#include "framework/files/farchive.h"
#include "framework/files/fmemorystream.h"
#include "framework/files/fnativefilesystem.h"
#include "framework/files/fnpath.h"
#include "framework/files/fstream.h"
#include "framework/files/fpathsegmentcomparer.h"
#include "framework/files/furl.h"
#include "framework/files/furlfilehandler.h"
#include "framework/xml/fattributes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sys/stat.h>
#include <string>
#include <vector>

namespace {

// "http" with its default port, as the HTTP client registers it; this test
// program has no HTTP handler, so no factory.
void registerTestProtocols()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    FUrlHandler::registerProtocol("http", 80, nullptr);
    FUrlFileHandler::registerFileProtocol();
}

class Url : public FilesTestFolder
{
protected:
    void SetUp() override
    {
        FilesTestFolder::SetUp();
        registerTestProtocols();
    }
};

std::string text(const FUrl& u)
{
    FTypes::String t;
    u.toString(t);
    return t.text();
}

TEST_F(Url, ParsesAllSixPartsAndTheTextFormCarriesNoPassword)
{
    FUrl u("  http://u:p@h:8080/a/b ");
    EXPECT_STREQ(u.getProtocol(), "http");
    EXPECT_STREQ(u.getUser(), "u");
    EXPECT_STREQ(u.getPassword(), "p");
    EXPECT_STREQ(u.getHost(), "h");
    EXPECT_EQ(u.getPort(), 8080);
    EXPECT_STREQ(u.getFile(), "a/b");
    EXPECT_STREQ(u.getFolder().text(), "http://h:8080/a");
    EXPECT_STREQ(u.getName(), "b");
    EXPECT_TRUE(u.isFile());
    EXPECT_EQ(text(u), "http://h:8080/a/b");
    FTypes::String full;
    u.getFullPath(full);
    EXPECT_STREQ(full.text(), "http://h:8080/a/b");
    char buffer[FUrl::kFullPathCapacity];
    u.getFullPathC(buffer);
    EXPECT_STREQ(buffer, "http://h:8080/a/b");
}

TEST_F(Url, ParsingTable)
{
    struct Case
    {
        const char* input;
        const char* protocol;
        const char* host;
        uint16_t port;
        const char* file;
        int32_t kind;
        const char* folder;
        const char* name;
        const char* textForm;
    };
    const Case cases[] = {
        // The protocol's default port; the text form ends with the host and "/".
        { "http://h", "http", "h", 80, "", FPath::kFolder, "http://h:80", "", "http://h:80/" },
        // No handler registered: port 0; a closing '/' makes a folder.
        { "archive://KIT/Drums/", "archive", "KIT", 0, "Drums/", FPath::kFolder, "archive://KIT", "Drums",
          "archive://KIT/Drums/" },
        { "file:///tmp/a%20b.wav", "file", "", 0, "tmp/a%20b.wav", FPath::kFile, "file:///tmp", "a%20b.wav",
          "file:///tmp/a%20b.wav" },
        // The port text as atoi reads it, kept to 16 bits.
        { "stmp://host:70000/x", "stmp", "host", uint16_t(70000), "x", FPath::kFile, "stmp://host:4464", "x",
          "stmp://host:4464/x" },
        { "stmp://host:abc", "stmp", "host", 0, "", FPath::kFolder, "stmp://host", "", "stmp://host/" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        FUrl u(c.input);
        EXPECT_STREQ(u.getProtocol(), c.protocol);
        EXPECT_STREQ(u.getHost(), c.host);
        EXPECT_EQ(u.getPort(), c.port);
        EXPECT_STREQ(u.getFile(), c.file);
        EXPECT_EQ(u.getKind(), c.kind);
        EXPECT_STREQ(u.getFolder().text(), c.folder);
        EXPECT_STREQ(u.getName(), c.name);
        EXPECT_EQ(text(u), c.textForm);
    }
}

TEST_F(Url, PartsMissingFromTheTextKeepTheirValuesExceptTheHost)
{
    FUrl u("http://ann:pw@one:81/x");
    u.parse("bob@two");
    EXPECT_STREQ(u.getUser(), "ann"); // a user part without ':' sets nothing
    EXPECT_STREQ(u.getPassword(), "pw");
    EXPECT_STREQ(u.getProtocol(), "http");
    EXPECT_STREQ(u.getHost(), "two");
    EXPECT_EQ(u.getPort(), 80); // no ':' : the default port
    EXPECT_STREQ(u.getFile(), "x");
}

TEST_F(Url, EscapingTable)
{
    const std::pair<const char*, const char*> escapes[] = {
        { "a b#c", "a%20b%23c" },
        { "line\nfeed", "line%0afeed" },
        { "\xE9t\xE9", "%e9t%e9" },
        { "keep-./&+=?_~AZaz09", "keep-./&+=?_~AZaz09" },
        { "50%", "50%25" },
    };
    for (auto& [plain, escaped] : escapes) {
        FTypes::String t(plain);
        FUrl::escape(t);
        EXPECT_STREQ(t.text(), escaped);
    }
    const std::pair<const char*, const char*> unescapes[] = {
        { "a%2fb%2Fc", "a/b/c" },
        { "%2541", "%41" },   // a decoded '%' is not decoded again
        { "%4", "@" },        // a missing digit counts as 0
        { "%z1", "\x01" },    // so does one that is no digit
        { "x%00y", "x%00y" }, // the zero byte never cuts the text
        { "end%", "end%" },
        { "%e9", "\xE9" },
    };
    for (auto& [escaped, plain] : unescapes) {
        FTypes::String t(escaped);
        FUrl::unescape(t);
        EXPECT_STREQ(t.text(), plain) << escaped;
    }
}

TEST_F(Url, EscapeThenUnescapeGivesBackEveryByte)
{
    std::string all;
    for (int c = 1; c < 256; ++c)
        all += char(c);
    FTypes::String t(all.c_str());
    FUrl::escape(t);
    FUrl::unescape(t);
    EXPECT_EQ(std::string(t.text()), all);
}

TEST_F(Url, AscendWalksUpToTheRootAndThenAnswersFalse)
{
    FUrl u("archive://KIT/a/b/c.wav");
    const char* expected[] = { "a/b/", "a/", "" };
    for (const char* e : expected) {
        EXPECT_TRUE(u.ascend());
        EXPECT_STREQ(u.getFile(), e);
    }
    EXPECT_TRUE(u.isRoot());
    EXPECT_FALSE(u.ascend());

    u.descend("Drums", FPath::kFolder);
    u.descend("kick.wav", FPath::kFile);
    EXPECT_EQ(text(u), "archive://KIT/Drums/kick.wav");
    EXPECT_STREQ(u.getName(), "kick.wav");
    EXPECT_STREQ(u.getFolder().text(), "archive://KIT/Drums");
}

TEST_F(Url, EqualityComparesAllSixParts)
{
    FUrl a("http://u:p@h:81/f");
    FUrl same(a);
    EXPECT_TRUE(a.isEqual(&same));
    FUrl otherPassword(a);
    otherPassword.setPassword("q");
    EXPECT_FALSE(a.isEqual(&otherPassword));
    FNPath path("/h/f", FPath::kFile);
    EXPECT_FALSE(a.isEqual(&path));
}

TEST_F(Url, BinaryFormReadsBackEqualWithoutPasswordAndStoresAgainByteIdentical)
{
    FUrl u("http://user:secret@host:8080/dir/file.txt");
    FMemoryStream first;
    {
        FNewArchive out(&first, true);
        ASSERT_TRUE(out.writeObject(&u));
    }
    std::string bytes(first.getData(), size_t(first.getSize()));
    EXPECT_EQ(bytes.find("secret"), std::string::npos);
    first.rewind();
    FNewArchive in(&first, false);
    CmObject* read = in.readObject("FUrl");
    ASSERT_NE(read, nullptr);
    FUrl* back = cmCast<FUrl>(read);
    ASSERT_NE(back, nullptr);
    FUrl expected(u);
    expected.setPassword("");
    EXPECT_TRUE(back->isEqual(&expected));
    EXPECT_STREQ(back->getUser(), "user");
    EXPECT_EQ(text(*back), "http://host:8080/dir/file.txt");

    FMemoryStream second;
    {
        FNewArchive out(&second, true);
        ASSERT_TRUE(out.writeObject(back));
    }
    EXPECT_EQ(std::string(second.getData(), size_t(second.getSize())), bytes);
    read->release();
}

TEST_F(Url, BinaryFormCutShortFailsAtTheFirstMissingPart)
{
    FUrl u("http://host:8080/dir");
    FMemoryStream s;
    {
        FNewArchive out(&s, true);
        u.store(out);
    }
    // Protocol and host whole, the port cut in half.
    int64_t keep = 4 + 5 + 4 + 5 + 1;
    FMemoryStream cut(s.getData(), int32_t(keep));
    FNewArchive in(&cut, false);
    FUrl back("stmp://old:1/kept");
    EXPECT_FALSE(back.load(in));
    EXPECT_STREQ(back.getProtocol(), "http");
    EXPECT_STREQ(back.getHost(), "host");
    EXPECT_STREQ(back.getFile(), "kept");
}

TEST_F(Url, AttributesLeaveOutThePasswordAndEmptyParts)
{
    FUrl u("http://user:secret@host:8080/f");
    FAttributes list;
    ASSERT_TRUE(u.storeAttributes(list));
    EXPECT_FALSE(list.contains("Password"));
    FUrl back("");
    back.setPort(99);
    ASSERT_TRUE(back.loadAttributes(list));
    FUrl expected(u);
    expected.setPassword("");
    EXPECT_TRUE(back.isEqual(&expected));

    FUrl empty("archive://KIT");
    FAttributes noFile;
    empty.storeAttributes(noFile);
    EXPECT_FALSE(noFile.contains("File"));
    EXPECT_FALSE(noFile.contains("User"));
    FUrl loaded("http://x/old");
    loaded.loadAttributes(noFile);
    EXPECT_STREQ(loaded.getFile(), "");
    EXPECT_TRUE(loaded.isRoot());

    // A missing port leaves the port as it was; a stored password is read.
    FAttributes partial;
    partial.setString("Protocol", "stmp", true);
    partial.setString("Password", "pw", true);
    FUrl kept("stmp://h:6991/");
    kept.loadAttributes(partial);
    EXPECT_EQ(kept.getPort(), 6991);
    EXPECT_STREQ(kept.getPassword(), "pw");
}

TEST_F(Url, FileUrlOpensAndReadsThroughItsHandler)
{
    writeFile("a b.txt", "hello url");
    FUrl u("file", "", "");
    u.setFile(at("a b.txt").c_str() + 1, true);
    EXPECT_NE(std::string(u.getFile().text()).find("a%20b.txt"), std::string::npos);
    IBStream* stream = nullptr;
    ASSERT_EQ(u.openStream(&stream), kResultOk);
    ASSERT_NE(stream, nullptr);
    char buffer[32] = {};
    int32_t got = 0;
    EXPECT_EQ(stream->read(buffer, sizeof(buffer), &got), kResultOk);
    EXPECT_EQ(std::string(buffer, size_t(got)), "hello url");
    ASSERT_NE(u.getHandler(), nullptr);
    EXPECT_EQ(u.getHandler()->getSize(), 9);
    EXPECT_TRUE(u.getHandler()->close());
    EXPECT_FALSE(u.getHandler()->close());

    // A copy of a bound URL binds a handler of its own.
    FUrl copy(u);
    EXPECT_NE(copy.getHandler(), nullptr);
    EXPECT_NE(copy.getHandler(), u.getHandler());
}

TEST_F(Url, OpenStreamAnswersTwoWithoutOutAndOneWhenNothingOpens)
{
    FUrl missing("file", "", "");
    missing.setFile(at("missing.txt").c_str() + 1, false);
    IBStream* s = reinterpret_cast<IBStream*>(1);
    EXPECT_EQ(missing.openStream(nullptr), kInvalidArgument);
    EXPECT_EQ(missing.openStream(&s), kResultFalse);
    EXPECT_EQ(s, nullptr);
    FUrl unknown("gopher://h/x");
    EXPECT_EQ(unknown.openStream(&s), kResultFalse);
    EXPECT_FALSE(unknown.bindHandler());
    FUrl http("http://h/x"); // registered without a factory
    EXPECT_EQ(http.openStream(&s), kResultFalse);
}

TEST_F(Url, FileUrlsOpenRegularFilesOnly)
{
    ASSERT_EQ(mkfifo(at("pipe").c_str(), 0600), 0);
    makeFolder("folder");
    for (const char* name : { "pipe", "folder" }) {
        FUrl u("file", "", "");
        u.setFile(at(name).c_str() + 1, true);
        IBStream* s = nullptr;
        EXPECT_EQ(u.openStream(&s), kResultFalse) << name; // and never blocks on the pipe
        EXPECT_EQ(gFileSystem->openRead(&u, kFileOpenRead), nullptr) << name;
    }
}

TEST_F(Url, FrontReadsAUrlOpenedForReadingThroughItsHandler)
{
    writeFile("front.txt", "through the front");
    FUrl u(("file://" + at("front.txt")).c_str());
    EXPECT_EQ(gFileSystem->openRead(&u, kFileOpenWrite), nullptr); // not for reading
    FStream* s = gFileSystem->openRead(&u, kFileOpenRead);
    ASSERT_NE(s, nullptr);
    char buffer[64];
    int64_t n = s->readRaw(buffer, sizeof(buffer));
    EXPECT_EQ(std::string(buffer, size_t(n)), "through the front");
    EXPECT_TRUE(gFileSystem->closeStream(s));
    // The handler still holds the stream until it closes or the URL goes.
    ASSERT_NE(u.getHandler(), nullptr);
    EXPECT_TRUE(u.getHandler()->close());
}

TEST_F(Url, RegistryTakesTheFirstEntryThatMakesAHandler)
{
    struct Counting : FUrlHandler
    {
        explicit Counting(FUrl* u) : FUrlHandler(u) {}
        bool open() override { return false; }
        bool close() override { return false; }
        FUrlHandler* clone() const override { return new Counting(*this); }
    };
    static int firstCalls = 0;
    FUrlHandler::registerProtocol("regtest", 11, [](FUrl*) -> FUrlHandler* {
        ++firstCalls;
        return nullptr;
    });
    FUrlHandler::registerProtocol("regtest", 22, [](FUrl* u) -> FUrlHandler* { return new Counting(u); });
    FUrl u("regtest://h/x");
    EXPECT_EQ(u.getPort(), 11); // the first entry's port
    EXPECT_TRUE(u.bindHandler());
    EXPECT_EQ(firstCalls, 1);
    EXPECT_TRUE(u.bindHandler()); // bound: no second search
    EXPECT_EQ(firstCalls, 1);
    FUrl other("REGTEST://h/x"); // protocols compare in exact case
    EXPECT_FALSE(other.bindHandler());
}

TEST_F(Url, HostClassesMakeAnEmptyUrlForTheUrlInterface)
{
    runStartupRegistrations();
    FUnknown* made = FHostClasses::createInstance(IUrl::iid);
    ASSERT_NE(made, nullptr);
    IUrl* url = nullptr;
    ASSERT_EQ(made->queryInterface(IUrl::iid, reinterpret_cast<void**>(&url)), kResultOk);
    made->release();
    EXPECT_EQ(url->setUrl("http://h:81/x/y"), kResultOk);
    char buffer[1024];
    EXPECT_EQ(url->getFullPathC(buffer), kResultOk);
    EXPECT_STREQ(buffer, "http://h:81/x/y");
    EXPECT_EQ(url->setUrlParts("stmp", " peer ", 6991, "inbox"), kResultOk);
    EXPECT_EQ(url->getFullPathC(buffer), kResultOk);
    EXPECT_STREQ(buffer, "stmp://peer:6991/inbox");
    IPath2* path = nullptr;
    ASSERT_EQ(url->queryInterface(IPath2::iid, reinterpret_cast<void**>(&path)), kResultOk);
    path->release();
    url->release();

    CmObject* registered = FClassRegistry::createInstance("FUrl");
    ASSERT_NE(cmCast<FUrl>(registered), nullptr);
    registered->release();
}

TEST_F(Url, FullPathBufferHoldsAtMost1023Characters)
{
    FUrl u("http", "h", uint16_t(0), std::string(2000, 'x').c_str());
    char buffer[FUrl::kFullPathCapacity + 8];
    memset(buffer, '#', sizeof(buffer));
    u.getFullPathC(buffer);
    EXPECT_EQ(strlen(buffer), 1023u);
    EXPECT_EQ(buffer[1024], '#');
}

TEST_F(Url, SegmentComparersWalkAnArchiveUrlAsProtocolHostAndFolders)
{
    const PathSegmentComparer* c = &UrlProtocolComparer::instance();
    FUrl archive("archive://Kit/Drums/");
    FUrl web("http://Kit/");
    EXPECT_TRUE(c->matches(&archive, "whatever", 3));
    EXPECT_FALSE(c->matches(&web, "http", 4));
    CmObject* made = c->makeObject(nullptr, "archive", 7);
    EXPECT_EQ(text(*cmCast<FUrl>(made)), "archive://");
    made->release();
    c->next(c);
    ASSERT_EQ(c, &UrlHostComparer::instance());
    EXPECT_TRUE(c->matches(&archive, "KIT/Drums", 3));
    EXPECT_FALSE(c->matches(&archive, "KITS/Drums", 4));
    EXPECT_FALSE(c->matches(&archive, "KI", 2));
    made = c->makeObject(nullptr, "Pads/more", 4);
    EXPECT_EQ(text(*cmCast<FUrl>(made)), "archive://Pads/");
    c->next(c);
    ASSERT_EQ(c, &PathComparer::instance());
    EXPECT_TRUE(c->matches(&archive, "drums/x", 5));
    CmObject* child = c->makeObject(made, "Loops", 5);
    EXPECT_EQ(text(*cmCast<FUrl>(child)), "archive://Pads/Loops/");
    child->release();
    made->release();
    const PathSegmentComparer* same = c;
    c->next(c);
    EXPECT_EQ(c, same);
}

// Walks a path text segment by segment over a chain of entries, the way the
// watched-folder tree finds a folder: true when every segment matched.
bool segmentWalkMatches(const char* text, const std::vector<CmObject*>& entries, const PathSegmentComparer* c)
{
    const char* p = text;
    for (CmObject* entry : entries) {
        int32_t length = int32_t(strcspn(p, "/"));
        if (c == &RootPathComparer::instance())
            length = int32_t(strrchr(p, '/') ? 1 : 0); // the root's folder text is "/"
        if (!c->matches(entry, p, length))
            return false;
        c->next(c);
        p += length;
        while (*p == '/')
            ++p;
    }
    return true;
}

TEST_F(Url, NativeSegmentsKeepCaseWhileArchiveSegmentsIgnoreIt)
{
    FNPath music("/music", FPath::kFolder);
    FNPath drums("drums", music, FPath::kFolder);
    EXPECT_FALSE(segmentWalkMatches("/Music/Drums", {&music, &music, &drums}, &RootPathComparer::instance()));
    EXPECT_TRUE(segmentWalkMatches("/music/drums", {&music, &music, &drums}, &RootPathComparer::instance()));

    FUrl protocol("archive", "", uint16_t(0), "");
    FUrl kit("archive", "Kit", uint16_t(0), "");
    FUrl inner("archive://Kit/drums/");
    EXPECT_TRUE(segmentWalkMatches("archive/KIT/Drums", {&protocol, &kit, &inner}, &UrlProtocolComparer::instance()));
    EXPECT_FALSE(segmentWalkMatches("archive/KIT/Drum", {&protocol, &kit, &inner}, &UrlProtocolComparer::instance()));
}

TEST_F(Url, RootComparerTakesOnlyNativePathsByTheirFolderText)
{
    const PathSegmentComparer* c = &RootPathComparer::instance();
    FNPath music("/music", FPath::kFolder);
    FUrl archive("archive://Kit/Drums/");
    EXPECT_TRUE(c->matches(&music, "/music", 1));
    EXPECT_FALSE(c->matches(&music, "//", 2)); // folder text shorter than the segment
    EXPECT_FALSE(c->matches(&archive, "/", 1));
    CmObject* made = c->makeObject(nullptr, "/Volumes/x", 8);
    FNPath* root = cmCast<FNPath>(made);
    ASSERT_NE(root, nullptr);
    EXPECT_TRUE(root->isFolder());
    EXPECT_EQ(std::string(root->getNativePath().text()), "/Volumes");
    made->release();
    c->next(c);
    EXPECT_EQ(c, &PathComparer::instance());
}

} // namespace
