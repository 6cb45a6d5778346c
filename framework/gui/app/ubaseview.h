#pragma once
#include "framework/core/fcontroller.h"
#include "framework/core/ftypesstring.h"
#include "framework/gui/app/uwindowcontroller.h"
#include "framework/gui/draw/upen.h"
#include "framework/gui/views/uview.h"

#include <cstdint>
#include <memory>

class IWindowShape;
class UIntValue;
class UStringValue;
class UValue;
class UWindow;

// The view a controller-driven part of the interface lives in: it binds an
// IController, keeps a persistent name under which its window state is
// stored, carries what its own window gets (title, style, size limits,
// background) and moves between embedded and windowed (document window,
// panel, pop-up, dialog). While it is its window's only view it passes its
// name, title, visibility, place and size on to that window.
class UBaseView : public UView
{
public:
    // Window modes; kRestore reads the stored one.
    enum : int32_t { kEmbedded = 0, kDocument = 1, kPanel = 2, kPopup = 3, kRestore = 4, kDialog = 5 };
    static constexpr int32_t kAlwaysOnTopTag = 111000;

    UBaseView();
    UBaseView(const FTypes::Rect& frame, uint32_t windowStyle, const char* name);
    UBaseView(const UBaseView& other);
    ~UBaseView() override;

    bool storeAttributes(FAttributes& list) const override;
    bool loadAttributes(FAttributes& list) override;
    int32_t receiveMessage(FMessage* message) override;
    bool show() override;
    bool hide() override;
    UScheme* getScheme() const override;
    bool onMouseDown(const FTypes::Point& p) override;
    void setName(const char* text) override;
    bool setSubviewFrame(UView* subview, const FTypes::Rect& r, bool redraw) override;
    bool onDetach(UView* parent) override;
    bool onAttach(UView* parent) override;
    virtual bool closeWindow();
    virtual void setTitle(const char* text);

    void setController(IController* c);
    IController* getController() const { return controller; }
    void setScheme(UScheme* s) { scheme = s; }
    void setBackground(const UBrush& brush);
    void setControllerFocusOnClick() { baseFlags |= 4; }
    bool takeControllerFocus();
    const char* getTitle() const { return title.text(); }
    const char* getPersistentName() const { return persistentName.text(); }
    void setPersistentName(const char* text) { persistentName = text ? text : ""; }
    // The skin template whose window shape the view's own window takes.
    void setShapeName(const char* text) { shapeName = text ? text : ""; }
    const char* getShapeName() const { return shapeName.text(); }
    // Null without a skin builder or such a template with a shape.
    IWindowShape* getWindowShape() const;
    UWindow* getOwnWindow() const;
    void setPosition(const FTypes::Point& p);
    FTypes::Point getPosition() const;
    void setSize(const FTypes::Point& size);
    FTypes::Point getSize() const;
    void setSizeLimits(const FTypes::Rect& limits);
    const URect& getSizeLimits() const { return sizeLimits; }
    void setRestoreFrame(const FTypes::Rect& r);
    void setWindowPlaced(bool state);
    bool selectWindow();
    uint32_t getWindowStyle() const { return windowStyle; }
    void setWindowStyle(uint32_t s) { windowStyle = s; }
    int32_t getWindowMode() const { return windowMode; }
    void setWindowModeField(int32_t mode) { windowMode = mode; }
    UWindow* setWindowMode(int32_t mode, bool placeOnScreen, bool show);
    bool storeWindowMode(int32_t mode, bool force);

    CM_DECLARE_CLASS(UBaseView, UView)

protected:
    bool isWindowized() const;
    int32_t forward(FMessage* message);

    uint32_t windowStyle = 0;
    int32_t windowMode = 0;
    uint32_t stateFlags = 0;
    FTypes::String persistentName;
    FTypes::String title;
    IController* controller = nullptr;
    FTypes::String shapeName;
    URect restoreFrame;
    URect sizeLimits;
    UBrush background;
    uint32_t baseFlags = 0;
    UScheme* scheme = nullptr;
};
