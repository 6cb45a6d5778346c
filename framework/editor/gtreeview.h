#pragma once
#include "framework/editor/gtreeviewer.h"
#include "framework/editor/gtreeviewerbase.h"
#include "framework/gui/views/uscrollview.h"

#include <cstdint>

class UColumn;

// The scroll view that hosts a tree or folder viewer, with an optional column
// header over it that shares the viewer's column list.
class GTreeViewBase : public UScrollView
{
    CM_DECLARE_IDENTITY(GTreeViewBase, UScrollView)
public:
    GTreeViewBase() = default;
    GTreeViewBase(const FTypes::Rect& frame, uint64_t scrollStyle, int32_t barSize);
    // Not a plain scroll view's copy: the viewer and its header belong together.
    GTreeViewBase* clone() const override { return nullptr; }

    bool onParentResized(const FTypes::Rect& oldBounds) override;

    void setup(bool header);
    bool setColumns(UColumnList* list);
    GTreeEntry* getCurrentFolder() const;
    GTreeViewerBase* getViewer() const { return cmCast<GTreeViewerBase>(getClientView()); }
};

class GTreeView : public GTreeViewBase
{
    CM_DECLARE_IDENTITY(GTreeView, GTreeViewBase)
public:
    GTreeView() = default;
    GTreeView(const FTypes::Rect& frame, GTreeInformer* informer, uint32_t style, uint64_t scrollStyle,
              int32_t barSize);

    GTreeViewer* getTreeViewer() const { return cmCast<GTreeViewer>(getClientView()); }
};
