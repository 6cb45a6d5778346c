#pragma once
#include "framework/base/fstring.h"
#include "framework/gui/draw/upen.h"
#include "framework/gui/lists/utextdisplay.h"

#include <cstdint>

class UEditTextControl;

// The editing machinery of a field: while its owner edits, an edit control
// lies over the owner's area; at the end the text is committed to the value.
// Edit fields, value boxes and combo boxes embed one. Main thread.
class UTextEditCell : public CmObject
{
public:
    enum : int32_t {
        kNoNavigation = 0x1,
        kPassword = 0x2,
        kEnding = 0x4,
        kImmediate = 0x8,
        kAlwaysNotify = 0x10,
        kCloseWindow = 0x20,
    };

    UTextEditCell() = default;
    // A copy shares owner and value but has no control of its own.
    UTextEditCell(const UTextEditCell& other);
    ~UTextEditCell() override;

    void init(UTextDisplay* owner, UValue* value);
    void setValue(UValue* value);
    void beginEditing(const UFont& font, const UBrush& brush, int32_t justification);
    void endEditing();
    bool isEditing() const { return control != nullptr; }
    void getText(FTypes::String& out) const;
    void setText(const char* text);
    // Reads the value's text and, while editing, puts it into the control
    // (without always only when the value's text changed); false when not editing.
    bool refresh(bool always = true);
    bool onKeyDown(const UKeyCode& key);
    bool onKeyUp(const UKeyCode& key);
    int32_t receiveMessage(FMessage* message) override;
    bool invalidateControl();
    void leaveFocus();
    int32_t getTextMargin() const;
    bool onMouseDown(const FTypes::Point& p);
    bool onMouseEnter(const FTypes::Point& p);
    // The value takes the control's text (immediate fields).
    void liveUpdate();

    int32_t getFlags() const { return flags; }
    void setFlag(int32_t bit, bool state) { flags = state ? (flags | bit) : (flags & ~bit); }
    void setMaxLength(int32_t n) { maxLength = n; }
    int32_t getMaxLength() const { return maxLength; }
    UEditTextControl* getControl() const { return control; }
    const UBrush& getBrush() const { return brush; }
    // The text last read from or written to the value.
    const char* getCommittedText() const { return text.text(); }
    // While a value hears of its edit: whether Return or Enter ended it.
    static bool isEndedByReturn() { return endedByReturn; }

    CM_DECLARE_CLASS(UTextEditCell, CmObject)

private:
    void readValue();

    UTextDisplay* owner = nullptr;
    UValue* value = nullptr;
    UBrush brush;
    UEditTextControl* control = nullptr;
    int32_t flags = 0;
    FString text;
    int32_t maxLength = -1;

    // True only while Return or Enter ends editing.
    static inline bool endedByReturn = false;
};
