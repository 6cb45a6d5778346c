#pragma once
#include "framework/gui/controls/ucontrol.h"

#include <cstdint>

class UBitmapFont;
class UBrush;
class UFont;
class UIntValue;
class UScrollView;
class UTimer;

// The text displays of the scroll displays belong to the lists layer above,
// which installs their makers here. Without it the definitions make no view.
class IScrollTextDisplays
{
public:
    virtual ~IScrollTextDisplays() = default;

    // The installed makers, or null. Not owned.
    static IScrollTextDisplays* get();
    static void set(IScrollTextDisplays* makers);

    // New views over the text value, or null.
    virtual UView* createFullTextDisplay(const FTypes::Rect& r, UValue* text) = 0;
    virtual UView* createBitmapTextDisplay(const FTypes::Rect& r, UValue* text, UBitmapFont* font) = 0;
    // The text a kind of "UTextDisplay" shows and its font; false for other views.
    virtual bool getDisplayText(UView* view, FTypes::String& text, const UFont*& font) = 0;
    // Only for kinds of "UTextDisplay".
    virtual void setDisplayFont(UView* view, const UFont& font) = 0;
    virtual void setDisplayBrush(UView* view, const UBrush& brush) = 0;
};

// How a scroll display makes the two copies of its text and how wide a text
// is. The plain definition uses font text displays, the bitmap one
// bitmap-font text displays; a view it cannot measure is 0 wide.
class UScrollDisplayDef : public CmObject
{
    CM_DECLARE_IDENTITY(UScrollDisplayDef, CmObject)
public:
    UScrollDisplayDef() = default;
    UScrollDisplayDef(const UScrollDisplayDef&) = default;
    UScrollDisplayDef* clone() const override { return new UScrollDisplayDef(*this); }

    // A new view showing the text value in the rectangle, or null.
    virtual UView* createTextDisplay(const FTypes::Rect& r, UValue* text);
    // The width of the view's text in pixels; 0 for null and for views it does not know.
    virtual int32_t measureText(UView* view);
};

class UBitmapScrollDisplayDef : public UScrollDisplayDef
{
    CM_DECLARE_IDENTITY(UBitmapScrollDisplayDef, UScrollDisplayDef)
public:
    // Holds a reference to the font, which may be null.
    explicit UBitmapScrollDisplayDef(UBitmapFont* font);
    UBitmapScrollDisplayDef(const UBitmapScrollDisplayDef& other);
    UBitmapScrollDisplayDef& operator=(const UBitmapScrollDisplayDef&) = delete;
    ~UBitmapScrollDisplayDef() override;
    UBitmapScrollDisplayDef* clone() const override { return new UBitmapScrollDisplayDef(*this); }

    UBitmapFont* getFont() const { return font; }

    UView* createTextDisplay(const FTypes::Rect& r, UValue* text) override;
    // Bitmap-font text displays measured by the font.
    int32_t measureText(UView* view) override;

private:
    UBitmapFont* font = nullptr;
};

// A ticker: one line of text scrolling sideways through the control in an
// endless loop. Two copies of the text sit one behind the other in a scroll
// view, so the position can jump back to 0 without a seam when the second
// copy reaches the start. The control's value is the text; a second value
// chooses the mode: 0 loops, 1 makes one fast pass and stops. A click
// without dragging starts or stops it; dragging scrubs the text. Main thread.
class UScrollDisplay : public UControl
{
    CM_DECLARE_IDENTITY(UScrollDisplay, UControl)
public:
    enum : int32_t {
        kDefaultGap = 10,
        kDefaultStep = 1,
        kDefaultInterval = 150,
    };

    UScrollDisplay();
    // Null values and definition are made here; given ones get a reference.
    UScrollDisplay(const FTypes::Rect& frame, UValue* text, uint64_t scrollStyle, UScrollDisplayDef* definition,
                   UValue* mode, const char* name);
    // The copy shares the text, mode and definition and makes its own copies
    // of the text at the source's place; it stands still until started.
    UScrollDisplay(const UScrollDisplay& other);
    UScrollDisplay& operator=(const UScrollDisplay&) = delete;
    ~UScrollDisplay() override;
    UScrollDisplay* clone() const override { return new UScrollDisplay(*this); }

    void setRunning(bool state);
    bool isRunning() const { return running; }
    void setMode(int32_t mode);
    int32_t getMode() const;
    // Pixels a tick, pixels between the text and its repeat, milliseconds
    // between ticks; a running ticker goes on at the new rate.
    void setMotion(int32_t stepPixels, int32_t gapPixels, int32_t intervalMs);
    int32_t getStep() const { return step; }
    int32_t getGap() const { return gap; }
    int32_t getTickInterval() const { return tickInterval; }
    // Also the text displays' brush.
    void setBackground(const UBrush& brush);
    // The text displays' font; the copies are placed again.
    void setFont(const UFont& font);

    void update(CmObject* sender, int32_t message) override;
    // "Timer": one tick.
    int32_t receiveMessage(FMessage* message) override;
    bool redrawRect(const FTypes::Rect& r) override;
    bool onMouseDown(const FTypes::Point& p) override;
    // The desktop's search for the value under the mouse passes over a ticker.
    bool isValueEditor() const override { return false; }

    int32_t getPosition() const;
    UIntValue* getPositionValue() const { return positionValue; }
    UView* getFirstDisplay() const { return firstDisplay; }
    UView* getSecondDisplay() const { return secondDisplay; }
    UView* getContentView() const { return contentView; }
    UScrollView* getScrollView() const { return scrollView; }
    UTimer* getTimer() const { return timer; }
    // The interval of the current mode: a tenth of the tick interval in mode 1.
    uint32_t getCurrentInterval() const;

private:
    void buildContent();
    void layout();
    // The place of mode 1's pass: the first copy's end, plus the gap, less the display's width.
    void setFastPassStart();
    int32_t secondLeft() const;

    int32_t gap = kDefaultGap;
    int32_t step = kDefaultStep;
    int32_t tickInterval = kDefaultInterval;
    bool running = false;
    uint64_t scrollStyle = 0;
    UValue* modeValue = nullptr;
    UScrollView* scrollView = nullptr;
    UView* contentView = nullptr;
    UIntValue* positionValue = nullptr;
    UView* firstDisplay = nullptr;
    UView* secondDisplay = nullptr;
    UTimer* timer = nullptr;
    UScrollDisplayDef* definition = nullptr;
};
