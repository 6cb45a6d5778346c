/*
 * Keeps one string value filled with the tooltip of the tracked view. tipViewChanged() starts the
 * tracking, idle messages refresh the text as the pointer moves, and releaseView() ends both.
 * updateText() fetches the tooltip and expects a point already in the tracked view's coordinates.
 */
#include "framework/gui/app/utooltipdisplay.h"

#include "framework/base/cmarray.h"
#include "framework/core/fmessage.h"
#include "framework/core/fmessenger.h"
#include "framework/gui/app/ucontroller.h"
#include "framework/gui/app/udesktop.h"
#include "framework/gui/app/utooltips.h"
#include "framework/gui/controls/ulabel.h"
#include "framework/gui/values/ustringvalue.h"
#include "framework/gui/views/uscheme.h"
#include "framework/gui/views/uwindow.h"
#include "platform/ui/ui.h"

#include <algorithm>
#include <climits>

UToolTipDisplay::UToolTipDisplay()
    : tipText(new UStringValue)
    , registered(true)
{
    gToolTipCollection.addDisplay(this);
}

UToolTipDisplay::UToolTipDisplay(const UToolTipDisplay& other)
    : FController(other)
    , IToolTipDisplay()
    , sourceFilter(other.sourceFilter)
    , tipText(other.tipText)
    , trackedView(other.trackedView)
    , lastPosition(other.lastPosition)
    , idleRegistered(other.idleRegistered)
{
    // Both objects write into the same string value and each destructor releases it, so the copy
    // needs a reference of its own.
    if (tipText)
        tipText->incRef();
}

UToolTipDisplay::~UToolTipDisplay()
{
    if (registered)
        gToolTipCollection.removeDisplay(this);
    if (idleRegistered && gController)
        gController->removeIdleHandler(this);
    if (trackedView)
        trackedView->removeDependent(this);
    if (tipText)
        tipText->release();
}

const char* UToolTipDisplay::getText() const
{
    return tipText ? tipText->getString().text() : "";
}

void UToolTipDisplay::tipViewChanged(UView* source, const FTypes::Point& p, UView* tipView)
{
    if (sourceFilter && source != sourceFilter)
        return;
    // The old view has to be unlinked while trackedView still points to it. This also blanks its
    // text, so a null tip view leaves an empty line.
    releaseView();
    trackedView = tipView;
    if (!trackedView)
        return;
    trackedView->addDependent(this);
    if (!idleRegistered && gController) {
        gController->addIdleHandler(this);
        idleRegistered = true;
    }
    FTypes::Point global = p;
    if (source)
        source->localToGlobal(global);
    lastPosition = global;
    // The source and the tip view can have different origins, so the point goes through window
    // coordinates. With the source at (10, 20) and the tip view at (30, 25) in the window, p =
    // (25, 10) becomes (35, 30), then (5, 5).
    FTypes::Point inView = p;
    if (source)
        source->localToWindow(inView);
    trackedView->windowToLocal(inView);
    updateText(inView);
}

void UToolTipDisplay::releaseView()
{
    if (!trackedView)
        return;
    trackedView->removeDependent(this);
    trackedView = nullptr;
    if (idleRegistered && gController)
        gController->removeIdleHandler(this);
    idleRegistered = false;
    if (tipText)
        tipText->fromString("");
}

int32_t UToolTipDisplay::receiveMessage(FMessage* message)
{
    if (!message || !message->isName("Idle"))
        return 0;
    if (!gController)
        return 1;
    FTypes::Point where;
    gController->getMousePosition(where);
    if (where.x == lastPosition.x && where.y == lastPosition.y)
        return 1;
    // Saved before globalToLocal() rewrites the point in place, as the comparison above needs
    // global coordinates.
    lastPosition = where;
    if (trackedView) {
        trackedView->globalToLocal(where);
        updateText(where);
    }
    return 1;
}

void UToolTipDisplay::update(CmObject* sender, int32_t message)
{
    // Drops the pointer when the view is destroyed, before a later idle pass could use it.
    if (sender && sender == trackedView && message == kDestroyed)
        releaseView();
}

void UToolTipDisplay::updateText(const FTypes::Point& p)
{
    FTypes::String text;
    if (trackedView)
        trackedView->getTooltip(text, p);
    if (tipText)
        tipText->fromString(text.text() ? text.text() : "");
}

CmObject* UToolTipDisplay::findValue(const char* name)
{
    return name && std::string(name) == "tipValue" ? tipText : nullptr;
}
