/*
 * Checks FXmlParser through the events it reports, and FPlugXmlParser, which passes such events to
 * a handler interface. Recorder turns each callback into a short piece of text, so that parseText
 * can return a whole parse as one string next to the result, error code and error line. Expected
 * logs thus fix the order of events as well as their content. The later tests use PlugHandler in
 * the same way and also check setup, interface queries and creation by class ID.
 */
#include "framework/base/cmarray.h"
#include "framework/base/cmbuffer.h"
#include "framework/core/fhostclasses.h"
#include "framework/xml/fplugxmlparser.h"
#include "framework/xml/fxmlparser.h"
#include "framework/xml/tests/xmltestitem.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Writes every event into a log: S(name attrs empty) E(name) C[data] C0 M[text last].
class Recorder : public FXmlParser
{
public:
    explicit Recorder(FStream* s, bool buffered = true)
        : FXmlParser(s, buffered)
    {
    }

    std::string log;
    std::string refuse;         // a start tag to refuse
    std::string nested;         // a start tag whose content a nested parse reads
    // Result of the nested parse; stays false if the tag to nest in never came.
    bool nestedResult = false;

protected:
    // The tag is logged before it is refused, so a refused element still shows in the log.
    // Returning false ends the parse with error 2.
    bool startElement(const char* name, CmArray* attributes, bool isEmpty, void* userData) override
    {
        log += "S(";
        log += name;
        for (int32_t i = 0; i < attributes->getCount(); ++i) {
            auto* a = static_cast<FXmlAttribute*>(attributes->at(i));
            log += ' ';
            log += a->getName();
            log += '=';
            log += a->getValue();
        }
        log += isEmpty ? " /)" : ")";
        if (name == refuse)
            return false;
        // A self-closing tag has no content of its own, and a nested parse there would go on into
        // whatever follows it.
        if (name == nested && !isEmpty) {
            log += "{";
            // Runs the same parser again from inside its callback. The inner call returns once it
            // has consumed the element's end tag, so that end event lands between the braces and
            // the outer parse does not report it again.
            nestedResult = parse(userData);
            log += "}";
        }
        return true;
    }
    bool endElement(const char* name, void*) override
    {
        log += "E(" + std::string(name) + ")";
        return true;
    }
    // The data is taken by its length, not up to a terminator. A call with length 0 closes a run
    // of character data, so it gets a mark of its own.
    void characters(const char* data, int32_t length, void*) override
    {
        if (length == 0)
            log += "C0";
        else
            log += "C[" + std::string(data, size_t(length)) + "]";
    }
    void comment(const char* text, void*, int32_t isLast) override
    {
        // A plus sign marks a piece with more to follow, a bracket the final one.
        log += "M[" + std::string(text) + (isLast ? "]" : "+");
    }
};

struct Parsed
{
    bool ok;
    int32_t error;
    std::string line;
    std::string log;
};

// Uses a new parser and stream for each call, so neither options nor an error carry over between
// cases.
Parsed parseText(const std::string& text, uint32_t options = 0, bool buffered = true,
                 const char* refuse = "", const char* nested = "")
{
    FMemoryStream* s = streamOf(text);
    Recorder r(s, buffered);
    r.setOptions(options);
    r.refuse = refuse;
    r.nested = nested;
    bool ok = r.parse(nullptr);
    FTypes::String line;
    r.getErrorLine(line);
    s->decRef();
    return { ok, r.getError(), line.text(), r.log };
}

std::string escaped(const char* text)
{
    CmBuffer b;
    FXmlParser::appendEscaped(b, text);
    // The length comes from the fill size, so the buffer needs no terminator.
    return std::string(reinterpret_cast<const char*>(b.getData()), b.getFillSize());
}

} // namespace

// Either quote sign may enclose a value and is stripped. A self-closing tag reports a start with
// the empty flag and no end event.
TEST(FXmlParser, SelfClosingTagWithBothQuoteKinds)
{
    Parsed p = parseText("<a x='1' y=\"2\"/>");
    EXPECT_TRUE(p.ok);
    EXPECT_EQ(p.log, "S(a x=1 y=2 /)");
}

// Once an element's content begins with text, everything up to its end tag is delivered as data,
// child markup included, so b never becomes an element. In ElementsAndBlanks only blanks come
// before the children, and they are parsed as elements.
TEST(FXmlParser, CharacterDataRunsToTheEndTagOfTheOpenElement)
{
    Parsed p = parseText("<a>x<b/>y</a>");
    EXPECT_TRUE(p.ok);
    EXPECT_EQ(p.log, "S(a)C[x<b/>y]C0E(a)");
}

TEST(FXmlParser, ElementsAndBlanks)
{
    Parsed p = parseText("<?xml version=\"1.0\"?>\r\n<r>\n  <i v = \"1\"/>\n  <j></j>\n</r>\n");
    EXPECT_TRUE(p.ok) << p.error;
    EXPECT_EQ(p.log, "S(r)S(i v=1 /)S(j)E(j)E(r)");
}

// The end tag has to begin with the open name and what follows is not compared: abcd begins with
// abc and passes, while </b> for an open a is error 1 in ErrorTable.
TEST(FXmlParser, EndTagThatContinuesTheOpenNameIsAccepted)
{
    EXPECT_TRUE(parseText("<abc></abcd>").ok);
}

TEST(FXmlParser, ErrorTable)
{
    struct Case
    {
        const char* input;
        int32_t error;
        const char* line;
    };
    // The lengths sit on both sides of the limits: names of up to 47 characters and values of up
    // to 2047 are accepted. The strings built from them are named variables because the table
    // stores bare pointers that must stay valid through the loop.
    const std::string name47(47, 'n'), name48(48, 'n');
    const std::string value2047(2047, 'v'), value2048(2048, 'v');
    const std::string longName = "<a " + name48 + "=\"1\"/>";
    const std::string longValue = "<a v=\"" + value2048 + "\"/>";
    const Case cases[] = {
        { "</a>", 1, "Line 1" },
        { "<a>\n\n</b>", 1, "Line 3" },
        { "<a b=c/>", 1, "Line 1" },
        { longName.c_str(), 1, "Line 1" },
        { longValue.c_str(), 1, "Line 1" },
        { "<?xml version=\"1.0\"\n?>", 1, "Line 2" },
        { "<!x>", 1, "Line 1" },
        { "<a/ >", 1, "Line 1" },
        { "<a b=\"1\"", 1, "Line 1" },
        { "<a b=\"1\" c", 1, "Line 1" },
        { "<!-- never closed\n", 3, "Line 2" },
        { "<![CDATA[ open", 3, "Line 1" },
        { "<!DOCTYPE x [\n", 3, "Line 2" },
        { "<a>x<b>", 3, "Line 1" },
        // Truncated input: inside a name, an end tag, a declaration, or with
        // elements still open.
        { "<a", 3, "Line 1" },
        { "<", 3, "Line 1" },
        { "<a>", 3, "Line 1" },
        { "<a></a", 3, "Line 1" },
        { "<a>\n<b/>\n", 3, "Line 3" },
        { "<?xm", 3, "Line 1" },
        { "<a>text", 3, "Line 1" },
        { "<!-", 3, "Line 1" },
    };
    for (const Case& c : cases) {
        Parsed p = parseText(c.input);
        EXPECT_FALSE(p.ok) << c.input;
        EXPECT_EQ(p.error, c.error) << c.input;
        EXPECT_EQ(p.line, c.line) << c.input;
    }
    // Inputs that must pass. Empty text is accepted, and a zero byte ends the input: the <b behind
    // it would be an error if it were read. That string needs its explicit length of 7, or the
    // literal would be cut at the zero.
    const std::string fine[] = {
        "<a " + name47 + "=\"1\"/>",
        "<a v=\"" + value2047 + "\"/>",
        "<a/>",
        "",
        "<a/>\n<!-- tail -->\n",
        std::string("<a/>\0<b", 7),
    };
    for (const std::string& f : fine)
        EXPECT_TRUE(parseText(f).ok) << f;
}

TEST(FXmlParser, ErrorTexts)
{
    struct Case
    {
        int32_t code;
        const char* text;
    };
    // Codes outside 1 to 5 give an empty text, not a null pointer, as both ends of the table show.
    const Case cases[] = {
        { 0, "" },
        { 1, "Xml data malformed!" },
        { 2, "Unexpected tag or invalid attributes!" },
        { 3, "Unexpected end of file!" },
        { 4, "Not enough actual attributes in tag!" },
        { 5, "Unexpected Tag!" },
        { 6, "" },
    };
    // No stream is needed because nothing is parsed; only the stored code is turned into text.
    Recorder r(nullptr);
    for (const Case& c : cases) {
        r.setError(c.code);
        EXPECT_STREQ(r.getErrorText(), c.text) << c.code;
    }
}

TEST(FXmlParser, RefusedElementSetsErrorTwo)
{
    Parsed p = parseText("<a><b/></a>", 0, true, "b");
    EXPECT_FALSE(p.ok);
    EXPECT_EQ(p.error, 2);
}

// Named, hexadecimal and decimal references are decoded: &#x41; is A and &#66; is B. An unknown
// name, or one without its semicolon, stays in the value as written and is no error.
TEST(FXmlParser, AttributeEntities)
{
    Parsed p = parseText("<a v=\"&lt;&#x41;&#66;&foo;&amp\" w=\"a &amp; b &gt;\"/>");
    EXPECT_TRUE(p.ok);
    EXPECT_EQ(p.log, "S(a v=<AB&foo;&amp w=a & b > /)");
}

TEST(FXmlParser, EscapingUsesTheFirstWrittenRow)
{
    struct Case
    {
        const char* in;
        const char* out;
    };
    // Bytes without a name become references with lower-case hex digits, while tab, apostrophe and
    // exclamation mark pass unchanged. In the last row the literal is split after E9 because a hex
    // escape would otherwise swallow the e and f that follow.
    const Case cases[] = {
        { "<", "&lt;" },
        { "\n", "&nl;" },
        { "\r", "&cr;" },
        { "\"&>$^`", "&quot;&amp;&gt;&dollar;&circ;&grave;" },
        { "\xD0", "&#xd0;" },
        { "\x8E", "&eacute;" },
        { "\xE9", "&Egrave;" },
        { "\xCA\xCB", "&#xca;&#xcb;" },
        { "\xC0", "&iquest;" },
        { "\xFF", "&nbsp;" },
        { "\x80", "&Auml;" },
        { "a\tb'!", "a\tb'!" },
        { "ab<cd\xE9" "ef\xD0", "ab&lt;cd&Egrave;ef&#xd0;" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(escaped(c.in), c.out) << c.in;
}

TEST(FXmlParser, EveryByteSurvivesEscapingAndDecoding)
{
    // Starts at 1 because a zero byte ends the string and cannot be part of it.
    for (int b = 1; b < 256; ++b) {
        char in[2] = { char(b), 0 };
        std::string e = escaped(in);
        std::vector<char> text(e.begin(), e.end());
        // decodeEntities works in place on terminated text, so it gets a writable copy with a zero
        // added.
        text.push_back(0);
        FXmlParser::decodeEntities(text.data());
        EXPECT_EQ(std::string(text.data()), std::string(in)) << b;
    }
}

// Comments nest here: the --> after b closes only the inner one. When delivered, the text loses
// the inner markers, CR LF becomes a single CR, and an empty comment produces no event.
TEST(FXmlParser, CommentsAreSkippedOrDelivered)
{
    EXPECT_EQ(parseText("<!-- a <!-- b --> c --><x/>").log, "S(x /)");
    Parsed p = parseText("<!-- a <!-- b --> c\r\nd --><!----><x/>", FXmlParser::kDeliverComments);
    EXPECT_TRUE(p.ok);
    EXPECT_EQ(p.log, "M[ a  b  c\rd ]S(x /)");
}

TEST(FXmlParser, LongCommentsComeInPieces)
{
    std::string body(5000, 'c');
    Parsed p = parseText("<!--" + body + "-->", FXmlParser::kDeliverComments);
    EXPECT_TRUE(p.ok);
    // A full piece has 4094 characters, which leaves 906 for the last, so a handler must join
    // pieces until the last flag is set.
    EXPECT_EQ(p.log, "M[" + body.substr(0, 4094) + "+M[" + body.substr(4094) + "]");
}

// The wrong end tag is there only to make the parser report its line. Six line breaks come before
// it, four of them in or right after the skipped sections. The quoted > in the entity must not end
// the declaration, nor the extra bracket the CDATA section.
TEST(FXmlParser, SkippedSectionsCountLines)
{
    Parsed p = parseText("<!DOCTYPE r [\n<!ENTITY x \">\">\n]>\n<![CDATA[\n]]]>\n<r>\n</s>");
    EXPECT_FALSE(p.ok);
    EXPECT_EQ(p.line, "Line 7");
}

// By default the blanks in front of character data are dropped and those behind it are kept, so "
// x " arrives as "x ".
TEST(FXmlParser, KeepBlanksMakesBlanksCharacterData)
{
    EXPECT_EQ(parseText("<a> x </a>").log, "S(a)C[x ]C0E(a)");
    EXPECT_EQ(parseText("<a> x </a>", FXmlParser::kKeepBlanks).log, "S(a)C[ x ]C0E(a)");
    // Blanks inside tags still separate attributes.
    EXPECT_EQ(parseText("<a b=\"1\" c=\"2\"/>", FXmlParser::kKeepBlanks).log, "S(a b=1 c=2 /)");
}

// The unclosed b would give error 3 if it were read, so success shows that parsing ended at the
// root's end tag.
TEST(FXmlParser, StopAfterRoot)
{
    Parsed p = parseText("<a></a><b>", FXmlParser::kStopAfterRoot);
    EXPECT_TRUE(p.ok);
    EXPECT_EQ(p.log, "S(a)E(a)");
}

TEST(FXmlParser, NestedParseReadsTheElementContent)
{
    FMemoryStream* s = streamOf("<r><n><c/></n><d/></r>");
    Recorder r(s);
    r.nested = "n";
    EXPECT_TRUE(r.parse(nullptr));
    EXPECT_TRUE(r.nestedResult);
    // The end of n stands inside the braces, and the outer parse carries on with d and the end of
    // r.
    EXPECT_EQ(r.log, "S(r)S(n){S(c /)E(n)}S(d /)E(r)");
    s->decRef();
}

// The log has neither text nor end events. The n is missing as well, since it lies in the
// character data that t begins.
TEST(FXmlParser, ParseStartElementsReportsOnlyStarts)
{
    FMemoryStream* s = streamOf("<r>t<n/></r>");
    Recorder r(s);
    EXPECT_TRUE(r.parseStartElements(nullptr));
    EXPECT_EQ(r.log, "S(r)");
    s->decRef();
}

TEST(FXmlParser, ReadingBackAcrossTheBufferBoundaryMatchesUnbuffered)
{
    // The closing tag and the child markup straddle the 2048-byte buffer.
    for (size_t pad : { 2030u, 2036u, 2040u, 2043u, 2045u, 2046u, 2047u }) {
        // The pads move the child and the end tag over offset 2048: with 2030 the child starts at
        // 2038 and the end tag at 2048, with 2040 the child itself starts at 2048. The trailing z
        // shows that the parser is still in step afterwards.
        std::string text = "<abcdef>" + std::string(pad, 'x') + "<abcdeg/>y</abcdef><z a=\"1\"/>";
        Parsed buffered = parseText(text);
        // The unbuffered parse has no boundary to cross and so serves as the reference.
        Parsed single = parseText(text, 0, false);
        EXPECT_TRUE(buffered.ok) << pad;
        EXPECT_EQ(buffered.log, single.log) << pad;
        EXPECT_NE(buffered.log.find("<abcdeg/>y]C0E(abcdef)S(z a=1 /)"), std::string::npos) << pad;
    }
}

// One run of text may take several calls, here 4096 and 904 characters. The call with length 0
// tells the handler that the run is complete.
TEST(FXmlParser, LongCharacterDataComesInPieces)
{
    std::string text = "<a>" + std::string(5000, 'x') + "</a>";
    Parsed p = parseText(text);
    EXPECT_TRUE(p.ok);
    EXPECT_EQ(p.log, "S(a)C[" + std::string(4096, 'x') + "]C[" + std::string(904, 'x') + "]C0E(a)");
}

TEST(FXmlParser, PositionIsThatOfTheNextUnreadByte)
{
    FMemoryStream* s = streamOf("<a/><b/>");
    Recorder r(s);
    r.setOptions(FXmlParser::kStopAfterRoot);
    // The root is self-closing, so nothing stops: the whole input is read.
    EXPECT_TRUE(r.parse(nullptr));
    EXPECT_EQ(r.getPosition(), 8);
    s->decRef();
}

TEST(FXmlParser, NormalizeText)
{
    struct Case
    {
        int32_t options;
        const char* in;
        const char* out;
    };
    // With options 0 leading blanks go, and a group of line breaks with the blanks after it
    // shrinks to one newline. With 1 the break turns into a space. With 2 entities are decoded,
    // and names that are unknown or too long are left as they stand.
    const Case cases[] = {
        { 0, "  a\r\n   b\n\nc", "a\nb\nc" },
        { 1, "a\r\n\tb", "a b" },
        { 2, "x&lt;y&#x41;&unknown;&toolongentityname;", "x<yA&unknown;&toolongentityname;" },
        { 0, "&lt;", "&lt;" },
    };
    for (const Case& c : cases) {
        char out[64] = {};
        FXmlTextRecord record;
        record.options = c.options;
        record.output = out;
        int32_t n = FXmlParser::normalizeText(record, c.in, int32_t(strlen(c.in)));
        // The returned count gives the length of the result, so the comparison does not depend on
        // a terminator.
        EXPECT_EQ(std::string(out, size_t(n)), c.out) << c.in;
    }
}

namespace {

struct PlugHandler : IXmlParserHandler
{
    std::string log;
    bool onStartElement(IXmlParser2*, const char* name, int32_t count, const char* const* names,
                        const char* const* values, bool, void*) override
    {
        log += std::string("<") + name + ":" + std::to_string(count);
        // The arrays run in parallel and have an entry 0 only if count is above zero; the log
        // needs no more than the first pair.
        if (count > 0)
            log += std::string(" ") + names[0] + "=" + values[0];
        return true;
    }
    bool onEndElement(IXmlParser2*, const char* name, void*) override
    {
        log += std::string("/") + name;
        return true;
    }
    void onCharacters(IXmlParser2*, const char* data, int32_t length, void*) override
    {
        log += "[" + std::string(data, size_t(length)) + "]";
    }
};

// Numbers the attributes so that their names differ: 2 gives <t a0="v" a1="v"/>.
std::string tagWith(int n)
{
    std::string t = "<t";
    for (int i = 0; i < n; ++i)
        t += " a" + std::to_string(i) + "=\"v\"";
    return t + "/>";
}

} // namespace

TEST(FPlugXmlParser, ForwardsToTheHandlerAndLimitsAttributes)
{
    PlugHandler handler;
    FMemoryStream* s = streamOf("<r k=\"v\">t</r>");
    auto* p = new FPlugXmlParser;
    EXPECT_EQ(p->parse(nullptr), 5);
    // The handler stays set although this call is rejected for its missing stream. The valid call
    // that follows is therefore turned down, and the test has to go on with a new parser.
    EXPECT_EQ(p->setup(nullptr, &handler), kInvalidArgument);
    EXPECT_EQ(p->setup(static_cast<CmObject*>(s), &handler), kResultFalse); // a handler is already set
    p->release();

    p = new FPlugXmlParser;
    EXPECT_EQ(p->setup(static_cast<CmObject*>(s), &handler), kResultOk);
    EXPECT_EQ(p->parse(nullptr), kResultOk);
    // The empty brackets are the zero-length call that ends the character data.
    EXPECT_EQ(handler.log, "<r:1 k=v[t][]/r");
    const char* current = nullptr;
    EXPECT_EQ(p->getCurrentElement(current), kResultOk);
    // After the parse no element is open, and the name is then an empty string, not null.
    EXPECT_STREQ(current, "");
    p->release();
    s->decRef();

    // 50 attributes are the most that reach the handler; the 51st makes the parser refuse the tag,
    // which shows as error 2.
    for (int n : { 50, 51 }) {
        PlugHandler h;
        FMemoryStream* t = streamOf(tagWith(n));
        auto* q = new FPlugXmlParser;
        q->setup(static_cast<CmObject*>(t), &h);
        EXPECT_EQ(q->parse(nullptr), n == 50 ? kResultOk : kResultFalse) << n;
        EXPECT_EQ(q->getError(), n == 50 ? 0 : 2) << n;
        q->release();
        t->decRef();
    }
}

TEST(FPlugXmlParser, InterfaceQueries)
{
    auto* p = new FPlugXmlParser;
    void* obj = nullptr;
    EXPECT_EQ(p->queryInterface(IXmlParser::iid, &obj), kResultOk);
    EXPECT_EQ(obj, static_cast<IXmlParser2*>(p));
    // Gives back the reference that the successful query added; the release at the end drops the
    // one from new.
    p->release();
    EXPECT_EQ(p->queryInterface(FUID(1, 2, 3, 4), &obj), kNoInterface);
    // The pointer still held the earlier result, so this shows that a failed query clears it.
    EXPECT_EQ(obj, nullptr);
    p->release();
}

TEST(FPlugXmlParser, HostClassesMakeParsers)
{
    // Must come before createInstance, which can only make classes that have been registered.
    runStartupRegistrations();
    for (const FUID& id : { IXmlParser::iid, IXmlParser2::iid }) {
        FUnknown* made = FHostClasses::createInstance(id);
        ASSERT_NE(made, nullptr);
        void* obj = nullptr;
        EXPECT_EQ(made->queryInterface(IXmlParser2::iid, &obj), kResultOk);
        EXPECT_EQ(obj, static_cast<void*>(made));
        // The void pointer was filled with an IXmlParser2, so it is cast back to exactly that
        // type. The query and the creation each gave a reference, hence two releases.
        static_cast<IXmlParser2*>(obj)->release();
        made->release();
    }
}
