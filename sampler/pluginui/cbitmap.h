#pragma once
#include "framework/base/cmobject.h"
#include "framework/base/upoint.h"
#include "framework/base/urect.h"
#include "framework/gui/views/uinputstate.h"
#include "sampler/pluginui/cdrawcontext.h"

#include <cstdint>

class CDrawContext;
class UBitmap;
class UDrawDevice;
class UPhysicalDrawDevice;
class UView;

// A toolkit bitmap a widget draws; null draws nothing.
class CBitmap : public CmObject
{
    CM_DECLARE_IDENTITY(CBitmap, CmObject)
public:
    // Retains the bitmap.
    explicit CBitmap(UBitmap* bitmap);
    ~CBitmap() override;
    CBitmap(const CBitmap&) = delete;
    CBitmap& operator=(const CBitmap&) = delete;
    CBitmap* clone() const override { return new CBitmap(bitmap); }

    // The skin's bitmap of that name; null when the skin has none.
    static CBitmap* newFromName(const char* name);
    // The skin's bitmap named by the number, else the bundle's numbered image.
    static CBitmap* newFromResource(int32_t number);

    // The part (0, 0, width, height) of the rectangle, moved by the offset,
    // into the rectangle.
    void draw(CDrawContext* context, const URect& rect, const UPoint& offset = UPoint(0, 0));
    UBitmap* getBitmap() const { return bitmap; }

private:
    UBitmap* bitmap;
};
