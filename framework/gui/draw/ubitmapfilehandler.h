#pragma once
#include "framework/base/fstring.h"
#include "framework/gui/draw/ugraphicfilehandler.h"
#include "framework/gui/draw/upalette.h"

#include <cstdint>
#include <vector>

class FFileType;

// A BMP colour table while a file is read: packed 0xRRGGBB entries.
class UDibPalette : public UAbstractPalette
{
public:
    explicit UDibPalette(int32_t count = 0);

    void update() override {}
    int32_t getHandle() override { return 0; }
    int32_t getSize() const override { return int32_t(entries.size()); }
    int32_t getUsedCount() const override { return int32_t(entries.size()); }
    uint32_t getColor(int32_t index) const override;
    bool isValid(int32_t index, UColor& out) const override;
    int32_t findColor(uint32_t packed) const override;
    int32_t reserveColor(uint32_t) override { return -1; }
    int32_t releaseColor(uint32_t) override { return -1; }
    int32_t setColorRef(uint32_t, int32_t) override { return 0; }
    void setColorCount(uint32_t, int32_t, int32_t) override {}
    int32_t getRefCount(int32_t) const override { return 0; }
    int32_t addRef(int32_t) override { return 0; }
    int32_t releaseRef(int32_t) override { return 0; }
    using CmObject::addRef;

    void setEntry(int32_t index, uint32_t packed);

    CM_DECLARE_CLASS(UDibPalette, UAbstractPalette)

    std::vector<uint32_t> entries;
};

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
