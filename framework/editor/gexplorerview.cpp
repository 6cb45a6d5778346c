#include "framework/editor/gexplorerview.h"

#include "framework/editor/gfoldertitleview.h"
#include "framework/editor/gfolderview.h"
#include "framework/editor/gtreeviewer.h"
#include "framework/gui/lists/ucolumnlist.h"
#include "framework/gui/views/useparatorview.h"

void GExplorerView::splitWidths(int32_t width, int32_t treeWidth, int32_t& left, int32_t& right)
{
    left = treeWidth > 0 ? treeWidth : width / 2;
    right = treeWidth > 0 ? width - treeWidth : width / 2;
}

GExplorerView::GExplorerView(const FTypes::Rect& frame, GTreeInformer* informer, const char* title,
                             bool withTitleView, int32_t treeWidth, int32_t barSize)
    : UView(frame, title)
{
    const int32_t w = getWidth(), h = getHeight();
    int32_t left = 0, right = 0;
    splitWidths(w, treeWidth, left, right);
    const bool titled = title != nullptr;

    const uint32_t treeStyle = 0x1 | (titled ? GTreeViewerBase::kHeader : 0u);
    treeView = new GTreeView(FTypes::Rect(0, 0, left, h), informer, treeStyle, 0x13, barSize);
    if (titled) {
        auto* list = new UColumnList(3);
        if (UColumn* column = list->addColumn(50, title, -1, 0))
            column->flags &= ~uint32_t(UColumn::kMovable);
        treeView->setColumns(list);
        list->decRef();
    }
    addView(treeView);

    const uint64_t folderStyle = (withTitleView ? 0x13u : 0x11u) | (titled ? uint64_t(UScrollView::kHeader) : 0u);
    const FTypes::Rect folderFrame = withTitleView ? FTypes::Rect(0, 20, right, h) : FTypes::Rect(0, 0, right, h);
    folderView = new GFolderView(folderFrame, treeView, folderStyle, barSize);
    folderView->setAttachment(0xf00);

    if (withTitleView) {
        titleView = new GFolderTitleView(FTypes::Rect(0, 0, right, 20), folderView->getFolderViewer());
        titleView->setAttachment(0x700);
    }

    auto* pane = new UView(FTypes::Rect(left, 0, w, h));
    pane->addView(folderView);
    if (titleView)
        pane->addView(titleView);
    addView(pane);

    separator = new USeparatorView(treeView, pane, USeparatorView::kThin);
    addView(separator);
}
