// Cursors: the cache, names, cursor records and files, and showing them.
#include "app_test_support.h"

#include "framework/files/fmemorystream.h"
#include "framework/files/fnpath.h"
#include "framework/gui/app/ucursor.h"
#include "framework/gui/app/udesktop.h"
#include "platform/bundle/image.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

namespace {

// A cursor file of the given entries (width, height, hot x, hot y); every
// 32 x 32 image is a black square of `size` pixels in the top-left corner.
std::vector<uint8_t> cursorFile(uint16_t type, const std::vector<std::array<int, 4>>& entries, int size = 2)
{
    // The file starts with six bytes: two zeros, the type (1 for icons, 2 for cursors) and the
    // number of entries, in little-endian words. The 16-byte entries follow, then the images.
    std::vector<uint8_t> f = { 0, 0, uint8_t(type), 0, uint8_t(entries.size()), 0 };
    size_t imageAt = 6 + 16 * entries.size();
    for (const auto& e : entries) {
        std::vector<uint8_t> entry(16, 0);
        entry[0] = uint8_t(e[0]);
        entry[1] = uint8_t(e[1]);
        entry[4] = uint8_t(e[2]);
        entry[6] = uint8_t(e[3]);
        // The offset of the image, low byte first. With two entries the first image is at 6 + 32 =
        // 38 and the second at 38 + 304 = 342, stored as 0x56 and 0x01.
        entry[12] = uint8_t(imageAt);
        entry[13] = uint8_t(imageAt >> 8);
        f.insert(f.end(), entry.begin(), entry.end());
        imageAt += 304;
    }
    for (size_t i = 0; i < entries.size(); i++) {
        // 304 bytes are 48 for the header and the two colours, then 128 for each of two bit masks
        // of 32 rows with 4 bytes per row. The first mask stays zero, which means black wherever
        // the second lets it show.
        std::vector<uint8_t> image(304, 0);
        uint8_t* andRows = image.data() + 48 + 128;
        // A set bit in this mask is transparent, so the image starts out empty.
        std::memset(andRows, 0xFF, 128);
        // Rows are stored from the bottom up, so row r from the top is row 31 - r. For a size of
        // 2, 0xFF >> 2 is 0x3F, which clears the two leftmost bits and makes those pixels opaque.
        for (int r = 0; r < size; r++)
            andRows[(31 - r) * 4] = uint8_t(0xFF >> size);
        f.insert(f.end(), image.begin(), image.end());
    }
    return f;
}

class AppCursors : public ::testing::Test
{
protected:
    void SetUp() override
    {
        environment = std::make_unique<AppTestEnvironment>();
        ui = environment->ui;
        contents = environment->home + "/Contents";
        std::filesystem::create_directories(contents + "/Resources/CURS");
        // Set before the application exists, so that cursor records are looked up in this folder
        // from the start.
        platform::bundle::setContentsFolderOverride(contents);
        // Our own record of the arrow: one black pixel at the top left, hot spot (0, 0).
        UCursorImage arrow;
        // The highest bit of a row is its leftmost pixel.
        arrow.data[0] = arrow.mask[0] = 0x8000;
        std::vector<uint8_t> record;
        arrow.toRecord(record);
        // Records are named 1000 plus the cursor's id; this is the arrow, id 0, and the only one
        // the fixture provides.
        std::ofstream(contents + "/Resources/CURS/1000", std::ios::binary)
            .write(reinterpret_cast<const char*>(record.data()), std::streamsize(record.size()));
        app = new UApplication(1, "CursorTest");
    }
    void TearDown() override
    {
        // Windows go first, as they may still show a cursor. The cache is emptied before the
        // application and the environment end, so no cursor is carried into the next test.
        if (gDesktop)
            for (UWindow* w : gDesktop->getAllWindows())
                w->close();
        UCursor::releaseCache();
        app->release();
        platform::bundle::setContentsFolderOverride("");
        environment.reset();
    }
    UCursor* fromFile(const std::vector<uint8_t>& bytes)
    {
        // The bytes live only until this function returns, so a cursor has to take its pixels out
        // of the stream while it is being made.
        std::vector<uint8_t> copy(bytes);
        FMemoryStream stream(copy.data(), int32_t(copy.size()));
        return UCursor::newFromStream(&stream);
    }
    void pump()
    {
        while (gController->hasPendingEvents())
            gController->processEvents();
    }

    std::unique_ptr<AppTestEnvironment> environment;
    platform::ui::HeadlessBackend* ui = nullptr;
    std::string contents;
    UApplication* app = nullptr;
};

TEST_F(AppCursors, TheCacheKeepsOneCursorPerId)
{
    UCursor* first = UCursor::get(2);
    UCursor* second = UCursor::get(2);
    EXPECT_EQ(first, second);
    // Each get hands out a reference that its caller must release; the cache keeps one for itself.
    EXPECT_EQ(first->getRefCount(), 3) << "two callers and the cache";
    first->release();
    second->release();
    UCursor* erasor = UCursor::get("erasor");
    UCursor* twelve = UCursor::get(12);
    EXPECT_EQ(erasor, twelve);
    erasor->release();
    twelve->release();
    // Names must match exactly. A capital letter or a trailing blank gives null, so there is
    // nothing to release.
    EXPECT_EQ(UCursor::get("Erasor"), nullptr);
    EXPECT_EQ(UCursor::get("erasor "), nullptr);
    EXPECT_EQ(UController::cursorIdFromName("speaker"), 18);
    EXPECT_STREQ(UController::cursorName(12), "erasor");
}

TEST_F(AppCursors, BuiltInCursorsAreBundleRecords)
{
    UCursor* arrow = UCursor::get(0);
    EXPECT_TRUE(arrow->hasData());
    EXPECT_EQ(arrow->getImage().mask[0], 0x8000);
    arrow->release();
    UCursor* beam = UCursor::get(2);
    // An id without a record still gives a cursor object, one that has no pixels of its own.
    EXPECT_FALSE(beam->hasData()) << "no record 1002";
    beam->release();
}

TEST_F(AppCursors, ASkinCursorReplacesTheBuiltInOneAndIsShownAsPixels)
{
    auto* window = new UDocWindow(FTypes::Rect(100, 100, 300, 300), UWindow::kWindowStyle, "doc");
    window->show();
    pump();
    UCursor* skin = fromFile(cursorFile(2, { { 32, 32, 3, 4 } }, 3));
    ASSERT_TRUE(skin->hasData());
    // Puts the cursor in the cache under id 11, whose name is "pencil", so lookups by id and by
    // name both find it. The cache holds a reference of its own, which is why the test can release
    // "skin" and still compare its address later.
    UCursor::set(11, skin);
    UCursor* byId = UCursor::get(11);
    UCursor* byName = UCursor::get("pencil");
    EXPECT_EQ(byId, skin);
    EXPECT_EQ(byName, skin);
    byId->release();
    skin->release();

    auto* view = new UCursorView(FTypes::Rect(0, 0, 50, 50), byName, "cursor");
    // The view keeps the cursor by a reference of its own.
    byName->release();
    window->addView(view);
    EXPECT_TRUE(view->onMouseEnter(FTypes::Point(5, 5)));
    EXPECT_EQ(gController->getCursor(), int32_t(UController::kCursorObject));
    EXPECT_EQ(gController->getCursorObject(), skin);
    platform::ui::HeadlessBackend::WindowRecord record;
    ASSERT_TRUE(ui->getWindowRecord(window->getPlatformWindow(), record));
    ASSERT_TRUE(record.imageCursor);
    // The file's 32 x 32 image is cut to its top-left 16 x 16 pixels and not scaled, so the hot
    // spot stays at 3, 4.
    EXPECT_EQ(record.cursorImage.width, 16);
    EXPECT_EQ(record.cursorImage.hotX, 3);
    EXPECT_EQ(record.cursorImage.hotY, 4);
    // Pixel (2, 2) is the last corner of the 3-pixel square and is opaque black; (3, 3) lies just
    // outside and is transparent.
    EXPECT_EQ(record.cursorImage.pixels[2 * 16 + 2], 0xFF000000u);
    EXPECT_EQ(record.cursorImage.pixels[3 * 16 + 3], 0u);

    // A theme cursor of the controller's ids takes over again.
    EXPECT_TRUE(gController->setCursor(2, nullptr));
    ASSERT_TRUE(ui->getWindowRecord(window->getPlatformWindow(), record));
    EXPECT_FALSE(record.imageCursor);
    EXPECT_EQ(record.cursor, platform::ui::Cursor::ibeam);
    EXPECT_EQ(gController->getCursorObject(), nullptr);
}

TEST_F(AppCursors, ThemeCursorsAndCursorsWithoutData)
{
    auto* window = new UDocWindow(FTypes::Rect(100, 100, 300, 300), UWindow::kWindowStyle, "doc");
    window->show();
    pump();
    struct Case
    {
        int32_t index;
        platform::ui::Cursor shape;
    };
    // Several theme numbers share one shape: 3 and 9 show the arrow, 7 and 8 the crosshair.
    for (const Case& c : { Case { 3, platform::ui::Cursor::arrow }, Case { 9, platform::ui::Cursor::arrow },
                           Case { 7, platform::ui::Cursor::crosshair }, Case { 8, platform::ui::Cursor::crosshair },
                           Case { 4, platform::ui::Cursor::ibeam } }) {
        EXPECT_TRUE(gController->setCursor(UCursor::newThemeCursor(c.index), nullptr));
        platform::ui::HeadlessBackend::WindowRecord record;
        ASSERT_TRUE(ui->getWindowRecord(window->getPlatformWindow(), record));
        EXPECT_EQ(record.cursor, c.shape) << c.index;
    }
    // A cursor with neither pixels nor a theme number can't be shown, and the call says so. A view
    // without a cursor likewise leaves the entering mouse unhandled.
    EXPECT_FALSE(gController->setCursor(new UCursor, nullptr)) << "no data";
    auto* empty = new UCursorView(FTypes::Rect(0, 0, 5, 5), nullptr);
    EXPECT_FALSE(empty->onMouseEnter(FTypes::Point()));
    empty->release();
}

TEST_F(AppCursors, CursorFilesUseTheirFirstLargeEntry)
{
    // The 16 x 16 entry is passed over although it comes first; the hot spot 9, 8 proves that the
    // second was read.
    UCursor* second = fromFile(cursorFile(2, { { 16, 16, 1, 1 }, { 32, 32, 9, 8 } }));
    EXPECT_TRUE(second->hasData());
    EXPECT_EQ(second->getImage().hotX, 9);
    EXPECT_EQ(second->getImage().hotY, 8);
    second->release();
    // An icon file has the same layout but type 1. It gives a cursor without data, not null.
    UCursor* icon = fromFile(cursorFile(1, { { 32, 32, 0, 0 } }));
    EXPECT_FALSE(icon->hasData());
    icon->release();
    // With no entry large enough, the arrow's record fills in, recognised by its single pixel
    // 0x8000.
    UCursor* small = fromFile(cursorFile(2, { { 16, 16, 0, 0 } }));
    ASSERT_TRUE(small->hasData()) << "the arrow's data";
    EXPECT_EQ(small->getImage().mask[0], 0x8000);
    small->release();
    FNPath missing((environment->home + "/none.cur").c_str(), FPath::kFile);
    EXPECT_EQ(UCursor::newFromFile(&missing), nullptr);
}

TEST_F(AppCursors, TheBuiltInRecordsGiveEveryNamedCursor)
{
    std::filesystem::remove_all(contents + "/Resources");
    std::filesystem::copy(std::string(BRISEL_SOURCE_DIR) + "/framework/gui/app/resources", contents + "/Resources",
                          std::filesystem::copy_options::recursive);
    // Cursors loaded from the fixture's folder would otherwise still be served instead of the
    // records just copied.
    UCursor::releaseCache();
    for (int32_t id = 0; id < UCursor::kNamedCount; id++) {
        UCursor* cursor = UCursor::get(UCursor::getName(id));
        ASSERT_NE(cursor, nullptr) << id;
        EXPECT_TRUE(cursor->hasData()) << UCursor::getName(id);
        const UCursorImage& image = cursor->getImage();
        // Checked first and fatally, because the next line uses hotY as an index and hotX as a
        // shift. For hotX 3 the bit tested is 0x8000 >> 3 = 0x1000.
        ASSERT_TRUE(image.hotX >= 0 && image.hotX < 16 && image.hotY >= 0 && image.hotY < 16) << id;
        EXPECT_TRUE(image.mask[image.hotY] & (0x8000 >> image.hotX)) << UCursor::getName(id) << ": the hot spot shows";
        cursor->release();
    }
}

} // namespace
