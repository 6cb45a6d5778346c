// Control classes that skins name with "control" nodes and that the
// description itself provides.
#include "framework/core/fcontroller.h"
#include "framework/gui/description/fviewnode.h"
#include "framework/gui/description/fviewnodekinds.h"
#include "framework/gui/description/uiwizard.h"
#include "framework/gui/lists/ucombobox.h"
#include "framework/gui/values/uvalue.h"

namespace {

UValue* controlClassValue(IController* controller, const char* name)
{
    CmObject* found = controller && name && *name ? controller->findValue(name) : nullptr;
    return found && found->isKindOf("UValue") ? static_cast<UValue*>(found) : nullptr;
}

// "combobox": an edit field over the node's value with the menu of the value
// named by "menu"; text-display and edit style words, "just".
UView* controlClassComboBox(FViewNode* node, IController* controller)
{
    auto* control = static_cast<FControlNode*>(node);
    int32_t style = parseTextStyle(control->getAttributeText("style"), true);
    auto* box = new UComboBox(node->getRect(), style, controlClassValue(controller, node->getName()),
                              controlClassValue(controller, control->getAttributeText("menu")), node->title.text());
    return box;
}

[[maybe_unused]] const bool controlClassesRegistered =
    (UIWizard::registerControlClass("combobox", &controlClassComboBox), true);

} // namespace
