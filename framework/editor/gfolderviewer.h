#pragma once
#include "framework/editor/gtreeviewer.h"

#include <cstdint>

// The contents of one folder as a flat list with optional columns: it follows
// a tree viewer and always shows the children of that viewer's current
// folder. Rows start at y = 0; a cell cursor moves between the columns of
// the focus row. Holds one reference to the tree viewer and is its
// dependent. Main thread.
class GFolderViewer : public GTreeViewerBase
{
    CM_DECLARE_IDENTITY(GFolderViewer, GTreeViewerBase)
public:
    GFolderViewer();
    GFolderViewer(const FTypes::Rect& frame, GTreeViewer* treeViewer);
    GFolderViewer(const GFolderViewer& other);
    ~GFolderViewer() override;
    GFolderViewer* clone() const override { return new GFolderViewer(*this); }

    GTreeViewer* getTreeViewer() const { return treeViewer; }
    GTreeEntry* getFolder() const { return treeViewer ? treeViewer->getCurrentFolder() : nullptr; }

    void update(CmObject* sender, int32_t message) override;
    int32_t receiveMessage(FMessage* message) override;
    bool draw(const FTypes::Rect& update) override;
    bool onMouseDown(const FTypes::Point& p) override;
    bool onKeyDown(const UKeyCode& key) override;
    bool onParentResized(const FTypes::Rect& r) override;
    bool getSelectionBounds(GSelection* selection, FTypes::Rect& out) override;

    void releaseEntry(GTreeEntry* entry) override;
    GTreeEntry* getDropTarget() override;
    void editFocus() override;
    bool focusParent() override;
    void redrawEntry(UDrawPort& port, GTreeEntry* entry, bool erase, bool plain) override;
    bool computeContentSize(FTypes::Rect& out) override;
    GTreeIterator* createRowIterator() override;
    bool getEntryRect(const GTreePosition& position, FTypes::Rect& out) override;
    int32_t getRowTop(int32_t row) override { return row * kRowHeight; }
    int32_t getRowAt(int32_t y) override { return y / kRowHeight; }
    void arrowKey(bool left) override;
    void redrawRow(const GTreePosition& position, bool erase, bool quiet) override;
    void selectEntry(const GTreePosition& position, const FTypes::Rect& rect, bool exclusive) override;
    void deselectEntry(const GTreePosition& position, const FTypes::Rect& rect) override;

    void drawRow(UDrawPort& port, GTreeEntry* entry, int32_t y, int32_t right, bool quiet);
    void openFolder(GTreeEntry* entry);
    // 0 previous cell, 1 next cell, 2 up, 3 down, 4 and 5 pages (no movement).
    void moveCellCursor(int32_t direction);

private:
    void followTreeViewer();
    int32_t columnCount() const;

    GTreeViewer* treeViewer = nullptr;
    GTreeEntry* shownFolder = nullptr;
};
