/*
 * Checks the XML writer by comparing the exact bytes it puts into a memory stream, and at the end
 * by having the parser read such bytes back. Many tests go through WriterOver, which joins a
 * stream and a writer over it; ShortStream plays a stream that takes only part of a write. The
 * expected strings spell out one tab per level of depth and CR LF line ends, so a change in layout
 * shows up here.
 */
#include "framework/base/cmarray.h"
#include "framework/base/cmlinkedlist.h"
#include "framework/core/fhostclasses.h"
#include "framework/xml/fxmlparser.h"
#include "framework/xml/fxmlwriter.h"
#include "framework/xml/tests/xmltestitem.h"

#include <gtest/gtest.h>

namespace {

// The stream must stay declared before the writer, since members are initialised in that order and
// the writer is built from the pointer. The destructor body gives up the fixture's own reference
// before the writer member is destroyed.
struct WriterOver
{
    WriterOver()
        : stream(new FMemoryStream)
        , writer(stream)
    {
    }
    ~WriterOver() { stream->decRef(); }
    std::string text() const { return streamBytes(*stream); }
    FMemoryStream* stream;
    FXmlWriter writer;
};

// A memory stream that takes at most a given number of bytes per write, as a
// pipe or a full disk may.
class ShortStream : public FMemoryStream
{
public:
    explicit ShortStream(int64_t most)
        : most(most)
    {
    }
    int64_t writeRaw(const void* buffer, int64_t n) override
    {
        // With a limit of 4, a request for 10 bytes passes 4 on and a request for 3 passes all 3.
        // The caller learns of the cut from the returned count.
        return FMemoryStream::writeRaw(buffer, n < most ? n : most);
    }
    int64_t most;
};

} // namespace

TEST(FXmlWriter, ALineCutShortFails)
{
    // The tag alone is 10 bytes, so it cannot pass a limit of 4 in one write.
    auto* stream = new ShortStream(4);
    FXmlWriter writer(stream);
    EXPECT_FALSE(writer.writeLine("<element/>", 1));
    EXPECT_EQ(writer.startElement("element", 0, nullptr, nullptr, true), kResultFalse);
    stream->decRef();

    // The whole line is 13 bytes, under the limit of 100, so the same stream class lets it through
    // and the failure above is due to the limit.
    auto* roomy = new ShortStream(100);
    FXmlWriter fine(roomy);
    EXPECT_TRUE(fine.writeLine("<element/>", 1));
    EXPECT_EQ(streamBytes(*roomy), "\t<element/>\r\n");
    roomy->decRef();
}

TEST(FXmlWriter, ElementsAreIndentedByDepthWithCrLf)
{
    WriterOver w;
    const char* names[] = { "v" };
    const char* values[] = { "a<b" };
    EXPECT_EQ(w.writer.startElement("a", 0, nullptr, nullptr, false), kResultOk);
    // The last argument true closes the element at once with "/>", so "a" remains the innermost
    // open element for the end tag.
    EXPECT_EQ(w.writer.startElement("b", 1, names, values, true), kResultOk);
    EXPECT_EQ(w.writer.endElement("a"), kResultOk);
    EXPECT_EQ(w.text(), "<a>\r\n\t<b v=\"a&lt;b\"/>\r\n</a>\r\n");
}

TEST(FXmlWriter, EndTagMustMatchTheInnermostElement)
{
    WriterOver w;
    // Nothing is open yet, so there is no element to end.
    EXPECT_EQ(w.writer.endElement("a"), kResultFalse);
    w.writer.startElement("a", 0, nullptr, nullptr, false);
    w.writer.startElement("b", 0, nullptr, nullptr, false);
    // Kept to show that a refused end tag writes nothing and leaves both elements open.
    std::string before = w.text();
    EXPECT_EQ(w.writer.endElement("a"), kResultFalse);
    EXPECT_EQ(w.text(), before);
    EXPECT_EQ(w.writer.getDepth(), 2);
}

TEST(FXmlWriter, TextLinesAndComments)
{
    WriterOver w;
    w.writer.startElement("a", 0, nullptr, nullptr, false);
    // The empty line between the two is dropped, each remaining line gets its own indentation, and
    // "<" stays as it is in text.
    EXPECT_EQ(w.writer.writeText("one\n\ntwo<", 1), kResultOk);
    EXPECT_EQ(w.writer.writeText("never", 0), kResultFalse);
    // A comment of blanks alone counts as success but leaves no line; the next one is trimmed and
    // set between single spaces.
    EXPECT_TRUE(w.writer.writeComment("   "));
    EXPECT_TRUE(w.writer.writeComment("  note "));
    w.writer.endElement("a");
    EXPECT_EQ(w.text(), "<a>\r\n\tone\r\n\ttwo<\r\n\t<!-- note -->\r\n</a>\r\n");
}

TEST(FXmlWriter, HighBytesAreEscapedNamesAreNot)
{
    WriterOver w;
    const char* names[] = { "n\xE9" };
    // Byte 0x8E has a named entity, while 0xD0 is written as a numeric reference to the byte's own
    // value.
    const char* values[] = { "\x8E\xD0" };
    w.writer.startElement("e\x8E", 1, names, values, true);
    EXPECT_EQ(w.text(), "<e\x8E n\xE9=\"&eacute;&#xd0;\"/>\r\n");
}

TEST(FXmlWriter, WithoutEscapingValuesAreWrittenAsGiven)
{
    auto* s = new FMemoryStream;
    // Options of 0 leave kEscapeValues out.
    FXmlWriter w(s, 0);
    const char* names[] = { "v" };
    const char* values[] = { "<" };
    w.startElement("a", 1, names, values, true);
    EXPECT_EQ(streamBytes(*s), "<a v=\"<\"/>\r\n");
    s->decRef();
}

TEST(FXmlWriter, SetStreamTakesOnlyStreams)
{
    FXmlWriter w(nullptr);
    auto* s = new FMemoryStream;
    EXPECT_EQ(w.setStream(static_cast<CmObject*>(s)), kResultOk);
    EXPECT_EQ(w.getStream(), s);
    XmlTestItem other;
    // An object that is no stream is accepted but takes the former stream away, so the element
    // below has nowhere to go.
    EXPECT_EQ(w.setStream(&other), kResultOk);
    EXPECT_EQ(w.getStream(), nullptr);
    EXPECT_EQ(w.startElement("a", 0, nullptr, nullptr, true), kResultFalse);
    s->decRef();
}

TEST(FXmlWriter, CloneWritesOnTheSameStreamAtTheSameDepth)
{
    WriterOver w;
    w.writer.startElement("a", 0, nullptr, nullptr, false);
    FXmlWriter* copy = w.writer.clone();
    // The end tag is accepted only because the clone also took over the open element "a".
    EXPECT_EQ(copy->endElement("a"), kResultOk);
    EXPECT_EQ(w.text(), "<a>\r\n</a>\r\n");
    copy->decRef();
}

TEST(FXmlWriter, HostClassMakesAWriter)
{
    runStartupRegistrations();
    FUnknown* made = FHostClasses::createInstance(IXmlWriter::iid);
    ASSERT_NE(made, nullptr);
    auto* writer = cmCast<FXmlWriter>(made);
    ASSERT_NE(writer, nullptr);
    EXPECT_EQ(writer->options, FXmlWriter::kEscapeValues);
    // Both pointers mean one object with one reference, so it is released once.
    made->release();
}

TEST(FXmlWriter, OutputReadsBack)
{
    WriterOver w;
    const char* names[] = { "x", "y" };
    // The first value holds the markup characters, a line feed and a high byte; the second is
    // empty.
    const char* values[] = { "\"&'<>\n\x8E", "" };
    w.writer.startElement("root", 2, names, values, false);
    w.writer.startElement("child", 1, names, values, true);
    w.writer.endElement("root");

    struct Reader : FXmlParser
    {
        using FXmlParser::FXmlParser;
        std::string got;
        bool startElement(const char* name, CmArray* attributes, bool, void*) override
        {
            got += name;
            for (int32_t i = 0; i < attributes->getCount(); ++i)
                got += std::string("|") + static_cast<FXmlAttribute*>(attributes->at(i))->getValue();
            return true;
        }
    };
    // Writing left the position at the end, where the parser would find nothing to read.
    w.stream->rewind();
    Reader r(w.stream);
    EXPECT_TRUE(r.parse(nullptr));
    // Only one value follows "root" although two were given: the attribute with the empty value
    // does not come back.
    EXPECT_EQ(r.got, "root|\"&'<>\n\x8E|child|\"&'<>\n\x8E");
}
