/*
 * Checks how dictionary text is parsed and how a translator then answers lookups in the current
 * language. Tests about mistakes hand the text straight to a parser through failureOf, which
 * stores nothing in the fixture's translator; tests about content go through parse() and then
 * query that translator. The current language is global state, so a test sets it before parsing
 * and the fixture resets it afterwards. The last tests need no fixture: they cover the interface
 * answers, the key hash and the string pool.
 */
#include "framework/base/cmbuffer.h"
#include "framework/core/ulanguage.h"
#include "framework/gui/draw/udictionnaryparser.h"
#include "framework/gui/draw/utranslator.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// A translator of its own. Its current language is the system's, which the
// tests fix through the language support before parsing.
class Dictionary : public ::testing::Test
{
protected:
    // The language choice outlives a test body, so without this reset the next test would start in
    // the language this one left behind.
    void TearDown() override { LanguageSupport::reset(); }

    // The length travels with the pointer, so the parser gets the exact size instead of measuring
    // up to a zero byte.
    bool parse(const std::string& text, bool addLanguages = true)
    {
        return translator.parseText(text.data(), int32_t(text.size()), addLanguages);
    }

    // The message and report of a failing text; "" message when it has none.
    std::string failureOf(const std::string& text, std::string* report = nullptr)
    {
        // The parser is driven directly because parse() gives back just a bool, while the message
        // and the report have to be read from the parser itself.
        DictionnaryParser parser(nullptr, text.data(), int32_t(text.size()), false);
        // A failure may come without a message, so success needs a marker of its own: "(valid)"
        // means parsed, "" means failed silently, and other text is the parser's message.
        if (parser.parse())
            return "(valid)";
        if (report) {
            // The report is built after parse() has failed, since it describes the place where
            // parsing stopped. A caller that passes no report pointer skips this step.
            CmBuffer buffer;
            parser.describeError(buffer);
            *report = reinterpret_cast<const char*>(buffer.getData());
        }
        // The error pointer is null for a silent failure. Building a std::string from null is
        // undefined, hence the "" in its place.
        return parser.getError() ? parser.getError() : "";
    }

    // Built together with the fixture, before the test body runs. A setLanguage call in the body
    // must therefore reach an existing translator, which the "de" check in
    // TextsAreMacRomanExceptJapanese confirms.
    UTranslator translator;
};

// Puts the body at the level where String elements are legal, so that a case fails for its own
// mistake and not for a missing table.
std::string inStrings(const std::string& body)
{
    return "<StringTable>" + body + "</StringTable>";
}

// Each row holds one mistake and the message it must give. The same kind of text can give
// different messages depending on the enclosing element: raw text alone, inside LanguageTable,
// inside StringTable and inside a String each have their own.
TEST_F(Dictionary, EachMistakeHasItsMessage)
{
    // A name or value exactly as long as the working area is already refused, so these sizes sit
    // on the edge of the limit instead of far beyond it.
    const std::string longName(DictionnaryParser::kWorkingAreaSize, 'a');
    const std::string longValue(DictionnaryParser::kWorkingAreaSize, 'v');
    struct
    {
        // Held as std::string because several rows are assembled at run time; a plain pointer into
        // such a temporary would dangle once the array is initialised.
        std::string text;
        const char* message;
    } cases[] = {
        { "<-x/>", "Name is not legal" },
        { "<" + longName + "/>", "Name too long" },
        { "<StringTable><String Key=Cancel/></StringTable>", "Attribute value invalid (or too long)" },
        { "<a k=\"" + longValue + "\"/>", "Attribute value invalid (or too long)" },
        { "<a a=\"\" b=\"\" c=\"\" d=\"\" e=\"\" f=\"\" g=\"\" h=\"\" i=\"\"/>", "Too many attribute/value pairs" },
        { "<a key \"x\"/>", "Attribute field not valid" },
        { "<?xml " + std::string(40000, ' ') + "?>", "Too long processing instruction" },
        { "<?xml version=\"1.0\"", "Non closed processing instruction ( '<? ... ?>')" },
        { "<!--" + std::string(40000, '-') + "x-->", "Too long comment" },
        { "<!-- no end", "Non closed comment" },
        { "<!DOCTYPE x>", "Non supported '<!' tag" },
        { "<StringTable></LanguageTable>", "Non expected end tag" },
        { "</StringTable>", "Non expected end tag" },
        { "<StringTable></StringTable x>", "syntax error at end tag" },
        { "text", "The context is not valid for raw text yet!" },
        { "<LanguageTable>Deutsch</LanguageTable>", "The language code is not set! Can't read a language name yet!" },
        { "<StringTable>Cancel</StringTable>", "The key is not set!" },
        { inStrings("<String Key=\"Cancel\">Abbrechen</String>"), "The language is not set!" },
        { "<StringTable x=\"1\"></StringTable>", "This tag doesn't support attributes (or unknown tag)!" },
        { "<Strings></Strings>", "This tag is not supported in that context!" },
        { "<LanguageTable><String Key=\"a\"/></LanguageTable>", "This tag is not supported in that context!" },
        { "<LanguageTable><language/></LanguageTable>", "The language tag requires a single key/value pair!" },
        { "<LanguageTable><language Key=\"de\"/></LanguageTable>", "This tag doesnt support this attribute name!" },
        { inStrings("<String Key=\"a\"><String Key=\"b\"/></String>"), "The string key is already set!" },
        { inStrings("<String/>"), "The string tag requires a single 'key' attribute with value!" },
        { inStrings("<String key=\"a\"/>"), "The string tag doesn't support this attribute name!" },
        { inStrings("<de>Abbrechen</de>"), "You must set the string key first!" },
        { inStrings("<String Key=\"a\"><de x=\"1\">b</de></String>"), "Attribute/value pairs are not supported in that context!" },
        { inStrings("<String Key=\"a\"><de><fr>b</fr></de></String>"), "You haven't finished the previous translation!" },
        // The end of the text inside an element, and an overlong text, say nothing.
        { "<StringTable>", "" },
        { "<StringTable><String Key=\"a\"><de>" + std::string(40000, 'x') + "</de></String></StringTable>", "" },
    };
    // Some texts are tens of thousands of characters long, so a failure prints the first 80,
    // enough to recognise the row.
    for (const auto& c : cases)
        EXPECT_EQ(failureOf(c.text), c.message) << c.text.substr(0, 80);
}

TEST_F(Dictionary, WhatIsAcceptedAroundTheTables)
{
    using namespace std::string_literals;
    // The elements are std::string with the s suffix on the last one, so its size counts the zero
    // byte and the seven characters behind it. A plain literal converted to std::string would end
    // at the zero and never show the parser what follows.
    const std::string valid[] = {
        "",
        "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\r\n<!-- nothing in here -->\n",
        "<StringTable>  \n\t </StringTable>",
        "<StringTable/><LanguageTable/>",
        "<StringTable><!-- a -- comment --><String Key = \"a\" ><?pi?><de>b</de  ></String></StringTable>",
        "<StringTable></StringTable>\0garbage"s, // a zero byte ends the text
    };
    for (const std::string& text : valid)
        EXPECT_EQ(failureOf(text), "(valid)") << text;
}

TEST_F(Dictionary, AnOnlyDeclarationAndCommentStoresNothing)
{
    // Index 1 selects "de", as the next test asserts.
    LanguageSupport::setLanguage(1);
    EXPECT_TRUE(parse("<?xml version=\"1.0\"?>\n<!-- empty -->\n"));
    EXPECT_EQ(translator.getLanguageCount(), 0);
    // Kept in a variable because the check below compares addresses, not characters: a text
    // without a translation comes back as the very pointer that was passed in.
    const char* text = "Cancel";
    EXPECT_EQ(translator.translate(text), text);
}

TEST_F(Dictionary, TextsAreMacRomanExceptJapanese)
{
    LanguageSupport::setLanguage(1);
    ASSERT_STREQ(translator.getLanguageCode(), "de");
    // Byte by byte: 0x82 becomes 0xE2, 0xE4 becomes 0x8A, 0x80 becomes a blank and 0xA4 becomes
    // 0xDB. Lookups therefore return converted bytes, not the ones in the source text.
    EXPECT_TRUE(parse(inStrings("<String Key=\"q\"><de>\x82\xE4\x80\xA4</de></String>")));
    EXPECT_STREQ(translator.translate("q"), "\xE2\x8A \xDB");

    LanguageSupport::setLanguage(3);
    UTranslator japanese;
    ASSERT_STREQ(japanese.getLanguageCode(), "jp");
    // Japanese bytes must pass through unchanged, and escapes are left alone as well. A
    // double-byte character may have 0x5C, the backslash, as its second byte, so treating that
    // byte as the start of an escape would damage the text. The backslash and n in the middle stay
    // two characters for the same reason.
    std::string text = inStrings("<String Key=\"q\"><jp>\x82\xA0\\n\x82\x5C</jp></String>");
    ASSERT_TRUE(japanese.parseText(text.data(), int32_t(text.size()), false));
    EXPECT_STREQ(japanese.translate("q"), "\x82\xA0\\n\x82\x5C");
}

TEST_F(Dictionary, EscapesAndWhitespace)
{
    LanguageSupport::setLanguage(1);
    EXPECT_TRUE(parse(inStrings("<String Key=\"a\\\"b\\n\"><de> x\\ty\\<z\\\\ \\q </de></String>\n"
                                "<String Key=\"lines\">\n  <de>\n</de>\n</String>")));
    EXPECT_STREQ(translator.translate("a\"b\n"), " x\ty<z\\ \\q ");
    // The line breaks and blanks between the tags are skipped, but the single line break inside
    // the de element is the translation itself.
    EXPECT_STREQ(translator.translate("lines"), "\n");
}

TEST_F(Dictionary, EqualsSignMeansTheKeyInTheCurrentLanguageOnly)
{
    LanguageSupport::setLanguage(1);
    EXPECT_TRUE(parse(inStrings("<String Key=\"OK\"><de>=</de><us>=</us></String>"
                                "<String Key=\"Same\"><us>Same</us></String>")));
    EXPECT_STREQ(translator.translate("OK"), "OK");
    // translate() would also return "OK" if nothing had been stored, so the reverse lookup is what
    // shows that the entry exists with its key as its text.
    EXPECT_STREQ(translator.findKey("OK"), "OK");

    // Without the German entry the English list answers "=" for OK, and an
    // entry whose English text is its key is not kept.
    UTranslator other;
    // The same text is parsed twice below, first with German current and then with English, so the
    // differing answers come from the language alone.
    std::string text = inStrings("<String Key=\"OK\"><us>=</us></String><String Key=\"Same\"><us>Same</us></String>");
    ASSERT_TRUE(other.parseText(text.data(), int32_t(text.size()), false));
    EXPECT_STREQ(other.translate("OK"), "=");
    other.applyLanguage(); // German is not listed: no table, so findKey reads the English list
    EXPECT_STREQ(other.findKey("="), "OK");
    EXPECT_EQ(other.findKey("Same"), nullptr);

    // With "us" current the same entry is a translation of its own.
    LanguageSupport::setLanguage(0);
    UTranslator english;
    ASSERT_TRUE(english.parseText(text.data(), int32_t(text.size()), false));
    EXPECT_STREQ(english.findKey("Same"), "Same");
    // The entry that answered "=" while German was current now yields its key, because the sign is
    // resolved for the current language.
    EXPECT_STREQ(english.translate("OK"), "OK");
}

TEST_F(Dictionary, LanguagesAreUniqueOnTheirFirstTwoCharacters)
{
    // "de-CH" comes first and takes the place for "de", so the later plain "de" entry is dropped
    // and French lands at index 1. The French name is split into two literals because the letter a
    // after \xE7 would be read as another hex digit.
    EXPECT_TRUE(parse("<LanguageTable><language key=\"de-CH\">Schweizerdeutsch</language>"
                      "<language key=\"de\">Deutsch</language><language key=\"fr\">Fran\xE7" "ais</language>"
                      "</LanguageTable>"));
    ASSERT_EQ(translator.getLanguageCount(), 2);
    EXPECT_STREQ(translator.getLanguageCodeAt(0), "de-CH");
    // Language names go through the same byte conversion as texts: 0xE7 is stored as 0x8D.
    EXPECT_STREQ(translator.getLanguageName(1), "Fran\x8D" "ais");
    // An index equal to the count is the first one out of range and gives null.
    EXPECT_EQ(translator.getLanguageName(2), nullptr);

    // Without the add-languages flag the list stays as it is.
    EXPECT_TRUE(parse("<LanguageTable><language key=\"it\">Italiano</language></LanguageTable>", false));
    EXPECT_EQ(translator.getLanguageCount(), 2);
}

TEST_F(Dictionary, EntriesBeforeAFailureStay)
{
    LanguageSupport::setLanguage(1);
    // The misspelled end tag stops the parse inside the second entry. "Save" is kept all the same,
    // because its translation was complete when its de element closed, while "Open" is never
    // reached and so answers with its own key.
    EXPECT_FALSE(parse(inStrings("<String Key=\"Cancel\"><de>Abbrechen</de></String>"
                                 "<String Key=\"Save\"><de>Sichern</de></Strin>"
                                 "<String Key=\"Open\"><de>\xD6" "ffnen</de></String>")));
    EXPECT_STREQ(translator.translate("Cancel"), "Abbrechen");
    EXPECT_STREQ(translator.translate("Save"), "Sichern");
    EXPECT_STREQ(translator.translate("Open"), "Open");
}

TEST_F(Dictionary, DeepNestingFailsInsteadOfRunningTheStackDown)
{
    // The text nests 100000 elements and closes none of them. Parsing must come back with a silent
    // failure instead of using stack for each level.
    std::string deep = "<LanguageTable>";
    for (int i = 0; i < 100000; ++i)
        deep += "<language key=\"de\">";
    EXPECT_EQ(failureOf(deep), "");
    // Ten language elements inside the table, all closed, must still pass, so the depth limit has
    // to stay above these eleven levels.
    std::string shallow = "<LanguageTable>";
    for (int i = 0; i < 10; ++i)
        shallow += "<language key=\"de\">";
    for (int i = 0; i < 10; ++i)
        shallow += "</language>";
    EXPECT_EQ(failureOf(shallow + "</LanguageTable>"), "(valid)");
}

TEST_F(Dictionary, TheReportShowsTheLinesBeforeTheFailureAndTheTextAfter)
{
    std::string report;
    EXPECT_EQ(failureOf("<StringTable>\n<!-- open", &report), "Non closed comment");
    // The layout is the message, an empty line, the context up to the point of failure, the
    // marker, and then the text that was not consumed, which is empty here.
    EXPECT_EQ(report, "Non closed comment\n\n<StringTable>\n<!-- open  <====== HERE ======  ");

    // Two lines before the failing one; blank lines and CR LF pairs are one line end.
    const std::string text = "<!-- first line is here\r\n\r\nsecond line is here\nthird line is here -->\n"
                             "<StringTable>oops and more text after it</StringTable>";
    EXPECT_EQ(failureOf(text, &report), "The key is not set!");
    const std::string context = "second line is here\nthird line is here -->\n<StringTable>oops and more text after it";
    // Cutting at the marker leaves the message and the context. The comment's first line is
    // missing because the failing line has two lines before it already, the blank line between
    // them not being counted.
    EXPECT_EQ(report.substr(0, report.find("  <====== HERE")), "The key is not set!\n\n" + context);
    // The searched string has two blanks after the equals signs, so it matches behind HERE and not
    // in front of it, where one blank follows. It is 8 characters long, which is what the offset
    // skips.
    EXPECT_EQ(report.substr(report.find("======  ") + 8), "</StringTable>");

    // Short lines: further lines come in until 30 characters are shown.
    std::string shortLines = "a\nb\nc\nd\ne\nf\n<x/>";
    EXPECT_EQ(failureOf(shortLines, &report), "The context is not valid for raw text yet!");
    // The six short lines add up to 12 characters, fewer than 30, so the context reaches back to
    // the start of the text.
    EXPECT_EQ(report, "The context is not valid for raw text yet!\n\na\nb\nc\nd\ne\nf\n  <====== HERE ======  <x/>");

    // At most 200 characters after the failure.
    EXPECT_EQ(failureOf("<StringTable></Strin>" + std::string(300, 'z'), &report), "Non expected end tag");
    EXPECT_EQ(report.size() - report.find("======  ") - 8, 200u);
}

TEST(TranslatorInterface, AnswersItsIdsAndCountsNothing)
{
    UTranslator translator;
    // All three ids must give the same address. The cast matters because the pointer travels
    // through void*, so it has to be that of the ITranslator part and not just of the object.
    for (const FUID& id : { FUnknown::iid, ITranslator::iid, ITranslator::iid2 }) {
        void* face = nullptr;
        EXPECT_EQ(translator.queryInterface(id, &face), kResultOk);
        EXPECT_EQ(face, static_cast<ITranslator*>(&translator));
    }
    // Starts as a non-null pointer so that the check below proves a refused query clears it.
    void* face = &translator;
    EXPECT_EQ(translator.queryInterface(FUID { 1, 2, 3, 4 }, &face), kNoInterface);
    EXPECT_EQ(face, nullptr);
    // Both calls return 1 because nothing is counted. The translator here lives on the stack, so a
    // release() that deleted it would be fatal.
    EXPECT_EQ(translator.addRef(), 1);
    EXPECT_EQ(translator.release(), 1);
    EXPECT_EQ(translator.reserved(), 3);
    // 32 hex digits and the terminating zero.
    char text[33];
    ITranslator::iid.toString(text);
    EXPECT_STREQ(text, "739A30DB226448128FE9297A89EEF4FC");
}

TEST(TranslatorInterface, HashKeyCountsSignedBytesOfAtMostThirtyCharacters)
{
    EXPECT_EQ(UTranslator::hashKey(nullptr, 2048), 0);
    EXPECT_EQ(UTranslator::hashKey("", 2048), 0);
    EXPECT_EQ(UTranslator::hashKey("A", 2048), 65);
    // 65 * 63 + 66 is 4161, and 4161 mod 2048 is 65, so "AB" falls into the same slot as "A".
    // Equal hashes therefore do not mean equal keys.
    EXPECT_EQ(UTranslator::hashKey("AB", 2048), (65 * 63 + 66) % 2048);
    // 0xE9 counts as -23: 4294967273 mod 2048 is 2025.
    EXPECT_EQ(UTranslator::hashKey("\xE9", 2048), 2025);
    const std::string thirty(30, 'k');
    // Characters after the thirtieth do not count, so long keys with a common beginning share a
    // slot.
    EXPECT_EQ(UTranslator::hashKey((thirty + "tail").c_str(), 2048), UTranslator::hashKey(thirty.c_str(), 2048));
}

TEST(TranslatorPool, TextsGoIntoBlocksThatNeverMove)
{
    UTranslator translator;
    const char* first = translator.storeString("one");
    const char* second = translator.storeString("two");
    // "one" takes four bytes with its zero, so the next text follows directly in the same block.
    EXPECT_EQ(second, first + 4);
    // Longer than a whole block, which forces an allocation of its own size. The texts stored
    // earlier must keep their addresses, since callers hold plain pointers into the pool.
    std::string big(UTranslator::kPoolBlockSize + 10, 'b');
    const char* large = translator.storeString(big.c_str());
    EXPECT_STREQ(large, big.c_str());
    const char* after = translator.storeString("three");
    EXPECT_NE(after, large + big.size() + 1); // the large block is full
    EXPECT_STREQ(first, "one");
    EXPECT_STREQ(after, "three");
}

} // namespace
