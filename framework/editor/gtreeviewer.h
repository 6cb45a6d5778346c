#pragma once
#include "framework/editor/gtreeviewerbase.h"
#include "framework/gui/views/uscrollview.h"

#include <cstdint>

class UColumn;

// The outline view of a tree: one 16-pixel row per visible entry, indented
// 20 pixels per level, with disclosure triangles, icons, names and the
// informer's further columns. It keeps the focus entry and the current folder
// (the focus when it is a folder, else its parent), which a folder viewer
// follows through the viewer's change notice. Main thread.
class GTreeViewer : public GTreeViewerBase
{
    CM_DECLARE_IDENTITY(GTreeViewer, GTreeViewerBase)
public:
    GTreeViewer();
    GTreeViewer(const FTypes::Rect& frame, GTreeInformer* informer, uint32_t style);
    GTreeViewer(const GTreeViewer& other) = default;
    GTreeViewer* clone() const override { return new GTreeViewer(*this); }

    // Constructor bits from style words ("hideLeaves", "hideRoot", ...), added to the given bits.
    static uint32_t parseStyleWords(const char* text, uint32_t bits = 0);

    void update(CmObject* sender, int32_t message) override;
    bool draw(const FTypes::Rect& update) override;
    bool onMouseDown(const FTypes::Point& p) override;

    void setFocusEntry(GTreeEntry* entry, bool collapseOld, bool reveal) override;
    void releaseEntry(GTreeEntry* entry) override;
    GTreeEntry* getDropTarget() override;
    void editFocus() override;
    bool focusParent() override;
    void selectAll(bool all) override;
    bool computeContentSize(FTypes::Rect& out) override;
    GTreeIterator* createRowIterator() override;
    bool getEntryRect(const GTreePosition& position, FTypes::Rect& out) override;
    int32_t getRowTop(int32_t row) override { return row * kRowHeight + topMargin; }
    int32_t getRowAt(int32_t y) override { return (y - topMargin) / kRowHeight; }
    void arrowKey(bool left) override;
    void redrawRow(const GTreePosition& position, bool erase, bool quiet) override;
    void selectEntry(const GTreePosition& position, const FTypes::Rect& rect, bool exclusive) override;
    void deselectEntry(const GTreePosition& position, const FTypes::Rect& rect) override;
    virtual void toggleFocusExpansion();

    bool clickExpander(const FTypes::Point& p, const GTreePosition& position);
    bool clickExpanderAt(const FTypes::Point& p);
    static bool clickExpanderInScrollView(UScrollView* scrollView, const FTypes::Point& p);
    void openFolder(GTreeEntry* entry, bool force);

    int32_t countLineRows(GTreeEntry* entry, bool limitToLastChild);
    void drawRows(UDrawPort& port, const FTypes::Rect& columnRect, const FTypes::Rect& update, UColumn* column);
    void drawDisclosure(UDrawPort& port, const FTypes::Point& p, bool expanded);

    GTreeEntry* getCurrentFolder() const { return currentFolder; }

private:
    bool leavesHidden() const { return !(style & kShowLeaves); }
    uint32_t walkFlags() const { return leavesHidden() ? 0x3A : 0x39; }
    void setCurrentFolder(GTreeEntry* entry);
    void collapseAncestorsOf(GTreeEntry* entry);

    GTreeEntry* currentFolder = nullptr;
};

// The scroll views over the viewer, for the callers of this header.
#include "framework/editor/gtreeview.h"
