#pragma once
#include "framework/files/farchive.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

class FStream;
class URect;
class UPoint;

// The compact object archive: each class is written once by name and later by
// number, shared objects are numbered the same way, objects carry no size. For
// streams written and read in one piece by the same program version; a reader
// cannot skip an object of an unregistered class and stops there (-98).
class FSimpleArchive : public FArchive
{
public:
    FSimpleArchive(FStream* stream, bool writing);
    ~FSimpleArchive() override;

    // True unless objects nest deeper than kMaxNesting: then the error is
    // set, the store fails and every later write fails at once.
    bool writeObject(const CmObject* object, bool shared) override;
    CmObject* readObject(const char* kindName, bool shared) override;
    using FArchive::readObject;
    using FArchive::writeObject;
    bool writeClass(const FClassRegistry::FClassWrapper* c) override;
    const FClassRegistry::FClassWrapper* readClass() override;

    static constexpr int32_t kTagClass = -1;
    static constexpr uint32_t kClassReference = 0x80000000u;

    // A class or object read, by number; element 0 is a placeholder.
    struct FLoaded
    {
        int32_t version = 0;
        const void* item = nullptr; // a class descriptor, or an object the archive holds a reference of
        bool isClass = false;
        bool loading = false; // an object whose load is running is not handed out
    };

private:
    const FClassRegistry::FClassWrapper* readClassPart(int32_t& tag, int32_t& storedVersion);

    int32_t nextNumber = 1;
    std::vector<FLoaded> itemsRead;
    std::unordered_map<const void*, int32_t> written;
};

// Drawing values on a stream: rectangle as left, top, right, bottom and point
// as x, y (signed 32-bit).
bool streamReadRect(FStream& stream, URect& rect);
bool streamWriteRect(FStream& stream, const URect& rect);
bool streamReadPoint(FStream& stream, UPoint& point);
bool streamWritePoint(FStream& stream, const UPoint& point);
