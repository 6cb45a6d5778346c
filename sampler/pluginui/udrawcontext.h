/*
 * Declares the adapter that lets a hosted object draw on a toolkit device through IDrawContext.
 * UHostView builds one on the stack around a device for a single call into the hosted object,
 * which sets pen, brush and font and then draws.
 */
#pragma once
#include "framework/base/cmobject.h"
#include "sampler/pluginui/ihostview.h"

#include <cstdint>

class UDrawDevice;

// The drawing context a hosted object draws through for one draw call. The
// device is not owned.
class UDrawContext : public CmObject, public IDrawContext
{
    CM_DECLARE_CLASS_ABSTRACT(UDrawContext, CmObject)
public:
    explicit UDrawContext(UDrawDevice* port);
    UDrawContext(const UDrawContext&) = delete;
    UDrawContext& operator=(const UDrawContext&) = delete;
    // There is no copying, by constructor, assignment or clone; callers of clone() must expect
    // null.
    UDrawContext* clone() const override { return nullptr; }

    int32_t queryInterface(const FUID& iid, void** obj) override;
    // Both base classes have these calls. Sending them to CmObject gives the object one count,
    // whichever interface a reference was taken through.
    int32_t addRef() override { return CmObject::addRef(); }
    int32_t release() override { return CmObject::release(); }

    void setPen(uint32_t rgb, int32_t width, float alpha) override;
    void setBrush(uint32_t rgb, float alpha) override;
    void setFont(const char* name, int32_t size, int32_t style, float scale) override;
    void setFontObject(FUnknown* font) override;
    void setTextColor(uint32_t rgb) override;
    void drawLine(const ViewPoint* from, const ViewPoint* to) override;
    void drawRect(const ViewRect* rect, int32_t mode) override;
    void drawEllipse(const ViewRect* rect, int32_t mode) override;
    void drawPolygon(FUnknown* polygon, int32_t mode) override;
    void drawPolyline(FUnknown* polygon) override;
    void drawString(const char* text, const ViewRect* rect, int32_t alignment, int32_t margin) override;
    int32_t getStringWidth(const char* text, int32_t* width) override;
    void drawBitmapAt(FUnknown* bitmap, const ViewPoint* point) override;
    void setClipRect(const ViewRect* rect) override;
    void getClipRect(ViewRect* rect) override;
    void drawBitmap(FUnknown* bitmap, const ViewRect* source, const ViewRect* destination) override;
    void scrollRect(const ViewRect* rect, const ViewPoint* delta) override;
    void drawBitmapAlpha(FUnknown* bitmap, const ViewRect* source, const ViewRect* destination,
                         uint8_t alpha) override;

private:
    // Has to outlive the context and must not be null, since the methods use it without a check.
    UDrawDevice* port;
};
