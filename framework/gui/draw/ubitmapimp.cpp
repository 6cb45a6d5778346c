/*
 * Wraps one reference-counted bitmap behind the IBitmap2 interface, so that callers can load an
 * image from a path and reach its pixels. Two class ids are registered with one factory. Until a
 * load succeeds there is no bitmap, and the accessors answer with empty values.
 */
#include "framework/gui/draw/ubitmapimp.h"

#include "framework/core/fhostclasses.h"
#include "framework/gui/draw/udibitmap.h"

#include <cstring>

namespace {

FUnknown* newBitmapImp()
{
    return static_cast<IBitmap2*>(new UBitmapImp);
}

const FStartupRegistration bitmapImpClasses([] {
    FHostClasses::registerClass(IBitmap2::iid, &newBitmapImp);
    FHostClasses::registerClass(UBitmapImp::kClassIdB, &newBitmapImp);
});

} // namespace

UBitmapImp::~UBitmapImp()
{
    if (bitmap)
        bitmap->release();
}

int32_t UBitmapImp::queryInterface(const FUID& iid, void** obj)
{
    // The reference added here belongs to the caller; other ids are left to the base class.
    if (iid == IBitmap2::iid) {
        addRef();
        *obj = static_cast<IBitmap2*>(this);
        return kResultOk;
    }
    return CmObject::queryInterface(iid, obj);
}

int32_t UBitmapImp::load(IBitmapPathSource* source, int16_t depth)
{
    if (!source)
        return kInvalidArgument;
    char path[1024] = {};
    source->getNativePath(path, sizeof(path));
    // Forces an end to the string, so a path is cut at 1023 characters at most.
    path[sizeof(path) - 1] = 0;
    auto* loaded = new UDIBitmap(path, depth);
    // Missing pixels mean the load failed; the earlier bitmap is then still in place, as it is
    // released only after success.
    if (!loaded->getPixels()) {
        loaded->release();
        return kResultFalse;
    }
    if (bitmap)
        bitmap->release();
    bitmap = loaded;
    return kResultOk;
}

int32_t UBitmapImp::getInfo(Info* info)
{
    if (!info)
        return kInvalidArgument;
    *info = Info {};
    // The pointers filled in carry no reference, so they hold only as long as the bitmap does.
    if (bitmap) {
        info->width = bitmap->getWidth();
        info->height = bitmap->getHeight();
        info->depth = bitmap->getDepth();
        info->image = bitmap->getNative();
        info->firstRow = bitmap->getPixels();
        info->rowBytes = UDIBitmap::getRowBytes(bitmap);
    }
    return kResultOk;
}

uint8_t* UBitmapImp::getRow(int32_t y)
{
    if (!bitmap || !bitmap->getPixels() || y < 0 || y >= bitmap->getHeight())
        return nullptr;
    return bitmap->getPixels() + size_t(y) * size_t(UDIBitmap::getRowBytes(bitmap));
}

int32_t UBitmapImp::getDIBitmap(UDIBitmap** out)
{
    if (!out)
        return kInvalidArgument;
    *out = bitmap;
    if (!bitmap)
        return kResultFalse;
    // The caller must release this reference.
    bitmap->addRef();
    return kResultOk;
}
