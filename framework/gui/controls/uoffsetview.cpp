/*
 * Shifts a group of subviews as one block, its place on each axis given by a value's normalised
 * position. Both constructors that take values hold them and the destructor lets them go. A change
 * message from either value, attaching, detaching and a resize all lead to layout, which measures
 * the block where it stands and moves it by the difference. Skins create the view through
 * createFromNode, registered under a class name.
 */
#include "framework/gui/controls/uoffsetview.h"

#include "framework/core/fstartup.h"
#include "framework/gui/controls/uaxisvalue.h"

#include <climits>
#include <cstdlib>
#include <vector>

CM_IMPLEMENT_CLASS(UOffsetView, UControl)

namespace {

const FInitializer gOffsetViewInitializer(&UOffsetView::registerControlClass, "UOffsetView");

const UControlClasses::StyleWord kOffsetViewWords[] = {
    { "invert-xvalue", UOffsetView::kInvertX },
    { "invert-yvalue", UOffsetView::kInvertY },
};

} // namespace

UOffsetView::UOffsetView()
    : UControl(FTypes::Rect(), nullptr, nullptr)
{
}

UOffsetView::UOffsetView(const FTypes::Rect& frame, UValue* x, UValue* y, int32_t style)
    : UControl(frame, nullptr, nullptr)
    , xValue(x)
    , yValue(y)
    , style(style)
{
    // Each axis holds its value separately, and the destructor lets go once per axis, so the
    // pairing also holds when one value serves both.
    axisValueHold(xValue, this);
    axisValueHold(yValue, this);
    layout();
}

UOffsetView::UOffsetView(const UOffsetView& other)
    : UControl(other)
    , xValue(other.xValue)
    , yValue(other.yValue)
    , style(other.style)
{
    axisValueHold(xValue, this);
    axisValueHold(yValue, this);
}

UOffsetView::~UOffsetView()
{
    axisValueLetGo(xValue, this);
    axisValueLetGo(yValue, this);
}

void UOffsetView::layout()
{
    if (!subviews || subviews->empty())
        return;
    // The rectangle starts inside out, so the first frame joined sets all four edges and no false
    // origin at 0 enters the union.
    FTypes::Rect content(INT_MAX, INT_MAX, -INT_MAX, -INT_MAX);
    for (UView* v : *subviews)
        content.join(v->getFrame());
    int32_t dx = 0, dy = 0;
    if (xValue) {
        float n = axisValueNormalized(xValue, style & kInvertX);
        // The free space is frame width less block width, and subtracting content.left turns the
        // target into a shift. For a frame of 200, a block of 50 at left 10 and n = 0.5, dx is 75
        // - 10 = 65. A block wider than the frame has negative space: 300 in 200 at n = 1 puts its
        // left edge at -100 and its right edge at 200.
        dx = int32_t(n * float(frame.getWidth() - content.getWidth()) - float(content.left));
    }
    if (yValue) {
        float n = axisValueNormalized(yValue, style & kInvertY);
        dy = int32_t(n * float(frame.getHeight() - content.getHeight()) - float(content.top));
    }
    // Shifts are relative to the present position, so a second layout with nothing changed ends
    // here. An axis without a value keeps a shift of 0 and its subviews stay where they are on it.
    if (!dx && !dy)
        return;
    // The loop runs over a copy, so it doesn't depend on the view's own list staying unchanged
    // while frames are set.
    std::vector<UView*> list(*subviews);
    for (UView* v : list) {
        FTypes::Rect r = v->getFrame();
        r.offset(dx, dy);
        v->setFrame(r, true);
    }
}

void UOffsetView::update(CmObject* sender, int32_t message)
{
    // The test for a null sender matters when an axis has no value: a null sender would otherwise
    // equal the null member.
    if ((sender == xValue || sender == yValue) && sender && message == kChanged)
        layout();
}

bool UOffsetView::onAttach(UView* parent)
{
    bool result = UControl::onAttach(parent);
    layout();
    return result;
}

// The values place the subviews within the frame: a new frame places them anew.
bool UOffsetView::onParentResized(const FTypes::Rect& oldBounds)
{
    const bool result = UControl::onParentResized(oldBounds);
    layout();
    return result;
}

bool UOffsetView::onDetach(UView* parent)
{
    bool result = UView::onDetach(parent);
    layout();
    return result;
}

UView* UOffsetView::createFromNode(FViewNode* node, IController* controller)
{
    IControlNodeReader* reader = IControlNodeReader::get();
    if (!reader || !node)
        return nullptr;
    int32_t style = UControlClasses::parseStyleWords(reader->getAttribute(node, "style"), kOffsetViewWords,
                                                     int32_t(std::size(kOffsetViewWords)));
    // The caller receives a newly created view. Each value is looked up by its own attribute, so
    // the two axes can be bound independently.
    return new UOffsetView(reader->getRect(node), axisValueFind(reader, node, controller, "xvalue"),
                           axisValueFind(reader, node, controller, "yvalue"), style);
}

bool UOffsetView::registerControlClass()
{
    UControlClasses::add("uoffsetview", &UOffsetView::createFromNode);
    return true;
}
