#include "framework/gui/controls/uoffsetview.h"

#include "framework/core/fcontroller.h"
#include "framework/core/fstartup.h"
#include "framework/gui/values/uvalue.h"
#include "framework/gui/views/ucontrolclasses.h"

#include <climits>
#include <cstdlib>
#include <vector>

CM_IMPLEMENT_CLASS(UOffsetView, UControl)
CM_IMPLEMENT_CLASS(UStretchView, UControl)

namespace {

const FInitializer gOffsetViewInitializer(&UOffsetView::registerControlClass, "UOffsetView");
const FInitializer gStretchViewInitializer(&UStretchView::registerControlClass, "UStretchView");

const UControlClasses::StyleWord kOffsetViewWords[] = {
    { "invert-xvalue", UOffsetView::kInvertX },
    { "invert-yvalue", UOffsetView::kInvertY },
};

const UControlClasses::StyleWord kStretchViewWords[] = {
    { "invert-xvalue", UStretchView::kInvertX },      { "invert-yvalue", UStretchView::kInvertY },
    { "stretch-left", UStretchView::kStretchLeft },    { "stretch-top", UStretchView::kStretchTop },
    { "stretch-right", UStretchView::kStretchRight },  { "stretch-bottom", UStretchView::kStretchBottom },
    { "stretch-all", UStretchView::kStretchAll },
};

void stretchHold(UValue* value, CmObject* dependent)
{
    if (!value)
        return;
    value->addDependent(dependent);
    value->addRef();
}

void stretchLetGo(UValue*& value, CmObject* dependent)
{
    if (!value)
        return;
    value->removeDependent(dependent);
    value->release();
    value = nullptr;
}

UValue* stretchFindValue(IControlNodeReader* reader, FViewNode* node, IController* controller, const char* key)
{
    const char* name = reader->getAttribute(node, key);
    if (!controller || !name || !*name)
        return nullptr;
    return dynamic_cast<UValue*>(controller->findValue(name));
}

float stretchNormalized(UValue* value, bool invert)
{
    float n = value->getNormalized();
    return invert ? 1.0f - n : n;
}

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
    if (fromLow && !fromHigh) {
        int32_t m = int32_t(f * float(high));
        low = int32_t(float(high - m) - float(high - m) * n);
    } else if (fromHigh && !fromLow) {
        int32_t s = extent - low;
        int32_t m = int32_t(f * float(s));
        high = int32_t(float(m) + (float(low) + float(s - m) * n));
    } else if (fromLow && fromHigh) {
        int32_t h = extent / 2;
        int32_t m = int32_t(f * float(h));
        high = int32_t(float(m) + (float(h) + float(h - m) * n));
        low = 2 * h - high;
    }
}

} // namespace

// ---- UOffsetView ----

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
    stretchHold(xValue, this);
    stretchHold(yValue, this);
    layout();
}

UOffsetView::UOffsetView(const UOffsetView& other)
    : UControl(other)
    , xValue(other.xValue)
    , yValue(other.yValue)
    , style(other.style)
{
    stretchHold(xValue, this);
    stretchHold(yValue, this);
}

UOffsetView::~UOffsetView()
{
    stretchLetGo(xValue, this);
    stretchLetGo(yValue, this);
}

void UOffsetView::layout()
{
    if (!subviews || subviews->empty())
        return;
    FTypes::Rect content(INT_MAX, INT_MAX, -INT_MAX, -INT_MAX);
    for (UView* v : *subviews)
        content.join(v->getFrame());
    int32_t dx = 0, dy = 0;
    if (xValue) {
        float n = stretchNormalized(xValue, style & kInvertX);
        dx = int32_t(n * float(frame.getWidth() - content.getWidth()) - float(content.left));
    }
    if (yValue) {
        float n = stretchNormalized(yValue, style & kInvertY);
        dy = int32_t(n * float(frame.getHeight() - content.getHeight()) - float(content.top));
    }
    if (!dx && !dy)
        return;
    std::vector<UView*> list(*subviews);
    for (UView* v : list) {
        FTypes::Rect r = v->getFrame();
        r.offset(dx, dy);
        v->setFrame(r, true);
    }
}

void UOffsetView::update(CmObject* sender, int32_t message)
{
    if ((sender == xValue || sender == yValue) && sender && message == kChanged)
        layout();
}

bool UOffsetView::onAttach(UView* parent)
{
    bool result = UControl::onAttach(parent);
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
    return new UOffsetView(reader->getRect(node), stretchFindValue(reader, node, controller, "xvalue"),
                           stretchFindValue(reader, node, controller, "yvalue"), style);
}

bool UOffsetView::registerControlClass()
{
    UControlClasses::add("uoffsetview", &UOffsetView::createFromNode);
    return true;
}

// ---- UStretchView ----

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
            stretchHold(v, this);
            v->deferChanged(kChanged);
        }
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
    stretchHold(xValue, this);
    stretchHold(yValue, this);
}

UStretchView::~UStretchView()
{
    stretchLetGo(xValue, this);
    stretchLetGo(yValue, this);
}

void UStretchView::layout()
{
    UView* first = getFirstSubview();
    if (!first)
        return;
    FTypes::Rect r = first->getFrame();
    if (xValue)
        stretchAxis(r.left, r.right, frame.getWidth(), stretchNormalized(xValue, style & kInvertX),
                    stretchFraction(xValue, xMinFraction), style & kStretchLeft, style & kStretchRight);
    if (yValue)
        stretchAxis(r.top, r.bottom, frame.getHeight(), stretchNormalized(yValue, style & kInvertY),
                    stretchFraction(yValue, yMinFraction), style & kStretchTop, style & kStretchBottom);
    first->setFrame(r, true);
}

void UStretchView::update(CmObject* sender, int32_t message)
{
    if ((sender == xValue || sender == yValue) && sender && message == kChanged)
        layout();
}

bool UStretchView::onAttach(UView* parent)
{
    bool result = UControl::onAttach(parent);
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
    auto percent = [&](const char* key) {
        const char* text = reader->getAttribute(node, key);
        return text && *text ? float(std::atoi(text)) / 100.0f : 0.0f;
    };
    return new UStretchView(reader->getRect(node), stretchFindValue(reader, node, controller, "xvalue"),
                            stretchFindValue(reader, node, controller, "yvalue"), style, percent("xminpercent"),
                            percent("yminpercent"));
}

bool UStretchView::registerControlClass()
{
    UControlClasses::add("ustretchview", &UStretchView::createFromNode);
    return true;
}
