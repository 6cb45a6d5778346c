/*
 * Saves and restores a model's name and keeps a viewer's selection. A change to the list adjusts
 * the stored size, then defers a change notice if notices are on; a notice that arrives in
 * onChanged is passed to the viewer's update. Objects are compared by pointer throughout, and
 * neither the objects nor the viewer are owned here.
 */
#include "framework/editor/gmodel.h"

#include "framework/core/fdependencies.h"
#include "framework/files/farchive.h"
#include "framework/xml/fattributes.h"

CM_IMPLEMENT_CLASS(GModel, CmObject)
CM_IMPLEMENT_CLASS_ABSTRACT(GSelection, CmContainer)
CM_IMPLEMENT_CLASS(GSelectionList, GSelection)

GModel::GModel(const char* text)
    : name(text ? text : "")
{
}

bool GModel::load(FArchive& archive)
{
    name.readFromArchive(archive);
    return archive.getError() == 0;
}

bool GModel::store(FArchive& archive) const
{
    name.writeToArchive(archive);
    return archive.getError() == 0;
}

bool GModel::storeAttributes(FAttributes& list) const
{
    return list.setString("Name", name, true);
}

// Without a "Name" the model keeps its old name and the call returns false. The field is assigned
// directly, so an override of setName does not run.
bool GModel::loadAttributes(FAttributes& list)
{
    const char* text = list.getString("Name");
    if (!text)
        return false;
    name.assign(text);
    return true;
}

GSelection::GSelection(CmObject* v)
    : viewer(v)
{
}

GSelection::GSelection(const GSelection& other)
    : CmContainer(other)
    , viewer(other.viewer)
    , selectionFlags(other.selectionFlags)
{
    size = other.size;
    ownership = other.ownership;
}

// A deferred notice may still be waiting for this selection; cancelling it keeps the notice from
// reaching a destroyed object.
GSelection::~GSelection()
{
    if (gDependencies)
        gDependencies->cancelDeferred(this);
}

// The message is ignored: whatever arrives, the viewer is told kChanged.
void GSelection::onChanged(int32_t)
{
    if (viewer)
        viewer->update(this, kChanged);
}

// Changes made while notices are off are not reported one by one, so switching on sends a single
// immediate notice that covers them. Asking for the state already in force sends nothing.
void GSelection::enableNotify(bool on)
{
    if (isNotifying() == on)
        return;
    if (on) {
        selectionFlags |= kNotify;
        changed(kChanged);
    } else {
        selectionFlags &= ~kNotify;
    }
}

GSelectionList::GSelectionList(CmObject* v)
    : GSelection(v)
{
}

GSelectionList::GSelectionList(const GSelectionList& other)
    : GSelection(other)
{
    // The copy refers to the same objects, in the same order. The size was already taken over by
    // the GSelection constructor, so appending must not count again.
    CmDLinkedListIterator it(other.list);
    while (!it.isDone())
        list.append(it.next());
}

// Null and an object already in the list are refused without a notice. The size is kept apart from
// the list, so both must change together here and in remove.
bool GSelectionList::add(CmObject* object)
{
    if (!object || list.containsPointer(object))
        return false;
    list.append(object);
    ++size;
    if (isNotifying())
        deferChanged(kChanged);
    return true;
}

bool GSelectionList::remove(CmObject* object)
{
    if (!object || !list.remove(object))
        return false;
    --size;
    if (isNotifying())
        deferChanged(kChanged);
    return true;
}

bool GSelectionList::removeCurrent(CmIterator& iterator)
{
    return remove(iterator.current());
}

// Sends its notice even when the list was already empty, unlike add and remove, which stay silent
// when nothing changes.
void GSelectionList::removeAll()
{
    list.removeAll();
    size = 0;
    if (isNotifying())
        deferChanged(kChanged);
}

bool GSelectionList::contains(const CmObject* object) const
{
    return list.containsPointer(object);
}

CmIterator* GSelectionList::newIterator() const
{
    return list.newIterator();
}
