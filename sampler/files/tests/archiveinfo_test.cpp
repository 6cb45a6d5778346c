/*
 * Checks how an ArchiveInfo, a set of keyed texts with a GUID, resources and categories, is read
 * from XML, written into an archive and carried through an attribute list. The text tests hand a
 * string to the parser through a memory stream and get back an object or null. The file tests
 * write the description into a real archive and take the bytes of its entry out again, so they see
 * exactly what is stored. Parsed descriptions are reference counted and have to be released by the
 * test that asked for them, while those on the stack are not released.
 */
#include "platform/sys/tests/childwait.h"
#include "framework/files/fmemorystream.h"
#include "framework/xml/fattributes.h"
#include "sampler/files/tests/archive_testsupport.h"

#include <cstdlib>
#include <cstring>

namespace {

// Returns null when the text is refused; otherwise the caller holds a reference and has to release
// it.
ArchiveInfo* archiveInfoParseText(const std::string& text)
{
    auto* stream = new FMemoryStream;
    stream->writeRaw(text.data(), int64_t(text.size()));
    // Writing leaves the position at the end of the text. Without the seek the parser would start
    // there and find nothing to read.
    stream->seek(0, kSeekSet);
    ArchiveInfo* info = ArchiveInfo::readFromStream(stream);
    stream->release();
    return info;
}

std::string archiveInfoValue(const ArchiveInfo* info, const char* key)
{
    // The result is copied into a std::string before this local goes away, so callers may keep it
    // and compare it by content.
    FTypes::String out;
    return info->getValue(out, key).text();
}

// A text is accepted when a closed ArchiveInfo element holds both names, not empty, and a complete
// GUID that is not zero. The element need not be the root: it is also found inside another one.
TEST(ArchiveInfoXml, DescriptionsParseOnlyWhenValid)
{
    const std::string guid = "\t<info name=\"GUID\" value=\"{0123ABCD-4567-89EF-0011-223344556677}\"/>\r\n";
    const std::string names = "\t<info name=\"FriendlyName\" value=\"Grand\"/>\r\n\t<info name=\"ShortName\" value=\"G\"/>\r\n";
    struct Case
    {
        const char* what;
        std::string text;
        bool valid;
    };
    // The refused rows each depart from the "minimal" text. In "short GUID" the last group has 11
    // digits instead of 12, so the sixteenth byte has one digit followed by the brace. In "names
    // before the element" the names are present, but do not count because they stand outside it.
    const Case cases[] = {
        { "minimal", "<ArchiveInfo>\r\n" + names + guid + "</ArchiveInfo>\r\n", true },
        { "no GUID", "<ArchiveInfo>\r\n" + names + "</ArchiveInfo>\r\n", false },
        { "zero GUID",
          "<ArchiveInfo>" + names + "<info name=\"GUID\" value=\"{00000000-0000-0000-0000-000000000000}\"/></ArchiveInfo>",
          false },
        { "short GUID", "<ArchiveInfo>" + names + "<info name=\"GUID\" value=\"{0123ABCD-4567-89EF-0011-22334455667}\"/></ArchiveInfo>",
          false },
        { "names before the element",
          names + "<ArchiveInfo>" + guid + "</ArchiveInfo>", false },
        { "empty short name",
          "<ArchiveInfo>" + guid + "<info name=\"FriendlyName\" value=\"Grand\"/><info name=\"ShortName\" value=\"\"/></ArchiveInfo>",
          false },
        { "nested in another element", "<Outer><ArchiveInfo>" + names + guid + "</ArchiveInfo></Outer>", true },
        { "no ArchiveInfo element", "<Other>" + names + guid + "</Other>", false },
        { "cut", "<ArchiveInfo>" + names + guid, false },
        { "empty", "", false },
    };
    for (const Case& c : cases) {
        ArchiveInfo* info = archiveInfoParseText(c.text);
        EXPECT_EQ(info != nullptr, c.valid) << c.what;
        // c.what is a plain pointer, so it is wrapped in a std::string to compare the characters
        // and not the addresses. Keys the text does not mention read as empty strings.
        if (info && std::string(c.what) == "minimal") {
            EXPECT_EQ(archiveInfoValue(info, "FriendlyName"), "Grand");
            EXPECT_EQ(archiveInfoValue(info, "Manufacturer"), "");
            EXPECT_EQ(archiveInfoValue(info, "Comment"), "");
            EXPECT_EQ(archiveInfoValue(info, "Website"), "");
            EXPECT_TRUE(info->getResources().isEmpty());
        }
        if (info)
            info->release();
    }
}

// The 5000 elements are opened and never closed. Unclosed text is refused at small depths too, as
// the "cut" case above shows; what the depth adds is that the parser has to come back with null
// before the stack runs out.
TEST(ArchiveInfoXml, DeepNestingFailsInsteadOfRecursingWithoutEnd)
{
    std::string text;
    for (int i = 0; i < 5000; ++i)
        text += "<a>";
    EXPECT_EQ(archiveInfoParseText(text), nullptr);
}

TEST(ArchiveInfoXml, BracedGuidsReadEitherCaseAndWriteUpperCase)
{
    FUID id;
    // An ASSERT, because the formatting below needs the id that this call fills in.
    ASSERT_TRUE(ArchiveInfo::parseBracedGuid(id, "{0123abcd-4567-89ef-0011-223344556677}"));
    FTypes::String text;
    ArchiveInfo::formatBracedGuid(id, text);
    EXPECT_STREQ(text.text(), "{0123ABCD-4567-89EF-0011-223344556677}");
    // The separators are not checked; each byte needs two digits.
    EXPECT_TRUE(ArchiveInfo::parseBracedGuid(id, "x0123ABCDx4567x89EFx0011x223344556677x"));
    // The last group has 10 digits, enough for five of its six bytes, so the sixteenth byte finds
    // a brace where its digits should be.
    EXPECT_FALSE(ArchiveInfo::parseBracedGuid(id, "{0123ABCD-4567-89EF-0011-2233445566}"));
    EXPECT_FALSE(ArchiveInfo::parseBracedGuid(id, "{0123ABCD-4567-89EF-0011-22334455667G}"));
    // A blank is not a digit, even in front of one. Number readers that skip leading blanks, such
    // as strtol, would take " 1" as 1, so this row guards against parsing the bytes with one of
    // them.
    EXPECT_FALSE(ArchiveInfo::parseBracedGuid(id, "{ 123ABCD-4567-89EF-0011-223344556677}"));

    ArchiveInfo info;
    info.setValue("GUID", "{0123ABCD-4567-89EF-0011-223344556677}");
    // A text that does not parse leaves the earlier GUID in place; it does not clear it.
    info.setValue("GUID", "abc");
    EXPECT_EQ(archiveInfoValue(&info, "GUID"), "{0123ABCD-4567-89EF-0011-223344556677}");
    FTypes::String hex;
    // Called this way, the GUID comes as its 32 digits alone, without braces or dashes.
    EXPECT_STREQ(info.getGuidText(hex, false).text(), "0123ABCD456789EF0011223344556677");
    info.setValue("Unknown", "x");
    EXPECT_EQ(archiveInfoValue(&info, "Unknown"), "");
    // "Path" can be read through getValue but not set through setValue. It comes from the path
    // given to the constructor or from loaded attributes, as the round trip test below shows.
    info.setValue("Path", "/not/settable");
    EXPECT_EQ(archiveInfoValue(&info, "Path"), "");
}

// Gives the tests the stored bytes of a description, so they can compare line ends, tabs and
// order, which a parsed object no longer shows.
class ArchiveInfoFile : public ArchiveFixture
{
protected:
    // The bytes of "archive.xml" as the description writes it.
    std::string written(const ArchiveInfo& info)
    {
        FNPath path(temp.file("w.qzb").c_str(), FPath::kFile);
        auto* archive = new FResourceArchive(&path);
        EXPECT_TRUE(archive->createEmpty(0, nullptr));
        EXPECT_TRUE(info.writeToArchive(archive));
        FPath entry("archive.xml", "/", FPath::kFile);
        FStream* s = archive->openRead(&entry, kFileOpenRead);
        std::string text;
        char block[256];
        int64_t n;
        // Reads blocks of 256 bytes until readRaw returns 0 or a negative value. When the entry
        // did not open, the text stays empty and the caller's comparison fails instead of the test
        // crashing on a null stream.
        while (s && (n = s->readRaw(block, sizeof block)) > 0)
            text.append(block, size_t(n));
        // The stream goes back to the archive that opened it, and this has to happen before that
        // archive is closed and released.
        if (s)
            archive->closeStream(s);
        archive->close();
        archive->release();
        return text;
    }
};

// Comment and Website are left unset and so get no line at all, not a line with an empty value.
// The comparison is byte for byte, including the tab and the CR LF of each line.
TEST_F(ArchiveInfoFile, WrittenDescriptionsHaveOneLinePerNonEmptyKey)
{
    ArchiveInfo info;
    info.setValue("FriendlyName", "Grand Piano");
    info.setValue("ShortName", "GP");
    info.setValue("Manufacturer", "Korvelund");
    info.setValue("GUID", "{0123ABCD-4567-89EF-0011-223344556677}");
    EXPECT_EQ(written(info), "<ArchiveInfo>\r\n"
                             "\t<info name=\"FriendlyName\" value=\"Grand Piano\"/>\r\n"
                             "\t<info name=\"ShortName\" value=\"GP\"/>\r\n"
                             "\t<info name=\"Manufacturer\" value=\"Korvelund\"/>\r\n"
                             "\t<info name=\"GUID\" value=\"{0123ABCD-4567-89EF-0011-223344556677}\"/>\r\n"
                             "</ArchiveInfo>\r\n");
}

// The values contain the characters XML reserves: & < > and both kinds of quotes. Reading back
// shows that the reader undoes what the writer escaped; xmllint then shows that a parser other
// than our own accepts the text.
TEST_F(ArchiveInfoFile, WrittenDescriptionsReadBackAndPassXmllint)
{
    ArchiveInfo info;
    info.setValue("FriendlyName", "Strings & <Brass>");
    info.setValue("ShortName", "S\"B'");
    info.setValue("Manufacturer", "Korvelund Audio");
    info.setValue("Comment", "Recorded in 2 rooms; 40% wet");
    info.setValue("Website", "http://example.org/a?b=c&d=e");
    info.setValue("GUID", "{FEDCBA98-7654-3210-0F1E-2D3C4B5A6978}");
    std::string text = written(info);

    ArchiveInfo* back = archiveInfoParseText(text);
    ASSERT_NE(back, nullptr);
    for (const char* key : { "FriendlyName", "ShortName", "Manufacturer", "Comment", "Website", "GUID" })
        EXPECT_EQ(archiveInfoValue(back, key), archiveInfoValue(&info, key)) << key;
    EXPECT_EQ(back->getGuid(), info.getGuid());
    back->release();

    std::string file = temp.file("archive.xml");
    archiveWriteText(file, text);
    std::string command = "xmllint --noout '" + file + "' 2>&1";
    // The skip stands after the round trip, so that part is still checked on machines without
    // xmllint.
    if (childwait::shell("command -v xmllint >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "xmllint (libxml2-utils) is not installed";
    EXPECT_EQ(childwait::shell(command), 0) << text;
}

// The names come from the file name without its extension. A maker's short name is put in front as
// it stands: "KV " and "Grand Piano" give "KV Grand Piano", the blank being part of the maker's
// value.
TEST_F(ArchiveInfoFile, NewDescriptionsTakeNamesFromThePathAndTheMaker)
{
    auto* heapPath = new FNPath(temp.file("Grand Piano.qzb").c_str(), FPath::kFile);
    FNPath& path = *heapPath;
    ArchiveInfo plain(&path);
    plain.initNew(nullptr);
    EXPECT_EQ(archiveInfoValue(&plain, "FriendlyName"), "Grand Piano");
    EXPECT_EQ(archiveInfoValue(&plain, "ShortName"), "Grand Piano");
    // Without a maker the field is still filled in. Only that it is not empty is checked, not the
    // text.
    EXPECT_FALSE(archiveInfoValue(&plain, "Manufacturer").empty());
    EXPECT_TRUE(plain.getGuid().isValid());

    std::string makerFile = temp.file("maker.xml");
    archiveWriteText(makerFile, "<ArchiveInfo>\r\n\t<info name=\"ShortName\" value=\"KV \"/>\r\n"
                                "\t<info name=\"Manufacturer\" value=\"Korvelund\"/>\r\n"
                                "\t<info name=\"Website\" value=\"http://k.example\"/>\r\n</ArchiveInfo>\r\n");
    FNPath makerPath(makerFile.c_str(), FPath::kFile);
    ManufacturerInfo* maker = ManufacturerInfo::load(&makerPath);
    ASSERT_NE(maker, nullptr);
    ArchiveInfo made(&path);
    made.initNew(maker);
    EXPECT_EQ(archiveInfoValue(&made, "ShortName"), "KV Grand Piano");
    EXPECT_EQ(archiveInfoValue(&made, "Manufacturer"), "Korvelund");
    EXPECT_EQ(archiveInfoValue(&made, "Website"), "http://k.example");
    // Both descriptions have the same path, yet each initNew gives its own GUID.
    EXPECT_NE(made.getGuid(), plain.getGuid());
    maker->release();

    ArchiveInfo nameless;
    nameless.initNew(nullptr);
    EXPECT_EQ(archiveInfoValue(&nameless, "FriendlyName"), "Noname");
    FNPath missing(temp.file("none.xml").c_str(), FPath::kFile);
    EXPECT_EQ(ManufacturerInfo::load(&missing), nullptr);
    // The descriptions are detached from the path before the test gives up its own reference;
    // `path` must not be used after that.
    nameless.setPath(nullptr);
    made.setPath(nullptr);
    plain.setPath(nullptr);
    heapPath->release();
}

TEST(ArchiveInfoAttributes, AttributesRoundTripWithCategoriesAndPath)
{
    auto* path = new FNPath("/lib/piano.qzb", FPath::kFile);
    ArchiveInfo info(path);
    // The creator's reference can go at once, because the description keeps what it needs of the
    // path: "Path" is still read from it further down.
    path->release();
    info.setValue("FriendlyName", "Grand");
    info.setValue("ShortName", "G");
    info.setValue("Comment", "c");
    info.setValue("GUID", "{0123ABCD-4567-89EF-0011-223344556677}");
    info.setModifiedTime(123456);
    info.setCategories({ { 1, 2 }, { 7, 4 } });
    auto* picture = new ArchiveResource;
    picture->setName("archive-icon");
    // With true the description takes over the creator's reference, so the test does not release
    // the picture.
    info.addResource(picture, true);

    FAttributes list;
    ASSERT_TRUE(info.storeAttributes(list));
    EXPECT_EQ(list.getListCount("categories"), 2);
    int64_t first = 0;
    list.resetList("categories");
    ASSERT_TRUE(list.getNextInt("categories", first));
    // A category is stored as one integer, the first number above the low 16 bits and the second
    // in them: { 1, 2 } becomes 65538.
    EXPECT_EQ(first, 1 * 65536 + 2);
    // Reading the first category moved the iterator of the list. It is put back so that
    // loadAttributes starts at the first entry and finds both.
    list.resetIterators();

    ArchiveInfo back;
    ASSERT_TRUE(back.loadAttributes(list));
    for (const char* key : { "FriendlyName", "ShortName", "Manufacturer", "Comment", "Website", "GUID", "Path" })
        EXPECT_EQ(archiveInfoValue(&back, key), archiveInfoValue(&info, key)) << key;
    EXPECT_EQ(back.getModifiedTime(), 123456u);
    ASSERT_TRUE(back.hasCategoryList());
    EXPECT_EQ(back.getCategories(), (std::vector<VsPatchCategory> { { 1, 2 }, { 7, 4 } }));
    EXPECT_NE(back.findResource("archive-icon"), nullptr);
    // A second number of -1 matches any: { 7, -1 } is met by { 7, 4 }. Otherwise both numbers have
    // to agree, so { 1, 3 } fails although { 1, 2 } is there.
    EXPECT_TRUE(back.hasCategory({ 7, -1 }));
    EXPECT_TRUE(back.hasCategory({ 1, 2 }));
    EXPECT_FALSE(back.hasCategory({ 1, 3 }));
    EXPECT_FALSE(back.hasCategory({ 3, -1 }));
}

// Adding a resource under a name already present replaces the earlier one, so `a` must not be
// touched after `b` is added. A clone points to the same resource object and does not copy it.
TEST(ArchiveInfoAttributes, ResourcesReplaceByNameAndClonesShareThem)
{
    ArchiveInfo info;
    auto* a = new ArchiveResource;
    a->setName("archive-image");
    auto* b = new ArchiveResource;
    b->setName("archive-image");
    info.addResource(a, true);
    info.addResource(b, true);
    EXPECT_EQ(info.getResources().getCount(), 1);
    EXPECT_EQ(info.findResource("archive-image"), b);
    ArchiveInfo* copy = info.clone();
    EXPECT_EQ(copy->findResource("archive-image"), b);
    copy->release();
    // The one reference left is that of `info`; the clone took its own and gave it back when it
    // was released.
    EXPECT_EQ(b->getRefCount(), 1);
}

} // namespace
