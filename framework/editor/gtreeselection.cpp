/*
 * Keeps a tree viewer's selected entries in a list and presents them to callers as the model
 * objects they stand for. GTreeSelection changes the list, its size and the change notices
 * together, while GTreeSelectionIterator walks the same list and translates each entry through the
 * viewer's informer. Code that needs the entries themselves uses currentEntry or
 * newObjectIterator.
 */
#include "framework/editor/gtreeselection.h"

#include "framework/editor/gtree.h"
#include "framework/editor/gtreeinformer.h"

// Keeps a reference to the selection and owns the inner list iterator, so the selection must
// outlive it.
GTreeSelectionIterator::GTreeSelectionIterator(const GTreeSelection& s)
    : CmIterator(&s)
    , selection(s)
    , entries(s.getEntries().newIterator())
{
}

GTreeSelectionIterator::~GTreeSelectionIterator()
{
    delete entries;
}

CmObject* GTreeSelectionIterator::current() const
{
    CmObject* o = entries->current();
    auto* entry = cmCast<GTreeEntry>(o);
    if (!entry || !entry->getObject())
        return o;
    auto* viewer = dynamic_cast<ITreeViewer*>(selection.getViewer());
    if (GTreeInformer* informer = viewer ? viewer->getTreeInformer() : nullptr)
        if (CmObject* mapped = informer->getSelectionObject(entry->getObject()))
            return mapped;
    return entry->getObject();
}

// The object is read before stepping, because current depends on the inner iterator's position.
CmObject* GTreeSelectionIterator::next()
{
    CmObject* o = current();
    entries->next();
    return o;
}

CmObject* GTreeSelectionIterator::previous()
{
    CmObject* o = current();
    entries->previous();
    return o;
}

GTreeSelection::GTreeSelection(CmObject* viewer)
    : GSelection(viewer)
{
}

// Appends straight to the list instead of calling add, which could send notices and would count
// each entry again.
GTreeSelection::GTreeSelection(const GTreeSelection& other)
    : GSelection(other)
{
    CmLinkedListIterator it(other.entries);
    while (!it.isDone())
        entries.append(it.next());
}

bool GTreeSelection::add(CmObject* entry)
{
    if (!entry)
        return false;
    // The duplicate check walks the whole list and is skipped while notices are off; whoever fills
    // the selection that way must keep duplicates out.
    if (isNotifying() && contains(entry))
        return false;
    entries.append(entry);
    ++size;
    if (isNotifying())
        deferChanged(kChanged);
    return true;
}

bool GTreeSelection::remove(CmObject* entry)
{
    if (!entry || !entries.remove(entry))
        return false;
    --size;
    if (isNotifying())
        deferChanged(kChanged);
    return true;
}

bool GTreeSelection::removeCurrent(CmIterator& iterator)
{
    // The selection's own iterator hands out objects; the entry is what goes.
    auto* own = dynamic_cast<GTreeSelectionIterator*>(&iterator);
    // Passing on the object from the selection's own iterator would fail, since remove looks for
    // the entry pointer in the list.
    return remove(own ? own->currentEntry() : iterator.current());
}

// Clearing an empty selection sends no notice.
void GTreeSelection::removeAll()
{
    if (size <= 0)
        return;
    entries.removeAll();
    size = 0;
    if (isNotifying())
        deferChanged(kChanged);
}

bool GTreeSelection::contains(const CmObject* object) const
{
    if (!object)
        return false;
    CmLinkedListIterator it(entries);
    while (!it.isDone()) {
        CmObject* o = it.next();
        if (o == object)
            return true;
        // Compares with the entry's own object, not with what the informer maps it to.
        if (auto* entry = cmCast<GTreeEntry>(o); entry && entry->getObject() == object)
            return true;
    }
    return false;
}

// The caller deletes the iterator.
CmIterator* GTreeSelection::newIterator() const
{
    return new GTreeSelectionIterator(*this);
}
