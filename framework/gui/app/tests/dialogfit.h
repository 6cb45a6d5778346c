#pragma once
// The layout check of dialogs: every shown view lies inside the bounds of
// its parent, so nothing is cut off by an edge (the buttons of a dialog
// least of all). Shared by the tests of every layer that opens dialogs.
#include "framework/gui/views/uview.h"

#include <string>
#include <vector>

// "Class name: l t r b in parent w x h" for each shown view that pokes out of
// its parent, from the view down; empty when everything fits. What a scroll
// view's clip view holds may be larger: it scrolls.
inline void dialogViewsOutside(const UView* view, const std::string& path, std::vector<std::string>& out)
{
    const auto* children = view->getSubviews();
    if (!children)
        return;
    const int32_t width = view->getWidth();
    const int32_t height = view->getHeight();
    for (const UView* child : *children) {
        if (!child->isVisible())
            continue;
        const URect& f = child->getFrame();
        std::string name = path + "/" + child->getClassName();
        if (child->getName() && *child->getName())
            name += "(" + std::string(child->getName()) + ")";
        if (!f.isEmpty() && (f.left < 0 || f.top < 0 || f.right > width || f.bottom > height))
            out.push_back(name + ": " + std::to_string(f.left) + " " + std::to_string(f.top) + " "
                          + std::to_string(f.right) + " " + std::to_string(f.bottom) + " in " + std::to_string(width)
                          + " x " + std::to_string(height));
        if (!child->isKindOf("UScrollClient"))
            dialogViewsOutside(child, name, out);
    }
}

inline std::vector<std::string> dialogViewsOutside(const UView* dialog)
{
    std::vector<std::string> out;
    dialogViewsOutside(dialog, dialog->getClassName(), out);
    return out;
}
