/*
 * Drives a KeyboardView with scripted mouse input and direct calls, and checks the notes, keys,
 * velocities, mark texts and picture that come out. RecordingPlayer stands where the real player
 * would and stores what the view asks for, stamping notes with the headless backend's tick count.
 * The fixture replaces the view's sleep with a function that advances that same clock, so timed
 * sweeps finish without waiting and their durations can be compared exactly.
 */
#include "sampler/editor/views/keyboardview.h"
#include "sampler/editor/views/tests/views_test_support.h"
#include "sampler/pluginui/vstsamplereditor.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

using viewstest::pluginUIHeadless;

// What the keyboard asked of its player, with the virtual clock at the time.
class RecordingPlayer : public IKeyboardPlayer
{
public:
    struct Note
    {
        int32_t key, velocity;
        bool on;
        uint32_t time;
    };
    void playNote(int32_t key, int32_t velocity, bool on) override
    {
        // Stored before anything is passed on, so a callback that looks at notes finds the current
        // one there.
        notes.push_back({ key, velocity, on, pluginUIHeadless().getTicks() });
        if (forward)
            forward->playNote(key, velocity, on);
        // Runs after forwarding and for note-on alone, which lets a test act while the key is
        // still down.
        if (on && onNote)
            onNote();
    }
    void setRootKey(int32_t key) override { rootKeys.push_back(key); }
    bool selectZonesAtKey(int32_t key, bool keep, bool add) override
    {
        (void)keep;
        (void)add;
        selected.push_back(key);
        return true;
    }
    bool showZoneMenu(const UPoint& where, int32_t key, int32_t velocity) override
    {
        (void)where;
        (void)velocity;
        menus.push_back(key);
        return true;
    }
    std::vector<Note> notes;
    std::vector<int32_t> rootKeys, selected, menus;
    IKeyboardPlayer* forward = nullptr;
    std::function<void()> onNote;
};

bool keyboardHeardSound(const std::vector<float>& samples)
{
    for (float v : samples)
        if (v != 0.0f)
            return true;
    return false;
}

void advanceVirtualClock(int32_t ms)
{
    pluginUIHeadless().advance(uint32_t(ms));
}

class KeyboardViewTest : public viewstest::ViewsFixture
{
protected:
    void SetUp() override
    {
        ViewsFixture::SetUp();
        // Set on the class rather than on one view, so TearDown has to put null back or the
        // replacement would stay in force for later tests.
        KeyboardView::setSleepFunction(&advanceVirtualClock);
    }
    void TearDown() override
    {
        KeyboardView::setSleepFunction(nullptr);
        ViewsFixture::TearDown();
    }
    KeyboardView* addKeyboard(IKeyboardPlayer* player)
    {
        return add(new KeyboardView(URect(0, 0, 600, 80), player, sampler));
    }
};

TEST_F(KeyboardViewTest, NoteCountsStayInsideTheKeysAndNeverGoBelowZero)
{
    KeyboardView* k = addKeyboard(nullptr);
    // Keys outside 0 to 127 are counted at the nearest end: 200 at key 127, and -3 at key 0 below.
    k->noteOnOff(200, true);
    EXPECT_EQ(k->getNoteCount(127), 1);
    k->noteOnOff(-3, true);
    EXPECT_EQ(k->getNoteCount(0), 1);
    // A release without a press leaves the count at 0 instead of -1.
    k->noteOnOff(60, false);
    EXPECT_EQ(k->getNoteCount(60), 0);
    // Presses are counted rather than flagged, so two presses and one release leave the key held
    // once.
    k->noteOnOff(60, true);
    k->noteOnOff(60, true);
    k->noteOnOff(60, false);
    EXPECT_EQ(k->getNoteCount(60), 1);
    k->allNotesOff();
    EXPECT_EQ(k->getNoteCount(60), 0);
    EXPECT_EQ(k->getNoteCount(127), 0);
}

TEST_F(KeyboardViewTest, KeysAndVelocitiesUnderThePointer)
{
    KeyboardView* k = addKeyboard(nullptr);
    // The points below depend on this first key and black key height, so a change of either stops
    // the test here.
    ASSERT_EQ(k->lowestKey, 36);
    ASSERT_EQ(k->getBlackKeyHeight(), 50);
    // At x 30 the pointer is on C# at y 10 but on C at y 60, below the black keys' 50 pixels.
    // White keys are 280 / 7 = 40 pixels wide, so x 300 lies in the second octave, on key 36 + 12
    // = 48. Velocity starts at 1 on the top edge and grows downwards to 127.
    struct Case
    {
        int32_t x, y, key, velocity;
    };
    // At 280 pixels an octave: C# lies over 26..40 above, only C below.
    for (const Case& c : { Case { 30, 10, 37, 31 }, Case { 30, 60, 36, 127 }, Case { 10, 0, 36, 1 },
                           Case { 55, 40, 38, 127 }, Case { 300, 70, 48, 127 } }) {
        int32_t velocity = 0;
        EXPECT_EQ(k->keyAtPoint(UPoint(c.x, c.y), &velocity), c.key) << c.x << "," << c.y;
        EXPECT_EQ(velocity, c.velocity) << c.x << "," << c.y;
    }
}

TEST_F(KeyboardViewTest, MarksAreWrittenByScale)
{
    struct Case
    {
        int32_t mark;
        double scale;
        const char* text;
    };
    // The sign chooses between the two kinds of mark, and a smaller scale drops characters, down
    // to a single letter at a quarter.
    for (const Case& c : { Case { 3, 1.0, "ks3" }, Case { 3, 0.5, "k3" }, Case { 3, 0.25, "k" },
                           Case { -2, 1.0, "kr2" }, Case { -2, 0.5, "kr" }, Case { -2, 0.25, "r" } })
        EXPECT_EQ(KeyboardView::markText(c.mark, c.scale), c.text) << c.mark << " at " << c.scale;
}

TEST_F(KeyboardViewTest, TheZoomPicksTheTileSize)
{
    KeyboardView* k = addKeyboard(nullptr);
    struct Case
    {
        double zoom;
        double whiteKey;
        int32_t blackKey;
    };
    // The widths double from case to case although the zoom goes 0.2, 0.4, 0.9, so they come from
    // fixed sizes and not from multiplying by the zoom.
    for (const Case& c : { Case { 0.2, 10.0, 6 }, Case { 0.4, 20.0, 12 }, Case { 0.9, 40.0, 24 } }) {
        k->setNavigation(NavigationState { 0.0, 0.0, c.zoom, 1.0 });
        EXPECT_DOUBLE_EQ(k->getWhiteKeyWidth(), c.whiteKey) << c.zoom;
        EXPECT_EQ(k->getBlackKeyWidth(), c.blackKey) << c.zoom;
    }
}

TEST_F(KeyboardViewTest, CommandOptionSweepsTheVelocitiesOfEachKeyOnTheClock)
{
    RecordingPlayer player;
    KeyboardView* k = addKeyboard(&player);
    // Key 60 is the C two octaves up; the button stays down for the first
    // key's eleven steps, so the sweep goes on to key 61 and stops there.
    std::string text = "down 565 60 1 Command+Option\n";
    for (int32_t i = 0; i < 11; ++i)
        text += "move 565 60 Command+Option\n";
    script(k, text);
    // Tenths of 127 cut to whole numbers, with 1 in place of 0: three tenths are 38.1, giving 38.
    const std::vector<int32_t> steps { 1, 12, 25, 38, 50, 63, 76, 88, 101, 114, 127 };
    // Two keys with eleven velocities each, and a note-on and a note-off for each velocity, make
    // 44 entries.
    ASSERT_EQ(player.notes.size(), 2 * 2 * steps.size());
    for (size_t i = 0; i < player.notes.size(); i += 2) {
        const RecordingPlayer::Note& on = player.notes[i];
        const RecordingPlayer::Note& off = player.notes[i + 1];
        // Notes come in on/off pairs, so i / 2 is the pair number. For i = 26 that is pair 13,
        // which is step 2 of the second key.
        const size_t step = (i / 2) % steps.size();
        EXPECT_EQ(on.key, i < 2 * steps.size() ? 60 : 61);
        EXPECT_TRUE(on.on);
        EXPECT_FALSE(off.on);
        EXPECT_EQ(on.velocity, steps[step]);
        EXPECT_EQ(off.velocity, steps[step]);
        EXPECT_EQ(off.time - on.time, 150u);
    }
    EXPECT_EQ(k->getPlayedKey(), 61);
    EXPECT_EQ(k->getPlayedVelocity(), 127);
}

TEST_F(KeyboardViewTest, CommandSweepsTheKeysWhileTheButtonIsHeld)
{
    RecordingPlayer player;
    KeyboardView* k = addKeyboard(&player);
    // The press and the two moves give three passes, so keys 60, 61 and 62 sound for 500 ms each.
    script(k, "down 565 60 1 Command\nmove 565 60 Command\nmove 565 60 Command\n");
    ASSERT_EQ(player.notes.size(), 6u);
    for (size_t i = 0; i < 6; i += 2) {
        EXPECT_EQ(player.notes[i].key, 60 + int32_t(i / 2));
        EXPECT_EQ(player.notes[i + 1].time - player.notes[i].time, 500u);
    }
    // A quick click sweeps its own key.
    player.notes.clear();
    script(k, "click 565 60 1 Command\n");
    ASSERT_EQ(player.notes.size(), 2u);
    EXPECT_EQ(player.notes[0].key, 60);
    EXPECT_TRUE(player.notes[0].on);
    EXPECT_FALSE(player.notes[1].on);
}

TEST_F(KeyboardViewTest, AClickGlidesAcrossTheKeysAndReleasesTheLast)
{
    RecordingPlayer player;
    KeyboardView* k = addKeyboard(&player);
    // White keys are 40 pixels wide, so 50 and 55 are both on D and the second of them must add no
    // note; 90 is on E.
    script(k, "down 10 70\nmove 50 70\nmove 55 70\nmove 90 70\nup 90 70\n");
    // C on, C off and D on, D off and E on, E off.
    ASSERT_EQ(player.notes.size(), 6u);
    const int32_t keys[6] = { 36, 36, 38, 38, 40, 40 };
    const bool ons[6] = { true, false, true, false, true, false };
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(player.notes[i].key, keys[i]) << i;
        EXPECT_EQ(player.notes[i].on, ons[i]) << i;
    }
    EXPECT_EQ(k->getPlayedKey(), 40);
}

TEST_F(KeyboardViewTest, ModifierClicksAskThePlayer)
{
    RecordingPlayer player;
    KeyboardView* k = addKeyboard(&player);
    script(k, "down 565 60 1 Option\nup 565 60 1 Option\n");
    script(k, "down 565 60 1 Shift\nup 565 60 1 Shift\n");
    script(k, "down 565 60 3\nup 565 60 3\n");
    script(k, "click 565 60 3\n"); // over before the view looks
    // Option sets the root key, Shift selects zones and button 3 opens the menu, the last of them
    // twice because of the quick click. None of these presses may play a note.
    EXPECT_EQ(player.rootKeys, std::vector<int32_t> { 60 });
    EXPECT_EQ(player.selected, std::vector<int32_t> { 60 });
    EXPECT_EQ(player.menus, (std::vector<int32_t> { 60, 60 }));
    EXPECT_TRUE(player.notes.empty());
}

TEST_F(KeyboardViewTest, AClickQueuesTheNoteForTheFocusChannelAndItSounds)
{
    addZone(20000);
    RecordingPlayer player;
    player.forward = editor();
    bool sounded = false;
    // The sound is rendered from inside the note-on, because the key is already released when
    // script returns. It may take up to 8 blocks of 256 frames to appear.
    player.onNote = [&] {
        for (int32_t b = 0; b < 8 && !sounded; ++b) {
            ASSERT_EQ(host.render(256), 0);
            sounded = keyboardHeardSound(host.output(0, 0));
        }
    };
    KeyboardView* k = addKeyboard(&player);
    script(k, "down 565 60\nup 565 60\n");
    EXPECT_TRUE(sounded);
    ASSERT_EQ(player.notes.size(), 2u);
    EXPECT_TRUE(player.notes[0].on);
    EXPECT_FALSE(player.notes[1].on);
}

TEST_F(KeyboardViewTest, HeldKeysMarksAndGroupsMatchTheirPicture)
{
    KeyboardView* k = addKeyboard(nullptr);
    k->noteOnOff(36, true);
    k->noteOnOff(37, true);
    k->setPlayedKey(40);
    // Groups 1 and 2 lie side by side, so the picture also covers the border between two groups.
    for (int32_t key : { 41, 42 })
        k->setKeyGroup(key, 1);
    for (int32_t key : { 43, 44 })
        k->setKeyGroup(key, 2);
    k->setKeyGroup(47, 3);
    k->setKeyMark(50, 3);
    k->setKeyMark(51, -2);
    expectGolden(k, "keyboard_marks.png", 0);
}

} // namespace
