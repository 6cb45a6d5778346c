#pragma once
#include "framework/base/cmobject.h"
#include "framework/base/cmvariant.h"
#include "framework/core/funknown.h"
#include "sampler/model/vstvaluetype.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Vst {

// A node of a parameter-structure file as other components see it.
class IXmlNode : public FUnknown
{
public:
    virtual const char* getName() const = 0;
    // 0 when the attribute is answered, 1 when not.
    virtual int32_t getAttribute(const char* name, CmVariant& value) const = 0;

    static constexpr FUID iid { 0x59AF0CF8, 0xE4674881, 0xBA6996D2, 0xFAA9FBA1 };

protected:
    ~IXmlNode() = default;
};

} // namespace Vst

namespace VSTXmlNodes {

enum : int32_t {
    kPlain = 0,
    kParametersStructure = 1,
    kParam = 2,
    kGroup = 3,
    kTemplate = 4,
    kValueType = 5,
    kValueEntry = 6,
    kCategory = 7,
};

// One attribute of the element a node is read from.
struct Attribute
{
    const char* name;
    const char* value;
};
using AttributeList = std::vector<Attribute>;

class Node : public CmObject, public Vst::IXmlNode
{
public:
    Node() = default;
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;
    ~Node() override;

    int32_t queryInterface(const FUID& iid, void** obj) override;
    int32_t addRef() override { return CmObject::addRef(); }
    int32_t release() override { return CmObject::release(); }

    using CmObject::isKindOf;
    bool isKind(int32_t kind) const { return getKind() == kind; }
    bool isKindOf(int32_t kind) const { return kind == kPlain || getKind() == kind; }
    virtual int32_t getKind() const { return kPlain; }
    virtual void readAttributes(const AttributeList& attributes);
    const char* getName() const override { return name.c_str(); }
    int32_t getAttribute(const char* /*name*/, CmVariant& /*value*/) const override { return 1; }

    // Takes the node's creation reference.
    void addChild(Node* child);
    const std::vector<Node*>& getChildren() const { return children; }
    Node* getParent() const { return parent; }

    std::string name;

protected:
    Node* parent = nullptr;
    std::vector<Node*> children;
};

class ParametersStructure : public Node
{
public:
    int32_t getKind() const override { return kParametersStructure; }
};

class Param : public Node
{
public:
    int32_t getKind() const override { return kParam; }
    void readAttributes(const AttributeList& attributes) override;
    int32_t getAttribute(const char* name, CmVariant& value) const override;
    // The short name that fits n characters (n < 0: the first); false when
    // the answer is empty.
    bool getShortName(int32_t n, std::string& out) const;

    std::string idText;
    std::string label;
    std::string shortNameText;
    std::vector<std::string> shortNames; // longest first, equal lengths in file order
    std::string typeName;
    int32_t typeFlag = -1; // -1 none, 0 "switch", 1 another type
    int32_t numberOfStates = 0;
    float defaultValue = -1.0f;
};

// A named set of variables in scope for what is built inside it.
struct Variable
{
    std::string name;
    std::string value;
    bool evaluating = false;
};

class GroupBase : public Node
{
};

class Group : public GroupBase
{
public:
    int32_t getKind() const override { return kGroup; }
    void readAttributes(const AttributeList& attributes) override;

    std::string templateName;
    std::vector<Variable> variables;
};

class Template : public GroupBase
{
public:
    int32_t getKind() const override { return kTemplate; }
};

class ValueType : public Node
{
public:
    ~ValueType() override;
    int32_t getKind() const override { return kValueType; }
    void readAttributes(const AttributeList& attributes) override;

    std::string label;
    VSTValueType* valueType = nullptr; // owned, built on first use
};

class ValueEntry : public Node
{
public:
    int32_t getKind() const override { return kValueEntry; }
    void readAttributes(const AttributeList& attributes) override;

    VSTValueRange range;
};

class Category : public Node
{
public:
    int32_t getKind() const override { return kCategory; }
    void readAttributes(const AttributeList& attributes) override;

    uint64_t flags = 0;
};

// The category names and their flags.
uint64_t categoryFlag(const char* name, bool& found);

} // namespace VSTXmlNodes
