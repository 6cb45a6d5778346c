/*
 * Keeps an ordered list of plain window pointers, the first being the front. No references are
 * counted, so a window has to be taken out with removeView() before it is destroyed. Adding a new
 * window or removing one tells the window services; a change of order does not.
 */
#include "framework/gui/app/uwindowplane.h"

#include "framework/base/cmarray.h"
#include "framework/base/cmcontainer.h"
#include "framework/base/cmstring.h"
#include "framework/core/fcontroller.h"
#include "framework/core/fhostclasses.h"
#include "framework/core/fmessage.h"
#include "framework/core/fstartup.h"
#include "framework/core/ivalue.h"
#include "framework/files/fpath.h"
#include "framework/gui/app/uapplication.h"
#include "framework/gui/app/ucontroller.h"
#include "framework/gui/app/udatapackage.h"
#include "framework/gui/app/udesktop.h"
#include "framework/gui/controls/ucontrol.h"
#include "framework/gui/values/uvalue.h"
#include "framework/gui/values/uvalueproxy.h"
#include "framework/gui/views/uscheme.h"
#include "framework/gui/views/uwindowservices.h"
#include "platform/ui/ui.h"

#include <algorithm>
#include <cstring>

CM_IMPLEMENT_CLASS(UWindowPlane, UView)

UWindowPlane::UWindowPlane(const FTypes::Rect& r)
    : UView(r, "")
{
}

UWindowPlane::UWindowPlane(const UWindowPlane& other)
    : UView(other)
{
}

bool UWindowPlane::addView(UView* view)
{
    auto* window = cmCast<UWindow>(view);
    if (!window)
        return false;
    // Looked up before the erase, as afterwards a window added again could not be told from a new
    // one. Adding C to A, B, C gives C, A, B with no notice sent.
    bool known = std::find(windows.begin(), windows.end(), window) != windows.end();
    windows.erase(std::remove(windows.begin(), windows.end(), window), windows.end());
    windows.insert(windows.begin(), window);
    if (!known)
        UWindowServices::get().windowListChanged();
    return true;
}

bool UWindowPlane::removeView(UView* view)
{
    auto it = std::find(windows.begin(), windows.end(), view);
    if (it == windows.end())
        return false;
    windows.erase(it);
    UWindowServices::get().windowListChanged();
    return true;
}

bool UWindowPlane::moveToTop(UView* view)
{
    auto it = std::find(windows.begin(), windows.end(), view);
    if (it == windows.end())
        return false;
    // Rotating the range that ends with the window moves it alone: with C chosen, A, B, C becomes
    // C, A, B and the others keep their order.
    std::rotate(windows.begin(), it, it + 1);
    return true;
}

bool UWindowPlane::moveToBottom(UView* view)
{
    auto it = std::find(windows.begin(), windows.end(), view);
    if (it == windows.end())
        return false;
    // Here the range starts at the window: with A chosen, A, B, C becomes B, C, A.
    std::rotate(it, it + 1, windows.end());
    return true;
}

bool UWindowPlane::containsWindow(const UWindow* window) const
{
    return std::find(windows.begin(), windows.end(), window) != windows.end();
}
