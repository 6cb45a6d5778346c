#pragma once
#include "framework/base/cmobject.h"
#include "framework/base/fstring.h"

#include <cstdint>

// One typed value of an attribute list or set. The flags word holds the type,
// what the value owns, and two creation bits that no assignment changes.
// One thread at a time.
class FAttributeValue : public CmObject
{
public:
    // How a stored text reads as a number: decimal integers, floats as
    // scanned; 0 for none or no number.
    static int64_t textToInteger(const char* text);
    static double textToFloat(const char* text);

    enum : uint16_t {
        kEmpty = 0,
        kInteger = 0x0001,
        kObject = 0x0002,
        kFloat = 0x0004,
        kText = 0x0008,
        kInterface = 0x0100,
        kPointer = 0x0200,
        kTypeMask = 0x030F,

        // Ownership: objects and interfaces shared (a reference held), texts by
        // reference to the caller's characters.
        kShared = 0x0010,
        kByReference = 0x0010,
        // Objects only: the value took over the caller's reference.
        kOwned = 0x0020,

        // Creation bits: skipped when stored, left out when cloned.
        kTransient = 0x0040,
        kNotCopied = 0x0080,
        kCreationMask = 0x00C0,
    };

    // creation 1, 2, 3 give the bits 0x40, 0x80, 0xC0.
    explicit FAttributeValue(int32_t creation = 0);
    FAttributeValue(const FAttributeValue& other);
    FAttributeValue& operator=(const FAttributeValue&) = delete;
    ~FAttributeValue() override;

    uint16_t getFlags() const { return flags; }
    uint16_t getType() const { return flags & kTypeMask; }
    bool isTransient() const { return flags & kTransient; }
    bool isNotCopied() const { return flags & kNotCopied; }

    void setInt64(int64_t v);
    void setFloat(double v);
    void setText(const char* text, bool byReference);
    // bits: 0 plain, kShared or kOwned.
    void setObject(CmObject* object, uint16_t bits);
    void setInterface(FUnknown* unknown, uint16_t bits);
    // An untyped pointer that is never followed (a reference to a caller's string).
    void setPointer(const void* pointer);
    // Releases what the value owns and zeroes it; the flags stay.
    void clear();

    // Integers as they are, texts by decimal conversion; 0 otherwise.
    int64_t getInt64() const;
    // Floats as they are, texts by "%lf"; 0 otherwise.
    double getFloat() const;
    // A text value or the text of a CmString object; null otherwise.
    const char* getText() const;
    const void* getPointer() const;
    // The object of an object value, else null; no reference added.
    CmObject* getObject() const { return getType() == kObject ? value.object : nullptr; }
    FUnknown* getInterface() const { return getType() == kInterface ? value.unknown : nullptr; }
    // The raw integer and float fields, whatever the type.
    int64_t rawInt() const { return value.integer; }
    double rawFloat() const { return value.real; }

    // Archive form: the flags word, then the payload by type.
    bool store(FArchive& archive) const override;
    bool load(FArchive& archive) override;

    CM_DECLARE_CLASS(FAttributeValue, CmObject)

protected:
    void releaseOwned();
    void setType(uint16_t typeAndOwnership) { flags = uint16_t((flags & kCreationMask) | typeAndOwnership); }

    union Value {
        int64_t integer;
        double real;
        CmObject* object;
        FUnknown* unknown;
        const char* text;
        const void* pointer;
    } value;
    uint16_t flags;
};

// A value with a name. Equal and ordered by the name, byte by byte.
class FStringIDAttribute : public FAttributeValue
{
public:
    explicit FStringIDAttribute(const char* name = nullptr, int32_t creation = 0);
    FStringIDAttribute(const FStringIDAttribute& other) = default;

    const FString& getName() const { return name; }
    void setName(const char* text) { name.assign(text); }

    bool isEqual(const CmObject* other) const override;
    int32_t compare(const CmObject* other) const override;
    uint32_t hash(uint32_t size) const override;

    // The name as a length-prefixed text, then the value.
    bool store(FArchive& archive) const override;
    bool load(FArchive& archive) override;

    CM_DECLARE_CLASS(FStringIDAttribute, FAttributeValue)

    FString name;
};

// A value keyed by a 32-bit number; ordered by the key taken as unsigned.
class FIntIDAttribute : public FAttributeValue
{
public:
    explicit FIntIDAttribute(int32_t key = 0, int32_t creation = 0);
    FIntIDAttribute(const FIntIDAttribute& other) = default;

    int32_t getKey() const { return key; }

    bool isEqual(const CmObject* other) const override;
    int32_t compare(const CmObject* other) const override;
    uint32_t hash(uint32_t size) const override;

    // The key as int32, then the value.
    bool store(FArchive& archive) const override;
    bool load(FArchive& archive) override;

    CM_DECLARE_CLASS(FIntIDAttribute, FAttributeValue)

    int32_t key;
};
