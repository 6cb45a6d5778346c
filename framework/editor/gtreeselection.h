#pragma once
#include "framework/base/cmlinkedlist.h"
#include "framework/editor/gmodel.h"

#include <cstdint>

class GTreeSelection;

// Hands out the objects the selected entries stand for (or what the viewer's
// informer maps them to); an entry without an object is handed out itself.
class GTreeSelectionIterator : public CmIterator
{
public:
    explicit GTreeSelectionIterator(const GTreeSelection& selection);
    ~GTreeSelectionIterator() override;
    GTreeSelectionIterator(const GTreeSelectionIterator&) = delete;
    GTreeSelectionIterator& operator=(const GTreeSelectionIterator&) = delete;

    bool isDone() const override { return entries->isDone(); }
    CmObject* next() override;
    CmObject* previous() override;
    CmObject* current() const override;
    void first() override { entries->first(); }
    void last() override { entries->last(); }
    CmObject* currentEntry() const { return entries->current(); }

private:
    const GTreeSelection& selection;
    CmIterator* entries;
};

// The selected rows of a tree viewer, in the order they were selected. The
// tree owns the entries; the selection holds no references.
class GTreeSelection : public GSelection
{
    CM_DECLARE_CLASS_UNREGISTERED(GTreeSelection, GSelection)
public:
    explicit GTreeSelection(CmObject* viewer = nullptr);
    GTreeSelection(const GTreeSelection& other);

    // With notices on, an entry already selected is refused.
    bool add(CmObject* entry) override;
    bool remove(CmObject* entry) override;
    bool removeCurrent(CmIterator& iterator) override;
    void removeAll() override;
    // The entry itself, or an entry's data object.
    bool contains(const CmObject* object) const override;
    CmIterator* newIterator() const override;
    // The entries themselves.
    CmIterator* newObjectIterator() const override { return entries.newIterator(); }
    int32_t getKind() const override { return 1; }

    const CmLinkedList& getEntries() const { return entries; }

private:
    CmLinkedList entries;
};
