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

// A container whose widgets' notifications reach its controller as messages
// named by their text, with the widget as "Sender".
class CDelegatingControl : public CView
{
public:
    CDelegatingControl(const URect& size, IController* controller);
    int32_t notify(CView* sender, const char* message) override;
    IController* getController() const { return controller; }

private:
    IController* controller;
};
