/*
 * Gives scripts a counted bitmap that they can create, measure and cut sections from. Creating and
 * cutting follow the same path: a new UDIBitmap is wrapped in a USBitmap, which takes its own
 * reference, and the creating code then releases its first one, so the wrapper alone keeps the
 * pixels alive.
 */
#include "framework/gui/description/usbitmap.h"

#include "framework/gui/description/uscriptobjectsshared.h"
#include "framework/gui/description/usrect.h"
#include "framework/gui/draw/udibitmap.h"

namespace {
// Hands a new object to the script: the result owns the one reference.
void setNewObject(FScriptValue& out, FScriptObject* object)
{
    out.clear();
    out.type = FVariant::kObject | FVariant::kOwner;
    out.object = static_cast<IScriptObject*>(object);
}

constexpr FScriptPropertyInfo kBitmapProperties[] = { { 0, "width", 0 }, { 1, "height", 0 } };
constexpr FScriptMethodInfo kBitmapMethods[] = { { 0, "getSection", 1, 0 } };

// Sides above this make no bitmap: scripts do not get to claim the memory
// of a screen-sized image each.
constexpr int32_t kMaxBitmapSide = 8192;

IScriptObject* newScriptBitmap(FScriptCall& call)
{
    // Missing arguments give a 1 by 1 bitmap of depth 0.
    int32_t width = call.count > 0 ? scriptobjects::intArgument(call, 0) : 1;
    int32_t height = call.count > 1 ? scriptobjects::intArgument(call, 1) : 1;
    int32_t depth = call.count > 2 ? scriptobjects::intArgument(call, 2) : 0;
    // Sides of 0 and 8192 are accepted, while -1 or 8193 sets the error, which the engine turns
    // into a script error.
    if (width < 0 || height < 0 || width > kMaxBitmapSide || height > kMaxBitmapSide) {
        call.error = "Bitmap: bad size";
        return nullptr;
    }
    auto* bitmap = new UDIBitmap(UPoint(width, height), depth);
    auto* object = new USBitmap(bitmap);
    // Released only after the wrapper took its reference; earlier, the bitmap would be deleted
    // before it is wrapped.
    bitmap->release();
    return object;
}
} // namespace

const FScriptClassInfo USBitmap::classInfo = { "Bitmap", newScriptBitmap, 2, kBitmapProperties, 1, kBitmapMethods };

USBitmap::USBitmap(UBitmap* b)
    : bitmap(b)
{
    if (bitmap)
        bitmap->addRef();
}

USBitmap::USBitmap(const USBitmap& other)
    : FScriptObject(other)
    , bitmap(other.bitmap)
{
    if (bitmap)
        bitmap->addRef();
}

USBitmap::~USBitmap()
{
    if (bitmap)
        bitmap->release();
}

int32_t USBitmap::getProperty(uint8_t id, FVariant& value)
{
    if (!bitmap || id > 1)
        return 1;
    value = FVariant(int64_t(id == 0 ? bitmap->getWidth() : bitmap->getHeight()));
    return 0;
}

int32_t USBitmap::invokeMethod(uint8_t id, void* arguments)
{
    FScriptCall& call = *scriptobjects::callOf(arguments);
    USRect* section = scriptobjects::objectArgument<USRect>(call, 0);
    if (id != 0 || !bitmap || !section || section->rect.isEmpty())
        return 1;
    const URect& r = section->rect;
    auto* part = new UDIBitmap(UPoint(r.getWidth(), r.getHeight()), bitmap->getDepth());
    // The part has its own origin: a section from (10, 20) to (30, 50) is copied into (0, 0, 20,
    // 30) of a 20 by 30 bitmap.
    part->copyFromBitmap(bitmap, r, URect(0, 0, r.getWidth(), r.getHeight()), 0);
    setNewObject(*call.result, new USBitmap(part));
    part->release();
    return 0;
}
