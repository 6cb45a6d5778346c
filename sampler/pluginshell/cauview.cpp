/*
 * Shows the instrument's editor in a view of the host: CreateUI fetches the editor from the edited
 * unit through a property, opens it in the host window and embeds its content. The view borrows
 * the editor, so its destructor closes it but does not delete it.
 */
#include "sampler/pluginshell/cauview.h"

#include "platform/aukit/musicdevice.h"
#include "sampler/pluginbase/cplugin.h"
#include "sampler/pluginshell/pluginmodule.h"

#include <algorithm>
#include <cstring>

CAUView::CAUView(platform::aukit::ComponentInstance* instance)
    : ViewComponent(instance)
{
}

CAUView::~CAUView()
{
    // Only a timer this view started is stopped, so starts and stops stay paired.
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
    // The size is checked before the value is fetched, because GetProperty writes straight into
    // the pointer. On failure the view's members stay unchanged.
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
    if (rect) {
        // Right and bottom serve as width and height, which takes the rectangle to start at 0, 0.
        paneWidth = rect->right;
        paneHeight = rect->bottom;
    }
    // The host window travels as its native id.
    const uint64_t window = GetHostWindow();
    void* parent = nullptr;
    std::memcpy(&parent, &window, std::min(sizeof parent, sizeof window));
    editor->open(parent);
    // An editor that did not open holds no content; nothing is embedded then.
    embedded = editor->embedContent(int32_t(xOffset), int32_t(yOffset));
    // A repeated CreateUI does not start the timer twice.
    if (!idleTimerStarted && pluginModuleHooks().startIdleTimer) {
        pluginModuleHooks().startIdleTimer();
        idleTimerStarted = true;
    }
    editor->setHostView(this);
    return platform::aukit::kNoErr;
}
