#pragma once
#include "framework/base/fstring.h"
#include "framework/gui/draw/udibpalette.h"
#include "framework/gui/draw/ugraphicfilehandler.h"
#include "framework/gui/draw/upalette.h"

#include <cstdint>
#include <vector>

class FFileType;

// Windows bitmap files, read and written by the toolkit itself: uncompressed
// 4-, 8-, 24- and 32-bit files read (1 and 16 bits give the size only),
// 24-bit files written. Counts and sizes in a file are checked against what
// the stream still holds before anything is allocated.
class UBitmapFileHandler : public UGraphicFileHandler
{
public:
    UBitmapFileHandler() = default;
    UBitmapFileHandler(const UBitmapFileHandler& other);

    bool read(UDIBitmap* bitmap, FStream* stream, int32_t depth, int32_t flags, FAttributes* attributes) override;
    bool canWrite() override { return true; }
    // False when the stream did not take every byte.
    bool write(UDIBitmap* bitmap, FStream* stream, int32_t flags) override;
    const char* getErrorText() override { return errorText.text(); }

    CM_DECLARE_CLASS(UBitmapFileHandler, UGraphicFileHandler)

    FString errorText;
};

// The BMP file type ("Bitmap File", extension "bmp").
const FFileType& getBitmapFileType();
// Registers the type, its sniffer and the handler, once.
void registerBitmapFileHandler();
// The file's row length for a bit depth: 0 for depths it cannot hold.
int32_t getDibRowBytes(int32_t depth, int32_t width);
