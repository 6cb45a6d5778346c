#include "sampler/editor/views/editorviewsupport.h"

#include <gtest/gtest.h>

namespace {

namespace mouse = editorviews::mouse;

struct HandleCase
{
    const char* name;
    int32_t held;
    UPoint expected;
    int32_t cursor;
};

} // namespace

// A handle at (100, 50) and the pointer at (150, 80).
TEST(HandleDrag, ModifiersConstrainTheMoveAndNameTheCursor)
{
    const HandleCase cases[] = {
        { "free", kButtonPrimary, UPoint(150, 80), mouse::kCursorArrow },
        { "Command keeps the row", kButtonCommand, UPoint(150, 50), mouse::kCursorLeftRight },
        { "Command+Shift: a fifth along the row", kButtonCommand | kButtonShift, UPoint(110, 50),
          mouse::kCursorLeftRight },
        { "Option keeps the column", kButtonOption, UPoint(100, 80), mouse::kCursorUpDown },
        { "Option+Shift: a fifth down the column", kButtonOption | kButtonShift, UPoint(100, 56),
          mouse::kCursorUpDown },
        { "Shift: a fifth of the way", kButtonShift, UPoint(110, 56), mouse::kCursorMove },
        { "Command wins over Option", kButtonCommand | kButtonOption, UPoint(150, 50), mouse::kCursorLeftRight },
    };
    for (const HandleCase& c : cases) {
        editorviews::HandleDrag drag(UPoint(100, 50));
        int32_t cursor = mouse::kCursorArrow;
        const UPoint next = drag.follow(UPoint(150, 80), c.held, &cursor);
        EXPECT_EQ(next.x, c.expected.x) << c.name;
        EXPECT_EQ(next.y, c.expected.y) << c.name;
        EXPECT_EQ(cursor, c.cursor) << c.name;
    }
}

// Fine movement starts from where the handle stood when Shift went down, not
// from where the drag began.
TEST(HandleDrag, ShiftAnchorsWhereTheHandleStandsWhenPressed)
{
    editorviews::HandleDrag drag(UPoint(0, 0));
    UPoint next = drag.follow(UPoint(40, 20), kButtonPrimary);
    drag.position = next;
    next = drag.follow(UPoint(90, 70), kButtonShift);
    EXPECT_EQ(next.x, 50);
    EXPECT_EQ(next.y, 30);
    drag.position = next;
    // While Shift stays down the anchor stays.
    next = drag.follow(UPoint(140, 120), kButtonShift);
    EXPECT_EQ(next.x, 60);
    EXPECT_EQ(next.y, 40);
    drag.position = next;
    // Released and pressed again: a new anchor where the handle is now.
    drag.position = drag.follow(UPoint(60, 40), kButtonPrimary);
    next = drag.follow(UPoint(110, 90), kButtonShift);
    EXPECT_EQ(next.x, 70);
    EXPECT_EQ(next.y, 50);
}
