#pragma once
#include "framework/base/cmilinkedlist.h"
#include "framework/base/urect.h"

#include <cstdint>

class FFileType;
class FPath;
class UBitmap;
class UDrawDevice;

// One icon entry: a key (a file type or a name as a text, owned) and two icon
// slots, each holding one reference or none.
class UIconEntry : public CmILink
{
    CM_DECLARE_CLASS_UNREGISTERED(UIconEntry, CmILink)
public:
    UIconEntry() = default;
    // The key and the icon are taken over as they are.
    UIconEntry(CmObject* key, UBitmap* icon, int16_t index);
    UIconEntry(const UIconEntry& other);
    ~UIconEntry() override;

    UBitmap* getIcon(int16_t index) const;
    // Takes over the caller's reference when the icon differs from the slot's.
    void setIcon(int16_t index, UBitmap* icon);
    CmObject* getKey() const { return key; }

private:
    CmObject* key = nullptr;
    UBitmap* icons[2] = { nullptr, nullptr };
};
