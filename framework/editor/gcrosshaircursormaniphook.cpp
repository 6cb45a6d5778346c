/*
 * Shows, moves and hides a viewer's cross-hair in step with the phases of a manipulation. The hook
 * stores nothing between calls: each one works out the target viewer and the converted point
 * again, so start, step and end reach the same viewer as long as the nesting stays unchanged.
 */
#include "framework/editor/gcrosshaircursormaniphook.h"

#include "framework/base/fstring.h"
#include "framework/commands/gaction.h"
#include "framework/core/fmessage.h"
#include "framework/core/geditmodifiers.h"
#include "framework/editor/gmanipulator.h"
#include "framework/editor/gmodel.h"
#include "framework/editor/gviewer.h"
#include "framework/gui/app/ucontroller.h"
#include "framework/gui/draw/ufont.h"
#include "framework/gui/views/udrawport.h"
#include "framework/gui/views/uinputstate.h"
#include "framework/gui/views/urubberband.h"
#include "framework/gui/views/uscheme.h"
#include "framework/gui/views/uwindow.h"
#include "framework/gui/views/uwindowservices.h"

#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

void GCrossHairCursorManipHook::onManipulation(GManipulator* manipulator, const UPoint& where)
{
    GViewer* viewer = manipulator->getViewer();
    if (!viewer)
        return;
    UPoint p = where;
    if (GViewer* outer = GViewer::findEnclosingViewer(viewer)) {
        // The point is in the inner viewer's coordinates, so it goes through window coordinates
        // before the outer viewer can use it.
        FTypes::Point q = where;
        viewer->localToWindow(q);
        outer->windowToLocal(q);
        p = UPoint(q.x, q.y);
        viewer = outer;
    }
    switch (manipulator->getPhase()) {
    case GManipulator::kPhaseStart:
        viewer->showCrossHair(p, manipulator, false, false);
        break;
    case GManipulator::kPhaseStep: {
        UPoint shown;
        // A step shows the cross-hair again if the viewer reports no position for it.
        if (viewer->getCrossHairPosition(shown))
            viewer->moveCrossHair(p, manipulator, false);
        else
            viewer->showCrossHair(p, manipulator, false, false);
        break;
    }
    case GManipulator::kPhaseEnd:
        viewer->hideCrossHair(false);
        break;
    default:
        break;
    }
}
