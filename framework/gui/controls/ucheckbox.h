#pragma once
#include "framework/gui/controls/ucontrol.h"
#include "framework/gui/draw/ufont.h"
#include "framework/gui/views/uscheme.h"

#include <cstdint>

class UBitmap;
class UDrawPort;

// A small mark and a title that flips the value between its minimum and
// maximum on a click; in radio mode a click only switches it on. The kinds
// differ in the mark they draw and its width. Main thread.
class UCheckBoxBase : public UControl
{
public:
    enum : int16_t {
        kRadio = 0x1,
        kOwnFont = 0x2,
        kPush = 0x4,
        kActive = 0x8,
    };

    UCheckBoxBase();
    // A null value becomes a UIntValue 0..100; the title is the name.
    UCheckBoxBase(const FTypes::Rect& frame, UValue* value, const char* title);
    UCheckBoxBase(const UCheckBoxBase& other) = default;

    virtual void setTitleFont(const UFont& font);
    virtual void drawMark(UDrawPort& /*port*/) {}
    virtual int32_t getMarkWidth() const { return 0; }

    void drawTitle(UDrawPort& port);
    int16_t getBoxFlags() const { return boxFlags; }
    void setBoxFlags(int16_t f) { boxFlags = f; }
    // The top of a mark of that height, centred vertically.
    int32_t getMarkTop(int32_t markHeight) const { return (getHeight() - markHeight) / 2; }

    bool draw(const FTypes::Rect& update) override;
    bool activate(bool state) override;
    bool redrawRect(const FTypes::Rect& r) override;
    bool onMouseDown(const FTypes::Point& where) override;
    bool onKeyDown(const UKeyCode& key) override;
    void onFocus() override;
    void onBlur() override;
    void drawFocusFrame(bool focused) override;
    void sizeToFit(int32_t marginRight, int32_t marginBottom) override;

    CM_DECLARE_CLASS(UCheckBoxBase, UControl)

protected:
    // The click's change: a toggle, or in push mode the maximum then the minimum.
    void clicked();
    UFont titleFont;
    int16_t boxFlags = kActive;
};

// The theme's check box; made by the scheme as kind 2.
class UCustomCheckBox : public UCheckBoxBase, public ISchemeControl
{
public:
    UCustomCheckBox() = default;
    UCustomCheckBox(const FTypes::Rect& frame, UValue* value, const char* title);
    UCustomCheckBox(const UCustomCheckBox& other) = default;

    void drawMark(UDrawPort& port) override;
    int32_t getMarkWidth() const override;

    void setupSchemeControl(const FTypes::Rect& frame, int32_t style, UValue* value, const char* title) override;
    void setSchemeControlValue(UValue* v) override { setValue(v); }

    CM_DECLARE_CLASS(UCustomCheckBox, UCheckBoxBase)
};

class UCheckBox : public UCustomCheckBox
{
public:
    UCheckBox() = default;
    UCheckBox(const FTypes::Rect& frame, UValue* value, const char* title);
    UCheckBox(const UCheckBox& other) = default;

    CM_DECLARE_CLASS(UCheckBox, UCustomCheckBox)
};

// The theme's radio button; starts in radio mode. Made by the scheme as kind 3.
class UCustomRadioButton : public UCheckBoxBase, public ISchemeControl
{
public:
    UCustomRadioButton();
    UCustomRadioButton(const FTypes::Rect& frame, UValue* value, const char* title);
    UCustomRadioButton(const UCustomRadioButton& other) = default;

    void drawMark(UDrawPort& port) override;
    int32_t getMarkWidth() const override;

    void setupSchemeControl(const FTypes::Rect& frame, int32_t style, UValue* value, const char* title) override;
    void setSchemeControlValue(UValue* v) override { setValue(v); }

    CM_DECLARE_CLASS(UCustomRadioButton, UCheckBoxBase)
};

class URadioButton : public UCustomRadioButton
{
public:
    URadioButton() = default;
    URadioButton(const FTypes::Rect& frame, UValue* value, const char* title);
    URadioButton(const URadioButton& other) = default;

    CM_DECLARE_CLASS(URadioButton, UCustomRadioButton)
};

// A scheme-drawn square with a cross in it. Answers as UCheckBoxBase.
class UCrossBox : public UCheckBoxBase
{
public:
    UCrossBox(const FTypes::Rect& frame, UValue* value, const char* title);

    void drawMark(UDrawPort& port) override;
    int32_t getMarkWidth() const override { return 13; }
};

// One of six images stacked in a bitmap: off, off pressed, off disabled, on,
// on pressed, on disabled. Answers as UCheckBoxBase.
class UBitmapCheckBox : public UCheckBoxBase
{
public:
    UBitmapCheckBox(const FTypes::Rect& frame, UValue* value, const char* title, UBitmap* bitmap);
    UBitmapCheckBox(const UBitmapCheckBox& other);
    ~UBitmapCheckBox() override;

    // 0 to 5 as the box shows itself now.
    int32_t getImageIndex() const;
    UBitmap* getBitmap() const { return bitmap; }

    void drawMark(UDrawPort& port) override;
    int32_t getMarkWidth() const override;
    bool redrawRect(const FTypes::Rect& r) override;

private:
    UBitmap* bitmap = nullptr;
};

class UBitmapRadioButton : public UBitmapCheckBox
{
public:
    UBitmapRadioButton(const FTypes::Rect& frame, UValue* value, const char* title, UBitmap* bitmap);
};
