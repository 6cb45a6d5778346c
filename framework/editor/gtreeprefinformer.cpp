/*
 * Shows and toggles a check mark in column 1 of a tree. The kChecked flag on the entries is the
 * only state: editCell changes it and asks the viewer to redraw, and drawCell reads it back.
 */
#include "framework/editor/gtreeprefinformer.h"

#include "framework/editor/gtree.h"
#include "framework/gui/app/ucontroller.h"
#include "framework/gui/views/uscheme.h"
#include "framework/gui/views/uview.h"

// Column 1 is claimed even when the entry is unchecked or null, so the result says who handles the
// cell, not whether a mark was drawn.
bool GTreePrefInformer::drawCell(GTreeEntry* entry, UDrawPort& port, const FTypes::Rect& r, int32_t column, int32_t)
{
    if (column != 1)
        return false;
    if (entry && entry->hasFlag(GTreeEntry::kChecked)) {
        UScheme* scheme = UScheme::getApplicationScheme();
        if (!scheme)
            scheme = UScheme::getCurrent();
        // Centres a mark 8 high in the row: for top 100 and bottom 120 it runs from 106 to 114.
        int32_t top = r.top + (r.bottom - r.top - 8) / 2;
        if (scheme)
            scheme->drawCheckMark(port, FTypes::Rect(r.left, top, r.left + 30, top + 8), scheme->getColor(10));
    }
    return true;
}

bool GTreePrefInformer::editCell(GTreeEntry* entry, const FTypes::Rect&, int32_t column, CmObject* viewer, int32_t)
{
    if (column != 1 || !entry)
        return false;
    // The new state is worked out once and given to all entries concerned, so folders with mixed
    // marks end up alike instead of each being flipped.
    bool on = !entry->hasFlag(GTreeEntry::kChecked);
    entry->setFlags(GTreeEntry::kChecked, on);
    GTree* t = getTree();
    bool everywhere = gController && gController->getKeyModifiers() != 0;
    if (t) {
        GTreeIterator it(t, everywhere ? t->getRoot() : entry, 9);
        while (GTreeEntry* e = it.next())
            if (e->hasFlag(GTreeEntry::kFolder))
                e->setFlags(GTreeEntry::kChecked, on);
        // The root takes the state without the folder test applied in the loop.
        if (everywhere && t->getRoot())
            t->getRoot()->setFlags(GTreeEntry::kChecked, on);
    }
    if (auto* view = cmCast<UView>(viewer))
        view->redraw();
    return true;
}
