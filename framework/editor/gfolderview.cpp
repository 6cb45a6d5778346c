#include "framework/editor/gfolderview.h"

GFolderView::GFolderView(const FTypes::Rect& frame, GTreeViewer* treeViewer, uint64_t style, int32_t barSize)
    : GTreeViewBase(frame, style, barSize)
{
    setContentView(new GFolderViewer(FTypes::Rect(0, 0, frame.getWidth(), frame.getHeight()), treeViewer));
    setup(style & UScrollView::kHeader);
}

GFolderView::GFolderView(const FTypes::Rect& frame, GTreeView* treeView, uint64_t style, int32_t barSize)
    : GFolderView(frame, treeView ? treeView->getTreeViewer() : nullptr, style, barSize)
{
}
