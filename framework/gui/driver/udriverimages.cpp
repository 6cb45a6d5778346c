// Scenes of bitmap kinds, bitmap fonts and image views, and the animations
// of the event scripts.
#include "framework/gui/driver/udriverimages.h"
#include "framework/gui/views/uanimatedbitmap.h"
#include "framework/gui/views/ufilmstripanimation.h"

#include "framework/core/fmessage.h"
#include "framework/gui/draw/ubitmapfont.h"
#include "framework/gui/draw/udelegatedbitmap.h"
#include "framework/gui/draw/udibitmap.h"
#include "framework/gui/draw/udrawdevice.h"
#include "framework/gui/draw/ufilmstrip.h"
#include "framework/gui/draw/uphysicaldrawdevice.h"
#include "framework/gui/driver/udriver.h"
#include "framework/gui/driver/udriverviews.h"
#include "framework/gui/views/uanimation.h"
#include "framework/gui/views/uimage.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Gives the four edges rather than a size, so a 40 x 40 cell at (0, 120) reads "0 120 40 160".
std::string driverImagesRect(const URect& r)
{
    return std::to_string(r.left) + " " + std::to_string(r.top) + " " + std::to_string(r.right) + " "
           + std::to_string(r.bottom);
}

// A 100 x 100 source whose every pixel tells where it is: red 2x, green 2y.
UDIBitmap* driverImagesGradient()
{
    auto* b = new UDIBitmap(UPoint(100, 100), 32);
    // Coordinates stop at 99, so the doubled values reach 198 at most and fit their byte. Pixel
    // (10, 20) becomes 0xFF142840: red 20, green 40, and a fixed blue of 0x40.
    for (int32_t y = 0; y < 100; y++)
        for (int32_t x = 0; x < 100; x++)
            b->setPixel(x, y, 0xFF000040u | uint32_t(x * 2) << 16 | uint32_t(y * 2) << 8);
    // The caller owns this reference and has to release it.
    return b;
}

// A 30 x 30 nine-slice source, centre {10, 10, 20, 20}: checkered corners,
// the top edge a ramp along x, the other edges blue, the centre green.
UDIBitmap* driverImagesNine()
{
    auto* b = new UDIBitmap(UPoint(30, 30), 32);
    for (int32_t y = 0; y < 30; y++)
        for (int32_t x = 0; x < 30; x++) {
            // Half-open ranges, so the middle is pixels 10 to 19, matching the centre {10, 10, 20,
            // 20} the scene passes on.
            bool middleX = x >= 10 && x < 20, middleY = y >= 10 && y < 20;
            uint32_t word;
            // The final else takes what the earlier cases leave: the left, right and bottom edges.
            // In the top edge red climbs from 0 at x = 10 to 225 at x = 19; pixel (13, 4) gets 3 *
            // 25 = 75.
            if (!middleX && !middleY)
                word = (x + y) % 2 ? 0xFFFFFFFFu : 0xFF000000u;
            else if (middleX && middleY)
                word = 0xFF00C000u;
            else if (middleX && y < 10)
                word = 0xFF000000u | uint32_t((x - 10) * 25) << 16;
            else
                word = 0xFF0000FFu;
            b->setPixel(x, y, word);
        }
    return b;
}

// Bitmap kinds drawn straight on the scene's device.
const UDriverSceneRegistration driverImagesKinds(
    "bitmap-kinds", [](UDrawDevice& d, int32_t, int32_t, UDriverLog& log) {
        UDIBitmap* gradient = driverImagesGradient();
        // The cut is 40 - 10 = 30 wide and 60 - 20 = 40 high. The draw below uses 30 x 40 for both
        // source and target, so nothing is scaled.
        auto* section = new UBitmapSection(gradient, URect(10, 20, 40, 60));
        log.line("section " + std::to_string(section->getWidth()) + " " + std::to_string(section->getHeight()));
        section->drawTo(&d, URect(0, 0, 30, 40), URect(0, 0, 30, 40), UBitmap::kModeCopy);

        UDIBitmap* nineSource = driverImagesNine();
        // One pass per flag value, in separate bands so the results can be compared: 0 draws at y
        // 50 to 100, 2 at y 110 to 160. Both stretch the 30 x 30 source to 200 x 50. The source
        // serves both passes and is released after the loop.
        for (uint32_t flags : { 0u, 2u }) {
            auto* nine = new UDynamicBitmap(nineSource, flags, URect(10, 10, 20, 20));
            int32_t top = flags ? 110 : 50;
            nine->drawTo(&d, URect(0, 0, 30, 30), URect(0, top, 200, top + 50), UBitmap::kModeCopy);
            nine->release();
        }

        auto* frames = new UDIBitmap(UPoint(40, 400), 32);
        // The integer division gives all 40 rows of a frame one red value: y = 130 is in frame 3
        // and gets 3 * 25 = 75. The last frame reaches 225, still within a byte.
        for (int32_t y = 0; y < 400; y++)
            for (int32_t x = 0; x < 40; x++)
                frames->setPixel(x, y, 0xFF000080u | uint32_t(y / 40 * 25) << 16);
        auto* strip = new UFilmStrip(frames, 10, UFilmStrip::kVertical, 0, 0);
        URect frame;
        log.line("frame3 " + driverImagesRect(strip->getFrameRect(frame, 3)));
        log.line("strip " + std::to_string(strip->getWidth()) + " " + std::to_string(strip->getHeight()));
        UFilmStrip::drawFrame(strip, &d, UPoint(210, 0), 3, UBitmap::kModeCopy);
        UFilmStrip::drawFrameForValue(strip, &d, UPoint(255, 0), 1.7f, UBitmap::kModeCopy);

        strip->release();
        frames->release();
        nineSource->release();
        section->release();
        gradient->release();
    });

// "ABC" of a 190 x 30 glyph bitmap, the standard set in 19 columns; every
// cell is filled with a colour that tells its glyph: red 2g.
const UDriverSceneRegistration driverImagesFont(
    "bitmap-font", [](UDrawDevice& d, int32_t w, int32_t h, UDriverLog& log) {
        auto* glyphs = new UDIBitmap(UPoint(190, 30), 32);
        // Cells are 10 x 6 pixels. Pixel (25, 7) lies in row 1, column 2, so it belongs to glyph
        // 19 + 2 = 21 and gets red 42. The last glyph, 94, gets 188.
        for (int32_t y = 0; y < 30; y++)
            for (int32_t x = 0; x < 190; x++)
                glyphs->setPixel(x, y, 0xFF002040u | uint32_t((y / 6 * 19 + x / 10) * 2) << 16);
        UBitmapFont* font = UBitmapFont::create(glyphs, "standard", 19, 0);
        log.line("cells " + std::to_string(font->getCellWidth()) + " " + std::to_string(font->getCellHeight()));
        // Worked out separately just for the log. It takes the same rectangle and the same two
        // zeros as drawString below, so keep both calls alike or the logged start no longer
        // describes the drawing.
        UPoint at = UBitmapFont::placeRow(URect(0, 0, 100, 20), font->getStringWidth("ABC"), font->getHeight(), 0, 0);
        log.line("start " + std::to_string(at.x) + " " + std::to_string(at.y));
        d.setClipRect(FTypes::Rect(0, 0, w, h));
        font->drawString("ABC", &d, URect(0, 0, 100, 20), 0, 0, UBitmap::kModeCopy);
        font->release();
        glyphs->release();
    });

// The scene's root as a shown window.
class DriverImagesRoot : public UDriverRootView
{
public:
    using UDriverRootView::UDriverRootView;
    // Answers yes without a real window behind it, so code that asks the root treats the scene as
    // shown.
    bool isAttached() const override { return true; }
};

// An image view whose frame takes its 32 x 16 orange bitmap's size.
const UDriverSceneRegistration driverImagesView(
    "image-view", [](UDrawDevice& d, int32_t w, int32_t h, UDriverLog& log) {
        auto* root = new DriverImagesRoot(&d, w, h);
        auto* bitmap = new UDIBitmap(UPoint(32, 16), 32);
        bitmap->fill(UColor::fromRGB(0xFF8000));
        // The frame passed in is empty, 0 x 0 at (10, 10), so the size in the log can come only
        // from the bitmap: 32 x 16 there would read "10 10 42 26".
        auto* image = new UImage(FTypes::Rect(10, 10, 10, 10), bitmap);
        root->addView(image);
        log.line("image " + driverImagesRect(image->getFrame()));
        // Type 16 is tried without a bitmap. A null result is an accepted outcome, logged as
        // "none", and is why the release is guarded.
        for (int32_t type : { 0x108, 0x101, 16, 3 }) {
            UImage* made = createImageView(FTypes::Rect(0, 0, 10, 10), type == 16 ? nullptr : bitmap, type);
            log.line("factory " + std::to_string(type) + " " + (made ? made->getClassName() : "none"));
            if (made)
                made->release();
        }
        root->drawUpdate(FTypes::Rect(0, 0, w, h), log);
        bitmap->release();
        root->release();
    });

// Draws what the animation shows at each refresh, as a window's redraw
// would, and logs it.
class DriverImagesRecorder : public UPhysicalDrawDevice
{
public:
    // Paints nothing; the source rectangle is kept because its top edge tells which film strip
    // frame was asked for.
    void drawBitmapPart(UBitmap*, const FTypes::Rect& source, const FTypes::Rect&, int16_t) override
    {
        sources.push_back(source);
    }
    void drawBitmapAlpha(UBitmap*, const FTypes::Rect&, const FTypes::Rect&, uint8_t alpha, int32_t) override
    {
        alphas.push_back(alpha);
    }
    // Both lists stay empty if the animation made no such call, so readers must test for that
    // before taking the first entry.
    std::vector<FTypes::Rect> sources;
    std::vector<int32_t> alphas;
};

// Plays the part of the animation's view. A request to redraw is answered at once by drawing into
// a recorder and logging what was asked for, so no window or paint cycle is needed. The log is
// held by reference and must outlive the view.
class DriverImagesAnimatedView : public UView
{
public:
    DriverImagesAnimatedView(UDriverLog& log, const char* kind)
        : UView(FTypes::Rect(0, 0, 10, 10))
        , log(log)
        , kind(kind)
    {
    }
    bool invalidRect(const FTypes::Rect&) override
    {
        DriverImagesRecorder device;
        // Until startAnimation has set the animation, or when its draw reports false, the redraw
        // leaves no log line.
        if (!animation || !animation->draw(&device, URect(0, 0, 10, 10), URect(0, 0, 10, 10)))
            return true;
        // Frames are 10 pixels high, so a source top of 30 means frame 3. The recorder is new for
        // this redraw, which makes the first entry the current one. A blend without a recorded
        // alpha logs -1.
        if (kind == "strip")
            log.line("animation frame " + (device.sources.empty() ? std::string("none")
                                                                 : std::to_string(device.sources[0].top / 10)));
        else if (kind == "blend")
            log.line("animation alpha " + std::to_string(device.alphas.empty() ? -1 : device.alphas[0]));
        else
            log.line("animation turn " + std::to_string(++turns));
        return true;
    }
    // Returns 1 for the end notice to mark it handled; other messages go on to the base view.
    int32_t receiveMessage(FMessage* message) override
    {
        if (message->isName("AnimationDone")) {
            log.line("animation done");
            return 1;
        }
        return UView::receiveMessage(message);
    }

    UDriverLog& log;
    std::string kind;
    // Borrowed: the reference is held by the list of running animations, and the view does not
    // release it.
    UAnimation* animation = nullptr;
    // Counts the redraws of a rotation that drew something; the angle itself is not recorded.
    int32_t turns = 0;
};

// Holds the references startAnimation created, one per member, until endAnimations releases them.
struct DriverImagesRunning
{
    DriverImagesAnimatedView* view;
    UAnimation* animation;
    UBitmap* bitmap;
};

std::vector<DriverImagesRunning>& driverImagesRunning()
{
    static std::vector<DriverImagesRunning> running;
    return running;
}

} // namespace

// On success the three objects move into the running list and stay there until endAnimations. On
// failure the error text is set, what was created is released and the list is unchanged.
bool UDriverImages::startAnimation(const std::vector<std::string>& arguments, UDriverLog& log, std::string& error)
{
    // The conditional yields a temporary, which the const reference keeps alive to the end of the
    // function. Without arguments the kind is empty and ends in the "no animation" error.
    const std::string& kind = arguments.empty() ? std::string() : arguments[0];
    // A missing argument takes the fallback, but text that is no number becomes 0 through atoi.
    auto number = [&](size_t i, int32_t fallback) {
        return i < arguments.size() ? std::atoi(arguments[i].c_str()) : fallback;
    };
    auto* view = new DriverImagesAnimatedView(log, kind.c_str());
    UBitmap* bitmap = nullptr;
    UAnimation* animation = nullptr;
    if (kind == "strip") {
        int32_t count = number(1, 5);
        // Checked before the count sizes the bitmap, which is thus at most 1000 pixels high.
        // "strip abc" gives 0 and is refused here.
        if (count < 1 || count > 100) {
            error = "a strip of 1 to 100 frames";
            view->release();
            return false;
        }
        auto* frames = new UDIBitmap(UPoint(10, 10 * count), 32);
        auto* strip = new UFilmStrip(frames, count, UFilmStrip::kVertical, number(3, 40), 0);
        frames->release();
        auto* filmAnimation = new UFilmStripAnimation(view, strip);
        filmAnimation->setFlags(uint16_t(number(2, 0)));
        animation = filmAnimation;
        bitmap = strip;
    } else if (kind == "blend" || kind == "rotate") {
        auto* picture = new UDIBitmap(UPoint(10, 10), 32);
        bitmap = new UAnimatedBitmap(picture);
        picture->release();
        animation = UAnimation::create(kind.c_str(), view, bitmap);
    }
    // Reached with a null bitmap for an unknown kind, or with a bitmap if the factory returned no
    // effect, hence the separate test before its release.
    if (!animation) {
        error = "no animation " + kind;
        if (bitmap)
            bitmap->release();
        view->release();
        return false;
    }
    // Must come before start(): invalidRect ignores requests while this is null, so a redraw asked
    // for during the start would be missing from the log.
    view->animation = animation;
    if (auto* animated = cmCast<UAnimatedBitmap>(bitmap))
        animated->setAnimation(animation);
    animation->start();
    driverImagesRunning().push_back({ view, animation, bitmap });
    return true;
}

void UDriverImages::endAnimations()
{
    for (DriverImagesRunning& r : driverImagesRunning()) {
        // Stopped while its view and bitmap are still held; the view goes last because the
        // animation reports to it.
        r.animation->stop();
        r.animation->release();
        r.bitmap->release();
        r.view->release();
    }
    // The entries now hold released pointers. Clearing them lets a later call find nothing to
    // release twice.
    driverImagesRunning().clear();
}
