#include "framework/gui/draw/usystemimagehandlers.h"

#include "framework/files/ffiletype.h"
#include "framework/files/fstream.h"
#include "framework/gui/draw/ubitmapfilehandler.h"
#include "framework/gui/draw/udibitmap.h"
#include "platform/image/imagefile.h"
#include "platform/image/jpeg.h"
#include "platform/image/png.h"

#include <cstring>
#include <string>
#include <vector>

CM_IMPLEMENT_CLASS(USystemGraphicHandler, UGraphicFileHandler)

namespace {

FFileType& systemPngType()
{
    static FFileType type("PNG Image", "PNGf", "png", "png", "image/png");
    return type;
}

FFileType& systemJpegType()
{
    static FFileType type("JPEG Image", "JPEG", "jpg", "jpg", "image/jpeg");
    return type;
}

constexpr uint8_t kSystemPngSignature[8] = { 0x89, 'P', 'N', 'G', 13, 10, 26, 10 };

bool systemLooksLikePng(const uint8_t* bytes, size_t count)
{
    return count >= 8 && std::memcmp(bytes, kSystemPngSignature, 8) == 0;
}

FFileType* systemPngSniffer(const uint8_t* bytes, int32_t count)
{
    return count > 0 && systemLooksLikePng(bytes, size_t(count)) ? &systemPngType() : nullptr;
}

FFileType* systemJpegSniffer(const uint8_t* bytes, int32_t count)
{
    return count > 0 && platform::image::looksLikeJpeg(bytes, size_t(count)) ? &systemJpegType() : nullptr;
}

// The rest of the stream, at most as much as an image file may hold.
bool systemReadRest(FStream* stream, std::vector<uint8_t>& data)
{
    constexpr int64_t kBlock = 65536;
    data.clear();
    for (;;) {
        size_t used = data.size();
        if (used >= platform::image::kMaxImageFileBytes)
            return false;
        data.resize(used + size_t(kBlock));
        int64_t n = stream->readRaw(data.data() + used, kBlock);
        data.resize(used + size_t(n > 0 ? n : 0));
        if (n < kBlock)
            return !data.empty();
    }
}

} // namespace

const FFileType& getPngFileType()
{
    return systemPngType();
}

const FFileType& getJpegFileType()
{
    return systemJpegType();
}

void registerSystemGraphicHandlers()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    FFileType::registerType(&systemPngType());
    FFileType::registerType(&systemJpegType());
    FFileType::registerDetector(&systemPngSniffer);
    FFileType::registerDetector(&systemJpegSniffer);
    registerGraphicFileHandler(systemPngType(), new USystemGraphicHandler(USystemGraphicHandler::kPng));
    registerGraphicFileHandler(systemJpegType(), new USystemGraphicHandler(USystemGraphicHandler::kJpeg));
    registerGraphicFileHandler(*getMetaImageFileType(), new USystemGraphicHandler(USystemGraphicHandler::kAnyFormat));
}

void registerImageFileHandlers()
{
    registerBitmapFileHandler();
    registerSystemGraphicHandlers();
}

bool USystemGraphicHandler::read(UDIBitmap* bitmap, FStream* stream, int32_t, int32_t flags, FAttributes*)
{
    std::vector<uint8_t> data;
    if (!bitmap || !stream || !systemReadRest(stream, data))
        return false;
    bool png = systemLooksLikePng(data.data(), data.size());
    bool jpeg = platform::image::looksLikeJpeg(data.data(), data.size());
    if ((format == kPng && !png) || (format == kJpeg && !jpeg) || (!png && !jpeg))
        return false;
    platform::image::Pixels pixels;
    std::string error;
    bool ok = png ? platform::image::readPng(data.data(), data.size(), pixels, error)
                  : platform::image::readJpeg(data.data(), data.size(), pixels, error);
    if (!ok)
        return false;
    if (flags & kReadFormatOnly)
        return true;
    return bitmap->setFromPixels(pixels);
}

bool USystemGraphicHandler::write(UDIBitmap* bitmap, FStream* stream, int32_t)
{
    if (!bitmap || !stream || !bitmap->getPixels() || format == kAnyFormat)
        return false;
    std::vector<uint8_t> data;
    std::string error;
    int32_t stride = UDIBitmap::getRowBytes(bitmap);
    bool ok = format == kPng
                  ? platform::image::writePng(bitmap->getPixels(), bitmap->getWidth(), bitmap->getHeight(), stride,
                                              data, error)
                  : platform::image::writeJpeg(bitmap->getPixels(), bitmap->getWidth(), bitmap->getHeight(), stride,
                                               90, data, error);
    return ok && stream->writeRaw(data.data(), int64_t(data.size())) == int64_t(data.size());
}
