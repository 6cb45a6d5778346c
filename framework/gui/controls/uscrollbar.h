#pragma once
#include "framework/gui/controls/ucontrol.h"
#include "framework/gui/views/uscheme.h"
#include "platform/theme/theme.h"

#include <cstdint>

class UTimer;

// A scroll bar over a value (a scroll value for its view size and steps;
// another value scrolls with view size 1, line step 1 and page step 5). The
// toolkit draws it in the theme's look, small when thinner than the theme's
// bar. Arrow and track clicks step the value, and keep stepping while the
// button is held over the part; the thumb drags it, the wheel moves it; keys
// are swallowed. Main thread.
class UScrollBar : public UDialogControl, public ISchemeControl
{
public:
    enum : int16_t {
        kHorizontal = 0,
        kVertical = 1,
    };

    UScrollBar();
    // Without a value a new scroll value is made. The thickness becomes the
    // scheme's scroll bar width; the length is the caller's.
    UScrollBar(const FTypes::Rect& frame, int16_t orientation, UValue* value);
    ~UScrollBar() override;
    UScrollBar* clone() const override { return nullptr; }

    // A held arrow or track part steps again every interval after the delay.
    static constexpr uint32_t kRepeatInterval = 50;
    static constexpr uint32_t kRepeatDelay = 300;
    bool isRepeating() const { return repeatTimer != nullptr; }

    int16_t getOrientation() const { return orientation; }
    // Thinner than the theme's scroll bar.
    bool isSmall() const;
    int32_t getViewSize() const;
    int32_t getLineStep() const;
    int32_t getPageStep() const;

    void setupSchemeControl(const FTypes::Rect& frame, int32_t style, UValue* value, const char* title) override;
    void setSchemeControlValue(UValue* value) override { setValue(value); }

    int32_t receiveMessage(FMessage* message) override;
    bool draw(const FTypes::Rect& update) override;
    bool activate(bool) override { return true; }
    bool onMouseDown(const FTypes::Point& p) override;
    bool onMouseMove(const FTypes::Point& p) override;
    bool onMouseUp(const FTypes::Point& p) override;
    bool onKeyDown(const UKeyCode&) override { return true; }
    bool onKeyUp(const UKeyCode&) override { return true; }
    bool onAttach(UView* parent) override { return UView::onAttach(parent); }
    bool onDetach(UView* parent) override;

    // Registered for the scheme's factory; a bar is never copied.
    CM_DECLARE_IDENTITY(UScrollBar, UDialogControl)
    FClassRegistry::FClassWrapper* getClass() const override { return &classInfo; }
    static FClassRegistry::FClassWrapper classInfo;

private:
    void forceThickness();
    platform::theme::ScrollBar describe() const;
    // The value moved by a part of the bar.
    void stepBy(int32_t part);
    void sendToWindow(const char* name);
    void onRepeat();
    void stopRepeat();
    // The button went up: the pressed part is let go.
    void endPress();

    int16_t orientation = kHorizontal;
    int32_t pressed = 0;
    int32_t grabOffset = 0;
    UTimer* repeatTimer = nullptr;
    uint32_t repeatTicks = 0;
};
