/*
 * Scrolls a line of text by moving a single position value: a timer tick, a drag or a restart
 * writes positionValue, and the scroll view it is handed to shows the content at that place. The
 * content holds two copies of the text, made and measured by the definition, which goes through
 * the installed IScrollTextDisplays. layout() decides where the second copy starts, and that place
 * is the length of the loop for ticks and dragging alike, so it runs again when the text, font or
 * gap changes. setRunning() makes and destroys the timer, and a new mode or interval takes effect
 * only when it makes a fresh one.
 */
#include "framework/gui/controls/uscrolldisplay.h"

#include "framework/core/fmessage.h"
#include "framework/gui/draw/ubitmapfont.h"
#include "framework/gui/draw/ufont.h"
#include "framework/gui/values/uintvalue.h"
#include "framework/gui/values/ustringvalue.h"
#include "framework/gui/views/uscrollview.h"
#include "framework/gui/views/utimer.h"
#include "framework/gui/views/uwindow.h"
#include "framework/gui/views/uwindowservices.h"

#include <algorithm>

namespace {
// Borrowed: set() only overwrites the pointer, so whoever installs the makers must keep them alive
// until they are replaced or set to null.
IScrollTextDisplays* gScrollTextDisplays = nullptr;
} // namespace

IScrollTextDisplays* IScrollTextDisplays::get()
{
    return gScrollTextDisplays;
}

void IScrollTextDisplays::set(IScrollTextDisplays* makers)
{
    gScrollTextDisplays = makers;
}

UView* UScrollDisplayDef::createTextDisplay(const FTypes::Rect& r, UValue* text)
{
    return gScrollTextDisplays ? gScrollTextDisplays->createFullTextDisplay(r, text) : nullptr;
}

int32_t UScrollDisplayDef::measureText(UView* view)
{
    FTypes::String text;
    const UFont* font = nullptr;
    if (!view || !gScrollTextDisplays || !view->isKindOf("UTextDisplay")
        || !gScrollTextDisplays->getDisplayText(view, text, font) || !font)
        return 0;
    return font->getStringWidth(text.text());
}

UView* UBitmapScrollDisplayDef::createTextDisplay(const FTypes::Rect& r, UValue* text)
{
    return gScrollTextDisplays ? gScrollTextDisplays->createBitmapTextDisplay(r, text, font) : nullptr;
}

// The width comes from the definition's own font; viewFont is only there to receive the out
// parameter, so unlike the plain definition a null there does not matter.
int32_t UBitmapScrollDisplayDef::measureText(UView* view)
{
    FTypes::String text;
    const UFont* viewFont = nullptr;
    if (!view || !font || !gScrollTextDisplays || !view->isKindOf("UBitmapTextDisplay")
        || !gScrollTextDisplays->getDisplayText(view, text, viewFont))
        return 0;
    return font->getStringWidth(text.text());
}

UBitmapScrollDisplayDef::UBitmapScrollDisplayDef(UBitmapFont* f)
    : font(f)
{
    if (font)
        font->incRef();
}

// Clones share the font, so each takes its own reference to match the release in the destructor.
UBitmapScrollDisplayDef::UBitmapScrollDisplayDef(const UBitmapScrollDisplayDef& other)
    : UScrollDisplayDef(other)
    , font(other.font)
{
    if (font)
        font->incRef();
}

UBitmapScrollDisplayDef::~UBitmapScrollDisplayDef()
{
    if (font)
        font->release();
}

UScrollDisplay::UScrollDisplay() = default;

UScrollDisplay::UScrollDisplay(const FTypes::Rect& frame, UValue* text, uint64_t styleBits,
                               UScrollDisplayDef* def, UValue* mode, const char* name)
    : UControl(frame, name, text)
    , scrollStyle(styleBits)
    , definition(def ? def : new UScrollDisplayDef)
{
    // A definition made here keeps the reference it was created with, a given one needs another;
    // the destructor releases once in both cases. The mode value below follows the same rule.
    if (def)
        def->incRef();
    if (mode) {
        modeValue = mode;
        modeValue->incRef();
    } else {
        modeValue = new UIntValue(0, 1);
    }
    modeValue->addDependent(this);
    if (!text) {
        // A ticker needs a text value to watch and to hand to both displays. The creating
        // reference is dropped once the control has taken the value.
        auto* made = new UStringValue;
        setValue(made);
        made->release();
    }
    // The content must exist first: setFastPassStart() writes positionValue, which buildContent()
    // makes, and reads the width layout() gave the first copy.
    buildContent();
    setRunning(true);
    if (getMode() == 1)
        setFastPassStart();
}

UScrollDisplay::UScrollDisplay(const UScrollDisplay& other)
    : UControl(other)
    , gap(other.gap)
    , step(other.step)
    , tickInterval(other.tickInterval)
    , scrollStyle(other.scrollStyle)
    , modeValue(other.modeValue)
    , definition(other.definition)
{
    if (modeValue)
        modeValue->incRef();
    if (definition)
        definition->incRef();
    // A source made by the default constructor has no definition to build from, so its copy stays
    // empty too.
    if (!definition || !value)
        return;
    buildContent();
    positionValue->setValue(other.getPosition());
}

void UScrollDisplay::buildContent()
{
    const FTypes::Rect r(0, 0, getWidth(), getHeight());
    // Both displays are views over the same value, so they show the same text. Either may be null
    // when no makers are installed, and the code after this allows for that.
    firstDisplay = definition->createTextDisplay(r, value);
    secondDisplay = definition->createTextDisplay(r, value);
    contentView = new UView(r);
    if (firstDisplay)
        contentView->addView(firstDisplay);
    if (secondDisplay)
        contentView->addView(secondDisplay);
    positionValue = new UIntValue(0, 2147483647);
    // The range is the display's own: the copies' places, not the content's overhang.
    scrollView = new UScrollView(r, scrollStyle | UScrollView::kTransparent | UScrollView::kNoBitCopy
                                         | UScrollView::kOwnHorizontalRange,
                                 contentView, 16);
    // From here on, writing positionValue is what moves the text. This control keeps its creating
    // reference until the destructor.
    scrollView->setHScrollValue(positionValue);
    addView(scrollView);
    layout();
}

UScrollDisplay::~UScrollDisplay()
{
    if (timer) {
        destroyTimer(timer);
        timer = nullptr;
    }
    if (definition)
        definition->release();
    if (positionValue)
        positionValue->release();
    if (modeValue) {
        modeValue->removeDependent(this);
        modeValue->release();
    }
}

int32_t UScrollDisplay::getMode() const
{
    return modeValue ? modeValue->getValue() : 0;
}

uint32_t UScrollDisplay::getCurrentInterval() const
{
    return uint32_t(getMode() == 1 ? tickInterval / 10 : tickInterval);
}

int32_t UScrollDisplay::getPosition() const
{
    return positionValue ? positionValue->getValue() : 0;
}

// The loop length: at this position the second copy stands exactly where the first stood at 0.
// Without a second display the control's width serves instead.
int32_t UScrollDisplay::secondLeft() const
{
    return secondDisplay ? secondDisplay->getFrame().left : std::max(getWidth(), 0);
}

void UScrollDisplay::layout()
{
    if (!definition || !contentView)
        return;
    const int32_t t = definition->measureText(firstDisplay);
    const int32_t height = getHeight();
    // The gap is a minimum. With a width of 200 and a gap of 10, a 300 pixel text repeats at 310,
    // but a 50 pixel text repeats at 200 rather than 60, so the second copy starts outside the
    // view.
    const int32_t offset = std::max(t + gap, getWidth());
    if (firstDisplay)
        firstDisplay->setFrame(FTypes::Rect(0, 0, t, height), true);
    if (secondDisplay)
        secondDisplay->setFrame(FTypes::Rect(offset, 0, offset + t, height), true);
    contentView->setFrame(FTypes::Rect(0, 0, offset + t, height), true);
    if (positionValue)
        positionValue->setMax(offset + t);
}

void UScrollDisplay::setFastPassStart()
{
    int32_t first = firstDisplay ? firstDisplay->getFrame().getWidth() : 0;
    // With a 300 pixel text, a gap of 10 and a width of 200 the pass starts at 110. The second
    // copy, at 310, is then just beyond the right edge and travels the full width before the loop
    // ends.
    positionValue->setValue(first + gap - getWidth());
}

// The old timer goes first in every case, so there is never more than one. The interval is read
// only when the timer is made, which is why callers pass true again to a running ticker after
// changing mode or rate.
void UScrollDisplay::setRunning(bool state)
{
    running = state;
    if (timer) {
        destroyTimer(timer);
        timer = nullptr;
    }
    if (running)
        timer = new UTimer(this, 0, getCurrentInterval());
}

void UScrollDisplay::setMode(int32_t mode)
{
    if (modeValue && modeValue->getValue() != mode)
        modeValue->setValue(mode);
}

void UScrollDisplay::setMotion(int32_t stepPixels, int32_t gapPixels, int32_t intervalMs)
{
    step = stepPixels;
    gap = gapPixels;
    tickInterval = intervalMs;
    layout();
    if (running)
        setRunning(true);
}

void UScrollDisplay::setBackground(const UBrush& brush)
{
    if (scrollView)
        scrollView->setBackground(brush);
    if (gScrollTextDisplays)
        for (UView* display : { firstDisplay, secondDisplay })
            if (display && display->isKindOf("UTextDisplay"))
                gScrollTextDisplays->setDisplayBrush(display, brush);
}

void UScrollDisplay::setFont(const UFont& font)
{
    if (gScrollTextDisplays)
        for (UView* display : { firstDisplay, secondDisplay })
            if (display && display->isKindOf("UTextDisplay"))
                gScrollTextDisplays->setDisplayFont(display, font);
    layout();
}

int32_t UScrollDisplay::receiveMessage(FMessage* message)
{
    if (!message || !message->isName("Timer"))
        return 0;
    // Mode 1 moves three steps a tick, and its ticks come ten times as often: with the defaults, 3
    // pixels every 15 ms instead of 1 every 150 ms.
    int32_t next = getPosition() + step;
    if (getMode() == 1)
        next += 2 * step;
    if (next < secondLeft()) {
        positionValue->setValue(next);
    } else {
        // Any overshoot is dropped: with a step of 4 and the second copy at 310, position 308 goes
        // to 0, not 2. In mode 1 this is the end of the pass.
        positionValue->setValue(0);
        if (getMode() == 1)
            setRunning(false);
    }
    return 1;
}

void UScrollDisplay::update(CmObject* sender, int32_t message)
{
    if (message == kChanged && sender && sender == value && positionValue) {
        // New text has a new width, so the copies are placed before the position returns to 0.
        // This also starts a ticker that had been stopped.
        layout();
        positionValue->setValue(0);
        setRunning(true);
    } else if (message == kChanged && sender && sender == modeValue && positionValue) {
        if (getMode() == 1)
            setFastPassStart();
        setRunning(true);
    }
    UControl::update(sender, message);
}

bool UScrollDisplay::redrawRect(const FTypes::Rect& r)
{
    if (!isVisible())
        return true;
    if (isUpdateDeferred()) {
        invalidRect(r);
        return true;
    }
    invalidate();
    if (UWindow* w = getWindow())
        w->redrawWindow(true);
    return true;
}

bool UScrollDisplay::onMouseDown(const FTypes::Point& p)
{
    UWindowServices& services = UWindowServices::get();
    if (!services.checkDragStart()) {
        setRunning(!running);
        return true;
    }
    bool wasRunning = running;
    // The timer is stopped so that ticks do not move the text while the mouse does; the earlier
    // state comes back after the loop.
    setRunning(false);
    const int32_t p0 = getPosition();
    const int32_t length = secondLeft();
    positionValue->beginEdit();
    int32_t last = p0;
    FTypes::Point current = p;
    while (getMouseButtons()) {
        if (length > 0) {
            // Measured from the click, not from the last pass, so rounding or wrapping never adds
            // up. Moving the pointer left raises the position, which draws the text along with it.
            int64_t wanted = int64_t(p0) + (p.x - current.x);
            // Brings a negative place into range before the remainder. With a length of 310, a
            // start of 20 and a drag of 50 to the right, -30 becomes 309970, and the remainder is
            // 280, which is 30 before the loop's end. The second test catches drags of more than
            // 1000 lengths.
            if (wanted < 0)
                wanted += 1000 * int64_t(length);
            wanted %= length;
            if (wanted < 0)
                wanted += length;
            if (wanted != last) {
                last = int32_t(wanted);
                positionValue->setValueNotify(last);
            }
        }
        getMousePosition(current);
        if (!services.trackIdle())
            break;
    }
    positionValue->endEdit();
    setRunning(wasRunning);
    return true;
}
