#pragma once
#include "framework/base/cmcontainer.h"
#include "framework/base/cmdlinkedlist.h"
#include "framework/base/fstring.h"

#include <cstdint>

class UBitmap;

// A named model object: what viewers show and tree informers name and draw.
class GModel : public CmObject
{
    CM_DECLARE_CLASS(GModel, CmObject)
public:
    explicit GModel(const char* name = nullptr);
    GModel(const GModel& other) = default;

    virtual void reservedAction() {}
    // A model that tracks unsaved changes answers with them.
    virtual bool isModified() const { return false; }
    virtual void clearModified() {}
    virtual bool reservedQuery() { return false; }
    virtual void setName(const char* text) { name.assign(text ? text : ""); }
    virtual const FString& getName() const { return name; }
    virtual UBitmap* getIcon() { return nullptr; }

    bool load(FArchive& archive) override;
    bool store(FArchive& archive) const override;
    bool storeAttributes(FAttributes& list) const override;
    bool loadAttributes(FAttributes& list) override;

private:
    FString name;
};

// The selected objects of a viewer. Never holds references to them; tells
// its viewer (not counted) of changes through the viewer's update. Main thread.
class GSelection : public CmContainer
{
    CM_DECLARE_CLASS_ABSTRACT(GSelection, CmContainer)
public:
    enum : uint32_t { kNotify = 0x1 };

    explicit GSelection(CmObject* viewer = nullptr);
    GSelection(const GSelection& other);
    ~GSelection() override;

    bool removeAt(int32_t) override { return false; }
    void onChanged(int32_t message) override;

    virtual CmIterator* newObjectIterator() const { return newIterator(); }
    // The kind of selection as a bit tools compare with theirs; 1 a set of objects.
    virtual int32_t getKind() const = 0;
    // Switching on sends one change notice at once.
    virtual void enableNotify(bool on);
    virtual void willBeReplaced() {}
    virtual void reservedHook() {}

    CmObject* getViewer() const { return viewer; }
    void setViewer(CmObject* v) { viewer = v; }
    bool isNotifying() const { return selectionFlags & kNotify; }

protected:
    CmObject* viewer = nullptr;
    uint32_t selectionFlags = kNotify;
};

// A selection as a plain list, in selection order; identity decides.
class GSelectionList : public GSelection
{
    CM_DECLARE_CLASS(GSelectionList, GSelection)
public:
    explicit GSelectionList(CmObject* viewer = nullptr);
    GSelectionList(const GSelectionList& other);

    bool add(CmObject* object) override;
    bool remove(CmObject* object) override;
    bool removeCurrent(CmIterator& iterator) override;
    void removeAll() override;
    bool contains(const CmObject* object) const override;
    CmIterator* newIterator() const override;
    int32_t getKind() const override { return 1; }

private:
    CmDLinkedList list;
};
