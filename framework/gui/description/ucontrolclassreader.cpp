// The custom control classes of the layers below the builder read their skin
// nodes, and the views that build content on demand build their templates,
// through these.
#include "framework/gui/description/fviewnode.h"
#include "framework/gui/description/uiwizard.h"
#include "framework/gui/views/ucontrolclasses.h"

namespace {

class UIControlNodeReader : public IControlNodeReader
{
public:
    const char* getAttribute(FViewNode* node, const char* name) override
    {
        if (!node || !node->isKindOf(FControlNode::kType))
            return nullptr;
        UIAttributes* list = static_cast<FControlNode*>(node)->attributes;
        return list ? list->findAttribute(name) : nullptr;
    }
    URect getRect(FViewNode* node) override { return node ? node->getRect() : URect(); }
    const char* getName(FViewNode* node) override { return node ? node->getName() : nullptr; }
    bool parseColor(const char* text, UColor& out) override { return UISyntax::parseColor(text, out); }
};

UIControlNodeReader gUIControlNodeReader;

// The parent only asks; the content is a view of its own that it adds.
UView* buildViewTemplate(const char* templateName, IController* controller, UView*)
{
    return UIWizard::getBuilding()->createView(templateName, controller, nullptr);
}

[[maybe_unused]] const bool controlClassSeamsInstalled
    = (IControlNodeReader::set(&gUIControlNodeReader), UViewTemplates::setBuilder(&buildViewTemplate), true);

} // namespace
