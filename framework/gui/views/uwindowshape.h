#pragma once
#include "framework/core/funknown.h"
#include "framework/base/urect.h"
#include "framework/gui/views/uview.h"

#include <cstdint>
#include <vector>

class UBitmap;
class UColor;
class UWindow;

// The outline of a non-rectangular window. A window holds at most one, applies
// it when it is set and tells it after every resize. Windows stay rectangular
// here: shapes work out their outline but hand nothing to the window system.
class IWindowShape : public FUnknown
{
public:
    virtual void apply(UWindow* window) = 0;
    virtual void onResize(UWindow* window) = 0;

    static constexpr FUID iid { 0x526C5A2B, 0x7B754B24, 0x9095C654, 0x7CA89757 };

protected:
    ~IWindowShape() = default;
};

// A plain shape: from nothing, a rectangle, or a bitmap with a key colour.
// Its outline is always empty. Counted by hand (main thread); starts at 1.
class UWindowShape : public IWindowShape
{
public:
    UWindowShape();
    explicit UWindowShape(const FTypes::Rect& rect);
    UWindowShape(UBitmap* bitmap, const UColor& keyColour);
    UWindowShape(const UWindowShape&) = delete;
    UWindowShape& operator=(const UWindowShape&) = delete;
    virtual ~UWindowShape();

    // FUnknown's and IWindowShape's ids add a reference; any other writes null and answers -1.
    int32_t queryInterface(const FUID& iid, void** obj) override;
    int32_t addRef() override;
    // Deletes the shape when the count reaches 0.
    int32_t release() override;
    void apply(UWindow* window) override;
    void onResize(UWindow* /*window*/) override {}

    void combine(UWindowShape* /*other*/, int32_t /*mode*/) {}
    void* getRegion() const { return nullptr; }
    URect getBounds() const { return URect(); }

    // Shapes of this class alive now.
    static int32_t getLiveCount() { return liveCount; }

private:
    int32_t refCount = 1;
    static inline int32_t liveCount = 0;
};

// One area of a complex shape: a view placed by its attachment that holds a
// plain shape. It owns the reference handed to it. Answers as a UView.
class UShapeArea : public UView
{
public:
    explicit UShapeArea(IWindowShape* shape);
    UShapeArea(const UShapeArea&) = delete;
    ~UShapeArea() override;

    IWindowShape* getShape() const { return shape; }

private:
    IWindowShape* shape;
};

// A shape assembled from areas inside a master view; areas pinned to the
// right or bottom edge follow the window's size. Counted by hand; starts at 1.
class UComplexWindowShape : public IWindowShape
{
public:
    // The attachment flags of addArea.
    enum : int16_t {
        kLeft = 0x100,
        kTop = 0x200,
        kRight = 0x400,
        kBottom = 0x800,
    };

    UComplexWindowShape();
    UComplexWindowShape(const UComplexWindowShape&) = delete;
    UComplexWindowShape& operator=(const UComplexWindowShape&) = delete;
    virtual ~UComplexWindowShape();

    int32_t queryInterface(const FUID& iid, void** obj) override;
    int32_t addRef() override;
    int32_t release() override;
    // Sizes the master to the window and collects the areas' pieces.
    void apply(UWindow* window) override;
    void onResize(UWindow* window) override { apply(window); }

    // Takes over the caller's reference to the plain shape. The area starts
    // empty at the master's top-left, moves to the right or bottom edge by
    // the flags, then by the offset, and stays attached to those edges.
    void addArea(IWindowShape* shape, int16_t flags, const FTypes::Point* offset = nullptr);

    // The view the areas are placed in (100 x 100 until applied).
    UView* getMaster() const { return master; }
    // The pieces the last apply worked out: each area's frame in window coordinates.
    const std::vector<URect>& getOutline() const { return outline; }

    static int32_t getLiveCount() { return liveCount; }

private:
    int32_t refCount = 1;
    UView* master;
    std::vector<URect> outline;
    static inline int32_t liveCount = 0;
};

// The shape slot of a window: holds one reference, applies the shape when it
// is set and tells it of resizes; the last shape is released with the slot.
class UWindowShapeSlot
{
public:
    UWindowShapeSlot() = default;
    UWindowShapeSlot(const UWindowShapeSlot&) = delete;
    UWindowShapeSlot& operator=(const UWindowShapeSlot&) = delete;
    ~UWindowShapeSlot();

    // Null while a shape is set returns the window to its plain outline.
    void setShape(UWindow* window, IWindowShape* shape);
    void onResize(UWindow* window);
    // Lets go of the shape without applying anything (the window goes).
    void release();
    IWindowShape* getShape() const { return shape; }

private:
    IWindowShape* shape = nullptr;
};
