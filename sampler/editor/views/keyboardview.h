#pragma once
#include "sampler/browserbase/vskeypitch.h"
#include "sampler/editor/controllers/vseditorviews.h"
#include "sampler/pluginui/cview.h"

#include <cstdint>
#include <string>
#include <vector>

class IKeyboardPlayer;
class VstSampler;

// The keyboard drawn from octave tiles at three sizes (70, 140 and 280 pixels
// an octave) following the key-zone view's scroll and zoom. A click plays
// notes through the player (which only queues them for the engine) and glides
// while the button is held; Command sweeps the keys, Command+Option the
// velocities of each key.
class KeyboardView : public KeyboardViewBase, public KeyPitch
{
public:
    // Bitmap numbers: octave tiles, pressed white keys, pressed black keys,
    // each small, middle, large.
    static constexpr int32_t kFirstBitmap = 400;
    static constexpr int32_t kBitmapCount = 9;

    KeyboardView(const URect& size, IKeyboardPlayer* player, VstSampler* sampler);
    ~KeyboardView() override;
    KeyboardView(const KeyboardView&) = delete;
    KeyboardView& operator=(const KeyboardView&) = delete;

    void noteOnOff(int32_t key, bool on) override;
    void allNotesOff() override;
    int32_t getPlayedKey() override { return playedKey; }
    void setPlayedKey(int32_t key) override;
    void setPlayedVelocity(int32_t velocity) override { playedVelocity = velocity; }
    void clearKeyGroups() override;
    void setKeyGroup(int32_t key, int64_t group) override;
    void clearKeyMarks() override;
    void setKeyMark(int32_t key, int8_t mark) override;
    void getNavigation(NavigationState& state) override;
    void setNavigation(const NavigationState& state) override;

    void draw(CDrawContext* context) override;
    void mouse(CDrawContext* context, const UPoint& where) override;
    bool onWheel(CDrawContext* context, const UPoint& where, float distance) override;
    bool onDrop(void** paths, int32_t count, int32_t type, const UPoint& where) override;
    void getTooltip(FTypes::String& out, const FTypes::Point& p) override;

    // Import items dragged over the keyboard get a mapping preview; the drop
    // posts their import into the focus program.
    bool onDragOver(const FTypes::Point& p, CmObject* drag) override;
    int32_t onDrop(const FTypes::Point& p, CmObject* drag) override;
    using CView::onDrop;

    // The key's shape from the top edge: a black key's width, or a white
    // key's full width.
    URect keyRect(int32_t key);
    // The outline of the keys low..high (a high below 0 means low), each edge
    // moved in by about inset pixels; view coordinates.
    bool keyRangeOutline(int32_t low, int32_t high, std::vector<FTypes::Point>& polygon, int32_t inset);

    // The key under a point of the view's own coordinates; the velocity
    // grows from 1 at the top edge to 127 ten pixels above the black keys' end.
    int32_t keyAtPoint(const UPoint& p, int32_t* velocity = nullptr);

    int32_t getNoteCount(int32_t key) const { return key >= 0 && key < 128 ? noteCount[key] : 0; }
    int32_t getPlayedVelocity() const { return playedVelocity; }
    int64_t getKeyGroup(int32_t key) const { return key >= 0 && key < 128 ? keyGroup[key] : 0; }
    int8_t getKeyMark(int32_t key) const { return key >= 0 && key < 128 ? keyMark[key] : 0; }
    void setUsedKeyColours(const CColor& first, const CColor& second) override;
    double getWhiteKeyWidth() const { return whiteKeyWidth; }
    int32_t getWhiteKeyHeight() const { return whiteKeyHeight; }
    int32_t getBlackKeyWidth() const { return blackKeyWidth; }
    int32_t getBlackKeyHeight() const { return blackKeyHeight; }
    VstSampler* getSampler() const { return sampler; }

    // The text of a key mark at a scale: "k", "k3", "ks3" for marks above 0,
    // "r", "kr", "kr2" for marks below.
    static std::string markText(int32_t mark, double scale);

    // How the sweeps wait between notes; null restores the controller's sleep.
    using SleepFunction = void (*)(int32_t ms);
    static void setSleepFunction(SleepFunction function);

private:
    void takeBitmapSet();
    void sweep(CDrawContext* context, int32_t key, int32_t velocity, bool velocities);
    void glide(CDrawContext* context, int32_t key, int32_t velocity);

    double whiteKeyWidth = 40.0;
    int32_t whiteKeyHeight = 80;
    int32_t blackKeyHeight = 50;
    int32_t blackKeyWidth = 24;
    VstSampler* sampler;
    CColor usedKeyColour1 { 110, 170, 210, 255 };
    CColor usedKeyColour2 { 150, 110, 50, 255 };
    CBitmap* bitmaps[kBitmapCount] = {};
    CBitmap* octaveBitmap = nullptr;
    CBitmap* pressedWhiteBitmap = nullptr;
    CBitmap* pressedBlackBitmap = nullptr;
    int32_t noteCount[128] = {};
    int32_t playedKey = -1;
    int32_t playedVelocity = 127;
    int8_t keyMark[128] = {};
    int64_t keyGroup[128] = {};
    std::string tooltipText;
};
