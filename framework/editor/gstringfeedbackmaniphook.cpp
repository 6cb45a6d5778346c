/*
 * Draws a text label beside the mouse while a manipulator runs. Each notification erases the last
 * label, asks the provider for new text and draws it on the overlay, with labelRect carrying the
 * place to erase from one call to the next. The end phase erases without drawing again.
 */
#include "framework/editor/gstringfeedbackmaniphook.h"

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

GStringFeedbackManipHook::GStringFeedbackManipHook(IManipulationTextProvider* p, bool o)
    : provider(p)
    , owned(o)
{
}

// The copy never deletes the provider, which prevents a double delete, but an owning original must
// then outlive its copies.
GStringFeedbackManipHook::GStringFeedbackManipHook(const GStringFeedbackManipHook& other)
    : GManipulationHook(other)
    , provider(other.provider)
    , owned(false)
    , labelRect(other.labelRect)
{
}

GStringFeedbackManipHook::~GStringFeedbackManipHook()
{
    if (owned)
        delete provider;
}

void GStringFeedbackManipHook::onManipulation(GManipulator* manipulator, const UPoint& where)
{
    GViewer* viewer = manipulator->getViewer();
    if (!viewer)
        return;
    // The label is drawn on the window if there is one, so it can reach beyond the viewer.
    UView* surface = viewer->getWindow();
    if (!surface)
        surface = viewer;
    const int32_t phase = manipulator->getPhase();
    // An empty labelRect means that no label is on screen.
    if ((phase == GManipulator::kPhaseStep || phase == GManipulator::kPhaseEnd) && !labelRect.isEmpty()) {
        manipulator->eraseOverlay(labelRect, surface);
        labelRect = URect();
    }
    if (phase == GManipulator::kPhaseEnd)
        return;
    FString text;
    if (!provider || !provider->getText(viewer, where, text)) {
        labelRect = URect();
        return;
    }
    FTypes::Point position = where;
    viewer->localToWindow(position);
    position.x += 15;
    position.y += 2;
    UScheme* scheme = viewer->getScheme();
    UFont font;
    if (scheme)
        font = scheme->getFont(5);
    font.setVariant(0);
    font.setColor(UColor(0));
    UDrawPort* port = manipulator->getOverlayPort(surface);
    if (!port)
        return;
    port->setFont(font);
    FTypes::Rect r;
    port->getStringExtent(text.text(), r);
    r.left -= 5;
    r.right += 5;
    // The label is moved below the mouse by its own height. For a window point of (100, 50) and a
    // text 12 high, the label is placed at (115, 64).
    position.y += r.getHeight();
    r.moveTo(position);
    // Kept for the next call, which erases exactly this area, including the 5 added on both sides.
    labelRect = URect(r);
    port->setBrushColor(1);
    port->setPenColor(0);
    port->fillRect(r);
    port->frameRect(r);
    port->drawStringInRect(text.text(), r, 0, 0);
    port->release();
}
