/*
 * Presents a skin node through the reference-counted IViewNode interface. Names, texts and
 * properties are read straight from the node, while attribute queries go through one helper that
 * picks the node's own list or a written copy. A null node is allowed throughout: it gives empty
 * texts, no properties and no attributes.
 */
#include "sampler/pluginui/fviewnodewrapper.h"

#include "framework/commands/gaction.h"
#include "framework/core/fmessage.h"
#include "framework/core/fmessenger.h"
#include "framework/editor/fpresetpool.h"
#include "framework/editor/upresetlistvalue.h"
#include "framework/editor/upresetwidgets.h"
#include "framework/gui/description/fviewnode.h"
#include "framework/gui/description/uguidescription.h"
#include "framework/gui/views/uview.h"
#include "framework/xml/fattributes.h"
#include "sampler/pluginui/uplugincontroller.h"
#include "sampler/pluginui/uplugview.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <memory>

FViewNodeWrapper::FViewNodeWrapper(FViewNode* node)
    : node(node)
{
}

FViewNodeWrapper::~FViewNodeWrapper()
{
    // Only the written copy is owned; the node is left alone and must outlive the wrapper's use of
    // it.
    delete written;
}

int32_t FViewNodeWrapper::queryInterface(const FUID& iid, void** obj)
{
    if (!obj)
        return kInvalidArgument;
    if (iid == FUnknown::iid || iid == IViewNode::iid) {
        // The caller gets a reference of its own and owes a release for it.
        addRef();
        *obj = static_cast<IViewNode*>(this);
        return kResultOk;
    }
    *obj = nullptr;
    return kNoInterface;
}

int32_t FViewNodeWrapper::release()
{
    // The count is kept in a local because the member is gone once the object deletes itself.
    const int32_t left = --refCount;
    if (left == 0)
        delete this;
    return left;
}

// A control node that has its attribute list lends it directly. Any other node writes its
// attributes into a list kept until the wrapper dies, so later changes to such a node do not show.
const UIAttributes& FViewNodeWrapper::attributes()
{
    if (node && node->getType() == FControlNode::kType && static_cast<FControlNode*>(node)->attributes)
        return *static_cast<FControlNode*>(node)->attributes;
    if (!written) {
        written = new UIAttributes;
        if (node)
            node->writeAttributes(*written);
    }
    return *written;
}

const char* FViewNodeWrapper::getName()
{
    return node ? node->getName() : "";
}

const char* FViewNodeWrapper::getTitle()
{
    return node ? node->title.text() : "";
}

const char* FViewNodeWrapper::getTooltip()
{
    return node ? node->tip.text() : "";
}

const char* FViewNodeWrapper::getAttribute(const char* name)
{
    return name ? attributes().findAttribute(name) : nullptr;
}

int32_t FViewNodeWrapper::getAttributeInt(const char* name, int32_t defaultValue)
{
    const char* text = getAttribute(name);
    if (!text)
        return defaultValue;
    while (*text == ' ' || *text == '\t')
        ++text;
    // "#" selects base 16, so "#10" gives 16 and "10" gives 10.
    const bool hex = *text == '#';
    const char* digits = hex ? text + 1 : text;
    // The first character is checked before parsing because strtoll would accept more, such as a
    // sign after "#" or further white space.
    if (!*digits || (hex ? !std::isxdigit(uint8_t(*digits)) : !(std::isdigit(uint8_t(*digits)) || *digits == '-' || *digits == '+')))
        return defaultValue;
    char* end = nullptr;
    const long long number = std::strtoll(digits, &end, hex ? 16 : 10);
    // A lone "-" or "+" passes the check above but holds no number. Text after the digits is
    // ignored, so "12px" gives 12.
    if (end == digits)
        return defaultValue;
    // Keeps the low 32 bits: "#FFFFFFFF" parses as 4294967295 and comes back as -1.
    return int32_t(number);
}

int32_t FViewNodeWrapper::countProperties()
{
    return node ? node->getPropertyCount() : 0;
}

const char* FViewNodeWrapper::getPropertyName(int32_t index)
{
    if (!node || index < 0 || index >= node->getPropertyCount())
        return nullptr;
    const char* text = node->getPropertyNameAt(index);
    // A null text becomes empty, so that null is left to mean an index out of range.
    return text ? text : "";
}

const char* FViewNodeWrapper::getPropertyValue(int32_t index)
{
    if (!node || index < 0 || index >= node->getPropertyCount())
        return nullptr;
    const char* text = node->getPropertyValueAt(index);
    return text ? text : "";
}

const char* FViewNodeWrapper::findProperty(const char* name)
{
    if (!node || !name)
        return nullptr;
    for (int32_t i = 0; i < node->getPropertyCount(); ++i) {
        const char* propertyName = node->getPropertyNameAt(i);
        if (propertyName && FTypes::String(propertyName).compare(name, 0) == 0) {
            const char* text = node->getPropertyValueAt(i);
            // The first match ends the search, even with no value: it answers an empty text, as
            // null means that no property has the name.
            return text ? text : "";
        }
    }
    return nullptr;
}
