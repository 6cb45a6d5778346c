// The image file handlers: PNG, JPEG, BMP and the fallback, through the registry.
#include "framework/base/cmlinkedlist.h"
#include "framework/files/ffiletype.h"
#include "framework/files/fmemorystream.h"
#include "framework/files/fnpath.h"
#include "framework/gui/draw/ubitmapfilehandler.h"
#include "framework/gui/draw/udibitmap.h"
#include "framework/gui/draw/usystemimagehandlers.h"
#include "platform/dialogs/dialogs.h"
#include "platform/image/jpeg.h"
#include "platform/image/png.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Each test gets an empty folder of its own and a filled handler registry. SetUp runs before every
// test in the same process, so registerImageFileHandlers is called repeatedly and must not add its
// handlers twice.
class DrawImageFiles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // mkdtemp replaces the X characters in place, so the pattern has to be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/drawimages-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        registerImageFileHandlers();
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    // A 2 x 2 picture: red, green / blue, half-transparent white.
    static std::vector<uint8_t> pixels()
    {
        // Rows are 64 bytes apart although two pixels fill only 8, so two rows take 128 bytes.
        // Word 3 goes to row 1, column 1, at byte 64 + 4 = 68. The colours are premultiplied:
        // white at alpha 0x80 is stored as 0x80808080.
        std::vector<uint8_t> px(128, 0);
        const uint32_t words[4] = { 0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0x80808080u };
        for (int i = 0; i < 4; i++)
            std::memcpy(px.data() + (i / 2) * 64 + (i % 2) * 4, &words[i], 4);
        return px;
    }
    // The path is returned even if writing failed, because EXPECT_TRUE records the failure without
    // leaving the function.
    std::string writePng(const std::string& name)
    {
        std::string path = folder + "/" + name, error;
        EXPECT_TRUE(platform::image::writePngFile(path, pixels().data(), 2, 2, 64, error)) << error;
        return path;
    }
    std::string writeJpeg(const std::string& name)
    {
        // The picture is one flat colour, which JPEG reproduces closely. Eight pixels fill 32 of
        // the 64 bytes in a row, and the rest stays zero.
        std::vector<uint8_t> px(64 * 8, 0);
        for (int y = 0; y < 8; y++)
            for (int x = 0; x < 8; x++) {
                uint32_t w = 0xFF2040E0u;
                std::memcpy(px.data() + y * 64 + x * 4, &w, 4);
            }
        std::string path = folder + "/" + name, error;
        EXPECT_TRUE(platform::image::writeJpegFile(path, px.data(), 8, 8, 64, 95, error)) << error;
        return path;
    }
    // Compares the four 8-bit channels one by one. They are turned into int before subtracting, so
    // 0x7F against 0x80 gives -1 and passes with tolerance 1 instead of wrapping to a huge
    // unsigned number.
    static bool near(uint32_t a, uint32_t b, int tolerance)
    {
        for (int s = 0; s < 32; s += 8) {
            int d = int((a >> s) & 0xFF) - int((b >> s) & 0xFF);
            if (d > tolerance || d < -tolerance)
                return false;
        }
        return true;
    }

    std::string folder;
};

TEST_F(DrawImageFiles, PngAndJpegLoadThroughTheirHandlers)
{
    FNPath pngPath(writePng("a.png").c_str(), FPath::kFile);
    EXPECT_EQ(findGraphicFileHandler(pngPath.getFileType()), findGraphicFileHandler(getPngFileType()));
    UDIBitmap png(&pngPath, 32);
    ASSERT_NE(png.getPixels(), nullptr);
    EXPECT_EQ(png.getWidth(), 2);
    EXPECT_EQ(png.getPixel(1, 0), 0xFF00FF00u);
    // PNG stores colours that are not multiplied by alpha, so a half-transparent pixel is
    // converted twice and may be off by one. The opaque pixel above must match exactly.
    EXPECT_TRUE(near(png.getPixel(1, 1), 0x80808080u, 1));

    UDIBitmap jpeg(writeJpeg("b.jpg").c_str(), 32);
    ASSERT_NE(jpeg.getPixels(), nullptr);
    EXPECT_EQ(jpeg.getWidth(), 8);
    EXPECT_TRUE(near(jpeg.getPixel(4, 4), 0xFF2040E0u, 8)) << std::hex << jpeg.getPixel(4, 4);
}

TEST_F(DrawImageFiles, UnknownExtensionsGoToTheFallbackWhichTellsByContent)
{
    // One file gets an extension without a handler of its own, the other no extension at all.
    // Neither name helps, so the fallback handler has to recognise the format from the content.
    std::filesystem::rename(writePng("a.png"), folder + "/picture.skinimg");
    std::filesystem::rename(writeJpeg("b.jpg"), folder + "/photo");
    UDIBitmap png((folder + "/picture.skinimg").c_str(), 32);
    ASSERT_NE(png.getPixels(), nullptr);
    EXPECT_EQ(png.getPixel(0, 0), 0xFFFF0000u);
    UDIBitmap jpeg((folder + "/photo").c_str(), 32);
    EXPECT_EQ(jpeg.getWidth(), 8);
}

TEST_F(DrawImageFiles, ABmpFileNeverReachesThePngHandler)
{
    // The handler is chosen by the extension, and a registered type is not second-guessed: PNG
    // bytes named .bmp go to the BMP handler and fail there. A failed load leaves a 1 x 1 bitmap
    // with null pixels, so getPixels() is the test for success, not the width.
    std::filesystem::rename(writePng("a.png"), folder + "/disguised.bmp");
    FNPath path((folder + "/disguised.bmp").c_str(), FPath::kFile);
    UGraphicFileHandler* handler = findGraphicFileHandler(path.getFileType());
    ASSERT_NE(handler, nullptr);
    EXPECT_STREQ(handler->getClassName(), "UBitmapFileHandler");
    UDIBitmap bitmap(&path, 32);
    EXPECT_EQ(bitmap.getPixels(), nullptr);
    EXPECT_EQ(bitmap.getWidth(), 1);
    EXPECT_STREQ(handler->getErrorText(), "'BM' signature not found!");
}

TEST_F(DrawImageFiles, PngWrittenAndReadBackKeepsItsPixels)
{
    UDIBitmap source(UPoint(3, 2), 32);
    // The words include a premultiplied translucent pixel and a fully transparent one. Word i
    // lands at column i % 3 and row i / 3, so word 4, the transparent one, is at (1, 1).
    const uint32_t words[6] = { 0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0x40404040u, 0u, 0xFF123456u };
    for (int i = 0; i < 6; i++)
        source.setPixel(i % 3, i / 3, words[i]);
    FNPath path((folder + "/out.png").c_str(), FPath::kFile);
    ASSERT_TRUE(writeBitmapToFile(&source, &path, false, 0));
    UDIBitmap back(&path, 32);
    ASSERT_NE(back.getPixels(), nullptr);
    for (int i = 0; i < 6; i++)
        EXPECT_TRUE(near(back.getPixel(i % 3, i / 3), words[i], 1)) << i << " " << std::hex << back.getPixel(i % 3, i / 3);

    FNPath bmp((folder + "/out.bmp").c_str(), FPath::kFile);
    ASSERT_TRUE(writeBitmapToFile(&source, &bmp, false, 0));
    // The file has 54 bytes of headers and 24 bits per pixel: three pixels take 9 bytes, padded to
    // 12, and two rows make 78 bytes in all.
    EXPECT_EQ(std::filesystem::file_size(folder + "/out.bmp"), 54u + 2 * 12);
}

TEST_F(DrawImageFiles, StreamsAreToldByTheirFirstBytesFromTheirPosition)
{
    std::ifstream in(writePng("a.png"), std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    FMemoryStream stream;
    // Four foreign bytes come first, and the stream is then placed behind them. Looking for the
    // signature at the start of the stream instead of its current position would find "junk".
    stream.writeRaw("junk", 4);
    stream.writeRaw(bytes.data(), int64_t(bytes.size()));
    stream.seek(4, kSeekSet);
    // The cast selects the constructor that takes an FStream pointer.
    UDIBitmap bitmap(static_cast<FStream*>(&stream), 32);
    EXPECT_EQ(bitmap.getWidth(), 2);
    EXPECT_TRUE(stream.getFileType().matches(getPngFileType()));
}

TEST_F(DrawImageFiles, ATypeWithoutAnyHandlerLeavesTheBitmapEmpty)
{
    // Bytes that no sniffer knows, so that the path's type stays "xyz".
    std::ofstream(folder + "/a.xyz") << "not an image at all";
    // Removing the fallback changes the registry that other tests use too, so it is put back at
    // the end. The checks in between are EXPECT and not ASSERT, so that a failure cannot skip the
    // line that restores it.
    UGraphicFileHandler* fallback = removeGraphicFileHandler(*getMetaImageFileType());
    ASSERT_NE(fallback, nullptr);
    UDIBitmap bitmap((folder + "/a.xyz").c_str(), 32);
    EXPECT_EQ(bitmap.getWidth(), 1);
    EXPECT_EQ(bitmap.getHeight(), 1);
    EXPECT_EQ(bitmap.getPixels(), nullptr);
    EXPECT_TRUE(registerGraphicFileHandler(*getMetaImageFileType(), fallback));
}

TEST_F(DrawImageFiles, TypeListsHoldBmpAndNeverTheMetaType)
{
    CmLinkedList all, writable;
    collectGraphicFileTypes(&all, false);
    collectGraphicFileTypes(&writable, true);
    auto has = [](CmLinkedList& list, const FFileType& type) {
        // The iterator belongs to the caller and is deleted after the walk, which runs to the end
        // of the list even when a match was found.
        CmIterator* it = list.newIterator();
        bool found = false;
        while (!it->isDone())
            if (static_cast<FFileType*>(it->next())->matches(type))
                found = true;
        delete it;
        return found;
    };
    for (CmLinkedList* list : { &all, &writable }) {
        EXPECT_TRUE(has(*list, getBitmapFileType()));
        EXPECT_TRUE(has(*list, getPngFileType()));
        EXPECT_TRUE(has(*list, getJpegFileType()));
        EXPECT_FALSE(has(*list, *getMetaImageFileType()));
    }
    // Three types remain however often SetUp has registered the handlers.
    EXPECT_EQ(all.getCount(), 3);
}

TEST_F(DrawImageFiles, AFailedWriteShowsTheHandlersTextOnlyWithOptions)
{
    platform::dialogs::script::reset();
    UDIBitmap bitmap(UPoint(8, 8), 32);
    // The BMP headers alone need 54 bytes, so a stream over this fixed 16-byte buffer makes the
    // write fail on purpose.
    uint8_t small[16] = {};
    FMemoryStream quiet(small, sizeof small);
    EXPECT_FALSE(writeBitmap(&bitmap, &quiet, false, 0)) << "a stream without a type gets BMP";
    EXPECT_TRUE(platform::dialogs::script::asked().empty());
    // The answer is set before the call, since writeBitmap with options true brings up the alert
    // itself.
    platform::dialogs::script::answerButton(0);
    FMemoryStream shown(small, sizeof small);
    EXPECT_FALSE(writeBitmap(&bitmap, &shown, true, 0));
    auto asked = platform::dialogs::script::asked();
    ASSERT_EQ(asked.size(), 1u);
    // The alert's text is the BMP handler's error text, which also shows that a stream without a
    // type was given to that handler.
    EXPECT_EQ(asked[0].alert.message, findGraphicFileHandler(getBitmapFileType())->getErrorText());
    platform::dialogs::script::reset();
}

TEST_F(DrawImageFiles, ASecondHandlerForATypeIsRefused)
{
    auto* extra = new UBitmapFileHandler;
    // registerGraphicFileHandler takes over a reference even when it refuses. With the added one
    // the count is 2, the refusal drops it to 1, and the object is still alive to be inspected;
    // without it the next line would read a deleted handler.
    extra->incRef();
    EXPECT_FALSE(registerGraphicFileHandler(getBitmapFileType(), extra));
    EXPECT_EQ(extra->getRefCount(), 1) << "released by the registry";
    extra->release();
}

} // namespace
