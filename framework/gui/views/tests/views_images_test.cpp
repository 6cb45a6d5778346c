// Image views, animations and the image preview.
#include "framework/core/fmessage.h"
#include "framework/files/fnpath.h"
#include "framework/gui/draw/udibitmap.h"
#include "framework/gui/draw/ufilmstrip.h"
#include "framework/gui/draw/uphysicaldrawdevice.h"
#include "framework/gui/views/uanimatedbitmap.h"
#include "framework/gui/views/uanimatedimage.h"
#include "framework/gui/views/uanimation.h"
#include "framework/gui/views/ublendanimation.h"
#include "framework/gui/views/ucustomimage.h"
#include "framework/gui/views/ufilmstripanimation.h"
#include "framework/gui/views/uimage.h"
#include "framework/gui/views/uimagepreview.h"
#include "framework/gui/views/urepeatedimage.h"
#include "framework/gui/views/uscaledbitmap.h"
#include "framework/gui/views/uscaledimage.h"
#include "framework/gui/views/utiledborderimage.h"
#include "framework/gui/views/utiledmarginimage.h"
#include "platform/dialogs/dialogs.h"
#include "platform/image/png.h"
#include "views_test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Records the source rectangles of the bitmap parts drawn.
class ImagesRecorder : public UPhysicalDrawDevice
{
public:
    // The base is not called, so nothing is painted and the bitmap pointer is ignored; a test
    // looks at the geometry alone.
    void drawBitmapPart(UBitmap*, const FTypes::Rect& source, const FTypes::Rect& dest, int16_t mode) override
    {
        // The three lists grow together, so the same index in each belongs to the same call.
        sources.push_back(source);
        dests.push_back(dest);
        modes.push_back(mode);
    }
    // Blended drawing lands in its own list, which lets a test tell it from drawBitmapPart and
    // read the alpha that was used.
    void drawBitmapAlpha(UBitmap*, const FTypes::Rect&, const FTypes::Rect&, uint8_t alpha, int32_t) override
    {
        alphas.push_back(alpha);
    }
    std::vector<FTypes::Rect> sources, dests;
    std::vector<int32_t> modes;
    std::vector<int32_t> alphas;
};

// A vertical strip of five 10 x 10 frames.
UFilmStrip* imagesStrip()
{
    auto* source = new UDIBitmap(UPoint(10, 50), 32);
    // The strip cuts the 50 pixel height into five frames of 10, so frame 3 starts at top 30. The
    // 40 comes back as the interval of an animation made from the strip.
    auto* strip = new UFilmStrip(source, 5, UFilmStrip::kVertical, 40, 0);
    // Drops the reference from new; the strip goes on using the bitmap by its own reference. The
    // caller in turn must release the strip.
    source->release();
    return strip;
}

// The animation's view: every refresh draws the animation at once, as the
// window's redraw would, and records the frame drawn.
class ImagesAnimatedView : public UView
{
public:
    ImagesAnimatedView()
        : UView(FTypes::Rect(0, 0, 10, 10))
    {
    }
    // A refresh is turned into a drawing call right here, so no window or redraw loop is needed.
    // It answers true whether or not an animation drew.
    bool invalidRect(const FTypes::Rect&) override
    {
        // Old rectangles must go first, since the frame number is read from the first source of
        // this drawing alone. A source top of 30 gives frame 3, and -1 marks a drawing that
        // succeeded without any bitmap part.
        device.sources.clear();
        if (animation && animation->draw(&device, URect(), URect(0, 0, 10, 10)))
            shown.push_back(device.sources.empty() ? -1 : device.sources[0].top / 10);
        return true;
    }
    int32_t receiveMessage(FMessage* m) override
    {
        if (m->isName("AnimationDone"))
            done++;
        return 1;
    }
    // Borrowed, not owned: the view never releases it. While it is null, refreshes record nothing.
    UAnimation* animation = nullptr;
    ImagesRecorder device;
    std::vector<int32_t> shown;
    int32_t done = 0;
};

// Steps as the timer would until the run ends or `limit` steps were taken;
// answers the frames the refreshes drew.
std::vector<int32_t> imagesPlay(UFilmStripAnimation* animation, int32_t limit, bool* ended = nullptr)
{
    // A new view for each run keeps the frames of one run apart from the next, so a test can play
    // the same animation several times with other flags.
    auto* view = new ImagesAnimatedView;
    // Set before the animation learns of the view, so that the first refresh it causes already
    // finds something to draw.
    view->animation = animation;
    animation->setView(view);
    animation->prepare();
    // Holds the last answer of step(), so true means that the run goes on. It starts true to let
    // the first step happen, and a run cut off by the limit is reported as not ended.
    bool done = true;
    for (int32_t i = 0; i < limit && done; i++)
        done = animation->step();
    if (ended)
        *ended = !done;
    // Copied while the view still exists. The animation must then let go of the view before the
    // release, because it lives on in the caller.
    std::vector<int32_t> shown = view->shown;
    animation->setView(nullptr);
    view->release();
    return shown;
}

TEST(ViewsAnimations, FilmStripForwardsWithoutRepeatShowsEachFrameOnceThenEnds)
{
    UFilmStrip* strip = imagesStrip();
    auto* animation = new UFilmStripAnimation(nullptr, strip);
    EXPECT_EQ(animation->getInterval(), 40);
    bool ended = false;
    // The limit of 20 is well above the five frames expected, so the end must come from step()
    // answering false and not from the limit.
    EXPECT_EQ(imagesPlay(animation, 20, &ended), (std::vector<int32_t> { 0, 1, 2, 3, 4 }));
    EXPECT_TRUE(ended);
    animation->release();
    strip->release();
}

TEST(ViewsAnimations, FilmStripDirections)
{
    UFilmStrip* strip = imagesStrip();
    auto* animation = new UFilmStripAnimation(nullptr, strip);
    // The 1 is the repeat value in the low bits, and it keeps the run going. Where no end is
    // expected, the step limit equals the length of the list: one frame for each step and none
    // from prepare().
    animation->setFlags(UAnimation::kBackAndForth | 1);
    // Frame 4 shows once at the turn, but frame 0 shows twice, as the last of one round and the
    // first of the next.
    EXPECT_EQ(imagesPlay(animation, 11), (std::vector<int32_t> { 0, 1, 2, 3, 4, 3, 2, 1, 0, 0, 1 }));
    // Without the repeat value one round is the whole run: five frames up and four down make nine.
    animation->setFlags(UAnimation::kBackAndForth);
    bool ended = false;
    EXPECT_EQ(imagesPlay(animation, 20, &ended), (std::vector<int32_t> { 0, 1, 2, 3, 4, 3, 2, 1, 0 }));
    EXPECT_TRUE(ended) << "ends at the first return to frame 0";
    animation->setFlags(UAnimation::kBackwards | 1);
    // A backwards run starts at the last frame and wraps from 0 to 4.
    EXPECT_EQ(imagesPlay(animation, 7), (std::vector<int32_t> { 4, 3, 2, 1, 0, 4, 3 }));
    animation->setFlags(1);
    EXPECT_EQ(imagesPlay(animation, 12), (std::vector<int32_t> { 0, 1, 2, 3, 4, 0, 1, 2, 3, 4, 0, 1 }));
    animation->release();
    strip->release();
}

TEST(ViewsAnimations, StopRequestsEndAtTheWrapOrAtOnce)
{
    UFilmStrip* strip = imagesStrip();
    auto* animation = new UFilmStripAnimation(nullptr, strip);
    animation->setFlags(1);
    animation->prepare();
    // Shows frame 0 before the stop is asked for. Frames 1 to 4 are still to come, which gives the
    // four true answers counted below; the step after them answers false.
    animation->step();
    animation->requestStop();
    int32_t steps = 0;
    while (animation->step())
        steps++;
    EXPECT_EQ(steps, 4) << "runs to the end of the strip";
    // With this flag the request does not wait for the wrap: the very first step after it already
    // answers false.
    animation->setFlags(1 | UAnimation::kStopAtOnce);
    animation->prepare();
    animation->requestStop();
    EXPECT_FALSE(animation->step());
    animation->release();
    strip->release();
}

TEST(ViewsAnimations, BlendFadesToZeroInThirtyTwoSteps)
{
    auto* picture = new UDIBitmap(UPoint(4, 4), 32);
    auto* animated = new UAnimatedBitmap(picture);
    UAnimation* blend = UAnimation::create("blend", nullptr, animated);
    ASSERT_NE(blend, nullptr);
    EXPECT_EQ(blend->getFlags(), UAnimation::kBackAndForth);
    EXPECT_EQ(blend->getInterval(), 20);
    // The cast is unchecked and rests on create() making this class for the name "blend". It is
    // needed for getAlpha(), which the test reads between steps.
    auto* b = static_cast<UBlendAnimation*>(blend);
    b->prepare();
    int32_t steps = 0;
    // Alpha falls by 8 a step from 255: after 31 steps 7 is left, and step 32 stops at 0 and not
    // below. The bound of 100 keeps a fade that never reaches 0 from hanging the test.
    while (b->getAlpha() > 0 && steps < 100) {
        ASSERT_TRUE(b->step());
        steps++;
    }
    EXPECT_EQ(steps, 32);
    // Reaching 0 is the turning point and not the end, so the next step succeeds and raises alpha
    // from 0 to 8.
    EXPECT_TRUE(b->step()) << "back and forth: fades in again";
    EXPECT_EQ(b->getAlpha(), 8);
    ImagesRecorder device;
    // From here the bitmap draws through the blend, so the device must record the alpha reached
    // above, 8, and exactly one drawing.
    animated->setAnimation(blend);
    animated->drawTo(&device, URect(0, 0, 4, 4), URect(0, 0, 4, 4), 4);
    EXPECT_EQ(device.alphas, (std::vector<int32_t> { 8 }));
    // A stop request during the fade in ends it back near the start.
    b->requestStop();
    int32_t more = 0;
    while (b->step() && more < 100)
        more++;
    EXPECT_EQ(b->getAlpha(), 255);
    // The bitmap must let go of the blend before the test gives up its own reference to it.
    animated->setAnimation(nullptr);
    blend->release();

    // Both a bitmap of the wrong class and an unknown name are answered with null, so callers have
    // to check the result.
    EXPECT_EQ(UAnimation::create("blend", nullptr, picture), nullptr) << "not an animated bitmap";
    EXPECT_EQ(UAnimation::create("spin", nullptr, animated), nullptr);
    animated->release();
    picture->release();
}

TEST(ViewsAnimations, RotationTurnsOnceInSixtyThreeSteps)
{
    auto* picture = new UDIBitmap(UPoint(8, 8), 32);
    auto* animated = new UAnimatedBitmap(picture);
    UAnimation* rotate = UAnimation::create("rotate", nullptr, animated);
    ASSERT_NE(rotate, nullptr);
    EXPECT_EQ(rotate->getInterval(), 10);
    rotate->prepare();
    int32_t trues = 0;
    // There is no bound here: the loop relies on the rotation ending by itself, with the 64th step
    // answering false.
    while (rotate->step())
        trues++;
    EXPECT_EQ(trues, 63);
    ImagesRecorder device;
    // A finished rotation can still be drawn, and does so with a single bitmap part.
    EXPECT_TRUE(rotate->draw(&device, URect(0, 0, 8, 8), URect(2, 2, 10, 10)));
    EXPECT_EQ(device.dests.size(), 1u);
    rotate->release();
    animated->release();
    picture->release();
}

TEST(ViewsAnimations, StartTwiceMakesOneTimerAndStopSendsNothing)
{
    UFilmStrip* strip = imagesStrip();
    auto* animation = new UFilmStripAnimation(nullptr, strip);
    animation->start();
    UTimer* first = animation->getTimer();
    ASSERT_NE(first, nullptr);
    // The second start must keep the running timer. Comparing the pointers shows that it was not
    // replaced by another one.
    animation->start();
    EXPECT_EQ(animation->getTimer(), first);
    animation->stop();
    EXPECT_FALSE(animation->isRunning());
    // The request stays visible in the flags after the stop, although the animation no longer
    // runs.
    EXPECT_TRUE(animation->getFlags() & UAnimation::kStopRequested);
    animation->release();
    strip->release();
}

TEST(ViewsImages, PlainImageTakesTheBitmapsSizeWhenItsFrameHasNone)
{
    auto* bitmap = new UDIBitmap(UPoint(32, 16), 32);
    // This frame has a place but no size, so the bitmap's 32 x 16 is added to its corner: 10 + 32
    // = 42 and 10 + 16 = 26. The next image has a size of its own, 40 x 40, and keeps it.
    auto* image = new UImage(FTypes::Rect(10, 10, 10, 10), bitmap);
    EXPECT_TRUE(viewsRectIs(image->getFrame(), 10, 10, 42, 26));
    auto* larger = new UImage(FTypes::Rect(10, 10, 50, 50), bitmap);
    EXPECT_TRUE(viewsRectIs(larger->getFrame(), 10, 10, 50, 50));
    EXPECT_EQ(image->countFrames(), 1);
    EXPECT_EQ(image->getBitmap(), bitmap);
    // Setting null takes the frame away and does not leave an empty one behind, so the count drops
    // to 0.
    image->setBitmap(nullptr);
    EXPECT_EQ(image->countFrames(), 0);
    EXPECT_EQ(image->getBitmap(), nullptr);
    larger->release();
    image->release();
    bitmap->release();
}

TEST(ViewsImages, FramesAreSelectedByIndex)
{
    auto* a = new UDIBitmap(UPoint(4, 4), 32);
    auto* b = new UDIBitmap(UPoint(4, 4), 32);
    auto* image = new UImage(FTypes::Rect(0, 0, 4, 4), a);
    // The bitmap given to the constructor is frame 0, so this one becomes frame 1.
    image->addFrame(b);
    image->selectFrame(1);
    EXPECT_EQ(image->getBitmap(), b);
    // An index past the end is accepted but selects nothing: the bitmap is then null, not the last
    // valid frame.
    image->selectFrame(7);
    EXPECT_EQ(image->getBitmap(), nullptr);
    image->release();
    a->release();
    b->release();
}

TEST(ViewsImages, TheFactoryChoosesByTheTypesLowByte)
{
    auto* bitmap = new UDIBitmap(UPoint(8, 8), 32);
    struct Case
    {
        int32_t type;
        const char* kind;
    };
    // The low byte is compared as a whole number, not bit by bit: 17 is a custom image although
    // its lowest bit is the scaled image's 1. In 0x108 and 0x101 the higher bits do not change the
    // class, and the scaled image keeps 0x100 as its flags.
    for (const Case& c : { Case { 0x108, "UAnimatedImage" }, Case { 0x101, "UScaledImage" },
                           Case { 3, "UImage" }, Case { 6, "URepeatedImage" }, Case { 17, "UCustomImage" },
                           Case { 32, "UTiledMarginImage" }, Case { 64, "UTiledBorderImage" } }) {
        UImage* image = createImageView(FTypes::Rect(0, 0, 20, 20), bitmap, c.type);
        ASSERT_NE(image, nullptr) << c.type;
        EXPECT_STREQ(image->getClassName(), c.kind) << c.type;
        if (c.type == 0x101) {
            EXPECT_EQ(static_cast<UScaledImage*>(image)->getFlags(), 0x100);
        }
        image->release();
    }
    EXPECT_EQ(createImageView(FTypes::Rect(0, 0, 20, 20), nullptr, 16), nullptr);
    bitmap->release();
}

TEST(ViewsImages, AnimatedImageOfAFilmStripRepeatsAndPassesTheEndOn)
{
    UFilmStrip* strip = imagesStrip();
    // Type 8 given a film strip yields a view that makes its own animation, so none is set here.
    // The cast is unchecked and relies on that type.
    auto* image = static_cast<UAnimatedImage*>(createImageView(FTypes::Rect(0, 0, 10, 10), strip, 8));
    ASSERT_NE(image->getAnimation(), nullptr);
    EXPECT_EQ(image->getAnimation()->getFlags() & UAnimation::kRepeatMask, 1);
    EXPECT_TRUE(image->isAutoStart());
    struct Listener : CmObject
    {
        int32_t receiveMessage(FMessage* m) override
        {
            if (m->isName("AnimationDone"))
                done++;
            return 1;
        }
        int32_t done = 0;
    } listener;
    // The listener lives on the stack, so the image has to be released before this scope ends.
    image->setListener(&listener);
    FMessage done("AnimationDone");
    // Sent by hand in place of a finished run. The image must answer 1 and hand the message on
    // exactly once.
    EXPECT_EQ(image->receiveMessage(&done), 1);
    EXPECT_EQ(listener.done, 1);
    image->release();
    strip->release();
}

TEST(ViewsImages, ScaledBitmapUsesTheSourceAtItsOwnSize)
{
    auto* source = new UDIBitmap(UPoint(6, 4), 32);
    auto* scaled = new UScaledBitmap(source, UPoint(6, 4));
    // At equal size no copy is made: the result is the source bitmap itself. After the change to
    // 12 x 8 it must be another object, so the source stays unscaled.
    EXPECT_EQ(scaled->getScaled(), source);
    scaled->setSize(UPoint(12, 8));
    ASSERT_NE(scaled->getScaled(), nullptr);
    EXPECT_NE(scaled->getScaled(), source);
    EXPECT_EQ(scaled->getScaled()->getWidth(), 12);
    scaled->release();
    source->release();
}

TEST(ViewsImages, CustomImageShowsAChosenFileUntilResetToTheSkin)
{
    // Must be a writable array, because mkdtemp puts the real name over the X characters.
    char pattern[] = "/tmp/viewscustom-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    std::string folder = pattern;
    std::vector<uint8_t> px(64 * 2, 0xFF);
    std::string error;
    ASSERT_TRUE(platform::image::writePngFile(folder + "/chosen.png", px.data(), 5, 2, 64, error));
    auto* skin = new UDIBitmap(UPoint(8, 8), 32);
    auto* image = static_cast<UCustomImage*>(createImageView(FTypes::Rect(0, 0, 20, 20), skin, 17));
    ASSERT_NE(image, nullptr);
    FNPath missing((folder + "/none.png").c_str(), FPath::kFile);
    // A file that cannot be loaded makes the call fail and leaves the skin's bitmap showing.
    EXPECT_FALSE(image->setCustomImage(&missing));
    EXPECT_EQ(image->getScaledBitmap()->getSource(), skin);
    FNPath chosen((folder + "/chosen.png").c_str(), FPath::kFile);
    ASSERT_TRUE(image->setCustomImage(&chosen));
    EXPECT_EQ(image->getScaledBitmap()->getSource()->getWidth(), 5);
    // The clone carries the same path. It is released first, and the original must still be able
    // to go back to its skin.
    UCustomImage* copy = image->clone();
    EXPECT_EQ(copy->getCustomPath(), image->getCustomPath());
    copy->release();
    // This works only because the image keeps the skin's bitmap while the chosen file is showing.
    image->resetToSkin();
    EXPECT_EQ(image->getCustomPath(), nullptr);
    EXPECT_EQ(image->getScaledBitmap()->getSource(), skin);
    image->release();
    skin->release();
    std::filesystem::remove_all(folder);
}

TEST(ViewsImages, PreviewAnswersTheFileSelectorsNotices)
{
    char pattern[] = "/tmp/viewsimages-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    std::string folder = pattern;
    std::vector<uint8_t> px(64, 0xFF);
    std::string error;
    ASSERT_TRUE(platform::image::writePngFile(folder + "/a.png", px.data(), 3, 1, 64, error));

    auto* preview = new UImagePreview(FTypes::Rect(0, 0, 200, 150));
    FMessage other("Other");
    // Three answers are told apart: 0 for a message of another name, -1 for a selector message
    // without a type, and 1 for one that was handled.
    EXPECT_EQ(preview->receiveMessage(&other), 0);
    FMessage noType("FileSelector");
    EXPECT_EQ(preview->receiveMessage(&noType), -1);
    FMessage selected("FileSelector");
    selected.setString("Type", "NewSelectedPath");
    auto* path = new FNPath((folder + "/a.png").c_str(), FPath::kFile);
    // The path must stay alive until the message has been received; the test releases its own
    // reference afterwards.
    selected.setObject("SelectedPath", path, 0);
    EXPECT_EQ(preview->receiveMessage(&selected), 1);
    ASSERT_NE(preview->getImage()->getBitmap(), nullptr);
    EXPECT_EQ(preview->getImage()->getBitmap()->getWidth(), 3);
    path->release();
    preview->release();
    std::filesystem::remove_all(folder);
}

TEST(ViewsImages, ImageDialogsOfferTheReadableAndWritableTypes)
{
    platform::dialogs::script::reset();
    // Answers are prepared before the call that uses them. The dialogs then return without a user,
    // and the script remembers what was asked.
    platform::dialogs::script::answerFiles({ "/tmp/picture.png" });
    FPath* chosen = selectImageFile("Open Image", true);
    ASSERT_NE(chosen, nullptr);
    EXPECT_STREQ(chosen->getName(), "picture.png");
    chosen->release();
    platform::dialogs::script::answerCancel();
    // A cancelled dialog gives null, so there is no path to release.
    EXPECT_EQ(selectImageFileForSaving("Save Image", nullptr, nullptr), nullptr);
    auto asked = platform::dialogs::script::asked();
    ASSERT_EQ(asked.size(), 2u);
    // The first request is the open dialog and the second the save dialog, in the order of the
    // calls.
    EXPECT_EQ(asked[0].file.filters.size(), 3u) << "BMP, PNG and JPEG; never the meta type";
    EXPECT_EQ(asked[0].file.defaultFilter, 3);
    EXPECT_EQ(asked[1].file.filters[size_t(asked[1].file.defaultFilter)].extension, "bmp");
    // Clears the script again so that answers and requests do not reach a later test.
    platform::dialogs::script::reset();
}

} // namespace
