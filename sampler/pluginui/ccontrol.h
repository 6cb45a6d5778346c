#pragma once
#include "framework/gui/views/uview.h"
#include "sampler/pluginui/cdrawcontext.h"
#include "sampler/pluginui/cview.h"

#include <cstdint>
#include <vector>

class CControl;
class CFrame;
class IController;
class VstSampler;

// A widget with a plain float value and range, a tag, a background bitmap
// and a listener that subclasses tell of changes.
class CControl : public CView
{
public:
    CControl(const URect& size, CControlListener* listener = nullptr, int32_t tag = 0, CBitmap* background = nullptr);
    CControl(const CControl& other);
    ~CControl() override;

    // One idle pass of the controller, so the frame redraws while a drag runs.
    virtual void runIdle();
    // Stores the value: no redraw, no notice, no bounds.
    virtual void setValue(float v) { value = v; }
    virtual float getValue() const { return value; }
    // Into minimum..maximum, without a notice.
    virtual void bounceValue();

    void setBackground(CBitmap* bitmap);
    CBitmap* getBackgroundBitmap() const { return background; }
    int32_t getTag() const { return tag; }
    CControlListener* getListener() const { return listener; }
    void setListener(CControlListener* l) { listener = l; }
    float getMin() const { return minimum; }
    float getMax() const { return maximum; }
    void setMin(float v) { minimum = v; }
    void setMax(float v) { maximum = v; }
    float getWheelStep() const { return wheelStep; }
    void setWheelStep(float v) { wheelStep = v; }
    const UPoint& getBackgroundOffset() const { return backgroundOffset; }
    void setBackgroundOffset(const UPoint& p) { backgroundOffset = p; }

protected:
    CControlListener* listener;
    int32_t tag;
    float value = 0.0f;
    float minimum = 0.0f;
    float maximum = 1.0f;
    float wheelStep = 0.1f;
    CBitmap* background;
    UPoint backgroundOffset;
};

// The classes made on this one, for the callers of this header.
#include "sampler/pluginui/ceditor.h"
