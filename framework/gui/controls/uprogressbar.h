#pragma once
#include "framework/gui/controls/ucontrol.h"
#include "framework/gui/values/uintvalue.h"

#include <cstdint>
#include <memory>
#include <string>

// An integer value whose every change gives the event loop a short turn, so a
// worker that only sets its progress keeps the dialog alive. The turn itself
// belongs to the progress dialog above this layer, which installs it.
class UProgressIntValue : public UIntValue
{
public:
    UProgressIntValue()
        : UIntValue(0, 1)
    {
    }
    UProgressIntValue(const UProgressIntValue& other) = default;

    void setValue(int32_t v) override;

    using KeepAlive = void (*)();
    static void setKeepAlive(KeepAlive fn);

    CM_DECLARE_CLASS(UProgressIntValue, UIntValue)
};

// A progress bar over the platform's indicator: the indicator keeps the range
// 0..10000 and is only touched when the value's position changes by a step of
// that scale. Our platforms have no native indicator, so the "native" control
// is ours, drawn with the theme.
class UNativeProgressBar : public UDialogControl
{
public:
    enum : int32_t {
        kIndeterminate = 0x4,
        kNativeRange = 10000,
    };
    // What the platform's indicator holds.
    struct Indicator
    {
        FTypes::Rect rect; // in the bar's coordinates, centred vertically
        int32_t value = 0;
        int32_t minimum = 0;
        int32_t maximum = 0;
        bool indeterminate = false;
        bool active = true;
        int32_t size = 0; // 0 normal, 2 large
    };

    UNativeProgressBar();
    UNativeProgressBar(const FTypes::Rect& frame, UValue* value, int32_t style);
    // With a UProgressIntValue of its own.
    UNativeProgressBar(const FTypes::Rect& frame, int32_t style);
    // Shares the value and copies style and text; no indicator.
    UNativeProgressBar(const UNativeProgressBar& other);
    ~UNativeProgressBar() override;

    void update(CmObject* sender, int32_t message) override;
    bool draw(const FTypes::Rect& update) override;
    bool redrawRect(const FTypes::Rect& r) override;
    bool onAttach(UView* parent) override;
    bool onDetach(UView* parent) override;
    bool onParentResized(const FTypes::Rect& oldBounds) override;
    void setEnabled(bool state) override;

    void setStyle(int32_t bits);
    void addStyle(int32_t bits) { setStyle(style | bits); }
    void removeStyle(int32_t bits) { setStyle(style & ~bits); }
    int32_t getStyle() const { return style; }
    void setText(const char* text);
    const std::string& getText() const { return text; }

    // Null while detached.
    const Indicator* getIndicator() const { return indicator.get(); }

    CM_DECLARE_CLASS(UNativeProgressBar, UDialogControl)

private:
    void placeIndicator();

    std::unique_ptr<Indicator> indicator;
    int32_t style = 0;
    std::string text;
};

// The bar the dialogs, the hooks and the skin make.
class UProgressBar : public UNativeProgressBar
{
public:
    UProgressBar() = default;
    UProgressBar(const FTypes::Rect& frame, UValue* value, int32_t style)
        : UNativeProgressBar(frame, value, style)
    {
    }
    UProgressBar(const FTypes::Rect& frame, int32_t style)
        : UNativeProgressBar(frame, style)
    {
    }
    UProgressBar(const UProgressBar& other) = default;

    CM_DECLARE_CLASS(UProgressBar, UNativeProgressBar)
};
