/*
 * Adds parameters as items to the menu passed as context, and returns each group's new sub-menu as
 * the context for its contents, so the menu nests as the groups do.
 */
#include "sampler/editor/controllers/vsparammenubuilder.h"

#include "framework/gui/lists/umenu.h"

void VsParamMenuBuilder::addParam(VSTXmlNodes::Param* param, int32_t id, VSTXmlNodes::ValueType* type, void* context)
{
    (void)type;
    if (auto* menu = static_cast<UMenu*>(context))
        menu->addItem(param ? param->getName() : "", id);
}

void* VsParamMenuBuilder::addGroup(VSTXmlNodes::Group* group, VSTXmlNodes::Template* templ, void* context)
{
    (void)templ;
    auto* parent = static_cast<UMenu*>(context);
    auto* sub = new UMenu(group ? group->getName() : "");
    if (parent)
        parent->appendMenuItem(sub);
    return sub;
}
