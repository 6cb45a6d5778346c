#pragma once
#include "framework/base/cmobject.h"
#include "framework/gui/values/uvaluecontainer.h"
#include "sampler/editor/controllers/vseditorcontroller.h"
#include "sampler/editor/controllers/vseditorviews.h"

#include <map>

class VstSample;
class VstSamplerPatch;

// The scroll-and-zoom model of the editor's large views: two scroll values
// ("nX", "nY") and two zoom values ("xZ", "yZ") with their zoom buttons,
// converted to and from an area a view draws. Main thread.
class VsNavigation : public CmObject, public UValueContainer
{
    CM_DECLARE_IDENTITY(VsNavigation, CmObject)
public:
    // Horizontal and vertical position, horizontal and vertical zoom; 0..1.
    struct Area
    {
        double x = 0;
        double y = 0;
        double zoomX = 0;
        double zoomY = 0;
    };
    enum : int32_t {
        kTagScrollX = 100,
        kTagScrollY,
        kTagZoomX,
        kTagZoomY,
        kTagZoomInX,
        kTagZoomOutX,
        kTagZoomInY,
        kTagZoomOutY,
    };

    explicit VsNavigation(CmObject* listener = nullptr);
    VsNavigation(const VsNavigation&) = delete;
    VsNavigation& operator=(const VsNavigation&) = delete;
    VsNavigation* clone() const override { return nullptr; }

    void attach() override { incRef(); }
    void detach() override { decRef(); }
    CmObject* getObject() override { return this; }

    void setHorizontalFraction(double visible);
    void setVerticalFraction(double visible);
    void setScrollRange(int32_t range);
    int32_t getScrollRange() const { return scrollRange; }
    Area getArea();
    void setArea(const Area& area, bool tell);
    int32_t getHorizontalZoomLevel();
    int32_t getVerticalZoomLevel();
    void update(CmObject* sender, int32_t message) override;

    double scaleX = 1.0;
    double scaleY = 1.0;
    double offsetX = 0.0;
    double offsetY = 0.0;
    double zoomStepX = 0.5;
    double zoomStepY = 0.5;
    CmObject* listener;

private:
    void setFraction(int32_t tag, double visible);

    int32_t scrollRange = 500;
};
