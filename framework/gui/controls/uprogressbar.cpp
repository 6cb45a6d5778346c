/*
 * Shows a value as a horizontal bar drawn from a small indicator record that exists only while the
 * view is attached. update converts the value to the indicator's integer scale, draw paints from
 * the record alone, and setEnabled and setStyle adjust it. UProgressIntValue calls a shared hook
 * after each setValue, so long work that reports progress can also keep something else running.
 */
#include "framework/gui/controls/uprogressbar.h"

#include "framework/gui/draw/ucolor.h"
#include "framework/gui/draw/upen.h"
#include "framework/gui/views/udrawport.h"
#include "platform/theme/theme.h"

CM_IMPLEMENT_CLASS(UProgressIntValue, UIntValue)
CM_IMPLEMENT_CLASS(UNativeProgressBar, UDialogControl)
CM_IMPLEMENT_CLASS(UProgressBar, UNativeProgressBar)

namespace {
// One hook serves all progress values; null means that none is called.
UProgressIntValue::KeepAlive gProgressKeepAlive = nullptr;
}

void UProgressIntValue::setValue(int32_t v)
{
    // The value is stored first, so the hook already finds the new progress when it runs.
    UIntValue::setValue(v);
    if (gProgressKeepAlive)
        gProgressKeepAlive();
}

void UProgressIntValue::setKeepAlive(KeepAlive fn)
{
    gProgressKeepAlive = fn;
}

UNativeProgressBar::UNativeProgressBar() = default;

UNativeProgressBar::UNativeProgressBar(const FTypes::Rect& frame, UValue* v, int32_t bits)
    : UDialogControl(frame, nullptr, v)
    , style(bits)
{
    resetBounds();
}

UNativeProgressBar::UNativeProgressBar(const FTypes::Rect& frame, int32_t bits)
    : UNativeProgressBar(frame, nullptr, bits)
{
    // The control made a plain value for the missing one; ours takes its place.
    auto* own = new UProgressIntValue;
    setValue(own);
    // The bar holds the value through setValue, so the reference that came with its creation is
    // given up here.
    own->release();
}

UNativeProgressBar::UNativeProgressBar(const UNativeProgressBar& other)
    : UDialogControl(other)
    , style(other.style)
    , text(other.text)
{
}

UNativeProgressBar::~UNativeProgressBar() = default;

void UNativeProgressBar::update(CmObject* sender, int32_t message)
{
    // A destroyed value must not be read any more, so that message goes to the base class before
    // anything touches the value. The base also handles other senders and the time when there is
    // no indicator.
    if (message == kDestroyed || !indicator || sender != value) {
        UDialogControl::update(sender, message);
        return;
    }
    auto n = int32_t(value->getNormalized() * float(kNativeRange));
    // Changes too small to reach the next whole step cause no redraw, which keeps frequent
    // progress reports cheap.
    if (n != indicator->value) {
        indicator->value = n;
        invalidate();
    }
}

bool UNativeProgressBar::draw(const FTypes::Rect&)
{
    if (!indicator)
        return true;
    const FTypes::Rect& r = indicator->rect;
    if (r.getWidth() <= 0 || r.getHeight() <= 0)
        return true;
    UDrawPort port(this);
    port.setBrush(UBrush(UColor(0xED00, 0xED00, 0xED00)));
    port.fillRect(r);
    int32_t range = indicator->maximum - indicator->minimum;
    // A range of 0, as setEnabled leaves it for a disabled bar, skips the fill and with it the
    // division by the range; background and border are still drawn.
    if (indicator->active && range > 0) {
        FTypes::Rect done = r;
        if (indicator->indeterminate) {
            // A fixed stripe stands for the busy animation.
            done.left = r.left + r.getWidth() / 3;
            // For a bar 90 wide the stripe runs from 30 to 60, whatever the value.
            done.right = r.left + 2 * r.getWidth() / 3;
        } else {
            int32_t v = indicator->value < indicator->minimum ? indicator->minimum : indicator->value;
            // The filled part is proportional: 25 in a range of 0 to 100 fills 50 of 200 pixels.
            // The product is taken in 64 bits so that a wide bar and a large range can't overflow
            // it.
            done.right = r.left + int32_t(int64_t(r.getWidth()) * (v - indicator->minimum) / range);
        }
        if (done.right > done.left) {
            port.setBrush(UBrush(UColor(0x3C00, 0x7800, 0xD800)));
            port.fillRect(done);
        }
    }
    port.setPen(UPen(UColor(0x9A00, 0x9A00, 0x9A00)));
    port.frameRect(r);
    return true;
}

bool UNativeProgressBar::redrawRect(const FTypes::Rect& r)
{
    if (!isVisible())
        return false;
    // While updates are deferred the area is only marked for later, and that counts as success. A
    // hidden bar reports false.
    if (isUpdateDeferred()) {
        invalidRect(r);
        return true;
    }
    return UDialogControl::redrawRect(r);
}

bool UNativeProgressBar::onAttach(UView* parent)
{
    bool result = UControl::onAttach(parent);
    // The record has to exist before placeIndicator, which writes into it. Each attach starts a
    // new one and takes the busy flag from the stored style.
    indicator = std::make_unique<Indicator>();
    placeIndicator();
    indicator->indeterminate = (style & kIndeterminate) != 0;
    indicator->minimum = 0;
    indicator->maximum = kNativeRange;
    changed(kChanged);
    return result;
}

// The indicator fills the bar's width, centred in its height; a bar too low
// for the large one takes the normal thickness.
void UNativeProgressBar::placeIndicator()
{
    int32_t thickness = 0;
    int32_t size = 2;
    platform::theme::getMetric(platform::theme::kMetricLargeProgressBarThickness, thickness);
    if (getHeight() < thickness) {
        platform::theme::getMetric(platform::theme::kMetricNormalProgressBarThickness, thickness);
        size = 0;
    }
    // The extra -1 leaves a pixel above and below the thickness: a height of 30 and a thickness of
    // 16 give d = 6 and a rectangle from 6 to 24, 18 high.
    int32_t d = (getHeight() - thickness) / 2 - 1;
    indicator->rect = FTypes::Rect(0, d, getWidth(), getHeight() - d);
    indicator->size = size;
}

// A detached bar has nothing to place; the next attach measures it afresh.
bool UNativeProgressBar::onParentResized(const FTypes::Rect& oldBounds)
{
    // A bar stretched with its dialog draws to its new frame.
    if (indicator)
        placeIndicator();
    return UDialogControl::onParentResized(oldBounds);
}

bool UNativeProgressBar::onDetach(UView* parent)
{
    // Without the record, draw paints nothing and update falls back to the base class until the
    // bar is attached again.
    indicator.reset();
    return UView::onDetach(parent);
}

void UNativeProgressBar::setEnabled(bool state)
{
    UDialogControl::setEnabled(state);
    if (!indicator)
        return;
    indicator->active = state;
    // A maximum of 0 empties the range, so draw leaves out the fill. The indicator's value is kept
    // and still follows updates, so enabling the bar shows the current progress.
    indicator->maximum = state ? kNativeRange : 0;
    indicator->minimum = 0;
    invalidate();
}

void UNativeProgressBar::setStyle(int32_t bits)
{
    // The bits are kept even while detached, since onAttach reads them for the new indicator.
    style = bits;
    if (indicator)
        indicator->indeterminate = (style & kIndeterminate) != 0;
    invalidate();
}

void UNativeProgressBar::setText(const char* t)
{
    // A null text is stored as an empty string; only a given text on an attached bar redraws at
    // once.
    text = t ? t : "";
    if (t && isAttached())
        redrawRect(getClientRect());
}
