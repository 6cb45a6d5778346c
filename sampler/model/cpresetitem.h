#pragma once
#include <cstdint>

class CPresetObject;

// One named preset; owns its object.
class CPresetItem
{
public:
    static constexpr int32_t kNameChars = 255;
    enum : int32_t {
        kFactory = 1,   // from the factory file: never written, removed or overwritten
        kProtected = 2, // treated as kFactory by the editor
    };

    CPresetItem(const char* name, CPresetObject* object, int32_t flags);
    CPresetItem(const CPresetItem&) = delete;
    CPresetItem& operator=(const CPresetItem&) = delete;
    ~CPresetItem();

    const char* getName() const { return name; }
    // Cut to 255 bytes, never inside a UTF-8 sequence.
    void setName(const char* text);
    CPresetObject* getObject() const { return object; }
    // Deletes the old object and takes the new one.
    void setObject(CPresetObject* newObject);
    int32_t getFlags() const { return flags; }
    bool isFactory() const { return (flags & kFactory) != 0; }

private:
    char name[kNameChars + 1] = {};
    CPresetObject* object = nullptr;
    int32_t flags = 0;
};
