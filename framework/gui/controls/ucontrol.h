#pragma once
#include "framework/core/funknown.h"
#include "framework/gui/views/uview.h"

#include <cstdint>

class FMessage;
class IValue2;
struct UKeyCode;
class UValue;

// Offered by a value's target that wants to hear of clicks on controls.
class IValueClickListener : public FUnknown
{
public:
    // The answer is ignored.
    virtual int32_t onValueClick(IValue2* value, int32_t modifiers) = 0;

    static constexpr FUID iid { 0x4D675C54, 0x8A934D4C, 0xA071DF05, 0x84A61872 };

protected:
    ~IValueClickListener() = default;
};

// How a control reaches the controller focus of the views around it. The
// application shell sets the global one; until then nothing takes the focus.
class IControllerFocus
{
public:
    virtual ~IControllerFocus() = default;
    // Asked of each enclosing view that is a "UBaseView"; true when it took the focus.
    virtual bool takeControllerFocus(UView* baseView) = 0;

    static IControllerFocus* getGlobal() { return global; }
    static void setGlobal(IControllerFocus* focus) { global = focus; }

private:
    static inline IControllerFocus* global = nullptr;
};

// A view bound to exactly one value: it follows the value's changes (enabled
// state, redraw), edits it with the mouse wheel and forwards the value's
// operations. It holds one reference to the value and is its dependent.
// Main thread.
class UControl : public UView
{
public:
    enum : int32_t { kResetModifiersDefault = 4 };
    static constexpr const char* kModifierCategory = "Controls";
    static constexpr const char* kResetAction = "Reset to Default Value";

    // A new UIntValue of that range holding the value.
    UControl(const FTypes::Rect& frame, const char* name, int32_t value, int32_t minimum, int32_t maximum);
    // A reference on the given value; a null value becomes a UIntValue 0..100.
    UControl(const FTypes::Rect& frame, const char* name, UValue* value);
    // A new UIntDefValue of that range and default holding the value.
    UControl(const FTypes::Rect& frame, const char* name, int32_t value, int32_t minimum, int32_t maximum,
             int32_t defaultValue);
    // A UIntValue 0..100 that the control does not follow until setValue.
    UControl();
    // Shares the other's value with a reference of its own, without following it.
    UControl(const UControl& other);
    ~UControl() override;

    virtual void setValue(UValue* value);
    virtual void setDefaultButton(bool /*state*/) {}
    virtual bool isDefaultButton() const { return false; }
    virtual void setIntValue(int32_t v);
    virtual int32_t getIntValue() const;
    virtual int32_t getMin() const;
    virtual void setMin(int32_t minimum);
    virtual int32_t getMax() const;
    virtual void setMax(int32_t maximum);
    virtual int32_t bound(int32_t v) const;
    // The value's enabled state, then the view's.
    virtual void enable(bool state);
    // The value's enabled state.
    virtual bool isEnabled() const;
    // The value tells the target of edits; the value does not own it.
    virtual void setTarget(CmObject* target, int32_t tag);
    virtual void setTag(int32_t tag);
    virtual int32_t getTag() const;
    virtual bool isValueEditor() const { return true; }
    // Whether the value under the mouse is this control's; plain displays answer false.
    virtual bool offersValue() const { return true; }
    virtual bool getShortcutKey(UKeyCode& /*key*/) const { return false; }

    // The bound value's changes (kChanged) and destruction (kDestroyed).
    void update(CmObject* sender, int32_t message) override;
    // "Wheel" with "Axis" and "Distance": one edit of the value.
    int32_t receiveMessage(FMessage* message) override;
    bool onAttach(UView* parent) override;

    // The tooltip the window's controller or the value's target gives, else
    // the view's own.
    void getTooltip(FTypes::String& text, const FTypes::Point& where) override;
    using UView::getTooltip;
    // Enabling from above goes through the value.
    void setControlEnabled(bool state) override { enable(state); }

    UValue* getValue() const { return value; }
    // A primary click with exactly the "Reset to Default Value" modifier keys
    // resets the value; answers what the reset answers, else false.
    bool resetToDefaultOnClick();
    // Tells the value's target of a click when it listens.
    void notifyClickListener();
    // The nearest enclosing base view that takes the controller focus gets it.
    static void focusEnclosingController(UView* view);
    // Registers the "Controls" edit modifiers with their default keys; the
    // start-up initializer "UControl" runs it.
    static bool registerEditModifiers();

    CM_DECLARE_CLASS(UControl, UView)

protected:
    void bindNew(UValue* v);

    UValue* value = nullptr;
};

// The base of the controls that platforms show natively (text buttons,
// scroll bars, the progress bar). Here the toolkit draws them itself, so
// there is no native control: the class keeps their role (focus, active
// state, title, place) and subclasses attach and detach their look.
class UDialogControl : public UControl
{
public:
    UDialogControl(const FTypes::Rect& frame, const char* name, UValue* value);
    UDialogControl(const FTypes::Rect& frame, const char* name, int32_t value, int32_t minimum, int32_t maximum);
    UDialogControl();

    // The value's enabled state, the view's, then the whole control redrawn
    // in its new state.
    void enable(bool state) override;
    // The title is the name; it is redrawn.
    void setName(const char* text) override;
    // The window keeps the focus view; a dialog control draws no focus of its own.
    void onFocus() override {}
    void onBlur() override {}

    bool onAttach(UView* parent) override = 0;
    bool onDetach(UView* parent) override = 0;

    CM_DECLARE_CLASS_ABSTRACT(UDialogControl, UControl)

public:
    // A dialog control is never copied.
    UDialogControl* clone() const override = 0;
};
