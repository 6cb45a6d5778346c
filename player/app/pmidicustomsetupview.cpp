/*
 * Restacks the option menus found among the subviews once the base constructor has run, giving
 * each the next name and tooltip pair in subview order. Other subviews are skipped and use up no
 * pair.
 */
#include "player/app/pmidicustomsetupview.h"

#include "framework/gui/lists/uoptionmenu.h"
#include "framework/gui/views/uscheme.h"
#include "player/app/pmidisetupview.h"

PMidiCustomSetupView::PMidiCustomSetupView(PDevice* d,
                                           const std::vector<std::pair<const char*, const char*>>& texts,
                                           int32_t, int32_t)
    : PMidiSetupView(d)
{
    UScheme* scheme = getScheme();
    int32_t m3 = scheme ? scheme->getMetric(3) : 20;
    FTypes::Rect frame(0, 0, 300, m3);
    size_t next = 0;
    const std::vector<UView*>* views = getSubviews();
    if (!views)
        return;
    for (UView* v : *views) {
        if (!cmCast<UOptionMenu>(v))
            continue;
        v->setFrame(frame, true);
        if (next < texts.size()) {
            v->setName(texts[next].first);
            v->setTooltip(texts[next].second);
            next++;
        }
        // Leaves a gap of 3: at height 20 the menus start at 0, 23 and 46. Menus beyond the last
        // text are still placed.
        int32_t h = frame.getHeight() + 3;
        frame.top += h;
        frame.bottom += h;
    }
}
