#pragma once
#include "framework/gui/controls/ucontrol.h"
#include "framework/gui/views/uscheme.h"

#include <cstdint>

class UTimer;

// The standard push button: a titled theme button in normal, small or mini
// size chosen from its height, with pressed, inactive, focused and default
// looks. A click released inside, or Return, sets the value to its maximum
// with notice, every time. A default button pulses, redrawn every 100 ms
// while attached; the others keep no timer, which would wake an idle loop. Made by the scheme as kind 0. Main thread.
class UTextButton : public UDialogControl, public ISchemeControl
{
public:
    static constexpr uint32_t kPulseInterval = 100;

    UTextButton();
    // A null value becomes a UIntValue 0..100; an empty frame the scheme's button size.
    UTextButton(const FTypes::Rect& frame, int32_t style, UValue* value, const char* title);
    UTextButton(const UTextButton& other);
    ~UTextButton() override;

    int32_t getStyle() const { return style; }
    bool isActive() const { return active; }
    bool hasPulseTimer() const { return timer != nullptr; }
    // The theme's button kind for the current height.
    int32_t getButtonKind() const;
    // The title's point size for the current height.
    int32_t getTitleSize() const;

    void setupSchemeControl(const FTypes::Rect& frame, int32_t style, UValue* value, const char* title) override;
    void setSchemeControlValue(UValue* v) override { setValue(v); }

    // A default button pulses while attached; no other button keeps a timer.
    void setDefaultButton(bool state) override;
    bool isDefaultButton() const override { return isDefault; }
    int32_t receiveMessage(FMessage* message) override;
    bool draw(const FTypes::Rect& update) override;
    bool drawBackground(const FTypes::Rect&) override { return true; }
    bool activate(bool state) override;
    bool redrawRect(const FTypes::Rect& r) override;
    bool onMouseDown(const FTypes::Point& where) override;
    bool onKeyDown(const UKeyCode& key) override;
    void onFocus() override;
    void onBlur() override;
    void setName(const char* text) override;
    bool setFrame(const FTypes::Rect& r, bool redraw) override;
    bool onParentResized(const FTypes::Rect&) override { return true; }
    void sizeToFit(int32_t marginRight, int32_t marginBottom) override;
    bool onAttach(UView* parent) override;
    bool onDetach(UView* parent) override;

    CM_DECLARE_CLASS(UTextButton, UDialogControl)

private:
    void redrawInWindow();
    void stopTimer();

    bool isDefault = false;
    int32_t style = 0;
    bool active = true;
    double startTime = 0;
    UTimer* timer = nullptr;
    bool attached = false;
};
