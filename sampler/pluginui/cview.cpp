#include "sampler/pluginui/cview.h"

#include "framework/core/fcontroller.h"
#include "framework/core/fmessage.h"
#include "framework/core/fstartup.h"
#include "framework/files/fpath.h"
#include "framework/gui/app/ucontroller.h"
#include "framework/gui/app/udatapackage.h"
#include "framework/gui/description/fviewnode.h"
#include "framework/gui/description/uiwizard.h"
#include "framework/gui/views/uwindow.h"
#include "platform/sys/clock.h"
#include "sampler/pluginui/cviewshared.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

// Toolkit modifiers (1 Shift, 2 Option, 4 Command, 8 Control) as a widget's:
// Command and Control trade places.
uint8_t widgetModifiers(uint8_t modifiers)
{
    uint8_t out = modifiers & (UKeyCode::kShift | UKeyCode::kOption);
    if (modifiers & UKeyCode::kCommand)
        out |= 8;
    if (modifiers & UKeyCode::kControl)
        out |= 4;
    return out;
}

CFrame* widgetFrameAbove(const UView* view)
{
    UView* found = view ? view->findParentOfKind("CFrame") : nullptr;
    return found ? static_cast<CFrame*>(found) : nullptr;
}

} // namespace

CView::CView(const URect& rect)
    : UView(rect)
    , size(rect)
{
}

void CView::draw(CDrawContext* context)
{
    (void)context;
    setDirty(false);
}

void CView::mouse(CDrawContext* context, const UPoint& where)
{
    (void)context;
    (void)where;
}

int32_t CView::notify(CView* sender, const char* message)
{
    (void)sender;
    (void)message;
    return 0;
}

int32_t CView::onKeyDown(VstKeyCode& key)
{
    (void)key;
    return -1;
}

bool CView::onDrop(void** paths, int32_t count, int32_t type, const UPoint& where)
{
    (void)paths;
    (void)count;
    (void)type;
    (void)where;
    return false;
}

bool CView::onWheel(CDrawContext* context, const UPoint& where, float distance)
{
    (void)context;
    (void)where;
    (void)distance;
    return false;
}

bool CView::hitTest(const UPoint& where, int32_t buttons)
{
    (void)buttons;
    return where.x >= size.left && where.x < size.right && where.y >= size.top && where.y < size.bottom;
}

void CView::setViewSize(const URect& rect) { setFrame(rect, true); }

URect& CView::getViewSize(URect& rect)
{
    rect.left = getFrame().left;
    rect.top = getFrame().top;
    rect.right = getFrame().right;
    rect.bottom = getFrame().bottom;
    return rect;
}

bool CView::attached(CView* parent)
{
    (void)parent;
    return true;
}

bool CView::removed(CView* parent)
{
    (void)parent;
    return true;
}

void CView::getMouseLocation(CDrawContext* context, UPoint& where)
{
    if (context)
        context->getMouseLocation(where);
}

uint32_t CView::getTicks() { return gController ? uint32_t(gController->getTicks()) : 0; }

CView* CView::getParentView() const { return cview::widgetOf(getParent()); }

CFrame* CView::getFrameView() const { return widgetFrameAbove(this); }

int32_t CView::receiveMessage(FMessage* message)
{
    if (message && std::strcmp(message->getName(), "Wheel") == 0) {
        const float distance = float(message->getInt("Distance"));
        FTypes::Point p;
        getMousePosition(p);
        UPoint where(p.x + getFrame().left + getBounds().left, p.y + getFrame().top + getBounds().top);
        CDrawContext context(this);
        context.setFont(9, 0, 0);
        context.resetClip();
        if (onWheel(&context, where, distance))
            return 1;
    }
    return CmObject::receiveMessage(message);
}

bool CView::draw(const FTypes::Rect& update)
{
    CDrawContext context(this);
    context.setFont(9, 0, 0);
    draw(&context);
    return UView::draw(update);
}

bool CView::onMouseDown(const FTypes::Point& p)
{
    if (UView::onMouseDown(p))
        return true;
    const UPoint where(p.x + getFrame().left, p.y + getFrame().top);
    if (!hitTest(where, -1))
        return false;
    CDrawContext context(this);
    context.setFont(9, 0, 0);
    context.resetClip();
    mouse(&context, where);
    return true;
}

bool CView::onKeyDown(const UKeyCode& key)
{
    VstKeyCode code;
    code.character = int32_t(int8_t(key.character));
    code.virt = key.virtualKey;
    code.modifier = widgetModifiers(key.modifiers);
    if (onKeyDown(code) > 0)
        return true;
    return UView::onKeyDown(key);
}

bool CView::onDragOver(const FTypes::Point&, CmObject*) { return true; }

bool CView::onDragLeave(const FTypes::Point&, CmObject*) { return true; }

int32_t CView::onDrop(const FTypes::Point& p, CmObject* drag)
{
    auto* package = cmCast<UDataPackage>(drag);
    if (!package)
        return 0;
    std::vector<std::vector<char>> buffers;
    for (int32_t i = 0; i < package->getCount(); ++i) {
        auto* path = cmCast<FPath>(package->getItem(i, nullptr));
        if (!path)
            continue;
        FTypes::String text;
        path->getFullPath(text);
        std::vector<char> buffer(1024, 0);
        std::strncpy(buffer.data(), text.text(), 1023);
        buffers.push_back(std::move(buffer));
    }
    if (buffers.empty())
        return 0;
    std::vector<void*> list;
    for (auto& b : buffers)
        list.push_back(b.data());
    FTypes::Point q = p;
    localToParent(q);
    return onDrop(list.data(), int32_t(list.size()), 0, UPoint(q.x, q.y)) ? 2 : 0;
}

bool CView::setFrame(const FTypes::Rect& r, bool redraw)
{
    size = CRect(r);
    return UView::setFrame(r, redraw);
}

bool CView::onAttach(UView* parent)
{
    (void)parent;
    attached(cview::widgetOf(getParent()));
    if (CFrame* frame = widgetFrameAbove(this))
        frame->addWidget(this);
    return UView::onAttach(parent);
}

bool CView::onDetach(UView* parent)
{
    removed(cview::widgetOf(parent));
    if (CFrame* frame = widgetFrameAbove(this))
        frame->removeWidget(this);
    return UView::onDetach(parent);
}

int32_t denormalizeToInt(float v, int32_t min, int32_t max)
{
    if (v >= 1.0f)
        return max;
    const float product = v * float(max - min);
    return int32_t(std::floor(double(min) + double(product) + 0.99999));
}

float normalizeFromInt(int32_t value, int32_t min, int32_t max)
{
    if (value < min)
        return 0.0f;
    if (value >= max)
        return 1.0f;
    return float(double(value - min) / double(max - min));
}

uint32_t getTickMilliseconds()
{
    const int64_t ticks = platform::sys::currentClock().nowNanos() * 60 / 1000000000;
    return uint32_t(uint64_t(ticks) * 1000 / 60);
}

namespace {

UView* widgetMakeDelegate(FViewNode* node, IController* controller)
{
    return new CDelegatingControl(node ? node->getRect() : URect(), controller);
}

UView* widgetMakeFrame(FViewNode* node, IController*)
{
    return new CFrame(node ? node->getRect() : URect());
}

// Skin descriptions name the widget layer's containers by these classes.
FInitializer widgetControlClasses(
    [] {
        UIWizard::registerControlClass("delegate", &widgetMakeDelegate);
        UIWizard::registerControlClass("CFrame", &widgetMakeFrame);
        return true;
    },
    "CFrame");

} // namespace

namespace cview {

CView* widgetOf(UView* view) { return view && view->isKindOf("CView") ? static_cast<CView*>(view) : nullptr; }

} // namespace cview
