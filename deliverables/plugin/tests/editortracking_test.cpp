#include "editorpages_support.h"

#include <array>

// What the editor draws while a mouse button is held: each step of a view's
// mouse loop lets the timers and the windows' updates run, so the pictures
// here are read as the editor left them, never drawn for the look.

namespace editorpagestest {

namespace {

// What the machine decides in the header: the processor's peak.
const std::vector<FTypes::Rect> kTrackingMasks = { FTypes::Rect(242, 34, 286, 54) };

// Lines that move the clock in steps of ten milliseconds: each is one pass of
// a loop and one idle pass.
std::string advanceSteps(int32_t count)
{
    std::string lines;
    for (int32_t i = 0; i < count; ++i)
        lines += "advance 10\n";
    return lines;
}

} // namespace

class EditorTracking : public EditorPages
{
protected:
    std::vector<uint32_t> shownIn(const FTypes::Rect& r)
    {
        int32_t width = 0, height = 0;
        const std::vector<uint32_t> all = shownPixelsOf(window, width, height);
        return pixelsIn(all, width, r);
    }

    std::string shownText(const char* page, const char* name)
    {
        UValue* value = valueOf(page, name);
        FTypes::String text;
        if (value)
            value->toString(text);
        return text.text() ? text.text() : "";
    }
};

TEST_F(EditorTracking, AHeldKeyIsDrawnDownAndCountedAsAVoiceBeforeItIsLetGo)
{
    showPage(BriselEditor::kPageGlobal);
    settle(2000);
    int32_t width = 0, height = 0;
    pixelsOf(window, width, height);
    const FTypes::Rect key(23, 552, 37, 564);
    const FTypes::Rect voices(138, 34, 182, 54);
    const std::vector<uint32_t> keyBefore = shownIn(key);
    const std::vector<uint32_t> voicesBefore = shownIn(voices);
    std::vector<uint32_t> held;
    std::string voicesHeld;
    onCall = [&] {
        held = shownPixelsOf(window, width, height);
        voicesHeld = shownText(nullptr, "VoicesAllocated");
    };
    // The meters follow every 32nd idle pass: 40 passes while the key is held.
    run("down 30 570\nrender 2\n" + advanceSteps(40) + "call\nup 30 570\nrender 2");
    ASSERT_FALSE(held.empty());
    EXPECT_EQ(voicesHeld, "1");
    EXPECT_GT(countDiffering(keyBefore, pixelsIn(held, width, key)), 20) << "the held key is drawn down";
    EXPECT_GT(countDiffering(voicesBefore, pixelsIn(held, width, voices)), 10) << "\"Voices\" is drawn as 1";
    expectPixels("held_key", held, width, height, kTrackingMasks);
}

TEST_F(EditorTracking, ResettingMidiAfterASenderDiedMidNoteLetsTheKeyUpAndCountsNoVoice)
{
    struct Died
    {
        const char* what;
        std::vector<std::array<uint8_t, 3>> sent; // the last the sender sent
        bool keyDown;                             // the key drawn down meanwhile
    };
    const Died cases[] = {
        { "a held note", { { 0x90, 60, 100 } }, true },
        { "a note under the sustain pedal", { { 0xB0, 64, 127 }, { 0x90, 60, 100 }, { 0x80, 60, 0 } }, false },
    };
    // The player's "Reset MIDI": per channel modulation, breath, sustain,
    // reset all controllers, all notes off, channel pressure, pitch bend.
    const uint8_t rows[][3] = { { 0xB0, 1, 0 }, { 0xB0, 2, 0 }, { 0xB0, 64, 0 }, { 0xB0, 121, 0 },
                                { 0xB0, 123, 0 }, { 0xD0, 0, 127 }, { 0xE0, 0, 64 } };
    showPage(BriselEditor::kPageGlobal);
    settle(2000);
    int32_t width = 0, height = 0;
    pixelsOf(window, width, height);
    // The on-screen keyboard along the window's foot.
    const FTypes::Rect keyboard(0, 545, width, height);
    const std::vector<uint32_t> before = shownIn(keyboard);
    for (const Died& d : cases) {
        SCOPED_TRACE(d.what);
        for (const auto& m : d.sent)
            ASSERT_EQ(host.sendMidi(m[0], m[1], m[2], 0), 0);
        run("render 2\nadvance 1000");
        ASSERT_EQ(shownText(nullptr, "VoicesAllocated"), "1");
        if (d.keyDown) {
            ASSERT_GT(countDiffering(before, shownIn(keyboard)), 20) << "the played key is drawn down";
        }
        for (uint8_t c = 0; c < 16; ++c)
            for (const auto& r : rows)
                ASSERT_EQ(host.sendMidi(uint8_t(r[0] | c), r[1], r[2], 0), 0);
        // The meters follow every 32nd idle pass: a second covers more than one.
        run("render 200\nadvance 1000");
        EXPECT_EQ(voices->getActiveCount(), 0) << "the engine let the voice go";
        EXPECT_EQ(shownText(nullptr, "VoicesAllocated"), "0");
        EXPECT_EQ(countDiffering(before, shownIn(keyboard)), 0) << "no key is drawn down";
    }
}

TEST_F(EditorTracking, AnEnvelopePointAndAStepAreDrawnWhereTheyAreDraggedBeforeTheRelease)
{
    struct Drag
    {
        const char* what;
        const char* page;    // the clicks that show the view
        const char* gesture; // the press and moves, the button held after them
        FTypes::Rect changed;
        const char* picture;
    };
    // The amplifier envelope's first point lies at 19,446 (time 0, level
    // -inf) in every program: it is dragged up; the step editor's third step
    // is painted up.
    const Drag drags[] = {
        { "envelope point", "click 244 18\nclick 45 119", "down 19 446\nmove 19 420\nmove 19 360\nmove 19 300\n",
          FTypes::Rect(13, 294, 25, 306), "held_envelope" },
        { "step", "click 244 18\nclick 45 119\nclick 249 143", "down 100 420\nmove 104 300\nmove 108 260\n",
          FTypes::Rect(90, 260, 120, 300), "held_steps" },
    };
    for (const Drag& d : drags) {
        SCOPED_TRACE(d.what);
        showPage(BriselEditor::kPageGlobal);
        run(d.page);
        int32_t width = 0, height = 0;
        pixelsOf(window, width, height);
        const std::vector<uint32_t> before = shownIn(d.changed);
        std::vector<uint32_t> held;
        onCall = [&] { held = shownPixelsOf(window, width, height); };
        run(std::string(d.gesture) + advanceSteps(3) + "call");
        ASSERT_FALSE(held.empty());
        EXPECT_GT(countDiffering(before, pixelsIn(held, width, d.changed)), 10) << "drawn while the button is down";
        expectPixels(d.picture, held, width, height, kTrackingMasks);
    }
}

} // namespace editorpagestest
