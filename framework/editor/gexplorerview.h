#pragma once
#include "framework/gui/views/uview.h"

#include <cstdint>

class GFolderTitleView;
class GFolderView;
class GTreeInformer;
class GTreeView;
class USeparatorView;

// A folder tree on the left and the chosen folder's contents on the right,
// optionally under a title naming the folder, with a movable divider between
// them. A plain container: the parts follow each other's change notices. The
// links are subviews, owned by the view tree.
class GExplorerView : public UView
{
    CM_DECLARE_IDENTITY(GExplorerView, UView)
public:
    GExplorerView() = default;
    // Tree width 0 or less: half the width; bar size -1: the scheme's.
    GExplorerView(const FTypes::Rect& frame, GTreeInformer* informer, const char* title, bool withTitleView,
                  int32_t treeWidth, int32_t barSize);
    GExplorerView(const GExplorerView& other) = default;
    GExplorerView* clone() const override { return new GExplorerView(*this); }

    // The widths of the two sides before the divider takes its room.
    static void splitWidths(int32_t width, int32_t treeWidth, int32_t& left, int32_t& right);

    GTreeView* getTreeView() const { return treeView; }
    GFolderView* getFolderView() const { return folderView; }
    GFolderTitleView* getTitleView() const { return titleView; }
    USeparatorView* getSeparator() const { return separator; }

private:
    GTreeView* treeView = nullptr;
    GFolderView* folderView = nullptr;
    GFolderTitleView* titleView = nullptr;
    USeparatorView* separator = nullptr;
};
