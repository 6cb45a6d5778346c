/*
 * Pulls languages and translations out of a small XML-like text by recursive descent and hands
 * them on as they are met. parse starts parseContent, which calls itself for nested elements; the
 * read methods turn characters into tags and text runs, and handleElement and handleText check
 * these against the current context. That context (table, string key, language) sits in members
 * that parseContent saves before an element and puts back after it. The first failure unwinds all
 * levels through false returns and leaves the position where reading stopped, which describeError
 * can show afterwards.
 */
#include "framework/gui/draw/udictionnaryparser.h"

#include "framework/base/cmbuffer.h"
#include "framework/gui/draw/utranslator.h"

#include <cstring>
#include <strings.h>

namespace {

// Windows code page 1252 from 0x80 up, as Mac Roman. What Mac Roman lacks
// gets a look-alike: a space for the euro and the unassigned bytes, "S" for
// S caron, "1" for superscript one and so on.
const uint8_t kCp1252ToMacRoman[128] = {
    0x20, 0x20, 0xE2, 0xC4, 0xE3, 0xC9, 0xA0, 0xE0, 0xF6, 0xE4, 0x53, 0xDC, 0xCE, 0x20, 0x5A, 0x20, // 0x80
    0x20, 0xD4, 0xD5, 0xD2, 0xD3, 0xA5, 0xD0, 0xD1, 0xF7, 0xAA, 0x53, 0xDD, 0xCF, 0x20, 0x5A, 0xD9, // 0x90
    0xCA, 0xC1, 0xA2, 0xA3, 0xDB, 0xB4, 0x7C, 0xA4, 0xAC, 0xA9, 0xBB, 0xC7, 0xC2, 0x2D, 0xA8, 0xF8, // 0xA0
    0xA1, 0xB1, 0x32, 0x33, 0xAB, 0xB5, 0xA6, 0xE1, 0xFC, 0x31, 0xBC, 0xC8, 0x2F, 0x2F, 0x2F, 0xC0, // 0xB0
    0xCB, 0xE7, 0xE5, 0xCC, 0x80, 0x81, 0xAE, 0x82, 0xE9, 0x83, 0xE6, 0xE8, 0xED, 0xEA, 0xEB, 0xEC, // 0xC0
    0x44, 0x84, 0xF1, 0xEE, 0xEF, 0xCD, 0x85, 0x78, 0xAF, 0xF4, 0xF2, 0xF3, 0x86, 0x59, 0x70, 0xA7, // 0xD0
    0x88, 0x87, 0x89, 0x8B, 0x8A, 0x8C, 0xBE, 0x8D, 0x8F, 0x8E, 0x90, 0x91, 0x93, 0x92, 0x94, 0x95, // 0xE0
    0x64, 0x96, 0x98, 0x97, 0x99, 0x9B, 0x9A, 0xD6, 0xBF, 0x9D, 0x9C, 0x9E, 0x9F, 0x79, 0x50, 0xD8, // 0xF0
};

constexpr const char* kHereMarker = "  <====== HERE ======  ";
// The shown context grows by whole lines while it is shorter than the first
// figure and never once it has reached the second.
constexpr int64_t kContextWanted = 30;
constexpr int64_t kContextLimit = 300;
constexpr int64_t kTextAfterFailure = 200;

bool dictionaryIsWhitespace(int32_t c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// The cast turns the negative values that current holds for bytes from 0x80 up back into 128 to
// 255, so accented letters count as name characters. Unlike in XML, a digit may start a name.
bool dictionaryIsNameStart(int32_t c)
{
    uint8_t b = uint8_t(c);
    return c != 0
        && ((b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9') || b == '_' || b == ':'
            || b >= 0x80);
}

bool dictionaryIsNameCharacter(int32_t c)
{
    return dictionaryIsNameStart(c) || c == '-' || c == '.';
}

bool dictionaryIsLineEnd(char c)
{
    return c == '\r' || c == '\n';
}

} // namespace

// One start tag. parseContent keeps it in its stack frame until the element's content has been
// read, because languageCode and stringKey point into its strings. Only the first attributeCount
// entries of the arrays are filled; a name and its value share an index.
struct DictionnaryParser::Tag
{
    std::string name;
    std::string attributeNames[kMaxAttributes];
    std::string attributeValues[kMaxAttributes];
    int32_t attributeCount = 0;
    bool empty = false;
};

// With a null text or a length below 1, end equals begin, so current is 0 from the start and parse
// returns true at once.
DictionnaryParser::DictionnaryParser(UTranslator* target, const char* text, int32_t length, bool addLanguages)
    : target(target)
    , begin(text)
    , end(text && length > 0 ? text + length : text)
    , position(text)
    , addLanguages(addLanguages)
{
    moveTo(begin);
}

uint8_t DictionnaryParser::toMacRoman(uint8_t byte)
{
    return byte < 0x80 ? byte : kCp1252ToMacRoman[byte - 0x80];
}

void DictionnaryParser::advance()
{
    // Stays put once current is 0, so the position never runs beyond end.
    if (current == 0)
        return;
    ++position;
    // Bytes from 0x80 up become negative and never equal an ASCII character; 0 is left for the end
    // or a zero byte.
    current = position < end ? int32_t(static_cast<signed char>(*position)) : 0;
}

void DictionnaryParser::moveTo(const char* p)
{
    position = p;
    current = p && p < end ? int32_t(static_cast<signed char>(*p)) : 0;
}

// Returns false so that callers can pass the result straight on. The position is not moved: for a
// tag refused by handleElement it is just after the closing bracket. With a null message the
// return value alone tells of the failure.
bool DictionnaryParser::fail(const char* message)
{
    error = message;
    return false;
}

void DictionnaryParser::skipWhitespace()
{
    while (dictionaryIsWhitespace(current))
        advance();
}

bool DictionnaryParser::parse()
{
    error = nullptr;
    // A failed run returns without restoring its context, and the two pointers would then refer to
    // tags that are gone, so each run begins with an empty context.
    inStringTable = inLanguageTable = keepWhitespace = false;
    languageCode = stringKey = nullptr;
    moveTo(begin);
    return parseContent(nullptr, 0);
}

// Returns true at the matching end tag or, at the top level, at the end of the text; a text that
// ends inside an element fails without a message. For a translation, depth 0 reads the StringTable
// tag, depth 1 the String tag with its key, depth 2 the language tag, and depth 3 the text and the
// language's end tag.
bool DictionnaryParser::parseContent(const char* expectedName, int32_t depth)
{
    // The rules of handleElement stop a string table at three levels; language elements inside one
    // another are what can reach this limit.
    if (depth > kMaxDepth)
        return fail(nullptr);
    std::string run;
    for (;;) {
        // Whitespace in front of a text belongs to it, so the run is read again from here, while
        // whitespace between tags is dropped. An override of advance therefore sees that
        // whitespace twice.
        const char* before = position;
        if (!keepWhitespace)
            skipWhitespace();
        if (current == 0)
            return expectedName == nullptr;
        if (current != '<') {
            moveTo(before);
            // A comment in the middle of a text splits it into two runs, and handleText is called
            // for each.
            if (!readText(run) || !handleText(run))
                return false;
            continue;
        }
        advance();
        if (current == '?') {
            advance();
            if (!skipPast("?>", "Too long processing instruction", "Non closed processing instruction ( '<? ... ?>')"))
                return false;
            continue;
        }
        if (current == '!') {
            advance();
            // Both dashes are required, so a document type or a CDATA section fails here.
            for (int i = 0; i < 2; ++i) {
                if (current != '-')
                    return fail("Non supported '<!' tag");
                advance();
            }
            if (!skipPast("-->", "Too long comment", "Non closed comment"))
                return false;
            continue;
        }
        if (current == '/') {
            advance();
            std::string name;
            int32_t room = kWorkingAreaSize;
            if (!readName(name, room))
                return false;
            if (!expectedName || name != expectedName)
                return fail("Non expected end tag");
            skipWhitespace();
            if (current != '>')
                return fail("syntax error at end tag");
            advance();
            return true;
        }
        Tag tag;
        if (!readTag(tag))
            return false;
        // Saved before handleElement changes them and restored after the end tag, so a key or code
        // holds for its own element only. The pointers have to go back before tag is destroyed at
        // the end of this loop pass.
        const bool savedStringTable = inStringTable;
        const bool savedLanguageTable = inLanguageTable;
        const char* savedCode = languageCode;
        const char* savedKey = stringKey;
        const bool savedKeep = keepWhitespace;
        if (!handleElement(tag))
            return false;
        // An empty element is checked like the others but yields no text, so no translation is
        // handed over for it.
        if (!tag.empty && !parseContent(tag.name.c_str(), depth + 1))
            return false;
        inStringTable = savedStringTable;
        inLanguageTable = savedLanguageTable;
        languageCode = savedCode;
        stringKey = savedKey;
        keepWhitespace = savedKeep;
    }
}

// Starts behind the opening characters, which therefore cannot serve as part of the closing ones.
// At most 32000 characters may come before the closing.
bool DictionnaryParser::skipPast(const char* closing, const char* tooLong, const char* notClosed)
{
    const size_t n = strlen(closing);
    int32_t skipped = 0;
    while (current != 0) {
        // The size test keeps memcmp from reading past end.
        if (size_t(end - position) >= n && memcmp(position, closing, n) == 0) {
            // Steps through advance instead of jumping, so an override sees each character.
            for (size_t i = 0; i < n; ++i)
                advance();
            return true;
        }
        if (++skipped > kWorkingAreaSize)
            return fail(tooLong);
        advance();
    }
    return fail(notClosed);
}

// room is what the tag still has of its 32000 bytes; its name, attribute names and values share
// it, each with one byte extra. A language tag with the key "de" takes 9 + 4 + 3 = 16 and leaves
// 31984.
bool DictionnaryParser::readName(std::string& name, int32_t& room)
{
    name.clear();
    if (!dictionaryIsNameStart(current))
        return fail("Name is not legal");
    while (dictionaryIsNameCharacter(current)) {
        name.push_back(char(current));
        if (int32_t(name.size()) + 1 > room)
            return fail("Name too long");
        advance();
    }
    room -= int32_t(name.size()) + 1;
    return true;
}

bool DictionnaryParser::readAttributeValue(std::string& value, int32_t& room)
{
    static constexpr const char* kInvalidValue = "Attribute value invalid (or too long)";
    value.clear();
    if (current != '"')
        return fail(kInvalidValue);
    advance();
    while (current != '"') {
        if (current == 0)
            return fail(nullptr);
        char c = char(current);
        // A backslash before any other character stays in the value, and that character is read in
        // the next round. Values are not converted to Mac Roman, so keys and codes keep the bytes
        // of the text.
        if (c == '\\') {
            advance();
            if (current == 'n' || current == 't' || current == '<' || current == '\\' || current == '"') {
                c = current == 'n' ? '\n' : current == 't' ? '\t' : char(current);
                advance();
            }
        } else {
            advance();
        }
        value.push_back(c);
        if (int32_t(value.size()) + 1 > room)
            return fail(kInvalidValue);
    }
    advance();
    room -= int32_t(value.size()) + 1;
    return true;
}

bool DictionnaryParser::readTag(Tag& tag)
{
    int32_t room = kWorkingAreaSize;
    if (!readName(tag.name, room))
        return false;
    for (;;) {
        skipWhitespace();
        if (current == 0)
            return fail(nullptr);
        if (current == '>') {
            advance();
            return true;
        }
        if (current == '/') {
            advance();
            if (current == '>') {
                advance();
                tag.empty = true;
                return true;
            }
            return fail("Name is not legal");
        }
        // Reached only when something other than the tag's end follows, so eight attributes pass
        // and a ninth fails before it could be written past the arrays.
        if (tag.attributeCount == kMaxAttributes)
            return fail("Too many attribute/value pairs");
        if (!readName(tag.attributeNames[tag.attributeCount], room))
            return false;
        skipWhitespace();
        if (current != '=')
            return fail("Attribute field not valid");
        advance();
        skipWhitespace();
        if (!readAttributeValue(tag.attributeValues[tag.attributeCount], room))
            return false;
        ++tag.attributeCount;
    }
}

bool DictionnaryParser::readText(std::string& text)
{
    text.clear();
    // Japanese texts are Shift-JIS, whose second bytes may be a backslash.
    const bool asWritten = languageCode && strcasecmp(languageCode, "jp") == 0;
    while (current != 0 && current != '<') {
        uint8_t c = uint8_t(current);
        advance();
        if (!asWritten) {
            if (c == '\\') {
                // This is the way to get a "<" into a text; character entities have no meaning
                // here and stay as written.
                if (current == 'n' || current == 't' || current == '<' || current == '\\' || current == '"') {
                    c = current == 'n' ? '\n' : current == 't' ? '\t' : uint8_t(current);
                    advance();
                }
            } else {
                c = toMacRoman(c);
            }
        }
        text.push_back(char(c));
        // One byte is reserved for a final zero, so a run holds at most 31999 bytes.
        if (int32_t(text.size()) + 1 > kWorkingAreaSize)
            return fail(nullptr);
    }
    return true;
}

// Checks a start tag against the context and records what it sets. The two table flags are never
// both true, since each is set only while both are false. Case matters: language takes "key",
// String takes "Key".
bool DictionnaryParser::handleElement(const Tag& tag)
{
    const std::string& name = tag.name;
    if (!inLanguageTable && !inStringTable) {
        if (tag.attributeCount)
            return fail("This tag doesn't support attributes (or unknown tag)!");
        if (name == "LanguageTable")
            inLanguageTable = true;
        else if (name == "StringTable")
            inStringTable = true;
        else
            return fail("This tag is not supported in that context!");
        return true;
    }
    if (inLanguageTable) {
        if (name != "language")
            return fail("This tag is not supported in that context!");
        if (tag.attributeCount != 1)
            return fail("The language tag requires a single key/value pair!");
        if (tag.attributeNames[0] != "key")
            return fail("This tag doesnt support this attribute name!");
        languageCode = tag.attributeValues[0].c_str();
        return true;
    }
    if (!stringKey) {
        if (name != "String")
            return fail("You must set the string key first!");
        if (tag.attributeCount != 1)
            return fail("The string tag requires a single 'key' attribute with value!");
        if (tag.attributeNames[0] != "Key")
            return fail("The string tag doesn't support this attribute name!");
        stringKey = tag.attributeValues[0].c_str();
        return true;
    }
    if (name == "String")
        return fail("The string key is already set!");
    // keepWhitespace doubles as the mark of being inside a translation, where no further element
    // may start.
    if (keepWhitespace)
        return fail("You haven't finished the previous translation!");
    if (tag.attributeCount)
        return fail("Attribute/value pairs are not supported in that context!");
    // A code element: its name is the language of the text inside.
    languageCode = name.c_str();
    keepWhitespace = true;
    return true;
}

bool DictionnaryParser::handleText(const std::string& text)
{
    if (inLanguageTable) {
        if (!languageCode)
            return fail("The language code is not set! Can't read a language name yet!");
        if (target && addLanguages)
            target->addLanguage(languageCode, text.c_str());
        return true;
    }
    if (inStringTable) {
        if (!stringKey)
            return fail("The key is not set!");
        if (!keepWhitespace)
            return fail("The language is not set!");
        // The key and code live in tags on the stack and the text in a buffer that the next run
        // overwrites, so these pointers hold only during the call.
        if (target)
            target->addString(stringKey, languageCode, text.c_str());
        return true;
    }
    return fail("The context is not valid for raw text yet!");
}

void DictionnaryParser::describeError(CmBuffer& report) const
{
    report.rewind();
    if (error)
        report.putText(error);
    report.putText("\n\n");
    const char* failure = position < begin ? begin : position > end ? end : position;
    auto startOfLine = [this](const char* p) {
        while (p > begin && !dictionaryIsLineEnd(p[-1]))
            --p;
        return p;
    };
    const char* start = startOfLine(failure);
    int32_t linesBefore = 0;
    // Goes on to at least two earlier lines unless 300 characters are reached or the text begins.
    // A failure 10 characters into its line, after a line of 400, gives 10, then 411, and stops:
    // the last line is added whole even if it passes the limit.
    while (start > begin) {
        const int64_t shown = failure - start;
        if (shown >= kContextLimit || (linesBefore >= 2 && shown >= kContextWanted))
            break;
        const char* p = start;
        // Steps over a whole run of line ends, so blank lines and CR LF pairs count as one break.
        while (p > begin && dictionaryIsLineEnd(p[-1]))
            --p;
        start = startOfLine(p);
        ++linesBefore;
    }
    if (failure > start)
        report.put(start, uint32_t(failure - start));
    report.putText(kHereMarker);
    int64_t after = 0;
    // The bound is tested first, so the byte at end is never read.
    while (failure + after < end && failure[after] && after < kTextAfterFailure)
        ++after;
    if (after)
        report.put(failure, uint32_t(after));
    report.putChar(0);
}
