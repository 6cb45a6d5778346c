#pragma once
#include "framework/base/cmtarray.h"
#include "sampler/pluginbase/cplugin.h"
#include "sampler/pluginui/pluginfileselector.h"
#include "sampler/pluginui/uplugineditor.h"
#include "sampler/pluginui/vstpluginapplication.h"

#include <cstdint>
#include <vector>

class FFileType;
class FNPath;
class FPath;
class FVstFileSystem;
class VstSampler;

// The editor object of one instrument: the face the host's view talks to
// (size, open in the host's window, close, idle) over the toolkit's editor
// shell. The instrument owns it; the editor owns its window. Main thread.
class VSTPluginEditor : public PluginGUIEditor, public UPluginEditor
{
    CM_DECLARE_IDENTITY(VSTPluginEditor, UPluginEditor)
public:
    explicit VSTPluginEditor(CPlugIn* instrument);
    ~VSTPluginEditor() override = default;

    // The editor's rectangle as the host reads it (top, left, bottom,
    // right); the field stays valid for the editor's life.
    int32_t getRect(Rect** rect) override;
    // Installs the toolkit's application handlers, then opens the shell in
    // the window.
    int32_t open(void* window) override;
    // Removes the handlers (which stops the shared idle timer), forgets the
    // host view and closes the shell.
    void close() override;
    void idle() override { idleEditor(); }
    bool embedContent(int32_t x, int32_t y) override;
    bool onWheel(float distance) override { return UPluginEditor::onWheel(distance); }

    // Sizes an open child window to the rectangle's width and height.
    void setEditorSize(const URect& rect);
    CPlugIn* getInstrument() const { return getPlugin(); }

private:
    Rect hostRect;
};

// The process's plug-in file system, set once by the module set-up before
// the first instrument opens.
void setFileSystem(FVstFileSystem* fileSystem);
FVstFileSystem* getFileSystem();
