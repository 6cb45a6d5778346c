/*
 * Joins a scroll view to the viewer it shows and, on request, to a column header. The header is
 * built on the viewer's own column list, and a replacement list is handed to both. The viewer must
 * be installed as content before setup() runs, because setup() finds it through getViewer().
 */
#include "framework/editor/gtreeview.h"

#include "framework/editor/gtree.h"
#include "framework/editor/gtreeinformer.h"
#include "framework/editor/gtreeselection.h"
#include "framework/editor/gtreeviewer.h"
#include "framework/gui/app/ucontroller.h"
#include "framework/gui/draw/ukeycode.h"
#include "framework/gui/draw/uphysicaldrawdevice.h"
#include "framework/gui/lists/ucolumnlist.h"
#include "framework/gui/views/udrawport.h"
#include "framework/gui/views/uinputstate.h"
#include "framework/gui/views/uscheme.h"
#include "framework/gui/views/uwindow.h"
#include "framework/gui/views/uwindowservices.h"
#include "platform/theme/theme.h"

#include <algorithm>
#include <cstring>
#include <vector>

GTreeViewBase::GTreeViewBase(const FTypes::Rect& frame, uint64_t scrollStyle, int32_t barSize)
    : UScrollView(frame, scrollStyle | 0x80, nullptr, barSize)
{
}

void GTreeViewBase::setup(bool header)
{
    resetBounds();
    if (!header)
        return;
    GTreeViewerBase* viewer = getViewer();
    if (!viewer)
        return;
    UColumnList* list = viewer->getColumns();
    // A viewer without columns gets a fresh list; decRef() then drops the creating reference, so
    // the list lives on through the viewer's.
    if (!list) {
        list = new UColumnList(3);
        viewer->setColumns(list);
        list->decRef();
    }
    // Without a scheme, or with a metric of zero or less, the header falls back to a height of 16.
    int32_t height = getScheme() ? getScheme()->getMetric(15) : 16;
    if (height <= 0)
        height = 16;
    setHeaderView(new UColumnView(FTypes::Rect(0, 0, getWidth(), height), list, viewer));
}

bool GTreeViewBase::setColumns(UColumnList* list)
{
    if (auto* header = cmCast<UColumnView>(getHeaderView()))
        header->setColumnList(list);
    GTreeViewerBase* viewer = getViewer();
    return viewer && viewer->setColumns(list);
}

GTreeEntry* GTreeViewBase::getCurrentFolder() const
{
    auto* viewer = cmCast<GTreeViewer>(getClientView());
    return viewer ? viewer->getCurrentFolder() : nullptr;
}

bool GTreeViewBase::onParentResized(const FTypes::Rect& oldBounds)
{
    // The base class goes first, so getHeight() below is the new height and the last argument
    // tells whether it changed.
    const bool answer = UScrollView::onParentResized(oldBounds);
    if (isAttached())
        if (GTreeViewerBase* viewer = getViewer())
            viewer->updateContentSize(false, oldBounds.getHeight() != getHeight());
    return answer;
}

// The header and transparency bits are repeated in the scroll style: pixels of transparent content
// include what lies behind, so scrolling cannot just copy them.
GTreeView::GTreeView(const FTypes::Rect& frame, GTreeInformer* informer, uint32_t style, uint64_t scrollStyle,
                     int32_t barSize)
    : GTreeViewBase(frame,
                    scrollStyle | ((style & GTreeViewerBase::kHeader) ? uint64_t(UScrollView::kHeader) : 0u)
                        | ((style & GTreeViewerBase::kTransparent) ? uint64_t(UScrollView::kNoBitCopy) : 0u),
                    barSize)
{
    auto* viewer = new GTreeViewer(FTypes::Rect(0, 0, frame.getWidth(), frame.getHeight()), informer, style);
    setContentView(viewer);
    setup(style & GTreeViewerBase::kHeader);
}
