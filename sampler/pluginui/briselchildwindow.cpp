/*
 * Puts the editor's suspended state in front of the toolkit window's redraw: while updates are
 * suspended a request is only marked as deferred, otherwise, or when there is no editor, the base
 * class redraws.
 */
#include "sampler/pluginui/briselchildwindow.h"

#include "framework/files/fnpath.h"
#include "sampler/engine/vstsampler.h"
#include "sampler/model/vstsamplerclipboard.h"
#include "sampler/pluginshell/pluginmodule.h"
#include "sampler/pluginui/vstsamplereditor.h"

#include <memory>

BriselChildWindow::BriselChildWindow(uint64_t hostWindow, const FTypes::Rect& frame, VstSamplerEditor* editor,
                                     uint32_t style, const char* title)
    : UChildWindow(hostWindow, frame, style, title)
    , editor(editor)
{
}

void BriselChildWindow::redrawWindow(bool flag)
{
    if (editor && editor->updatesSuspended()) {
        setUpdateDeferred(true);
        return;
    }
    UChildWindow::redrawWindow(flag);
}
