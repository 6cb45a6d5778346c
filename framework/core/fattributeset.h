#pragma once
#include <cstdint>

class CmObject;
class CmOrderedArray;
class FArchive;
class FString;
class FStringIDAttribute;
class FUnknown;

// Named typed values (64-bit integers, doubles, texts, objects, interfaces,
// references to a caller's string) kept sorted by name, byte by byte and
// case-sensitively; found by bisection. One pointer, null while empty.
// One thread at a time.
class FAttributeSet
{
public:
    // Set flags of the setters: fixed when an attribute is created.
    enum : int32_t {
        kTransient = 1, // not written by store
        kNotCopied = 2, // left out by copy
    };

    // Longest name or message name read back; a longer one is skipped.
    static constexpr int32_t kMaxTextLength = 50000;

    FAttributeSet() = default;
    // Equal to the other except for its not-copied attributes.
    FAttributeSet(const FAttributeSet& other);
    FAttributeSet& operator=(const FAttributeSet& other);
    ~FAttributeSet();

    FStringIDAttribute* find(const char* name) const;
    int32_t indexOf(const char* name) const;
    int32_t getCount() const;
    FStringIDAttribute* at(int32_t position) const;
    bool isEmpty() const { return getCount() == 0; }

    // Every setter answers true.
    bool setInt(const char* name, int64_t value, int32_t setFlags = 0);
    bool setFloat(const char* name, double value, int32_t setFlags = 0);
    // refer 0 copies the text into a CmString; 1 keeps the caller's pointer,
    // which must outlive the attribute.
    bool setString(const char* name, const char* text, int32_t refer = 0, int32_t setFlags = 0);
    // A reference to the caller's string, never stored; always transient.
    bool setStringRef(const char* name, FString* string, int32_t setFlags = 0);
    // mode 1 takes over the caller's reference, 2 adds one, else a plain
    // pointer. A null object removes the attribute.
    bool setObject(const char* name, CmObject* object, int32_t mode, int32_t setFlags = 0);
    // The same for an interface; always transient.
    bool setUnknown(const char* name, FUnknown* unknown, int32_t mode, int32_t setFlags = 0);

    // 0 when missing; integers as they are, texts parsed; a double reads as 0.
    int64_t getInt(const char* name) const;
    // 0 when missing; doubles as they are, texts parsed; an integer reads as 0.
    double getFloat(const char* name) const;
    // The text of a text value or a CmString object; null otherwise.
    const char* getString(const char* name) const;
    FString* getStringRef(const char* name) const;
    // The object, or the CmObject behind an interface; with a class name only
    // when it is of that kind. No reference is added.
    CmObject* getObject(const char* name, const char* className = nullptr) const;

    bool remove(const char* name);
    void removeAll();
    // Makes this set equal to the source except for its not-copied attributes.
    void copy(const FAttributeSet* source);

    // The binary form: a 32-bit count, then each stored attribute's name,
    // flags and value. A text held by pointer cannot be stored (false).
    bool store(FArchive& archive) const;
    // A count of 0 or less leaves the set as it was. Refuses lengths that run
    // past the data and truncated values.
    bool load(FArchive& archive);

    // The text field of the binary form: a 32-bit length that counts the
    // terminating zero (0 for an empty text), then the bytes with the zero.
    static bool writeText(FArchive& archive, const char* text);
    // False for a failed or negative length, a length above kMaxTextLength
    // (whose bytes are skipped) and a short read.
    static bool readText(FArchive& archive, FString& text);

private:
    enum TextRead { kTextRead, kTextTooLong, kTextFailed };
    static TextRead readTextField(FArchive& archive, FString& text);
    FStringIDAttribute* make(const char* name, int32_t setFlags);

    CmOrderedArray* attributes = nullptr;
};
