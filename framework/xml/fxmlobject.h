#pragma once
#include "framework/base/cmobject.h"
#include "framework/core/ftypesstring.h"

#include <cstdint>
#include <initializer_list>
#include <unordered_map>
#include <vector>

class FAttributes;

// An object inside an archived attribute tree, named by a 64-bit id that is
// unique within one archive only. Equal when the ids are equal.
class FXmlObject : public CmObject
{
public:
    explicit FXmlObject(uint64_t id = 0);
    FXmlObject(const FXmlObject& other);
    ~FXmlObject() override;

    uint64_t getId() const { return id; }
    CmObject* getTarget() const { return target; }

    // The object this record stands for, created on first demand; no reference
    // added for the caller; null when it cannot be made.
    virtual CmObject* getObject() = 0;
    // The stored attributes while the object has not been created.
    virtual FAttributes* getAttributes() = 0;

    bool isEqual(const CmObject* other) const override;
    int32_t compare(const CmObject* other) const override;
    uint32_t hash(uint32_t size) const override;

    CM_DECLARE_CLASS_ABSTRACT(FXmlObject, CmObject)

protected:
    void setTarget(CmObject* object);

    uint64_t id;
    CmObject* target = nullptr; // counted
};

// An object written in full: class name, id and the object's attributes.
class FXmlInstance : public FXmlObject
{
public:
    FXmlInstance();
    // Takes over the reference to attributes.
    FXmlInstance(uint64_t id, const char* className, FAttributes* attributes);
    FXmlInstance(const FXmlInstance& other);
    ~FXmlInstance() override;

    // Creation is tried once: the attributes are dropped afterwards, whether the
    // class registry made the object and it accepted them or not.
    CmObject* getObject() override;
    FAttributes* getAttributes() override { return attributes; }
    const char* getObjectClassName() const { return className.text(); }

    CM_DECLARE_CLASS(FXmlInstance, FXmlObject)

    friend class FXmlIdMap;
    FAttributes* attributes = nullptr; // counted
    FTypes::String className;
    bool creating = false; // getObject is making the object
};

// An object defined elsewhere in the same archive; its target is the instance
// of the same id once resolved.
class FXmlReference : public FXmlObject
{
public:
    explicit FXmlReference(uint64_t id = 0)
        : FXmlObject(id)
    {
    }
    FXmlReference(const FXmlReference& other) = default;

    CmObject* getObject() override;
    FAttributes* getAttributes() override;
    void resolve(FXmlInstance* instance) { setTarget(instance); }

    CM_DECLARE_CLASS(FXmlReference, FXmlObject)
};

// The writer's table of one archive: every object and record met gets the
// next number 1, 2, 3 ..., keyed by identity; never an address. It holds a
// reference on each object and record it keeps, so that an object stored for
// the occasion and gone before the archive ends cannot leave its place, and
// its number, to an object made later.
class FObjectIdTable
{
public:
    FObjectIdTable() = default;
    FObjectIdTable(const FObjectIdTable&) = delete;
    FObjectIdTable& operator=(const FObjectIdTable&) = delete;
    ~FObjectIdTable();

    // The number of an object already entered, 0 when it was not.
    uint64_t find(const CmObject* object) const;
    // Enters the object under the next number and answers it.
    uint64_t enter(const CmObject* object);
    // A number for a reference that was never resolved: the same foreign id
    // always gives the same number, which no definition in this archive has.
    uint64_t numberForUnresolved(uint64_t foreignId);

    // Remembers the records the sharing pass made, so that an object met twice
    // gets one instance.
    void setRecord(const CmObject* object, CmObject* record);
    CmObject* findRecord(const CmObject* object) const;

private:
    std::unordered_map<const CmObject*, uint64_t> numbers;
    std::unordered_map<uint64_t, uint64_t> unresolved;
    std::unordered_map<const CmObject*, CmObject*> records;
    uint64_t last = 0;
};

// The reader's table of one archive: instances by id, and the references to
// resolve when the whole archive has been read.
class FXmlIdMap
{
public:
    FXmlIdMap() = default;
    FXmlIdMap(const FXmlIdMap&) = delete;
    FXmlIdMap& operator=(const FXmlIdMap&) = delete;
    ~FXmlIdMap();

    // Holds a reference; a later instance of the same id is ignored.
    void addInstance(FXmlInstance* instance);
    FXmlInstance* findInstance(uint64_t id) const;
    // Holds a reference until resolve.
    void addPending(FXmlReference* reference);
    // False when some reference names an id that no instance has; those stay
    // without target.
    bool resolve();
    // Definitions that no member of the roots reaches, directly or through
    // references, can never be used; they let go of their attributes, so
    // records that name each other there are freed with the map.
    void dropUnreachable(std::initializer_list<FAttributes*> roots);

private:
    std::unordered_map<uint64_t, FXmlInstance*> instances;
    std::vector<FXmlReference*> pending;
};

// Lets go of a tree read from an archive (one reference, the caller's). A
// document can make its records name each other; rings of records below the
// tree that nothing else holds are cut, so they go with it.
void releaseArchiveRecords(FAttributes* tree);

// The name written into archives for an object's class: its registry storage
// name, else its class name.
const char* archiveClassName(const CmObject* object);

// What a member or item stands for when written: a resolved reference is its
// target, an instance already made into an object is that object. Null when a
// made instance has no object.
CmObject* archiveWrittenForm(CmObject* object);
