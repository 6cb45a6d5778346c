/*
 * Offers one position through two interfaces: floats for the widget side and doubles for
 * ITrackBallView, both over the same two fields. Changes that come in through ITrackBallView do
 * not reach the listener; moveTo is the way that does.
 */
#pragma once
#include "framework/commands/gcommandmanager.h"
#include "framework/gui/values/uvaluecontainer.h"
#include "sampler/editor/controllers/briseleditor.h"
#include "sampler/editor/controllers/vseditorviews.h"
#include "sampler/pluginui/cview.h"
#include "sampler/pluginui/vstsamplereditor.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class CmContainer;
class IProgressVST;
class UMenu;
class UMenuItem;
class UValue;
class VsNavigation;
class VsTrackBall;
class VstPath;
class VstSample;
class VstSamplerPatch;

// The pitch-bend and modulation pad: a widget control with a position x, y
// (0..1 each) that tells its listener when the position changes.
class VsTrackBall : public CControl, public ITrackBallView
{
public:
    VsTrackBall(const URect& size, CControlListener* listener, int32_t tag);

    // Marks the view dirty but does not call the listener.
    void setPosition(float x, float y);
    float getX() const { return x; }
    float getY() const { return y; }
    // The user moved it: stored and told to the listener.
    void moveTo(float x, float y);
    void setBitmapNames(const char* background, const char* handle);
    const char* getBackgroundName() const { return backgroundName; }
    const char* getHandleName() const { return handleName; }
    void draw(CDrawContext* context) override;

    double getBallX() const override { return x; }
    double getBallY() const override { return y; }
    // Goes through setPosition and not moveTo, so showing a position does not report it back as if
    // the user had moved the pad.
    void setBallPosition(double px, double py) override { setPosition(float(px), float(py)); }
    void setSelectEditLook(bool on) override
    {
        // String literals live as long as the program, as the stored name pointers need.
        if (on)
            setBitmapNames("", "bmTrackBallGlow");
        else
            setBitmapNames("bmTrackBallRedBack", "bmTrackBallGlow2");
    }

private:
    // The pad starts centred.
    float x = 0.5f;
    float y = 0.5f;
    const char* backgroundName = "";
    const char* handleName = "";
};
