#pragma once
#include "framework/gui/views/urowcolumn.h"
#include "framework/gui/views/uview.h"

class IController;
class UCustomView;

// Settings that fill the view showing them implement this: they are told of
// the view when it is made, when it is first attached (to build their items)
// and when it goes (to keep their state).
class ICustomViewContent
{
public:
    virtual void customViewCreated(UCustomView* view, IController* controller) = 0;
    virtual void customViewAttached(UCustomView* view) = 0;
    virtual void customViewRemoved(UCustomView* view) = 0;
    // The view's messages ("ContextMenu") and clicks go to the settings
    // first; 0 and false leave them to the view.
    virtual int32_t customViewMessage(UCustomView* /*view*/, FMessage* /*message*/) { return 0; }
    virtual bool customViewMouseDown(UCustomView* /*view*/, const FTypes::Point& /*p*/) { return false; }

protected:
    ~ICustomViewContent() = default;
};

// The view that shows a customisable view's settings: its items side by
// side, or one below the other for vertical settings, laid out again when
// one of them changes its frame. Expand views below it act as an accordion.
// The items themselves, their state and menus come with the settings.
class UCustomView : public UView, public UViewLayouter
{
public:
    UCustomView();
    // The settings (kind of "UCustomViewSettings") gain a reference; the
    // controller is attached for the view's life.
    UCustomView(CmObject* settings, IController* controller, const FTypes::Rect& frame);
    UCustomView(const UCustomView& other);
    UCustomView& operator=(const UCustomView&) = delete;
    ~UCustomView() override;

    CmObject* getSettings() const { return settings; }
    IController* getController() const { return controller; }

    // Shows other settings: the old ones are told they lost the view, the
    // new ones build at once when the view is in a window, else when it is
    // attached.
    void setSettings(CmObject* settings);

    int32_t receiveMessage(FMessage* message) override;
    bool onMouseDown(const FTypes::Point& p) override;
    bool onAttach(UView* parent) override;
    bool addView(UView* view) override;
    bool removeView(UView* view) override;
    bool setSubviewFrame(UView* subview, const FTypes::Rect& r, bool redraw) override;

    CM_DECLARE_CLASS(UCustomView, UView)

private:
    CmObject* settings = nullptr;
    IController* controller = nullptr;
    ICustomViewContent* content = nullptr;
    bool pendingContent = true;
};
