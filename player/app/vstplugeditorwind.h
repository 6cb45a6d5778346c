#pragma once
#include "framework/gui/app/udesktop.h"

class UMenuBar;
class VstPlug;
namespace platform::ui {
struct IconImage;
}

// The window that shows a plug-in's editor: it passes keys, wheel turns and
// idle time to the plug-in and asks before it closes, since closing it quits
// the player.
class VstPlugEditorWind : public UDocWindow
{
public:
    static constexpr const char* kQuitQuestion = "Do you want to quit %s?";
    // A title bar and a minimize box; neither sizable nor maximizable.
    static constexpr uint32_t kStyle = UWindow::kTitle | UWindow::kMinimize | UWindow::kCloseBox;

    VstPlugEditorWind() = default;
    VstPlugEditorWind(const FTypes::Rect& frame, VstPlug* plug, const char* title);
    ~VstPlugEditorWind() override;

    int32_t receiveMessage(FMessage* message) override;
    bool onKeyDown(const UKeyCode& key) override;
    void onIdle(int64_t now) override;
    bool mayClose() override;
    void close() override;
    // The plug-in draws the content in its own view: only the background here.
    bool drawUpdate(const FTypes::Rect& update) override;

    // The plug-in's view took a new size: the window grows or shrinks by the
    // change, its updates deferred meanwhile. The first size is the view's
    // as the window opens.
    void setViewSize(int32_t width, int32_t height);
    void followViewSize(int32_t width, int32_t height);

    // With the program's menu bar the window shows it as a strip at its top
    // and the plug-in draws below it, in a pane of its own: the display
    // window the plug-in gets. Without a bar the pane is the window itself.
    void addMenuStrip(UMenuBar* bar);
    int32_t getStripHeight() const { return stripHeight; }
    // The display's window for the plug-in (0 before it is made).
    uint64_t getEditorPane() const;

    VstPlug* getPlug() const { return plug; }
    // The option of the key request: Shift and Option as they are, the
    // framework's Command and Control swapped into the plug-in's bits.
    static int32_t keyModifiers(uint8_t modifiers);
    // The bundle's icon: the PNG in Resources that the Info file's "Icon"
    // names, at most 256 pixels a side. False when there is none.
    static bool loadBundleIcon(const std::string& contents, platform::ui::IconImage& icon);

    CM_DECLARE_CLASS(VstPlugEditorWind, UDocWindow)

private:
    void placePane();
    void dropPane();

    VstPlug* plug = nullptr;
    int32_t viewWidth = 0;
    int32_t viewHeight = 0;
    int32_t stripHeight = 0;
    uint64_t pane = 0; // the windowing layer's window below the strip
    UView* strip = nullptr;
};
