#pragma once
#include "framework/gui/description/uscriptobjectsshared.h"
#include "framework/gui/draw/uskinbitmap.h"

#include <map>
#include <string>

// "skin": the skin's bitmaps as Bitmap objects, the same object for a name
// until the skin changes.
class USSkin : public FScriptObject, public ISkinDependent
{
    US_DECLARE_SCRIPT_CLASS(USSkin)
    USSkin() = default;
    // An unregistered copy with an empty list.
    USSkin(const USSkin& other);
    ~USSkin() override;
    int32_t invokeMethod(uint8_t id, void* arguments) override;
    // The skin changed: the objects handed out before stay with their holders.
    void skinChanged() override;

private:
    std::map<std::string, FScriptObject*> bitmaps;
};
