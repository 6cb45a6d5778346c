// The "texteditor" node's view and the nodes the text edit controller makes.
#include "framework/core/fcontroller.h"
#include "framework/gui/app/utexteditcontroller.h"
#include "framework/gui/description/fdescriptionnodes.h"
#include "framework/gui/description/fviewnode.h"
#include "framework/gui/lists/utexteditor.h"
#include "framework/gui/values/uvalue.h"
#include "framework/gui/views/ucontrolclasses.h"

namespace {

// The node's value (by its name), rectangle and style, then its background
// colour and font.
UView* textEditorClass(FViewNode* node, IController* controller)
{
    auto* editorNode = static_cast<FTextEditorNode*>(node);
    CmObject* found = controller && node->getName()[0] ? controller->findValue(node->getName()) : nullptr;
    UValue* value = found && found->isKindOf("UValue") ? static_cast<UValue*>(found) : nullptr;
    auto* view = new UTextEditorView(node->getRect(), value, editorNode->style);
    if (editorNode->background)
        view->setBackgroundColor(*editorNode->background);
    UFont font;
    if (FFontNode::findFontFor(node, font))
        view->setFont(font);
    if (node->attachment)
        view->setAttachment(int16_t(node->attachment));
    return view;
}

const char* textEditNodeName(FViewNode* node)
{
    return node ? node->getName() : nullptr;
}

URect textEditNodeRect(FViewNode* node)
{
    return node ? node->getRect() : URect();
}

// Among the classes of the layers below, so that a class the builder's own
// list names first takes precedence.
[[maybe_unused]] const bool textEditorClassRegistered =
    (UControlClasses::add("UTextEditorView", &textEditorClass),
     UTextEditController::setNodeAccess(&textEditNodeName, &textEditNodeRect), true);

} // namespace
