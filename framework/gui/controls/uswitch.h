#pragma once
#include "framework/base/cmref.h"
#include "framework/gui/controls/ucontrol.h"
#include "framework/gui/draw/ufont.h"
#include "framework/gui/values/ustringvalue.h"

#include <cstdint>

class GAction;
class UBitmap;
class UDrawPort;
class UTimer;

// What a switch asks of the layers above it: the script events of the skin
// runtime and the value's pop-up menu. Installed from above; without them
// events go nowhere and no menu pops up.
class ISwitchServices
{
public:
    virtual ~ISwitchServices() = default;
    // A script event of the view: 4 "onSwitchon", 5 "onSwitchoff".
    virtual void fireEvent(UView* view, int32_t event, const char* name) = 0;
    // Pops the value's menu up at a global point; a choice sets the value
    // with notice inside an edit bracket.
    virtual void popupValueMenu(UValue* value, const FTypes::Point& where, bool checkCurrent) = 0;

    static ISwitchServices* get() { return installed; }
    // Not owned; null removes.
    static void set(ISwitchServices* services) { installed = services; }

private:
    static inline ISwitchServices* installed = nullptr;
};

// The base of the clickable switches: one value, a click mode and option
// bits in one mode word deciding what a click or Return does to it, the
// pressed and hover looks the kinds draw, a focus frame, and a command run on
// every change of the value when the "action" bit is set. Main thread.
class USwitchBase : public UControl
{
public:
    // Click modes (the low byte of the mode word).
    enum : int32_t {
        kPush = 0,
        kOnOff = 1,
        kOn = 2,
        kOff = 3,
        kButton = 4,
        kMenu = 5,
        kCommandMenu = 6,
        kRepeat = 7,
        kMultiple = 8,
        kNotify = 9,
        kModeMask = 0xFF,
        // Option bits.
        kImmediate = 0x100,
        kNoTextWhenDisabled = 0x200,
        kRollover = 0x400,
        kNoDraw = 0x800,
        kModifiedClick = 0x1000,
        kClickThrough = 0x2000,
        kShaped = 0x4000,
        kSchemeFirst = 0x8000,
        kAction = 0x10000,
        kToggle = 0x20000,
    };
    // Script events.
    enum : int32_t {
        kEventSwitchOn = 4,
        kEventSwitchOff = 5,
    };
    // Milliseconds: Return's pulse, the repeat's first delay and interval.
    static constexpr int32_t kPulseTime = 130;
    static constexpr int32_t kRepeatDelay = 650;
    static constexpr int32_t kRepeatInterval = 50;

    USwitchBase();
    // A new plain two-state value, held by the switch alone.
    USwitchBase(const FTypes::Rect& frame, UBitmap* bitmap, int32_t mode);
    // A null value gets a new plain one.
    USwitchBase(const FTypes::Rect& frame, UValue* value, UBitmap* bitmap, int32_t mode);
    // Shares value, bitmap and command, each with a reference of its own.
    USwitchBase(const USwitchBase& other);
    ~USwitchBase() override;

    virtual void setMode(int32_t m) { mode = m; }
    virtual int32_t getMode() const { return mode; }
    virtual void setBitmap(UBitmap* bitmap);
    // Renames an existing command, else makes one.
    virtual void setCommand(const char* category, const char* name);

    UBitmap* getBitmap() const { return bitmap; }
    GAction* getCommand() const { return command; }
    int32_t getClickMode() const { return mode & kModeMask; }
    // The mode word of the skin's words (a click mode and option words), each
    // standing alone; unknown words add nothing.
    static int32_t modeFromWords(const char* words);
    // 0 normal, 1 pressed (or on), 2 hover.
    int32_t getStateFrame() const;
    bool isOn() const;
    // "Switch Mouse Down" to the value's target; true when it answered non-zero.
    bool sendSwitchMouseDown();
    bool isPressed() const { return flags & kHilited; }

    void update(CmObject* sender, int32_t message) override;
    int32_t receiveMessage(FMessage* message) override;
    bool onMouseDown(const FTypes::Point& where) override;
    bool onMouseMove(const FTypes::Point&) override { return true; }
    bool onMouseEnter(const FTypes::Point& p) override;
    bool onMouseLeave(const FTypes::Point& p) override;
    bool onKeyDown(const UKeyCode& key) override;
    bool onDetach(UView* parent) override;
    void drawFocusFrame(bool on) override;

    CM_DECLARE_CLASS(USwitchBase, UControl)

protected:
    void setPressed(bool state) { setFlag(kHilited, state); }
    void redrawWhole() { redrawRect(FTypes::Rect(0, 0, getWidth(), getHeight())); }
    // Runs the command of the "action" bit for a change notice.
    void runCommandFor(int32_t message);
    void fireScriptEvent(int32_t event);
    // The rest of a held switch after the value changed (tracking done).
    void waitForRelease(int32_t clickMode);
    void repeatIfDue();
    void endPulse();
    void stopTimer(UTimer*& timer);

    int32_t mode = 0;
    UBitmap* bitmap = nullptr;
    GAction* command = nullptr;

private:
    UTimer* repeatTimer = nullptr;
    UTimer* pulseTimer = nullptr;
    uint32_t repeatStart = 0;
    int32_t repeatDelay = kRepeatDelay;
    // What the end of Return's pulse does.
    bool pulseStepped = false;
    bool pulseBracket = false;
    int32_t pulseMode = 0;
};

// A switch drawn from a vertical film strip: per value state (off and on in
// modes 1, 2, 5 and 6; the value's maximum many in mode 8; one otherwise)
// the normal, pressed and, with "rollover", hover frames.
class USwitch : public USwitchBase
{
public:
    USwitch() = default;
    USwitch(const FTypes::Rect& frame, UBitmap* bitmap, int32_t mode);
    USwitch(const FTypes::Rect& frame, UValue* value, UBitmap* bitmap, int32_t mode);
    USwitch(const USwitch& other) = default;

    int32_t getFrameIndex() const;
    // The height of one frame of the strip; the view's height without a bitmap.
    int32_t getFrameHeight() const;
    // Keeps the top-left corner, one frame big; without a bitmap the scheme's button size.
    void sizeToBitmap();

    int32_t receiveMessage(FMessage* message) override;
    bool draw(const FTypes::Rect& update) override;
    bool redrawRect(const FTypes::Rect& r) override;
    bool onMouseDown(const FTypes::Point& where) override;

    CM_DECLARE_CLASS(USwitch, USwitchBase)

protected:
    void drawStrip(UDrawPort& port, bool greyWhenDisabled);
};

// A film strip switch with an icon centred over it.
class UIconSwitch : public USwitch
{
public:
    UIconSwitch() = default;
    UIconSwitch(const FTypes::Rect& frame, UBitmap* bitmap, UBitmap* icon, int32_t mode, UValue* value);
    UIconSwitch(const FTypes::Rect& frame, UBitmap* bitmap, UBitmap* icon, int32_t mode);
    UIconSwitch(const UIconSwitch& other);
    ~UIconSwitch() override;

    virtual void setIcon(UBitmap* newIcon);
    virtual UBitmap* getIcon() const { return icon.get(); }
    void setIconOffset(const FTypes::Point& p) { iconOffset = p; }

    bool draw(const FTypes::Rect& update) override;

    CM_DECLARE_CLASS(UIconSwitch, USwitch)

private:
    FTypes::Point iconOffset;
    CmRef<UBitmap> icon;
};

// Blinks (pressed and normal frames, 250 ms each) while its value is on and
// the blink value it watches is at its minimum. Always "onoff" with
// "immediate".
class UBlinkSwitch : public USwitch
{
public:
    UBlinkSwitch() = default;
    UBlinkSwitch(const FTypes::Rect& frame, UBitmap* bitmap, UValue* value, UValue* blinkValue);
    UBlinkSwitch(const UBlinkSwitch& other);
    ~UBlinkSwitch() override;

    bool isBlinking() const { return blinking; }

    void update(CmObject* sender, int32_t message) override;
    void onIdle(int64_t now) override;

    CM_DECLARE_CLASS(UBlinkSwitch, USwitch)

private:
    void followValues();
    void stopBlinking();

    UValue* blinkValue = nullptr;
    bool blinking = false;
};

// A switch that shows a text over its film strip or over a button face the
// scheme draws.
class UTextSwitch : public USwitch
{
public:
    UTextSwitch() = default;
    // The text value gets a reference; the name is its text.
    UTextSwitch(const FTypes::Rect& frame, UBitmap* bitmap, int32_t mode, UValue* value, UStringValue* textValue);
    UTextSwitch(const FTypes::Rect& frame, UBitmap* bitmap, const char* text, int32_t mode, UValue* value);
    // Toggling modes take the scheme's text colour.
    UTextSwitch(const FTypes::Rect& frame, UBitmap* bitmap, const char* text, int32_t mode);
    UTextSwitch(const UTextSwitch& other);
    ~UTextSwitch() override;

    void setFont(const UFont& f) { font = f; }
    const UFont& getFont() const { return font; }
    void setTextOffset(const FTypes::Point& p) { textOffset = p; }
    void setTextFlags(int32_t f) { textFlags = f; }
    int32_t getTextFlags() const { return textFlags; }
    UStringValue* getTextValue() const { return textValue.get(); }

    int32_t receiveMessage(FMessage* message) override;
    bool draw(const FTypes::Rect& update) override;
    bool redrawRect(const FTypes::Rect& r) override;
    void setName(const char* text) override;
    void sizeToFit(int32_t marginRight, int32_t marginBottom) override;

    CM_DECLARE_CLASS(UTextSwitch, USwitch)

private:
    void initText();

    UFont font;
    FTypes::Point textOffset;
    CmRef<UStringValue> textValue;
    int32_t textFlags = 0;
};

// A switch with a lit and a normal text, each in its own font.
class UStateTextSwitch : public USwitch
{
public:
    UStateTextSwitch() = default;
    UStateTextSwitch(const FTypes::Rect& frame, UBitmap* bitmap, const char* normalText, const char* activeText,
                     UValue* value, int32_t mode);
    UStateTextSwitch(const FTypes::Rect& frame, UBitmap* bitmap, const char* normalText, const char* activeText,
                     int32_t mode);
    UStateTextSwitch(const UStateTextSwitch& other) = default;

    void setTextRect(const FTypes::Rect& r) { textRect = r; }
    // The text the switch shows now; null when it shows none.
    const char* getShownText() const;

    bool draw(const FTypes::Rect& update) override;

    CM_DECLARE_CLASS(UStateTextSwitch, USwitch)

private:
    void initTexts(const char* normal, const char* active);

    UFont activeFont;
    UFont normalFont;
    FTypes::String activeText;
    FTypes::String normalText;
    URect textRect;
};

// A switch whose face a function of the creator draws.
class UCustomSwitch : public USwitch
{
public:
    using DrawFunction = void (*)(UDrawPort* port, FTypes::Rect* rect, bool lit, UValue* value);

    UCustomSwitch() = default;
    UCustomSwitch(const FTypes::Rect& frame, UValue* value, DrawFunction function, int32_t mode, UBitmap* bitmap);
    UCustomSwitch(const FTypes::Rect& frame, DrawFunction function, int32_t mode, UBitmap* bitmap);
    UCustomSwitch(const UCustomSwitch& other) = default;

    bool draw(const FTypes::Rect& update) override;

    CM_DECLARE_CLASS(UCustomSwitch, USwitch)

private:
    DrawFunction drawFunction = nullptr;
};

// A flat or bevelled face with an optional icon (the bitmap) and title,
// drawn through the window so that what lies below shows through.
class UTransparentButton : public USwitchBase
{
public:
    UTransparentButton() = default;
    UTransparentButton(const FTypes::Rect& frame, UBitmap* bitmap, int32_t mode);
    UTransparentButton(const FTypes::Rect& frame, const char* title, int32_t mode);
    UTransparentButton(const FTypes::Rect& frame, UValue* value, UBitmap* icon, int32_t mode, const char* title);
    UTransparentButton(const UTransparentButton& other) = default;

    bool draw(const FTypes::Rect& update) override;
    bool redrawRect(const FTypes::Rect& r) override;

    CM_DECLARE_CLASS(UTransparentButton, USwitchBase)
};

// Widens a frame to the needed width by the view's attachment: left only
// moves the right edge, right only the left edge, else both around the centre.
FTypes::Rect widenByAttachment(const FTypes::Rect& frame, int32_t need, int32_t attachment);
// Applies a new frame through the parent, else directly without redraw.
void applyFittedFrame(UView* view, const FTypes::Rect& r);
