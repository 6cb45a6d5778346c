/*
 * Turns one or two values into the edges of a view's first subview. layout() is the common path:
 * for each axis that has a value it reads the subview's current frame, lets stretchAxis() move the
 * edges the style names, and sets the frame back. Construction from values, a changed notice from
 * either value, a resized parent, and attaching or detaching all lead there. The view takes hold
 * of its values when built or copied and lets go of them in the destructor.
 */
#include "framework/gui/controls/ustretchview.h"

#include "framework/core/fstartup.h"
#include "framework/gui/controls/uaxisvalue.h"

#include <cstdlib>

CM_IMPLEMENT_CLASS(UStretchView, UControl)

namespace {

const FInitializer gStretchViewInitializer(&UStretchView::registerControlClass, "UStretchView");

const UControlClasses::StyleWord kStretchViewWords[] = {
    { "invert-xvalue", UStretchView::kInvertX },      { "invert-yvalue", UStretchView::kInvertY },
    { "stretch-left", UStretchView::kStretchLeft },    { "stretch-top", UStretchView::kStretchTop },
    { "stretch-right", UStretchView::kStretchRight },  { "stretch-bottom", UStretchView::kStretchBottom },
    { "stretch-all", UStretchView::kStretchAll },
};

// A fraction given by the caller wins. Otherwise a value with minimum 32 and maximum 128 yields
// 0.25, so the subview never shrinks below a quarter.
float stretchFraction(UValue* value, float minFraction)
{
    if (minFraction != 0.0f)
        return minFraction;
    // A value whose maximum is 0 has no share to take: the fraction is 0.
    float maximum = value->getMaxFloat();
    return maximum == 0.0f ? 0.0f : value->getMinFloat() / maximum;
}

// One axis: the low and high edges of the subview in a view of that extent.
void stretchAxis(int32_t& low, int32_t& high, int32_t extent, float n, float f, bool fromLow, bool fromHigh)
{
    // The high edge stays put and the low edge moves. With high 200 and f 0.25, m is 50: n 0 gives
    // low 150, n 0.5 gives 75 and n 1 gives 0.
    if (fromLow && !fromHigh) {
        int32_t m = int32_t(f * float(high));
        low = int32_t(float(high - m) - float(high - m) * n);
    } else if (fromHigh && !fromLow) {
        // The low edge stays put and the room runs from it to the extent. With extent 300, low 100
        // and f 0.25, high goes from 150 at n 0 to 300 at n 1.
        int32_t s = extent - low;
        int32_t m = int32_t(f * float(s));
        high = int32_t(float(m) + (float(low) + float(s - m) * n));
    } else if (fromLow && fromHigh) {
        // Both edges move evenly about the centre, whatever they were before. Extent 300 and f 0.2
        // give 120 to 180 at n 0 and 0 to 300 at n 1. Halving drops the odd unit, so an extent of
        // 301 also ends at 300.
        int32_t h = extent / 2;
        int32_t m = int32_t(f * float(h));
        high = int32_t(float(m) + (float(h) + float(h - m) * n));
        low = 2 * h - high;
    }
}

} // namespace

UStretchView::UStretchView()
    : UControl(FTypes::Rect(), nullptr, nullptr)
{
}

UStretchView::UStretchView(const FTypes::Rect& frame, UValue* x, UValue* y, int32_t style, float xMin,
                           float yMin)
    : UControl(frame, nullptr, nullptr)
    , xValue(x)
    , yValue(y)
    , style(style)
    , xMinFraction(xMin)
    , yMinFraction(yMin)
{
    for (UValue* v : { xValue, yValue })
        if (v) {
            axisValueHold(v, this);
            v->deferChanged(kChanged);
        }
    // Does nothing while there is no subview; onAttach() lays out again.
    layout();
}

UStretchView::UStretchView(const UStretchView& other)
    : UControl(other)
    , xValue(other.xValue)
    , yValue(other.yValue)
    , style(other.style)
    , xMinFraction(other.xMinFraction)
    , yMinFraction(other.yMinFraction)
{
    // The copy shares the values, so it takes its own hold to match the letting go in its
    // destructor.
    axisValueHold(xValue, this);
    axisValueHold(yValue, this);
}

UStretchView::~UStretchView()
{
    axisValueLetGo(xValue, this);
    axisValueLetGo(yValue, this);
}

void UStretchView::layout()
{
    UView* first = getFirstSubview();
    if (!first)
        return;
    // Starting from the current frame keeps whatever the style leaves alone: the fixed edge, or a
    // whole axis without a value.
    FTypes::Rect r = first->getFrame();
    if (xValue)
        stretchAxis(r.left, r.right, frame.getWidth(), axisValueNormalized(xValue, style & kInvertX),
                    stretchFraction(xValue, xMinFraction), style & kStretchLeft, style & kStretchRight);
    if (yValue)
        stretchAxis(r.top, r.bottom, frame.getHeight(), axisValueNormalized(yValue, style & kInvertY),
                    stretchFraction(yValue, yMinFraction), style & kStretchTop, style & kStretchBottom);
    first->setFrame(r, true);
}

void UStretchView::update(CmObject* sender, int32_t message)
{
    // The test for a null sender matters because an axis without a value is null too and would
    // match it.
    if ((sender == xValue || sender == yValue) && sender && message == kChanged)
        layout();
}

bool UStretchView::onAttach(UView* parent)
{
    bool result = UControl::onAttach(parent);
    layout();
    return result;
}

// The values place the subviews within the frame: a new frame places them anew.
bool UStretchView::onParentResized(const FTypes::Rect& oldBounds)
{
    const bool result = UControl::onParentResized(oldBounds);
    layout();
    return result;
}

bool UStretchView::onDetach(UView* parent)
{
    bool result = UView::onDetach(parent);
    layout();
    return result;
}

UView* UStretchView::createFromNode(FViewNode* node, IController* controller)
{
    IControlNodeReader* reader = IControlNodeReader::get();
    if (!reader || !node)
        return nullptr;
    int32_t style = UControlClasses::parseStyleWords(reader->getAttribute(node, "style"), kStretchViewWords,
                                                     int32_t(std::size(kStretchViewWords)));
    // Whole percent only: "25" gives 0.25 and "12.5" gives 0.12. A missing or empty attribute
    // gives 0, which makes stretchFraction() use the value's own range.
    auto percent = [&](const char* key) {
        const char* text = reader->getAttribute(node, key);
        return text && *text ? float(std::atoi(text)) / 100.0f : 0.0f;
    };
    return new UStretchView(reader->getRect(node), axisValueFind(reader, node, controller, "xvalue"),
                            axisValueFind(reader, node, controller, "yvalue"), style, percent("xminpercent"),
                            percent("yminpercent"));
}

bool UStretchView::registerControlClass()
{
    UControlClasses::add("ustretchview", &UStretchView::createFromNode);
    return true;
}
