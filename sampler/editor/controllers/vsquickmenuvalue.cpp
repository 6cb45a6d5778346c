/*
 * Refreshes the effect names in a quick control's assignment menu when it is about to show, and
 * finds a choice by tag through all sub-menus.
 */
#include "sampler/editor/controllers/vsquickmenuvalue.h"

#include "framework/gui/lists/umenu.h"
#include "sampler/editor/controllers/vsquickcontrolseditor.h"

namespace {

// Searches depth first in menu order, so the earliest match wins if a tag occurs twice. Null means
// that no leaf carries the tag.
UMenuItem* firstLeafTagged(const UMenu* menu, int32_t tag)
{
    for (int32_t i = 0; i < menu->countItems(); ++i) {
        UMenuItem* item = menu->getItem(i);
        if (const UMenu* sub = item->getSubMenu()) {
            if (UMenuItem* found = firstLeafTagged(sub, tag))
                return found;
        } else if (item->getTag() == tag && !item->isSeparator()) {
            return item;
        }
    }
    return nullptr;
}

} // namespace

void VsQuickMenuValue::prepareMenu()
{
    auto* page = dynamic_cast<VsQuickControlsEditor*>(getTarget());
    const int32_t tag = getTag();
    if (page && tag >= VsQuickControlsEditor::kTagSelect
        && tag < VsQuickControlsEditor::kTagSelect + VsQuickControlsEditor::kControls)
        page->retitleEffectItems(menu);
}

UMenuItem* VsQuickMenuValue::findTaggedItem(int32_t tag) const
{
    return menu ? firstLeafTagged(menu, tag) : nullptr;
}
