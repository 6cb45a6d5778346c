#include "editorpages_support.h"

#include "framework/gui/lists/umenu.h"
#include "framework/gui/lists/umenuitem.h"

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
        { "on the outer menu's row \"Hall Reverb\"", "click 100 222", 1 },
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

} // namespace editorpagestest
