#pragma once
#include "framework/base/cmobject.h"
#include "framework/base/cmvariant.h"
#include "framework/base/fstring.h"
#include "framework/core/funknown.h"
#include "framework/xml/fxmlparser.h"

#include <cstdint>
#include <string>
#include <vector>

class FStream;
class VSTValueType;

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

// Maps a parameter's values to texts and back.
class IValueType : public FUnknown
{
public:
    virtual const char* getName() const = 0;
    virtual bool getText(float value, char* buffer, int32_t size) const = 0;
    virtual bool getValue(const char* text, float& value) const = 0;

    static constexpr FUID iid { 0x6E27CC6C, 0x29CE4972, 0xAB031419, 0xE25FA184 };

protected:
    ~IValueType() = default;
};

} // namespace Vst

// One labelled range of values; the high end is included only when flagged.
class VSTValueRange : public CmObject
{
public:
    std::string label;
    float low = -1.0f;
    float high = -1.0f;
    bool highIncluded = false;

    bool holds(float value) const { return low <= value && (highIncluded ? value <= high : value < high); }
};

class VSTValueType : public CmObject, public Vst::IValueType
{
public:
    int32_t queryInterface(const FUID& iid, void** obj) override;
    int32_t addRef() override { return CmObject::addRef(); }
    int32_t release() override { return CmObject::release(); }

    const char* getName() const override { return name.c_str(); }
    // The first range holding the value gives its label; false when none.
    bool getText(float value, char* buffer, int32_t size) const override;
    // The low end of the first range of that label.
    bool getValue(const char* text, float& value) const override;
    int32_t getRangeCount() const { return int32_t(ranges.size()); }

    std::string name;
    std::vector<VSTValueRange> ranges;
};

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

// Reads one stream into a node tree.
class Parser : public FXmlParser
{
public:
    explicit Parser(FStream* stream);
    ~Parser() override;
    // The finished tree (the caller's reference); null when none.
    Node* takeRoot();

protected:
    bool startElement(const char* name, CmArray* attributes, bool isEmpty, void* userData) override;
    bool endElement(const char* name, void* userData) override;

private:
    static constexpr int32_t kMaxNodeDepth = 256;
    Node* root = nullptr;
    Node* current = nullptr;
    int32_t depth = 0;
};

} // namespace VSTXmlNodes

// What a walk of the structure builds; the context is the builder's own.
class IVSTParamBuilder
{
public:
    virtual ~IVSTParamBuilder() = default;
    virtual void addParam(VSTXmlNodes::Param* param, int32_t id, VSTXmlNodes::ValueType* type, void* context) = 0;
    virtual void* addGroup(VSTXmlNodes::Group* group, VSTXmlNodes::Template* templ, void* context) = 0;
    virtual void warning(const char* /*text*/) { }
};

// A parameter-structure file: ids evaluated over the variables of the
// enclosing groups, templates expanded, value types built from entries.
class VSTParamStructure : public CmObject
{
public:
    VSTParamStructure() = default;
    VSTParamStructure(const VSTParamStructure&) = delete;
    VSTParamStructure& operator=(const VSTParamStructure&) = delete;
    ~VSTParamStructure() override;

    bool load(FStream* stream);
    // Through the framework's file system; false when it cannot be opened
    // (the tree and the error text stay).
    bool loadFile(const char* nativePath);
    const std::string& getErrorText() const { return errorText; }
    VSTXmlNodes::Node* getRoot() const { return root; }

    VSTXmlNodes::Node* find(const char* name, int32_t kind) const;
    VSTXmlNodes::Template* findTemplate(const char* name) const;
    VSTXmlNodes::ValueType* findValueType(const char* name) const;
    uint64_t getCategoryFlags() const;
    VSTValueType* getValueType(VSTXmlNodes::ValueType* node) const;

    // The value of the first variable of that name in scope, evaluated; the
    // integer 0 when none (or when it refers to itself).
    CmVariant getVariable(const char* name);
    int32_t evaluateId(const char* text);

    bool build(IVSTParamBuilder* builder, void* context);

private:
    static constexpr int32_t kMaxBuildDepth = 64;
    static constexpr int64_t kMaxBuildVisits = 200000;
    void buildChildren(VSTXmlNodes::Node* node, void* context, int32_t depth);
    CmVariant evaluateText(const char* text, bool& parsed);

    VSTXmlNodes::Node* root = nullptr;
    std::vector<VSTXmlNodes::Variable*> scope;
    std::string errorText;
    IVSTParamBuilder* builder = nullptr;
    static constexpr int32_t kMaxEvaluationDepth = 64;
    static constexpr int64_t kMaxEvaluations = 100000;
    int64_t visits = 0;
    int32_t evaluationDepth = 0;
    int64_t evaluations = 0;
    bool stopped = false;
};
