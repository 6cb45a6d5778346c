#pragma once
#include "framework/gui/draw/ugraphicfilehandler.h"

class FFileType;

// The image formats the system's libraries decode: one handler for PNG, one
// for JPEG, and the fallback under the meta type, which tells PNG and JPEG by
// their first bytes whatever the file is called. The fallback does not write.
class USystemGraphicHandler : public UGraphicFileHandler
{
public:
    enum Format : int32_t { kAnyFormat = 0, kPng = 1, kJpeg = 2 };

    explicit USystemGraphicHandler(Format format = kAnyFormat)
        : format(format)
    {
    }

    bool read(UDIBitmap* bitmap, FStream* stream, int32_t depth, int32_t flags, FAttributes* attributes) override;
    bool canWrite() override { return format != kAnyFormat; }
    bool write(UDIBitmap* bitmap, FStream* stream, int32_t flags) override;
    Format getFormat() const { return format; }

    CM_DECLARE_CLASS(USystemGraphicHandler, UGraphicFileHandler)

    Format format;
};

const FFileType& getPngFileType();
const FFileType& getJpegFileType();
// Registers the PNG and JPEG types, their sniffers and the three handlers, once.
void registerSystemGraphicHandlers();
