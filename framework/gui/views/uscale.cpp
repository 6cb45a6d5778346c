/*
 * Keeps a zoom within limits, mirrors it on an integer slider, and converts between item numbers
 * and positions. The slider follows the square root of the zoom's share of its range, so low zooms
 * get more of the travel; update() squares the position to get back. Item sizes come from a list
 * of exceptions sorted by item number, with a default size for the rest. UZoomValue applies the
 * same curve in a single value without a scale.
 */
#include "framework/gui/views/uscale.h"

#include "framework/core/fmessage.h"

#include <algorithm>
#include <cmath>

CM_IMPLEMENT_CLASS(UScale, CmObject)
CM_IMPLEMENT_CLASS(UZoomValue, UIntValue)

namespace {

constexpr int32_t kScaleSliderMax = 10000;
constexpr uint32_t kScaleWantsEdits = 0x10000;

// The scale's slider value, whose flag for edit brackets the scale reads and sets.
class UScaleZoomSlider : public UIntValue
{
public:
    UScaleZoomSlider()
        : UIntValue(0, kScaleSliderMax)
    {
    }
    bool hasFlag(uint32_t bit) const { return flags & bit; }
    void setFlag(uint32_t bit, bool state) { flags = state ? (flags | bit) : (flags & ~bit); }
};

// The slider position of a zoom within its limits, 0 to 1.
double scaleSliderFromZoom(double z, double minimum, double maximum)
{
    // Equal limits would divide by zero. Otherwise, with limits 1 to 5, a zoom of 2 is a quarter
    // of the range and sits at position 0.5.
    if (maximum == minimum)
        return 0;
    double f = (z - minimum) / (maximum - minimum);
    return f > 0 ? std::sqrt(f) : 0;
}

} // namespace

UScale::UScale(double z, double minimum, double maximum)
    : zoom(z)
    , minZoom(minimum)
    , maxZoom(maximum)
{
    zoomValue = new UScaleZoomSlider;
    setZoom(z);
    notify = true;
}

UScale::UScale(const UScale& other)
    : CmObject(other)
    , tabs(other.tabs)
    , notify(other.notify)
    , defaultSize(other.defaultSize)
    , zoom(other.zoom)
    , minZoom(other.minZoom)
    , maxZoom(other.maxZoom)
    , flags(other.flags)
{
    // The copy gets a slider of its own, so moving one scale's slider leaves the other alone.
    zoomValue = new UScaleZoomSlider;
    zoomValue->setValue(other.zoomValue->getValue());
}

UScale::~UScale()
{
    if (zoomValue) {
        // Another holder may keep the slider alive after this release, so it must not go on
        // pointing at a dead scale.
        if (zoomValue->getTarget() == this)
            zoomValue->setTarget(nullptr, 0);
        zoomValue->release();
    }
}

bool UScale::isEqual(const CmObject* other) const
{
    const UScale* o = cmCast<UScale>(other);
    if (!o)
        return false;
    if (o->minZoom != minZoom || o->maxZoom != maxZoom || o->zoom != zoom || o->defaultSize != defaultSize
        || o->tabs.size() != tabs.size())
        return false;
    for (size_t i = 0; i < tabs.size(); i++)
        if (tabs[i].item != o->tabs[i].item || tabs[i].size != o->tabs[i].size)
            return false;
    return true;
}

void UScale::onChanged(int32_t)
{
    flags &= ~kZoomChanged;
}

void UScale::setZoom(double z)
{
    zoom = std::clamp(z, minZoom, maxZoom);
    zoomValue->setNormalized(float(scaleSliderFromZoom(zoom, minZoom, maxZoom)));
    if (notify) {
        flags |= kZoomChanged;
        changed(kChanged);
    }
}

UIntValue* UScale::getZoomValue()
{
    // Makes the slider report to this scale, so that its changes arrive in update().
    zoomValue->setTarget(this, 0);
    return zoomValue;
}

bool UScale::setZoomRange(double minimum, double maximum)
{
    if (minimum >= maximum || (minimum == minZoom && maximum == maxZoom))
        return false;
    minZoom = minimum;
    maxZoom = maximum;
    // Clamps the current zoom to the new limits and moves the slider, whose position depends on
    // them: zoom 4 becomes 3 when the range shrinks to 1 to 3.
    setZoom(zoom);
    return true;
}

void UScale::update(CmObject* sender, int32_t)
{
    if (sender != zoomValue)
        return;
    double n = zoomValue->getNormalized();
    // Inverse of the square root: halfway along a range of 1 to 5 gives 1 + 4 * 0.25 = 2.
    double z = minZoom + (maxZoom - minZoom) * n * n;
    if (z != zoom)
        setZoom(z);
}

int32_t UScale::receiveMessage(FMessage* message)
{
    if (message && (message->isName("BeginEdit") || message->isName("EndEdit"))
        && message->getObject("Value") == zoomValue) {
        if (!editTarget)
            return 0;
        // The scale is added to the slider's edit message, so that the edit target can tell which
        // one is being edited.
        message->setObject("Scale", this, 0);
        editTarget->receiveMessage(message);
        return 1;
    }
    return CmObject::receiveMessage(message);
}

bool UScale::wantsEditMessages() const
{
    // The cast holds because both constructors create a UScaleZoomSlider.
    return static_cast<UScaleZoomSlider*>(zoomValue)->hasFlag(kScaleWantsEdits);
}

void UScale::setWantsEditMessages(bool state)
{
    static_cast<UScaleZoomSlider*>(zoomValue)->setFlag(kScaleWantsEdits, state);
}

void UScale::setDefaultSize(int32_t size)
{
    defaultSize = size;
    if (notify)
        changed(kChanged);
}

int32_t UScale::getDefaultSize() const
{
    // Fractions are cut off: 15 at zoom 1.5 gives 22.
    return (flags & kZoomSizes) ? int32_t(defaultSize * zoom) : defaultSize;
}

void UScale::setTab(int32_t item, int32_t size)
{
    // The binary search needs the tabs in ascending item order, which inserting at the found place
    // preserves.
    auto at = std::lower_bound(tabs.begin(), tabs.end(), item, [](const UTab& t, int32_t n) { return t.item < n; });
    if (at != tabs.end() && at->item == item) {
        if (at->size != size) {
            at->size = size;
            if (notify)
                changed(kChanged);
        }
        return;
    }
    // Inserting an item moves every later one up.
    for (auto it = at; it != tabs.end(); ++it)
        it->item++;
    // Only item numbers changed above, so the iterator is still valid. Adding item 3 to tabs 2 and
    // 5 gives 2, 3 and 6.
    tabs.insert(at, UTab { item, size });
    if (notify)
        changed(kChanged);
}

void UScale::removeItem(int32_t item)
{
    auto at = std::lower_bound(tabs.begin(), tabs.end(), item, [](const UTab& t, int32_t n) { return t.item < n; });
    if (at != tabs.end() && at->item == item)
        at = tabs.erase(at);
    // Later tabs move down even if the removed item had no tab of its own: taking item 3 out of 2,
    // 3 and 6 leaves 2 and 5.
    for (auto it = at; it != tabs.end(); ++it)
        it->item--;
}

void UScale::removeAllTabs()
{
    tabs.clear();
    if (notify)
        changed(kChanged);
}

int32_t UScale::getTabSize(int32_t position) const
{
    // The argument is an index into the tab list, not an item number.
    if (position < 0 || position >= int32_t(tabs.size()))
        return 0;
    int32_t size = tabs[size_t(position)].size;
    return (flags & kZoomSizes) ? int32_t(size * zoom) : size;
}

bool UScale::getPosition(int32_t n, int32_t& position) const
{
    // Adds up the sizes of items 1 to n, in 64 bits so that long lists do not overflow before the
    // final clamp. With default size 10 and a tab of 30 for item 2, item 3 ends at 10 + 30 + 10 =
    // 50.
    int64_t total = 0;
    int32_t last = 0;
    for (const UTab& t : tabs) {
        if (t.item > n)
            break;
        int64_t gap = int64_t(t.item) - last - 1;
        if (gap > 0)
            total += gap * defaultSize;
        total += t.size;
        last = t.item;
    }
    if (n > last)
        total += int64_t(n - last) * defaultSize;
    // Zooming the sum, not each size, keeps rounding errors from piling up.
    if (flags & kZoomSizes)
        total = int64_t(double(total) * zoom);
    position = int32_t(std::clamp<int64_t>(total, INT32_MIN, INT32_MAX));
    return true;
}

bool UScale::getItemAt(int32_t position, int32_t& item) const
{
    // The position is divided by the zoom once, so the walk can use the unzoomed sizes.
    double pos = (flags & kZoomSizes) && zoom != 0 ? position / zoom : position;
    int64_t count = 0, pixel = 0;
    int32_t last = 0;
    // Untabbed items of size 0 or less take no room: the item after them holds the position.
    auto within = [&](int64_t k) {
        return defaultSize > 0 ? count + int64_t((pos - double(pixel)) / defaultSize) : count + k;
    };
    for (const UTab& t : tabs) {
        int64_t k = int64_t(t.item) - last - 1;
        if (k > 0) {
            if (defaultSize > 0 && pos < double(pixel + k * defaultSize)) {
                item = int32_t(within(k));
                return true;
            }
            count += k;
            pixel += k * std::max(defaultSize, 0);
        }
        if (pos < double(pixel + t.size)) {
            // The answer counts the whole items before the position. With default size 10 and a
            // tab of 30 for item 2, position 25 gives 1, and getPosition() of 1 is 10, where that
            // item starts.
            item = int32_t(count);
            return true;
        }
        count++;
        pixel += t.size;
        last = t.item;
    }
    // Beyond the last tab the item is worked out from the default size; false marks this case,
    // though the item is set.
    item = int32_t(within(0));
    return false;
}

UZoomValue::UZoomValue(double minimum, double maximum)
    : UIntValue(0, kScaleSliderMax)
    , minZoom(minimum)
    , maxZoom(maximum)
{
}

void UZoomValue::applyZoom(double z)
{
    zoom = z;
    float n = float(scaleSliderFromZoom(zoom, minZoom, maxZoom));
    // Stores the slider step directly: setValue() would derive the zoom from the rounded step and
    // lose the exact figure.
    value = minimum + int32_t(std::floor(n * float(maximum - minimum)));
    changed(kChanged);
}

void UZoomValue::setZoom(double z)
{
    z = std::clamp(z, minZoom, maxZoom);
    if (z == zoom)
        return;
    applyZoom(z);
}

void UZoomValue::setZoomRange(double minimum, double maximum)
{
    if (minimum >= maximum)
        return;
    minZoom = minimum;
    maxZoom = maximum;
    // Goes past the equality test in setZoom(), since new limits move the slider even when the
    // zoom stays: zoom 2 is step 5000 in a range of 1 to 5, but 10000 in 1 to 2.
    applyZoom(std::clamp(zoom, minZoom, maxZoom));
}

void UZoomValue::setValue(int32_t v)
{
    v = bound(v);
    if (v == value)
        return;
    value = v;
    // Step 5000 of 10000 gives n 0.5, a quarter of the zoom range.
    double n = maximum == minimum ? 0 : double(value - minimum) / double(maximum - minimum);
    zoom = minZoom + (maxZoom - minZoom) * n * n;
    changed(kChanged);
}
