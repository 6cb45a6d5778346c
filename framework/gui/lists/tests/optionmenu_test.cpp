#include "menu_test_support.h"

#include "framework/core/fmessage.h"
#include "framework/gui/lists/umenu.h"
#include "framework/gui/lists/umenuvalue.h"
#include "framework/gui/lists/uoptionmenu.h"
#include "framework/gui/lists/upopupselector.h"
#include "framework/gui/lists/ustringlist.h"
#include "framework/gui/draw/ukeycode.h"
#include "framework/gui/values/uintvalue.h"
#include "framework/gui/views/uscheme.h"

#include <string>
#include <vector>

namespace {

// What a value's target hears, in order.
class OptionTarget : public CmObject
{
public:
    void update(CmObject* sender, int32_t message) override
    {
        if (message == kChanged)
            if (auto* v = cmCast<UValue>(sender))
                log.push_back("value " + std::to_string(v->getValue()));
    }
    int32_t receiveMessage(FMessage* m) override
    {
        log.push_back(m->getName());
        return 1;
    }
    std::vector<std::string> log;
};

// A range value that sends its edit messages, 3..5 unless told otherwise.
class OptionValue : public UIntValue
{
public:
    OptionValue(int32_t minimum = 3, int32_t maximum = 5)
        : UIntValue(minimum, maximum)
    {
        setFlag(kEditMessages, true);
    }
};

// Choice 1 of 0..3 is a separator.
class SeparatedValue : public UIntValue
{
public:
    SeparatedValue()
        : UIntValue(0, 3)
    {
    }
    void toString(FTypes::String& text) const override
    {
        if (getValue() == 1)
            text = UMenuItem::kSeparatorTitle;
        else
            UIntValue::toString(text);
    }
};

// Counts the change notices a value gives its dependents.
class OptionWatcher : public CmObject
{
public:
    void update(CmObject*, int32_t message) override
    {
        if (message == kChanged)
            ++changes;
    }
    int32_t changes = 0;
};

FMessage optionWheel(int32_t distance, int32_t axis)
{
    FMessage m("Wheel");
    m.setInt("Distance", distance);
    m.setInt("Axis", axis);
    return m;
}

class OptionMenuTest : public RecordingMenuFixture
{
};

TEST_F(OptionMenuTest, RangeModeListsTheRangeAndSetsTheChosenValue)
{
    auto* v = new OptionValue;
    OptionTarget target;
    v->setTarget(&target, 0);
    v->setValue(3);
    UOptionMenu menu(FTypes::Rect(0, 0, 100, 20), 0, v, "", 0);
    pick = "4";
    EXPECT_TRUE(menu.onMouseDown(FTypes::Point(5, 5)));
    EXPECT_EQ(v->getValue(), 4);
    EXPECT_EQ(target.log, (std::vector<std::string> { "BeginEdit", "value 4", "EndEdit" }));
    EXPECT_NE(std::find(log.begin(), log.end(), "insert 5 at 2"), log.end());
    // The current choice again: only the edit bracket reaches the target.
    target.log.clear();
    menu.onMouseDown(FTypes::Point(5, 5));
    EXPECT_EQ(v->getValue(), 4);
    EXPECT_EQ(target.log, (std::vector<std::string> { "BeginEdit", "EndEdit" }));
    EXPECT_FALSE(menu.isOpen());
    v->release();
}

TEST_F(OptionMenuTest, CancelledPopupChangesNothing)
{
    auto* v = new OptionValue;
    OptionTarget target;
    v->setTarget(&target, 0);
    UOptionMenu menu(FTypes::Rect(0, 0, 100, 20), 0, v, "", 0);
    menu.onMouseDown(FTypes::Point(5, 5));
    EXPECT_TRUE(target.log.empty());
    v->release();
}

TEST_F(OptionMenuTest, TagModeChecksTheCurrentItemOnlyWhileOpen)
{
    auto* m = new UMenu("m");
    m->addItem("ten", 10);
    m->addItem("twenty", 20);
    m->addItem("thirty", 30);
    UOptionMenu menu(FTypes::Rect(0, 0, 100, 20), 0, m, "", 0, true);
    m->release();
    UMenu* shown = menu.getMenu();
    ASSERT_NE(shown, nullptr);
    menu.getValue()->setValue(20);
    pick = "ten";
    menu.onMouseDown(FTypes::Point(5, 5));
    EXPECT_EQ(menu.getValue()->getValue(), 10);
    EXPECT_FALSE(shown->getItem(1)->getFlags() & UMenuItem::kChecked);
}

// A "popupselect" menu shows its choices as a list in a pop-up selector.
struct OptionListRun
{
    // Picks the row (or cancels with -1) and notes what the list showed.
    explicit OptionListRun(int32_t row)
    {
        UPopupSelector::setStepRunner([this, row]() {
            UPopupSelectorWindow* window = UPopupSelectorWindow::getRunning();
            if (!window)
                return false;
            auto* list = cmCast<UStringList>(window->getFirstSubview());
            if (list) {
                for (int32_t i = 0; i < list->getCount(); ++i)
                    rows.push_back(list->getString(i));
                marked = list->getBoldRow();
                origin = FTypes::Point(window->getFrame().left, window->getFrame().top);
                width = list->getFrame().getWidth();
            }
            if (row < 0 || !list) {
                window->onKeyDown(UKeyCode(0, 6, 0));
                return true;
            }
            window->onMouseMove(FTypes::Point(10, row * list->getRowHeight() + 3));
            window->onKeyDown(UKeyCode(0, 4, 0));
            return true;
        });
    }
    ~OptionListRun() { UPopupSelector::setStepRunner(nullptr); }
    std::vector<std::string> rows;
    int32_t marked = -9;
    int32_t width = 0;
    FTypes::Point origin;
};

TEST_F(OptionMenuTest, PopupSelectListsTheRangeAndSetsTheChosenRow)
{
    auto* v = new OptionValue;
    OptionTarget target;
    v->setTarget(&target, 0);
    v->setValue(4);
    UOptionMenu menu(FTypes::Rect(0, 0, 100, 20), UOptionMenu::kPopupSelect, v, "", 0);
    menu.setPopupRect(FTypes::Rect(5, 2, 5 + 80, 2 + 60));
    OptionListRun run(2);
    EXPECT_TRUE(menu.onMouseDown(FTypes::Point(5, 5)));
    EXPECT_EQ(run.rows, (std::vector<std::string> { "3", "4", "5" }));
    EXPECT_EQ(run.marked, 1) << "the current choice is emphasised";
    EXPECT_EQ(run.origin, FTypes::Point(5, 22)) << "under the control, moved by the pop-up rectangle";
    UScheme* scheme = menu.getScheme() ? menu.getScheme() : UScheme::getCurrent();
    EXPECT_EQ(run.width, scheme->getMetric(6) + 80) << "the scroll bar beside the given width";
    EXPECT_EQ(v->getValue(), 5);
    EXPECT_EQ(target.log, (std::vector<std::string> { "BeginEdit", "value 5", "EndEdit" }));
    EXPECT_TRUE(log.empty()) << "no menu was shown";
    v->release();
}

TEST_F(OptionMenuTest, PopupSelectInTagModeWritesTheItemsTagAndACancelNothing)
{
    auto* m = new UMenu("m");
    m->addItem("ten", 10);
    m->addItem("twenty", 20);
    m->addItem("thirty", 30);
    UOptionMenu menu(FTypes::Rect(0, 0, 100, 20), UOptionMenu::kPopupSelect, m, "", 0, true);
    m->release();
    menu.getValue()->setValue(30);
    {
        OptionListRun run(0);
        menu.onMouseDown(FTypes::Point(5, 5));
        EXPECT_EQ(run.rows, (std::vector<std::string> { "ten", "twenty", "thirty" }));
        EXPECT_EQ(run.marked, 2);
    }
    EXPECT_EQ(menu.getValue()->getValue(), 10);
    OptionListRun cancel(-1);
    menu.onMouseDown(FTypes::Point(5, 5));
    EXPECT_EQ(menu.getValue()->getValue(), 10);
}

TEST_F(OptionMenuTest, WheelSkipsSeparatorsAndIgnoresTheHorizontalAxis)
{
    auto* v = new SeparatedValue;
    UOptionMenu menu(FTypes::Rect(0, 0, 100, 20), 0, v, "", 0);
    FMessage horizontal = optionWheel(-1, 2);
    EXPECT_EQ(menu.receiveMessage(&horizontal), 1);
    EXPECT_EQ(v->getValue(), 0);
    FMessage down = optionWheel(-1, 1);
    EXPECT_EQ(menu.receiveMessage(&down), 1);
    EXPECT_EQ(v->getValue(), 2) << "the separator at 1 is passed";
    FMessage up = optionWheel(1, 1);
    menu.receiveMessage(&up);
    EXPECT_EQ(v->getValue(), 0);
    v->setMode(4);
    menu.receiveMessage(&up);
    EXPECT_EQ(v->getValue(), 2) << "mode 4 turns the wheel round";
    v->release();
}

TEST_F(OptionMenuTest, KeysJumpAndStepWithinTheRange)
{
    auto* v = new OptionValue(0, 9);
    UOptionMenu menu(FTypes::Rect(0, 0, 100, 20), 0, v, "", 0);
    struct Case
    {
        uint8_t key;
        uint8_t modifiers;
        bool handled;
        int32_t after;
    };
    const Case cases[] = {
        { 12, 0, true, 0 }, { 9, 0, true, 9 },  { 14, 0, true, 9 },          { 10, 0, true, 0 },
        { 16, 0, true, 1 }, { 35, 0, true, 2 }, { 12, UKeyCode::kShift, false, 2 }, { 40, 0, false, 2 },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(menu.onKeyDown(UKeyCode(0, c.key, c.modifiers)), c.handled) << int(c.key);
        EXPECT_EQ(v->getValue(), c.after) << int(c.key);
    }
    v->release();
}

TEST_F(OptionMenuTest, BuildValueMenuMakesOneCheckedItemPerChoiceWithoutNotices)
{
    auto* v = new UIntValue(0, 3);
    v->setImmediateNotify(true);
    v->setValue(2);
    OptionWatcher watcher;
    OptionTarget target;
    v->addDependent(&watcher);
    v->setTarget(&target, 0);
    UMenu* m = UOptionMenu::buildValueMenu(v, &target, false, false);
    ASSERT_EQ(m->countItems(), 4);
    for (int32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(m->getItem(i)->getTag(), i);
        EXPECT_EQ((m->getItem(i)->getFlags() & UMenuItem::kChecked) != 0, i == 2) << i;
    }
    EXPECT_EQ(v->getValue(), 2);
    EXPECT_EQ(watcher.changes, 0);
    EXPECT_TRUE(target.log.empty());
    m->release();
    v->removeDependent(&watcher);
    v->release();
}

TEST_F(OptionMenuTest, PopupValueMenuSetsMinimumPlusIndexInsideTheBracket)
{
    auto* v = new OptionValue(5, 9);
    OptionTarget target;
    v->setTarget(&target, 0);
    pick = "7";
    EXPECT_EQ(UOptionMenu::popupValueMenu(FTypes::Point(1, 2), v, false, false), 7);
    EXPECT_EQ(v->getValue(), 7);
    EXPECT_EQ(target.log.front(), "BeginEdit");
    EXPECT_NE(std::find(target.log.begin(), target.log.end(), "EndEdit"), target.log.end());
    pick = "";
    EXPECT_EQ(UOptionMenu::popupValueMenu(FTypes::Point(1, 2), v, false, false), -1);
    v->release();
}

TEST_F(OptionMenuTest, ArrowRoomFollowsTheLook)
{
    const int32_t border = UScheme::getCurrent()->getMetric(5);
    struct Case
    {
        int32_t style;
        URect bounds;
    };
    const Case cases[] = {
        { 0, URect(0, 0, 88, 20) },
        { UTextDisplay::kBorder, URect(border, border, 100 - border - 15, 20 - border) },
        { UTextDisplay::kLed, URect(0, 0, 93, 20) },
        { UOptionMenu::kNoDropDown, URect(0, 0, 100, 20) },
        { UOptionMenu::kRollover, URect(0, 0, 100, 20) },
    };
    for (const Case& c : cases) {
        UOptionMenu menu(FTypes::Rect(0, 0, 100, 20), c.style, new OptionValue, "", 0);
        menu.getValue()->release();
        EXPECT_EQ(menu.getBounds(), c.bounds) << c.style;
    }
}

TEST_F(OptionMenuTest, CommandMenuShowsTheMenuTitleAndIgnoresKeysAndWheel)
{
    auto* m = new UMenu("Actions");
    m->addItem("one", 1);
    UOptionMenu menu(FTypes::Rect(0, 0, 100, 20), UOptionMenu::kCommandMenu, m, "", 0, false);
    m->release();
    FTypes::String text;
    menu.getText(text);
    EXPECT_STREQ(text.text(), "Actions");
    EXPECT_FALSE(menu.onKeyDown(UKeyCode(0, 9, 0)));
    FMessage wheel = optionWheel(-1, 1);
    EXPECT_EQ(menu.receiveMessage(&wheel), 1);
    EXPECT_EQ(menu.getValue()->getValue(), 0);
}

TEST(OptionMenuWords, NoPopDownSwitchesTheDefaultOff)
{
    EXPECT_TRUE(UOptionMenu::parseStyleWords("border") & UOptionMenu::kPopDown);
    EXPECT_FALSE(UOptionMenu::parseStyleWords("nopopdown") & UOptionMenu::kPopDown);
    EXPECT_EQ(UOptionMenu::parseStyleWords("led rollover") & ~UOptionMenu::kPopDown,
              UTextDisplay::kLed | UOptionMenu::kRollover);
}

TEST(OptionToggle, ClicksStepAndWrapRound)
{
    auto* v = new UIntValue(0, 3);
    v->setMode(UValue::kModeRange);
    v->setValue(3);
    UOptionToggle toggle(FTypes::Rect(0, 0, 50, 20), 0, v, "", 0);
    toggle.onMouseDown(FTypes::Point());
    EXPECT_EQ(v->getValue(), 0);
    toggle.onMouseDown(FTypes::Point());
    EXPECT_EQ(v->getValue(), 1);
    v->release();
    UOptionToggle twoState(FTypes::Rect(0, 0, 50, 20), 0, nullptr, "", 0);
    UValue* own = twoState.getValue();
    twoState.onMouseDown(FTypes::Point());
    EXPECT_EQ(own->getValue(), own->getMax());
    twoState.onMouseDown(FTypes::Point());
    EXPECT_EQ(own->getValue(), own->getMin());
}

} // namespace

#include "framework/gui/lists/usubrects.h"

namespace {

// Records the cells drawn.
class RecordingCells : public USubRectView
{
public:
    RecordingCells()
        : USubRectView(4, 10, 16, 12, 0)
    {
    }
    void drawCell(int32_t index, bool highlighted) override
    {
        drawn.push_back(std::to_string(index) + (highlighted ? "+" : "-"));
    }
    RecordingCells* clone() const override { return new RecordingCells(*this); }
    std::vector<std::string> drawn;
};

TEST(SubRects, CellsRunAcrossRowsOrDownColumns)
{
    USubRects rows(4, 16, 16, 12, 0);
    EXPECT_EQ(rows.getCellRect(6), URect(32, 12, 48, 24));
    USubRects columns(4, 16, 16, 12, USubRects::kColumnOrder);
    EXPECT_EQ(columns.getCellRect(6), URect(16, 24, 32, 36));
    EXPECT_EQ(rows.getBounds(), URect(0, 0, 64, 48));
    EXPECT_EQ(USubRects(4, 0, 16, 12, 0).getBounds(), URect(0, 0, 0, 0));
    EXPECT_EQ(rows.findCell(FTypes::Point(32, 12)), 6);
    EXPECT_EQ(rows.findCell(FTypes::Point(64, 0)), -1) << "the right edge lies outside";
}

TEST(SubRects, TrackingRedrawsOnlyWhenTheCellChanges)
{
    auto* cells = new RecordingCells;
    EXPECT_EQ(cells->getFrame(), URect(0, 0, 64, 36));
    int32_t current = UPopupWindowControl::trackCell(cells, FTypes::Point(40, 5), -1);
    EXPECT_EQ(current, 2);
    current = UPopupWindowControl::trackCell(cells, FTypes::Point(50, 5), current);
    current = UPopupWindowControl::trackCell(cells, FTypes::Point(60, 5), current);
    EXPECT_EQ(current, 3);
    current = UPopupWindowControl::trackCell(cells, FTypes::Point(200, 5), current);
    EXPECT_EQ(current, -1);
    EXPECT_EQ(cells->drawn, (std::vector<std::string> { "2+", "2-", "3+", "3-" }));
    auto* v = new UIntValue(0, 1);
    UPopupWindowControl control(FTypes::Rect(0, 0, 100, 20), "", cells, v);
    EXPECT_EQ(v->getMax(), 9);
    v->release();
    cells->release();
}

} // namespace
