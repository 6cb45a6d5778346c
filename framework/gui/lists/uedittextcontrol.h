#pragma once
#include "framework/base/fstring.h"
#include "framework/base/urect.h"
#include "framework/gui/draw/ufont.h"
#include "framework/gui/draw/upen.h"

#include <cstdint>

class UDrawPort;
class UView;
struct UKeyCode;

// The single-line text-edit control an edit field puts over its area while
// it edits: text in the default 8-bit encoding, a byte-range selection with
// the caret at its end, a font, a justification and a password mode. It is
// drawn by its owner's port and clipped like the owner. One exists in the
// process at a time. Main thread.
class UEditTextControl
{
public:
    // The rectangle is in the owner's content coordinates.
    UEditTextControl(UView* owner, const FTypes::Rect& rect, bool password);
    ~UEditTextControl();
    UEditTextControl(const UEditTextControl&) = delete;
    UEditTextControl& operator=(const UEditTextControl&) = delete;

    // The control that exists now, or null.
    static UEditTextControl* getCurrent() { return current; }

    const char* getText() const { return text.text(); }
    // Replaces the whole text; the caret goes to its end.
    void setText(const char* text);
    // Byte offsets, clamped; end may lie before start.
    void setSelection(int32_t start, int32_t end);
    int32_t getSelectionStart() const { return selStart; }
    int32_t getSelectionEnd() const { return selEnd; }
    void selectAll() { setSelection(0, text.length()); }
    void setFont(const UFont& f) { font = f; }
    const UFont& getFont() const { return font; }
    // Justification bits as drawStringInRect takes them (1 left, 2 right, else centred).
    void setJustification(int32_t bits) { justification = bits; }
    void setBrush(const UBrush& b) { brush = b; }
    bool isPassword() const { return password; }
    const URect& getRect() const { return rect; }
    UView* getOwner() const { return owner; }
    void setFocus(bool state) { focused = state; }
    bool hasFocus() const { return focused; }
    // Typed bytes beyond the limit are dropped (-1: no limit).
    void setMaxLength(int32_t n) { maxLength = n; }

    // Editing keys, characters, the clipboard keys; true when used.
    bool handleKey(const UKeyCode& key);
    // Inserts text over the selection.
    void insert(const char* bytes, int32_t count);
    void paste();
    void copy() const;
    void cut();

    // The pointer entered or left the control: the I-beam comes and goes.
    void onPointerEnter();
    void onPointerLeave();

    void draw(UDrawPort& port);
    // The text as shown: a star per byte in password mode.
    void getShownText(FTypes::String& out) const;
    // The x of a byte offset in owner coordinates.
    int32_t getOffsetX(int32_t offset) const;

private:
    void deleteSelection();

    static inline UEditTextControl* current = nullptr;

    UView* owner;
    URect rect;
    FString text;
    UFont font;
    UBrush brush;
    int32_t justification = 1;
    int32_t selStart = 0;
    int32_t selEnd = 0;
    int32_t maxLength = -1;
    bool password;
    bool focused = true;
};
