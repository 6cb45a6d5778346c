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

// A widget that is also a listener: what its controls report goes on to the
// forward listener.
class CEditor : public CView, public CControlListener
{
public:
    CEditor(const URect& size, int32_t unused, VstSampler* sampler, CControlListener* forwardListener);
    void valueChanged(CControl* control) override;
    // A drag loop of a subclass; 0 here.
    virtual int32_t trackMouse(CmObject* callback, CDrawContext* context, const UPoint& where);
    VstSampler* getSampler() const { return sampler; }

protected:
    CControlListener* forwardListener;
    VstSampler* sampler;
    void* user = nullptr;
};
