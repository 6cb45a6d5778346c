#include "sampler/model/vstparamstructure.h"

#include "framework/base/cmarray.h"
#include "framework/base/cmvariantexpr.h"
#include "framework/files/ffilesystem.h"
#include "framework/files/fnativefilesystem.h"
#include "framework/files/fnpath.h"
#include "framework/files/fstream.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

struct ParamStructureCategoryName
{
    const char* name;
    uint64_t flag;
};

const ParamStructureCategoryName kParamStructureCategories[20] = {
    { "Unknown", 0 },
    { "Analyzer", 0x1 },
    { "Delay", 0x2 },
    { "Distortion", 0x4 },
    { "Dynamics", 0x8 },
    { "EQ", 0x10 },
    { "Filter", 0x20 },
    { "Generator", 0x40 },
    { "InstrumentDrum", 0x80 },
    { "InstrumentSampler", 0x100 },
    { "InstrumentSynth", 0x200 },
    { "Mastering", 0x400 },
    { "Modulation", 0x800 },
    { "OfflineProcess", 0x1000 },
    { "Restoration", 0x2000 },
    { "Reverb", 0x4000 },
    { "Shell", 0x8000 },
    { "Spacial", 0x10000 },
    { "Surround", 0x20000 },
    { "Effect", 0x40000 },
};

std::string paramStructureTrim(const std::string& text)
{
    size_t a = 0, b = text.size();
    while (a < b && isspace(uint8_t(text[a]))) ++a;
    while (b > a && isspace(uint8_t(text[b - 1]))) --b;
    return text.substr(a, b - a);
}

// The trimmed, non-empty pieces of text between any of the separators; each
// piece tells whether the separator that ended it was '='.
struct ParamStructurePiece
{
    std::string text;
    bool endedAtEquals;
};

std::vector<ParamStructurePiece> paramStructureSplit(const char* text, const char* separators)
{
    std::vector<ParamStructurePiece> pieces;
    if (!text) return pieces;
    std::string piece;
    for (const char* c = text;; ++c) {
        if (*c == 0 || strchr(separators, *c)) {
            std::string t = paramStructureTrim(piece);
            if (!t.empty()) pieces.push_back({ t, *c == '=' });
            piece.clear();
            if (*c == 0) break;
        } else {
            piece += *c;
        }
    }
    return pieces;
}

const char* paramStructureAttribute(const VSTXmlNodes::AttributeList& attributes, const char* name)
{
    for (const VSTXmlNodes::Attribute& a : attributes)
        if (strcmp(a.name, name) == 0) return a.value;
    return nullptr;
}

std::string paramStructureText(const VSTXmlNodes::AttributeList& attributes, const char* name)
{
    const char* v = paramStructureAttribute(attributes, name);
    return v ? v : "";
}

// A variable reference of an id expression: a token beginning with a letter.
class ParamStructureVariableNode : public FDataNode<CmVariant>
{
public:
    explicit ParamStructureVariableNode(const char* token)
        : FDataNode<CmVariant>(CmVariant(token))
        , name(token)
    {
    }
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
        if (token && isalpha(uint8_t(token[0]))) return new ParamStructureVariableNode(token);
        return CmVariantExprParser::createDataNode(token);
    }
};

} // namespace

// ---- value types

int32_t VSTValueType::queryInterface(const FUID& iid, void** obj)
{
    if (iid == Vst::IValueType::iid) {
        addRef();
        *obj = static_cast<Vst::IValueType*>(this);
        return kResultOk;
    }
    return CmObject::queryInterface(iid, obj);
}

bool VSTValueType::getText(float value, char* buffer, int32_t size) const
{
    if (!buffer || size < 1) return false;
    for (const VSTValueRange& r : ranges) {
        if (!r.holds(value)) continue;
        size_t n = std::min(r.label.size(), size_t(size - 1));
        memcpy(buffer, r.label.data(), n);
        buffer[n] = 0;
        return true;
    }
    return false;
}

bool VSTValueType::getValue(const char* text, float& value) const
{
    for (const VSTValueRange& r : ranges)
        if (text && r.label == text) {
            value = r.low;
            return true;
        }
    return false;
}

// ---- nodes

namespace VSTXmlNodes {

Node::~Node()
{
    for (Node* child : children) child->release();
}

int32_t Node::queryInterface(const FUID& iid, void** obj)
{
    if (iid == Vst::IXmlNode::iid) {
        addRef();
        *obj = static_cast<Vst::IXmlNode*>(this);
        return kResultOk;
    }
    return CmObject::queryInterface(iid, obj);
}

void Node::readAttributes(const AttributeList& attributes)
{
    name = paramStructureText(attributes, "name");
}

void Node::addChild(Node* child)
{
    child->parent = this;
    children.push_back(child);
}

void Param::readAttributes(const AttributeList& attributes)
{
    idText = paramStructureText(attributes, "id");
    label = paramStructureText(attributes, "label");
    shortNameText = paramStructureText(attributes, "shortName");
    for (const ParamStructurePiece& p : paramStructureSplit(shortNameText.c_str(), ",")) shortNames.push_back(p.text);
    std::stable_sort(shortNames.begin(), shortNames.end(),
                     [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
    typeName = paramStructureText(attributes, "type");
    typeFlag = typeName.empty() ? -1 : (typeName == "switch" ? 0 : 1);
    const char* states = paramStructureAttribute(attributes, "numberOfStates");
    if (states && states[0]) sscanf(states, "%d", &numberOfStates);
    const char* def = paramStructureAttribute(attributes, "defaultValue");
    if (def && def[0]) sscanf(def, "%f", &defaultValue);
    Node::readAttributes(attributes);
}

int32_t Param::getAttribute(const char* key, CmVariant& value) const
{
    if (!key) return 1;
    if (strcmp(key, "label") == 0)
        value = CmVariant(label.c_str());
    else if (strcmp(key, "shortName") == 0)
        value = CmVariant(shortNameText.c_str());
    else if (strcmp(key, "numStates") == 0)
        value = CmVariant(int32_t(typeFlag == 0 ? 2 : numberOfStates));
    else if (strcmp(key, "defaultValue") == 0)
        value = CmVariant(double(defaultValue));
    else
        return 1;
    value.makeOwnCopy();
    return 0;
}

bool Param::getShortName(int32_t n, std::string& out) const
{
    if (n < 0 || shortNames.size() < 2) {
        out = shortNames.empty() ? name : shortNames.front();
        if (n >= 0 && out.size() > size_t(n)) out.resize(size_t(n));
        return true;
    }
    for (const std::string& s : shortNames)
        if (s.size() <= size_t(n)) {
            out = s;
            return true;
        }
    out = shortNames.back().substr(0, size_t(n));
    return !out.empty();
}

void Group::readAttributes(const AttributeList& attributes)
{
    templateName = paramStructureText(attributes, "template");
    std::vector<ParamStructurePiece> pieces = paramStructureSplit(paramStructureAttribute(attributes, "values"), ",;=");
    for (size_t i = 1; i < pieces.size(); ++i)
        if (pieces[i - 1].endedAtEquals && !pieces[i - 1].text.empty())
            variables.push_back({ pieces[i - 1].text, pieces[i].text, false });
    Node::readAttributes(attributes);
}

ValueType::~ValueType()
{
    if (valueType) valueType->release();
}

void ValueType::readAttributes(const AttributeList& attributes)
{
    label = paramStructureText(attributes, "label");
    Node::readAttributes(attributes);
}

void ValueEntry::readAttributes(const AttributeList& attributes)
{
    Node::readAttributes(attributes);
    range.label = name;
    const char* value = paramStructureAttribute(attributes, "value");
    if (!value || !value[0]) return;
    const char* digit = value;
    while (*digit && !isdigit(uint8_t(*digit))) ++digit;
    if (!*digit) return;
    float low = 0.0f;
    if (sscanf(digit, "%f", &low) != 1) return;
    range.low = low;
    const char* comma = strchr(digit, ',');
    if (comma) {
        float high = 0.0f;
        if (sscanf(comma + 1, "%f", &high) == 1) range.high = high;
        range.highIncluded = value[strlen(value) - 1] != '[';
    } else {
        range.high = low;
        range.highIncluded = true;
    }
}

uint64_t categoryFlag(const char* text, bool& found)
{
    found = false;
    for (const ParamStructureCategoryName& c : kParamStructureCategories)
        if (text && strcmp(c.name, text) == 0) {
            found = true;
            return c.flag;
        }
    return 0;
}

void Category::readAttributes(const AttributeList& attributes)
{
    flags = 0;
    Node::readAttributes(attributes);
    for (const ParamStructurePiece& p : paramStructureSplit(name.c_str(), ",;-:.")) {
        bool found = false;
        flags |= categoryFlag(p.text.c_str(), found);
    }
}

// ---- parser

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
    AttributeList list;
    int32_t n = attributes ? attributes->getCount() : 0;
    for (int32_t i = 0; i < n; ++i)
        if (auto* a = dynamic_cast<FXmlAttribute*>(attributes->at(i)))
            list.push_back({ a->getName() ? a->getName() : "", a->getValue() ? a->getValue() : "" });
    node->readAttributes(list);
    current->addChild(node);
    if (!isEmpty) {
        // Nesting is bounded: the tree is walked and released recursively.
        if (++depth > kMaxNodeDepth) return false;
        current = node;
    }
    return true;
}

bool Parser::endElement(const char*, void*)
{
    if (current) current = current->getParent() ? current->getParent() : root;
    if (depth > 0) --depth;
    return true;
}

} // namespace VSTXmlNodes

// ---- structure

VSTParamStructure::~VSTParamStructure()
{
    if (root) root->release();
}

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

VSTXmlNodes::Node* paramStructureFind(VSTXmlNodes::Node* node, const char* name, int32_t kind)
{
    if (!node) return nullptr;
    if (node->isKind(kind) && (!name || node->name == name)) return node;
    for (VSTXmlNodes::Node* child : node->getChildren())
        if (VSTXmlNodes::Node* found = paramStructureFind(child, name, kind)) return found;
    return nullptr;
}

} // namespace

VSTXmlNodes::Node* VSTParamStructure::find(const char* name, int32_t kind) const
{
    return paramStructureFind(root, name, kind);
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
    if (node->valueType) return node->valueType;
    auto* type = new VSTValueType();
    type->name = node->label;
    for (VSTXmlNodes::Node* child : node->getChildren())
        if (child->isKind(VSTXmlNodes::kValueEntry)) type->ranges.push_back(static_cast<VSTXmlNodes::ValueEntry*>(child)->range);
    const size_t n = type->ranges.size();
    for (size_t i = 0; i < n; ++i) {
        VSTValueRange& r = type->ranges[i];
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

CmVariant VSTParamStructure::getVariable(const char* name)
{
    for (VSTXmlNodes::Variable* v : scope) {
        if (!name || v->name != name) continue;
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
        if (!parsed) result = CmVariant(v->value.c_str());
        result.makeOwnCopy();
        v->evaluating = false;
        return result;
    }
    return CmVariant(int32_t(0));
}

int32_t VSTParamStructure::evaluateId(const char* text)
{
    evaluations = 0;
    bool parsed = false;
    CmVariant value = evaluateText(text, parsed);
    if (parsed) {
        double d = value.toDouble();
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
    builder = nullptr;
    scope.clear();
    return true;
}

void VSTParamStructure::buildChildren(VSTXmlNodes::Node* node, void* context, int32_t depth)
{
    // A template may hold groups of itself: expansion stops at a depth and
    // after a number of nodes, however the file nests them.
    if (depth > kMaxBuildDepth || visits > kMaxBuildVisits) {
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
            if (type) param->numberOfStates = getValueType(type)->getRangeCount();
            builder->addParam(param, id, type, context);
            break;
        }
        case VSTXmlNodes::kGroup: {
            auto* group = static_cast<VSTXmlNodes::Group*>(child);
            VSTXmlNodes::Template* templ = findTemplate(group->templateName.c_str());
            void* inner = builder->addGroup(group, templ, context);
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
