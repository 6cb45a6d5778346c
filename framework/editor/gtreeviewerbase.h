#pragma once
#include "framework/base/urect.h"
#include "framework/editor/gtreeinformer.h"
#include "framework/editor/gviewer.h"
#include "framework/gui/lists/ukeyselector.h"

#include <cstdint>

class GAction;
class GTree;
class GTreeEntry;
class GTreeInformer;
class GTreeIterator;
class UColumnList;
class UDIBitmap;
class UDrawDevice;
class UDrawPort;
class UKeySelector;
class UScrollView;

// A row of a tree viewer: the row (-1 none yet), its depth and its entry.
struct GTreePosition
{
    int32_t row = -1;
    int32_t depth = 0;
    GTreeEntry* entry = nullptr;
};

// The common base of the outline tree viewer and the folder list: the
// informer and its tree, the style word, the column list, the focus entry,
// the in-place edit state, the margins and type-ahead. It draws one entry,
// keeps the selection in step with the tree, answers keys, Edit commands and
// drops, and leaves the geometry of rows to its subclasses (16-pixel rows).
// Main thread.
class GTreeViewerBase : public GViewer, public IKeySelector, public ITreeViewer
{
    CM_DECLARE_IDENTITY(GTreeViewerBase, GViewer)
public:
    enum : uint32_t {
        kShowLeaves = 0x1,
        kHideRoot = 0x2,
        kHeader = 0x4,
        kAlwaysExpanded = 0x8,
        kMultiSelect = 0x10,
        kNoIcons = 0x20,
        kColumnLines = 0x40,
        kRowLines = 0x80,
        kRightOfLastColumn = 0x100,
        kRubberSelect = 0x200,
        kReturnFires = 0x400,
        kTypeAhead = 0x800,
        kNoTracking = 0x1000,
        kWholeRowClicks = 0x2000,
        kTransparent = 0x4000,
        kTellMouseOver = 0x8000,
        kDropOnRowOnly = 0x10000,
        kMovingCellEditor = 0x40000,
    };
    static constexpr int32_t kRowHeight = 16;
    static constexpr int32_t kIndent = 20;
    static constexpr int32_t kIconWidth = 20;
    static constexpr int32_t kRenameMarker = -1000;

    GTreeViewerBase();
    GTreeViewerBase(const FTypes::Rect& frame, GTreeInformer* informer, bool forFolder);
    GTreeViewerBase(const GTreeViewerBase& other);
    ~GTreeViewerBase() override;

    // ITreeViewer.
    GSelection* getSelection() override { return GViewer::getSelection(); }
    GTreeInformer* getTreeInformer() const override { return informer; }
    void releaseEntry(GTreeEntry* entry) override;

    void update(CmObject* sender, int32_t message) override;
    int32_t receiveMessage(FMessage* message) override;
    bool redrawRect(const FTypes::Rect& r) override;
    bool onMouseUp(const FTypes::Point&) override { return true; }
    bool onMouseMove(const FTypes::Point& p) override;
    bool onMouseEnter(const FTypes::Point& p) override;
    bool onMouseLeave(const FTypes::Point& p) override;
    bool onKeyDown(const UKeyCode& key) override;
    void onFocus() override;
    void onBlur() override;
    bool onDragLeave(const FTypes::Point& p, CmObject* drag) override;
    // 0 not taken, else the drop's result (1 moved, 2 copied).
    int32_t onDrop(const FTypes::Point& p, CmObject* drag) override;
    // Carries the drop out; the result code goes into the drag pack.
    bool dropPack(const FTypes::Point& p, CmObject* drag) override;
    bool onAttach(UView* parent) override;
    GSelection* createSelection() override;
    bool getSelectionBounds(GSelection* selection, FTypes::Rect& out) override;
    bool acceptsDrag(const UPoint& where, UDragPack* pack) override;

    virtual void setFocusEntry(GTreeEntry* entry, bool collapseOld, bool reveal);
    virtual GTreeEntry* getDropTarget() = 0;
    virtual void redrawEntryAt(GTreeEntry* entry, int32_t row, bool erase, bool quiet);
    virtual void editFocus() = 0;
    virtual bool focusParent() = 0;
    virtual void redrawEntry(UDrawPort& port, GTreeEntry* entry, bool erase, bool plain);
    virtual void selectAll(bool all);
    virtual bool computeContentSize(FTypes::Rect& out) = 0;
    // The caller deletes it; null without rows to walk.
    virtual GTreeIterator* createRowIterator() { return nullptr; }
    virtual bool getEntryRect(const GTreePosition& position, FTypes::Rect& out) = 0;
    // The rows createRowIterator walks.
    virtual int32_t getRowCount();
    virtual int32_t getRowTop(int32_t row) = 0;
    virtual int32_t getRowAt(int32_t y) = 0;
    virtual void selectAndReveal(const GTreePosition& position, bool scroll);
    virtual void arrowKey(bool /*left*/) {}
    virtual void redrawRow(const GTreePosition& position, bool erase, bool quiet) = 0;
    virtual void selectEntry(const GTreePosition& position, const FTypes::Rect& rect, bool exclusive) = 0;
    virtual void deselectEntry(const GTreePosition& position, const FTypes::Rect& rect) = 0;

    // IKeySelector: the rows from the focus on.
    const char* first(int32_t& index, void*& context) override;
    const char* next(int32_t& index, void*& context) override;
    void select(int32_t index, void*& context) override;

    // Geometry.
    int32_t getIndentX(int32_t depth) const { return leftMargin + depth * kIndent; }
    int32_t getNameColumnOffset() const;
    static void getExpanderRect(const FTypes::Point& p, FTypes::Rect& out);
    void setMargins(int32_t left, int32_t top)
    {
        leftMargin = left;
        topMargin = top;
    }
    int32_t getLeftMargin() const { return leftMargin; }
    int32_t getTopMargin() const { return topMargin; }

    bool resolvePosition(GTreePosition& position);
    // An entry's change notice (0x100 redraw, 0x200 rows changed) reaches its row only.
    void redrawChangedEntry(GTreeEntry* entry, int32_t message);
    bool getPositionRect(GTreePosition& position, FTypes::Rect& out);
    int32_t getRowOfEntry(GTreeEntry* entry);
    bool entryAtPoint(const FTypes::Point& p, GTreeEntry** entry, int32_t* row);
    bool positionAt(const FTypes::Point& p, GTreePosition& out);
    static bool hitTest(UScrollView* scrollView, const FTypes::Point& p, GTreeEntry** entry, int32_t* row);

    bool setColumns(UColumnList* list);
    UColumnList* getColumns() const { return columns; }
    GTree* getTree() const;
    GTreeInformer* getInformer() const { return informer; }
    GTreeEntry* getFocusEntry() const { return focus; }
    uint32_t getStyle() const { return style; }
    void setStyleBits(uint32_t bits, bool on) { style = on ? (style | bits) : (style & ~bits); }
    UView* getEditControl() const { return editControl; }
    GTreeEntry* getEditEntry() const { return editEntry; }
    int32_t getEditColumn() const { return editColumn; }
    UKeySelector* getKeySelector() const { return keySelector; }

    bool isEditingAllowed() const;
    bool isMovingAllowed() const;
    void setEditingAllowed(bool state);
    void setMovingAllowed(bool state);
    void expandAll(bool expand);
    bool setRowSelected(int32_t row, bool selected);
    void scrollToRow(int32_t row);
    bool scrollToColumn(int32_t columnPosition);
    static void notifyEntrySelected(GTreeViewerBase* viewer, GTreeEntry* entry);
    void setTypeAhead(bool on);
    void fireAction(int32_t tag);

    // Drawing.
    int32_t drawEntry(UDrawDevice& port, const FTypes::Rect& rect, GTreeEntry* entry, bool plain, bool frameFocus);
    bool drawIcon(UDrawDevice& port, const FTypes::Point& p, GTreeEntry* entry);
    void drawFolderIcon(UDrawDevice& port, const FTypes::Point& p, bool open);
    int32_t getIconWidth(GTreeEntry* entry);
    void drawColumnLines(UDrawPort& port, const FTypes::Rect& r);
    void drawRowLines(UDrawPort& port, const FTypes::Rect& r);

    // Edits.
    int32_t deleteSelection(GAction* action, bool checkOnly);
    void createFolder(GTreeEntry* parent);
    void setEditControl(UView* control);
    bool setEditControlWithRect(UView* control, const FTypes::Rect& r, int32_t marker);
    bool beginRename(GTreeEntry* entry, const FTypes::Rect& entryRect);
    // Hands the entry's cell of the column (the column's span of the row
    // rectangle when there are columns) to the informer's editor; true when
    // it edits it.
    bool editCell(GTreeEntry* entry, const FTypes::Rect& row, int32_t column, int32_t flags);
    bool renameEntry(GTreeEntry* entry);
    void clearDropTarget(UDragPack* pack);

    // A click on a visible child view (an edit control) goes to that view;
    // true when one took it.
    bool clickSubview(const FTypes::Point& p);
    // The wait cursor while a folder loads.
    static void showWaitCursor(bool on);
    // Selection following the mouse; true when the mouse ended on another row.
    bool trackSelection(const FTypes::Point& p);
    // Follows the held mouse until it moves 4 pixels (true) or is released.
    bool detectDrag();
    void startDrag();
    bool updateContentSize(bool recompute, bool withRows);
    void showEntry(GTreeEntry* entry, bool withChildren);
    void selectEntries(CmContainer& entries, bool reveal);
    bool scrollRowIntoView(int32_t row);

    // Set to end a running selection-tracking loop.
    static bool gStopSelectionTracking;

protected:
    // The key handling with a plain key (arrow keys hand on Up and Down).
    bool handleKey(const UKeyCode& key);
    bool selectRowFromKeys(int32_t row);
    int32_t interpretEdit(FMessage* message, bool checkOnly);
    void commitRename(UView* valueOwner);
    // The dragged objects (the pack's, or the own selection's) into the list.
    void collectDragged(UDragPack* pack, CmContainer& objects);
    bool tryDropTarget(GTreeEntry* entry, CmContainer& objects);
    void redrawRowPlain(GTreeEntry* entry);
    void fillBackground(UDrawPort& port, const FTypes::Rect& r);
    void drawDragImage(UDIBitmap& image, GSelection* s, const FTypes::Rect& bounds);

    GTreeInformer* informer = nullptr;
    uint32_t style = 0;
    UColumnList* columns = nullptr;
    GTreeEntry* focus = nullptr;
    UView* editControl = nullptr;
    GTreeEntry* editEntry = nullptr;
    int32_t editColumn = 0;
    int32_t editRow = -1;
    URect commitRect;
    bool hasCommitRect = false;
    int32_t renameMarker = -1;
    UKeySelector* keySelector = nullptr;
    int32_t leftMargin = 6;
    int32_t topMargin = 6;
};
