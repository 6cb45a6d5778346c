/*
 * Checks the XML text that FXmlArchive makes from an attribute tree and the tree it builds from
 * such text, often by sending one through the other. writeXml runs a writing archive over a memory
 * stream and returns the bytes, while readXml runs a reading archive over a text and fills a list,
 * so a test can compare exact text, single lines or the dumps of two trees. Object identity runs
 * through many of the tests: an object is written out once with an ID, and its other mentions
 * carry the number alone. Static members of the test classes outlive a test, so each is set on
 * entry or put back before the expectations.
 */
#include "framework/xml/fxmlarchive.h"
#include "framework/xml/tests/xmltesttree.h"
#include "framework/xml/tests/heldattributes.h"
#include "platform/sys/tests/childwait.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// Handed to posix_spawn so that the child process gets the environment of the test.
extern char** environ;

namespace {

// Returns the text even when the write fails, in which case it may stop halfway; a caller that
// cares passes ok.
std::string writeXml(FAttributes& list, const char* root = "Test", bool* ok = nullptr)
{
    auto* s = new FMemoryStream;
    bool written;
    {
        // The inner block destroys the archive before the bytes are fetched, so anything it still
        // does to the stream on destruction is included.
        FXmlArchive archive(s, true);
        written = archive.write(root, list);
    }
    if (ok)
        *ok = written;
    std::string text = streamBytes(*s);
    s->decRef();
    return text;
}

struct ReadResult
{
    bool ok;
    // The archive's code after the read, taken on success too; the successful rows of
    // ReaderRulesTable expect 0.
    int32_t error;
};

// On failure the list keeps the members read up to that point, which ReaderRulesTable relies on to
// show how far the reader came.
ReadResult readXml(const std::string& text, FAttributes& list, const char* root = "Test")
{
    FMemoryStream* s = streamOf(text);
    FXmlArchive archive(s, false);
    bool ok = archive.read(root, list);
    ReadResult r { ok, archive.getReadError() };
    s->decRef();
    return r;
}

// Lines split at each lone CR; the text must end with one.
std::vector<std::string> linesOf(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    // The search resumes one past each CR, so "a\r\rb\r" gives "a", "" and "b". Text behind the
    // last CR would be dropped, which the check after the loop reports.
    for (size_t cr; (cr = text.find('\r', start)) != std::string::npos; start = cr + 1)
        lines.push_back(text.substr(start, cr - start));
    EXPECT_EQ(start, text.size());
    return lines;
}

// Exit code of "xmllint --noout" on the text, or -1 when it cannot run.
int xmllint(const std::string& text)
{
    // mkstemp replaces the six X in place, so this must be a writable array; from then on it holds
    // the real file name for the child and for unlink.
    char path[] = "/tmp/xmlarchiveXXXXXX";
    int fd = mkstemp(path);
    if (fd < 0)
        return -1;
    // A short write counts as a failure too, because xmllint would otherwise judge a cut-off
    // document.
    if (write(fd, text.data(), text.size()) != ssize_t(text.size())) {
        close(fd);
        unlink(path);
        return -1;
    }
    close(fd);
    const char* program = "/usr/bin/xmllint";
    // posix_spawn wants pointers to non-const char and a null entry at the end, hence the casts on
    // the literals.
    char* argv[] = { const_cast<char*>("xmllint"), const_cast<char*>("--noout"), path, nullptr };
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Opens /dev/null as the child's standard error, which keeps parser messages for deliberately
    // bad documents out of the test output.
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid;
    int rc = posix_spawn(&pid, program, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    // The order matters: pid is set only when the spawn succeeded, so the wait must not run after
    // a failed one.
    const bool ended = rc == 0 && childwait::waitFor(pid, status, "xmllint");
    // The child opens the document by name, so the file can go only after the wait.
    unlink(path);
    // A child killed by a signal has no exit code and is reported as -1 like one that never ran.
    if (!ended || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

} // namespace

// Pins indentation, line ends and number format together. The double nearest 0.1 is slightly more
// than a tenth, so the float is written with 49 decimals and not as 0.1. The empty nested list
// still gets its pair of member tags, unlike the empty typed lists in
// EmptyListsAndInterfacesAreNotWritten.
TEST(FXmlArchive, TheExampleByteForByte)
{
    Held l;
    l->setIntAttribute("a", 5);
    l->setFloat("b", 0.1);
    l->setString("c", "<", false);
    // The test drops no reference for the new list; kOwned leaves that to the list it is put into.
    l->setObject("d", new FAttributes, FAttributes::kOwned);
    EXPECT_EQ(writeXml(*l), "<Test>\r"
                            "   <int name=\"a\" value=\"5\"/>\r"
                            "   <float name=\"b\" value=\"0.1000000000000000055511151231257827021181583404541\"/>\r"
                            "   <string name=\"c\" value=\"&lt;\"/>\r"
                            "   <member name=\"d\">\r"
                            "   </member>\r"
                            "</Test>\r");
}

TEST(FXmlArchive, EveryMemberKindRoundTrips)
{
    // The counter is static, so it starts from zero here; the inner block then ends every holder
    // of an item before the count is checked.
    XmlTestItem::alive = 0;
    {
        FAttributes* tree = makeEveryKindTree();
        bool ok = false;
        std::string text = writeXml(*tree, "Test", &ok);
        ASSERT_TRUE(ok);
        Held back;
        ReadResult r = readXml(text, *back);
        ASSERT_TRUE(r.ok) << r.error;
        // Comparing dumps covers all members at once, and a mismatch prints both trees.
        EXPECT_EQ(dumpTree(*back), dumpTree(*tree));
        // Each takeObject call hands out a reference, so the two decRef calls below are both
        // needed although both pointers name one object. One too few would leave the alive count
        // above zero.
        CmObject* first = back->takeObject("first");
        CmObject* second = back->takeObject("second");
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(first, second);
        first->decRef();
        second->decRef();
        tree->decRef();
    }
    EXPECT_EQ(XmlTestItem::alive, 0);
}

// XML itself predefines only lt, gt, amp, quot and apos. Names such as &dollar; or &cr; are
// understood by this reader, but a general XML parser refuses them without a declaration. A byte
// with no name, here D0, becomes a hexadecimal character reference.
TEST(FXmlArchive, OwnEscapesReadBackButAreNotXml)
{
    Held l;
    l->setString("t", "$^`\r\n\x8E\xD0", true);
    std::string text = writeXml(*l);
    EXPECT_NE(text.find("&dollar;&circ;&grave;&cr;&nl;&eacute;&#xd0;"), std::string::npos);
    Held back;
    ASSERT_TRUE(readXml(text, *back).ok);
    EXPECT_STREQ(back->getString("t"), "$^`\r\n\x8E\xD0");
}

// The mention met first carries the class name and the members under ID 1, and the second carries
// just the number.
TEST(FXmlArchive, TheSameObjectUnderTwoNamesIsOneDefinitionAndOneReference)
{
    Held l;
    XmlTestItem item(3);
    l->setObject("x", &item, FAttributes::kPlain);
    l->setObject("y", &item, FAttributes::kPlain);
    std::string text = writeXml(*l);
    EXPECT_EQ(text, "<Test>\r"
                    "   <obj class=\"XmlTestItem\" name=\"x\" ID=\"1\">\r"
                    "      <int name=\"v\" value=\"3\"/>\r"
                    "   </obj>\r"
                    "   <obj name=\"y\" ID=\"1\"/>\r"
                    "</Test>\r");
    Held back;
    ASSERT_TRUE(readXml(text, *back).ok);
    // Members are looked at directly because takeObject gives the target of a reference. What the
    // reader stores for the second name is an FXmlReference, not a second pointer to the item.
    CmObject* x = back->getMember(0)->getObject();
    auto* y = cmCast<FXmlReference>(back->getMember(1)->getObject());
    ASSERT_NE(y, nullptr);
    EXPECT_EQ(y->getTarget(), x);
}

// The heap may give the place of an object written earlier to one made later
// in the same archive; the later one is still an object of its own.
TEST(FXmlArchive, ObjectsMadeWhileWritingKeepTheirOwnDefinitions)
{
    // Declared outside the block so that the text outlives the parents; the values checked later
    // can then come from the text alone.
    std::string text;
    {
        XmlTestParent first(1), second(2);
        Held l;
        l->setObject("first", &first, FAttributes::kPlain);
        l->setObject("second", &second, FAttributes::kPlain);
        XmlTestSlotItem::slotted = true;
        bool ok = false;
        text = writeXml(*l, "Test", &ok);
        // Switched off before any expectation, since the flag is static and would otherwise reach
        // later tests.
        XmlTestSlotItem::slotted = false;
        EXPECT_TRUE(ok);
    }
    Held back;
    ASSERT_TRUE(readXml(text, *back).ok);
    for (const char* name : { "first", "second" }) {
        auto* parent = static_cast<XmlTestParent*>(back->takeObject(name, "XmlTestParent"));
        ASSERT_NE(parent, nullptr) << name;
        // Parent 1 must read back child value 10 and parent 2 must read 20. If objects were told
        // apart by address alone, a second child at the first one's old address would be written
        // as a reference to it, and parent 2 would get 10.
        EXPECT_EQ(parent->childValue, parent->value * 10) << name << "\n" << text;
        parent->decRef();
    }
}

// An object met far down is written there as a bare reference, and its definition follows after
// the root's members, between two empty lines. The reader therefore has to cope with a number that
// is used before it is defined.
TEST(FXmlArchive, DeepObjectsAreDefinedAfterTheMembers)
{
    Held l;
    XmlTestItem item(4);
    FAttributes* level = l.list;
    for (int i = 1; i < 8; ++i) {
        auto* nested = new FAttributes;
        level->setObject("n", nested, FAttributes::kOwned);
        level = nested;
    }
    level->setObject("deep", &item, FAttributes::kPlain);
    std::vector<std::string> lines = linesOf(writeXml(*l));
    // Seven nested lists give 14 member lines, the reference adds one, the root two, and the
    // trailing block five: an empty line, three lines of object and another empty line. Together
    // that is 22.
    ASSERT_EQ(lines.size(), 22u);
    // The reference is eight levels down, at three spaces each, hence 24.
    EXPECT_EQ(lines[8], std::string(24, ' ') + "<obj name=\"deep\" ID=\"1\"/>");
    EXPECT_EQ(lines[16], "");
    EXPECT_EQ(lines[17], "   <obj class=\"XmlTestItem\" ID=\"1\">");
    EXPECT_EQ(lines[19], "   </obj>");
    EXPECT_EQ(lines[20], "");
    EXPECT_EQ(lines[21], "</Test>");

    Held back;
    // Writing the same list a second time is harmless to the numbering, as writeXml makes a new
    // archive for each call.
    ASSERT_TRUE(readXml(writeXml(*l), *back).ok);
    FAttributes* deep = back.list;
    for (int i = 1; i < 8; ++i)
        deep = deep->getAttributes("n");
    ASSERT_NE(deep, nullptr);
    // Goes through the reference to the item defined at the end of the text; the cast below counts
    // on the class name asked for here.
    CmObject* o = deep->takeObject("deep", "XmlTestItem");
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(static_cast<XmlTestItem*>(o)->value, 4);
    o->decRef();
}

// Twenty levels are used so that indentation taken from a short fixed string of blanks would show.
TEST(FXmlArchive, EveryLevelIndentsThreeSpacesHoweverDeep)
{
    Held l;
    constexpr int kDepth = 20;
    FAttributes* level = l.list;
    for (int i = 0; i < kDepth; ++i) {
        auto* nested = new FAttributes;
        level->setObject("n", nested, FAttributes::kOwned);
        level = nested;
    }
    level->setIntAttribute("a", 1);
    std::vector<std::string> lines = linesOf(writeXml(*l));
    // Two root lines, an opening and a closing line for each of the 20 lists, and the one int make
    // 43.
    ASSERT_EQ(lines.size(), size_t(2 * kDepth + 3));
    for (int i = 1; i <= kDepth; ++i) {
        EXPECT_EQ(lines[size_t(i)], std::string(size_t(3 * i), ' ') + "<member name=\"n\">") << i;
        EXPECT_EQ(lines[size_t(2 * kDepth + 2 - i)], std::string(size_t(3 * i), ' ') + "</member>") << i;
    }
    EXPECT_EQ(lines[kDepth + 1], std::string(3 * (kDepth + 1), ' ') + "<int name=\"a\" value=\"1\"/>");
}

// Each full line holds 32 bytes, so 33 bytes are the smallest input that also needs a short second
// line.
TEST(FXmlArchive, BinaryDataInHexLines)
{
    Held l;
    uint8_t bytes[33];
    for (int i = 0; i < 33; ++i)
        bytes[i] = uint8_t(i * 7);
    l->setBinary("b", bytes, 33, false);
    std::vector<std::string> lines = linesOf(writeXml(*l));
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[1], "   <bin name=\"b\">");
    EXPECT_EQ(lines[2].substr(0, 2), "\t\t");
    // Two tabs and 64 hex digits for 32 bytes.
    EXPECT_EQ(lines[2].size(), 66u);
    EXPECT_EQ(lines[2].substr(2, 8), "00070E15");
    EXPECT_EQ(lines[3], "\t\tE0");
    Held back;
    ASSERT_TRUE(readXml(writeXml(*l), *back).ok);
    uint8_t out[33];
    EXPECT_EQ(back->getBinarySize("b"), 33u);
    ASSERT_TRUE(back->getBinary("b", out, 33));
    EXPECT_EQ(memcmp(out, bytes, 33), 0);
}

// Empty typed lists and interface members leave no trace in the text, so they are gone after a
// round trip. An empty string is a value and stays.
TEST(FXmlArchive, EmptyListsAndInterfacesAreNotWritten)
{
    Held l;
    l->setObject("ints", new FIntList, FAttributes::kOwned);
    l->setObject("subs", new FSubList, FAttributes::kOwned);
    l->setString("empty", "", true);
    XmlTestItem item;
    // Creates the member under its name first, so that indexOf can find it and setInterface can
    // change its kind.
    l->setIntAttribute("iface", 0);
    l->getMember(l->indexOf("iface"))->setInterface(&item, 0);
    std::string text = writeXml(*l);
    EXPECT_EQ(text, "<Test>\r   <string name=\"empty\" value=\"\"/>\r</Test>\r");
    Held back;
    ASSERT_TRUE(readXml(text, *back).ok);
    EXPECT_EQ(back->getMemberCount(), 1);
    EXPECT_STREQ(back->getString("empty"), "");
}

// Fixes how forgiving the reader is. The dump is compared after failures too, because a failed
// read leaves in the list what it had already accepted.
TEST(FXmlArchive, ReaderRulesTable)
{
    struct Case
    {
        const char* text;
        bool ok;
        int32_t error;
        const char* dump;
    };
    // An unknown element ends the read with 1 directly under the root but with 2 inside a member
    // list. Elements lacking a name or value, and lists of an unknown type, are passed over
    // without error. Text that is no number reads as 0, and of two equal attributes the last one
    // counts. An object number that nothing defines is accepted and gives null, while an item with
    // number 0 is refused.
    const Case cases[] = {
        { "<Test>\r</Test>\r", true, 0, "{}" },
        { "<Other>\r</Other>\r", false, 1, "{}" },
        { "", false, 3, "{}" },
        { "<Test>\r   <int name=\"a\" value=\"1\"/>\r", false, 3, "{a=i1;}" },
        { "<Test><int value=\"1\"/><string name=\"s\"/></Test>", true, 0, "{}" },
        { "<Test><list name=\"l\" type=\"odd\"><item value=\"1\"/></list></Test>", true, 0, "{}" },
        { "<Test><member><int name=\"a\" value=\"1\"/></member></Test>", false, 2, "{}" },
        { "<Test><unknown/></Test>", false, 1, "{}" },
        { "<Test><member name=\"m\"><unknown/></member></Test>", false, 2, "{m={};}" },
        { "<Test><int name=\"a\" value=\"x\"/><float name=\"f\" value=\"y\"/></Test>", true, 0, "{a=i0;f=f0;}" },
        { "<Test><int name=\"a\" value=\"1\" value=\"2\"/></Test>", true, 0, "{a=i2;}" },
        { "<Test><list name=\"l\" type=\"int\"><item value=\"1\"></item></list></Test>", false, 2, "{l=ints[];}" },
        { "<Test><list name=\"l\" type=\"obj\"><item value=\"0\"/></list></Test>", false, 2, "{l=objects[];}" },
        { "<Test><obj name=\"o\"/></Test>", false, 2, "{}" },
        { "<Test><obj name=\"o\" ID=\"5\"/></Test>", true, 0, "{o=null;}" },
        { "<Test><root name=\"r\" ID=\"5\"/></Test>", false, 2, "{}" },
        { "<Test><list name=\"s\" type=\"string\"><item value=\"a\"/><item/></list></Test>", true, 0,
          "{s=strings[a,];}" },
    };
    for (const Case& c : cases) {
        // A new list for each row keeps members of one case out of the next dump.
        Held l;
        ReadResult r = readXml(c.text, *l);
        EXPECT_EQ(r.ok, c.ok) << c.text;
        EXPECT_EQ(r.error, c.error) << c.text;
        EXPECT_EQ(dumpTree(*l), c.dump) << c.text;
    }
}

TEST(FXmlArchive, TextsTheReaderWouldRefuseAreNotWritten)
{
    Held l;
    // 2047 bytes is the longest attribute value the parser takes, as the limits in the parser's
    // ErrorTable show; one more is malformed.
    std::string fits(2047, 'a');
    l->setString("t", fits.c_str(), true);
    bool ok = false;
    std::string text = writeXml(*l, "Test", &ok);
    EXPECT_TRUE(ok);
    Held back;
    EXPECT_TRUE(readXml(text, *back).ok);
    EXPECT_EQ(std::string(back->getString("t")), fits);

    // 682 less-than signs escape to 2728 bytes.
    std::string escapesLong(682, '<');
    l->setString("t", escapesLong.c_str(), true);
    // The limit applies to the escaped text: 682 characters would fit as they are, but each
    // becomes the four bytes of &lt;. Still being true from the first write, ok also proves that
    // the failure is reported.
    writeXml(*l, "Test", &ok);
    EXPECT_FALSE(ok);
    std::string longName(2048, 'n');
    Held named;
    // The member's name is written as an attribute value, so the same length limit holds for
    // names.
    named->setIntAttribute(longName.c_str(), 1);
    writeXml(*named, "Test", &ok);
    EXPECT_FALSE(ok);
    writeXml(*named, "bad root", &ok);
    EXPECT_FALSE(ok);
}

// When an object declines to store itself the archive gives up without closing the root. The
// stream then holds an incomplete document, so the result of write must be looked at before the
// text is used.
TEST(FXmlArchive, ARefusingObjectStopsTheWrite)
{
    Held l;
    XmlTestItem item;
    l->setObject("x", &item, FAttributes::kPlain);
    XmlTestItem::refuseStore = true;
    // Starts as true so that only a reported failure can make the expectation below hold.
    bool ok = true;
    std::string text = writeXml(*l, "Test", &ok);
    XmlTestItem::refuseStore = false;
    EXPECT_FALSE(ok);
    EXPECT_EQ(text.find("</Test>"), std::string::npos);
}

// Covers both kinds of root. One set as an object is listed by ID alone, while one set as
// attributes has its members written inside the root element and is later loaded into an object
// the caller supplies.
TEST(FXmlArchive, NamedRootsRoundTrip)
{
    XmlTestItem::alive = 0;
    {
        XmlTestItem pool(1), list(2);
        list.text = "list";
        auto* s = new FMemoryStream;
        {
            FXmlArchive out(s, true);
            out.setRootObject("Ref", &pool);
            out.setRootAttributes("Pool", &pool);
            out.setRootAttributes("PresetList", &list);
            EXPECT_TRUE(out.writeRootObjects("Presets"));
        }
        std::vector<std::string> lines = linesOf(streamBytes(*s));
        ASSERT_GE(lines.size(), 4u);
        EXPECT_EQ(lines[0], "<Presets>");
        EXPECT_EQ(lines[1], "   <rootObjects>");
        EXPECT_EQ(lines[2], "      <root name=\"Ref\" ID=\"1\"/>");
        EXPECT_EQ(lines[3], "      <root name=\"Pool\">");
        EXPECT_EQ(lines[4], "         <int name=\"v\" value=\"1\"/>");

        // Writing left the stream at its end; without going back the reader would find nothing.
        s->rewind();
        FXmlArchive in(s, false);
        ASSERT_TRUE(in.readRootObjects("Presets"));
        XmlTestItem a, b;
        EXPECT_TRUE(in.loadRootAttributes("Pool", &a));
        EXPECT_TRUE(in.loadRootAttributes("PresetList", &b));
        // The same object is passed again on purpose: its value is still 1 below, so a missing
        // name leaves the target untouched.
        EXPECT_FALSE(in.loadRootAttributes("Missing", &a));
        EXPECT_EQ(a.value, 1);
        EXPECT_EQ(b.text, "list");
        // Object roots are not loaded into a given instance; the reader creates the object, and
        // the reference returned here must be dropped.
        CmObject* ref = in.getReferenceRoots()->takeObject("Ref", "XmlTestItem");
        ASSERT_NE(ref, nullptr);
        EXPECT_EQ(static_cast<XmlTestItem*>(ref)->value, 1);
        ref->decRef();
        s->decRef();
    }
    EXPECT_EQ(XmlTestItem::alive, 0);
}

// IDs belong to one document. A writing archive numbers objects from 1 in the order it meets them,
// so 77 and 900 both come out as 1, and what survives is which mentions belong together.
TEST(FXmlArchive, UnresolvedReferencesStayUnresolvedWhenWrittenAgain)
{
    Held first;
    ASSERT_TRUE(readXml("<Test><obj name=\"a\" ID=\"77\"/><obj name=\"b\" ID=\"77\"/></Test>", *first).ok);
    std::string text = writeXml(*first);
    // Both mentions keep one number that no definition has.
    EXPECT_EQ(text, "<Test>\r   <obj name=\"a\" ID=\"1\"/>\r   <obj name=\"b\" ID=\"1\"/>\r</Test>\r");

    // Written again after reading, an instance is a definition under a new number.
    Held second;
    ASSERT_TRUE(readXml("<Test><obj class=\"XmlTestItem\" name=\"a\" ID=\"900\"><int name=\"v\" value=\"6\"/>"
                        "</obj><obj name=\"b\" ID=\"900\"/></Test>",
                        *second)
                    .ok);
    EXPECT_EQ(writeXml(*second), "<Test>\r"
                                 "   <obj class=\"XmlTestItem\" name=\"a\" ID=\"1\">\r"
                                 "      <int name=\"v\" value=\"6\"/>\r"
                                 "   </obj>\r"
                                 "   <obj name=\"b\" ID=\"1\"/>\r"
                                 "</Test>\r");
}

TEST(FXmlArchive, ObjectListsDefineFirstMentionsInPlace)
{
    Held l;
    XmlTestItem a(1), b(2);
    // The list "o" need not exist beforehand; the first append makes it.
    l->appendObject("o", &a, false);
    l->appendObject("o", &b, false);
    l->appendObject("o", &a, false);
    // The third entry repeats the first object, so it becomes an item whose value is the object's
    // ID, not a number stored in the list.
    std::string text = writeXml(*l);
    EXPECT_EQ(text, "<Test>\r"
                    "   <list name=\"o\" type=\"obj\">\r"
                    "      <obj class=\"XmlTestItem\" ID=\"1\">\r"
                    "         <int name=\"v\" value=\"1\"/>\r"
                    "      </obj>\r"
                    "      <obj class=\"XmlTestItem\" ID=\"2\">\r"
                    "         <int name=\"v\" value=\"2\"/>\r"
                    "      </obj>\r"
                    "      <item value=\"1\"/>\r"
                    "   </list>\r"
                    "</Test>\r");
    Held back;
    ASSERT_TRUE(readXml(text, *back).ok);
    EXPECT_EQ(dumpTree(*back), "{o=objects[#1Item(1,),#2Item(2,),#1,];}");
}

TEST(FXmlArchive, WrittenFilesWithoutTheSystemsOwnEscapesAreXml)
{
    // Without the program xmllint() returns -1, which the checks below would count as bad XML, so
    // the test is skipped instead.
    if (access("/usr/bin/xmllint", X_OK) != 0)
        GTEST_SKIP() << "xmllint is not installed";
    std::vector<std::string> documents;
    FAttributes* tree = makeEveryKindTree();
    documents.push_back(writeXml(*tree));
    tree->decRef();

    Held deep;
    XmlTestItem item(4);
    // Mentions one item at every level, in a list and at the bottom as a member, so that
    // definitions, references and deep nesting meet in a single document.
    FAttributes* level = deep.list;
    for (int i = 1; i < 9; ++i) {
        auto* nested = new FAttributes;
        level->setObject("n", nested, FAttributes::kOwned);
        level->appendObject("o", &item, false);
        level = nested;
    }
    level->setObject("deep", &item, FAttributes::kPlain);
    documents.push_back(writeXml(*deep));

    auto* s = new FMemoryStream;
    {
        FXmlArchive out(s, true);
        out.setRootObject("Ref", &item);
        out.setRootAttributes("Pool", &item);
        EXPECT_TRUE(out.writeRootObjects("Presets"));
    }
    documents.push_back(streamBytes(*s));
    s->decRef();

    for (const std::string& d : documents) {
        EXPECT_EQ(xmllint(d), 0) << d;
        FMemoryStream* in = streamOf(d);
        FXmlArchive archive(in, false);
        Held back;
        // Documents with named roots need readRootObjects, and the first nine characters tell
        // which call fits.
        bool named = d.compare(0, 9, "<Presets>") == 0;
        EXPECT_TRUE(named ? archive.readRootObjects("Presets") : archive.read("Test", *back)) << d;
        in->decRef();
    }

    // The check is live: the system's own escapes are no XML entities.
    Held own;
    own->setString("t", "$", true);
    EXPECT_NE(xmllint(writeXml(*own)), 0);
}
