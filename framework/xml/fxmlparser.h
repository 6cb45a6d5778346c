#pragma once
#include "framework/base/cmobject.h"
#include "framework/base/fstring.h"

#include <cstdint>

class CmArray;
class CmBuffer;
class CmStack;
class FStream;

// One attribute of a start tag: its name and its entity-decoded value.
class FXmlAttribute : public CmObject
{
public:
    FXmlAttribute(const char* name = nullptr, const char* value = nullptr)
        : name(name)
        , value(value)
    {
    }
    FXmlAttribute(const FXmlAttribute& other) = default;

    const char* getName() const { return name.text(); }
    const char* getValue() const { return value.text(); }

    CM_DECLARE_CLASS(FXmlAttribute, CmObject)

public:
    FString name;
    FString value;
};

// The options word and the output of FXmlParser::normalizeText.
struct FXmlTextRecord
{
    enum : int32_t {
        kLineEndsToSpaces = 1,
        kDecodeEntities = 2,
    };
    int32_t options = 0;
    char* output = nullptr; // at least as long as the input
};

// The event-driven XML reader: splits 8-bit text from a stream into tags,
// attributes, character data and comments, keeps the stack of open elements
// and calls the handlers a subclass overrides. It builds no tree. The stream
// must tell its position and seek backwards. One thread at a time.
class FXmlParser
{
public:
    enum : uint32_t {
        kDeliverComments = 1,
        kKeepBlanks = 8,
        kStopAfterRoot = 16,
    };
    enum : int32_t {
        kNoError = 0,
        kErrorMalformed = 1,
        kErrorUnexpectedTag = 2,
        kErrorUnexpectedEnd = 3,
        kErrorMissingAttributes = 4,
        kErrorUnknownTag = 5,
    };
    static constexpr int32_t kBufferSize = 2048;
    static constexpr int32_t kTokenSize = 4096;
    static constexpr int32_t kMaxAttributeName = 48;  // names this long fail
    static constexpr int32_t kMaxAttributeValue = 2048; // raw values this long fail

    // Takes a reference to the stream (which may be null and set later).
    explicit FXmlParser(FStream* stream, bool buffered = true);
    FXmlParser(const FXmlParser&) = delete;
    FXmlParser& operator=(const FXmlParser&) = delete;
    virtual ~FXmlParser();

    // Runs until the end of the input, an error, or the end tag of the element
    // whose start handler called it (nested parsing). True without error. Input
    // that ends inside a tag or with elements still open is an error.
    bool parse(void* userData);
    // As parse, but only start elements and comments are reported.
    bool parseStartElements(void* userData);

    const char* getErrorText() const;
    // "Line %d", 1-based.
    void getErrorLine(FTypes::String& text) const;
    int32_t getError() const { return error; }
    void setError(int32_t code) { error = code; }
    int32_t getLine() const { return line; }
    uint32_t getOptions() const { return options; }
    void setOptions(uint32_t o) { options = o; }

    FStream* getStream() const { return stream; }
    void setStream(FStream* stream);
    // The stream position of the next unread byte.
    int64_t getPosition() const;
    // The innermost open element, or null.
    const char* getCurrentElement() const;
    int32_t getDepth() const;

    // Decodes the entities of a text in place.
    static bool decodeEntities(char* text);
    // Appends the text with the system's escapes.
    static void appendEscaped(CmBuffer& buffer, const char* text);
    // The character-data routine of the skin reader; answers the output length,
    // never more than the input length.
    static int32_t normalizeText(FXmlTextRecord& record, const char* data, int32_t length);

protected:
    // Handlers. The attribute list (of FXmlAttribute) is valid during the call only.
    virtual bool startElement(const char* name, CmArray* attributes, bool isEmpty, void* userData);
    virtual bool endElement(const char* name, void* userData);
    // Length 0 marks the end of one run of character data.
    virtual void characters(const char* data, int32_t length, void* userData);
    virtual void comment(const char* text, void* userData, int32_t isLast);

    int32_t error = 0;
    int32_t line = 0;
    uint32_t options = 0;

private:
    enum Token {
        kTokenEnd,
        kTokenBlanks,
        kTokenLineEnd,
        kTokenStartTag,
        kTokenEndTag,
        kTokenDeclaration,
        kTokenCommentStart,
        kTokenCDataStart,
        kTokenDoctypeStart,
        kTokenText,
        kTokenEmptyClose,
        kTokenDeclarationClose,
        kTokenTagClose,
        kTokenAttribute,
        kTokenError,
    };

    char getChar();
    char peekChar();
    void ungetChar(char c);
    Token nextToken(int32_t& length, bool insideTag);
    Token readText(int32_t& length, char first);
    bool isStopOfFirstPiece(char c);
    void countLineEnd(char c);
    void readStartTag(const char* name, void* userData);
    void readEndTag(const char* token, void* userData);
    bool readAttribute(const char* token, CmArray& attributes);
    void readTextRun(int32_t firstLength, void* userData);
    void readDeclaration();
    void readComment(bool deliver, void* userData);
    void skipCData();
    void skipDoctype();
    void returnAttributes(CmArray& attributes);

    FStream* stream = nullptr;
    bool handlersOff = false;
    uint32_t readPosition = 0;
    uint32_t bufferCount = 0;
    uint32_t capacity;
    int64_t bufferStart = 0; // stream position of the buffer's first byte
    bool hasLookAhead = false;
    char lookAhead = 0;
    int64_t lookAheadPosition = 0;
    char* buffer;
    char* token;
    CmStack* openElements;
    CmArray* attributePool;
};
