#include "editorpages_support.h"

#include "framework/gui/lists/umenu.h"
#include "sampler/editor/controllers/vseffectscontroller.h"
#include "framework/gui/lists/umenuitem.h"
#include "framework/gui/draw/ukeycode.h"

// The editor's menus as a user works them: pop-ups with sub-menus, the
// context menu, keys and the pointer over the rows.

namespace editorpagestest {

class EditorMenus : public EditorPages
{
protected:
    // The open menu window's rows in editor-window coordinates, by title.
    std::vector<std::pair<std::string, FTypes::Rect>> openRows()
    {
        std::vector<std::pair<std::string, FTypes::Rect>> rows;
        UMenuWindow* menu = UMenuWindow::getOpen();
        if (!menu)
            return rows;
        FTypes::Point origin(menu->getFrame().left, menu->getFrame().top);
        window->globalToLocal(origin);
        for (const UMenuWindow::Row& row : menu->getRows()) {
            FTypes::Rect r = row.rect;
            r.offset(origin.x, origin.y);
            rows.emplace_back(row.item->getTitle() ? row.item->getTitle() : "", r);
        }
        return rows;
    }
};

// The menus shown now.
int32_t shownMenus()
{
    int32_t n = 0;
    if (gDesktop)
        for (UWindow* w : gDesktop->getPopupPlane()->getWindows())
            n += w->isVisible() && w->isKindOf("UMenuWindow") ? 1 : 0;
    return n;
}

TEST_F(EditorMenus, OneClickOnAnEffectsPresetChoosesTheEffectAndClosesBothMenus)
{
    showPage(BriselEditor::kPageGlobal);
    run("click 244 18\nclick 233 119\nclick 45 143");
    // The slot's menu opens below it; "Stereo Delay" is its row at 283..299,
    // its presets open at the menu's right edge (195).
    std::vector<std::pair<std::string, FTypes::Rect>> presets;
    int32_t menusWithPresets = 0;
    onCall = [&] {
        presets = openRows();
        menusWithPresets = shownMenus();
    };
    run("down 140 182\nup 140 182\nclick 140 291\ncall\nclick 240 291");
    ASSERT_FALSE(presets.empty());
    EXPECT_EQ(presets[0].first, "(Default)");
    EXPECT_EQ(menusWithPresets, 2);
    EXPECT_EQ(shownMenus(), 0) << "a menu stayed on screen";
    UValue* name = valueOf("insertFx", "fxName1");
    ASSERT_NE(name, nullptr);
    FTypes::String text;
    name->toString(text);
    EXPECT_STREQ(text.text(), "Stereo Delay");
}

// A click beside both menus closes both; one on the outer menu closes the
// sub-menu only, and the outer menu goes on.
TEST_F(EditorMenus, ASubMenuClosesWithItsMenuAndAClickOnTheMenuClosesOnlyTheSubMenu)
{
    showPage(BriselEditor::kPageGlobal);
    run("click 244 18\nclick 233 119\nclick 45 143");
    struct Case
    {
        const char* what;
        const char* click; // while the presets of "Stereo Delay" are open
        int32_t menusAfter;
    };
    const Case cases[] = {
        { "beside both", "click 600 420", 0 },
        { "on the outer menu's row \"No Effect\"", "click 100 201", 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int32_t during = -1, after = -1;
        int32_t calls = 0;
        onCall = [&] { (calls++ == 0 ? during : after) = shownMenus(); };
        run(std::string("down 140 182\nup 140 182\nclick 140 291\ncall\n") + c.click + "\ncall");
        EXPECT_EQ(during, 2);
        EXPECT_EQ(after, c.menusAfter);
        EXPECT_EQ(shownMenus(), 0);
        FTypes::String text;
        valueOf("insertFx", "fxName1")->toString(text);
        EXPECT_STREQ(text.text(), "No Effect") << "nothing is chosen";
    }
}

// The global menu of a secondary click on the global page's background, as
// a menu window: Escape closes it, the row under the pointer is marked, the
// "Archive" row shows its sub-menu's mark and opens it under the pointer.
TEST_F(EditorMenus, TheContextMenuClosesOnEscapeMarksTheRowUnderThePointerAndOpensArchiveOnHover)
{
    full()->realCommandMenus = true;
    showPage(BriselEditor::kPageGlobal);
    std::vector<std::pair<std::string, FTypes::Rect>> rows, rowsAfterEscape;
    int32_t calls = 0;
    onCall = [&] { (calls++ == 0 ? rows : rowsAfterEscape) = openRows(); };
    run("click 600 115 3\ncall\nkey Escape\ncall");
    ASSERT_FALSE(rows.empty()) << "no menu window";
    EXPECT_EQ(shownMenus(), 0) << "Escape left the menu open";
    EXPECT_TRUE(rowsAfterEscape.empty()) << "the menu's loop went on after Escape";

    const auto row = [&](const char* title) {
        for (auto& [t, r] : rows)
            if (t == title)
                return r;
        return FTypes::Rect();
    };
    const FTypes::Rect clear = row("Clear Current Program...");
    const FTypes::Rect archive = row("Archive");
    ASSERT_FALSE(clear.isEmpty());
    ASSERT_FALSE(archive.isEmpty());
    // The pointer over the second row: it is marked, drawn by the menu itself.
    int32_t hover = -2;
    int32_t menus = 0;
    std::vector<uint32_t> marked, plain;
    UWindow* menu = nullptr;
    int32_t width = 0, height = 0;
    onCall = [&] {
        UMenuWindow* open = UMenuWindow::getOpen();
        if (!open)
            return;
        menus = shownMenus();
        if (menus == 1) {
            menu = open;
            hover = open->getHover();
            const std::vector<uint32_t> all = shownPixelsOf(open, width, height);
            const FTypes::Rect first = open->getRows()[0].rect;
            const FTypes::Rect second = open->getRows()[1].rect;
            marked = pixelsIn(all, width, second);
            plain = pixelsIn(all, width, FTypes::Rect(second.left, first.top, second.right,
                                                      first.top + second.getHeight()));
            expectPixels("menu_hover", all, width, height);
        }
    };
    const int32_t midY = (clear.top + clear.bottom) / 2;
    const int32_t archiveY = (archive.top + archive.bottom) / 2;
    run("click 600 115 3\nmove 640 " + std::to_string(midY) + "\ncall\nmove 640 " + std::to_string(archiveY)
        + "\ncall\nkey Escape");
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(hover, 1);
    EXPECT_GT(countDiffering(plain, marked), 100) << "the row under the pointer is not marked";
    EXPECT_EQ(menus, 2) << "\"Archive\" did not open under the pointer";
    EXPECT_EQ(shownMenus(), 0);
}

// A zone's menu on the key-zone page shows its commands' keys: named as
// Linux users press them (Ctrl for the command bit) and clear of the right
// border, while the key's own text keeps its words.
TEST_F(EditorMenus, TheShortcutColumnSaysCtrlAndKeepsClearOfTheBorder)
{
    full()->realCommandMenus = true;
    showPage(BriselEditor::kPageKeyZones);
    std::vector<uint32_t> pixels;
    int32_t width = 0, height = 0;
    std::string copyKey;
    std::vector<FTypes::Rect> keyRows;
    onCall = [&] {
        UMenuWindow* open = UMenuWindow::getOpen();
        if (!open)
            return;
        pixels = shownPixelsOf(open, width, height);
        for (const UMenuWindow::Row& row : open->getRows()) {
            UKeyCode key;
            if (row.item->getKey(key) && (key.character || key.virtualKey))
                keyRows.push_back(row.rect);
            if (row.item->getTitle() && std::string(row.item->getTitle()) == "Copy" && row.item->getKey(key)) {
                FTypes::String text;
                key.toString(text, false);
                copyKey = text.text();
            }
        }
    };
    run("click 300 300 3\ncall\nkey Escape");
    ASSERT_FALSE(pixels.empty()) << "no zone menu";
    EXPECT_EQ(copyKey, "Command+C");
    // Right of every key text: eight clear columns before the frame.
    ASSERT_GE(keyRows.size(), 4u);
    for (const FTypes::Rect& r : keyRows) {
        const uint32_t back = pixels[size_t((r.top + 1) * width + r.right - 1)];
        int32_t ink = 0;
        for (int32_t y = r.top; y < r.bottom; ++y)
            for (int32_t x = r.right - 8; x < r.right; ++x)
                ink += pixelsNear(pixels[size_t(y * width + x)], back, 24) ? 0 : 1;
        EXPECT_EQ(ink, 0) << "the key text of the row at " << r.top << " reaches the border";
    }
    // The key column as drawn, from the first row with a key to the last:
    // the menu is as wide as the sample's path, which names the test's home.
    const FTypes::Rect column(width - 150, keyRows.front().top, width, keyRows.back().bottom);
    expectPixels("menu_keys", pixelsIn(pixels, width, column), column.getWidth(), column.getHeight());
}

// The slot's Effect column names the effect chosen through one of its
// presets, and after the program is saved and loaded again its slots show
// the effect and its parameters at once.
TEST_F(EditorMenus, TheEffectColumnNamesTheEffectAndALoadedProgramShowsItsSlotsParameters)
{
    showPage(BriselEditor::kPageGlobal);
    run("click 244 18\nclick 233 119\nclick 45 143");
    auto textOf = [&](const char* name) {
        FTypes::String text;
        if (UValue* v = valueOf("insertFx", name))
            v->toString(text);
        return std::string(text.text() ? text.text() : "");
    };
    run("down 140 182\nup 140 182\nclick 140 291\nclick 240 291");
    EXPECT_EQ(textOf("fxName1"), "Stereo Delay");
    EXPECT_EQ(textOf("fxMenu1"), "Stereo Delay") << "the Effect column shows the preset";
    auto* fx = pageOf<VsEffectsController>("insertFx");
    ASSERT_NE(fx, nullptr);
    ASSERT_NE(fx->getParamView(), nullptr);
    EXPECT_GT(fx->getParamView()->getSubviewCount(), 0);

    const std::vector<unsigned char> saved = programChunk();
    ASSERT_FALSE(saved.empty());
    // The slot emptied, then the saved program loaded back as a host would.
    run("down 140 182\nup 140 182\nclick 140 201");
    ASSERT_EQ(textOf("fxName1"), "No Effect");
    std::vector<unsigned char> chunk(saved);
    ASSERT_GT(sampler->setChunk(chunk.data(), int32_t(chunk.size()), true), 0);
    settle(500);
    EXPECT_EQ(textOf("fxName1"), "Stereo Delay");
    EXPECT_EQ(textOf("fxMenu1"), "Stereo Delay");
    EXPECT_NE(fx->getShownEffect(), nullptr) << "the parameter list is empty";
    EXPECT_GT(fx->getParamView()->getSubviewCount(), 0);
    expectPicture("effects_loaded");
}

} // namespace editorpagestest
