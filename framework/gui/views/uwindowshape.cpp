/*
 * Gives a window an optional outline object that is counted by hand and held in a slot. The slot
 * applies a shape when it is set and passes on later resizes. A complex shape answers both calls
 * the same way: it sizes a master view to the window, lets the attached areas move with it and
 * copies their frames into its outline. The result stays in the shape for callers to read.
 */
#include "framework/gui/views/uwindowshape.h"

#include "framework/gui/views/uwindow.h"

UWindowShape::UWindowShape()
{
    // The other two constructors delegate here, so each object is counted once and the
    // destructor's decrement balances it.
    liveCount++;
}

UWindowShape::UWindowShape(const FTypes::Rect&)
    : UWindowShape()
{
}

UWindowShape::UWindowShape(UBitmap*, const UColor&)
    : UWindowShape()
{
}

UWindowShape::~UWindowShape()
{
    liveCount--;
}

int32_t UWindowShape::queryInterface(const FUID& id, void** obj)
{
    if (id == FUnknown::iid || id == IWindowShape::iid) {
        addRef();
        *obj = static_cast<IWindowShape*>(this);
        return kResultOk;
    }
    *obj = nullptr;
    return kNoInterface;
}

int32_t UWindowShape::addRef()
{
    return ++refCount;
}

int32_t UWindowShape::release()
{
    // The count is kept in a local because the member is gone after the delete.
    const int32_t count = --refCount;
    if (count == 0)
        delete this;
    return count;
}

// No outline reaches the window system: every window stays rectangular.
void UWindowShape::apply(UWindow*) {}

// Takes the pointer without addRef: the caller's reference becomes the area's and the destructor
// gives it up.
UShapeArea::UShapeArea(IWindowShape* areaShape)
    : shape(areaShape)
{
}

UShapeArea::~UShapeArea()
{
    if (shape)
        shape->release();
}

UComplexWindowShape::UComplexWindowShape()
    : master(new UView(FTypes::Rect(0, 0, 100, 100)))
{
    liveCount++;
}

UComplexWindowShape::~UComplexWindowShape()
{
    if (master)
        master->decRef();
    liveCount--;
}

int32_t UComplexWindowShape::queryInterface(const FUID& id, void** obj)
{
    if (id == FUnknown::iid || id == IWindowShape::iid) {
        addRef();
        *obj = static_cast<IWindowShape*>(this);
        return kResultOk;
    }
    *obj = nullptr;
    return kNoInterface;
}

int32_t UComplexWindowShape::addRef()
{
    return ++refCount;
}

int32_t UComplexWindowShape::release()
{
    const int32_t count = --refCount;
    if (count == 0)
        delete this;
    return count;
}

void UComplexWindowShape::addArea(IWindowShape* shape, int16_t flags, const FTypes::Point* offset)
{
    auto* area = new UShapeArea(shape);
    master->addView(area);
    // With flags kRight and kBottom and offset (-10, -10), an empty area goes from (0, 0) to the
    // master's corner (100, 100), then to (90, 90).
    URect r = area->getFrame();
    const URect& m = master->getFrame();
    if (flags & kRight)
        r.offset(m.right - r.right, 0);
    if (flags & kBottom)
        r.offset(0, m.bottom - r.bottom);
    if (offset)
        r.offset(offset->x, offset->y);
    area->setFrame(r, true);
    area->setAttachment(int16_t(flags & UView::kAttachMask));
}

void UComplexWindowShape::apply(UWindow* window)
{
    // Cleared before the null check, so a null window leaves an empty outline and repeated calls
    // don't pile up pieces.
    outline.clear();
    if (!window)
        return;
    const URect& w = window->getFrame();
    // Must come before the frames are read, since this resize is what moves the attached areas.
    // The origin of 0, 0 keeps them relative to the window.
    master->setFrame(FTypes::Rect(0, 0, w.getWidth(), w.getHeight()), true);
    if (const std::vector<UView*>* areas = master->getSubviews())
        for (UView* area : *areas)
            outline.push_back(area->getFrame());
}

UWindowShapeSlot::~UWindowShapeSlot()
{
    release();
}

void UWindowShapeSlot::release()
{
    IWindowShape* old = shape;
    // Emptied before the release, so the slot never points at a shape that may just have been
    // deleted.
    shape = nullptr;
    if (old)
        old->release();
}

void UWindowShapeSlot::setShape(UWindow* window, IWindowShape* newShape)
{
    // The new reference first: setting the shape the slot already holds must not free it.
    if (newShape)
        newShape->addRef();
    IWindowShape* old = shape;
    const bool hadShape = old != nullptr;
    shape = newShape;
    if (old)
        old->release();
    if (shape) {
        shape->apply(window);
    } else if (hadShape) {
        // Reached only when a shape was taken away; null on an empty slot does nothing. The
        // temporary starts at count 1, so its release deletes it.
        auto* plain = new UWindowShape;
        plain->apply(window);
        plain->release();
    }
}

void UWindowShapeSlot::onResize(UWindow* window)
{
    if (shape)
        shape->onResize(window);
}
