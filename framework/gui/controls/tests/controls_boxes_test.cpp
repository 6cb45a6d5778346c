/*
 * Checks check boxes, radio buttons and their groups, frames, labels, text buttons and colour
 * cells by calling their handlers directly and reading back values, frames and class names. A
 * BoxTarget set on a value records the notices it receives, which tells an announced change from a
 * silent one. Some notices wait for the main loop, so those tests run processMainLoopStep before
 * they look; values set to notify immediately need no such step. Targets live on the stack and are
 * detached from values that could outlast them.
 */
#include "framework/gui/views/tests/views_test_support.h"

#include "framework/core/fmainloop.h"
#include "framework/core/fmessage.h"
#include "framework/gui/controls/ucheckbox.h"
#include "framework/gui/controls/ucolorcell.h"
#include "framework/gui/controls/uframe.h"
#include "framework/gui/controls/ulabel.h"
#include "framework/gui/controls/uradiogroup.h"
#include "framework/gui/controls/utextbutton.h"
#include "framework/gui/draw/ubitmap.h"
#include "framework/gui/draw/udibitmap.h"
#include "framework/gui/draw/ukeycode.h"
#include "framework/gui/values/uintvalue.h"
#include "framework/gui/values/uspecialvalues.h"
#include "framework/gui/values/ustringvalue.h"
#include "framework/gui/views/uscheme.h"
#include "platform/theme/theme.h"

#include <string>
#include <vector>

namespace {

// The values a target hears of, in order.
class BoxTarget : public CmObject
{
public:
    void update(CmObject* sender, int32_t message) override
    {
        // The value is read when the notice arrives, not when the change was made. Other messages
        // and senders that are not values are ignored.
        if (message == kChanged)
            if (auto* v = cmCast<UValue>(sender))
                seen.push_back(v->getValue());
    }
    int32_t receiveMessage(FMessage* m) override
    {
        // Just the name is kept, and 1 reports the message as handled.
        messages.push_back(m->getName());
        return 1;
    }
    std::vector<int32_t> seen;
    std::vector<std::string> messages;
};

int32_t boxDialogTextWidth(const char* text)
{
    // A dialog scheme need not be set, in which case the current one supplies the font. The width
    // tests compare boxes with this result, so it has to be the font the boxes use.
    UScheme* scheme = UScheme::getDialogScheme() ? UScheme::getDialogScheme() : UScheme::getCurrent();
    return scheme->getFont(1).getStringWidth(text);
}

TEST(CheckBox, ClicksToggleBetweenMinimumAndMaximumWithOneNoticeEach)
{
    struct Case
    {
        int32_t maximum;
        int32_t start;
        int16_t extraFlags;
        std::vector<int32_t> seen;
        int32_t end;
    };
    const Case cases[] = {
        { 1, 0, 0, { 1 }, 1 },
        { 1, 1, 0, { 0 }, 0 },
        { 100, 50, 0, { 0 }, 0 },                              // anything above the minimum is on
        { 1, 1, UCheckBoxBase::kRadio, {}, 1 },                // a radio button that is on stays so
        { 1, 0, UCheckBoxBase::kRadio, { 1 }, 1 },
        { 1, 0, UCheckBoxBase::kPush, { 1, 0 }, 0 },           // push: the maximum, then the minimum
    };
    for (const Case& c : cases) {
        BoxTarget target;
        auto* v = new UIntValue(0, c.maximum);
        // Set before the target is attached, so the start value is not among the recorded ones.
        v->setValue(c.start);
        v->setTarget(&target, 1);
        UCheckBox box(FTypes::Rect(0, 0, 10, 20), v, "Loop");
        // The extra flag is added to the flags the box already has, so its normal settings stay in
        // force.
        box.setBoxFlags(int16_t(box.getBoxFlags() | c.extraFlags));
        // The click counts as handled in every case, even for the radio button that is already on
        // and sends nothing.
        EXPECT_TRUE(box.onMouseDown(FTypes::Point(2, 2)));
        EXPECT_EQ(target.seen, c.seen) << c.maximum << " " << c.start << " " << c.extraFlags;
        EXPECT_EQ(v->getValue(), c.end);
        EXPECT_FALSE(box.isHilited());
        // The target ends with this pass of the loop, so the value has to let go of it first.
        v->setTarget(nullptr, 0);
        v->release();
    }
}

TEST(CheckBox, ADisabledBoxSwallowsClicksAndSpaceOnlyWorksInModalDialogs)
{
    auto* v = new UIntValue(0, 1);
    UCheckBox box(FTypes::Rect(0, 0, 10, 20), v, "Mute");
    v->setEnabled(false);
    // A disabled box still reports the click as handled, so it does not fall through to a view
    // behind it, but the value stays 0.
    EXPECT_TRUE(box.onMouseDown(FTypes::Point(2, 2)));
    EXPECT_EQ(v->getValue(), 0);
    // Space is swallowed in the same way while the box is disabled; once enabled, outside a modal
    // dialog, the same key is refused.
    EXPECT_TRUE(box.onKeyDown(UKeyCode(' ', 7, 0)));
    v->setEnabled(true);
    // Not in a modal dialog: left to others.
    EXPECT_FALSE(box.onKeyDown(UKeyCode(' ', 7, 0)));
    EXPECT_FALSE(box.onKeyDown(UKeyCode(13, 4, 0)));
    EXPECT_EQ(v->getValue(), 0);
    v->release();
}

TEST(CheckBox, WidthsComeFromTheMarkAndTheTitle)
{
    // The mark's width comes from the platform theme, so the expected widths are computed and not
    // written as fixed numbers.
    int32_t mark = 0;
    platform::theme::getMetric(platform::theme::kMetricCheckBoxWidth, mark);
    const int32_t title = boxDialogTextWidth("Reverse");
    // The frame given is one pixel wide; the box replaces the width by mark, 26 and title, and
    // keeps the left edge at 5.
    UCheckBox check(FTypes::Rect(5, 5, 6, 25), nullptr, "Reverse");
    EXPECT_EQ(check.getFrame().getWidth(), mark + 26 + title);
    EXPECT_EQ(check.getFrame().left, 5);
    // Its only sizing ran as a plain base box.
    UCrossBox cross(FTypes::Rect(0, 0, 1, 20), nullptr, "Reverse");
    EXPECT_EQ(cross.getFrame().getWidth(), 26 + title);
    UCheckBox untitled(FTypes::Rect(0, 0, 50, 20), nullptr, nullptr);
    // Without a title the box shrinks from the 50 given to the mark and one more pixel.
    EXPECT_EQ(untitled.getFrame().getWidth(), mark + 1);
    // The class name is the base's, so code that goes by names cannot tell this box from a plain
    // base box.
    EXPECT_STREQ(cross.getClassName(), "UCheckBoxBase");
    URadioButton radio(FTypes::Rect(0, 0, 1, 20), nullptr, "A");
    EXPECT_TRUE(radio.getBoxFlags() & UCheckBoxBase::kRadio);
    EXPECT_TRUE(radio.isKindOf("UCustomRadioButton"));
}

TEST(CheckBox, ABitmapBoxShowsOneOfSixImages)
{
    // Six images stacked in 120 rows are 20 high each, and the 20 columns become the mark's width.
    auto* strip = new UDIBitmap(UPoint(20, 120));
    auto* v = new UIntValue(0, 1);
    UBitmapCheckBox box(FTypes::Rect(0, 0, 1, 20), v, nullptr, strip);
    EXPECT_EQ(box.getMarkWidth(), 20);
    EXPECT_EQ(box.getFrame().getWidth(), 21);
    EXPECT_EQ(box.getImageIndex(), 0);
    v->setValue(1);
    // Image 0 is off and 3 is on; a value that is on but disabled moves two further, to 5.
    EXPECT_EQ(box.getImageIndex(), 3);
    v->setEnabled(false);
    EXPECT_EQ(box.getImageIndex(), 5);
    v->release();
    strip->release();
}

TEST(SchemeControls, KindsZeroTwoAndThreeAreTheStandardButtonAndBoxes)
{
    UScheme scheme;
    auto* v = new UIntValue(0, 1);
    struct Case
    {
        int32_t kind;
        const char* className;
    };
    for (const Case& c : { Case { 0, "UTextButton" }, Case { 2, "UCheckBox" }, Case { 3, "URadioButton" } }) {
        UView* view = scheme.createControl(c.kind, FTypes::Rect(10, 10, 100, 30), 0, v, "Title");
        // Asserted, because the checks below use the pointer.
        ASSERT_NE(view, nullptr) << c.kind;
        EXPECT_STREQ(view->getClassName(), c.className);
        EXPECT_STREQ(view->getName(), "Title");
        // The cast holds because all three kinds derive from UControl. The control must carry the
        // very value passed in, not a copy.
        EXPECT_EQ(static_cast<UControl*>(view)->getValue(), v);
        EXPECT_EQ(view->getFrame().left, 10);
        view->release();
    }
    v->release();
}

TEST(RadioValueGroup, TheIndexSwitchesItsMemberOnAndTheNoticeSwitchesTheOthersOff)
{
    URadioValueGroup group;
    BoxTarget targets[3];
    UIntValue* members[3];
    for (int32_t i = 0; i < 3; ++i) {
        members[i] = new UIntValue(0, 1);
        members[i]->setTarget(&targets[i], i);
        // Just the middle member gets a name; the others fall back to their index as text, which
        // the getString checks below rely on.
        group.addValue(members[i], i == 1 ? "middle" : nullptr);
    }
    members[0]->setValue(1);
    // Lets any notice still waiting go out before the index moves, so it cannot mix with the ones
    // under test.
    processMainLoopStep();
    group.getIndex()->setValueNotify(2);
    // The members follow the index during this step, so their values are looked at after it.
    processMainLoopStep();
    EXPECT_EQ(targets[2].seen, (std::vector<int32_t> { 1 }));
    // The member that was on goes off without telling its target; just the newly chosen one
    // reports.
    EXPECT_TRUE(targets[0].seen.empty());
    EXPECT_TRUE(targets[1].seen.empty());
    EXPECT_EQ(members[0]->getValue(), 0);
    EXPECT_EQ(members[2]->getValue(), 1);
    EXPECT_EQ(group.getIndex()->getValue(), 2);

    // Switching a member on moves the index without telling its target.
    BoxTarget indexTarget;
    // The index normally reports to the group itself. A recorder takes that place for a moment,
    // and the group is put back below with the same tag.
    group.getIndex()->setTarget(&indexTarget, URadioValueGroup::kIndexTag);
    members[0]->setValueNotify(1);
    processMainLoopStep();
    EXPECT_EQ(group.getIndex()->getValue(), 0);
    EXPECT_EQ(members[2]->getValue(), 0);
    EXPECT_TRUE(indexTarget.seen.empty());
    group.getIndex()->setTarget(&group, URadioValueGroup::kIndexTag);

    // The index is found by the word "index" and a member by its number. A number past the end and
    // an unknown word both give null.
    EXPECT_EQ(group.findValue("index"), group.getIndex());
    EXPECT_EQ(group.findValue("1"), members[1]);
    EXPECT_EQ(group.findValue("7"), nullptr);
    EXPECT_EQ(group.findValue("first"), nullptr);
    EXPECT_STREQ(group.getIndex()->getString(0), "0");
    EXPECT_STREQ(group.getIndex()->getString(1), "middle");
    // The group was declared before the targets and is destroyed after them, so its members may
    // not go on pointing at the targets.
    for (UIntValue* m : members) {
        m->setTarget(nullptr, 0);
        m->release();
    }
}

TEST(RadioGroup, AFreeIndexLearnsFromItsButtonsAndClicksMoveIt)
{
    auto* root = new ViewsRoot;
    auto* index = new UIntValue(0, 10);
    auto* group = new URadioGroup(FTypes::Rect(0, 0, 100, 100), nullptr, index, 0);
    root->addView(group);
    // The index came with a maximum of 10, but a group without buttons cuts it to 0.
    EXPECT_EQ(index->getMax(), 0);
    URadioButton* buttons[3];
    for (int32_t i = 0; i < 3; ++i) {
        auto* v = new UIntValue(0, 1);
        // Immediate notices let a click reach the group at once, without a main loop step.
        v->setImmediateNotify(true);
        if (i == 1)
            v->setValue(1);
        buttons[i] = new URadioButton(FTypes::Rect(0, i * 20, 50, i * 20 + 20), v, "choice");
        group->addView(buttons[i]);
        // The button keeps the value in use from here on.
        v->release();
    }
    // Three buttons give the indexes 0 to 2, and the index takes the place of the button that was
    // added switched on.
    EXPECT_EQ(index->getMax(), 2);
    EXPECT_EQ(index->getValue(), 1);
    BoxTarget target;
    // Attached after the group has been filled, so just the click is recorded.
    index->setTarget(&target, 3);
    buttons[2]->onMouseDown(FTypes::Point(1, 1));
    EXPECT_EQ(target.seen, (std::vector<int32_t> { 2 }));
    EXPECT_EQ(buttons[1]->getIntValue(), 0);
    index->setEnabled(false);
    // Disabling the index reaches the group and its buttons with this step, not at the call.
    processMainLoopStep();
    EXPECT_FALSE(group->isEnabled());
    EXPECT_FALSE(buttons[0]->getValue()->isEnabled());
    index->setTarget(nullptr, 0);
    // The group and its buttons go with root, their parent; the test still holds its own reference
    // to the index and gives it up last.
    root->release();
    index->release();
}

TEST(RadioGroupControl, ButtonsAreStackedOrSideBySideInCellsOfTheStep)
{
    // The null entry ends the list.
    const char* const texts[] = { "Low", "Mid", "High", nullptr };
    struct Case
    {
        FTypes::Rect frame;
        int32_t orientation;
        std::vector<FTypes::Point> corners;
    };
    // The step is the frame's length over three buttons: 60 / 3 = 20 downward and 90 / 3 = 30
    // across.
    const Case cases[] = {
        { FTypes::Rect(0, 0, 120, 60), URadioGroupControl::kVertical, { { 0, 0 }, { 0, 20 }, { 0, 40 } } },
        { FTypes::Rect(0, 0, 90, 60), URadioGroupControl::kHorizontal, { { 0, 0 }, { 30, 0 }, { 60, 0 } } },
    };
    for (const Case& c : cases) {
        auto* list = new UStringListValue(texts);
        list->setValue(1);
        auto* group = new URadioGroupControl(c.frame, c.orientation, list);
        ASSERT_EQ(group->getSubviewCount(), 3);
        const std::vector<UView*>& buttons = *group->getSubviews();
        for (size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(buttons[i]->getFrame().getTopLeft(), c.corners[i]) << c.orientation << " " << i;
            // Side by side, the buttons are 30 high, as much as the step, and do not fill the
            // frame's 60.
            EXPECT_EQ(buttons[i]->getFrame().getHeight(), 20 + (c.orientation == URadioGroupControl::kHorizontal ? 10 : 0));
            EXPECT_STREQ(buttons[i]->getClassName(), "URadioButton");
        }
        EXPECT_STREQ(buttons[2]->getName(), "High");
        // Building the buttons must not move the choice that was already made.
        EXPECT_EQ(list->getValue(), 1);
        EXPECT_FALSE(group->isKindOf("UControl"));
        group->release();
        list->release();
    }
}

TEST(RadioGroupControl, PicturesMakeStripSwitchesThatFollowTheChoice)
{
    const char* const texts[] = { "A", "B", nullptr };
    auto* picture = new UDIBitmap(UPoint(16, 40));
    auto* list = new UStringListValue(texts);
    // The list and the second switch's value both notify at once, so setting the list can be
    // checked without a main loop step.
    list->setImmediateNotify(true);
    // The function is asked for a picture by index and here gives the same one for both buttons.
    auto* group = new URadioGroupControl(FTypes::Rect(0, 0, 100, 60), URadioGroupControl::kVertical, list,
                                         [picture](int32_t) -> UBitmap* { return picture; });
    ASSERT_EQ(group->getSubviewCount(), 2);
    // The second cell starts at 60 / 2 = 30, and a frame of the 40-row picture is 10 rows high, so
    // the switch ends at 40.
    auto* second = static_cast<UControl*>((*group->getSubviews())[1]);
    EXPECT_STREQ(second->getClassName(), "USwitch");
    // Four frames of an on/off strip: 16 x 10, at the second cell.
    EXPECT_TRUE(viewsRectIs(second->getFrame(), 0, 30, 16, 40));
    second->getValue()->setImmediateNotify(true);
    list->setValue(1);
    EXPECT_EQ(second->getIntValue(), 1);
    group->release();
    list->release();
    picture->release();
}

TEST(Frame, GroupFrameBoundsMakeRoomForTheTitle)
{
    FTypes::Rect extent;
    UScheme::getCurrent()->getFont(1).getStringExtent("Output", extent);
    const int32_t h = extent.getHeight();
    UFrame frame(FTypes::Rect(0, 0, 200, 100), UFrame::styleFromWords("groupframe"), "Output");
    // The border takes 2 pixels on each side, and the title adds its own height plus 4 at the top
    // in place of the 2.
    EXPECT_TRUE(viewsRectIs(frame.getBounds(), 2, h + 4, 198, 98));
    frame.setName("");
    // Clearing the name gives the title's room back.
    EXPECT_TRUE(viewsRectIs(frame.getBounds(), 2, 2, 198, 98));
    UFrame solid(FTypes::Rect(0, 0, 50, 40), UFrame::kSolidRect, nullptr);
    EXPECT_TRUE(viewsRectIs(solid.getBounds(), 0, 0, 50, 40));
    // The background is the frame's own brush object, compared by address.
    EXPECT_EQ(solid.getBackground(), &solid.getBrush());
    UFrame plain(FTypes::Rect(10, 20, 30, 40), UFrame::kWorkArea, nullptr);
    // The frame grows around the content: 100 x 50 and 2 pixels of border on each side make 104 x
    // 54, with the top left corner still at 10,20.
    plain.setContentSize(FTypes::Rect(0, 0, 100, 50), false);
    EXPECT_TRUE(viewsRectIs(plain.getFrame(), 10, 20, 114, 74));
}

TEST(Frame, InputStylesSwallowClicksOrWheels)
{
    EXPECT_EQ(UFrame::styleFromWords("wheelmovetrue"), UFrame::kWheelMoveTrue);
    // Words that are not known, such as "big", are skipped without spoiling the ones that are.
    EXPECT_EQ(UFrame::styleFromWords("big toptab-inactive"), UFrame::kTopTabInactive);
    // Words are matched whole, so "workarea" inside a longer word does not count.
    EXPECT_EQ(UFrame::styleFromWords("notaworkarea"), 0);
    UFrame wheel(FTypes::Rect(0, 0, 50, 50), UFrame::kWheelMoveTrue, nullptr);
    FMessage message("Wheel");
    EXPECT_EQ(wheel.receiveMessage(&message), 1);
    UFrame plain(FTypes::Rect(0, 0, 50, 50), UFrame::kWorkArea, nullptr);
    // The 0 leaves the wheel to others, where the style above answers 1 and keeps it.
    EXPECT_EQ(plain.receiveMessage(&message), 0);
    UFrame clicks(FTypes::Rect(0, 0, 50, 50), UFrame::kMouseDownTrue, nullptr);
    EXPECT_TRUE(clicks.onMouseDown(FTypes::Point(5, 5)));
    EXPECT_FALSE(plain.onMouseDown(FTypes::Point(5, 5)));
}

TEST(Label, SizingToTheTextKeepsTheAlignedEdge)
{
    const char* text = "Release time";
    // An empty label lends its font, so the text is measured as the labels below will measure it.
    ULabel probe(FTypes::Rect(0, 0, 10, 10), nullptr, 0, 0);
    FTypes::Rect extent;
    probe.getFont().getStringExtent(text, extent);
    const int32_t w = extent.getWidth() + 2, h = extent.getHeight();
    ULabel right(FTypes::Rect(100, 10, 200, 30), text, ULabel::kRight, ULabel::kSizeToText);
    // The right edge stays at 200 and the left one moves. The height shrinks around the old
    // middle: rows 10 to 30 are centred on 20, so the top is (40 - h) / 2.
    EXPECT_TRUE(viewsRectIs(right.getFrame(), 200 - w, (40 - h) / 2, 200, (40 - h) / 2 + h));
    ULabel top(FTypes::Rect(100, 10, 200, 30), text, ULabel::kLeft | ULabel::kTop, ULabel::kSizeToText);
    // Aligned left and top, the label keeps its corner at 100,10 and shrinks to the right and the
    // bottom.
    EXPECT_TRUE(viewsRectIs(top.getFrame(), 100, 10, 100 + w, 10 + h));
    ULabel fixed(FTypes::Rect(100, 10, 200, 30), text, ULabel::kRight, 0);
    EXPECT_TRUE(viewsRectIs(fixed.getFrame(), 100, 10, 200, 30));
}

TEST(Label, ABlinkLabelHidesInTheFirstHalfOfEachPeriodAndShowsWhenStopped)
{
    auto* root = new ViewsRoot;
    auto* label = new UBlinkLabel(FTypes::Rect(0, 0, 50, 20), "REC", 0, 0);
    root->addView(label);
    EXPECT_STREQ(label->getClassName(), "ULabel");
    label->setBlinking(true);
    // The time is passed in, so the test needs no timer and may even go back from 1300 to 1200.
    label->blinkAt(1100);
    EXPECT_FALSE(label->isVisible());
    label->blinkAt(1300);
    EXPECT_TRUE(label->isVisible());
    label->blinkAt(1200);
    // Stopping has to show the label whatever phase it was in, or it could stay hidden for good.
    label->setBlinking(false);
    EXPECT_TRUE(label->isVisible());
    root->release();
}

TEST(TextButton, EveryClickInsideSendsTheMaximumAndTheTitleSetsTheWidth)
{
    BoxTarget target;
    auto* v = new UIntValue(0, 100);
    // The value already stands at its maximum, so two recorded notices show that a press is
    // announced even when nothing changes.
    v->setValue(100);
    v->setTarget(&target, 1);
    UTextButton button(FTypes::Rect(0, 0, 40, 26), 0, v, "Apply changes");
    EXPECT_TRUE(button.onMouseDown(FTypes::Point(3, 3)));
    EXPECT_TRUE(button.onKeyDown(UKeyCode(13, 4, 0)));
    EXPECT_EQ(target.seen, (std::vector<int32_t> { 100, 100 }));
    // The text needs 28 pixels beside its own width, and the button does not get narrower than the
    // 40 it has.
    const int32_t need = UScheme::getCurrent()->getFont(0).getStringWidth("Apply changes") + 28;
    button.sizeToFit(0, 0);
    EXPECT_EQ(button.getFrame().getWidth(), std::max(need, 40));
    EXPECT_FALSE(button.hasPulseTimer());
    v->setTarget(nullptr, 0);
    v->release();
}

// Only a default button keeps a timer, and redraws on it: the others would
// wake an idle dialog's loop ten times a second each.
TEST(TextButton, OnlyADefaultButtonKeepsATimerAndRedrawsOnIt)
{
    auto* root = new ViewsRoot;
    auto* button = new UTextButton(FTypes::Rect(0, 0, 80, 26), 0, nullptr, "OK");
    root->addView(button);
    // Attaching alone starts no timer; the button must also be the default one.
    button->onAttach(root);
    EXPECT_FALSE(button->hasPulseTimer());
    FMessage tick("Timer");
    // A button without a timer leaves the tick unhandled and answers 0.
    EXPECT_EQ(button->receiveMessage(&tick), 0);
    button->setDefaultButton(true);
    EXPECT_TRUE(button->hasPulseTimer());
    // Becoming the default button may itself ask for a redraw, so the list is emptied to show that
    // the tick causes one.
    root->invalid.clear();
    EXPECT_EQ(button->receiveMessage(&tick), 1);
    EXPECT_FALSE(root->invalid.empty());
    button->setDefaultButton(false);
    EXPECT_FALSE(button->hasPulseTimer());
    EXPECT_EQ(button->receiveMessage(&tick), 0);
    button->setDefaultButton(true);
    // Taking the button out of its window ends the timer although it is still the default button.
    // From here the test holds the button and releases it itself.
    root->removeView(button);
    EXPECT_FALSE(button->hasPulseTimer());
    button->release();
    root->release();
}

TEST(TextButton, SizesAndTitlesFollowTheHeight)
{
    int32_t push = 0, small = 0;
    platform::theme::getMetric(platform::theme::kMetricPushButtonHeight, push);
    platform::theme::getMetric(platform::theme::kMetricSmallPushButtonHeight, small);
    // The kind follows from the height, with 6 pixels allowed beyond the theme's own button
    // height.
    UTextButton big(FTypes::Rect(0, 0, 80, push + 6), 0, nullptr, "Go");
    EXPECT_EQ(big.getButtonKind(), platform::theme::kButtonPush);
    UTextButton smaller(FTypes::Rect(0, 0, 80, small + 6), 0, nullptr, "Go");
    EXPECT_EQ(smaller.getButtonKind(), platform::theme::kButtonSmallPush);
    UTextButton mini(FTypes::Rect(0, 0, 80, 12), 0, nullptr, "Go");
    EXPECT_EQ(mini.getButtonKind(), platform::theme::kButtonMiniPush);
    EXPECT_EQ(mini.getTitleSize(), 10);
    // An empty frame takes its width from the scheme.
    UTextButton unsized(FTypes::Rect(), 0, nullptr, "Go");
    EXPECT_EQ(unsized.getFrame().getWidth(), UScheme::getCurrent()->getMetric(2));
}

TEST(ColorCell, ArrayClicksPickThePaletteIndexOfTheirCell)
{
    BoxTarget target;
    auto* v = new UIntValue(0, 32);
    v->setTarget(&target, 1);
    UColorCellArray array(FTypes::Rect(0, 0, 330, 40), v);
    // The second row's 17 cells share the width: 330 / 17.
    EXPECT_EQ(array.getCellWidth(), 19);
    ASSERT_EQ(array.getSubviewCount(), 33);
    for (UView* cell = array.getFirstSubview(); cell; cell = array.getNextSubview(cell))
        EXPECT_LE(cell->getFrame().right, 330) << "a cell runs past the array";
    struct Click
    {
        int32_t x, y, index; // -1: nothing chosen, the value stays
    } clicks[] = { { 300, 5, 15 }, { 310, 5, -1 }, { 45, 30, 18 }, { 322, 30, 32 }, { 325, 30, -1 } };
    // The first row has 16 cells and ends at 304, so 300 is cell 15 and 310 misses. In the second
    // row 45 / 19 = 2 gives 16 + 2 = 18, 322 is still in cell 32 and 325 is past the end.
    for (const Click& c : clicks) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        // Each click starts from 7, so a miss shows as an unchanged value.
        v->setValue(7);
        // A click beside the cells is handled all the same; it just chooses nothing.
        EXPECT_TRUE(array.onMouseDown(FTypes::Point(c.x, c.y)));
        EXPECT_EQ(v->getValue(), c.index < 0 ? 7 : c.index);
    }
    EXPECT_FALSE(array.isValueEditor());
    v->setTarget(nullptr, 0);
    v->release();
}

TEST(ColorCell, StyleWordsClicksAndTheWheel)
{
    EXPECT_EQ(UColorCell::styleFromWords("border outline"), UColorCell::kBorder | UColorCell::kOutline);
    // The word has to match whole, so "borderless" does not switch the border on.
    EXPECT_EQ(UColorCell::styleFromWords("borderless"), 0);
    EXPECT_EQ(UColorCell::styleFromWords("clickthrough"), UColorCell::kClickThrough);
    auto* root = new ViewsRoot;
    auto* value = new UColorValue;
    value->setColor(UColor::fromRGB(0x336699));
    BoxTarget target;
    value->setTarget(&target, 1);
    auto* cell = new UColorCell(FTypes::Rect(10, 10, 30, 30), value, 0, 0);
    root->addView(cell);
    EXPECT_TRUE(cell->onMouseDown(FTypes::Point(1, 1)));
    // A click sends this message to the value's target and leaves the colour as it is.
    EXPECT_EQ(target.messages, (std::vector<std::string> { "ColorCell Selected" }));
    FMessage wheel("Wheel");
    EXPECT_EQ(cell->receiveMessage(&wheel), -1);
    UColor color;
    // The colour comes back through the argument, and the result says whether there is one.
    EXPECT_TRUE(cell->getColor(color));
    EXPECT_EQ(color.getRGB(), 0x336699u);
    auto* through = new UColorCell(FTypes::Rect(0, 0, 5, 5), UColor(3), UColorCell::kClickThrough, 0);
    // Refusing the click lets it go on to what lies behind the cell.
    EXPECT_FALSE(through->onMouseDown(FTypes::Point(1, 1)));
    through->release();
    // The target is detached first; then root takes the cell down with it, and the value goes
    // last.
    value->setTarget(nullptr, 0);
    root->release();
    value->release();
}

} // namespace
