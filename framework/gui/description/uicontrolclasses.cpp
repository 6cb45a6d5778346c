// Control classes that skins name with "control" nodes and that the
// description itself provides, and the classes of the view kinds whose views
// live in the layers below: each reads its own node kind, or the same words
// from the attributes of a "control" node that names it.
#include "framework/core/fcontroller.h"
#include "framework/gui/app/upathselectorview.h"
#include "framework/gui/controls/ualternateview.h"
#include "framework/gui/controls/uexpandview.h"
#include "framework/gui/controls/uhoverpad.h"
#include "framework/gui/description/fdescriptionnodes.h"
#include "framework/gui/description/fviewnode.h"
#include "framework/gui/description/ucustomview.h"
#include "framework/gui/description/ugraphicsview.h"
#include "framework/gui/description/fviewnodekinds.h"
#include "framework/gui/description/uidescription.h"
#include "framework/gui/description/uiwizard.h"
#include "framework/gui/lists/ucolumnlist.h"
#include "framework/gui/lists/ucombobox.h"
#include "framework/gui/lists/umatrixvalue.h"
#include "framework/gui/lists/umatrixview.h"
#include "framework/gui/lists/umultipane.h"
#include "framework/gui/values/uvalue.h"
#include "framework/gui/views/uextensibleview.h"
#include "framework/gui/views/utabview.h"

#include <memory>
#include <type_traits>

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

// The node as its own kind: itself, or for a "control" node a node of the
// kind that read the control's attributes. Null for another kind.
template <class Node>
const Node* controlClassKind(FViewNode* node, std::unique_ptr<Node>& scratch)
{
    if (!node)
        return nullptr;
    if (node->isKindOf(Node::kType))
        return static_cast<const Node*>(node);
    if (node->getType() != FControlNode::kType)
        return nullptr;
    scratch = std::make_unique<Node>();
    if (const UIAttributes* list = static_cast<FControlNode*>(node)->attributes)
        scratch->readAttributes(*list);
    return scratch.get();
}

// The value bound by the node's name, held for the time of the build.
class ControlClassBinding
{
public:
    ControlClassBinding(FViewNode* node, IController* controller)
        : wizard(UIWizard::getBuilding())
    {
        value = wizard->findNodeValue(node, controller, owned);
    }
    ~ControlClassBinding()
    {
        if (owned)
            owned->release();
    }
    ControlClassBinding(const ControlClassBinding&) = delete;
    ControlClassBinding& operator=(const ControlClassBinding&) = delete;

    UIWizard* wizard;
    UValue* value = nullptr;
    UValue* owned = nullptr;
};

// The class of a view kind: the node as that kind (controlClassKind) handed
// to its maker, with the value its name binds when the maker takes one. Null
// for a node of another kind.
template <class Node, UView* (*Make)(FViewNode*, IController*, const Node&, ControlClassBinding&)>
UView* controlClassOf(FViewNode* node, IController* controller)
{
    std::unique_ptr<Node> scratch;
    const Node* kind = controlClassKind(node, scratch);
    if (!kind)
        return nullptr;
    ControlClassBinding binding(node, controller);
    return Make(node, controller, *kind, binding);
}

template <class Node, UView* (*Make)(FViewNode*, IController*, const Node&)>
UView* controlClassOf(FViewNode* node, IController* controller)
{
    std::unique_ptr<Node> scratch;
    const Node* kind = controlClassKind(node, scratch);
    return kind ? Make(node, controller, *kind) : nullptr;
}

UView* controlClassAlternateView(
    FViewNode* node, IController*, const FAlternateViewNode& kind, ControlClassBinding& binding)
{
    return new UAlternateView(node->getRect(), binding.value, kind.style);
}

UView* controlClassHoverPad(FViewNode* node, IController*, const FHoverPadNode& kind, ControlClassBinding& binding)
{
    return new UHoverPad(node->getRect(), binding.value, kind.style);
}

// The content is built from "expandtemplate" with the building controller
// when the view first expands; "start-expand" expands it at once.
UView* controlClassExpandView(
    FViewNode* node, IController* controller, const FExpandViewNode& kind, ControlClassBinding& binding)
{
    FString title(binding.wizard->substitute(node->title.text()));
    auto* view = new UExpandView(node->getRect(), kind.style, title.text(), binding.value);
    view->setId(kind.id.text());
    if (!kind.expandTemplate.isEmpty())
        view->setTemplate(kind.expandTemplate.text(), controller);
    return view;
}

// "multipane": the value selects the shown pane.
template <class Pane>
UView* controlClassPanes(FViewNode* node, IController*, const FMultiPaneNode& kind, ControlClassBinding& binding)
{
    auto* view = new Pane(node->getRect(), kind.style);
    if (!node->title.isEmpty())
        view->setName(node->title.text());
    view->setValue(binding.value);
    if (kind.tabWidth > 0) {
        if constexpr (std::is_same_v<Pane, UTabView>)
            view->setFixedTabWidth(kind.tabWidth);
        else
            view->setTabWidth(kind.tabWidth);
    }
    return view;
}

// The base part is built from the "base" template with the sub-controller
// named by "data"; nothing without a value or that template.
UView* controlClassExtensibleView(
    FViewNode* node, IController* controller, const FExtensibleViewNode& kind, ControlClassBinding& binding)
{
    UIDescription* description = binding.wizard->peekDescription();
    FTemplateNode* base = description ? description->findTemplate(kind.base.text()) : nullptr;
    if (!binding.value || !base)
        return nullptr;
    IController* use = controller;
    if (!node->data.isEmpty() && controller)
        if (IController* sub = controller->getController(node->getData()))
            use = sub;
    UView* baseView = binding.wizard->buildView(base, use, nullptr);
    if (!baseView)
        return nullptr;
    return new UExtensibleView(node->getRect(), binding.value, kind.style, baseView, use, kind.extension.text());
}

// "pathselector": the path in the bound value's text, the title as the
// label and the translated "Browse..." on the button.
UView* controlClassPathSelector(
    FViewNode* node, IController*, const FPathSelectorNode& kind, ControlClassBinding& binding)
{
    FString title(binding.wizard->substitute(node->title.text()));
    return new UPathSelectorView(node->getRect(), kind.style, nullptr, title.isEmpty() ? nullptr : title.text(),
                                 UPathSelectorView::getBrowseText(), binding.value);
}

// "matrix": a table only over a matrix value. The first "columns" child
// gives the column list and, per "column", a column of the value's
// definition; the header keeps its setup under the "autosave" key.
UView* controlClassMatrix(FViewNode* node, IController*, const FMatrixViewNode& kind, ControlClassBinding& binding)
{
    auto* value = binding.value && binding.value->isKindOf("UMatrixValue") ? static_cast<UMatrixValue*>(binding.value)
                                                                          : nullptr;
    UPlugMatrixDef* definition = value ? value->getDefinition() : nullptr;
    if (!definition)
        return nullptr;
    const FColumnListNode* columnsNode = nullptr;
    for (FTagNode* child : node->children)
        if (child->getType() == FColumnListNode::kType) {
            columnsNode = static_cast<const FColumnListNode*>(child);
            break;
        }
    UColumnList* columns = nullptr;
    if (columnsNode) {
        columns = new UColumnList(columnsNode->style);
        UIDescription* description = binding.wizard->peekDescription();
        for (FTagNode* child : columnsNode->children) {
            if (child->getType() != FColumnNode::kType)
                continue;
            auto* column = static_cast<const FColumnNode*>(child);
            columns->addColumn(column->width, column->title.text(), column->minwidth, column->disable,
                               column->tip.text());
            UBitmap* bitmap = nullptr;
            if ((column->style & 0xFFFF) == UPlugColDef::kBitmap && description && !column->data.isEmpty())
                bitmap = description->getBitmap(column->data.text());
            definition->addColumn(column->getName(), column->style, column->just, bitmap);
        }
    }
    definition->addRef();
    auto* view = new UMatrixView(node->getRect(), uint64_t(int64_t(kind.style)), definition, columns, 16, 0);
    if (columnsNode && !columnsNode->autosave.isEmpty() && view->getHeader())
        view->getHeader()->restoreSetup(columnsNode->autosave.text());
    return view;
}

// "graphics": only with the description's script of that name.
UView* controlClassGraphics(FViewNode* node, IController*, const FGraphicsViewNode& kind)
{
    UIWizard* wizard = UIWizard::getBuilding();
    UIDescription* description = wizard->peekDescription();
    CmObject* script = description ? description->getScript(kind.script.text()) : nullptr;
    if (!script)
        return nullptr;
    FString title(wizard->substitute(node->title.text()));
    return new UGraphicsView(node->getRect(), title.text(), script);
}

// "customview": the settings the controller's sub-controller of the node's
// name stands for, else the description's of that name; none, no view.
UView* controlClassCustomView(FViewNode* node, IController* controller, const FCustomViewNode& kind)
{
    CmObject* settings = nullptr;
    if (IController* sub = controller ? controller->getController(node->getName()) : nullptr)
        if (CmObject* object = sub->getObject(); object && object->isKindOf("UCustomViewSettings")) {
            settings = object;
            settings->addRef();
        }
    if (!settings)
        if (UIDescription* description = UIWizard::getBuilding()->peekDescription())
            settings = description->getCustomViewSettings(node->getName());
    if (!settings)
        return nullptr;
    auto* view = new UCustomView(settings, controller, node->getRect());
    settings->release();
    view->setMetrics(kind.spacingPosition.x, kind.spacingPosition.y, kind.spacingSize.x, kind.spacingSize.y);
    return view;
}

[[maybe_unused]] const bool controlClassesRegistered =
    (UIWizard::registerControlClass("combobox", &controlClassComboBox),
     UIWizard::registerControlClass("UAlternateView", &controlClassOf<FAlternateViewNode, controlClassAlternateView>),
     UIWizard::registerControlClass("UHoverPad", &controlClassOf<FHoverPadNode, controlClassHoverPad>),
     UIWizard::registerControlClass("UExpandView", &controlClassOf<FExpandViewNode, controlClassExpandView>),
     UIWizard::registerControlClass("UTabView", &controlClassOf<FMultiPaneNode, controlClassPanes<UTabView>>),
     UIWizard::registerControlClass("UMultiPane", &controlClassOf<FMultiPaneNode, controlClassPanes<UMultiPane>>),
     UIWizard::registerControlClass(
         "UExtensibleView", &controlClassOf<FExtensibleViewNode, controlClassExtensibleView>),
     UIWizard::registerControlClass("UPathSelectorView", &controlClassOf<FPathSelectorNode, controlClassPathSelector>),
     UIWizard::registerControlClass("UMatrixView", &controlClassOf<FMatrixViewNode, controlClassMatrix>),
     UIWizard::registerControlClass("UGraphicsView", &controlClassOf<FGraphicsViewNode, controlClassGraphics>),
     UIWizard::registerControlClass("UCustomView", &controlClassOf<FCustomViewNode, controlClassCustomView>), true);

} // namespace
