#pragma once
#include <cstdint>

// A small XML tokenizer over a text in memory, without heap allocation: a
// subclass receives elements, text, comments and processing instructions and
// calls parseContent again for the content of an element. Every string handed
// out lives in a 4096-byte area of the current walk (the stack) until the
// handler returns; nesting is bounded by kMaxDepth. The text is not owned or
// changed. One thread at a time.
class XmlSmallTokenizer
{
public:
    static constexpr int32_t kAreaSize = 4096;
    static constexpr int32_t kMaxAttributes = 64;
    static constexpr int32_t kMaxDepth = 64;

    // A length of 0 takes the text's string length.
    XmlSmallTokenizer(const char* text, int32_t length);
    XmlSmallTokenizer(const XmlSmallTokenizer&) = delete;
    XmlSmallTokenizer& operator=(const XmlSmallTokenizer&) = delete;
    virtual ~XmlSmallTokenizer() = default;

    virtual bool onText(const char* text) = 0;
    virtual bool onProcessingInstruction(const char* /*text*/) { return true; }
    virtual bool onComment(const char* /*text*/) { return true; }
    // A start tag; false stops the walk. For a non-empty element the subclass
    // calls parseContent(name) to walk its content.
    virtual bool onElement(
        const char* name, bool isEmpty, int32_t count, const char* const* names, const char* const* values)
        = 0;

    // Walks content up to the end tag endTag, or to the end of the text when
    // endTag is null; true on success.
    bool parseContent(const char* endTag);
    // The text of the first failure, null while none occurred.
    const char* getError() const { return error; }
    // Offset of the cursor in the text (where a failure arose).
    int64_t getOffset() const { return cursor - start; }

protected:
    // Each answers the next free byte of the area, or null on an error.
    virtual char* readCharData(char* area, char* limit);
    virtual char* readAttributeValue(char* area, char* limit);
    virtual int32_t nextChar();

    char* readName(char* area, char* limit);
    char* readReference(char* area);
    void skipBlanks();
    static bool isNameChar(int32_t c);
    bool atEnd() const { return cursor >= end; }
    int32_t peek(int32_t ahead) const;
    bool fail(const char* text);

    const char* start;
    const char* end;
    const char* cursor;
    const char* error = nullptr;
    int32_t current;
    int32_t depth = 0;
};
