#pragma once
#include "sampler/editor/controllers/vseditorviews.h"
#include "sampler/pluginui/cview.h"

// A pad on which a ball is dragged: x from the left edge and y from the top,
// each 0..1. The listener reads the position after every change. With the
// absolute flag the ball jumps under the click and then follows at a third of
// the pointer's speed (a fifth with Shift); with the spring-back flag x
// returns to the middle when the gesture ends.
class CTrackBall : public CControl, public ITrackBallView
{
public:
    CTrackBall(const URect& size, CControlListener* listener, int32_t tag);
    ~CTrackBall() override;
    CTrackBall(const CTrackBall&) = delete;
    CTrackBall& operator=(const CTrackBall&) = delete;

    void mouse(CDrawContext* context, const UPoint& where) override;
    bool onWheel(CDrawContext* context, const UPoint& where, float distance) override;

    // Holds one reference on the new bitmap, releases the old one.
    void setBallBitmap(CBitmap* bitmap);
    CBitmap* getBallBitmap() const { return ballBitmap; }

    double getX() const { return positionX; }
    double getY() const { return positionY; }
    void setPosition(double x, double y);
    void setAbsolute(bool on) { absolute = on; }

    // ITrackBallView.
    double getBallX() const override { return positionX; }
    double getBallY() const override { return positionY; }
    void setBallPosition(double x, double y) override { setPosition(x, y); }
    void setSelectEditLook(bool on) override;
    void setSpringBack(bool on) { springBack = on; }
    bool isAbsolute() const { return absolute; }
    bool isSpringBack() const { return springBack; }

protected:
    // The ball moved: listeners are told, the view is marked for redrawing.
    void positionChanged();

    double wheelStepX = 0.0;
    double wheelStepY = 0.0;
    double positionX = 0.5;
    double positionY = 0.5;
    CBitmap* ballBitmap = nullptr;
    bool absolute = false;
    bool springBack = false;
};

// The track ball the editor shows: a ball bitmap over a background bitmap,
// or a small green ball without one.
class CSmoothTrackBall : public CTrackBall
{
public:
    CSmoothTrackBall(const URect& size, CControlListener* listener, int32_t tag, CBitmap* ball, CBitmap* back);

    void draw(CDrawContext* context) override;
};
