/*
 * Keeps one rectangle as four edges that scripts reach through property and method ids; width and
 * height are worked out from the edges and not stored.
 */
#pragma once
#include "framework/base/urect.h"
#include "framework/gui/description/uscriptobjectsshared.h"

// Rect (), (width, height) or (left, top, right, bottom).
class USRect : public FScriptObject
{
    US_DECLARE_SCRIPT_CLASS(USRect)
    USRect() = default;
    explicit USRect(const URect& r)
        : rect(r)
    {
    }
    int32_t getProperty(uint8_t id, FVariant& value) override;
    int32_t setProperty(uint8_t id, const FVariant& value) override;
    int32_t invokeMethod(uint8_t id, void* arguments) override;

    URect rect;
};
