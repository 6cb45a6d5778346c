/*
 * Keeps a position and two bitmap names and paints the pad as a dark field with a light 6 by 6
 * square for the handle. A position can be set silently, for a change that comes from the program,
 * or with a report to the listener, for one that comes from the user. Both ways mark the view
 * dirty, and the next draw turns the position into pixels.
 */
#include "sampler/editor/controllers/vstrackball.h"

#include "framework/core/fmessage.h"
#include "framework/core/fmessenger.h"
#include "framework/gui/app/ualert.h"
#include "framework/gui/app/ucommondialog.h"
#include "framework/gui/app/ucontroller.h"
#include "framework/gui/app/ueventhandler.h"
#include "framework/gui/controls/ucontrol.h"
#include "framework/gui/description/fviewnode.h"
#include "framework/gui/description/uiwizard.h"
#include "framework/gui/draw/ucolor.h"
#include "framework/gui/draw/ukeycode.h"
#include "framework/gui/lists/umenu.h"
#include "framework/gui/lists/umenuvalue.h"
#include "framework/gui/values/ustringvalue.h"
#include "framework/gui/views/udrawport.h"
#include "framework/gui/views/uscheme.h"
#include "framework/gui/views/uwindow.h"
#include "platform/ui/ui.h"
#include "sampler/editor/controllers/briseleditor.h"
#include "sampler/editor/controllers/briselschemes.h"
#include "sampler/editor/controllers/iidletimerinstaller.h"
#include "sampler/editor/controllers/vsdisplayvalues.h"
#include "sampler/editor/controllers/vseditorcontroller.h"
#include "sampler/editor/controllers/vskeyzonescontroller.h"
#include "sampler/editor/controllers/vsoptionseditorcontroller.h"
#include "sampler/editor/controllers/vsquickcontrolseditor.h"
#include "sampler/editor/controllers/vstaboutdialog.h"
#include "sampler/editor/controllers/vstopeditor.h"
#include "sampler/editor/controllers/vstpanelcontroller.h"
#include "sampler/engine/triggerrules.h"
#include "sampler/engine/vstsampler.h"
#include "sampler/engine/vstsamplerchannel.h"
#include "sampler/engine/vstsamplervoices.h"
#include "sampler/files/platformutils.h"
#include "sampler/files/vspatchcategory.h"
#include "sampler/model/vstsample.h"
#include "sampler/model/vstsamplerhost.h"
#include "sampler/model/vstsamplerpatch.h"
#include "sampler/model/vstsamplespool.h"
#include "sampler/pluginui/vstparameterproxy.h"

#include <strings.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>

VsTrackBall::VsTrackBall(const URect& size, CControlListener* listener, int32_t tag)
    : CControl(size, listener, tag)
{
}

// Values are stored as given, without a clamp; callers keep them in 0..1 so that the handle stays
// inside the pad.
void VsTrackBall::setPosition(float px, float py)
{
    x = px;
    y = py;
    setDirty(true);
}

void VsTrackBall::moveTo(float px, float py)
{
    // Stored before the listener is called, so a listener that asks for the position gets the new
    // one.
    setPosition(px, py);
    if (listener)
        listener->valueChanged(this);
}

void VsTrackBall::setBitmapNames(const char* background, const char* handle)
{
    // Just the pointers are kept, so the strings must outlive their use here; literals do. Null
    // becomes an empty name.
    backgroundName = background ? background : "";
    handleName = handle ? handle : "";
    setDirty(true);
}

void VsTrackBall::draw(CDrawContext* context)
{
    if (context) {
        const CRect& r = getSize();
        context->setFillColor(CColor{40, 40, 40, 255});
        context->fillRect(r);
        // The handle's 6 pixels are taken off the width first. In a pad 106 wide, x = 0.5 puts its
        // left edge at 50 and x = 1 at 100, so it ends at the pad's right edge. y counts down from
        // the top in the same way.
        const int32_t hx = r.left + int32_t(x * float(r.right - r.left - 6));
        const int32_t hy = r.top + int32_t(y * float(r.bottom - r.top - 6));
        context->setFillColor(CColor{230, 230, 230, 255});
        context->fillRect(CRect(hx, hy, hx + 6, hy + 6));
    }
    CView::draw(context);
}
