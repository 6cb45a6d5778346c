#pragma once
#include "framework/xml/fattributearchive.h"

#include <cstdint>

class CmObject;
class FArchive;
class FAttributes;
class FObjectIdTable;
class FXmlIdMap;
class FXmlInstance;
class FString;

// The binary form of an attribute tree: length-prefixed records in the stream's
// byte order. Every count and length read is checked against what the stream
// still holds, and any short read fails the read.
class FBinArchive : public FAttributeArchiveBase
{
public:
    // The reader's limits; the writer refuses what the reader would refuse.
    static constexpr int32_t kMaxTextLength = 10000;
    static constexpr int32_t kMaxNameLength = 50000;
    // Deeper nesting fails the read rather than the stack.
    static constexpr int32_t kMaxDepth = 256;

    // The object archive, when given, reads objects that older files stored as
    // archived objects; it is not owned.
    FBinArchive(FStream* stream, bool writing, FArchive* objectArchive = nullptr);
    ~FBinArchive() override = default;

    // One member list with a fresh id table.
    bool write(FAttributes& list);
    bool writeMembers(FAttributes& list, FObjectIdTable& table);
    // A definition: class name, id and members; enters the object in the table.
    bool writeObject(CmObject* object, FObjectIdTable& table);

    // One member list, then resolves the references; false when some id has no
    // definition (the members read stay in the list).
    bool read(FAttributes& list);
    bool readMembers(FAttributes& list, FXmlIdMap& map);
    // A definition; null when it cannot be read.
    FXmlInstance* readObject(FXmlIdMap& map);

private:
    bool writeMembers(FAttributes& list, FObjectIdTable& table, int32_t depth);
    bool writeObject(CmObject* object, FObjectIdTable& table, int32_t depth);
    bool writeItem(CmObject* object, FObjectIdTable& table, int32_t depth);
    bool writeArchiveString(const char* text);
    bool readMembers(FAttributes& list, FXmlIdMap& map, int32_t depth);
    FXmlInstance* readObject(FXmlIdMap& map, int32_t depth);
    bool readMember(FAttributes& list, FXmlIdMap& map, int32_t depth);
    bool readObjectMember(FAttributes& list, const char* name, FXmlIdMap& map, int32_t depth);
    // A length-prefixed text; null for length 0. Over-long names are skipped
    // and read as empty when skipLong is set.
    bool readArchiveString(FString& text, bool& isNull, bool skipLong);
    bool readBytes(void* buffer, int64_t n);
    // Counts of items at least minSize bytes each.
    bool countFits(int32_t count, int64_t minSize);
    int64_t remaining();

    FArchive* objectArchive;
    int64_t end = -1; // the stream's end while reading, -1 when unknown
};
