#pragma once
#include "framework/base/cmobject.h"
#include "framework/base/urect.h"
#include "framework/gui/app/uapplication.h"
#include "framework/gui/draw/ukeycode.h"
#include "framework/gui/views/iwindow.h"
#include "sampler/pluginui/upluginapplication.h"

#include <cstdint>

class UWindow;

// The toolkit side of one plug-in editor: the host's drawing, key, wheel and
// idle calls passed into the view tree of the editor's window. Main thread.
class UPluginEditor : public CmObject
{
    CM_DECLARE_IDENTITY(UPluginEditor, CmObject)
public:
    UPluginEditor() = default;
    // Closes an open editor window.
    ~UPluginEditor() override;
    UPluginEditor(const UPluginEditor&) = delete;
    UPluginEditor& operator=(const UPluginEditor&) = delete;
    UPluginEditor* clone() const override { return nullptr; }

    // Empty here; an editor answers its size.
    virtual void getEditorRect(URect& rect) { rect = URect(); }
    virtual bool isEditorOpen() { return window != nullptr; }
    // The parent is the host window's native id carried in a pointer.
    virtual bool openEditor(void* parent)
    {
        (void)parent;
        return false;
    }
    // Closes the window and forgets it.
    virtual void closeEditor();
    // Reads the windowing layer's waiting events (the host does not serve
    // our connection), then one idle pass of the controller, with the
    // window's updates deferred, once its next idle time is at most 5 ms away.
    virtual void idleEditor();
    virtual bool keyDown(const UKeyCode& key);
    virtual bool keyUp(const UKeyCode& key);
    // "Wheel" with "Distance" to the view under the mouse that wants it, and
    // up its parents until one takes it.
    virtual bool onWheel(float distance);
    virtual bool drawEditor(const URect& area);
    virtual bool mouseDownEditor(const UPoint& where);

    UWindow* getEditorWindow() const { return window; }

    // Loads the skin once per process (the last used one without a path);
    // later calls only answer true.
    static bool loadSkinOnce(const char* skinPath);
    // How many times loadSkinOnce loaded a skin in this process.
    static int32_t getSkinLoadCount();
    // Closes an open editor, reloads the skin description and opens it again
    // in the same parent; whether the reload succeeded.
    bool reloadSkin();

protected:
    // Takes over the caller's reference. Should someone else close the
    // window (the desktop at quit), the editor closes with it.
    void setEditorWindow(UWindow* w);
    // The parent the editor opened in, for a reload.
    void setOpenParent(void* parent) { lastParent = parent; }

private:
    struct WindowWatch : IWindowListener
    {
        UPluginEditor* owner = nullptr;
        void onWindowClosed(IWindow* closing) override;
    };

    UWindow* window = nullptr;
    void* lastParent = nullptr;
    WindowWatch watch;
};

// The native window id a host hands over in the pointer of an open call.
uint64_t pluginParentWindowId(void* parent);
