#pragma once
#include "framework/editor/gfolderviewer.h"
#include "framework/editor/gtreeviewer.h"

#include <cstdint>

// The scroll view that hosts a folder viewer.
class GFolderView : public GTreeViewBase
{
    CM_DECLARE_IDENTITY(GFolderView, GTreeViewBase)
public:
    GFolderView() = default;
    GFolderView(const FTypes::Rect& frame, GTreeViewer* treeViewer, uint64_t style, int32_t barSize);
    GFolderView(const FTypes::Rect& frame, GTreeView* treeView, uint64_t style, int32_t barSize);

    GFolderViewer* getFolderViewer() const { return cmCast<GFolderViewer>(getClientView()); }
};
