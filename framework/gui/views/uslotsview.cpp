/*
 * Builds a column of slot views from a source and keeps it in step as slots fill or empty. The
 * constructor makes the first set, and a message or a direct call later hands one changed slot to
 * updateSlot(), which grows or trims the end of the column and then fits the parent to it. A
 * subview's index is taken as its slot number, so views are added and removed at the end.
 */
#include "framework/gui/views/uslotsview.h"

#include "framework/core/fmessage.h"

#include <algorithm>

USlotsView::USlotsView(const FTypes::Rect& r, int32_t g, ISlotSource* s)
    : URowColumn(r, kVertical)
    , group(g)
    , source(s)
{
    if (!source)
        return;
    int32_t n = source->getSlotCount(group);
    if (n <= 0)
        return;
    // The last used slot, or -1 when all are empty; then slot 0 alone is shown as the free one.
    int32_t k = -1;
    for (int32_t i = n - 1; i >= 0 && k < 0; i--)
        if (!source->isSlotEmpty(i, group))
            k = i;
    if (k >= 0 && k + 1 < n)
        if (UView* extra = source->createSlotView(k + 1, group))
            addView(extra);
    // Going down and inserting at the front leaves ascending order before the free slot: with k =
    // 2, view 3 is added first, then 2, 1, 0.
    for (int32_t i = std::max(k, 0); i >= 0; i--)
        if (UView* v = source->createSlotView(i, group))
            insertViewAt(v, 0);
}

bool USlotsView::updateSlot(int32_t slot)
{
    if (!source)
        return false;
    int32_t n = source->getSlotCount(group);
    if (slot < 0 || slot >= n)
        return false;
    int32_t a = getSubviewCount();
    if (source->isSlotEmpty(slot, group)) {
        // Stops when one of the last two slots is used. With views 0 to 3 and only slot 0 used, 3
        // and 2 go and 1 stays free.
        while (getSubviewCount() > 1) {
            int32_t last = getSubviewCount() - 1;
            if (!source->isSlotEmpty(last, group) || !source->isSlotEmpty(last - 1, group))
                break;
            UView* v = getLastSubview();
            removeView(v);
            v->release();
        }
    } else if (slot >= a - 1) {
        // Fills the gap up to the slot: with two views and slot 5, views 2 to 5 are added, then 6
        // if it exists.
        for (int32_t i = a; i <= slot; i++)
            if (UView* v = source->createSlotView(i, group))
                addView(v);
        if (slot < n - 1)
            if (UView* v = source->createSlotView(slot + 1, group))
                addView(v);
    }
    if (UView* p = getParent()) {
        FTypes::Rect f = p->getFrame();
        FTypes::Rect fitted(f.getTopLeft(), frame.getWidth(), frame.getHeight());
        if (fitted != f) {
            if (UView* grand = p->getParent())
                grand->setSubviewFrame(p, fitted, true);
            else
                p->setFrame(fitted, true);
        }
    }
    return true;
}

int32_t USlotsView::receiveMessage(FMessage* message)
{
    if (message && message->isName("Update Slot"))
        return updateSlot(int32_t(message->getInt("Index"))) ? 1 : 0;
    return URowColumn::receiveMessage(message);
}
