#include "sampler/pluginui/ceditor.h"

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

CEditor::CEditor(const URect& rect, int32_t unused, VstSampler* sampler, CControlListener* forwardListener)
    : CControl(rect)
    , forwardListener(forwardListener)
    , sampler(sampler)
{
    (void)unused;
}

void CEditor::valueChanged(CControl* control)
{
    if (forwardListener)
        forwardListener->valueChanged(control);
}

int32_t CEditor::trackMouse(CTrackCallback* callback, CDrawContext* context, const UPoint& where)
{
    (void)callback;
    (void)context;
    (void)where;
    return 0;
}
