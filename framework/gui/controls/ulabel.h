#pragma once
#include "framework/gui/draw/ufont.h"
#include "framework/gui/views/uview.h"

#include <cstdint>

// Static text: the view's name drawn as one line in the label's font,
// aligned in its frame, optionally sized to the text. Main thread.
class ULabel : public UView
{
public:
    // Alignment as drawStringInRect takes it.
    enum : int32_t {
        kLeft = 1,
        kRight = 2,
        kTop = 0x10,
        kBottom = 0x20,
    };
    // Options.
    enum : int32_t { kSizeToText = 1 };

    ULabel() = default;
    // The current scheme's font 1 in its text colour.
    ULabel(const FTypes::Rect& frame, const char* text, int32_t alignment, int32_t options);
    ULabel(const ULabel& other) = default;

    virtual void setFont(const UFont& f);
    const UFont& getFont() const { return font; }
    int32_t getAlignment() const { return alignment; }
    int32_t getOptions() const { return options; }

    bool draw(const FTypes::Rect& update) override;
    void setName(const char* text) override;
    bool onParentResized(const FTypes::Rect& oldBounds) override;
    void sizeToFit(int32_t marginRight, int32_t marginBottom) override;

    CM_DECLARE_CLASS(ULabel, UView)

protected:
    UFont font;
    int32_t alignment = 0;
    int32_t options = 0;
};

// A label that hides and shows itself twice a second while blinking.
// Answers as ULabel; its copy is a plain label.
class UBlinkLabel : public ULabel
{
public:
    static constexpr int32_t kPeriod = 500;

    UBlinkLabel(const FTypes::Rect& frame, const char* text, int32_t alignment, int32_t options);
    ~UBlinkLabel() override;

    // Switching off shows the label.
    void setBlinking(bool state);
    bool isBlinking() const { return blinking; }
    // Hidden while the clock modulo the period is in its first half.
    void blinkAt(uint32_t ticks);

    void onIdle(int64_t now) override;

private:
    bool blinking = false;
    int32_t period = kPeriod;
};
