#pragma once
#include "framework/gui/draw/uoffscreen.h"
#include "framework/gui/draw/uphysicaldrawdevice.h"
#include "framework/gui/views/iwindow.h"
#include "framework/gui/views/udeferredupdate.h"
#include "framework/gui/views/uview.h"
#include "framework/gui/views/uwindowshape.h"

#include <cstdint>
#include <memory>
#include <vector>

class FMessage;
class IController;
class UBrush;
class UMenuBarBase;
class UScreen;

namespace platform::gfx {
class Canvas;
}
namespace platform::ui {
struct Event;
struct IconImage;
struct Rect;
struct SizeLimits;
}

// The root of a view tree shown on screen: it owns one window of the
// windowing layer, keeps its frame (the content area, global coordinates) in
// step with it, draws its views into the window's surface, and tells its
// controller what happens to it through named messages.
class UWindow : public UView, public IWindow, public IScreenOwner
{
public:
    // Style bits.
    enum : uint32_t {
        kSizable = 0x00000001,
        kMaximize = 0x00000004,
        kMinimize = 0x00000008,
        kCloseBox = 0x00000010,
        kMenu = 0x00000020,
        kTitle = 0x00000040,
        kNoFocusWindow = 0x00000100,
        kNoErase = 0x00000200,
        kSizeGrip = 0x00000800,
        kRememberSize = 0x00001000,
        kRememberPos = 0x00002000,
        kRememberViews = 0x00004000,
        kClientMovable = 0x00008000,
        kNoOffscreen = 0x00010000,
        kThemeBackground = 0x00040000,
        kNonCompositing = 0x00080000,
        kNoFrame = 0x10000000,
        kShowWithParent = 0x20000000,
        kTransparent = 0x40000000,
        // A modal dialog whose fields pass Return on to it, for its default button.
        kReturnToDialog = 0x80000000,
        kWindowStyle = 0xff,
        kPanelStyle = 0xd2,
        kDialogStyle = 0x400f2,
        kSkinStyle = 0x10008200,
    };
    // State bits.
    enum : uint32_t {
        kDrawn = 0x0001,
        kMinimized = 0x0002,
        kMaximized = 0x0004,
        kListsDescendants = 0x0008,
        kUpdatesDeferred = 0x0010,
        kStateApplied = 0x0020,
        kOwnBackground = 0x0040,
        kAlertOption = 0x0080,
        kOpened = 0x0100,
        kClosed = 0x8000,
    };

    UWindow();
    UWindow(const FTypes::Rect& frame, const char* name, uint32_t style);
    // Copies the settings; the copy has no platform window, controller,
    // focus, children, parent or listeners of its own.
    UWindow(const UWindow& other);
    ~UWindow() override;

    // The window that owns a window of the windowing layer, or null.
    static UWindow* findByPlatformWindow(uint64_t id);

    // CmObject and FUnknown: IWindow's id answers the IWindow face.
    int32_t queryInterface(const FUID& iid, void** obj) override;
    int32_t addRef() override { return incRef(); }
    int32_t release() override { return decRef(); }
    int32_t receiveMessage(FMessage* message) override;
    bool storeAttributes(FAttributes& list) const override;
    bool loadAttributes(FAttributes& list) override;

    // UView as a window answers it.
    UWindow* getWindow() const override { return const_cast<UWindow*>(this); }
    bool drawBackground(const FTypes::Rect& update) override;
    bool setHilite(bool state) override;
    bool activate(bool state) override;
    bool invalidRect(const FTypes::Rect& r) override;
    bool validRect(const FTypes::Rect& r) override;
    bool isUpdateDeferred() const override { return state & kUpdatesDeferred; }
    bool isVisible() const override { return flags & kVisible; }
    bool show() override;
    bool hide() override;
    UScheme* getScheme() const override;
    UBrush* getBackground() const override;
    bool onMouseDown(const FTypes::Point& p) override;
    bool onMouseUp(const FTypes::Point& p) override;
    // Tells the window mover whether the window wants the pointer.
    bool onMouseEnter(const FTypes::Point& p) override;
    bool onKeyDown(const UKeyCode& key) override;
    bool onKeyUp(const UKeyCode& key) override;
    void onBlur() override {}
    void setName(const char* text) override;
    bool setFrame(const FTypes::Rect& r, bool redraw) override;
    bool syncNativeFrames() override;
    bool onParentResized(const FTypes::Rect& oldBounds) override;
    void updateFrameFromPlatform() override;
    void resetBounds() override;
    bool isAttached() const override { return platformWindow != 0; }
    // The window's screen, made on demand: outside a draw event it begins
    // drawing on the window's surface (see presentImmediateDrawing).
    UDrawDevice* getDrawDevice(FTypes::Point& offset) override;
    // Screens tell the window when they begin and end.
    void update(CmObject* sender, int32_t message) override;
    void screenBegun(UScreen* screen) override;
    void screenEnded(UScreen* screen) override;
    bool addWindowOffset(FTypes::Point& p) const override;
    using UView::redraw;

    virtual void setModified(bool state);
    uint32_t getStyle() const { return style; }
    // Only the bits change; the platform window keeps what it was made with.
    void setStyleBits(uint32_t bits, bool on) { style = on ? style | bits : style & ~bits; }
    // Draws the whole window now, unless updates are deferred.
    virtual void redrawWindow(bool flag);
    // Asks the controller and the child windows, then closes.
    virtual bool requestClose();
    virtual bool mayClose();
    virtual void close();
    virtual bool activateWindow() override;
    virtual bool deactivateWindow();
    virtual bool setMinimizedState(bool state);
    virtual bool setMaximizedState(bool state);
    virtual void setPosition(const FTypes::Point& p);
    virtual void getPosition(FTypes::Point& p) const;
    virtual void setSize(const FTypes::Point& size);
    virtual void getSize(FTypes::Point& size) const;
    // Left and top the minimum width and height, right and bottom the maximum.
    virtual void setSizeLimits(const FTypes::Rect& limits);
    virtual void getSizeLimits(FTypes::Rect& limits) const;
    virtual void setUserState(const FTypes::Rect& r);
    virtual void getUserState(FTypes::Rect& r) const;
    virtual void setUserStateToScreen();
    virtual void moveOnScreen();
    virtual void onResizeStart();
    virtual void onResizeEnd();
    virtual bool acceptBounds(const FTypes::Rect& r);
    virtual void setMinimized(bool state);
    virtual void setMaximized(bool state);
    // Restores an emulated minimize, then lets the controller select the window.
    virtual void bringToFront();
    virtual bool isFrontWindow() const;
    // The active window of its kind: the front one (any window while a modal loop runs).
    bool isActive() const;
    // The window of the windowing layer; 0 none.
    uint64_t getPlatformWindow() const { return platformWindow; }
    virtual void setBackground(const UBrush& brush);
    virtual void setOpacity(float opacity);
    float getOpacity() const { return opacity; }
    // The icon the desktop shows for the window; kept for when the window
    // is made again. An empty image removes it.
    void setWindowIcon(const platform::ui::IconImage& image);
    // The window holds a reference to its shape, applies it now and tells it
    // of every resize; null returns the window to its plain outline.
    virtual void setShape(IWindowShape* shape);
    IWindowShape* getShape() const { return shapeSlot.getShape(); }

    // The focus view is not counted and is not told here; a view that left
    // the window is forgotten when asked for.
    virtual void setFocusView(UView* view);
    UView* getFocusView() const;
    bool isFocusView(const UView* view) const { return view && view == focusView; }

    virtual bool setMenuBar(UMenuBarBase* menuBar);
    UMenuBarBase* getMenuBar() const { return menuBar; }
    virtual void addChildWindow(UWindow* child);
    virtual bool removeChildWindow(UWindow* child);
    UWindow* getParentWindow() const { return parentWindow; }
    const std::vector<UWindow*>& getChildWindows() const { return childWindows; }
    // Tiling is not done by the base window.
    virtual void tileWindows(bool /*vertical*/, const std::vector<UWindow*>* /*list*/,
                             const std::vector<UWindow*>* /*exclude*/)
    {
    }
    // Staggers the windows (the child windows when none are given), last first.
    virtual void cascadeWindows(const std::vector<UWindow*>* list, const std::vector<UWindow*>* exclude);
    virtual void setHelpTopic(const char* topic);
    const char* getHelpTopic() const { return helpTopic.text(); }
    // Sets the drawn state, draws background and views; true.
    virtual bool drawUpdate(const FTypes::Rect& update);
    // The update area collected so far (window coordinates), emptied.
    virtual void beginUpdate(FTypes::Rect& update);
    virtual void endUpdate();
    // Window coordinates.
    virtual void getMousePosition(FTypes::Point& p);
    // Makes the window of the windowing layer from the style and the kind.
    virtual bool createPlatformWindow();
    virtual int32_t getTitleBarHeight() const { return 20; }
    bool ownsPlatformWindow(uint64_t id) const { return id && id == platformWindow; }
    // The kind-of test of the window, else of its first subview.
    virtual bool hasKind(const char* className) const;
    // Visible, not minimized, and the frame holds the global point.
    virtual bool hitTest(const FTypes::Point& global) const;
    virtual bool hasName(const char* text) const;
    // 0 restores, 1 minimizes, 2 maximizes; other values are answered unchanged.
    virtual int32_t setState(int32_t state);
    virtual void attachToDesktop();
    virtual void setParent(FUnknown* parent);
    virtual void addListener(IWindowListener* listener);
    virtual void removeListener(IWindowListener* listener);

    // The IWindow face.
    void makeTopLevel() override { attachToDesktop(); }
    void setParentWindow(FUnknown* parent) override { setParent(parent); }
    bool showWindow(bool state) override { return state ? show() : hide(); }
    int32_t setWindowState(int32_t s) override { return setState(s); }
    const char* getWindowTitle() override { return getName(); }
    void setWindowTitle(const char* title) override { setName(title); }
    bool closeWindow() override { return requestClose(); }
    void redraw(bool flag) override { redrawWindow(flag); }
    void addWindowListener(IWindowListener* listener) override { addListener(listener); }
    void removeWindowListener(IWindowListener* listener) override { removeListener(listener); }
    FUnknown* findValue(const char* name) override;

    // The controller is attached when set and detached when replaced.
    virtual void setController(IController* controller);
    IController* getController() const { return controller; }
    IController* getFocusController() const { return focusController; }
    void setFocusController(IController* c);
    void setUpdateDeferred(bool deferred) { setStateBit(kUpdatesDeferred, deferred); }
    // Posts "closeWindow" to the window; true.
    bool postClose();
    bool isMinimized() const;
    bool isMaximized() const { return state & kMaximized; }
    void setMaximizable(bool state);
    const char* getDefaultsName();
    int32_t getDefaultsId() const { return defaultsVersion; }
    // The group that keeps the window's state; empty: named after its class.
    void setDefaultsName(const char* name, int32_t version)
    {
        defaultsName = name ? name : "";
        defaultsVersion = version;
    }
    // Writes the remembered state into the window's defaults section.
    void storeState();
    void setAlertOption(bool state) { setStateBit(kAlertOption, state); }
    uint32_t getState() const { return state; }
    // A window a layout restores: show then leaves out what its defaults remember.
    void markRestoredByLayout() { state |= kStateApplied; }
    static void setLiveResize(bool state);
    // While set, a new position is taken as it is instead of being kept on the screens.
    static void setFollowingMouse(bool state);
    static bool getLiveResize();
    // While on, minimizing and restoring a window does the same to its child windows.
    static void setMinimizeChildren(bool state);
    static bool getMinimizeChildren();
    // While on, windows may close although a modal loop runs.
    static void setCloseWhileModal(bool state);
    static bool getCloseWhileModal();

    // What the windowing layer reports for the window: drawing, a new frame,
    // a close request, a state change. Mouse and key events come translated
    // from the event layer to the operations above.
    bool handlePlatformEvent(const platform::ui::Event& event);
    // Draws the area (window coordinates) into the surface and presents it.
    bool drawEvent(const FTypes::Rect& area);
    // Presents what views drew at once outside a draw event; the event layer
    // calls it after each event and idle pass.
    void presentImmediateDrawing();
    // The same for every window: what the event layer calls once per event
    // and once after each idle pass, when the pass's screens are released.
    static void presentAllImmediateDrawing();
    // Moves the pixels of the rectangle (window coordinates) by the offset
    // and has what the move uncovers redrawn; a window of the non-compositing
    // style only has the rectangle redrawn.
    virtual void scrollRect(const FTypes::Rect& r, const FTypes::Point& offset);

    CM_DECLARE_CLASS(UWindow, UView)

protected:
    void setStateBit(uint32_t bit, bool on) { state = on ? (state | bit) : (state & ~bit); }
    void notifyController(FMessage* message);
    int32_t sendToController(const char* messageName);
    // The services and the controller learn whether this is the active window;
    // the views' look is left as it is.
    void announceActivation(bool state);
    UView* getSingleControllerView() const;
    // After the platform changed the size: frame and bounds re-read, views laid out.
    void applyPlatformResize();
    // The size limits as a window manager is told them.
    platform::ui::SizeLimits platformSizeLimits() const;
    // A size from outside (a window manager, the user) outside the limits is
    // asked back inside them; true when it was.
    bool holdOutsideSize(const platform::ui::Rect& given);
    platform::gfx::Canvas* getCanvas();
    void forgetCanvas();
    // The screen that is the window's draw device, or null.
    UScreen* getScreen() const;
    // The screens stop using the canvas and are forgotten.
    void detachScreens();
    void registerPlatformWindow();
    // Whether the style asks for any state in the defaults section.
    bool remembersState() const;

    IController* controller = nullptr;
    IController* focusController = nullptr;
    uint64_t platformWindow = 0;
    URect userState;
    URect sizeLimits { 80, 20, 10000, 10000 };
    std::unique_ptr<UBrush> background;
    FTypes::String helpTopic;
    FTypes::String defaultsName;
    int32_t defaultsVersion = 0;
    UMenuBarBase* menuBar = nullptr;
    uint32_t style = 0;
    float opacity = 1.0f;
    std::unique_ptr<platform::ui::IconImage> icon;
    mutable UView* focusView = nullptr;
    uint32_t state = kUpdatesDeferred;
    std::vector<UWindow*> childWindows;
    UWindow* parentWindow = nullptr;
    UDrawState deviceState;
    std::vector<IWindowListener*> listeners;
    UWindowShapeSlot shapeSlot;
    // The update area not yet drawn, window coordinates; empty when none.
    FTypes::Rect updateArea;
    std::unique_ptr<platform::gfx::Canvas> canvas;
    uint8_t* canvasPixels = nullptr;
    int32_t canvasWidth = 0;
    int32_t canvasHeight = 0;
    // The live screens of the window, not counted, latest last.
    std::vector<UScreen*> screens;
    bool inDrawEvent = false;
    bool immediateDrawing = false;
};
