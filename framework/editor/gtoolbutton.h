#pragma once
#include "framework/gui/controls/uswitch.h"
#include "framework/gui/views/upopupwindow.h"

#include <cstdint>

class GEditController;
class GTool;

// One tool as an icon switch: a click selects the tool, and a click on the
// selected button of a tool with options pops up a menu of them. Holds one
// reference to its tool.
class GToolButton : public UIconSwitch
{
public:
    GToolButton() = default;
    // Takes over one reference to the tool that the creator added.
    GToolButton(const FTypes::Rect& frame, UBitmap* buttonBitmap, GTool* tool, int32_t style, const char* name);
    GToolButton(const GToolButton& other);
    GToolButton& operator=(const GToolButton&) = delete;
    ~GToolButton() override;

    void update(CmObject* sender, int32_t message) override;
    bool onMouseDown(const FTypes::Point& where) override;

    GTool* getTool() const { return tool; }
    // One state of the four-state strip; 30 x 30 without a bitmap.
    static FTypes::Rect getFrameForBitmap(UBitmap* bitmap);

    CM_DECLARE_CLASS(GToolButton, UIconSwitch)

private:
    GTool* tool = nullptr;
};

// A transient window of one tool button per tool of an edit controller at
// the mouse; a button posts "Select Tool" to the controller. Opened by a
// right click it clicks the button under the release and closes.
class GToolPopup : public UPopupWindow
{
public:
    GToolPopup() = default;
    GToolPopup(GEditController* controller, bool rightClick);
    GToolPopup(const GToolPopup& other) = delete;
    GToolPopup& operator=(const GToolPopup&) = delete;
    GToolPopup* clone() const override { return nullptr; }

    void update(CmObject* sender, int32_t message) override;
    bool onMouseUp(const FTypes::Point& where) override;
    bool onMouseMove(const FTypes::Point& where) override;
    bool onMouseEnter(const FTypes::Point& where) override;
    bool onMouseLeave(const FTypes::Point& where) override;

    // A pop-up that shows closes itself; one that could not is released. The
    // shown pop-up, or null.
    static GToolPopup* open(GEditController* controller, bool rightClick);

    GEditController* getController() const { return controller; }
    bool isRightClick() const { return rightClick; }
    // The buttons in a row for that many shown tools.
    static int32_t buttonsPerRow(int32_t shown);

    CM_DECLARE_IDENTITY(GToolPopup, UPopupWindow)

private:
    void hiliteAt(const FTypes::Point& where);

    GEditController* controller = nullptr;
    bool rightClick = false;
};
