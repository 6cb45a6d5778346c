// The editor's pages as a user meets them, reached by clicks and keys:
// each page's picture, nothing left of the page before, every control in a
// place of its own and every value with its name.
#include "editorpages_support.h"

#include "framework/editor/gcommandeditor.h"
#include "framework/gui/app/udesktop.h"
#include "framework/gui/description/uiwizard.h"
#include "sampler/editor/controllers/vsquickcontrolseditor.h"
#include "sampler/editor/controllers/vseditorviews.h"
#include "sampler/editor/controllers/vsmodulationcontroller.h"
#include "sampler/editor/controllers/vseffectscontroller.h"
#include "sampler/editor/controllers/vssoundeditorcontroller.h"
#include "sampler/editor/controllers/vssoundenvelopeviews.h"
#include "sampler/editor/views/keyboardview.h"
#include "sampler/editor/views/stepenvelopeeditor.h"
#include "sampler/editor/views/vswaveloopview.h"
#include "sampler/files/tests/audio_testsupport.h"
#include "sampler/files/tests/files_testsupport.h"

#include <cmath>

namespace editorpagestest {

namespace {

// The page buttons of the editor's template, in window coordinates.
struct PageButton
{
    const char* picture;
    // The buttons stand on one row, 68 pixels apart from x 40, so the third page's is at 176. The
    // scripts further down spell some of these clicks out again, such as "click 244 18" for the
    // sound page, and must change with the template too.
    const char* click;
    int32_t page;
};
const PageButton kPageButtons[] = {
    { "page_global", "click 40 18", BriselEditor::kPageGlobal },
    { "page_zones", "click 108 18", BriselEditor::kPageKeyZones },
    { "page_loop", "click 176 18", BriselEditor::kPageLoop },
    { "page_sound", "click 244 18", BriselEditor::kPageSound },
    { "page_import", "click 312 18", BriselEditor::kPageImport },
    { "page_options", "click 380 18", BriselEditor::kPageOptions },
    { "page_macro", "click 448 18", BriselEditor::kPageMacro },
};

// The page must be one of the table's. For an unknown page the search falls through to the first
// entry, the global page's, and the caller would click the wrong button.
const PageButton& pageButton(int32_t page)
{
    for (const PageButton& b : kPageButtons)
        if (b.page == page)
            return b;
    return kPageButtons[0];
}

// What the machine decides on the options page: free memory, its meter and
// the streaming figures.
const std::vector<FTypes::Rect> kOptionsMasks = {
    FTypes::Rect(334, 290, 494, 328),
    FTypes::Rect(610, 210, 680, 288),
};

// An empty list means the whole picture is compared, as no region differs between machines there.
std::vector<FTypes::Rect> masksOf(int32_t page)
{
    return page == BriselEditor::kPageOptions ? kOptionsMasks : std::vector<FTypes::Rect> {};
}

} // namespace

// Two passes compare against the same set of pictures. The first takes the buttons in the table's
// order, the second hops between pages and returns to some, so anything left standing from an
// earlier page differs from a picture that the page has to match both times.
TEST_F(EditorPages, EachPageShowsItsControlsAndNothingOfThePageBefore)
{
    // The editor opens on the macro page; the first switch away from it
    // runs the track ball's spiral, which leaves no trail once it ends.
    expectPicture("page_macro");
    // The table has to begin with a page that the macro page has a button for, since the editor
    // still shows the macro page at the first click. The global page's entry serves for that, and
    // the macro page comes last.
    for (const PageButton& b : kPageButtons) {
        SCOPED_TRACE(b.picture);
        run(b.click);
        settle(2000);
        EXPECT_EQ(full()->getPage(), b.page);
        expectPicture(b.picture, nullptr, masksOf(b.page));
    }
    // Back and forth between pages that cover each other's controls.
    for (const int32_t page : { BriselEditor::kPageOptions, BriselEditor::kPageKeyZones, BriselEditor::kPageGlobal,
                                BriselEditor::kPageMacro, BriselEditor::kPageImport, BriselEditor::kPageSound,
                                BriselEditor::kPageLoop, BriselEditor::kPageOptions, BriselEditor::kPageGlobal }) {
        const PageButton& b = pageButton(page);
        // The prefix tells a failure of this pass from one of the first, which traces the same
        // picture names.
        SCOPED_TRACE(std::string("again ") + b.picture);
        // The macro page has buttons for the global and key-zone pages only.
        if (full()->getPage() == BriselEditor::kPageMacro && page != BriselEditor::kPageGlobal)
            run("click 108 18");
        // Two steps of the sequence come here by way of the key-zone page: the first, because the
        // pass above ended on the macro page, and the import page, which follows the macro page in
        // the list. The step from the loop page to the options page, for instance, clicks its
        // button directly.
        run(b.click);
        EXPECT_EQ(full()->getPage(), page);
        expectPicture(b.picture, nullptr, masksOf(page));
    }
}

} // namespace editorpagestest

namespace editorpagestest {

namespace {

// A view of the editor: its page, then the clicks that bring it up there.
struct Shown
{
    const char* name;
    int32_t page;
    // Commands are separated by line breaks and run in order. An empty script stands for a page
    // that shows the wanted view without a further click.
    const char* script;
};
// On the sound page the click at y 119 picks a group (x 45 envelopes, 139 modulation, 233 effects)
// and the one at y 143 a view within it. The order matters, because the same spot in the lower row
// leads elsewhere in another group: "click 45 143" gives the matrix after 139 but the insert
// effects after 233.
const Shown kShown[] = {
    { "macro programs", BriselEditor::kPageMacro, "click 53 115" },
    { "macro zones", BriselEditor::kPageMacro, "click 147 115" },
    { "macro program effects", BriselEditor::kPageMacro, "click 241 115" },
    { "macro send effects", BriselEditor::kPageMacro, "click 335 115" },
    { "macro quick controls", BriselEditor::kPageMacro, "click 429 115" },
    { "global", BriselEditor::kPageGlobal, "" },
    { "zones", BriselEditor::kPageKeyZones, "" },
    { "loop", BriselEditor::kPageLoop, "" },
    { "sound envelopes", BriselEditor::kPageSound, "click 45 119\nclick 175 143" },
    { "sound steps", BriselEditor::kPageSound, "click 45 119\nclick 249 143" },
    { "modulation matrix", BriselEditor::kPageSound, "click 139 119\nclick 45 143" },
    { "trigger rules", BriselEditor::kPageSound, "click 139 119\nclick 144 143" },
    { "alternation", BriselEditor::kPageSound, "click 139 119\nclick 243 143" },
    { "insert effects", BriselEditor::kPageSound, "click 233 119\nclick 45 143" },
    { "program effects", BriselEditor::kPageSound, "click 233 119\nclick 139 143" },
    { "send effects", BriselEditor::kPageSound, "click 233 119\nclick 233 143" },
    { "import", BriselEditor::kPageImport, "" },
    { "options", BriselEditor::kPageOptions, "" },
};

} // namespace

TEST_F(EditorPages, NoTwoControlsOverlapAndEveryValueShowsItsName)
{
    for (const Shown& s : kShown) {
        SCOPED_TRACE(s.name);
        showPage(s.page);
        run(s.script);
        // The layout is read after the script has run, so it describes the view reached by the
        // clicks and not the one the page opened with.
        const std::vector<std::string> problems = layoutProblems(window);
        // A blank page would have no overlaps and no missing names and so pass the layout check.
        // The minimum of 21 shown controls rules that out.
        EXPECT_GT(countShown(), 20) << "the page shows its controls";
        // These failures do not end the test, so one run reports the problems of all the views
        // together.
        for (const std::string& problem : problems)
            ADD_FAILURE() << s.name << ": " << problem;
    }
}

// Every enabled control that shows a text, on every page and view, draws it
// at 4.5:1 at least to its ground.
TEST_F(EditorPages, EveryEnabledControlsTextReadsOnItsGround)
{
    for (const Shown& s : kShown) {
        SCOPED_TRACE(s.name);
        showPage(s.page);
        run(s.script);
        int32_t width = 0, height = 0;
        // The window is read once per view, after its script, and each control's text is then cut
        // out of this one picture by its rectangle. Reading it earlier would measure the pixels of
        // the view before.
        const std::vector<uint32_t> all = pixelsOf(window, width, height);
        std::vector<PlacedView> shown;
        collectShown(window, shown);
        int32_t checked = 0;
        for (const PlacedView& c : shown) {
            UView* v = c.view;
            // A control is asked both as a plain view and through its own type, and a no from
            // either leaves it out, because the contrast limit is held against enabled text only.
            if (!v->isEnabled() || (v->isKindOf("UControl") && !static_cast<UControl*>(v)->isEnabled()))
                continue;
            std::string text;
            // Where the text comes from depends on the kind of view: a label or text button draws
            // its name, while a text display draws its value, formatted by the value itself. Other
            // kinds leave the text empty and are passed over below.
            if (v->isKindOf("ULabel") || v->isKindOf("UTextButton")) {
                text = v->getName() ? v->getName() : "";
            } else if (v->isKindOf("UTextDisplay")) {
                // A pattern value is left out along with a missing one: the text stays empty, so
                // the display is not measured.
                if (UValue* value = static_cast<UControl*>(v)->getValue(); value && !value->isKindOf("UPatternValue")) {
                    FTypes::String t;
                    value->toString(t);
                    text = t.text() ? t.text() : "";
                }
            }
            // Text of nothing but blanks and dashes is skipped, and so is an empty one, for which
            // the search finds nothing either. "--" is passed over, while "-12" is checked because
            // of its digits.
            if (text.find_first_not_of(" -") == std::string::npos)
                continue;
            ++checked;
            uint32_t ground = 0;
            // The call also hands back the ground colour it measured against, which the failure
            // message prints in hex beside the control.
            const double contrast = textContrastOf(pixelsIn(all, width, c.rect), &ground);
            EXPECT_GE(contrast, 4.5) << describe(v) << " on " << std::hex << ground;
        }
        // The filters above could leave nothing to measure, and the view would then pass untested.
        // At least eleven texts must have been checked.
        EXPECT_GT(checked, 10);
    }
}

} // namespace editorpagestest

namespace editorpagestest {

TEST_F(EditorPages, TheSoundPagesViewsAndTheMacroPagesOverviewsEachShowTheirControls)
{
    struct Picture
    {
        const char* name;
        int32_t page;
        const char* script;
    };
    // The order is part of the test, since each view is drawn over the one before it. The last
    // entry reuses the picture that the editor's opening view is compared with, so choosing the
    // programs overview by click must give the very same look.
    const Picture pictures[] = {
        { "sound_steps", BriselEditor::kPageSound, "click 45 119\nclick 249 143" },
        { "sound_curves", BriselEditor::kPageSound, "click 45 119\nclick 175 143" },
        { "sound_matrix", BriselEditor::kPageSound, "click 139 119\nclick 45 143" },
        { "sound_triggers", BriselEditor::kPageSound, "click 139 119\nclick 144 143" },
        { "sound_alternation", BriselEditor::kPageSound, "click 139 119\nclick 243 143" },
        { "sound_insertfx", BriselEditor::kPageSound, "click 233 119\nclick 45 143" },
        { "sound_programfx", BriselEditor::kPageSound, "click 233 119\nclick 139 143" },
        { "sound_sendfx", BriselEditor::kPageSound, "click 233 119\nclick 233 143" },
        // Back to one shown before: nothing of the others stays.
        { "sound_matrix", BriselEditor::kPageSound, "click 139 119\nclick 45 143" },
        { "sound_steps", BriselEditor::kPageSound, "click 45 119\nclick 249 143" },
        { "macro_zones", BriselEditor::kPageMacro, "click 147 115" },
        { "macro_programfx", BriselEditor::kPageMacro, "click 241 115" },
        { "macro_sendfx", BriselEditor::kPageMacro, "click 335 115" },
        { "macro_quick", BriselEditor::kPageMacro, "click 429 115" },
        { "page_macro", BriselEditor::kPageMacro, "click 53 115" },
    };
    // The track ball's spiral, which the first page after the macro page
    // starts, has ended before the first picture.
    showPage(BriselEditor::kPageSound);
    settle(2000);
    for (const Picture& p : pictures) {
        SCOPED_TRACE(p.name);
        showPage(p.page);
        run(p.script);
        expectPicture(p.name);
    }
}

TEST_F(EditorPages, TheQuickButtonOpensThePanelOfTheEightQuickControls)
{
    showPage(BriselEditor::kPageGlobal);
    run("click 40 44");
    // This view is built from the panel's template merely to learn its size, by which the window
    // that the click opened is then found. Width and height have to be read before the view is
    // released.
    UView* made = UIWizard::getInstance()->createView("quickControlsPanel", full(), nullptr);
    ASSERT_NE(made, nullptr);
    const int32_t width = made->getWidth();
    const int32_t height = made->getHeight();
    made->release();
    UWindow* panel = windowOfSize(width, height);
    ASSERT_NE(panel, nullptr);
    settle();
    expectPicture("panel_quick", panel);
    for (const std::string& problem : layoutProblems(panel))
        ADD_FAILURE() << problem;
    // Its controls are the quick-control page's own.
    auto* quick = pageOf<VsQuickControlsEditor>("quickControls");
    ASSERT_NE(quick, nullptr);
    std::vector<PlacedView> shown;
    collectShown(panel, shown);
    // A selection of names, taken from different rows and kinds of control, stands for the whole
    // panel.
    for (const char* name : { "param1", "select8", "target4", "paramType2", "edit7", "bypassFX", "setDefault" }) {
        CmObject* value = quick->findValue(name);
        ASSERT_NE(value, nullptr) << name;
        // The value objects are compared by address, not by content. A panel with values of its
        // own would fail here even if they held the same numbers, since a change in the panel must
        // reach the page's controller directly. The kind is tested first because the cast does not
        // check it.
        const bool placed = std::any_of(shown.begin(), shown.end(), [&](const PlacedView& p) {
            return p.view->isKindOf("UControl") && static_cast<UControl*>(p.view)->getValue() == value;
        });
        EXPECT_TRUE(placed) << name;
    }
}

} // namespace editorpagestest

namespace editorpagestest {

namespace {

// What a user wants to reach, the clicks and the keys that get there from
// the global page, and how the test sees that it is shown.
struct Reach
{
    const char* what;
    const char* mouse;
    const char* keys;
};

} // namespace

TEST_F(EditorPages, TheMatrixEffectsTriggerRulesStepsMacroPageAndKeyCommandsAreReachedByMouseAndByKey)
{
    VsModulationController* modulation = pageOf<VsModulationController>("modulation");
    VsSoundEditorController* sound = pageOf<VsSoundEditorController>("sound");
    ASSERT_NE(modulation, nullptr);
    ASSERT_NE(sound, nullptr);
    int32_t keyEditors = 0;
    // The runner takes the place of the modal loop: it counts the window if it is a key-command
    // editor and ends it at once. Otherwise the script that opens the dialog would wait for a user
    // to close it.
    UController::setModalLoopRunner([&](UWindow* w) {
        keyEditors += w->isKindOf("GCommandEditor") ? 1 : 0;
        gController->endModal(w);
    });
    auto shown = [&](const char* page, const char* value) { return shownControlOf(valueOf(page, value)) != nullptr; };
    // Tab moves the keyboard focus until the view of the value has it (at
    // most a page's worth of presses).
    auto tabTo = [&](const char* page, const char* value) {
        UValue* wanted = valueOf(page, value);
        // Focus is tested before each press, so a value that has it already costs no Tab at all,
        // and success can come after up to 79 presses. The limit keeps the search from going round
        // for ever when the control cannot be reached.
        for (int32_t i = 0; i < 80; ++i) {
            UView* focus = gController->getFocusView();
            if (focus && focus->isKindOf("UControl") && static_cast<UControl*>(focus)->getValue() == wanted)
                return true;
            run("key Tab");
        }
        return false;
    };
    struct Target
    {
        const char* what;
        const char* mouse;
        // Left empty for a target without a key route, such as the insert effect slots, which are
        // then tried by mouse alone.
        std::function<void()> byKey;
        // Asked twice in each round: it must say no on the global page and yes after the clicks or
        // keys.
        std::function<bool()> isShown;
    };
    // The function keys differ by Shift: F12 alone brings up the macro page and with Shift the
    // program effects, F11 alone the options page and with Shift the trigger rules. Dropping the
    // modifier from a script therefore leads to a different page, not to nothing.
    const Target targets[] = {
        { "modulation matrix", "click 244 18\nclick 139 119\nclick 45 143", [&] { run("key F10 Shift"); },
          [&] { return modulation->getSlotsView() && modulation->getSlotsView()->isVisible() && shown("modulation", "Source1"); } },
        { "insert effect slots", "click 244 18\nclick 233 119\nclick 45 143", nullptr,
          [&] { return shown("insertFx", "fxMenu1") && shown("insertFx", "fxMenu4"); } },
        { "program effect slots", "click 244 18\nclick 233 119\nclick 139 143", [&] { run("key F12 Shift"); },
          [&] { return shown("programFx", "fxMenu1") && shown("programFx", "fxMenu4"); } },
        { "send effect slots", "click 244 18\nclick 233 119\nclick 233 143", nullptr,
          [&] { return shown("sendFx", "fxMenu1") && shown("sendFx", "fxOutput4"); } },
        { "trigger rules", "click 244 18\nclick 139 119\nclick 144 143", [&] { run("key F11 Shift"); },
          [&] { return shown("plexor", "condition1") && shown("plexor", "logic"); } },
        { "step editor", "click 244 18\nclick 45 119\nclick 249 143",
          [&] {
              run("key F9 Shift\nfocus");
              // A failed assertion leaves only this lambda. Return is then not sent, and the test
              // carries on to the check of what is shown.
              ASSERT_TRUE(tabTo("sound", "showStepEnvelope"));
              run("key Return");
          },
          [&] {
              // The step view is asked for its visible rectangle and not just for its presence,
              // since the envelope views hold it while another of them shows. A failed cast counts
              // as not shown.
              UView* steps = dynamic_cast<UView*>(sound->getEnvelopeViews()->getStepView());
              return steps && !shownRect(steps).isEmpty() && shown("sound", "stepPoints");
          } },
        { "macro page", "click 448 18", [&] { run("key F12"); },
          [&] { return full()->getPage() == BriselEditor::kPageMacro && shown("macro", "DCAEnv3"); } },
        { "key-command editor", "click 380 18\nclick 60 449",
          [&] {
              run("key F11\nfocus");
              ASSERT_TRUE(tabTo("options", "openKeyCommand"));
              run("key Return");
          },
          [&] { return keyEditors == 1; } },
    };
    for (const Target& t : targets)
        for (const bool mouse : { true, false }) {
            if (!mouse && !t.byKey)
                continue;
            SCOPED_TRACE(std::string(t.what) + (mouse ? " by mouse" : " by key"));
            showPage(BriselEditor::kPageGlobal);
            run("click 40 18");
            // The count has to go back to zero before each round. The key-command editor's check
            // wants exactly one, so a count kept from the mouse round would make the next
            // assertion fail.
            keyEditors = 0;
            // If the target were already in view, the clicks or keys would prove nothing.
            ASSERT_FALSE(t.isShown());
            if (mouse)
                run(t.mouse);
            else
                t.byKey();
            EXPECT_TRUE(t.isShown());
            for (const std::string& problem : layoutProblems(window))
                ADD_FAILURE() << problem;
        }
}

TEST_F(EditorPages, ASecondaryClickOnAPagesBackgroundOpensTheGlobalMenu)
{
    for (const int32_t page : { BriselEditor::kPageOptions, BriselEditor::kPageSound, BriselEditor::kPageMacro }) {
        SCOPED_TRACE(page);
        showPage(page);
        // Entries recorded for the page before would otherwise satisfy the search even if this
        // click opened no menu.
        full()->menuLines.clear();
        // Below the options page's columns, beside the sound page's switches,
        // under the macro page's overview.
        run(page == BriselEditor::kPageOptions ? "click 450 480 3" : page == BriselEditor::kPageSound ? "click 500 119 3"
                                                                                                       : "click 600 115 3");
        EXPECT_NE(std::find(full()->menuLines.begin(), full()->menuLines.end(), "Clear All..."), full()->menuLines.end());
    }
}

TEST_F(EditorPages, TheGlobalMenusColorThemeEntryOpensTheThemeEditor)
{
    showPage(BriselEditor::kPageOptions);
    // A panel open from the start would be found at the end as well, whatever the menu did.
    ASSERT_EQ(gDesktop->findWindow("UColorThemePanel"), nullptr);
    // The entry to pick is set before the click, because the menu is answered while the script
    // runs.
    full()->choose = "Edit Theme...";
    run("click 450 480 3");
    const std::vector<std::string>& lines = full()->menuLines;
    const auto title = std::find(lines.begin(), lines.end(), "Color Theme");
    ASSERT_NE(title, lines.end()) << "the global menu has the colour-theme sub-menu";
    // The line after the title is read next, so the title must not be the last line. The "> " in
    // front marks an entry of the sub-menu, which is listed right below its title.
    ASSERT_NE(title + 1, lines.end());
    EXPECT_EQ(*(title + 1), "> Edit Theme...");
    settle();
    UWindow* editor = gDesktop->findWindow("UColorThemePanel");
    ASSERT_NE(editor, nullptr) << "the theme editor is open";
    EXPECT_TRUE(editor->isVisible());
    editor->close();
    settle();
}

} // namespace editorpagestest

namespace editorpagestest {

TEST_F(EditorPages, TheKeyboardShowsTheKeyHeldWhileTheButtonIsDown)
{
    showPage(BriselEditor::kPageGlobal);
    settle(2000);
    // The second white key (D) below the black keys and above the played-key
    // dot; octave labels stand on C keys only.
    const FTypes::Rect key(23, 552, 37, 564);
    // Only the key's own 14 by 12 pixels are kept, so changes elsewhere in the window do not
    // count.
    auto keyPixels = [&] {
        int32_t width = 0, height = 0;
        const std::vector<uint32_t> all = pixelsOf(window, width, height);
        return pixelsIn(all, width, key);
    };
    const std::vector<uint32_t> before = keyPixels();
    std::vector<uint32_t> held;
    // The hook runs at the script's "call", which lies between "down" and "up". Once the script
    // has returned the button is up again, so the held key has to be captured from inside it.
    onCall = [&] { held = keyPixels(); };
    // The engine plays the queued note in a render block; the editor hears
    // of it on its next idle pass, all while the button is down.
    run("down 30 570\nrender 2\nadvance 50\nadvance 50\ncall\nup 30 570\nrender 2");
    // Still empty if the hook did not run, in which case there is no picture to compare.
    ASSERT_FALSE(held.empty());
    EXPECT_GT(countDiffering(before, held), 20) << "the pressed key is drawn";
    const std::vector<uint32_t> after = keyPixels();
    EXPECT_EQ(countDiffering(before, after), 0) << "let go, the key is drawn up again";
}

TEST_F(EditorPages, TheTrackBallsSpiralLeavesOneBallWhenItEnds)
{
    showPage(BriselEditor::kPageGlobal);
    const FTypes::Rect pad(710, 8, 790, 88);
    // Counts the bright green pixels of the pad and widens the box around them. Right and bottom
    // lie one past the last pixel, so a single pixel at x 750 gives left 750, right 751 and a
    // width of 1.
    auto greenIn = [&](FTypes::Rect& box) {
        int32_t width = 0, height = 0;
        const std::vector<uint32_t> all = pixelsOf(window, width, height);
        int32_t n = 0;
        // The box starts inside out, so the first green pixel sets all four sides.
        box = FTypes::Rect(10000, 10000, -1, -1);
        for (int32_t y = pad.top; y < pad.bottom; ++y)
            for (int32_t x = pad.left; x < pad.right; ++x) {
                const uint32_t p = all[size_t(y * width + x)];
                // Green above 200 with red and blue both below 80 takes in the ball's body and
                // leaves out greys and the darker pixels at its edge.
                if (((p >> 8) & 0xFF) > 200 && ((p >> 16) & 0xFF) < 80 && (p & 0xFF) < 80) {
                    ++n;
                    box.left = std::min(box.left, x);
                    box.top = std::min(box.top, y);
                    box.right = std::max(box.right, x + 1);
                    box.bottom = std::max(box.bottom, y + 1);
                }
            }
        return n;
    };
    FTypes::Rect box;
    settle(300);
    ASSERT_GT(greenIn(box), 0) << "the ball runs its spiral";
    // One ball fits in 12 pixels. Copies left along the path would stretch the box, even where
    // each of them is small.
    EXPECT_LE(box.getWidth(), 12) << "no trail";
    settle(3000);
    // This has to come before the size checks: with no green pixel the box stays inside out, and
    // its negative width would pass them.
    ASSERT_GT(greenIn(box), 0);
    EXPECT_LE(box.getWidth(), 12);
    EXPECT_LE(box.getHeight(), 12);
    // Back where it was: the middle of the pad.
    EXPECT_NEAR((box.left + box.right) / 2, (pad.left + pad.right) / 2, 3);
}

} // namespace editorpagestest

namespace editorpagestest {

namespace {

// A sine of 16-bit frames, 440 Hz at 44.1 kHz, each channel alike.
std::vector<unsigned char> sineFrames(int32_t frames, int32_t channels)
{
    // Frames are interleaved, two bytes for each channel, so the result holds frames * channels *
    // 2 bytes.
    std::vector<unsigned char> data;
    for (int32_t f = 0; f < frames; ++f)
        for (int32_t c = 0; c < channels; ++c) {
            // The value goes through a signed and then an unsigned 16-bit type, so that negative
            // samples split into plain bytes: -20000 becomes 0xB1E0 and is stored low byte first
            // as E0, B1. The amplitude of 20000 stays inside the 16-bit range.
            const auto v = uint16_t(int16_t(std::lround(std::sin(f * 2.0 * 3.14159265358979 * 440.0 / 44100.0) * 20000.0)));
            data.push_back(uint8_t(v & 0xFF));
            data.push_back(uint8_t(v >> 8));
        }
    return data;
}

} // namespace

TEST_F(EditorPages, TheWavePageDrawsTheZonesSampleAndShowsItsStartEndAndLength)
{
    // The default bank's zone, then a WAV file of two seconds imported as a
    // user would.
    const std::string wav = folder.file("two seconds.wav");
    // 88200 frames at 44100 per second make the two seconds, 352800 bytes in stereo. The channel
    // count is given both to the header and to the data, and the two must agree.
    filesWriteBytes(wav, audioWave(1, 2, 44100, 16, sineFrames(88200, 2)));
    // The default bank has to come first, because the import makes its own zone the current one.
    for (const bool imported : { false, true }) {
        SCOPED_TRACE(imported ? "imported" : "default bank");
        if (imported) {
            ASSERT_TRUE(full()->importFiles(sampler->getFocusPatch(), { wav }, 0, nullptr, false, true, false));
            VstSample* zone = sampler->getCurrentSample();
            ASSERT_NE(zone, nullptr);
            ASSERT_NE(zone->getSamplePath(), nullptr);
            // The path shows that the current zone is the imported one. Without it the checks
            // below could be reading the default bank's zone still.
            EXPECT_EQ(std::string(zone->getSamplePath()->getCString()), wav);
        }
        // The second round begins with the loop page still up from the first. Passing through the
        // global page makes the loop page be entered again, now with the imported sample.
        showPage(BriselEditor::kPageGlobal);
        showPage(BriselEditor::kPageLoop);
        ASSERT_NE(sampler->getCurrentSample(), nullptr);
        // The default bank's sample is a second long.
        const int32_t frames = imported ? 88200 : 44100;
        EXPECT_EQ(valueOf("waveLoop", "startOffset")->getValue(), 0);
        // The end is the index of the last frame and not one past it: for the default bank 0 to
        // 44099, which gives the length of 44100.
        EXPECT_EQ(valueOf("waveLoop", "endOffset")->getValue(), frames - 1);
        EXPECT_EQ(valueOf("waveLoop", "length")->getValue(), frames);
        // The waveform's colour fills much of the view; "Sample not Loaded !"
        // is grey.
        const FTypes::Rect area(0, 140, 800, 340);
        int32_t width = 0, height = 0;
        const std::vector<uint32_t> all = pixelsOf(window, width, height);
        int32_t wave = 0;
        for (int32_t y = area.top; y < area.bottom; ++y)
            for (int32_t x = area.left; x < area.right; ++x) {
                const uint32_t p = all[size_t(y * width + x)];
                const int32_t r = int32_t((p >> 16) & 0xFF), g = int32_t((p >> 8) & 0xFF), b = int32_t(p & 0xFF);
                // Blue must be above 150 and red below 140, which no grey can meet, as its
                // channels are equal.
                wave += b > 150 && g > 120 && r < 140 ? 1 : 0;
            }
        // The area has 160000 pixels, so about three in a hundred must carry the waveform's
        // colour, far more than a thin line across the 800 pixels would.
        EXPECT_GT(wave, 5000) << "the sample is drawn";
    }
}

} // namespace editorpagestest
