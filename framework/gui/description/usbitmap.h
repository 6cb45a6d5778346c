/*
 * Declares the script object that wraps a bitmap and holds one reference to it for its whole life.
 */
#pragma once
#include "framework/gui/description/uscriptobjectsshared.h"

class UBitmap;

// Bitmap (width, height, depth).
class USBitmap : public FScriptObject
{
    US_DECLARE_SCRIPT_CLASS(USBitmap)
    // Takes a reference to the bitmap.
    explicit USBitmap(UBitmap* bitmap = nullptr);
    USBitmap(const USBitmap& other);
    ~USBitmap() override;
    int32_t getProperty(uint8_t id, FVariant& value) override;
    int32_t setProperty(uint8_t, const FVariant&) override { return 1; }
    int32_t invokeMethod(uint8_t id, void* arguments) override;
    // Borrowed: no reference is added, and the pointer is null for a default-made object.
    UBitmap* getBitmap() const { return bitmap; }

private:
    UBitmap* bitmap;
};
