#pragma once
#include "framework/core/funknown.h"
#include "framework/gui/app/udocwindow.h"
#include "framework/gui/app/uwindowplane.h"
#include "framework/gui/views/uwindow.h"

#include <cstdint>
#include <vector>

class CmContainer;
class IController;
class UDataPackage;
class UValue;

// What components may ask of the desktop: the front windows and the value of
// the control under the mouse.
class IDesktop : public FUnknown
{
public:
    // The value of the control under the mouse with a reference for the caller, or null.
    virtual FUnknown* getMouseValue() = 0;
    virtual IWindow* getFrontWindow() = 0;
    virtual IWindow* getFrontPanel() = 0;

    static constexpr FUID iid { 0x207C074C, 0x532441C3, 0x8979A6F7, 0x6DA5024D };

protected:
    ~IDesktop() = default;
};

class IDesktop2 : public IDesktop
{
public:
    // 1 when no control lies under the mouse; else 0, the value (with a
    // reference) and the control's name.
    virtual int32_t getMouseValueAndName(FUnknown** value, FTypes::String* name) = 0;

    static constexpr FUID iid { 0x50D9A9D9, 0xA5904D19, 0xA15F7CC8, 0x69D6FCF0 };

protected:
    ~IDesktop2() = default;
};

// The root of the window hierarchy: five planes (pop-ups, modal windows,
// panels, full-screen windows, documents and dialogs), the screens, window
// lookups and broadcasts, closing everything at quit, and files dropped on
// it. One exists while the controller lives (gDesktop). Main thread.
class UDesktop : public UWindow, public IDesktop2
{
public:
    enum Plane : int32_t { kPopupPlane = 0, kModalPlane, kPanelPlane, kFullScreenPlane, kDocumentPlane, kPlaneCount };

    UDesktop();
    UDesktop(const UDesktop& other);
    ~UDesktop() override;

    // The desktop lives as long as the application: counting does nothing.
    int32_t queryInterface(const FUID& iid, void** obj) override;
    int32_t addRef() override { return 1; }
    int32_t release() override { return 1; }

    // Broadcast to every window of every plane; 1.
    int32_t receiveMessage(FMessage* message) override;
    using UView::acceptsDrop;
    using UView::onDragLeave;
    using UView::onDragOver;
    using UView::onDrop;
    bool onDragOver(const FTypes::Point&, UDataPackage*) { return true; }
    bool onDragLeave() { return true; }
    // True when an "FPath" item is a document the application opens.
    bool acceptsDrop(UDataPackage* package);
    // Offers every "FPath" item to the application: 2 when one opened, else 0.
    int32_t onDrop(const FTypes::Point& where, UDataPackage* package);
    void updateFrameFromPlatform() override;
    void collectViewsOfKind(const char* className, CmArray* array, bool deep) override;
    // The desktop cannot be closed.
    void close() override {}
    // Refused while a modal loop runs.
    bool mayClose() override;
    void tileWindows(bool vertical, const std::vector<UWindow*>* list, const std::vector<UWindow*>* exclude) override;
    void cascadeWindows(const std::vector<UWindow*>* list, const std::vector<UWindow*>* exclude) override;

    // IDesktop2.
    FUnknown* getMouseValue() override;
    IWindow* getFrontWindow() override;
    IWindow* getFrontPanel() override;
    int32_t getMouseValueAndName(FUnknown** value, FTypes::String* name) override;

    // Screens.
    int32_t getDisplayCount();
    const FTypes::Rect& getDesktopRect();
    bool getScreenRect(int32_t index, FTypes::Rect& out, bool usable);
    const FTypes::Rect& getMainScreenArea();
    const FTypes::Rect& getWorkArea();
    int32_t getScreenIndexAt(const FTypes::Point& p);
    FTypes::Rect& centerOnMainScreen(FTypes::Rect& r);
    bool moveIntoScreen(const FTypes::Point& p, FTypes::Rect& r, int32_t margin);

    // Planes and their front windows.
    UWindowPlane* getPlane(int32_t index) const;
    UWindowPlane* getPopupPlane() const { return getPlane(kPopupPlane); }
    UWindowPlane* getModalPlane() const { return getPlane(kModalPlane); }
    UWindowPlane* getPanelPlane() const { return getPlane(kPanelPlane); }
    UWindowPlane* getFullScreenPlane() const { return getPlane(kFullScreenPlane); }
    UWindowPlane* getTopPlane() const { return getPlane(kDocumentPlane); }
    UWindow* getFrontModalWindow() const { return getModalPlane()->getFrontWindow(); }
    UWindow* getFrontPanelWindow() const { return getPanelPlane()->getFrontWindow(); }
    UWindow* getFrontFullScreenWindow() const { return getFullScreenPlane()->getFrontWindow(); }
    UWindow* getTopPlaneView() const { return getTopPlane()->getFrontWindow(); }
    UWindow* getBackPanel() const { return getPanelPlane()->getBackWindow(); }
    // The plane that holds the window, or -1.
    int32_t findPlaneOf(const UWindow* window) const;

    // Lookups: planes in index order, each front to back; the first match.
    UWindow* findWindowAt(const FTypes::Point& global);
    UWindow* findWindowByRef(uint64_t platformWindow) const;
    UWindow* findWindowByName(const char* name) const;
    UWindow* findWindowByController(IController* controller) const;
    UWindow* findWindow(const char* className, CmObject* model = nullptr);
    UWindow* findWindowByID(const char* id, CmObject* model = nullptr);
    void collectWindows(const char* className, CmContainer* container) const;
    void collectWindowsByModel(const char* className, CmContainer* container, CmObject* model);
    // As findWindow with a model, but the message carries the list as "Models".
    UWindow* findWindowByModels(const char* className, CmObject* models);
    void collectWindowsByModels(const char* className, CmContainer* container, CmObject* models);
    // Windows whose controller's object is of the class (any object without a name).
    void collectWindowsByObject(const char* className, CmContainer* container) const;
    int32_t countWindows() const;
    // Closes what findWindow finds, at most 1000; true when one was closed.
    bool closeWindows(const char* className);
    // Asks first; then closes every window of every plane.
    bool closeAll();
    // The control under the mouse: its value (not counted) and name; false
    // when there is no value. With enabledOnly a control that offers no
    // value answers false.
    bool findControlUnderMouse(UValue*& value, FTypes::String& name, bool enabledOnly, bool* controlFound = nullptr);
    // Every window, planes in index order, each front to back.
    std::vector<UWindow*> getAllWindows() const;

    CM_DECLARE_CLASS(UDesktop, UWindow)

private:
    // "ModelCompare" with the model answered with exactly 1.
    static bool matchesModel(UWindow* window, CmObject* model, const char* key = "Model");

    std::vector<UWindowPlane*> planes;
    int32_t displayCount = 0;
};

// The desktop while the controller lives; null before and after.
extern UDesktop* gDesktop;
