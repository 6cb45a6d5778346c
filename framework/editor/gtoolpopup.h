#pragma once
#include "framework/gui/views/upopupwindow.h"

#include <cstdint>

class GEditController;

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
