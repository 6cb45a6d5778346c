#pragma once
#include "framework/base/fstring.h"
#include "framework/gui/draw/upen.h"
#include "framework/gui/lists/utextdisplay.h"
#include "framework/gui/lists/utexteditcell.h"

#include <cstdint>

class UEditTextControl;

// The single-line text field: a text display that edits its value while it
// holds the keyboard focus. Main thread.
class UTextEdit : public UTextDisplay
{
public:
    enum : int32_t {
        kImmediate = 0x8000,
        kAlwaysNotify = 0x10000,
        kCloseWindow = 0x20000,
    };

    UTextEdit(const FTypes::Rect& frame, int32_t style, UValue* value, const char* title, int32_t valueWidth);
    // Over a new string value holding the text.
    UTextEdit(const FTypes::Rect& frame, int32_t style, const char* text, const char* title, int32_t valueWidth);
    UTextEdit();
    UTextEdit(const UTextEdit& other);
    ~UTextEdit() override;

    int32_t receiveMessage(FMessage* message) override;
    bool draw(const FTypes::Rect& update) override;
    bool redrawRect(const FTypes::Rect& r) override;
    bool onMouseDown(const FTypes::Point& p) override;
    bool onMouseEnter(const FTypes::Point& p) override;
    bool onMouseLeave(const FTypes::Point& p) override;
    bool onKeyDown(const UKeyCode& key) override;
    bool onKeyUp(const UKeyCode& key) override;
    void onFocus() override;
    void onBlur() override;
    bool syncNativeFrames() override;
    bool onDetach(UView* parent) override;
    bool onAttach(UView* parent) override;
    void setValue(UValue* value) override;
    bool isValueEditor() const override { return true; }
    bool offersValue() const override { return true; }
    void setStyle(int32_t bits) override;
    void getText(FTypes::String& out) override;
    void setText(const char* text) override;

    UTextEditCell& getCell() { return cell; }
    bool isEditing() const { return cell.isEditing(); }

    CM_DECLARE_CLASS(UTextEdit, UTextDisplay)

protected:
    void setupField();

    UTextEditCell cell;
};

// The classes made on this one, for the callers of this header.
#include "framework/gui/lists/upassworddisplay.h"
