#pragma once
#include "platform/sys/byteorder.h"
#include <cstdint>
#include <string>
#include <vector>

class VstFileStream;

// One element of a preset being read: its position within the preset (0 for
// the first, where objects reset themselves), its name and its attributes.
class IPresetRestoreCallback
{
public:
    virtual ~IPresetRestoreCallback() = default;
    virtual int32_t getElementIndex() const = 0;
    virtual const char* getElementName() const = 0;
    virtual int32_t getAttributeCount() const = 0;
    virtual const char* getAttributeName(int32_t index) const = 0;
    virtual const char* getAttributeValue(int32_t index) const = 0;
};

// The preset writer: one element from its name and parallel arrays of
// attribute names and value texts.
class IPresetStoreCallback
{
public:
    virtual ~IPresetStoreCallback() = default;
    virtual bool writeElement(const char* name, int32_t count, const char* const* names, const char* const* values) = 0;
};

// A text preset object: read element by element, written whole.
class CPresetObject
{
public:
    virtual ~CPresetObject() = default;
    virtual const char* getTypeName() const = 0;
    virtual bool restore(IPresetRestoreCallback& element) = 0;
    virtual void store(IPresetStoreCallback& writer) const = 0;
};

// The value text of the first attribute of that exact name, or null.
const char* findAttribute(const IPresetRestoreCallback& element, const char* name);
// min when missing or not a number, else the number limited to min..max.
int32_t intAttribute(const IPresetRestoreCallback& element, const char* name, int32_t min, int32_t max);
// True with the value when present and a finite number.
bool doubleAttribute(const IPresetRestoreCallback& element, const char* name, double& value);
bool elementIs(const IPresetRestoreCallback& element, const char* name);

// Collects the attributes of one element for a preset writer.
class PresetElementBuilder
{
public:
    void add(const char* name, const char* value);
    void addInt(const char* name, int32_t value);
    // "%f": six decimals.
    void addDouble(const char* name, double value);
    bool write(IPresetStoreCallback& writer, const char* element) const;

private:
    std::vector<const char*> names;
    std::vector<std::string> values;
};

// Copies at most capacity - 1 characters and terminates.
void vsCopyText(char* target, int32_t capacity, const char* text);

// A stored text that ends at a NUL, line feed or carriage return: keeps at
// most maxChars characters (buffer holds maxChars + 1) and consumes the ending
// byte also after a text of exactly maxChars characters.
void vsReadText(VstFileStream& stream, char* buffer, int32_t maxChars);

// A four-character chunk tag as an int32, written big-endian as its letters.
constexpr int32_t vsTag(const char (&t)[5])
{
    return int32_t(platform::sys::fourCharCode(t));
}

// Bytes left to read in the stream (0 when unknown or past the end).
int64_t vsBytesLeft(VstFileStream& stream);
