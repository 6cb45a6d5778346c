/*
 * Keeps a scroll position and a zoom for two axes as values, and converts them to and from an Area
 * of 0..1 fractions. Edits of these values reach update(), which tells the listener first and the
 * object's own dependents second. Zoom buttons take a different path there: they move the zoom
 * value by one step and let that value do the reporting. Scroll values are integers, so visible
 * fractions are multiplied by scrollRange, which sets their resolution.
 */
#include "sampler/editor/controllers/vsnavigation.h"

#include "framework/gui/description/fviewnode.h"
#include "framework/gui/values/ufloatvalue.h"
#include "framework/gui/views/uscrollvalue.h"
#include "sampler/editor/controllers/briseleditor.h"
#include "sampler/editor/controllers/vskeyzonescontroller.h"
#include "sampler/engine/vstsampler.h"
#include "sampler/files/platformutils.h"

#include <algorithm>
#include <cstring>

VsNavigation::VsNavigation(CmObject* listener)
    : listener(listener)
{
    addValue(new UScrollValue, this, kTagScrollX, "nX");
    addValue(new UScrollValue, this, kTagScrollY, "nY");
    addValue(new UFloatDefValue(0.0f, 100.0f, 50.0f), this, kTagZoomX, "xZ");
    addValue(new UFloatDefValue(0.0f, 100.0f, 100.0f), this, kTagZoomY, "yZ");
    addBoolValue(this, kTagZoomInX, "zoomInX");
    addBoolValue(this, kTagZoomOutX, "zoomOutX");
    addBoolValue(this, kTagZoomInY, "zoomInY");
    addBoolValue(this, kTagZoomOutY, "zoomOutY");
    setFraction(kTagScrollX, 0.5);
    setFraction(kTagScrollY, 0.5);
    setNormalizedOf(kTagZoomX, 0.5f);
    setNormalizedOf(kTagZoomY, 1.0f);
}

// With the range at 500, a visible part of 0.5 gives a maximum of 250, a view size of 250, a line
// step of 25 and a page step of 125. The lower bound of 1 keeps the steps from truncating to zero
// when very little is visible.
void VsNavigation::setFraction(int32_t tag, double visible)
{
    auto* scroll = static_cast<UScrollValue*>(findValueByTag(tag));
    if (!scroll)
        return;
    scroll->setMax(int32_t((1.0 - visible) * scrollRange));
    scroll->setViewSize(int32_t(visible * scrollRange));
    scroll->setLineStep(std::max(1, int32_t(visible * 0.1 * scrollRange)));
    scroll->setPageStep(std::max(1, int32_t(visible * 0.5 * scrollRange)));
}

void VsNavigation::setHorizontalFraction(double visible) { setFraction(kTagScrollX, visible); }

void VsNavigation::setVerticalFraction(double visible) { setFraction(kTagScrollY, visible); }

void VsNavigation::setScrollRange(int32_t range)
{
    if (range == scrollRange || range <= 0)
        return;
    auto* x = static_cast<UScrollValue*>(findValueByTag(kTagScrollX));
    auto* y = static_cast<UScrollValue*>(findValueByTag(kTagScrollY));
    // The fractions must be taken with the old range before it is replaced: a view size of 250 in
    // 500 is 0.5, which becomes 500 in a range of 1000.
    const double fx = double(x->getViewSize()) / scrollRange;
    const double fy = double(y->getViewSize()) / scrollRange;
    scrollRange = range;
    setHorizontalFraction(fx);
    setVerticalFraction(fy);
}

VsNavigation::Area VsNavigation::getArea()
{
    Area a;
    a.x = std::clamp(double(getNormalizedOf(kTagScrollX)) * scaleX + offsetX, 0.0, 1.0);
    a.y = std::clamp(double(getNormalizedOf(kTagScrollY)) * scaleY + offsetY, 0.0, 1.0);
    a.zoomX = getNormalizedOf(kTagZoomX);
    a.zoomY = getNormalizedOf(kTagZoomY);
    return a;
}

// The inverse of getArea(). A zero scale can't be inverted, so that axis keeps its scroll
// position. The tell flag controls just the listener; dependents get kChanged either way.
void VsNavigation::setArea(const Area& area, bool tell)
{
    if (scaleX != 0)
        setNormalizedOf(kTagScrollX, float((area.x - offsetX) / scaleX));
    if (scaleY != 0)
        setNormalizedOf(kTagScrollY, float((area.y - offsetY) / scaleY));
    setNormalizedOf(kTagZoomX, float(area.zoomX));
    setNormalizedOf(kTagZoomY, float(area.zoomY));
    if (tell && listener)
        listener->update(this, kChanged);
    changed(kChanged);
}

// Adding 0.5 rounds to the nearest step: a zoom of 1.0 with a step of 0.5 gives 2.5, hence level
// 2.
int32_t VsNavigation::getHorizontalZoomLevel() { return int32_t(getNormalizedOf(kTagZoomX) / zoomStepX + 0.5); }

int32_t VsNavigation::getVerticalZoomLevel() { return int32_t(getNormalizedOf(kTagZoomY) / zoomStepY + 0.5); }

void VsNavigation::update(CmObject* sender, int32_t message)
{
    (void)message;
    if (!sender || !sender->isKindOf("UValue"))
        return;
    auto* value = static_cast<UValue*>(sender);
    const int32_t tag = value->getTag();
    if (tag >= kTagScrollX && tag <= kTagZoomY) {
        if (listener)
            listener->update(this, kChanged);
        changed(kChanged);
        return;
    }
    // A button value that returns to 0 is ignored, so one press makes one step.
    if (tag < kTagZoomInX || tag > kTagZoomOutY || value->getValue() == 0)
        return;
    const bool horizontal = tag == kTagZoomInX || tag == kTagZoomOutX;
    const bool in = tag == kTagZoomInX || tag == kTagZoomInY;
    UValue* zoom = findValueByTag(horizontal ? kTagZoomX : kTagZoomY);
    const double step = horizontal ? zoomStepX : zoomStepY;
    const double next = std::clamp(double(zoom->getNormalized()) + (in ? step : -step), 0.0, 1.0);
    zoom->setNormalized(float(next));
    zoom->notifyTarget();
}
