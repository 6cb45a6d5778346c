/*
 * Fills a bitmap from a numbered image file the first time its native image is asked for.
 * getNative looks for the file, imports it into a temporary UDIBitmap, takes over its size and
 * copies the pixels into storage of its own. Drawing goes through getNative first, so a resource
 * needs no separate load call.
 */
#include "framework/gui/draw/ubitmapresource.h"

#include "framework/files/fmemorystream.h"
#include "framework/files/fnpath.h"
#include "framework/gui/draw/udibitmap.h"
#include "framework/gui/draw/ugraphicfilehandler.h"
#include "framework/gui/draw/uresource.h"
#include "framework/gui/draw/uresourceshared.h"
#include "platform/image/imagefile.h"

#include <cstdio>
#include <string>

UBitmapResource::UBitmapResource(int32_t number, const FPath* module)
    : UBitmap()
    , UResource(kPicture, number, module)
{
}

UBitmapResource::UBitmapResource(const UBitmapResource& other)
    : UBitmap(other)
    , UResource(other)
    , loadTried(other.loadTried)
{
}

std::string UBitmapResource::imageName(int32_t number)
{
    char text[32];
    // The number 42 gives "bmp00042", and 123456 gives "bmp123456".
    std::snprintf(text, sizeof text, "bmp%05d", number);
    return text;
}

void* UBitmapResource::getNative()
{
    if (native || loadTried)
        return native;
    // Set before the attempt, so that a missing file is not searched for again at each draw.
    loadTried = true;
    // No picture resources here: the numbered image files serve.
    std::string base = resource::resourceFilePath(module, imageName(number));
    if (base.empty())
        return native;
    for (const char* type : { "bmp", "png", "jpg", "pict" }) {
        std::string path = base + "." + type;
        if (!resource::resourceIsFile(path))
            continue;
        FNPath file(path.c_str(), FPath::kFile);
        auto* imported = new UDIBitmap(&file, 0);
        if (imported->getPixels()) {
            size = UPoint(imported->getWidth(), imported->getHeight());
            if (allocate()) {
                URect all(0, 0, size.x, size.y);
                copyFromBitmap(imported, all, all, kModeCopy);
            }
        }
        imported->release();
        // The first file that exists ends the search, even when its import gave no pixels.
        break;
    }
    return native;
}

bool UBitmapResource::drawTo(UDrawDevice* device, const URect& sourceRect, const URect& destRect, int16_t mode)
{
    getNative();
    UBitmap::drawTo(device, sourceRect, destRect, mode);
    return true;
}

// The caller gets a new bitmap even when the resource has no stream; it then holds no picture.
UDIBitmap* newBitmapFromResource(int32_t number, const FPath* module)
{
    auto* bitmap = new UDIBitmap;
    bitmap->setOpacity(255);
    UResource resource(UResource::kData, number, module);
    if (FStream* stream = resource.openStream()) {
        readBitmapFromStream(bitmap, stream);
        stream->release();
    }
    return bitmap;
}
