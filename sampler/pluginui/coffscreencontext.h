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

// A context over a bitmap of its own, transferred into another context in
// one bitmap draw.
class COffscreenContext : public CDrawContext
{
    CM_DECLARE_IDENTITY(COffscreenContext, CDrawContext)
public:
    // The owner is not used; the bitmap starts filled with the background.
    COffscreenContext(UView* owner, int32_t width, int32_t height, const CColor& background = colorBlack);
    ~COffscreenContext() override;

    // The part (0, 0, width, height) of the destination rectangle, moved by
    // the offset, into the rectangle. The device starts afresh afterwards.
    void copyFrom(CDrawContext* destination, const URect& destRect, const UPoint& offset = UPoint(0, 0));
    UBitmap* getBitmap() const { return bitmap; }

private:
    UBitmap* bitmap = nullptr;
};
