#pragma once
#include "framework/base/cmobject.h"
#include "framework/core/ftypesstring.h"

#include <cstdint>

class FStream;

// The plain record through which component code passes a file type.
struct FFileTypeRecord
{
    uint32_t macType;
    char extension[8]; // DosType, at most 7 characters, zero-terminated
    char name[64];     // Name, at most 63 characters, zero-terminated
};

// A kind of file, told by several independent identifications; two types are
// the same kind when any identification that both have agrees. Extensions and
// MIME types are held in lower case. Registration happens at start-up on one
// thread; lookups afterwards only read the lists.
class FFileType : public CmObject
{
public:
    // Recognises a file by its first bytes: a registered type, or null.
    using Detector = FFileType* (*)(const uint8_t* buffer, int32_t count);

    FFileType();
    // Every text may be null. The Mac type is four characters, the first most
    // significant; null gives 0.
    FFileType(const char* name, const char* macType, const char* dosType = nullptr, const char* unixType = nullptr,
              const char* mimeType = nullptr, const char* mimeType2 = nullptr);
    explicit FFileType(uint32_t macType);
    FFileType(const FFileType& other);
    FFileType& operator=(const FFileType& other)
    {
        assign(other);
        return *this;
    }

    uint32_t getMacType() const { return MacType; }
    void setMacType(uint32_t code) { MacType = code; }
    const char* getExtension() const { return DosType.text(); }
    void setExtension(const char* text);
    const char* getUnixType() const { return UnixType.text(); }
    void setUnixType(const char* text);
    const char* getMimeType() const { return mimeType.text(); }
    const char* getMimeType2() const { return mimeType2.text(); }
    void setMimeTypes(const char* type, const char* type2);
    const char* getName() const { return Name.text(); }
    void setName(const char* text) { Name = text ? text : ""; }

    void clear();
    void assign(const FFileType& other);
    bool isValid() const;
    bool matches(const FFileType& other) const;

    void toRecord(FFileTypeRecord& record) const;
    void fromRecord(const FFileTypeRecord& record);

    bool isEqual(const CmObject* other) const override;
    bool load(FArchive& archive) override;
    bool store(FArchive& archive) const override;
    bool storeAttributes(FAttributes& list) const override;
    bool loadAttributes(FAttributes& list) override;

    static void registerType(FFileType* type);
    static FFileType* findByExtension(const char* extension);
    static void registerDetector(Detector detector);
    // Reads up to 1024 bytes from the stream's position (not rewound).
    static FFileType* detectFromStream(FStream& stream);

    CM_DECLARE_CLASS(FFileType, CmObject)

private:
    uint32_t MacType = 0;
    FTypes::String DosType;
    FTypes::String UnixType;
    FTypes::String mimeType;
    FTypes::String mimeType2;
    FTypes::String Name;
};

