/*
 * Connects a host's view to the instrument's editor object: CreateUI gets the editor pointer from
 * the edited unit through a property, opens the editor and starts the idle timer, and the
 * destructor stops the timer and closes the editor.
 */
#include "sampler/engine/cauview.h"

#include "platform/aukit/musicdevice.h"
#include "sampler/engine/cplugin.h"
#include "sampler/engine/pluginmodule.h"

CAUView::CAUView(platform::aukit::ComponentInstance* instance)
    : ViewComponent(instance)
{
}

CAUView::~CAUView()
{
    // The flag pairs the stop with a start made by this view.
    if (idleTimerStarted && pluginModuleHooks().stopIdleTimer)
        pluginModuleHooks().stopIdleTimer();
    if (editor)
        editor->close();
}

platform::aukit::Status CAUView::CreateUI(float x, float y)
{
    platform::aukit::MusicDevice* unit = GetEditUnit();
    if (!unit)
        return platform::aukit::kNoConnection;
    PluginGUIEditor* found = nullptr;
    uint32_t size = 0;
    bool writable = false;
    // The size must equal a pointer's before GetProperty writes through &found; a failure returns
    // before any member has changed.
    if (unit->GetPropertyInfo(CPlugIn::kPropertyEditor, platform::aukit::kScopeGlobal, 0, size, writable)
            != platform::aukit::kNoErr
        || size != sizeof found
        || unit->GetProperty(CPlugIn::kPropertyEditor, platform::aukit::kScopeGlobal, 0, &found)
            != platform::aukit::kNoErr
        || !found)
        return platform::aukit::kNoConnection;
    editor = found;
    xOffset = x;
    yOffset = y;
    PluginGUIEditor::Rect* rect = nullptr;
    editor->getRect(&rect);
    // Sizing the pane and embedding the editor's root control belong to the
    // toolkit's Carbon-style view, which joins with the editor.
    editor->open(nullptr);
    // Without a start hook the flag stays false; a repeated call doesn't start the timer twice.
    if (!idleTimerStarted && pluginModuleHooks().startIdleTimer) {
        pluginModuleHooks().startIdleTimer();
        idleTimerStarted = true;
    }
    editor->setHostView(this);
    return platform::aukit::kNoErr;
}
