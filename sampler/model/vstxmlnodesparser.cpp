/*
 * Builds the node tree from the XML reader's start and end calls. The outermost element becomes a
 * plain root node, and current is the open element that receives the next child. The parser owns
 * the tree until takeRoot hands it over.
 */
#include "sampler/model/vstxmlnodesparser.h"

#include "framework/base/cmarray.h"

#include <cstring>

namespace VSTXmlNodes {

Parser::Parser(FStream* stream)
    : FXmlParser(stream)
{
}

Parser::~Parser()
{
    if (root) root->release();
}

Node* Parser::takeRoot()
{
    Node* r = root;
    root = nullptr;
    current = nullptr;
    return r;
}

bool Parser::startElement(const char* name, CmArray* attributes, bool isEmpty, void*)
{
    if (!root) {
        // Any other outermost element is refused before a node exists.
        if (strcmp(name, "VSTParametersStructure") != 0 && strcmp(name, "VSTPluginProperties") != 0) return false;
        root = new Node();
        root->name = name;
        current = root;
        return true;
    }
    Node* node = nullptr;
    if (strcmp(name, "VSTParametersStructure") == 0)
        node = new ParametersStructure();
    else if (strcmp(name, "Param") == 0)
        node = new Param();
    else if (strcmp(name, "Group") == 0)
        node = new Group();
    else if (strcmp(name, "Template") == 0)
        node = new Template();
    else if (strcmp(name, "ValueType") == 0)
        node = new ValueType();
    else if (strcmp(name, "Entry") == 0)
        node = new ValueEntry();
    else if (strcmp(name, "Category") == 0)
        node = new Category();
    else
        node = new Node();
    // The list borrows its texts for this call; null becomes "" because the nodes compare and copy
    // them as strings.
    AttributeList list;
    int32_t n = attributes ? attributes->getCount() : 0;
    for (int32_t i = 0; i < n; ++i)
        if (auto* a = dynamic_cast<FXmlAttribute*>(attributes->at(i)))
            list.push_back({ a->getName() ? a->getName() : "", a->getValue() ? a->getValue() : "" });
    node->readAttributes(list);
    // Attached before the depth check, so a node refused there is still released with the root.
    current->addChild(node);
    // An empty element holds no children, so the next element becomes its sibling.
    if (!isEmpty) {
        // Nesting is bounded: the tree is walked and released recursively.
        if (++depth > kMaxNodeDepth) return false;
        current = node;
    }
    return true;
}

bool Parser::endElement(const char*, void*)
{
    // The root has no parent and stays current after its own end.
    if (current) current = current->getParent() ? current->getParent() : root;
    if (depth > 0) --depth;
    return true;
}

} // namespace VSTXmlNodes
