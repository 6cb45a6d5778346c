/*
 * Fills typed nodes from the attributes of one XML element and keeps them in a tree. A
 * readAttributes override looks its values up by name, splits or parses the text, and leaves the
 * common name to Node::readAttributes. Texts are copied into strings, so a node does not depend on
 * the list it was read from. Lists are appended to, not replaced, so a node is to be read once. A
 * parent owns one reference to each child and gives it back when destroyed.
 */
#include "sampler/model/vstxmlnodes.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

namespace {

struct ParamStructureCategoryName
{
    const char* name;
    uint64_t flag;
};

// Each flag but the 0 of "Unknown" is a separate bit, so categories combine with OR.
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

// The casts keep bytes above 0x7F non-negative, as isspace requires; text of blanks alone gives an
// empty string.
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
    // The terminating zero ends a piece as a separator does, so the last one is stored too:
    // "a=1;b" gives a (ended at '='), 1 and b.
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

// Returns the first match, borrowed from the list; null tells an absent attribute from an empty
// one.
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

} // namespace

namespace VSTXmlNodes {

Node::~Node()
{
    // Released, not deleted: a child that someone else also holds lives on.
    for (Node* child : children) child->release();
}

int32_t Node::queryInterface(const FUID& iid, void** obj)
{
    if (iid == Vst::IXmlNode::iid) {
        // The caller gets a reference of its own and has to release it.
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
    // The parent pointer holds no reference, so parent and child do not keep each other alive.
    child->parent = this;
    children.push_back(child);
}

void Param::readAttributes(const AttributeList& attributes)
{
    idText = paramStructureText(attributes, "id");
    label = paramStructureText(attributes, "label");
    shortNameText = paramStructureText(attributes, "shortName");
    for (const ParamStructurePiece& p : paramStructureSplit(shortNameText.c_str(), ",")) shortNames.push_back(p.text);
    // getShortName takes the first name that fits, which is the longest one only because of this
    // order.
    std::stable_sort(shortNames.begin(), shortNames.end(),
                     [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
    typeName = paramStructureText(attributes, "type");
    typeFlag = typeName.empty() ? -1 : (typeName == "switch" ? 0 : 1);
    const char* states = paramStructureAttribute(attributes, "numberOfStates");
    // Text that does not start with a number leaves the field at its initial value.
    if (states && states[0]) sscanf(states, "%d", &numberOfStates);
    const char* def = paramStructureAttribute(attributes, "defaultValue");
    if (def && def[0]) sscanf(def, "%f", &defaultValue);
    Node::readAttributes(attributes);
}

// A switch answers 2 states whatever numberOfStates says; an unlisted key leaves value untouched.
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
    // The texts above point into this node's strings, hence the copy before the value leaves.
    value.makeOwnCopy();
    return 0;
}

bool Param::getShortName(int32_t n, std::string& out) const
{
    // A negative n takes the longest short name uncut. With fewer than two short names there is
    // nothing to choose: the one there is, or else the full name, is cut to n characters.
    if (n < 0 || shortNames.size() < 2) {
        out = shortNames.empty() ? name : shortNames.front();
        if (n >= 0 && out.size() > size_t(n)) out.resize(size_t(n));
        return true;
    }
    // For "Cutoff,Cut,C" and n = 4, Cutoff (6) is too long and Cut (3) is taken.
    for (const std::string& s : shortNames)
        if (s.size() <= size_t(n)) {
            out = s;
            return true;
        }
    // Not even the shortest fits, so its first n characters are used; n = 0 leaves nothing and
    // gives false.
    out = shortNames.back().substr(0, size_t(n));
    return !out.empty();
}

void Group::readAttributes(const AttributeList& attributes)
{
    templateName = paramStructureText(attributes, "template");
    std::vector<ParamStructurePiece> pieces = paramStructureSplit(paramStructureAttribute(attributes, "values"), ",;=");
    // A piece ended by '=' is a name and the piece after it the value: "i=1;j=2" gives i = 1 and j
    // = 2, while the 1 ended by ';' starts no pair.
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
    // The name has to be read first, since the label is taken from it.
    Node::readAttributes(attributes);
    range.label = name;
    const char* value = paramStructureAttribute(attributes, "value");
    if (!value || !value[0]) return;
    // Skips an opening bracket. "[0.25, 0.5[" gives low 0.25 and high 0.5, and the final '['
    // leaves the high end out.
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
        // A single value is a range of one point, which must include its end to match anything.
        range.high = low;
        range.highIncluded = true;
    }
}

// The found flag separates "Unknown", listed with flag 0, from a name not in the table, which also
// returns 0.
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
    // "Filter;EQ" gives 0x20 | 0x10 = 0x30; an unlisted piece adds no bit.
    for (const ParamStructurePiece& p : paramStructureSplit(name.c_str(), ",;-:.")) {
        bool found = false;
        flags |= categoryFlag(p.text.c_str(), found);
    }
}

} // namespace VSTXmlNodes
