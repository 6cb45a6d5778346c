#pragma once
#include "framework/base/cmilinkedlist.h"
#include "framework/base/cmlinkedlist.h"
#include "framework/base/fstring.h"

#include <cstdint>

class CmContainer;
class GTree;
class GTreeInformer;

// One row of a tree: a name or a data object it stands for, an ID, flag bits
// and the sort key its children follow. The parent's children list holds one
// reference to it; its own children list (created on the first child) holds
// theirs. The parent link is never counted; the root's parent is the tree.
// Main thread only.
class GTreeEntry : public CmIDLink
{
    CM_DECLARE_CLASS(GTreeEntry, CmIDLink)
public:
    enum : uint16_t {
        kOwnsObject = 0x0001,
        kSorted = 0x0002,
        kChecked = 0x0004,
        kCurrent = 0x0008,
        kExpanded = 0x0010,
        kEditable = 0x0020,
        kAcceptsDrops = 0x0040,
        kLoaded = 0x0100,
        kFolder = 0x0200,
        kDependent = 0x0400,
        kStoreChildren = 0x0800,
        kResorted = 0x1000,
        kReloading = 0x2000,
        kDefaultFlags = 0x0260,
    };

    GTreeEntry();
    // No parent: the tree is the parent (a root).
    GTreeEntry(GTree* tree, const char* name, CmObject* parent, CmObject* object);
    // Shares the children list (one more reference to it).
    GTreeEntry(const GTreeEntry& other);
    ~GTreeEntry() override;

    int32_t getID() const { return id; }
    void setID(int32_t value) { id = value; }
    CmObject* getObject() const { return object; }
    CmObject* getParent() const { return parent; }
    GTreeEntry* getParentEntry() const;
    uint16_t getFlags() const { return flags; }
    bool hasFlag(uint16_t bits) const { return (flags & bits) != 0; }
    void setFlags(uint16_t bits, bool on);
    int16_t getSortKey() const { return sortKey; }
    // column + 1 ascending, -(column + 1) descending, 0 none.
    void setSortKey(int16_t key) { sortKey = key; }
    int32_t getSortColumn() const { return sortKey ? (sortKey < 0 ? -sortKey : sortKey) - 1 : -1; }
    int16_t getRowCache() const { return rowCache; }
    void setRowCache(int16_t rows) { rowCache = rows; }
    CmIDLinkedList* getChildren() const { return children; }

    // The own name; none (null) when the entry stands for an object.
    const char* getOwnName() const { return object ? nullptr : name.text(); }
    // Refused when the entry stands for an object.
    bool setName(const char* text);

    GTreeEntry* childAt(int32_t index) const;
    GTreeEntry* firstChild() const;
    GTreeEntry* lastChild() const;
    GTreeEntry* nextSibling() const { return static_cast<GTreeEntry*>(getNext()); }
    GTreeEntry* previousSibling() const { return static_cast<GTreeEntry*>(getPrevious()); }
    bool isLastChild() const { return getNext() == nullptr; }
    bool hasChildren() const { return children && children->getCount() > 0; }
    bool isFolder() const { return hasChildren() || (flags & kFolder); }
    int32_t countChildren(bool recursive) const;
    int32_t countFolders(bool recursive) const;
    int32_t countObjects(bool recursive) const;
    bool containsObject(const CmObject* o, bool recursive) const;
    bool isAncestorOf(const GTreeEntry* entry, bool recursive) const;
    GTreeEntry* findChild(const CmObject* o) const;
    // The ancestors that are entries: 0 for the root.
    int32_t getDepth() const;
    GTree* getTree() const;
    // Forgets the visible-row count here and on every ancestor entry.
    void invalidateCounts();

    // Sorted place among the children (see GTree::compareEntries).
    void insertSorted(GTree* tree, GTreeEntry* child);
    void resortChild(GTree* tree, GTreeEntry* child);
    void sortChildren(GTree* tree);
    void reverseChildren();
    // Takes the very child out (the list releases it); false when it is not
    // one of the children. The child's parent link is cleared.
    bool removeChild(GTreeEntry* child);
    // Releases the children and forgets that they were loaded.
    void unloadChildren();
    // Appends or inserts by the children list's rules, creating the list;
    // the list takes over the caller's reference.
    bool placeChild(GTreeEntry* child, int32_t index, GTree* tree);

    bool isEqual(const CmObject* other) const override;
    void update(CmObject* sender, int32_t message) override;
    bool load(FArchive& archive) override;
    bool store(FArchive& archive) const override;
    bool storeAttributes(FAttributes& list) const override;
    bool loadAttributes(FAttributes& list) override;

private:
    friend class GTree;

    void releaseChildren();
    void setObjectLink(CmObject* o, bool holdReference, bool depend);
    bool adoptLoaded(GTreeEntry* child);
    void adjustLoadedFlags(bool binary);

    int32_t id = 0;
    CmObject* object = nullptr;
    CmIDLinkedList* children = nullptr;
    CmObject* parent = nullptr;
    FString name;
    int16_t rowCache = -1;
    uint16_t flags = kDefaultFlags;
    int16_t sortKey = 0;
    // Whether this entry holds a reference to its object: by flag 0x0001, or
    // always for an object read from an archive (nobody else holds it).
    bool holdsObject = false;
    // Set while the entry reads itself: an archive that names the entry again
    // from inside must not make it its own descendant.
    bool reading = false;
};

// Picks entries for GTree::collectEntries.
class GTreeFilter
{
public:
    virtual ~GTreeFilter() = default;
    virtual bool matches(GTreeEntry* entry) = 0;
};

// A depth-first (pre-order) walk with filter flags. Holds no references: the
// tree must not change while it walks. Main thread only.
class GTreeIterator
{
public:
    enum : uint32_t {
        kAll = 0x01,
        kFoldersOnly = 0x02,
        kObjectsOnly = 0x04,
        kDescend = 0x08,
        kExpandedOnly = 0x10,
        kAccepted = 0x20,
    };

    // From the root itself.
    GTreeIterator(GTree* tree, uint32_t flags);
    // Over the start entry's descendants, from its first child.
    GTreeIterator(GTree* tree, GTreeEntry* start, uint32_t flags);
    GTreeIterator(const GTreeIterator&) = delete;
    GTreeIterator& operator=(const GTreeIterator&) = delete;

    bool isDone() const { return entry == nullptr; }
    GTreeEntry* current() const { return entry; }
    // The current entry, then a step; null at the end.
    GTreeEntry* next();
    GTreeEntry* previous();
    void first();
    void last();
    // Ancestors on the way: 0 for the first level of the walk.
    int32_t getDepth() const { return stack.getCount(); }

private:
    bool rejects(GTreeEntry* e) const;
    bool descendsInto(GTreeEntry* e) const;
    GTreeEntry* stepForward(GTreeEntry* e);
    GTreeEntry* stepBack(GTreeEntry* e);

    GTreeEntry* entry = nullptr;
    GTree* tree;
    uint32_t flags;
    CmStack stack;
    GTreeEntry* start;
    bool fromChildren;
};

// A tree model of entries over data objects. Structural operations change the
// tree at once and tell nobody; the tree commands and the informer do that.
// Without a root (read from an archive that stored none) every operation
// answers its empty result. Main thread only.
class GTree : public CmObject
{
    CM_DECLARE_CLASS(GTree, CmObject)
public:
    enum : uint32_t {
        kTakesObjects = 0x01,
        kRetainsObjects = 0x02,
        kSortsEntries = 0x04,
        kDependents = 0x08,
        kStoresLoaded = 0x10,
        kModified = 0x100,
    };

    GTree();
    GTree(const char* name, CmObject* object, uint32_t flags);
    GTree(const GTree& other);
    ~GTree() override;

    GTreeEntry* getRoot() const { return root; }
    uint32_t getFlags() const { return flags; }
    void setFlags(uint32_t f) { flags = f; }
    bool isModified() const { return flags & kModified; }
    int32_t getLastID() const { return lastID; }
    GTreeInformer* getInformer() const { return informer; }
    // Not counted.
    void setInformer(GTreeInformer* i) { informer = i; }

    void setRootObject(CmObject* object);
    // Takes the other tree's root, last ID and flags; the other is left without a root.
    void takeOver(GTree& other);
    void clearRoot();
    virtual bool hasChildren(GTreeEntry* entry, bool foldersOnly);

    // The new entry (owned by the tree), or null.
    GTreeEntry* addEntry(GTreeEntry* parent, const char* name, CmObject* object, int32_t index = -1);
    GTreeEntry* addEntry(GTreeEntry* parent, const char* name, int32_t index = -1)
    {
        return addEntry(parent, name, nullptr, index);
    }
    GTreeEntry* addEntry(GTreeEntry* parent, CmObject* object, int32_t index = -1)
    {
        return addEntry(parent, nullptr, object, index);
    }
    // The parent's list takes over the caller's reference, also on failure.
    bool insertEntry(GTreeEntry* parent, GTreeEntry* entry, int32_t index = -1);
    bool addObjects(GTreeEntry* parent, CmContainer& objects);
    bool removeEntry(GTreeEntry* entry);
    bool removeEntries(CmContainer& entries);
    bool moveEntry(GTreeEntry* entry, GTreeEntry* target);
    bool moveEntries(CmContainer& entries, GTreeEntry* target);

    // Before entries leave: the informer's viewers let go of the entry (or
    // of every child of the parent that the release frees) and of what lies below.
    void releaseFromViewers(GTreeEntry* entry);
    void releaseChildrenFromViewers(GTreeEntry* parent);

    bool loadChildren(GTreeEntry* entry);
    bool reloadEntry(GTreeEntry* entry);
    void loadAll();
    void unloadAll();
    bool expandEntry(GTreeEntry* entry, bool expand);
    void expandAll(bool expand);
    void markEntry(GTreeEntry* entry, bool on);

    int32_t compareEntries(GTreeEntry* a, GTreeEntry* b);
    void sortAll();
    void invalidateAllCounts();

    bool canDragEntry(GTreeEntry* entry, bool nested);
    bool canMoveEntry(GTreeEntry* entry, GTreeEntry* target);
    bool canDropObject(GTreeEntry* target, CmObject* object);

    GTreeEntry* findEntryByObject(const CmObject* object);
    GTreeEntry* findEntryEqual(const CmObject* object);
    GTreeEntry* findParentOfEqual(const CmObject* object);
    GTreeEntry* findEntryByID(int32_t id);
    bool containsObjectEqual(const CmObject* object);
    bool collectEntries(GTreeFilter& filter, CmContainer& list);
    bool removeEntryEqual(const CmObject* object);
    bool removeEntryByObject(const CmObject* object);
    int32_t countEntries(uint32_t walkFlags = 9);
    GTreeEntry* entryAt(int32_t index, uint32_t walkFlags = 9);
    CmObject* objectAt(int32_t index, uint32_t walkFlags = 9);
    int32_t indexOfEntry(const GTreeEntry* entry, uint32_t walkFlags = 9);
    int32_t indexOfObject(const CmObject* object, uint32_t walkFlags = 9);
    // False: none (an object without informer or without a name).
    bool getEntryName(const GTreeEntry* entry, FString& name);
    bool getPath(const GTreeEntry* entry, FString& text, char separator, const GTreeEntry* stopAt = nullptr);
    GTreeEntry* findEntryByPath(const char* path, char separator, GTreeEntry* start = nullptr, bool noLoad = false);
    bool collectSelection(CmContainer& list);

    bool load(FArchive& archive) override;
    bool store(FArchive& archive) const override;
    bool storeAttributes(FAttributes& list) const override;
    bool loadAttributes(FAttributes& list) override;

private:
    void replaceRoot(GTreeEntry* entry);
    void recomputeLastID();
    void markModified() { flags |= kModified; }
    bool takeOutAll(GTreeEntry* parent, CmContainer& entries);

    mutable uint32_t flags = 0;
    int32_t lastID = 0;
    GTreeEntry* root = nullptr;
    GTreeInformer* informer = nullptr;
};

// A tree created and archived under its own class name.
class GContainerTree : public GTree
{
    CM_DECLARE_CLASS(GContainerTree, GTree)
public:
    GContainerTree() = default;
    GContainerTree(const char* name, CmObject* object, uint32_t flags)
        : GTree(name, object, flags)
    {
    }
    GContainerTree(const GContainerTree& other) = default;
};

// Makes the trees that FFileArchive::getTree hands out; installed when the
// editor layer loads.
void installArchiveTreeFactory();
