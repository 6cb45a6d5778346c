#pragma once
#include "framework/base/upoint.h"
#include "framework/gui/lists/uoptiontoggle.h"
#include "framework/gui/lists/utextdisplay.h"

#include <cstdint>

class UMenu;
class UMenuValue;
class UDrawDevice;

// The pop-up menu control: shows its value's current choice with a small
// down arrow at the right and, on a click, lists the choices and writes the
// chosen one back. Serves menu values (tag or index mode) and plain integer
// values, whose choices are the texts of every value in their range.
// Main thread.
class UOptionMenu : public UTextDisplay
{
public:
    // Style bits of the option menu above the text display's.
    static constexpr int32_t kNoDropDown = 0x8000;
    static constexpr int32_t kPopDown = 0x10000;
    static constexpr int32_t kCommandMenu = 0x20000;
    static constexpr int32_t kRefreshMenu = 0x40000;
    static constexpr int32_t kMenuBreak = 0x80000;
    static constexpr int32_t kPopupSelect = 0x100000;
    static constexpr int32_t kRollover = 0x200000;
    static constexpr int32_t kInvisible = 0x400000;
    static constexpr int32_t kHideFirst = 0x800000;
    // The state bit while a pop-up of this control is shown.
    enum : uint8_t { kOpen = 0x10 };
    // Directions of drawArrowGlyph.
    enum : int32_t {
        kArrowLeft = 0,
        kArrowRight = 1,
        kArrowUp = 2,
        kArrowDown = 3,
    };

    UOptionMenu(const FTypes::Rect& frame, int32_t style, UValue* value, const char* title, int32_t valueWidth);
    // Over a new menu value of the menu.
    UOptionMenu(const FTypes::Rect& frame, int32_t style, UMenu* menu, const char* title, int32_t valueWidth,
                bool tagMode);
    UOptionMenu();
    UOptionMenu(const UOptionMenu& other) = default;

    // The option-menu words of a skin node's style (the text display's too).
    static int32_t parseStyleWords(const char* text);

    int32_t receiveMessage(FMessage* message) override;
    bool draw(const FTypes::Rect& update) override;
    bool drawBackground(const FTypes::Rect& updateInFrame) override;
    bool redrawRect(const FTypes::Rect& r) override;
    bool onMouseDown(const FTypes::Point& p) override;
    bool onMouseMove(const FTypes::Point&) override { return true; }
    bool onMouseEnter(const FTypes::Point& p) override;
    bool onMouseLeave(const FTypes::Point& p) override;
    bool onKeyDown(const UKeyCode& key) override;
    void onBlur() override;
    bool onParentResized(const FTypes::Rect& oldBounds) override;
    void sizeToFit(int32_t marginRight, int32_t marginBottom) override;
    void resetBounds() override;
    bool onMouseDownInFrame(const FTypes::Point& p) override;
    bool isValueEditor() const override { return true; }
    bool offersValue() const override { return true; }
    void getText(FTypes::String& out) override;
    UFont* getFont() override;

    virtual UMenu* getMenu() const;
    virtual void setMenu(UMenu* menu);

    void setPopupRect(const FTypes::Rect& r) { popupRect = r; }
    const URect& getPopupRect() const { return popupRect; }
    bool isOpen() const { return ownLook & kOpen; }
    // The arrow box's rectangle in content coordinates.
    URect getArrowRect() const;

    // A menu of the value's choices: tags minimum..maximum, the target on
    // every item, the current one checked unless noCheck. The caller owns it.
    static UMenu* buildValueMenu(UValue* value, CmObject* target, bool flag, bool noCheck);
    // Pops up the value's menu and applies the choice; the index chosen (the
    // value set for a plain value), -1 when nothing was chosen.
    static int32_t popupValueMenu(const FTypes::Point& where, UValue* value, bool flag, bool noCheck);
    static void drawArrowGlyph(UDrawDevice& port, const FTypes::Rect& r, int32_t direction);

    CM_DECLARE_CLASS(UOptionMenu, UTextDisplay)

protected:
    void drawArrowBox(UDrawPort& port);
    UValue* getPlainValue() const;
    void runListPopup(const FTypes::Point& where, UValue* v, UMenuValue* menuValue, UMenu* menu);

    URect popupRect;
};
