#pragma once
#include "framework/base/fstring.h"
#include "framework/gui/lists/urationalvaluebox.h"
#include "framework/gui/lists/usegmentedvaluebox.h"
#include "framework/gui/lists/utextdisplay.h"
#include "framework/gui/lists/utextedit.h"

#include <cstdint>

class URationalValue;

// The timing of the arrow loop: the first step at once, the second after
// 200 ms, then every 50 ms while the pointer stays on an arrow.
struct UValueBoxArrowRepeat
{
    int64_t due = 0;
    int32_t interval = 200;

    explicit UValueBoxArrowRepeat(int64_t now)
        : due(now)
    {
    }
    // True when a step is due now.
    bool tick(int64_t now, bool onArrow);
};

// Drag stepping: the first movement steps at once in its direction; after
// that every 3 accumulated pixels give a step and the rest carries over.
struct UValueBoxDragStepper
{
    bool started = false;
    int32_t accumulated = 0;

    // Upward movement positive; the steps to take.
    int32_t feed(int32_t upward);
};

// A numeric box: the value as text with small arrows at its right, stepped
// by arrows, clicks, drags, keys and the wheel, and edited in place through
// an edit cell. The pop-up slider and the up/down boxes come from the
// controls that own them, through the openers below. Main thread.
class UValueBox : public UTextDisplay
{
public:
    static constexpr int32_t kNoUpDown = 0x8000;
    static constexpr int32_t kPopupSlider = 0x10000;
    static constexpr int32_t kPopupVertiSlider = 0x20000;
    static constexpr int32_t kNoSlider = 0x40000;
    static constexpr int32_t kHorizValueBar = 0x80000;
    static constexpr int32_t kBilinear = 0x100000;
    static constexpr int32_t kCloseOnReturnEscape = 0x200000;
    static constexpr int32_t kCloseAfterChange = 0x400000;

    // Mouse modes.
    enum : int32_t {
        kModeTextInput = 0,
        kModeClickSteps = 1,
        kModeDragSteps = 2,
    };
    // Pop-up slider kinds.
    enum : int32_t {
        kSliderVertical = 1,
        kSliderHorizontal = 8,
    };
    // Opens the toolkit's pop-up slider for the value at a global point.
    using PopupSliderOpener = void (*)(UValue* value, const FTypes::Point& global, int32_t kind);

    // The mouse-mode preference: a list under "Editing", "Controls", kept
    // under group "UValueBox", key "Mouse Mode".
    static constexpr int32_t kPreferenceTag = 123;
    static constexpr const char* kPreferenceGroup = "UValueBox";
    static constexpr const char* kPreferenceKey = "Mouse Mode";
    // A list preference to add: the value's entries are the choices; the
    // callback fills the value from the program (apply false) or carries the
    // choice into it (apply true).
    struct PreferenceRequest
    {
        int32_t tag = 0;
        const char* title = nullptr;
        const char* const* path = nullptr; // folder names, null-ended
        UValue* value = nullptr;           // the registrar takes over this reference
        void (*callback)(UValue* value, bool apply) = nullptr;
        const char* group = nullptr;
        const char* key = nullptr;
    };
    // Adds a list preference to the application's preferences; false when
    // there are none. The preference layer, above this one, installs it.
    using PreferenceRegistrar = bool (*)(const PreferenceRequest& request);

    // A null value becomes a new integer value 0..100 the box alone holds.
    UValueBox(const FTypes::Rect& frame, int32_t style, UValue* value, const char* title, int32_t valueWidth);
    UValueBox(const FTypes::Rect& frame, int32_t style, int32_t current, int32_t minimum, int32_t maximum,
              const char* title, int32_t valueWidth);
    UValueBox();
    UValueBox(const UValueBox& other);
    ~UValueBox() override;

    static int32_t parseStyleWords(const char* text);
    static int32_t getMouseMode() { return mouseMode; }
    static void setMouseMode(int32_t mode) { mouseMode = mode; }
    static void setPopupSliderOpener(PopupSliderOpener opener) { sliderOpener = opener; }
    static void setPreferenceRegistrar(PreferenceRegistrar registrar) { preferenceRegistrar = registrar; }
    static PreferenceRegistrar getPreferenceRegistrar() { return preferenceRegistrar; }
    // Adds the mouse-mode preference; false without a registrar or without
    // a preference manager behind it.
    static bool registerPreference();
    // The global slider mode of the toolkit (1: only the handle opens the slider).
    static void setSliderMode(int32_t mode) { sliderMode = mode; }

    void update(CmObject* sender, int32_t message) override;
    int32_t receiveMessage(FMessage* message) override;
    bool draw(const FTypes::Rect& update) override;
    bool drawBackground(const FTypes::Rect& updateInFrame) override;
    bool redrawRect(const FTypes::Rect& r) override;
    bool onMouseDown(const FTypes::Point& p) override;
    bool onKeyDown(const UKeyCode& key) override;
    bool onKeyUp(const UKeyCode& key) override;
    bool isFocusable() const override;
    void onFocus() override;
    void onBlur() override;
    void drawFocusFrame(bool) override {}
    void sizeToFit(int32_t marginRight, int32_t marginBottom) override;
    void resetBounds() override;
    bool onMouseDownInFrame(const FTypes::Point& p) override;
    void setValue(UValue* value) override;
    bool isValueEditor() const override { return true; }
    bool offersValue() const override { return true; }

    // Steps the value n units (or n percent of a wide unstepped range).
    static void step(UValueBox* box, int32_t count);
    void openPopupSlider(bool horizontal);
    void drawArrows(UDrawPort& port, int32_t pressedHalf);
    void drawValueBar(UDrawPort& port);
    // The arrow half under a point in frame coordinates: 1 up, 2 down, 0 none.
    int32_t arrowHalfAt(const FTypes::Point& p) const;

    UTextEditCell& getCell() { return cell; }

    CM_DECLARE_CLASS(UValueBox, UTextDisplay)

protected:
    void init();
    void beginGesture();
    void endGesture();
    // Mode 4 values run the other way.
    int32_t direction(int32_t n) const;
    void runArrowLoop(const FTypes::Point& p);
    void runDragLoop(const FTypes::Point& p);
    void runClickStepLoop(int32_t buttons);
    void runMiddleDragLoop(const FTypes::Point& p);
    void startTextInput();

    UTextEditCell cell;

    static inline int32_t mouseMode = kModeTextInput;
    static inline int32_t sliderMode = 0;
    static inline PopupSliderOpener sliderOpener = nullptr;
    static inline PreferenceRegistrar preferenceRegistrar = nullptr;
};
