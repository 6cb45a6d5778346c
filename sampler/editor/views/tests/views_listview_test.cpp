/*
 * Checks the program and zone list, and drags over it, in a headless window against a real
 * sampler. Scripted mouse lines go to the list, which changes the selection, the current zone and
 * the open flags in the sampler and sends notices to the listener; the tests then read both sides
 * back. In a drag, onDragOver gives the package a feedback object, drawDecoration picks target and
 * options from the pointer and the held keys, and onDrop acts on them and posts the import, which
 * runs once the messenger delivers it. Runner hooks and key modifiers are shared state, so a test
 * that sets them has to put them back.
 */
#include "views_test_support.h"

#include "framework/base/cmstring.h"
#include "framework/core/fdependencies.h"
#include "framework/core/fmessenger.h"
#include "framework/files/fnpath.h"
#include "framework/gui/app/udragpack.h"
#include "framework/gui/app/umodaldialog.h"
#include "framework/gui/lists/umenu.h"
#include "framework/gui/lists/umenuwindow.h"
#include "framework/gui/description/fviewnode.h"
#include "framework/gui/draw/ukeycode.h"
#include "framework/gui/lists/utextdisplay.h"
#include "framework/gui/views/utimer.h"
#include "sampler/browserbase/importitems.h"
#include "sampler/editor/controllers/vslisteditorcontroller.h"
#include "sampler/editor/views/listviewdragfeedback.h"
#include "sampler/editor/views/vslistview.h"
#include "sampler/engine/vstsampler.h"
#include "sampler/model/vstsamplerpatch.h"

#include <algorithm>
#include <string>
#include <vector>

namespace viewstest {

// The list in a 300 x 100 view (eight rows of 12 pixels at zoom 0.5) over
// program 0 holding the fixture's zone and four more.
class ListViewTest : public ViewsFixture
{
protected:
    void SetUp() override
    {
        // The base fixture has to run first: it creates the sampler and the zone that becomes zone
        // 0 of program 0. The loop then brings the program to five zones, indices 0 to 4, and the
        // row numbers in the tests below count on that.
        ViewsFixture::SetUp();
        program0 = sampler->getProgramSlot(0);
        ASSERT_NE(program0, nullptr);
        for (int32_t i = 0; i < 4; ++i)
            addZone(100);
        // Several tests compare the exact set of selected zones, so they have to start with
        // nothing selected.
        sampler->getRootPatch()->deselectAll();
    }

    VsListView* addList(int32_t height = 100)
    {
        // The fixture's listener is passed in as the receiver of the list's notices, which is how
        // tests can count what a click, a wheel step or a scroll reports.
        return add(new VsListView(URect(0, 0, 300, height), &listener, 0, sampler, 0, nullptr));
    }
    // Renders the list and throws the pixels away. Tests that read the first visible row or the
    // number of drawn rows call this first, so that the values belong to a drawing made after
    // their last change.
    void redraw(VsListView* list)
    {
        list->setDirty(true);
        pixelsOf(list);
    }
    // Script lines for a click on a row at x.
    static std::string click(int32_t x, int32_t row, const char* mods = "", int32_t button = 1)
    {
        // Aims at the middle of a row, so row 3 gives y 42. This holds for the 12 pixel rows of
        // zoom 0.5 with the list scrolled to the top; at another zoom or offset the same row
        // number would hit something else.
        const int32_t y = row * 12 + 6;
        return "down " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(button) + " " + mods
            + "\nup " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(button) + " " + mods + "\n";
    }
    // Returns the indices of the selected zones in ascending order, looking at the patch's own
    // zones and not at those in its folders. Because the order is fixed, tests can compare the
    // result with a literal list.
    std::vector<int32_t> selectedZones(VstSamplerPatch* patch) const
    {
        std::vector<int32_t> out;
        for (int32_t i = 0; i < patch->getSampleCount(); ++i)
            if (patch->getSample(i)->isSelected())
                out.push_back(i);
        return out;
    }

    VstSamplerPatch* program0 = nullptr;
};

TEST_F(ListViewTest, RowHeightAndFontFollowTheZoom)
{
    // The values sit at the limits of the zoom bands: 0.2499 still gives rows of 10 pixels while
    // 0.25 gives 11, and 0.9499 gives 13 while 0.95 gives 16. The font number falls as the rows
    // grow, from 12 down to 8.
    struct Case
    {
        double zoom;
        int32_t height, font;
    };
    for (const Case& c : { Case { 0.0, 10, 12 }, Case { 0.2499, 10, 12 }, Case { 0.25, 11, 11 }, Case { 0.5, 12, 10 },
                           Case { 0.75, 13, 9 }, Case { 0.9499, 13, 9 }, Case { 0.95, 16, 8 }, Case { 1.0, 16, 8 } }) {
        EXPECT_EQ(VsListView::rowHeightFor(c.zoom), c.height) << c.zoom;
        EXPECT_EQ(VsListView::fontFor(c.zoom), c.font) << c.zoom;
    }
}

TEST_F(ListViewTest, AViewOfAHundredPixelsShowsEightRowsOfTwelve)
{
    VsListView* list = addList(100);
    redraw(list);
    EXPECT_EQ(list->getFirstVisibleRow(), 0);
    EXPECT_EQ(list->getDrawnRows(), 8) << "the ninth row would end at 108";
    // 128 program rows: the scroll range is the count less 15.
    ASSERT_EQ(list->countRows(nullptr), 128);
    // Half of the range of 113 is 56.5, which is cut to row 56. Offset 1.0 below gives row 113, so
    // the range runs past what eight visible rows would strictly need and the last program, row
    // 127, lies 14 rows further down.
    list->setListNavigation(0.5, 0.5);
    redraw(list);
    EXPECT_EQ(list->getFirstVisibleRow(), 56);
    list->setListNavigation(1.0, 0.5);
    redraw(list);
    EXPECT_EQ(list->getFirstVisibleRow(), 113);
    // The fraction is the view height over the height of all rows, 100 / 1536 or about 0.065. It
    // uses the full count of 128 rows, not the scroll range of 113.
    EXPECT_EQ(list->visibleFraction(), 100.0 / (128.0 * 12.0));
}

TEST_F(ListViewTest, TheTreeIsDrawnWithItsMarks)
{
    VsListView* list = addList(160);
    // One picture covers two open levels, a muted zone, two selected zones of which one is
    // current, and a marked program. Program 0, the folder, Ride and the five zones take rows 0 to
    // 7, so the marked program is on row 8, well inside the 13 rows that fit into 160 pixels.
    VstSamplerPatch* folder = program0->newFolder();
    VstSample* muted = addZone(100, 0, 127, folder);
    muted->setMuted(true);
    muted->setName("Ride");
    const char* names[] = { "Kick", "Snare", "Hat", "Tom", "Clap" };
    for (int32_t i = 0; i < 5; ++i)
        program0->getSample(i)->setName(names[i]);
    program0->setName("Drums");
    program0->setFolderFlag1(true, false);
    folder->setFolderFlag1(true, false);
    program0->getSample(1)->setSelected(true);
    program0->getSample(2)->setSelected(true);
    sampler->changeCurrentSample(program0->getSample(2));
    sampler->getRootPatch()->getChild(1)->setMarked(true);
    redraw(list);
    expectGolden(list, "listview.png", 0);
}

TEST_F(ListViewTest, ProgramLabelsCarryTheirNumber)
{
    VsListView* list = addList();
    VstSamplerPatch* root = sampler->getRootPatch();
    root->getChild(0)->setName("Piano");
    root->getChild(98)->setName("Strings");
    root->getChild(99)->setName("Organ");
    // The number is the child's index plus one, padded to two digits: index 0 gives 01 and index
    // 98 gives 99. Index 99 needs a third digit, which must not be cut off.
    EXPECT_EQ(list->rowLabel(root->getChild(0)), "01. Piano");
    EXPECT_EQ(list->rowLabel(root->getChild(98)), "99. Strings");
    EXPECT_EQ(list->rowLabel(root->getChild(99)), "100. Organ");
    VstSamplerPatch* folder = program0->newFolder();
    ASSERT_NE(folder, nullptr);
    EXPECT_EQ(list->rowLabel(folder), "Folder 1") << "folders show their name alone";
}

TEST_F(ListViewTest, RowsFollowTheOpenTree)
{
    VsListView* list = addList();
    VstSamplerPatch* folder = program0->newFolder();
    addZone(100, 0, 127, folder);
    addZone(100, 0, 127, folder);
    // Opening the program with false as the second argument leaves the folder inside it closed,
    // which is why the first count is 7 and not 9.
    program0->setFolderFlag1(true, false);
    // Closed folder: the program, the folder, then the program's five zones.
    EXPECT_EQ(list->countRows(program0), 7);
    folder->setFolderFlag1(true, false);
    EXPECT_EQ(list->countRows(program0), 9);
    // Without a patch the count covers the whole tree: 128 programs plus the folder, its two zones
    // and the program's five. Valid rows are therefore 0 to 135, and row 136 further down is the
    // first one findRow has to refuse.
    EXPECT_EQ(list->countRows(nullptr), 128 + 8);
    struct Case
    {
        int32_t row;
        VstSamplerPatch* patch;
        int32_t zone;
    };
    VstSamplerPatch* program1 = sampler->getRootPatch()->getChild(1);
    // A patch's folders and their contents come before its own zones, so program 0's zone 0 is on
    // row 4, after the folder's two. A row that stands for a patch reports zone -1.
    for (const Case& c :
         { Case { 0, program0, -1 }, Case { 1, folder, -1 }, Case { 2, folder, 0 }, Case { 3, folder, 1 },
           Case { 4, program0, 0 }, Case { 8, program0, 4 }, Case { 9, program1, -1 } }) {
        VstSamplerPatch* patch = nullptr;
        // Starts at -2, a value no expected case holds, so a findRow that returned true without
        // writing the zone would be noticed.
        int32_t zone = -2;
        ASSERT_TRUE(list->findRow(c.row, patch, zone)) << c.row;
        EXPECT_EQ(patch, c.patch) << c.row;
        EXPECT_EQ(zone, c.zone) << c.row;
    }
    VstSamplerPatch* patch = nullptr;
    int32_t zone = -1;
    EXPECT_FALSE(list->findRow(136, patch, zone));
    // Over a zone row the outline is that of the zone's patch row.
    redraw(list);
    CRect outline;
    // The point is on row 3, the folder's second zone, but the outline belongs to the folder's own
    // row 1, hence top 13. The left edge moves in 8 pixels a level: 17 for a folder inside a
    // program, 9 for the program itself.
    EXPECT_EQ(list->rowAt(UPoint(50, 3 * 12 + 4), &outline), folder);
    EXPECT_EQ(outline.left, 8 * 2 + 1);
    EXPECT_EQ(outline.top, 1 * 12 + 1);
    EXPECT_EQ(outline.bottom, outline.top + 12);
    EXPECT_EQ(list->rowAt(UPoint(50, 6 * 12 + 4), &outline), program0);
    EXPECT_EQ(outline.left, 9);
    EXPECT_EQ(outline.top, 1);
}

TEST_F(ListViewTest, ShiftClickAfterAnAnchorSelectsExactlyTheZonesBetween)
{
    VsListView* list = addList();
    program0->setFolderFlag1(true, false);
    redraw(list);
    // With program 0 open and no folders, row n shows zone n - 1. The clicks on rows 2, 4 and 1
    // below therefore mean zones 1, 3 and 0.
    ASSERT_EQ(list->getAnchorZone(), -1);
    // Without an anchor a Shift-click selects the zone and records it.
    script(list, click(60, 2, "Shift"));
    EXPECT_EQ(selectedZones(program0), (std::vector<int32_t> { 1 }));
    EXPECT_EQ(list->getAnchorZone(), 1);
    EXPECT_EQ(sampler->getCurrentSample(), program0->getSample(1));
    script(list, click(60, 4, "Shift"));
    EXPECT_EQ(selectedZones(program0), (std::vector<int32_t> { 1, 2, 3 }));
    // Backwards from the anchor as well.
    script(list, click(60, 1, "Shift"));
    // Zones 2 and 3 are dropped again: the range is built anew from the anchor, which is still
    // zone 1, and is not added to the previous one.
    EXPECT_EQ(selectedZones(program0), (std::vector<int32_t> { 0, 1 }));
    EXPECT_FALSE(listener.notices.empty());
}

TEST_F(ListViewTest, PlainClickSelectsOneZoneAndCommandClickDeselectsIt)
{
    VsListView* list = addList();
    program0->setFolderFlag1(true, false);
    VstSamplerPatch* program1 = sampler->getRootPatch()->getChild(1);
    VstSample* other = addZone(100, 0, 127, program1);
    program1->setFolderFlag1(true, false);
    // Two zones of another program are selected beforehand, to show that a plain click clears the
    // selection across programs and not just in the program it hits.
    program0->getSample(0)->setSelected(true);
    program0->getSample(3)->setSelected(true);
    redraw(list);
    // Program 1's zone lies on row 7 (program 0 takes rows 0 to 5).
    script(list, click(60, 7));
    EXPECT_EQ(sampler->getFocusPatch(), program1);
    EXPECT_TRUE(selectedZones(program0).empty());
    EXPECT_TRUE(other->isSelected());
    EXPECT_EQ(sampler->getCurrentSample(), other);
    script(list, click(60, 7, "Command"));
    EXPECT_FALSE(other->isSelected());
    // Deselecting a zone does not take away its place as the current one. Selection and current
    // zone are separate states, and code that changes one must not assume that the other follows.
    EXPECT_EQ(sampler->getCurrentSample(), other);
}

TEST_F(ListViewTest, TheExpanderTogglesAndOptionOpensEveryFolder)
{
    VsListView* list = addList(300);
    VstSamplerPatch* folder = program0->newFolder();
    addZone(100, 0, 127, folder);
    VstSamplerPatch* program2 = sampler->getRootPatch()->getChild(2);
    VstSamplerPatch* nested = program2->newFolder();
    redraw(list);
    // At x 3 the click lands on the expander of a program row, not on its label. It opens that one
    // level, so the folder inside stays closed.
    script(list, click(3, 0));
    EXPECT_TRUE(program0->isFolderFlag1());
    EXPECT_FALSE(folder->isFolderFlag1());
    EXPECT_TRUE(selectedZones(program0).empty()) << "the expander neither selects";
    // Option on any expander opens the whole tree.
    redraw(list);
    const size_t before = listener.notices.size();
    // Row 8 is program 2: with program 0 open and its folder closed, program 0 takes rows 0 to 6
    // and program 1 row 7. Opening program 0's folder from there shows that Option reaches beyond
    // the clicked branch.
    script(list, click(3, 8, "Option"));
    EXPECT_TRUE(folder->isFolderFlag1());
    EXPECT_TRUE(program2->isFolderFlag1());
    EXPECT_TRUE(nested->isFolderFlag1());
    EXPECT_GT(listener.notices.size(), before);
    // A program without folders and zones has only a stub: nothing toggles,
    // but the listener still hears of the click.
    VstSamplerPatch* program5 = sampler->getRootPatch()->getChild(5);
    program5->setFolderFlag1(false, false);
    redraw(list);
    const int32_t row = list->countRows(program0) + 4;
    const size_t count = listener.notices.size();
    script(list, click(3, row));
    EXPECT_FALSE(program5->isFolderFlag1());
    EXPECT_EQ(listener.notices.size(), count + 1);
}

TEST_F(ListViewTest, ADoubleClickRenamesAZoneThroughTheTextPrompt)
{
    VsListView* list = addList();
    program0->setFolderFlag1(true, false);
    redraw(list);
    int32_t asked = 0;
    // The runner takes the place of the dialog's modal loop, which would otherwise wait for a
    // user. It types into the field that has the focus, then presses the control with tag 1 by
    // setting it to its maximum and notifying. The spaces around the text are there to show that
    // the stored name is trimmed.
    UController::setModalLoopRunner([&](UWindow* w) {
        ++asked;
        auto* dialog = static_cast<UModalDialog*>(w);
        auto* field = cmCast<UTextDisplay>(dialog->getFocusView());
        ASSERT_NE(field, nullptr);
        field->setText("  Kick Long ");
        UControl* ok = UModalDialog::findControl(dialog, 1);
        ASSERT_NE(ok, nullptr);
        ok->getValue()->setValueNotify(ok->getValue()->getMax());
    });
    script(list, click(60, 3) + click(60, 3));
    // The runner refers to local variables of this test, so it has to be removed before they go
    // out of scope.
    UController::setModalLoopRunner(nullptr);
    EXPECT_EQ(asked, 1);
    char name[160] = {};
    program0->getSample(2)->getName(name);
    EXPECT_STREQ(name, "Kick Long");
    EXPECT_EQ(sampler->getCurrentSample(), program0->getSample(2));
    // Two clicks too far apart are two clicks.
    script(list, click(60, 3) + "advance 400\n" + click(60, 3));
    EXPECT_EQ(asked, 1);
}

TEST_F(ListViewTest, SecondaryClicksOpenTheProgramAndZoneMenus)
{
    VsListView* list = addList();
    program0->setFolderFlag1(true, false);
    redraw(list);
    struct Case
    {
        int32_t row;
        const char* mods;
        int32_t button;
    };
    // The menu shows and is cancelled at once; its titles are kept.
    std::vector<std::string> titles;
    UMenuWindow::setStepRunner([&] {
        if (UMenuWindow* open = UMenuWindow::getOpen())
            for (const UMenuWindow::Row& row : open->getRows())
                titles.push_back(row.item->getTitle());
        return false;
    });
    // Both ways to ask for a menu are tried, button 3 and Control with button 1, on the program
    // row as well as on zone rows. The titles are cleared for each case, so an entry from an
    // earlier menu cannot satisfy a later check.
    for (const Case& c : { Case { 0, "", 3 }, Case { 0, "Control", 1 }, Case { 2, "", 3 }, Case { 3, "Control", 1 } }) {
        titles.clear();
        script(list, click(60, c.row, c.mods, c.button));
        EXPECT_NE(std::find(titles.begin(), titles.end(), "Rename ..."), titles.end())
            << "row " << c.row << " " << c.mods;
    }
    UMenuWindow::setStepRunner(nullptr);
    // The secondary click selected the zone it was made on, and only it.
    EXPECT_EQ(selectedZones(program0), (std::vector<int32_t> { 2 }));
    EXPECT_EQ(sampler->getCurrentSample(), program0->getSample(2));
}

// A quick click (a tap, xdotool's click): the release is in before the list
// handles the press, so nothing is held when it looks. The press still
// counts, with its own button and keys.
TEST_F(ListViewTest, AClickWhoseReleaseCameBeforeThePressWasHandledStillCounts)
{
    VsListView* list = addList();
    platform::ui::HeadlessBackend& ui = pluginUIHeadless();
    // Puts press and release into the backend, drains both, and only then hands the press to the
    // window. By that time the backend reports no button held, so the list has to rely on what was
    // recorded with the press itself.
    auto quickClick = [&](int32_t x, int32_t row, int32_t button, int32_t mods) {
        // A second between clicks keeps two of them from being taken as a double click, which
        // would open the rename prompt.
        ui.advance(1000);
        FTypes::Point origin;
        list->localToWindow(origin);
        platform::ui::Event e;
        e.window = window->getPlatformWindow();
        e.x = origin.x + x;
        e.y = origin.y + row * 12 + 6;
        e.button = button;
        e.modifiers = mods;
        e.type = platform::ui::EventType::mouseDown;
        ui.inject(e);
        e.type = platform::ui::EventType::mouseUp;
        ui.inject(e);
        platform::ui::Event drained;
        while (ui.nextEvent(drained, 0)) {
        }
        int32_t x0 = 0, y0 = 0, held = 0, keys = 0;
        ui.getPointer(x0, y0, held, keys);
        ASSERT_EQ(held, 0) << "the button is up again";
        // What the event layer recorded of the press.
        UInputState::setEventMouseButtons(button == 3 ? 4 : 1);
        gController->setKeyModifiers(mods);
        window->onMouseDown(FTypes::Point(e.x, e.y));
        pluginUIPump();
    };
    // The expander box opens program 0.
    quickClick(3, 0, 1, 0);
    EXPECT_TRUE(program0->isFolderFlag1());
    redraw(list);
    // A zone row selects its zone.
    quickClick(60, 3, 1, 0);
    EXPECT_EQ(selectedZones(program0), (std::vector<int32_t> { 2 }));
    EXPECT_EQ(sampler->getCurrentSample(), program0->getSample(2));
    // Shift with it extends from there.
    quickClick(60, 5, 1, platform::ui::kShift);
    // The plain click on row 3 made zone 2 the anchor, so Shift on row 5, zone 4, selects 2 to 4.
    EXPECT_EQ(selectedZones(program0), (std::vector<int32_t> { 2, 3, 4 }));
    // The secondary button opens the zone's menu.
    bool menu = false;
    UMenuWindow::setStepRunner([&] {
        menu = UMenuWindow::getOpen() != nullptr;
        return false;
    });
    quickClick(60, 2, 3, 0);
    UMenuWindow::setStepRunner(nullptr);
    EXPECT_TRUE(menu) << "no zone menu";
    EXPECT_EQ(selectedZones(program0), (std::vector<int32_t> { 1 }));
}

TEST_F(ListViewTest, TheWheelScrollsByAHundredthAndStopsAtTheTop)
{
    VsListView* list = addList();
    // A positive amount scrolls up. At the top there is nowhere to go, so the call returns false
    // and sends no notice, while the two units down that follow move the offset by 0.02 and send a
    // single notice.
    EXPECT_FALSE(list->wheelBy(1.0f));
    EXPECT_TRUE(listener.notices.empty());
    EXPECT_TRUE(list->wheelBy(-2.0f));
    EXPECT_DOUBLE_EQ(list->getListOffset(), 0.02);
    EXPECT_EQ(listener.notices.size(), 1u);
}

TEST_F(ListViewTest, AProgramOutOfViewIsScrolledIntoIt)
{
    VsListView* list = addList();
    redraw(list);
    VstSamplerPatch* root = sampler->getRootPatch();
    list->scrollToProgram(root->getChild(3));
    EXPECT_EQ(list->getListOffset(), 0.0) << "already in view";
    EXPECT_TRUE(listener.notices.empty());
    list->scrollToProgram(root->getChild(50));
    // The offset that puts a row at the top is its index over the scroll range, here 50 / 113. For
    // the last program 127 / 113 would exceed 1, so the offset is limited to 1.0.
    EXPECT_DOUBLE_EQ(list->getListOffset(), 50.0 / 113.0);
    EXPECT_EQ(listener.notices.size(), 1u);
    redraw(list);
    EXPECT_EQ(list->getFirstVisibleRow(), 50);
    // The last programs cannot come further up than the end of the range.
    list->scrollToProgram(root->getChild(127));
    EXPECT_DOUBLE_EQ(list->getListOffset(), 1.0);
}

TEST_F(ListViewTest, TheListPageSharesItsNavigationWithTheView)
{
    // The page builds the list from a node name, as a template would, so the list works on the
    // page's own navigation and not on one set up by the test.
    auto* page = new VsListEditorController(editor());
    FViewNode node;
    node.setName("listView");
    node.position = UPoint(0, 0);
    node.width = 300;
    node.height = 120;
    auto* list = dynamic_cast<VsListView*>(page->createControl(&node, nullptr));
    ASSERT_NE(list, nullptr);
    add(list);
    EXPECT_EQ(list->getListZoom(), 0.5);
    list->wheelBy(-5.0f);
    // The page hears of the change through a deferred update. Until that is flushed its navigation
    // need not show the list's new offset, and the same goes for the change of focus patch below.
    gDependencies->flushDeferred();
    EXPECT_NEAR(page->getNavigation()->getArea().y, 0.05, 1e-6);
    // A new current program far down is scrolled into view.
    redraw(list);
    sampler->setFocusPatch(sampler->getRootPatch()->getChild(90));
    gDependencies->flushDeferred();
    EXPECT_DOUBLE_EQ(list->getListOffset(), 90.0 / 113.0);
    // The scroll bar keeps steps of a five-hundredth.
    EXPECT_NEAR(page->getNavigation()->getArea().y, 90.0 / 113.0, 0.002);
    // The list leaves the frame and is released before the page, so the page that created it and
    // shares its navigation outlives it.
    frame->removeView(list);
    list->release();
    page->release();
}

// ---- dragging over the list ----

class ListDropTest : public ListViewTest
{
protected:
    static ImportItems* programFileItems()
    {
        auto* items = new ImportItems();
        // The extension is in capitals on purpose: the file still has to count as a program file.
        // The tests choose options from the path and do not create the file.
        items->add(new PathImportItem(new FNPath("/tmp/Pads.FXP", FPath::kFile)));
        return items;
    }
    // Returns a pack the caller has to release with decRef. It holds pointers to zones of program
    // 0, looked up by their index at the time of the call.
    VstSamplesPack* packOf(const std::vector<int32_t>& zones)
    {
        auto* pack = new VstSamplesPack();
        for (int32_t z : zones)
            pack->zones.push_back(program0->getSample(z));
        return pack;
    }
    // The pointer over the window, as a move without buttons puts it.
    void pointerAt(int32_t x, int32_t y)
    {
        platform::ui::Event e;
        e.type = platform::ui::EventType::mouseMove;
        e.window = window->getPlatformWindow();
        e.x = x;
        e.y = y;
        pluginUIHeadless().inject(e);
        pluginUIPump();
    }
};

TEST_F(ListDropTest, AProgramFileReplacesMergesOrGoesIntoANewFolder)
{
    UDragPack package;
    struct Case
    {
        int32_t modifiers;
        const char* text;
        bool merge, intoNewFolder;
    };
    for (const Case& c : { Case { 0, "Import 1 item\n(Replace)", false, false },
                           Case { UKeyCode::kShift, "Import 1 item\n(Merge)", true, false },
                           Case { UKeyCode::kCommand, "Import 1 item\ninto new folder", false, true } }) {
        // A new feedback for each case keeps options chosen under one modifier from carrying over
        // into the next.
        ListViewImportFeedback feedback(sampler, programFileItems());
        EXPECT_TRUE(feedback.holdsPrograms());
        feedback.chooseOptions(&package, c.modifiers);
        EXPECT_STREQ(feedback.getText().text(), c.text);
        EXPECT_EQ(feedback.getOptions().merge, c.merge) << c.text;
        EXPECT_EQ(feedback.getOptions().intoNewFolder, c.intoNewFolder) << c.text;
    }
    // Audio files merge unless Shift is held.
    auto* items = new ImportItems();
    items->add(new PathImportItem(new FNPath("/tmp/a.wav", FPath::kFile)));
    items->add(new PathImportItem(new FNPath("/tmp/b.wav", FPath::kFile)));
    ListViewImportFeedback audio(sampler, items);
    audio.chooseOptions(&package, 0);
    EXPECT_FALSE(audio.holdsPrograms());
    EXPECT_STREQ(audio.getText().text(), "Import 2 items\n(Merge)");
}

TEST_F(ListDropTest, DraggedZonesMoveOrCopyAndAlwaysMerge)
{
    VstSamplesPack* three = packOf({ 0, 1, 2 });
    UDragPack package;
    {
        // The inner block ends the feedback's life before the test gives up its own reference to
        // the pack.
        ListViewSamplesFeedback feedback(sampler, three);
        feedback.chooseOptions(&package, UKeyCode::kShift);
        EXPECT_STREQ(feedback.getText().text(), "Move 3 Samples");
        EXPECT_TRUE(feedback.getOptions().merge);
        EXPECT_FALSE(feedback.getOptions().copyZones);
        feedback.chooseOptions(&package, UKeyCode::kCommand);
        EXPECT_STREQ(feedback.getText().text(), "Move 3 Samples\ninto new folder");
        EXPECT_TRUE(feedback.getOptions().merge);
        // The feedback has turned the pack into import items, one for each of the three zones.
        ASSERT_NE(feedback.getItems(), nullptr);
        EXPECT_EQ(feedback.getItems()->countItems(), 3);
    }
    three->decRef();
    // One zone is named; a source that allows copying copies with Option.
    VstSamplesPack* one = packOf({ 1 });
    char name[160] = {};
    program0->getSample(1)->getName(name);
    // Copying depends on both sides: the source has to allow it and Option has to be held. With
    // the same source and no key the zone is moved.
    UDragPack source(nullptr, nullptr, UDragPack::kAllowCopy);
    ListViewSamplesFeedback feedback(sampler, one);
    feedback.chooseOptions(&source, 0);
    EXPECT_EQ(std::string(feedback.getText().text()), std::string("Move Sample ") + name);
    feedback.chooseOptions(&source, UKeyCode::kOption);
    EXPECT_EQ(std::string(feedback.getText().text()), std::string("Copy Sample ") + name);
    EXPECT_TRUE(feedback.getOptions().copyZones);
    one->decRef();
}

TEST_F(ListDropTest, ThePointerNearTheBottomScrollsEveryHundredMilliseconds)
{
    VsListView* list = addList(300);
    redraw(list);
    UDragPack package;
    VstSamplesPack* pack = packOf({ 0 });
    package.add(pack);
    pack->decRef();
    // The first drag over the list starts the scroll timer and puts the feedback into the package.
    // No further drag events follow, so the scrolling below comes from the timer reading the
    // pointer's position on its own.
    ASSERT_TRUE(list->onDragOver(FTypes::Point(10, 10), &package));
    ASSERT_NE(VsListView::getDragTimer(), nullptr);
    EXPECT_NE(dynamic_cast<ListViewSamplesFeedback*>(package.getFeedback()), nullptr);
    struct Case
    {
        int32_t y;
        double step;
    };
    // The line lies at 280; 1 to 7 pixels below it one step, 8 to 15 two.
    for (const Case& c :
         { Case { 281, 0.01 }, Case { 287, 0.01 }, Case { 288, 0.02 }, Case { 280, 0.0 }, Case { 150, 0.0 } }) {
        pointerAt(10, c.y);
        const double before = list->getListOffset();
        pluginUIAdvance(100);
        EXPECT_NEAR(list->getListOffset() - before, c.step, 1e-9) << "y " << c.y;
        // Another 200 milliseconds bring two more ticks, three in all. Over the cases the list
        // moves down by 0.12, which leaves it room to scroll back up afterwards.
        pluginUIAdvance(200);
        EXPECT_NEAR(list->getListOffset() - before, 3 * c.step, 1e-9) << "y " << c.y;
    }
    // Near the top it scrolls back up.
    pointerAt(10, 15);
    const double before = list->getListOffset();
    pluginUIAdvance(100);
    EXPECT_NEAR(list->getListOffset() - before, -0.01, 1e-9);
    // Leaving the list stops the timer.
    list->onDragLeave(FTypes::Point(10, 15), &package);
    EXPECT_EQ(VsListView::getDragTimer(), nullptr);
    const double after = list->getListOffset();
    pluginUIAdvance(300);
    EXPECT_EQ(list->getListOffset(), after);
    package.dropFeedback();
}

TEST_F(ListDropTest, NothingToImportIsRefusedAndADestroyedListStopsItsTimer)
{
    VsListView* list = addList(300);
    UDragPack empty;
    // A refused drag must leave nothing behind, neither a running timer nor a feedback in the
    // package.
    EXPECT_FALSE(list->onDragOver(FTypes::Point(10, 10), &empty));
    EXPECT_EQ(VsListView::getDragTimer(), nullptr);
    EXPECT_EQ(empty.getFeedback(), nullptr);
    UDragPack package;
    VstSamplesPack* pack = packOf({ 0 });
    package.add(pack);
    pack->decRef();
    ASSERT_TRUE(list->onDragOver(FTypes::Point(10, 10), &package));
    ASSERT_NE(VsListView::getDragTimer(), nullptr);
    package.dropFeedback();
    // The timer is reached through the class and not through one list, so it could outlast the
    // list it scrolls. The list has to stop it when it goes; the 300 milliseconds at the end give
    // a leftover timer time to fire on a destroyed view.
    frame->removeView(list);
    list->release();
    EXPECT_EQ(VsListView::getDragTimer(), nullptr);
    pluginUIAdvance(300);
}

TEST_F(ListDropTest, ZonesDroppedWithCommandGoIntoANewFolderOfTheTarget)
{
    VsListView* list = addList(300);
    redraw(list);
    VstSamplerPatch* program1 = sampler->getRootPatch()->getChild(1);
    UDragPack package;
    VstSamplesPack* pack = packOf({ 0, 1 });
    package.add(pack);
    pack->decRef();
    ASSERT_TRUE(list->onDragOver(FTypes::Point(10, 14), &package));
    auto* feedback = dynamic_cast<ListViewDragFeedback*>(package.getFeedback());
    ASSERT_NE(feedback, nullptr);
    // The modifiers count while the decoration is drawn, for that is when the options are chosen.
    // They are cleared before the drop, and the zones still go into a new folder, so onDrop uses
    // the options from the last drawing.
    gController->setKeyModifiers(UKeyCode::kCommand);
    feedback->drawDecoration(&package, list, FTypes::Point(40, 14));
    gController->setKeyModifiers(0);
    EXPECT_EQ(feedback->getOptions().targetPatch, program1);
    EXPECT_FALSE(feedback->getDrawnArea().isEmpty());
    // The result is not a count of zones: a single dropped text below gives 2 as well, and a
    // refused drop gives 0. The folder exists as soon as onDrop returns and has become the target,
    // while the zones stay where they are until the import is delivered.
    EXPECT_EQ(list->onDrop(FTypes::Point(40, 14), &package), 2);
    ASSERT_EQ(program1->getChildCount(), 1);
    EXPECT_EQ(feedback->getOptions().targetPatch, program1->getChild(0));
    EXPECT_TRUE(feedback->getOptions().mappingChosen);
    EXPECT_EQ(VsListView::getDragTimer(), nullptr) << "the drop stops the timer";
    package.dropFeedback();
    // The posted import moves the two zones there.
    FMessenger::getMain()->deliverPosted();
    FMessenger::getMain()->deliverPosted();
    EXPECT_EQ(program1->getChild(0)->getSampleCount(), 2);
    EXPECT_EQ(program0->getSampleCount(), 3);
}

TEST_F(ListDropTest, SelectedZonesDraggedOntoAnotherProgramMoveThere)
{
    VsListView* list = addList(300);
    program0->setFolderFlag1(true, false);
    program0->getSample(1)->setSelected(true);
    program0->getSample(3)->setSelected(true);
    redraw(list);
    VstSamplerPatch* program2 = sampler->getRootPatch()->getChild(2);
    // The platform's drag stands in: it drops onto program 2's row.
    std::vector<VstSample*> dragged;
    int32_t dropped = -1;
    // The runner plays the drag in its usual order: over, decoration, drop, then giving up the
    // feedback. At y 90 the pointer is on row 7, which is program 2, since the open program 0
    // takes rows 0 to 5. If the list refuses the drag, dropped stays at -1 and the check below
    // fails.
    VsListView::setDragRunner([&](UDragPack& drag) {
        auto* pack = cmCast<VstSamplesPack>(drag.getItem(0, "VstSamplesPack"));
        if (pack)
            dragged = pack->zones;
        if (!list->onDragOver(FTypes::Point(40, 90), &drag))
            return;
        auto* feedback = dynamic_cast<ListViewDragFeedback*>(drag.getFeedback());
        feedback->drawDecoration(&drag, list, FTypes::Point(40, 90));
        dropped = list->onDrop(FTypes::Point(40, 90), &drag);
        drag.dropFeedback();
    });
    // A press on zone 0 (unselected) that moves drags the zones selected before it.
    script(list, "down 60 18 1\nmove 60 22\nup 60 22 1\n");
    VsListView::setDragRunner(nullptr);
    // Zone 0, where the press was made, is not part of the drag and does not replace the
    // selection.
    EXPECT_EQ(dragged, (std::vector<VstSample*> { program0->getSample(1), program0->getSample(3) }));
    EXPECT_EQ(dropped, 2);
    FMessenger::getMain()->deliverPosted();
    FMessenger::getMain()->deliverPosted();
    ASSERT_EQ(program2->getSampleCount(), 2);
    EXPECT_EQ(program0->getSampleCount(), 3);
    EXPECT_EQ(VsListView::getDragTimer(), nullptr);
    // A press that does not move is a click: with none of the patch's zones
    // selected before it, nothing is dragged.
    dragged.clear();
    program0->deselectAll();
    bool ran = false;
    VsListView::setDragRunner([&](UDragPack&) { ran = true; });
    script(list, "down 60 18 1\nmove 60 26\nup 60 26 1\n");
    VsListView::setDragRunner(nullptr);
    EXPECT_FALSE(ran);
    EXPECT_TRUE(program0->getSample(0)->isSelected());
}

TEST_F(ListDropTest, ProgramTextIsReadAndAFullTargetRefusesANewFolder)
{
    VsListView* list = addList(300);
    redraw(list);
    VstSamplerPatch* program1 = sampler->getRootPatch()->getChild(1);
    // Drops a text at y 14, on program 1's row, with the given keys held while the options are
    // chosen. The feedback gets no items, so the text in the package is all there is to import.
    auto dropText = [&](const char* text, int32_t modifiers) {
        UDragPack package;
        auto* string = new CmString(text);
        package.add(string);
        string->decRef();
        auto* feedback = new ListViewImportFeedback(sampler, nullptr);
        package.setFeedback(feedback);
        gController->setKeyModifiers(modifiers);
        feedback->drawDecoration(&package, list, FTypes::Point(40, 14));
        gController->setKeyModifiers(0);
        const int32_t result = list->onDrop(FTypes::Point(40, 14), &package);
        package.dropFeedback();
        return result;
    };
    const char* xml = "<?xml version=\"1.0\"?><Program/>";
    EXPECT_EQ(dropText(xml, UKeyCode::kCommand), 2);
    EXPECT_EQ(program1->getChildCount(), 1) << "the text went into a new folder";
    // Fills the target up to its limit. The assertion in the loop ends the test if no folder can
    // be made, which would otherwise keep the loop running forever.
    while (program1->getChildCount() < VstSamplerPatch::kMaxChildren)
        ASSERT_NE(program1->newFolder(), nullptr);
    EXPECT_EQ(dropText(xml, UKeyCode::kCommand), 0);
    // The refusal leaves the target as it was, with no folder added beyond the limit.
    EXPECT_EQ(program1->getChildCount(), VstSamplerPatch::kMaxChildren);
    // Text that is no program text and no items: nothing happens.
    EXPECT_EQ(dropText("plain words", 0), 0);
}

} // namespace viewstest
