/*
 * Keeps a control's value within its range on request and shares its background bitmap by
 * reference count: constructors take a reference, the destructor gives it back and setBackground
 * exchanges it. The listener is a plain pointer that is not owned here.
 */
#include "sampler/pluginui/ccontrol.h"

#include "framework/core/fcontroller.h"
#include "framework/core/fmessage.h"
#include "framework/core/fstartup.h"
#include "framework/files/fpath.h"
#include "framework/gui/app/ucontroller.h"
#include "framework/gui/app/ucursor.h"
#include "framework/gui/app/udatapackage.h"
#include "framework/gui/description/fviewnode.h"
#include "framework/gui/description/uiwizard.h"
#include "framework/gui/views/uwindow.h"
#include "platform/sys/clock.h"
#include "sampler/pluginui/cview.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

CControl::CControl(const URect& rect, CControlListener* listener, int32_t tag, CBitmap* background)
    : CView(rect)
    , listener(listener)
    , tag(tag)
    , background(background)
{
    if (background)
        background->incRef();
}

// Only the rectangle is taken from the other view; the rest of CView starts as in a new one.
CControl::CControl(const CControl& other)
    : CView(other.size)
    , listener(other.listener)
    , tag(other.tag)
    , value(other.value)
    , minimum(other.minimum)
    , maximum(other.maximum)
    , wheelStep(other.wheelStep)
    , background(other.background)
    , backgroundOffset(other.backgroundOffset)
{
    if (background)
        background->incRef();
}

CControl::~CControl()
{
    if (background)
        background->decRef();
}

void CControl::runIdle()
{
    if (getFrameView())
        CFrame::runIdle();
}

void CControl::bounceValue()
{
    // With the default range 0 to 1, 1.2 becomes 1 and -0.5 becomes 0.
    if (value > maximum)
        value = maximum;
    else if (value < minimum)
        value = minimum;
}

void CControl::setBackground(CBitmap* bitmap)
{
    // Retained before the old one is released, so setting the same bitmap again cannot free it in
    // between.
    if (bitmap)
        bitmap->incRef();
    if (background)
        background->decRef();
    background = bitmap;
}
