/*
 * Edits, resets and stores a path that belongs to the program. Up to three copies are in play: the
 * program's path, the default taken when the preference was made, and the path shown by an open
 * selector. createView fills the selector from the program's path and applyEdit carries it back,
 * so an edit has no effect on the program until then. A preference without a path does nothing in
 * these methods.
 */
#include "framework/editor/gpathpreference.h"

#include "framework/core/fdefaults.h"
#include "framework/core/ulanguage.h"
#include "framework/editor/gpreference.h"
#include "framework/editor/gpreferenceshared.h"
#include "framework/files/fnpath.h"
#include "framework/gui/app/upathselectorview.h"
#include "framework/xml/fattributes.h"
#include "platform/fs/secrets.h"

#include <string>

CM_IMPLEMENT_CLASS(GPathPreference, GPreference)

GPathPreference::GPathPreference() = default;

// The program's path is shared through a reference, while the default is a separate copy of its
// present state, so later edits cannot alter what resetToDefault returns to.
GPathPreference::GPathPreference(const char* title, FPath* p)
    : GPreference(title)
    , path(p)
{
    if (path) {
        path->incRef();
        defaultPath = new FNPath(*path);
    }
}

// Both paths are shared with the source, hence the extra references. The view is left null,
// because an open page belongs to the source alone.
GPathPreference::GPathPreference(const GPathPreference& other)
    : GPreference(other)
    , path(other.path)
    , defaultPath(other.defaultPath)
{
    if (path)
        path->incRef();
    if (defaultPath)
        defaultPath->incRef();
}

GPathPreference::~GPathPreference()
{
    closeEdit();
    if (path)
        path->decRef();
    if (defaultPath)
        defaultPath->decRef();
}

// Changes the program's path at once, without waiting for applyEdit. The selector is updated too;
// otherwise the next applyEdit would write its old path back.
void GPathPreference::resetToDefault()
{
    if (!path || !defaultPath)
        return;
    path->assign(*defaultPath);
    if (view) {
        if (auto* shown = cmCast<FNPath>(view->getPath()))
            shown->assign(*defaultPath);
        view->showPath();
    }
}

void GPathPreference::applyEdit()
{
    if (!view || !path)
        return;
    if (auto* shown = cmCast<FNPath>(view->getPath()))
        path->assign(*shown);
}

// Only the top and sides of the rectangle count; the height is twice metric 1. With a metric of 20
// and a top of 10, the view ends at 50.
UView* GPathPreference::createView(const FTypes::Rect& rect)
{
    if (!path)
        return nullptr;
    FTypes::Rect r(rect.left, rect.top, rect.right, rect.top + 2 * preference::dialogMetric(1));
    view = new UPathSelectorView(r, 33, nullptr, getName().text(), UPathSelectorView::getBrowseText(), nullptr);
    if (auto* shown = cmCast<FNPath>(view->getPath()))
        shown->assign(*path);
    view->showPath();
    return view;
}

// Drops the pointer without applying or deleting anything. Call applyEdit first if the edit is to
// be kept, since it does nothing once the view is gone.
void GPathPreference::closeEdit()
{
    view = nullptr;
}

void GPathPreference::setDefaultsKey(const char* g, const char* k)
{
    GPreference::setDefaultsKey(g, k);
    FDefaults* d = preference::groupOf(group);
    // A path already stored under the key is left alone; only an empty place is filled with the
    // current path.
    if (!d || !path || d->getObject(key.text(), "FNPath"))
        return;
    d->setObject(key.text(), new FNPath(*path));
}

void GPathPreference::storeDefaults()
{
    if (!hasDefaultsPlace() || !path)
        return;
    // The pool receives a new copy, so later changes to the program's path do not alter the stored
    // one.
    if (FDefaults* d = preference::groupOf(group))
        d->setObject(key.text(), new FNPath(*path));
}

void GPathPreference::loadDefaults()
{
    if (!hasDefaultsPlace() || !path)
        return;
    FDefaults* d = preference::groupOf(group);
    // With nothing stored, the path keeps its present value. An open selector is not refreshed
    // here.
    if (auto* stored = d ? cmCast<FNPath>(d->getObject(key.text(), "FNPath")) : nullptr)
        path->assign(*stored);
}

bool GPathPreference::storeAttributes(FAttributes& list) const
{
    // While a page edits the path, the shown path is the one a preset takes.
    if (FPath* shown = view ? view->getPath() : path)
        shown->storeAttributes(list);
    return true;
}

// While the selector is open, a preset changes only the shown path, and the program's path follows
// at applyEdit. Otherwise the program's path changes at once.
bool GPathPreference::loadAttributes(FAttributes& list)
{
    if (view) {
        if (FPath* shown = view->getPath())
            shown->loadAttributes(list);
        view->showPath();
    } else if (path) {
        path->loadAttributes(list);
    }
    return true;
}
