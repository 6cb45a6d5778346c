#include "sampler/files/xmlsmalltokenizer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Records every event as a line; walks every element's content.
class XmlTokenizerRecorder : public XmlSmallTokenizer
{
public:
    using XmlSmallTokenizer::XmlSmallTokenizer;

    bool onText(const char* text) override
    {
        events.push_back(std::string("text:") + text);
        return true;
    }
    bool onComment(const char* text) override
    {
        events.push_back(std::string("comment:") + text);
        return true;
    }
    bool onProcessingInstruction(const char* text) override
    {
        events.push_back(std::string("pi:") + text);
        return true;
    }
    bool onElement(
        const char* name, bool isEmpty, int32_t count, const char* const* names, const char* const* values) override
    {
        std::string e = std::string(isEmpty ? "empty:" : "element:") + name;
        for (int32_t i = 0; i < count; ++i)
            e += std::string(" ") + names[i] + "=" + values[i];
        events.push_back(e);
        return isEmpty || parseContent(name);
    }

    std::vector<std::string> events;
};

struct XmlTokenizerRun
{
    bool ok;
    std::string error;
    std::vector<std::string> events;
};

XmlTokenizerRun xmlTokenize(const std::string& text)
{
    XmlTokenizerRecorder p(text.data(), int32_t(text.size()));
    bool ok = p.parseContent(nullptr);
    return { ok, p.getError() ? p.getError() : "", p.events };
}

} // namespace

TEST(SmallXmlTokenizer, ElementsAttributesAndText)
{
    XmlTokenizerRun r = xmlTokenize("<?xml version=\"1.0\"?><!-- c --><a x='1' y=\"2\"/><b>  hello <c/></b>");
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.events,
        (std::vector<std::string> {
            "pi:xml version=\"1.0\"", "comment: c ", "empty:a x=1 y=2", "element:b", "text:  hello ", "empty:c" }));
}

TEST(SmallXmlTokenizer, ReferencesAreDecoded)
{
    XmlTokenizerRun r = xmlTokenize("<a v='&#x41;&#65;&lt;&foo;&amp;'>&gt;&apos; & x</a>");
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.events, (std::vector<std::string> { "element:a v=AA<?&", "text:>' & x" }));
}

TEST(SmallXmlTokenizer, FailuresNameTheirCause)
{
    std::string manyAttributes = "<a";
    for (int i = 0; i < 65; ++i)
        manyAttributes += " a" + std::to_string(i) + "='1'";
    manyAttributes += "/>";
    const struct
    {
        std::string text;
        const char* error;
    } cases[] = {
        { "<a>&amp</a>", "Bad token encountered" },
        { "<a>&#;</a>", "Bad token encountered" },
        { manyAttributes, "Too many attribute/value pairs" },
        { "<a></b>", "Non expected end tag" },
        { "</a>", "Non expected end tag" },
        { "<a></a x>", "syntax error at end tag" },
        { "<!DOCTYPE x>", "Non supported '<!' tag" },
        { "<?pi", "Non closed processing instruction ( '<? ... ?>')" },
        { "<!-- open", "Non closed comment" },
        { "<a x>", "Attribute field not valid" },
        { "<a x=1>", "Attribute value invalid" },
        { "<-a/>", "Name is not legal" },
        { "<a>", "Non closed element" },
        { "x ]]> y", "Bad token encountered" },
        { "<" + std::string(5000, 'n') + "/>", "Name too longDONT" },
        { "<?" + std::string(5000, 'p') + "?>", "Too longDONT processing instruction" },
        { "<!--" + std::string(5000, 'c') + "-->", "Too longDONT comment" },
    };
    for (const auto& c : cases) {
        XmlTokenizerRun r = xmlTokenize(c.text);
        EXPECT_FALSE(r.ok) << c.text.substr(0, 40);
        EXPECT_EQ(r.error, c.error) << c.text.substr(0, 40);
    }
}

TEST(SmallXmlTokenizer, AValueCutByTheAreaIsRefused)
{
    XmlTokenizerRun r = xmlTokenize("<a v='" + std::string(4090, 'v') + "'/>");
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, "Attribute value too longDONT");
    XmlTokenizerRun fits = xmlTokenize("<a v='" + std::string(4000, 'v') + "'/>");
    EXPECT_TRUE(fits.ok) << fits.error;
}

TEST(SmallXmlTokenizer, LongTextArrivesInPieces)
{
    std::string text(10000, 't');
    XmlTokenizerRun r = xmlTokenize("<a>" + text + "</a>");
    ASSERT_TRUE(r.ok) << r.error;
    std::string joined;
    for (size_t i = 1; i < r.events.size(); ++i)
        joined += r.events[i].substr(5);
    EXPECT_GT(r.events.size(), 3u);
    EXPECT_EQ(joined, text);
}

TEST(SmallXmlTokenizer, NestingIsBounded)
{
    std::string deep;
    for (int i = 0; i < 1000; ++i)
        deep += "<a>";
    XmlTokenizerRun r = xmlTokenize(deep);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, "Elements nested too deeply");
    std::string fine;
    for (int i = 0; i < 20; ++i)
        fine += "<a>";
    for (int i = 0; i < 20; ++i)
        fine += "</a>";
    EXPECT_TRUE(xmlTokenize(fine).ok);
}

TEST(SmallXmlTokenizer, EmptyInputAndAStoppingHandler)
{
    EXPECT_TRUE(xmlTokenize("").ok);
    EXPECT_TRUE(xmlTokenize("  \n ").ok);
    class Stopper : public XmlTokenizerRecorder
    {
    public:
        using XmlTokenizerRecorder::XmlTokenizerRecorder;
        bool onElement(const char*, bool, int32_t, const char* const*, const char* const*) override { return false; }
    };
    Stopper s("<a/><b/>", 0);
    EXPECT_FALSE(s.parseContent(nullptr));
}
