/*
 * Loads an XML parameter structure into a node tree and walks that tree for a builder. A group
 * puts its variables in scope, expands its template, then its own children, and takes the
 * variables out again. Parameter ids are expressions over that scope: the parser turns names into
 * variable nodes, which call back into the structure for their values. A tree must be loaded
 * before a build, and limits on depth, visits and evaluations bound the work.
 */
#include "sampler/model/vstparamstructure.h"

#include "framework/base/cmvariantexpr.h"
#include "framework/files/ffilesystem.h"
#include "framework/files/fnativefilesystem.h"
#include "framework/files/fnpath.h"
#include "framework/files/fstream.h"

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <memory>

namespace {

// A variable reference of an id expression: a token beginning with a letter.
class ParamStructureVariableNode : public FDataNode<CmVariant>
{
public:
    explicit ParamStructureVariableNode(const char* token)
        : FDataNode<CmVariant>(CmVariant(token))
        , name(token)
    {
    }
    // The name is looked up when the tree is evaluated, not when it is parsed, so the result
    // depends on the groups open at that moment. The context must be the VSTParamStructure itself,
    // as evaluateText passes it.
    CmVariant evaluate(void* context) override
    {
        return context ? static_cast<VSTParamStructure*>(context)->getVariable(name.c_str()) : CmVariant(int32_t(0));
    }
    FExpressionNode<CmVariant>* clone() const override { return new ParamStructureVariableNode(name.c_str()); }

private:
    std::string name;
};

class ParamStructureExpressionParser : public CmVariantExprParser
{
public:
    FExpressionNode<CmVariant>* createDataNode(const char* token) override
    {
        // The cast keeps bytes above 127 from reaching isalpha as negative values, which it does
        // not accept. Tokens that do not start with a letter go to the base parser.
        if (token && isalpha(uint8_t(token[0]))) return new ParamStructureVariableNode(token);
        return CmVariantExprParser::createDataNode(token);
    }
};

} // namespace

VSTParamStructure::~VSTParamStructure()
{
    if (root) root->release();
}

// The old tree and error text go first, so a failed load leaves no tree behind. A null stream
// fails with an empty error text; a parse error fills it.
bool VSTParamStructure::load(FStream* stream)
{
    if (root) {
        root->release();
        root = nullptr;
    }
    errorText.clear();
    if (!stream) return false;
    VSTXmlNodes::Parser parser(stream);
    if (parser.parse(nullptr)) {
        root = parser.takeRoot();
    } else {
        FTypes::String line;
        parser.getErrorLine(line);
        const char* why = parser.getErrorText();
        char text[1024];
        snprintf(text, sizeof text, "Failed to parse VST Parameters Structure:\n\n%s\nContext: %s", why ? why : "",
                 line.text() ? line.text() : "");
        errorText = text;
    }
    return root != nullptr;
}

bool VSTParamStructure::loadFile(const char* nativePath)
{
    if (!nativePath || !gFileSystem) return false;
    FNPath path(nativePath, FNPath::kFile);
    FStream* stream = gFileSystem->openRead(&path, kFileOpenRead);
    if (!stream) return false;
    bool ok = load(stream);
    stream->release();
    return ok;
}

namespace {

// Tests the node before its children, depth first, so the first match in document order wins. A
// null name matches any node of the kind.
VSTXmlNodes::Node* paramStructureFind(VSTXmlNodes::Node* node, const char* name, int32_t kind)
{
    if (!node) return nullptr;
    if (node->isKind(kind) && (!name || node->name == name)) return node;
    for (VSTXmlNodes::Node* child : node->getChildren())
        if (VSTXmlNodes::Node* found = paramStructureFind(child, name, kind)) return found;
    return nullptr;
}

} // namespace

// During a build, results are kept under kind and name, so a template and a value type may share a
// name. Misses are kept as null too, which spares a full walk for each parameter with an unknown
// type. Outside a build the tree is searched afresh.
VSTXmlNodes::Node* VSTParamStructure::find(const char* name, int32_t kind) const
{
    if (!builder || !name)
        return paramStructureFind(root, name, kind);
    std::string key = std::to_string(kind) + ":" + name;
    auto known = buildFinds.find(key);
    if (known == buildFinds.end())
        known = buildFinds.emplace(std::move(key), paramStructureFind(root, name, kind)).first;
    return known->second;
}

VSTXmlNodes::Template* VSTParamStructure::findTemplate(const char* name) const
{
    return static_cast<VSTXmlNodes::Template*>(find(name, VSTXmlNodes::kTemplate));
}

VSTXmlNodes::ValueType* VSTParamStructure::findValueType(const char* name) const
{
    return static_cast<VSTXmlNodes::ValueType*>(find(name, VSTXmlNodes::kValueType));
}

uint64_t VSTParamStructure::getCategoryFlags() const
{
    auto* c = static_cast<VSTXmlNodes::Category*>(find(nullptr, VSTXmlNodes::kCategory));
    return c ? c->flags : 0;
}

VSTValueType* VSTParamStructure::getValueType(VSTXmlNodes::ValueType* node) const
{
    if (!node) return nullptr;
    // The type is made once per node; later calls return the same object.
    if (node->valueType) return node->valueType;
    auto* type = new VSTValueType();
    type->name = node->label;
    for (VSTXmlNodes::Node* child : node->getChildren())
        if (child->isKind(VSTXmlNodes::kValueEntry)) type->ranges.push_back(static_cast<VSTXmlNodes::ValueEntry*>(child)->range);
    const size_t n = type->ranges.size();
    for (size_t i = 0; i < n; ++i) {
        VSTValueRange& r = type->ranges[i];
        // One bound of -1 is enough to replace both with an equal share. Entry 1 of 4 gets 0.25 to
        // 0.5, and only the last entry's share includes its upper end, 1.0.
        if (r.low == -1.0f || r.high == -1.0f) {
            r.low = float(i) / float(n);
            r.high = float(i + 1) / float(n);
            r.highIncluded = i + 1 == n;
        }
    }
    node->valueType = type;
    return type;
}

CmVariant VSTParamStructure::evaluateText(const char* text, bool& parsed)
{
    ParamStructureExpressionParser parser;
    const char* cursor = text ? text : "";
    std::unique_ptr<FExpressionNode<CmVariant>> tree(parser.parse(&cursor));
    parsed = tree != nullptr;
    return tree ? tree->evaluate(this) : CmVariant(int32_t(0));
}

// The scope is searched from its outermost group, so an outer variable hides an inner one of the
// same name: with n = 1 outside and n = 2 inside, n is 1.
CmVariant VSTParamStructure::getVariable(const char* name)
{
    for (VSTXmlNodes::Variable* v : scope) {
        if (!name || v->name != name) continue;
        // With a = b + 1 and b = a, asking for a reaches a again through b; that inner use counts
        // as 0, so a becomes 1.
        if (v->evaluating) {
            if (builder) {
                char text[512];
                snprintf(text, sizeof text, "Warning: Recursive definition of Variable '%s'!", v->name.c_str());
                builder->warning(text);
            }
            return CmVariant(int32_t(0));
        }
        // Chains and fans of variables are bounded, so a crafted file cannot
        // exhaust the stack or the time.
        if (evaluationDepth >= kMaxEvaluationDepth || ++evaluations > kMaxEvaluations) return CmVariant(int32_t(0));
        v->evaluating = true;
        ++evaluationDepth;
        bool parsed = false;
        CmVariant result = evaluateText(v->value.c_str(), parsed);
        --evaluationDepth;
        // A value that is no expression stands for its own text.
        if (!parsed) result = CmVariant(v->value.c_str());
        result.makeOwnCopy();
        v->evaluating = false;
        return result;
    }
    return CmVariant(int32_t(0));
}

// The evaluation count starts anew for each id, so one costly id does not use up the allowance of
// the next.
int32_t VSTParamStructure::evaluateId(const char* text)
{
    evaluations = 0;
    bool parsed = false;
    CmVariant value = evaluateText(text, parsed);
    if (parsed) {
        double d = value.toDouble();
        // Written as a negated range test so that NaN fails it too and ends as INT32_MIN. Values
        // in range lose their fraction: 3.9 gives 3.
        if (!(d > -2147483648.0 && d < 2147483647.0)) return d > 0 ? INT32_MAX : INT32_MIN;
        return int32_t(d);
    }
    int32_t id = -1;
    if (!text || sscanf(text, "%d", &id) != 1) return -1;
    return id;
}

bool VSTParamStructure::build(IVSTParamBuilder* b, void* context)
{
    if (!root || !b) return false;
    builder = b;
    visits = 0;
    stopped = false;
    buildChildren(root, context, 0);
    // These hold plain pointers that matter only during the walk; clearing the builder also
    // switches the find method back to direct searches. The answer is true even if a limit cut the
    // walk short.
    builder = nullptr;
    buildFinds.clear();
    scope.clear();
    return true;
}

void VSTParamStructure::buildChildren(VSTXmlNodes::Node* node, void* context, int32_t depth)
{
    // A template may hold groups of itself: expansion stops at a depth and
    // after a number of nodes, however the file nests them.
    if (depth > kMaxBuildDepth || visits > kMaxBuildVisits) {
        // The flag limits this warning to one per build, however many branches reach the limit.
        if (!stopped && builder) builder->warning("Warning: Groups nested too deeply!");
        stopped = true;
        return;
    }
    for (VSTXmlNodes::Node* child : node->getChildren()) {
        if (++visits > kMaxBuildVisits) return;
        switch (child->getKind()) {
        case VSTXmlNodes::kParametersStructure:
            // The first nested structure ends the walk of its parent.
            buildChildren(child, context, depth + 1);
            return;
        case VSTXmlNodes::kParam: {
            auto* param = static_cast<VSTXmlNodes::Param*>(child);
            int32_t id = evaluateId(param->idText.c_str());
            VSTXmlNodes::ValueType* type = findValueType(param->typeName.c_str());
            // Set before addParam so the builder sees the count. A template used by several groups
            // passes the same Param node each time, with the id evaluated anew.
            if (type) param->numberOfStates = getValueType(type)->getRangeCount();
            builder->addParam(param, id, type, context);
            break;
        }
        case VSTXmlNodes::kGroup: {
            auto* group = static_cast<VSTXmlNodes::Group*>(child);
            VSTXmlNodes::Template* templ = findTemplate(group->templateName.c_str());
            void* inner = builder->addGroup(group, templ, context);
            // The mark restores the scope exactly after the group, including what nested groups
            // added. Variables enter after addGroup, so they are not yet in scope during that
            // call.
            size_t mark = scope.size();
            for (VSTXmlNodes::Variable& v : group->variables) scope.push_back(&v);
            if (templ) buildChildren(templ, inner, depth + 1);
            buildChildren(group, inner, depth + 1);
            scope.resize(mark);
            break;
        }
        default:
            break;
        }
    }
}
