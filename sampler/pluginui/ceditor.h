#pragma once
#include "framework/gui/views/uview.h"
#include "sampler/pluginui/ccontrol.h"
#include "sampler/pluginui/cdrawcontext.h"
#include "sampler/pluginui/cview.h"

#include <cstdint>
#include <vector>

class CControl;
class CFrame;
class IController;
class VstSampler;

// What a widget's tracking loop tells while the pointer moves.
class CTrackCallback
{
public:
    virtual void track(CDrawContext* context) = 0;

protected:
    ~CTrackCallback() = default;
};

// A widget of the sampler that is also a listener: what its controls report
// goes on to the forward listener. It is a control too, so that the editor's
// view makers hand it out like their other widgets.
class CEditor : public CControl, public CControlListener
{
public:
    CEditor(const URect& size, int32_t unused, VstSampler* sampler, CControlListener* forwardListener);
    void valueChanged(CControl* control) override;
    // The tracking loop of a subclass that scrolls while the pointer is held
    // at its edges, telling the callback as it goes; 0 here.
    virtual int32_t trackMouse(CTrackCallback* callback, CDrawContext* context, const UPoint& where);
    VstSampler* getSampler() const { return sampler; }

protected:
    CControlListener* forwardListener;
    VstSampler* sampler;
    void* user = nullptr;
};
