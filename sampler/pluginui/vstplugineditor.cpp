/*
 * Connects the host's view calls to the toolkit's editor shell: the size is copied into the host's
 * structure, and open and close pair the application handlers with the window. It also holds the
 * process-wide file system pointer.
 */
#include "sampler/pluginui/vstplugineditor.h"

#include "framework/gui/app/ueventhandler.h"
#include "framework/gui/views/uchildwindow.h"

#include <algorithm>

namespace {
FVstFileSystem* vstPluginFileSystem = nullptr;
} // namespace

VSTPluginEditor::VSTPluginEditor(CPlugIn* instrument)
    : PluginGUIEditor(instrument)
{
}

int32_t VSTPluginEditor::getRect(Rect** rect)
{
    URect r;
    getEditorRect(r);
    // The host's structure has 16-bit fields, so the editor's edges must lie within -32768 to
    // 32767.
    hostRect.top = int16_t(r.top);
    hostRect.left = int16_t(r.left);
    hostRect.bottom = int16_t(r.bottom);
    hostRect.right = int16_t(r.right);
    if (rect)
        *rect = &hostRect;
    return 1;
}

int32_t VSTPluginEditor::open(void* window)
{
    if (gEventHandler)
        gEventHandler->installApplicationHandlers();
    PluginGUIEditor::open(window);
    // The base learns the host window first; the result then tells whether the shell really
    // opened.
    return openEditor(window) ? 1 : 0;
}

void VSTPluginEditor::close()
{
    if (gEventHandler)
        gEventHandler->removeApplicationHandlers();
    PluginGUIEditor::close();
    closeEditor();
}

bool VSTPluginEditor::embedContent(int32_t x, int32_t y)
{
    // Only a child window can be moved inside the host's view; without one the call reports false.
    auto* child = cmCast<UChildWindow>(getEditorWindow());
    if (!child)
        return false;
    child->setPosition(FTypes::Point(x, y));
    return true;
}

void VSTPluginEditor::setEditorSize(const URect& rect)
{
    if (auto* child = cmCast<UChildWindow>(getEditorWindow()))
        child->setSize(FTypes::Point(rect.getWidth(), rect.getHeight()));
}

void setFileSystem(FVstFileSystem* fileSystem) { vstPluginFileSystem = fileSystem; }

FVstFileSystem* getFileSystem() { return vstPluginFileSystem; }
