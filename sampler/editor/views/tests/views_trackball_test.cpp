#include "sampler/editor/views/tests/views_test_support.h"
#include "sampler/editor/views/trackball.h"

#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

namespace {

// Every position the listener read, in order.
class PositionListener : public CControlListener
{
public:
    void valueChanged(CControl* control) override
    {
        auto* ball = static_cast<CTrackBall*>(control);
        seen.emplace_back(ball->getX(), ball->getY());
        if (then)
            then(ball);
    }
    std::vector<std::pair<double, double>> seen;
    std::function<void(CTrackBall*)> then;
};

class TrackBallTest : public viewstest::ViewsFixture
{
protected:
    // The pad as the editor sets it up: absolute, springing back, 0.05 a wheel step.
    CSmoothTrackBall* addPad()
    {
        auto* ball = add(new CSmoothTrackBall(URect(0, 0, 120, 120), &positions, 0, nullptr, nullptr));
        ball->setAbsolute(true);
        ball->setSpringBack(true);
        ball->setWheelStep(0.05f);
        return ball;
    }
    PositionListener positions;
};

TEST_F(TrackBallTest, TheBallJumpsUnderTheClickThenFollowsAtAThird)
{
    struct Case
    {
        const char* move;
        double x;
    };
    // 30 pixels to the right move the ball 10 (a third), 6 with Shift (a fifth).
    CSmoothTrackBall* ball = addPad();
    for (const Case& c : { Case { "move 60 90", 40.0 / 120 }, Case { "move 60 90 Shift", 36.0 / 120 } }) {
        positions.seen.clear();
        ball->setPosition(0.5, 0.5);
        script(ball, std::string("down 30 90\n") + c.move + "\nup 60 90\n");
        ASSERT_GE(positions.seen.size(), 3u);
        EXPECT_DOUBLE_EQ(positions.seen.front().first, 0.25);
        EXPECT_DOUBLE_EQ(positions.seen.front().second, 0.75);
        EXPECT_DOUBLE_EQ(positions.seen[positions.seen.size() - 2].first, c.x) << c.move;
        // x springs back when the gesture ends; y stays.
        EXPECT_DOUBLE_EQ(ball->getX(), 0.5);
        EXPECT_DOUBLE_EQ(ball->getY(), 0.75);
    }
}

TEST_F(TrackBallTest, AxisLocksAndTheSecondaryButtonKeepTheBall)
{
    struct Case
    {
        const char* script;
        double x, y;
    };
    CSmoothTrackBall* ball = addPad();
    for (const Case& c : {
             // Option: x only (y stays at the middle).
             Case { "down 30 90 1 Option\nmove 60 90 Option\nup 60 90 1\n", 40.0 / 120, 0.5 },
             // Shift+Option: y only, at a fifth.
             Case { "down 30 90 1 Shift+Option\nmove 30 40 Shift+Option\nup 30 40 1\n", 0.5, 80.0 / 120 },
             // Secondary button: the ball stays.
             Case { "down 30 90 3\nmove 60 40\nup 60 40 3\n", 0.5, 0.5 } }) {
        positions.seen.clear();
        ball->setPosition(0.5, 0.5);
        script(ball, c.script);
        ASSERT_GE(positions.seen.size(), 2u) << c.script;
        double x = 0.5, y = 0.5;
        for (const auto& p : positions.seen) {
            if (p.first != 0.5)
                x = p.first;
            y = p.second;
        }
        EXPECT_DOUBLE_EQ(x, c.x) << c.script;
        EXPECT_DOUBLE_EQ(y, c.y) << c.script;
    }
}

TEST_F(TrackBallTest, CommandClickCentresAndTheEngineGetsTheMiddle)
{
    CSmoothTrackBall* ball = addPad();
    ball->setPosition(0.9, 0.1);
    // The editor's own reaction to a track ball turns the position into bend and modulation.
    positions.then = [&](CTrackBall* b) { editor()->trackBallMoved(float(b->getX()), float(b->getY())); };
    script(ball, "down 100 20 1 Command\nup 100 20 1 Command\n");
    ASSERT_EQ(positions.seen.size(), 1u);
    EXPECT_DOUBLE_EQ(ball->getX(), 0.5);
    EXPECT_DOUBLE_EQ(ball->getY(), 0.5);
    EXPECT_EQ(editor()->bendMsb * 128 + editor()->bendLsb, 8192);
    EXPECT_EQ(editor()->modulation, 63);
    // A quick one, over before the ball looks, too.
    ball->setPosition(0.9, 0.1);
    script(ball, "click 100 20 1 Command\n");
    EXPECT_DOUBLE_EQ(ball->getX(), 0.5);
    EXPECT_DOUBLE_EQ(ball->getY(), 0.5);
}

TEST_F(TrackBallTest, TheWheelMovesTheBallAndXSpringsBack)
{
    CSmoothTrackBall* ball = addPad();
    EXPECT_TRUE(ball->onWheel(nullptr, UPoint(60, 60), 1.0f));
    EXPECT_NEAR(ball->getY(), 0.45, 1e-6);
    EXPECT_DOUBLE_EQ(ball->getX(), 0.5);
    for (int32_t i = 0; i < 30; ++i)
        ball->onWheel(nullptr, UPoint(60, 60), -1.0f);
    EXPECT_DOUBLE_EQ(ball->getY(), 1.0);
}

TEST_F(TrackBallTest, TheBallIsDrawnWhereItStands)
{
    CSmoothTrackBall* ball = addPad();
    ball->setPosition(0.25, 0.75);
    expectGolden(ball, "trackball.png", 0);
}

} // namespace
