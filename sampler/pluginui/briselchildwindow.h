#pragma once
#include "framework/core/fcontroller.h"
#include "framework/gui/views/uchildwindow.h"
#include "sampler/engine/ivseditor.h"
#include "sampler/pluginui/vstplugineditor.h"

#include <cstdint>

class UValue;
class UView;
class VstSamplerClipboard;
class VstSamplerEditor;

// The toolkit window the sampler's editor opens inside the host's window.
// While the editor suspends its updates a redraw only defers the update.
class BriselChildWindow : public UChildWindow
{
public:
    BriselChildWindow(uint64_t hostWindow, const FTypes::Rect& frame, VstSamplerEditor* editor, uint32_t style,
                      const char* title);

    void redrawWindow(bool flag) override;
    VstSamplerEditor* getEditor() const { return editor; }

private:
    VstSamplerEditor* editor;
};
