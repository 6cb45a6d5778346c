/*
 * Declares a reference-counted polygon that components see as IPolygon and UDrawContext recognises
 * by its class, so another object's own IPolygon would not be drawn.
 */
#pragma once
#include "framework/base/cmobject.h"
#include "framework/gui/draw/upolygon.h"
#include "framework/gui/views/uview.h"
#include "sampler/pluginui/ihostview.h"

#include <cstdint>

class UDrawDevice;

// A point list a component fills and hands back for polygon drawing.
class UHostPolygon : public CmObject, public IPolygon
{
    CM_DECLARE_CLASS_ABSTRACT(UHostPolygon, CmObject)
public:
    UHostPolygon() = default;
    UHostPolygon(const UHostPolygon&) = delete;
    UHostPolygon& operator=(const UHostPolygon&) = delete;
    UHostPolygon* clone() const override { return nullptr; }

    int32_t queryInterface(const FUID& iid, void** obj) override;
    int32_t addRef() override { return CmObject::addRef(); }
    int32_t release() override { return CmObject::release(); }

    void addPoint(const ViewPoint* point) override;
    // Empties the list so that one object can be filled again for the next shape.
    void clear() override { polygon.clear(); }

    // The reference points into this object and is valid no longer than the object itself.
    const UPolygon& getPolygon() const { return polygon; }

private:
    UPolygon polygon { 96 }; // 48 points
};
