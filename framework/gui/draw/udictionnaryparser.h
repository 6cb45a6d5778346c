#pragma once
#include <cstdint>
#include <string>

class CmBuffer;
class UTranslator;

// Reads a dictionary text ("translation.xml") in one pass and hands its
// languages and translations to a translator; with no translator it only
// validates. Made on the stack for one text, which it does not own; one
// thread at a time.
//
// The text: any number of "LanguageTable" and "StringTable" elements without
// a root. "LanguageTable" holds `<language key="de">Deutsch</language>`;
// "StringTable" holds `<String Key="Cancel"><de>Abbrechen</de></String>`,
// one element per language code. Texts other than "jp" ones come in Windows
// code page 1252 and are stored in the framework's Mac Roman.
class DictionnaryParser
{
public:
    // Bytes of a tag's name and attributes (each with its zero), or of one
    // text run, at one element level.
    static constexpr int32_t kWorkingAreaSize = 32000;
    static constexpr int32_t kMaxAttributes = 8;
    // Deeper nesting fails, so no text can run the reader's stack down.
    static constexpr int32_t kMaxDepth = 64;

    // A null text or a length below 1 is an empty text, which is valid.
    DictionnaryParser(UTranslator* target, const char* text, int32_t length, bool addLanguages);
    virtual ~DictionnaryParser() = default;
    DictionnaryParser(const DictionnaryParser&) = delete;
    DictionnaryParser& operator=(const DictionnaryParser&) = delete;

    // True when the whole text was read. What was stored before a failure stays.
    bool parse();

    // After a failure: the message, two line feeds, the lines up to the
    // failure, "  <====== HERE ======  ", the text after it (up to 200
    // characters) and a zero, written from the start of the buffer.
    void describeError(CmBuffer& report) const;

    // The failure's message (null when it has none or nothing failed) and place.
    const char* getError() const { return error; }
    const char* getFailurePosition() const { return position; }

    // A byte of Windows code page 1252 in Mac Roman, with a stand-in for
    // what Mac Roman lacks.
    static uint8_t toMacRoman(uint8_t byte);

protected:
    // Steps one character; past the end (or at a zero byte) the current
    // character is 0.
    virtual void advance();

private:
    struct Tag;

    // One element level; expectedName null at the top.
    bool parseContent(const char* expectedName, int32_t depth);
    bool readTag(Tag& tag);
    bool readName(std::string& name, int32_t& room);
    bool readAttributeValue(std::string& value, int32_t& room);
    bool readText(std::string& text);
    bool skipPast(const char* closing, const char* tooLong, const char* notClosed);
    bool handleElement(const Tag& tag);
    bool handleText(const std::string& text);

    void skipWhitespace();
    void moveTo(const char* p);
    bool fail(const char* message);

    UTranslator* target;
    const char* begin;
    const char* end;
    const char* position;
    const char* error = nullptr;
    int32_t current = 0;
    bool inStringTable = false;
    bool inLanguageTable = false;
    const char* languageCode = nullptr;
    const char* stringKey = nullptr;
    bool keepWhitespace = false;
    bool addLanguages;
};
