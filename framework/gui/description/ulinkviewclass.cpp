// "a" nodes: a text link to the node's address ("href"), or to the text of
// the controller's value named by the node; a title "%url" shows the address.
#include "framework/core/fcontroller.h"
#include "framework/gui/app/ulinkview.h"
#include "framework/gui/description/fviewnode.h"
#include "framework/gui/description/uiwizard.h"
#include "framework/gui/values/uvalue.h"

#include <cstring>

namespace {

UView* linkViewClass(FViewNode* node, IController* controller)
{
    auto* link = static_cast<FLinkViewNode*>(node);
    FTypes::String address(link->link.text());
    const char* name = node->getName();
    CmObject* found = controller && name && *name ? controller->findValue(name) : nullptr;
    if (found && found->isKindOf("UValue"))
        static_cast<UValue*>(found)->getText(address);
    FTypes::String text(node->title.text());
    if (std::strcmp(text.text(), "%url") == 0)
        text = address;
    if (text.length() > 0)
        return ULinkView::createTextLink(node->getRect(), text.text(), address.text());
    return new ULinkView(node->getRect(), address.text());
}

[[maybe_unused]] const bool linkViewClassRegistered = (UIWizard::registerControlClass("ULinkView", &linkViewClass), true);

} // namespace
