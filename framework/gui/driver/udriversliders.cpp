// Scenes of slider, knob and meter looks, and the continuous controls of the
// event scripts.
#include "framework/gui/driver/udriversliders.h"

#include "framework/gui/controls/ubitmapdisplay.h"
#include "framework/gui/controls/ubitmapslider.h"
#include "framework/gui/controls/uknob.h"
#include "framework/gui/controls/upopupslider.h"
#include "framework/gui/controls/uslider.h"
#include "framework/gui/controls/uupdownbox.h"
#include "framework/gui/draw/udibitmap.h"
#include "framework/gui/draw/ufilmstrip.h"
#include "framework/gui/driver/udriver.h"
#include "framework/gui/driver/udriverviews.h"
#include "framework/gui/values/uintvalue.h"
#include "framework/gui/views/uwindow.h"
#include "platform/ui/ui.h"

#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kDriverSliderUnlit = 0xFF2020A0;
constexpr uint32_t kDriverSliderLit = 0xFFE04020;

// A picture whose rows from `from` on (or columns, across) are lit.
UDIBitmap* driverSliderPicture(int32_t width, int32_t height, int32_t from, bool across)
{
    // The caller owns the returned bitmap. `from` at 0 lights the whole picture and `from` equal
    // to the height leaves it all unlit, which is how the scene makes its full and empty pictures.
    // With height 20 and `from` 10, rows 0 to 9 are unlit and rows 10 to 19 lit.
    auto* b = new UDIBitmap(UPoint(width, height), 32);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            b->setPixel(x, y, (across ? x : y) >= from ? kDriverSliderLit : kDriverSliderUnlit);
    return b;
}

UFilmStrip* driverSliderStrip(UDIBitmap* picture)
{
    // Takes over the caller's reference to the picture: it is released here once the strip is
    // built, so the picture must not be used or released after the call. The strip itself belongs
    // to the caller.
    auto* strip = new UFilmStrip(picture, 1, UFilmStrip::kVertical, 0, 0);
    picture->release();
    return strip;
}

// Knobs at 0, a half and 1; a split slider at 0.3; a bitmap display on its
// third frame; a bitmap scale at a half with a marker at a half.
void driverSliderLooksScene(UDrawDevice& device, int32_t width, int32_t height, UDriverLog& log)
{
    auto* root = new UDriverRootView(&device, width, height);
    for (int32_t i = 0; i < 3; ++i) {
        // The range 0 to 2 puts the values 0, 1 and 2 at the start, the middle and the end of the
        // knob's travel.
        auto* v = new UIntValue(0, 2);
        v->setValue(i);
        auto* knob = new UKnob(FTypes::Rect(i * 50, 0, i * 50 + 40, 40), 0, v);
        root->addView(knob);
        FTypes::Point p;
        knob->getIndicatorPoint(p);
        log.line("knob " + std::to_string(i) + " points at " + std::to_string(p.x) + "," + std::to_string(p.y));
        // Gives up the scene's own reference once the knob has been built on the value and its
        // indicator point logged.
        v->release();
    }
    // The picture is 20 rows high and the slider below 10, so the unlit upper half and the lit
    // lower half are one slider height each. A value of 3 in 0 to 10 puts the split at 0.3.
    UFilmStrip* back = driverSliderStrip(driverSliderPicture(100, 20, 10, false));
    auto* split = new UIntValue(0, 10);
    split->setValue(3);
    root->addView(new UBitmapSlider(FTypes::Rect(0, 50, 100, 60), UBitmapSlider::kSplit, split, nullptr, back,
                                    FTypes::Point()));
    split->release();
    back->release();
    // Frames of 20 rows, the third lit.
    UDIBitmap* frames = new UDIBitmap(UPoint(20, 80), 32);
    // Integer division turns a row into its frame number: rows 40 to 59 give 2, the frame that the
    // value 2 below selects.
    for (int32_t y = 0; y < 80; ++y)
        for (int32_t x = 0; x < 20; ++x)
            frames->setPixel(x, y, y / 20 == 2 ? kDriverSliderLit : kDriverSliderUnlit);
    auto* shown = new UIntValue(0, 3);
    shown->setValue(2);
    root->addView(new UBitmapDisplay(FTypes::Rect(110, 50, 130, 70), shown, frames, 0));
    shown->release();
    frames->release();
    // Lit from row 0, so wholly lit; the empty picture starts its lit rows at 10, one past its
    // last row, so none is lit.
    UDIBitmap* full = driverSliderPicture(100, 10, 0, false);
    UDIBitmap* empty = driverSliderPicture(100, 10, 10, false);
    auto* level = new UIntValue(0, 100);
    level->setValue(50);
    auto* peak = new UIntValue(0, 100);
    peak->setValue(50);
    auto* scale = new UBitmapScale(FTypes::Rect(0, 80, 100, 90), level, peak, 0, full, empty, FTypes::Point());
    scale->setStep(4);
    root->addView(scale);
    level->release();
    full->release();
    empty->release();
    root->drawUpdate(FTypes::Rect(0, 0, width, height), log);
    // The peak value is let go after the draw, unlike the level, so the scene's reference keeps it
    // alive while the scale is painted. The root view goes last.
    peak->release();
    root->release();
}

// The constructor of this namespace-scope object ties the scene name to its function, so nothing
// else here has to call the scene.
const UDriverSceneRegistration driverSliderLooksRegistration("slider-looks", &driverSliderLooksScene);

// One control of a script. The entry holds a reference to each of the three objects, and end()
// gives them back.
struct UDriverSliderEntry
{
    UView* control = nullptr;
    UValue* value = nullptr;
    UDriverValueTarget* target = nullptr;
};

std::map<std::string, UDriverSliderEntry>& driverSliderControls()
{
    // A function-local static is built on first use, so it does not depend on the order in which
    // files initialise their globals. The key is the script's NAME.
    static std::map<std::string, UDriverSliderEntry> controls;
    return controls;
}

struct UDriverSliderWord
{
    const char* word;
    int32_t bit;
};

// One table serves sliders, knobs and up/down boxes, and the lookup does not ask which command is
// running. A word's bit has its meaning in the class it is taken from, so a new word must have a
// spelling not yet used here.
const UDriverSliderWord kDriverSliderWords[] = {
    { "vertical", USlider::kVertical },
    { "vertical-small", USlider::kVerticalSmall },
    { "vertical-small-reversed", USlider::kVerticalSmallReversed },
    { "horizontal", USlider::kHorizontal },
    { "horizontal-small", USlider::kHorizontalSmall },
    { "horizontal-small-reversed", USlider::kHorizontalSmallReversed },
    { "no-reverse", USlider::kNoReverse },
    { "jump", USlider::kJump },
    { "touch", USlider::kTouch },
    { "ramp", USlider::kRamp },
    { "border", USlider::kBorder },
    { "popup", USlider::kPopup },
    { "volume", USlider::kVolume },
    { "mousetransparent", USlider::kMouseTransparent },
    { "popup-slider", UKnob::kPopupSlider },
    { "alphaDial", UKnob::kAlphaDial },
    { "updown", UUpDownBox::kUpDown },
    { "leftright", UUpDownBox::kLeftRight },
    { "up", UUpDownBox::kUp },
    { "down", UUpDownBox::kDown },
    { "left", UUpDownBox::kLeft },
    { "right", UUpDownBox::kRight },
    { "transparent", UUpDownBox::kTransparent },
    { "repeat", UUpDownBox::kRepeat },
};

// Turns the WORDS argument into style bits by OR, so order and repeats do not matter:
// "horizontal-small+ramp" gives kHorizontalSmall | kRamp. An empty argument yields 0 like "-",
// while an empty word between two plus signs is refused as unknown. On failure `style` may hold
// the bits read so far.
bool driverSliderStyle(const std::string& words, int32_t& style, std::string& error)
{
    style = 0;
    if (words == "-")
        return true;
    std::stringstream in(words);
    std::string word;
    while (std::getline(in, word, '+')) {
        bool known = false;
        for (const UDriverSliderWord& w : kDriverSliderWords)
            if (word == w.word) {
                style |= w.bit;
                known = true;
            }
        if (!known) {
            error = "unknown style word " + word;
            return false;
        }
    }
    return true;
}

} // namespace

// Keep this list in step with runCommand: there a name without a branch of its own ends up in the
// part that creates controls, and its last case builds an up/down box.
bool UDriverSliders::isCommand(const std::string& command)
{
    return command == "slider" || command == "knob" || command == "updown" || command == "slidermode"
           || command == "knobmode" || command == "pointer" || command == "popupstate";
}

bool UDriverSliders::runCommand(const std::string& command, const std::vector<std::string>& args, UWindow* window,
                                UDriverLog& log, std::string& error)
{
    // The commands that need no window come first, ahead of the argument count and the window
    // check.
    if (command == "pointer") {
        int32_t x = 0, y = 0, buttons = 0, modifiers = 0;
        platform::ui::backend().getPointer(x, y, buttons, modifiers);
        log.line("pointer " + std::to_string(x) + " " + std::to_string(y));
        return true;
    }
    if (command == "popupstate") {
        UPopupSlider* open = UPopupSlider::getOpen();
        if (!open) {
            log.line("popup none");
            return true;
        }
        // The frame is logged as left, top, width and height, unlike the created controls below,
        // which log their four edges.
        const FTypes::Rect& f = open->getFrame();
        log.line("popup open " + std::to_string(f.left) + " " + std::to_string(f.top) + " "
                 + std::to_string(f.getWidth()) + " " + std::to_string(f.getHeight()));
        return true;
    }
    if (command == "slidermode" || command == "knobmode") {
        int32_t mode = 0;
        // The empty check must stay first, since the rest reads args[0]. The modes are globals, so
        // a value set here affects controls made before and after it until end() puts back 0.
        if (args.empty() || !driverReadInt(args[0], mode) || mode < 0 || mode > 3) {
            error = "bad mode";
            return false;
        }
        (command == "slidermode" ? gSliderMode : gKnobMode) = int16_t(mode);
        return true;
    }
    // Comes before the window check because that one's message reads args[0]. Indices 0 to 7 are
    // required; index 8, the start value, is optional.
    if (args.size() < 8) {
        error = command + " needs WINDOW NAME L T R B WORDS MAX";
        return false;
    }
    if (!window) {
        error = "no window " + args[0];
        return false;
    }
    const std::string& name = args[1];
    int32_t r[4] = {};
    for (int32_t i = 0; i < 4; ++i)
        if (!driverReadInt(args[size_t(2 + i)], r[i])) {
            error = "bad number " + args[size_t(2 + i)];
            return false;
        }
    int32_t style = 0;
    if (!driverSliderStyle(args[6], style, error))
        return false;
    int32_t maximum = 0;
    // The lower bound of 1 keeps the value's range 0 to MAX from being empty.
    if (!driverReadInt(args[7], maximum) || maximum < 1 || maximum > 100000) {
        error = "bad maximum " + args[7];
        return false;
    }
    int32_t start = 0;
    if (args.size() > 8 && !driverReadInt(args[8], start)) {
        error = "bad value " + args[8];
        return false;
    }
    auto& controls = driverSliderControls();
    // The last check that can fail. Nothing has been allocated up to here, so the error returns
    // above have nothing to release; keep new checks above the first `new`.
    if (controls.count(name)) {
        error = "control " + name + " exists already";
        return false;
    }
    auto* v = new UIntValue(0, maximum);
    // Set before the target is attached, so the start value is not logged as a change.
    v->setValue(start);
    auto* target = new UDriverValueTarget(name, log);
    v->setTarget(target, 1);
    const FTypes::Rect frame(r[0], r[1], r[2], r[3]);
    UView* control = nullptr;
    if (command == "slider")
        control = new USlider(frame, style, v);
    else if (command == "knob")
        control = new UKnob(frame, style, v);
    else
        control = new UUpDownBox(frame, style, v, nullptr);
    control->setName(name.c_str());
    // The window takes over the reference from `new` when the view is added; this second one
    // belongs to the entry and keeps the control valid should the window drop it first.
    control->incRef();
    controls[name] = UDriverSliderEntry { control, v, target };
    window->addView(control);
    // The edges are read back from the control instead of repeated from the arguments, so the log
    // shows the frame it really has.
    log.line(command + " " + name + " at " + std::to_string(control->getFrame().left) + ","
             + std::to_string(control->getFrame().top) + "," + std::to_string(control->getFrame().right) + ","
             + std::to_string(control->getFrame().bottom));
    return true;
}

void UDriverSliders::end()
{
    // Works in two passes so that the controls are let go before the entries give up the values
    // they show. With no controls made, it just resets the two modes.
    auto& controls = driverSliderControls();
    for (auto& [name, entry] : controls) {
        // The window's reference goes with the removal; ours after it.
        if (UView* parent = entry.control->getParent()) {
            // A control without a parent has already left its window, so then the entry's own
            // reference is the one left to release.
            parent->removeView(entry.control);
            entry.control->release();
        }
        entry.control->release();
    }
    for (auto& [name, entry] : controls) {
        // Detached before the target is released, so a value that something else still holds
        // cannot call a target that is gone.
        entry.value->setTarget(nullptr, 0);
        entry.value->release();
        entry.target->release();
    }
    controls.clear();
    // Click and drag modes outlive the controls, so they are reset here to keep one script's
    // choice out of the next.
    gSliderMode = 0;
    gKnobMode = 0;
}
