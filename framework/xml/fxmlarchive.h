#pragma once
#include "framework/xml/fattributearchive.h"
#include "framework/xml/fxmlparser.h"

#include <cstdint>

class CmBuffer;
class CmLinkedList;
class FObjectIdTable;
class FXmlIdMap;
struct FXmlArchiveLine;

// The XML text form of an attribute tree: one root element holding the
// members (or a rootObjects element with named roots), then the definitions of
// deferred objects. Three spaces per level, a lone CR after each line.
class FXmlArchive : public FAttributeArchiveBase
{
public:
    // Objects deeper than this are defined after the members.
    static constexpr int32_t kMaxInlineLevel = 7;

    FXmlArchive(FStream* stream, bool writing);
    // Also empties the writer's pool of spare line buffers.
    ~FXmlArchive() override;

    // Parses the single-root form into the list, then resolves references.
    // False when the document is malformed, has another root element or none.
    bool read(const char* rootName, FAttributes& list);
    // The named-roots form into the archive's two root lists.
    bool readRootObjects(const char* rootName);

    // False, with an incomplete document, when an object refuses to store
    // itself or a text is longer than the reader accepts.
    bool write(const char* rootName, FAttributes& list);
    bool writeRootObjects(const char* rootName);

    bool writeMembers(FAttributes& list, FObjectIdTable& table, CmLinkedList& pending, int32_t level);
    bool writeObject(CmObject* object, FObjectIdTable& table, CmLinkedList& pending, int32_t level,
                     const char* name);

    // The parser's error code and 0-based line of the last read.
    int32_t getReadError() const { return readError; }
    int32_t getReadLine() const { return readLine; }

private:
    bool readDocument(const char* rootName, FAttributes* list);
    bool writeLine(FXmlArchiveLine& line, int32_t level);
    bool writeEmptyLine();
    bool writePending(FObjectIdTable& table, CmLinkedList& pending);
    bool writeListItems(class FAttrList& list, FObjectIdTable& table, CmLinkedList& pending, int32_t level);

    int32_t readError = 0;
    int32_t readLine = 0;
};

// The element handler of the XML archive reader: fills attribute lists, typed
// lists and object records from the elements, one nested parse per element
// with content.
class FXmlArchiveParser : public FXmlParser
{
public:
    // Deeper nesting is refused rather than recursed into.
    static constexpr int32_t kMaxDepth = 256;

    // What a nested parse fills.
    struct Context
    {
        enum : int32_t {
            kObject = 0,
            kMember = 1,
            kBinary = 2,
            kIntList = 3,
            kFloatList = 4,
            kStringList = 5,
            kObjectList = 6,
            kSubList = 7,
            kSubListItem = 8,
            kDocument = 9,
        };
        int32_t kind = kDocument;
        CmObject* target = nullptr;
        const char* rootName = nullptr; // kind kDocument
        int32_t nibbles = 0;
        uint8_t nibble[2] = {};
    };

    FXmlArchiveParser(FStream* stream, FXmlIdMap& map);

    FAttributes* referenceRoots = nullptr;
    FAttributes* contentRoots = nullptr;
    FAttributes* documentList = nullptr;
    bool rootSeen = false;

protected:
    bool startElement(const char* name, CmArray* attributes, bool isEmpty, void* userData) override;
    bool endElement(const char* name, void* userData) override;
    void characters(const char* data, int32_t length, void* userData) override;

private:
    FAttributes* targetList(Context& context) const;
    bool readContent(Context& context, bool isEmpty);

    FXmlIdMap& map;
};
