#pragma once
#include "framework/base/cmlinkedlist.h"
#include "framework/base/fstring.h"
#include "framework/base/urect.h"
#include "framework/gui/draw/ucolor.h"

#include <cstdint>

class CmContainer;
class GSelection;
class GTree;
class GTreeEntry;
class GTreeInformer;
class UBitmap;
class UBrush;
class UColumnList;
class UDrawPort;
class UFont;
class UScheme;
class UWindow;

// What the tree model asks of a viewer attached to an informer; the viewers
// implement it. A viewer without it is only told of changes.
class ITreeViewer
{
public:
    virtual ~ITreeViewer() = default;
    // Created on first use; may be null.
    virtual GSelection* getSelection() = 0;
    // The informer a tree viewer shows its tree through; null for other viewers.
    virtual GTreeInformer* getTreeInformer() const = 0;
    // The entry and everything below it are about to leave the tree: the
    // viewer keeps no pointer to any of them (focus, selection, edits).
    virtual void releaseEntry(GTreeEntry* entry) { (void)entry; }
};

// Stands between a tree and the model objects of its entries: names, icons
// and folders, children on demand, edits in the model, drag-and-drop and
// rename rules, order, the viewers showing the tree and their drawing look.
// The base answers every question neutrally and knows a GModel by its name
// and icon. Holds one reference to its tree; the viewer list holds none.
// Main thread only: the entry font is one static font.
class GTreeInformer : public CmObject
{
    CM_DECLARE_CLASS_UNREGISTERED(GTreeInformer, CmObject)
public:
    enum : uint32_t {
        kNoRename = 0x1,
        kNoMove = 0x2,
        kNoCellEdit = 0x4,
        kCopyPaste = 0x8,
        kMultiFolderSelection = 0x10,
    };
    static constexpr int32_t kLookColorCount = 9;

    GTreeInformer();
    GTreeInformer(GTree* tree, uint32_t flags);
    GTreeInformer(const GTreeInformer& other);
    ~GTreeInformer() override;

    // False: none.
    virtual bool getObjectName(CmObject* object, FString& name);
    virtual bool renameObject(CmObject* object, const char* newName);
    // 1 icon found, 0 none (the viewer asks getEntryIcon, draws folder icons), -1 no icon at all.
    virtual int32_t getObjectIcon(CmObject* object, bool current, UBitmap*& icon);
    virtual bool getEntryIcon(GTreeEntry* entry, bool current, UBitmap*& icon);
    virtual bool drawCell(GTreeEntry* entry, UDrawPort& port, const FTypes::Rect& r, int32_t column, int32_t row);
    virtual bool describeColumns(CmObject* objectOrEntry, UColumnList& columns, bool forFolder);
    virtual bool canSelectInColumn(int32_t column);
    virtual bool editCell(GTreeEntry* entry, const FTypes::Rect& r, int32_t column, CmObject* viewer, int32_t kind);
    virtual bool commitCellEdit(GTreeEntry* entry, int32_t column, CmObject* value, const FTypes::Rect& r);
    virtual bool isFolder(CmObject* object, GTreeEntry* parent);
    virtual bool accept(GTreeEntry* entry);
    virtual bool getChildObjects(CmObject* object, CmContainer& list, int32_t& resultFlags);
    virtual bool getChildEntries(GTreeEntry* entry, CmContainer& list, int32_t& resultFlags);
    // -1 no answer; 0 or more the number known without loading.
    virtual int32_t hasChildren(CmObject* object, bool foldersOnly);
    virtual bool insertObjects(CmContainer& objects, GTreeEntry* parent);
    virtual bool removeObjects(CmContainer& objects, CmObject* parentObject);
    virtual bool moveObjects(CmContainer& objects, CmObject* from, CmObject* to);
    // 0 the viewer deletes them, 1 done here, other values cancel.
    virtual int32_t deleteEntries(CmContainer& entries);
    virtual bool dropEntries(CmContainer& entries, GTreeEntry* target);
    virtual bool convertObjects(CmContainer& objects, CmContainer& out);
    virtual bool canDropObject(CmObject* objectOrEntry, CmObject* target);
    virtual bool canDragObject(CmObject* object, bool nested);
    virtual bool canRename(CmObject* object);
    virtual int32_t getNameColumn();
    virtual bool clickExpander(GTreeEntry* entry);
    virtual int32_t compareEntries(GTreeEntry* a, GTreeEntry* b);
    virtual void saveSelection(GSelection* selection, CmContainer& list);
    virtual int32_t getFocusKey(GTreeEntry* entry);
    virtual GTreeEntry* findFocus(GTreeEntry* folder, int32_t key);
    virtual void restoreSelection(GTreeEntry* folder, GSelection* selection, CmContainer& list);
    virtual void mouseOverEntry(GTreeEntry* entry, int32_t row, int32_t column);
    virtual CmObject* getSelectionObject(CmObject* object);
    virtual GTree* getTree() const { return tree; }
    virtual void selectionChanged(CmObject* viewer);

    uint32_t getInformerFlags() const { return informerFlags; }
    void setInformerFlags(uint32_t bits, bool on) { informerFlags = on ? (informerFlags | bits) : (informerFlags & ~bits); }
    GTreeEntry* getDropTarget() const { return dropTarget; }
    void setDropTarget(GTreeEntry* entry) { dropTarget = entry; }

    // Viewers append themselves when they take the informer and leave when they let go.
    void addViewer(CmObject* viewer);
    void removeViewer(CmObject* viewer);
    CmObject* getViewer(int32_t index) const { return viewers.at(index); }
    int32_t countViewers() const { return viewers.getCount(); }
    // Before an entry leaves the tree: the drop target and every viewer let
    // go of it and of what lies below it, so nothing reads it once freed.
    void releaseEntry(GTreeEntry* entry);

    // The entry, or the first entry carrying the very object; the window
    // redrawn, or null.
    UWindow* updateEntry(CmObject* entryOrObject, bool redraw, bool reload);
    bool collectSelection(CmContainer& list, bool objectsOnly, CmObject* viewer);
    CmObject* findAncestorObject(GTreeEntry* entry, const char* className);
    CmObject* findAncestorObjectFor(CmObject* object, const char* className);

    void resetLook();
    const UColor& getLookColor(int32_t index) const { return look[index]; }
    void setLookColor(int32_t index, const UColor& color) { look[index] = color; }
    void setBackgroundBrush(const UBrush& brush);
    void setBackgroundBrush(int32_t paletteIndex);
    const UBrush& getBackgroundBrush() const;
    void setFont(const UFont& font);
    // Valid until the next call: one font shared by all informers.
    const UFont& getEntryFont() const;
    void setDefaultIcons(UBitmap* icon, UBitmap* currentIcon);
    // The icon dictionary's folder bitmap, when there is one, becomes the
    // default icon, closed and open; it is asked for when first drawn.
    void useFolderIconAsDefault();
    UBitmap* getDefaultIcon() const;
    UBitmap* getCurrentIcon() const;
    UScheme* getScheme() const { return scheme; }

    // Set while a viewer draws a selected row; the entry font then takes look colour 8.
    static bool drawingSelection;

protected:
    GTree* tree = nullptr;
    GTreeEntry* dropTarget = nullptr;
    uint32_t informerFlags = 0;
    CmLinkedList viewers;
    UColor look[kLookColorCount];
    UBitmap* defaultIcon = nullptr;
    UBitmap* currentIcon = nullptr;
    bool folderIconDefault = false;
    UBrush* background = nullptr;
    UFont* font = nullptr;
    UScheme* scheme = nullptr;
};

// Asks its delegates in turn; the list owns them.
class GTreeObjectsInformer : public GTreeInformer
{
    CM_DECLARE_CLASS_UNREGISTERED(GTreeObjectsInformer, GTreeInformer)
public:
    GTreeObjectsInformer();
    GTreeObjectsInformer(GTree* tree, uint32_t flags);
    GTreeObjectsInformer(const GTreeObjectsInformer& other);
    ~GTreeObjectsInformer() override;

    // Takes over the caller's reference.
    virtual bool addDelegate(GTreeInformer* delegate);
    int32_t countDelegates() const { return delegates.getCount(); }

    bool getObjectName(CmObject* object, FString& name) override;
    bool renameObject(CmObject* object, const char* newName) override;
    int32_t getObjectIcon(CmObject* object, bool current, UBitmap*& icon) override;
    bool getEntryIcon(GTreeEntry* entry, bool current, UBitmap*& icon) override;
    bool drawCell(GTreeEntry* entry, UDrawPort& port, const FTypes::Rect& r, int32_t column, int32_t row) override;
    bool describeColumns(CmObject* objectOrEntry, UColumnList& columns, bool forFolder) override;
    bool editCell(GTreeEntry* entry, const FTypes::Rect& r, int32_t column, CmObject* viewer, int32_t kind) override;
    bool commitCellEdit(GTreeEntry* entry, int32_t column, CmObject* value, const FTypes::Rect& r) override;
    bool isFolder(CmObject* object, GTreeEntry* parent) override;
    bool accept(GTreeEntry* entry) override;
    bool getChildObjects(CmObject* object, CmContainer& list, int32_t& resultFlags) override;
    int32_t hasChildren(CmObject* object, bool foldersOnly) override;
    bool canRename(CmObject* object) override;

private:
    // Asks each delegate in list order until one answers true.
    template <class F>
    bool askDelegates(F ask)
    {
        CmLinkedListIterator it(delegates);
        while (!it.isDone())
            if (ask(*static_cast<GTreeInformer*>(it.next())))
                return true;
        return false;
    }

    CmLinkedList delegates;
};
