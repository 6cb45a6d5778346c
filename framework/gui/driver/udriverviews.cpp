/*
 * Backs a view-tree scene with a root view that ends the offset walk and piles up invalid
 * rectangles, and turns draws and value changes into log lines.
 */
#include "framework/gui/driver/udriverviews.h"

#include "framework/gui/draw/udrawdevice.h"
#include "framework/gui/driver/udriver.h"
#include "framework/gui/values/uvalue.h"
#include "platform/ui/ui.h"

#include <string>

namespace {

void driverViewsLogDraw(UView* view, const FTypes::Rect& r, void* context)
{
    auto* log = static_cast<UDriverLog*>(context);
    const char* name = view->getName();
    // A view with an empty name is logged by its class name.
    log->line(std::string("draw ") + (*name ? name : view->getClassName()) + " " + std::to_string(r.left) + " "
              + std::to_string(r.top) + " " + std::to_string(r.right) + " " + std::to_string(r.bottom));
}

} // namespace

UDriverRootView::UDriverRootView(UDrawDevice* device, int32_t width, int32_t height)
    : UView(FTypes::Rect(0, 0, width, height), "root")
{
    setDrawDevice(device);
}

bool UDriverRootView::addWindowOffset(FTypes::Point& p) const
{
    // The root's corner is the window's origin, so nothing is added.
    p.x = p.y = 0;
    return true;
}

bool UDriverRootView::invalidRect(const FTypes::Rect& r)
{
    invalid.emplace_back(r);
    return true;
}

// Leaves the collected rectangles alone; clearInvalidRects empties them.
bool UDriverRootView::validRect(const FTypes::Rect&)
{
    return true;
}

void UDriverRootView::drawUpdate(const FTypes::Rect& update, UDriverLog& log)
{
    // The observer is set through the class, not this view, so it is removed before the log can go
    // away.
    UView::setDrawObserver(&driverViewsLogDraw, &log);
    UView::drawRect(this, update);
    UView::setDrawObserver(nullptr, nullptr);
}

void UDriverValueTarget::update(CmObject* sender, int32_t message)
{
    auto* v = cmCast<UValue>(sender);
    if (message != kChanged || !v)
        return;
    log->line("value " + name + " " + std::to_string(v->getValue()) + " at "
              + std::to_string(platform::ui::backend().getTicks()));
}
