#include "sampler/editor/controllers/vsquickmenuvalue.h"

#include "sampler/editor/controllers/vsquickcontrolseditor.h"

void VsQuickMenuValue::prepareMenu()
{
    auto* page = dynamic_cast<VsQuickControlsEditor*>(getTarget());
    const int32_t tag = getTag();
    if (page && tag >= VsQuickControlsEditor::kTagSelect
        && tag < VsQuickControlsEditor::kTagSelect + VsQuickControlsEditor::kControls)
        page->retitleEffectItems(menu);
}
