/*
 * Turns drags and wheel turns on a pad into a ball position from 0 to 1 on both axes, and draws
 * the ball there. The press runs its own loop until buttons and modifiers are released, and its
 * changes go out through positionChanged, which tells the listener before marking the view. The
 * base class owns position, gesture rules and the ball bitmap's reference, while the subclass
 * supplies the drawing. Programmatic changes through setPosition mark the view without telling the
 * listener.
 */
#include "sampler/editor/views/trackball.h"

#include "framework/gui/draw/ubitmap.h"
#include "sampler/editor/views/editorviewsupport.h"

#include <algorithm>
#include <cmath>

CTrackBall::CTrackBall(const URect& size, CControlListener* l, int32_t t)
    : CControl(size, l, t, nullptr)
{
    // A secondary drag holds the ball instead of opening the window's menu.
    setFlag(kSecondaryClicks, true);
}

CTrackBall::~CTrackBall()
{
    // Passing null gives back the reference held on the current bitmap.
    setBallBitmap(nullptr);
}

void CTrackBall::setBallBitmap(CBitmap* bitmap)
{
    if (bitmap == ballBitmap)
        return;
    // The new reference is taken before the old one is given up, and the pointer changes after
    // both.
    if (bitmap)
        bitmap->incRef();
    if (ballBitmap)
        ballBitmap->decRef();
    ballBitmap = bitmap;
    editorviews::markDirty(this);
}

void CTrackBall::setPosition(double x, double y)
{
    positionX = std::clamp(x, 0.0, 1.0);
    positionY = std::clamp(y, 0.0, 1.0);
    editorviews::markDirty(this);
}

void CTrackBall::setSelectEditLook(bool on)
{
    CBitmap* ball = CBitmap::newFromName(on ? "bmTrackBallGlow" : "bmTrackBallGlow2");
    // With the look switched on there is no background bitmap, so setBackground receives null and
    // clears it.
    CBitmap* back = on ? nullptr : CBitmap::newFromName("bmTrackBallRedBack");
    setBallBitmap(ball);
    setBackground(back);
    // Each holds its own reference now.
    if (ball)
        ball->decRef();
    if (back)
        back->decRef();
    editorviews::markDirty(this);
}

void CTrackBall::positionChanged()
{
    editorviews::tell(this);
    editorviews::markDirty(this);
}

void CTrackBall::mouse(CDrawContext* context, const UPoint& where)
{
    // The press's own button and keys; the passes then follow what is held.
    int32_t buttons = context->getClickButtons();
    wheelStepX = wheelStepY = 0.0;
    // Exactly primary plus Command recentres the ball and ends the gesture at once. An additional
    // modifier fails this comparison and goes on to the loop.
    if ((buttons & kButtonsAndModifiers) == (kButtonPrimary | kButtonCommand)) {
        positionX = positionY = 0.5;
        positionChanged();
        return;
    }
    // Option alone moves x only, Shift+Option y only.
    const bool onlyX = (buttons & kButtonsAndModifiers) == (kButtonPrimary | kButtonOption);
    // The axis lock is decided by the keys at the press and stays for the whole gesture, whereas
    // the speed below follows Shift as it is held or released.
    const bool onlyY = (buttons & kButtonsAndModifiers) == (kButtonPrimary | kButtonShift | kButtonOption);
    const UPoint anchor = editorviews::toLocal(this, where);
    // A width or height of zero would otherwise be a divisor further down.
    const int32_t w = std::max(size.getWidth(), 1);
    const int32_t h = std::max(size.getHeight(), 1);
    // Without the absolute flag the ball moves from where it is.
    const UPoint base = absolute ? anchor : UPoint(int32_t(positionX * w), int32_t(positionY * h));
    UPoint last;
    bool first = true;
    // The gesture lasts while any button or modifier is held.
    while (buttons & kButtonsAndModifiers) {
        if (buttons & (kButtonPrimary | kButtonSecondary)) {
            const UPoint p = editorviews::pointerIn(this, context);
            // The first pass counts as a move even if the pointer is still, so in absolute mode a
            // plain press already places the ball.
            if (first || p.x != last.x || p.y != last.y) {
                first = false;
                last = p;
                // While the ball is held, the listener still hears of each pointer move, with an
                // unchanged position.
                if ((buttons & kButtonSecondary) || (buttons & (kButtonCommand | kButtonControl))) {
                    positionChanged();
                } else {
                    const int32_t divisor = (buttons & kButtonShift) ? 5 : 3;
                    // The offset is measured from the press, not from the previous pass, so
                    // integer division loses no movement over time. With w = 100, a base of 50 and
                    // 30 pixels to the right, q.x is 50 + 30 / 3 = 60 and the position 0.6; with
                    // Shift it is 56.
                    UPoint q(base.x + (p.x - anchor.x) / divisor, base.y + (p.y - anchor.y) / divisor);
                    q.x = std::clamp(q.x, 0, w);
                    q.y = std::clamp(q.y, 0, h);
                    if (!onlyY)
                        positionX = double(q.x) / w;
                    if (!onlyX)
                        positionY = double(q.y) / h;
                    positionChanged();
                }
            }
        }
        if (!editorviews::nextPass(this, context, buttons))
            break;
    }
    if (springBack)
        positionX = 0.5;
    positionChanged();
}

bool CTrackBall::onWheel(CDrawContext* context, const UPoint& where, float distance)
{
    (void)where;
    const int32_t buttons = context ? context->getMouseButtons() : 0;
    if (buttons & kButtonOption)
        wheelStepX = distance;
    else
        wheelStepY = -distance;
    // Secondary or Shift keeps the ball still, yet the listener is told below while the wheel
    // steps hold this turn's values. They are cleared after runIdle.
    if (!(buttons & (kButtonSecondary | kButtonShift))) {
        positionX = std::clamp(positionX + wheelStepX * wheelStep, 0.0, 1.0);
        positionY = std::clamp(positionY + wheelStepY * wheelStep, 0.0, 1.0);
    }
    positionChanged();
    runIdle();
    wheelStepX = wheelStepY = 0.0;
    if (springBack) {
        positionX = 0.5;
        positionChanged();
    }
    return true;
}

CSmoothTrackBall::CSmoothTrackBall(const URect& size, CControlListener* l, int32_t t, CBitmap* ball, CBitmap* back)
    : CTrackBall(size, l, t)
{
    setBallBitmap(ball);
    setBackground(back);
}

void CSmoothTrackBall::draw(CDrawContext* context)
{
    if (background)
        background->draw(context, size);
    UBitmap* image = ballBitmap ? ballBitmap->getBitmap() : nullptr;
    // A ball bitmap without an image counts as size zero; the 10 pixel size belongs to the plain
    // ellipse.
    const int32_t bw = ballBitmap ? (image ? image->getWidth() : 0) : 10;
    const int32_t bh = ballBitmap ? (image ? image->getHeight() : 0) : 10;
    const int32_t w = size.getWidth();
    const int32_t h = size.getHeight();
    // The centre travels between half a ball from either edge, so the ball stays inside the pad.
    // For w = 100, bw = 10 and position 1, cx is 90 + 5 = 95 and the ball spans 90 to 100.
    const int32_t cx = int32_t(positionX * (w - bw) + bw / 2);
    const int32_t cy = int32_t(positionY * (h - bh) + bh / 2);
    URect ball(cx - bw / 2, cy - bh / 2, cx - bw / 2 + bw, cy - bh / 2 + bh);
    ball.offset(size.left, size.top);
    if (ballBitmap) {
        ballBitmap->draw(context, ball);
    } else {
        context->setFillColor(CColor { 0, 255, 0, 255 });
        context->fillEllipse(ball);
    }
    setDirty(false);
}
