// Size expressions from outside: each line is a view node of one template,
// its name, a "=" and its size text. Resolving must end, whatever the nodes
// refer to.
#include "framework/gui/description/fviewnode.h"
#include "framework/gui/description/uidescription.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 8192)
        return 0;
    std::string text(reinterpret_cast<const char*>(data), size);
    auto* description = new UIDescription;
    auto* templateNode = new FTemplateNode;
    templateNode->setName("t");
    description->getRoot()->getTemplates()->addChild(templateNode);
    auto* definition = new FDefinitionNode;
    definition->setName("row");
    definition->value = 18;
    description->getRoot()->getDefinitions()->addChild(definition);
    FTagNode* parent = templateNode;
    size_t start = 0;
    for (int32_t count = 0; start <= text.size() && count < 64; ++count) {
        size_t end = text.find('\n', start);
        std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        size_t equals = line.find('=');
        auto* node = new FViewNode;
        node->setName(line.substr(0, equals == std::string::npos ? 0 : equals).c_str());
        node->sizeExpression = (equals == std::string::npos ? line : line.substr(equals + 1)).c_str();
        // Every fourth node nests inside the one before, as in a real template.
        parent->addChild(node);
        if (count % 4 == 3)
            parent = node;
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    description->resolveTemplates();
    description->release();
    return 0;
}
