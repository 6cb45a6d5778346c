#pragma once
#include "framework/base/cmobject.h"
#include "framework/base/cmvariant.h"
#include "framework/base/fstring.h"
#include "sampler/model/vstvaluetype.h"
#include "sampler/model/vstxmlnodes.h"
#include "sampler/model/vstxmlnodesparser.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

class FStream;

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

    using CmObject::load;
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
    // The templates and value types a build looked up, by kind and name: a
    // build asks for them at every group and parameter.
    mutable std::unordered_map<std::string, VSTXmlNodes::Node*> buildFinds;
};
