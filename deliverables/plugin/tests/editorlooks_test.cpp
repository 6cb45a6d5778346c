#include "editorpages_support.h"

#include "framework/commands/gcommandmanager.h"
#include "framework/editor/gcommandeditor.h"
#include "framework/editor/gmacrocommandview.h"
#include "framework/editor/ucommandsearchdialog.h"
#include "framework/gui/lists/ucolumnlist.h"
#include "framework/gui/lists/umatrixview.h"
#include "framework/gui/app/ualert.h"
#include "framework/gui/controls/ucolorcell.h"
#include "framework/gui/skins/ucolorselector.h"
#include "framework/gui/lists/umenuwindow.h"
#include "sampler/editor/controllers/vsmodadjustcontroller.h"
#include "sampler/editor/controllers/vsmodulationcontroller.h"
#include "sampler/model/vstsample.h"
#include "sampler/voicedata/xfadeenvelope.h"

#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <vector>

// How the editor's lamps, tags, menus and theme editor look: each kept as a
// picture, and the properties that make them read as meant checked.

namespace editorpagestest {

namespace {

// The contrast of an alert's message to its ground: the ground is the
// block's most frequent colour, the text its colour farthest from it.
double messageContrast(UAlert* alert, const std::vector<uint32_t>& all, int32_t width)
{
    UView* block = nullptr;
    for (UView* v = alert->getFirstSubview(); v; v = alert->getNextSubview(v))
        if (v->getName() && std::string(v->getName()) == "message")
            block = v;
    if (!block)
        return 0;
    return textContrastOf(pixelsIn(all, width, block->getFrame()));
}

} // namespace

class EditorLooks : public EditorPages
{
protected:
    // Rows of a menu whose last columns before the frame hold something
    // other than the row's own background: a title that touches the border.
    std::vector<std::string> rowsTouchingTheBorder(UMenuWindow* menu)
    {
        int32_t width = 0, height = 0;
        const std::vector<uint32_t> all = pixelsOf(menu, width, height);
        std::vector<std::string> touching;
        for (const UMenuWindow::Row& row : menu->getRows()) {
            if (row.item->isSeparator())
                continue;
            const FTypes::Rect& r = row.rect;
            const std::vector<uint32_t> edge = pixelsIn(all, width, FTypes::Rect(r.right - 4, r.top, r.right, r.bottom));
            const uint32_t ground = all[size_t(r.top * width + r.left)];
            for (const uint32_t p : edge)
                if (!pixelsNear(p, ground, 24)) {
                    touching.push_back(row.item->getTitle());
                    break;
                }
        }
        return touching;
    }

    // Every view of a window, the window among them.
    static void eachView(UView* window, const std::function<void(UView*)>& visit)
    {
        std::vector<UView*> open { window };
        while (!open.empty()) {
            UView* v = open.back();
            open.pop_back();
            visit(v);
            for (UView* sub = v->getFirstSubview(); sub; sub = v->getNextSubview(sub))
                open.push_back(sub);
        }
    }

    static bool isControlNamed(UView* v, const char* name)
    {
        return v->isKindOf("UControl") && v->getName() && std::string(v->getName()) == name;
    }

    // What the dialogs a test opens show in their own loops: their layout's
    // problems, each of their views to `visit`, then `beforeClose`, and
    // whether their Close button is the default one (which Return presses)
    // and ends them.
    struct DialogsSeen
    {
        int32_t dialogs = 0;
        bool closed = false, isDefault = false;
        std::vector<std::string> problems;
    };
    void watchDialogs(DialogsSeen& seen, std::function<void(UView*)> visit, std::function<void()> beforeClose = {})
    {
        UController::setModalLoopRunner([this, &seen, visit, beforeClose](UWindow* w) {
            ++seen.dialogs;
            settle(100);
            seen.problems = layoutProblems(w);
            UControl* close = nullptr;
            eachView(w, [&](UView* v) {
                if (isControlNamed(v, "Close"))
                    close = static_cast<UControl*>(v);
                visit(v);
            });
            if (beforeClose)
                beforeClose();
            if (close) {
                auto* dialog = cmCast<UModalDialog>(w);
                seen.isDefault = dialog && dialog->getDefaultControl() == close;
                close->getValue()->setValueNotify(close->getValue()->getMax());
                settle(100);
                seen.closed = gController->isModalLoopEnded(w);
            }
            if (!gController->isModalLoopEnded(w))
                gController->endModal(w);
        });
    }
};

// A lit switch of the header (Focus 1, the sustain pedal) is told apart from
// an unlit one at a glance: its face has at least a 3:1 contrast to theirs.
TEST_F(EditorLooks, LitLampsStandApartFromUnlitOnes)
{
    showPage(BriselEditor::kPageGlobal);
    full()->showPedal(full()->getSampler()->getFocusChannel(), 0, true);
    settle();
    int32_t width = 0, height = 0;
    const std::vector<uint32_t> all = pixelsOf(window, width, height);
    // A face pixel beside each switch's text: Focus 1 lit, Focus 2 unlit,
    // "Sus" lit, "Sost" unlit.
    const uint32_t focus1 = all[size_t(86 * width + 47)];
    const uint32_t focus2 = all[size_t(86 * width + 64)];
    const uint32_t sus = all[size_t(62 * width + 365)];
    const uint32_t sost = all[size_t(62 * width + 403)];
    EXPECT_GE(contrastOf(focus1, focus2), 3.0) << std::hex << focus1 << " against " << focus2;
    EXPECT_GE(contrastOf(sus, sost), 3.0) << std::hex << sus << " against " << sost;
    EXPECT_EQ(focus2, sost) << "two unlit switches look alike";
    // The header's lamps and switches, lit and unlit.
    const FTypes::Rect header(0, 56, 480, 104);
    expectPixels("lamps", pixelsIn(all, width, header), header.getWidth(), header.getHeight());
    full()->showPedal(full()->getSampler()->getFocusChannel(), 0, false);
}

// The tag of a control the pointer rests on is a box of its own, framed and
// in its own colours, not text printed over the page.
TEST_F(EditorLooks, ATooltipIsAFramedTagOfItsOwnColours)
{
    showPage(BriselEditor::kPageGlobal);
    run("move 30 44\nadvance 100\nmove 32 44\nadvance 2500");
    platform::ui::HeadlessBackend& ui = pluginUIHeadless();
    uint64_t tag = 0;
    for (const uint64_t id : ui.getStacking()) {
        platform::ui::HeadlessBackend::WindowRecord record;
        if (ui.getWindowRecord(id, record) && record.shown && record.desc.title == "ToolTip")
            tag = id;
    }
    ASSERT_NE(tag, 0u) << "no tag over \"Quick\"";
    std::vector<uint32_t> pixels;
    int32_t width = 0, height = 0;
    ASSERT_TRUE(ui.readWindowPixels(tag, pixels, width, height));
    ASSERT_GT(width, 10);
    ASSERT_GT(height, 6);
    const uint32_t border = pixels[0] & 0xFFFFFF;
    const uint32_t ground = pixels[size_t(1 * width + 1)] & 0xFFFFFF;
    int32_t pageWidth = 0, pageHeight = 0;
    const std::vector<uint32_t> page = pixelsOf(window, pageWidth, pageHeight);
    const uint32_t pageGround = page[size_t(110 * pageWidth + 795)] & 0xFFFFFF;
    EXPECT_GE(contrastOf(border, ground), 3.0) << "no frame around the tag";
    EXPECT_GE(contrastOf(ground, pageGround), 3.0) << "the tag's ground is the page's";
    for (int32_t x = 0; x < width; ++x) {
        EXPECT_EQ(pixels[size_t(x)] & 0xFFFFFF, border) << "top edge at " << x;
        EXPECT_EQ(pixels[size_t((height - 1) * width + x)] & 0xFFFFFF, border) << "bottom edge at " << x;
    }
    expectPixels("tooltip", pixels, width, height);
}

// The editor's questions and notes, shown by the toolkit's alert on the
// skin's dark dialog ground: their text reads at 4.5:1 at least.
TEST_F(EditorLooks, TheEditorsQuestionsReadOnTheDialogGround)
{
    if (!testfonts::available())
        GTEST_SKIP() << "fonts-dejavu-core is not installed";
    showPage(BriselEditor::kPageGlobal);
    struct ToolkitAlerts
    {
        ToolkitAlerts() { UAlert::setToolkitBackend(true); }
        ~ToolkitAlerts() { UAlert::setToolkitBackend(false); }
    } toolkit;
    std::vector<std::string> asked;
    UController::setModalLoopRunner([&](UWindow* w) {
        if (auto* alert = dynamic_cast<UAlert*>(w)) {
            // Drawn once it is on the screen.
            settle(100);
            int32_t width = 0, height = 0;
            const std::vector<uint32_t> all = pixelsOf(alert, width, height);
            const std::string first = alert->getLines().empty() ? "" : alert->getLines()[0];
            asked.push_back(first);
            EXPECT_GE(messageContrast(alert, all, width), 4.5) << "\"" << first << "\"";
        }
        gController->endModal(w);
    });
    full()->interpretCommand("Global", "Clear All");
    full()->interpretCommand("Global", "Clear Current Program");
    full()->interpretCommand("Global", "About Content");
    // RAMSave: Learn, then Learn again.
    run("click 346 93\nclick 346 93");
    UController::setModalLoopRunner(nullptr);
    ASSERT_EQ(asked.size(), 4u) << ::testing::PrintToString(asked);
    EXPECT_EQ(asked[0], "Are you sure you want to clear all programs?");
    EXPECT_EQ(asked[1], "Are you sure you want to clear the current program?");
    EXPECT_EQ(asked[2].rfind("Content file(s) not found!", 0), 0u) << asked[2];
    EXPECT_EQ(asked[3], "Are you sure you want to apply the RAMSave process?");
}

// Key Commands › Show Macros: macros are off in the product, so the four
// macro buttons stand in their row drawn disabled, unlike the same
// buttons while macros are on.
TEST_F(EditorLooks, TheMacroButtonsOfTheKeyCommandsAreDrawnDisabled)
{
    ASSERT_NE(gCommandManager, nullptr);
    ASSERT_FALSE(gCommandManager->areMacrosEnabled());
    const int32_t tags[] = { GMacroCommandView::kNewMacro, GMacroCommandView::kDeleteMacro,
                             GMacroCommandView::kAddCommand, GMacroCommandView::kRemoveCommand };
    std::vector<std::vector<uint32_t>> off, on;
    int32_t editors = 0;
    UController::setModalLoopRunner([&](UWindow* w) {
        auto* editor = dynamic_cast<GCommandEditor*>(w);
        if (!editor) {
            gController->endModal(w);
            return;
        }
        ++editors;
        auto showMacros = [&] {
            UControl* button = UModalDialog::findControl(editor, GCommandEditor::kShowMacros);
            ASSERT_NE(button, nullptr);
            button->getValue()->setValueNotify(button->getValue()->getMax());
            settle(100);
        };
        auto look = [&](std::vector<std::vector<uint32_t>>& into, bool enabled) {
            int32_t width = 0, height = 0;
            const std::vector<uint32_t> all = pixelsOf(editor, width, height);
            GMacroCommandView* panel = editor->getMacroView();
            ASSERT_NE(panel, nullptr);
            for (const int32_t tag : tags) {
                UControl* button = panel->getButton(tag);
                ASSERT_NE(button, nullptr) << tag;
                EXPECT_EQ(button->isEnabled(), enabled) << tag;
                into.push_back(pixelsIn(all, width, shownRect(button)));
            }
        };
        settle(100);
        showMacros();
        look(off, false);
        showMacros();
        gCommandManager->setMacrosEnabled(true);
        showMacros();
        look(on, true);
        gCommandManager->setMacrosEnabled(false);
        gController->endModal(w);
    });
    showPage(BriselEditor::kPageOptions);
    run("click 60 449"); // "Key Commands..."
    UController::setModalLoopRunner(nullptr);
    ASSERT_EQ(editors, 1);
    ASSERT_EQ(off.size(), std::size(tags));
    ASSERT_EQ(on.size(), std::size(tags));
    for (size_t i = 0; i < std::size(tags); ++i) {
        EXPECT_FALSE(off[i].empty()) << tags[i];
        EXPECT_GT(countDiffering(off[i], on[i]), 10) << tags[i] << " looks the same with macros off and on";
    }
}

// Key Commands › Search with "save": every column of the results shows
// whole, and no command's title runs into its cell's right end.
TEST_F(EditorLooks, TheCommandSearchShowsItsColumnsWholeAndNoTitleCut)
{
    if (!testfonts::available())
        GTEST_SKIP() << "fonts-dejavu-core is not installed";
    int32_t searches = 0, rows = 0;
    std::vector<std::string> cut;
    UController::setModalLoopRunner([&](UWindow* w) {
        if (auto* editor = dynamic_cast<GCommandEditor*>(w)) {
            UControl* search = UModalDialog::findControl(editor, GCommandEditor::kSearch);
            ASSERT_NE(search, nullptr);
            search->getValue()->setValueNotify(search->getValue()->getMax());
        } else if (auto* dialog = dynamic_cast<UCommandSearchDialog*>(w)) {
            ++searches;
            dialog->getSearchText()->fromString("save");
            settle(100);
            int32_t width = 0, height = 0;
            const std::vector<uint32_t> all = pixelsOf(dialog, width, height);
            UMatrixView* table = dialog->getTable();
            UColumnList* columns = table->getColumnList();
            EXPECT_GE(table->getVisibleWidth(), columns->getTotalWidth()) << "the columns do not fit the table";
            EXPECT_LE(table->getFrame().right, dialog->getWidth()) << "the table runs past the dialog";
            rows = table->getRowCount();
            for (int32_t row = 0; row < rows; ++row)
                for (int32_t position = 0; position < columns->getVisibleCount(); ++position) {
                    FTypes::Rect cell;
                    if (!table->getCellRect(position, row, cell))
                        continue;
                    FTypes::Point at(cell.left, cell.top);
                    table->getClient()->localToWindow(at);
                    const FTypes::Rect shown(at, cell.getWidth(), cell.getHeight());
                    const uint32_t ground = all[size_t(shown.top * width + shown.left + 1)];
                    // The cell's last two columns hold its ground alone.
                    for (const uint32_t p : pixelsIn(all, width, FTypes::Rect(shown.right - 2, shown.top, shown.right, shown.bottom)))
                        if (!pixelsNear(p, ground, 24)) {
                            cut.push_back(dialog->getResult(row)->getCommandName() + std::string(" in column ")
                                          + std::to_string(position));
                            break;
                        }
                }
        }
        gController->endModal(w);
    });
    showPage(BriselEditor::kPageOptions);
    run("click 60 449"); // "Key Commands..."
    UController::setModalLoopRunner(nullptr);
    EXPECT_EQ(searches, 1);
    EXPECT_GT(rows, 5);
    EXPECT_EQ(cut, std::vector<std::string> {});
}

// The Color Selector's standard colours as drawn: each of the 33 swatches
// whole, the second row's seventeenth too.
TEST_F(EditorLooks, TheColorSelectorDrawsEveryStandardColourWhole)
{
    int32_t dialogs = 0, cells = 0;
    std::vector<std::string> cut;
    UController::setModalLoopRunner([&](UWindow* w) {
        ++dialogs;
        settle(100);
        std::vector<UView*> open { w };
        UView* array = nullptr;
        while (!open.empty() && !array) {
            UView* v = open.back();
            open.pop_back();
            if (v->isKindOf("UColorCellArray"))
                array = v;
            for (UView* sub = v->getFirstSubview(); sub; sub = v->getNextSubview(sub))
                open.push_back(sub);
        }
        int32_t width = 0, height = 0;
        const std::vector<uint32_t> all = pixelsOf(w, width, height);
        for (UView* frame = array ? array->getFirstSubview() : nullptr; frame; frame = array->getNextSubview(frame)) {
            auto* cell = cmCast<UColorCell>(frame->getFirstSubview());
            UColor color;
            if (!cell || !cell->getColor(color))
                continue;
            FTypes::Point at;
            cell->localToWindow(at);
            int32_t drawn = 0;
            for (const uint32_t p : pixelsIn(all, width, FTypes::Rect(at, cell->getWidth(), cell->getHeight())))
                drawn += pixelsNear(p & 0xFFFFFF, color.getRGB() & 0xFFFFFF, 8);
            if (drawn != cell->getWidth() * cell->getHeight())
                cut.push_back(std::to_string(cells) + ": " + std::to_string(drawn) + " of "
                              + std::to_string(cell->getWidth() * cell->getHeight()));
            ++cells;
        }
        gController->endModal(w);
    });
    UColorSelector selector(UColor(0, 0, 0), 0);
    selector.choose();
    UController::setModalLoopRunner(nullptr);
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(cells, UColorCellArray::kCellCount);
    EXPECT_EQ(cut, std::vector<std::string> {});
}

// The Quick Control dialog (the Quick panel's "Edit..."): every field has
// its label, nothing overlaps, the curve's presets are there, and its Close
// button, the default one, ends it.
TEST_F(EditorLooks, TheQuickControlDialogNamesItsFieldsAndClosesByItsButton)
{
    UValue* edit = valueOf("quickControls", "edit1");
    ASSERT_NE(edit, nullptr);
    bool presetBar = false;
    DialogsSeen seen;
    watchDialogs(seen, [&](UView* v) { presetBar = presetBar || isControlNamed(v, "Store"); });
    edit->setValueNotify(1);
    UController::setModalLoopRunner(nullptr);
    EXPECT_EQ(seen.dialogs, 1);
    EXPECT_EQ(seen.problems, std::vector<std::string> {});
    EXPECT_TRUE(seen.closed) << "no Close button that ends the dialog";
    EXPECT_TRUE(seen.isDefault) << "Return does not close it";
    EXPECT_TRUE(presetBar) << "no presets of the curve";
}

// The Crossfade dialog (a modulation source's "Edit" of its user curve):
// the curve, all twelve of its presets, nothing overlapping, and a Close
// button, the default one, that ends it.
TEST_F(EditorLooks, TheCrossfadeDialogShowsItsCurveAndPresetsAndClosesByItsButton)
{
    auto* modulation = pageOf<VsModulationController>("modulation");
    ASSERT_NE(modulation, nullptr);
    ASSERT_NE(full()->getSampler()->getCurrentSample(), nullptr) << "no zone to edit";
    modulation->setValueNotifyOf("Source1", 7); // Midi Contr. 1
    VsModAdjustController* adjust = modulation->getAdjust();
    adjust->setValueNotifyOf("function", VsModAdjustController::kUserCurve);
    int32_t presets = 0;
    bool curve = false, presetDark = false;
    DialogsSeen seen;
    watchDialogs(
        seen,
        [&](UView* v) {
            if (v->isKindOf("UControl")) {
                const CmObject* value = static_cast<UControl*>(v)->getValue();
                for (int32_t n = 1; n <= VsModAdjustController::kCurvePresets; ++n)
                    presets += value && value == adjust->findValue(("xfadePreset" + std::to_string(n)).c_str()) ? 1 : 0;
            }
            curve = curve || (adjust->getCurveEditor() && v == adjust->getCurveEditor());
        },
        [&] {
            // A preset is a button: it gives the zone its curve and is dark again.
            if (auto* preset = static_cast<UValue*>(adjust->findValue("xfadePreset2"))) {
                preset->setValueNotify(1);
                presetDark = preset->getValue() == 0;
            }
        });
    adjust->setValueNotifyOf("xfadeEdit", 1);
    UController::setModalLoopRunner(nullptr);
    EXPECT_EQ(seen.dialogs, 1);
    EXPECT_TRUE(curve) << "no curve to edit";
    EXPECT_EQ(presets, VsModAdjustController::kCurvePresets);
    EXPECT_EQ(seen.problems, std::vector<std::string> {});
    EXPECT_TRUE(seen.closed) << "no Close button that ends the dialog";
    EXPECT_TRUE(seen.isDefault) << "Return does not close it";
    EXPECT_TRUE(presetDark) << "a preset button stays lit";
    EXPECT_TRUE(full()->getSampler()->getCurrentSample()->getModCurve(0, false)->equals(*adjust->getCurvePreset(1)));
}

// No title of the global menu or of the insert slot's effects menu touches
// the menu's right border.
TEST_F(EditorLooks, MenuTitlesKeepClearOfTheRightBorder)
{
    full()->realCommandMenus = true;
    showPage(BriselEditor::kPageGlobal);
    std::vector<std::string> touching;
    int32_t shots = 0;
    auto look = [&](const char* name) {
        UMenuWindow* menu = UMenuWindow::getOpen();
        if (!menu)
            return;
        for (const std::string& title : rowsTouchingTheBorder(menu))
            touching.push_back(std::string(name) + ": " + title);
        int32_t width = 0, height = 0;
        const std::vector<uint32_t> all = pixelsOf(menu, width, height);
        expectPixels(name, all, width, height);
        ++shots;
    };
    onCall = [&] { look("menu_global"); };
    run("click 600 115 3\ncall\nkey Escape");
    // The sound page's first insert slot.
    run("click 244 18\nclick 233 119\nclick 45 143");
    onCall = [&] { look("menu_effects"); };
    run("down 140 182\nup 140 182\ncall\nkey Escape");
    EXPECT_EQ(shots, 2);
    EXPECT_TRUE(touching.empty()) << ::testing::PrintToString(touching);
}

// The theme editor of a theme without items: its table's add row, and the
// preset view under it whole, frame and all, inside the theme view.
TEST_F(EditorLooks, TheThemeEditorShowsItsPresetsWhole)
{
    showPage(BriselEditor::kPageOptions);
    full()->choose = "Edit Theme...";
    run("click 450 480 3");
    settle();
    UWindow* editor = gDesktop->findWindow("UColorThemePanel");
    ASSERT_NE(editor, nullptr) << "the theme editor is open";
    // The theme view holds the table and the preset view.
    UView* themeView = editor->getFirstSubview();
    ASSERT_NE(themeView, nullptr);
    for (UView* sub = themeView->getFirstSubview(); sub; sub = themeView->getNextSubview(sub)) {
        const URect& f = sub->getFrame();
        EXPECT_LE(f.bottom, themeView->getHeight()) << sub->getClassName() << " runs past the view's bottom";
    }
    expectPicture("theme_editor", editor);
    editor->close();
    settle();
}

// The Bend/Mod pad shows the controllers as they are: before any came, the
// bend in the middle and the modulation at 0, the ball at the pad's foot.
TEST_F(EditorLooks, TheBendModPadShowsTheModulationAtZeroBeforeAnyCame)
{
    showPage(BriselEditor::kPageGlobal);
    // Past the ball's opening spiral.
    settle(3500);
    const FTypes::Rect pad(710, 8, 790, 88);
    int32_t width = 0, height = 0;
    const std::vector<uint32_t> all = pixelsOf(window, width, height);
    FTypes::Rect box(10000, 10000, -1, -1);
    for (int32_t y = pad.top; y < pad.bottom; ++y)
        for (int32_t x = pad.left; x < pad.right; ++x) {
            const uint32_t p = all[size_t(y * width + x)];
            if (((p >> 8) & 0xFF) > 200 && ((p >> 16) & 0xFF) < 80 && (p & 0xFF) < 80) {
                box.left = std::min(box.left, x);
                box.top = std::min(box.top, y);
                box.right = std::max(box.right, x + 1);
                box.bottom = std::max(box.bottom, y + 1);
            }
        }
    ASSERT_LT(box.left, box.right) << "no ball";
    EXPECT_NEAR((box.left + box.right) / 2, (pad.left + pad.right) / 2, 3) << "the bend is not in the middle";
    EXPECT_GE(box.bottom, pad.bottom - 2) << "the ball is not at the pad's foot (modulation 0)";
}

} // namespace editorpagestest
