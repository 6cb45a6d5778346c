/*
 * Keeps a tree of named nodes, where the names serve as keys, and a byte-stream form of a node's
 * path. A child joins through linkChild, which sets the parent link and then lets setName find a
 * free name by asking that parent; it leaves through unlinkChild, or removeAllChildren when the
 * parent dies. Lookups build on findChildExact, and findByPath walks down the names that getPath
 * joins. FNodeID puts a tag before each name and reads until the tags end.
 */
#include "player/devices/fnode.h"

#include "framework/base/cmarray.h"
#include "framework/gui/draw/utranslator.h"
#include "framework/xml/fattributes.h"

#include <cstdio>
#include <cstring>

CM_IMPLEMENT_CLASS(FNode, CmObject)
CM_IMPLEMENT_CLASS(FTree, CmObject)
CM_IMPLEMENT_CLASS(FNodeID, FMemoryStream)

namespace {

constexpr int32_t kChildCapacity = 5;
constexpr int32_t kChildGrowth = 5;
constexpr int32_t kCandidateSize = 1024;

} // namespace

FNode::FNode(const char* text, FNode* parentNode)
    : parent(parentNode)
{
    setName(text);
}

FNode::FNode(const FNode& other)
    : CmObject(other)
    , name(other.name)
{
}

FNode::~FNode()
{
    removeAllChildren();
    if (children)
        children->decRef();
}

bool FNode::hasSameName(const FNode* other) const
{
    return other && name.compare(other->name, 0) == 0;
}

void FNode::setName(const char* text)
{
    if (!text)
        text = "";
    // Without a parent there are no siblings to clash with, and an empty text leaves the old name
    // standing.
    if (!parent) {
        if (*text)
            name = text;
        return;
    }
    if (parent->countChildren() == 0) {
        name = text;
        return;
    }
    FNode* holder = parent->findChildExact(text);
    if (!holder || holder == this) {
        name = text;
        return;
    }
    char candidate[kCandidateSize];
    // Asking for "Out" beside siblings "Out" and "Out 2" tries "Out 2", then settles on "Out 3". A
    // node that already is "Out 2" meets itself at n = 2 and keeps its name. With every number
    // taken the name stays as it was.
    for (int32_t n = 2; n <= kLastNameNumber; ++n) {
        snprintf(candidate, sizeof(candidate), "%s %d", text, n);
        FNode* found = parent->findChildExact(candidate);
        if (!found) {
            name = candidate;
            return;
        }
        if (found == this)
            return;
    }
}

bool FNode::getPath(FTypes::String& out, const FNode* base) const
{
    // A node without a parent adds nothing, so the root's name does not appear: "Out" under
    // "Audio" under the root gives "Audio\Out", and with "Audio" as base just "Out".
    if (!parent || this == base) {
        out = "";
        return true;
    }
    parent->getPath(out, base);
    if (out.isEmpty())
        out = name;
    else
        out.append('\\').append(name);
    return true;
}

FNode* FNode::findChildExact(const char* text) const
{
    int32_t n = countChildren();
    for (int32_t i = 0; i < n; ++i) {
        FNode* child = getChild(i);
        if (child && isSameNodeText(child->name, text))
            return child;
    }
    return nullptr;
}

FNode* FNode::findChild(const char* text) const
{
    if (FNode* child = findChildExact(text))
        return child;
    if (!gTranslator || !text)
        return nullptr;
    const char* key = gTranslator->findKey(text);
    return key ? findChildExact(key) : nullptr;
}

int32_t FNode::countChildren() const
{
    return children ? children->getCount() : 0;
}

FNode* FNode::getChild(int32_t index) const
{
    return children ? static_cast<FNode*>(children->at(index)) : nullptr;
}

bool FNode::linkChild(FNode* node, int32_t index)
{
    if (!node)
        return false;
    if (!children) {
        children = new (std::nothrow) CmArray(kChildCapacity, kChildGrowth);
        if (!children)
            return false;
    }
    if (children->getIndexOfPointer(node) >= 0)
        return true;
    // setName looks for clashes through the parent link, so the link has to be set first. The name
    // goes in as a copy because setName assigns to the very string it would otherwise be reading.
    node->parent = this;
    if (findChildExact(node->name))
        node->setName(FString(node->name));
    if (index < 0 || index > children->getCount())
        return children->add(node);
    return children->insertAt(index, node);
}

bool FNode::addChild(FNode* node)
{
    return linkChild(node, -1);
}

bool FNode::insertChild(FNode* node, int32_t index)
{
    return linkChild(node, index);
}

bool FNode::unlinkChild(FNode* node)
{
    if (!node || !children)
        return false;
    int32_t i = children->getIndexOfPointer(node);
    if (i < 0)
        return false;
    node->parent = nullptr;
    return children->removeAt(i);
}

bool FNode::removeChild(FNode* node)
{
    return unlinkChild(node);
}

int32_t FNode::indexOfChild(const FNode* node) const
{
    return children && node ? children->getIndexOfPointer(node) : -1;
}

void FNode::removeAllChildren()
{
    if (!children)
        return;
    // Going from the end keeps the remaining indexes valid. A child leaves the list and loses its
    // parent link before its reference is dropped, so one that is held elsewhere lives on as a
    // detached node.
    for (int32_t i = children->getCount() - 1; i >= 0; --i) {
        auto* child = static_cast<FNode*>(children->at(i));
        children->removeAt(i);
        if (child) {
            child->parent = nullptr;
            child->decRef();
        }
    }
}

int32_t FNode::getIndex() const
{
    return parent ? parent->indexOfChild(this) : -1;
}

bool FNode::setParent(FNode* newParent)
{
    parent = newParent;
    if (parent && parent->findChildExact(name))
        setName(FString(name));
    return true;
}

bool FNode::isAncestorOf(const FNode* node) const
{
    for (const FNode* p = node ? node->parent : nullptr; p; p = p->parent)
        if (p == this)
            return true;
    return false;
}

void FNode::collectNodes(CmContainer& container, bool recursive, bool includeSelf)
{
    if (includeSelf)
        container.add(this);
    int32_t n = countChildren();
    for (int32_t i = 0; i < n; ++i) {
        FNode* child = getChild(i);
        if (!child)
            continue;
        // Descendants come before their own parent: for A holding B and D, with C under B, the
        // order is C, B, D, and includeSelf puts A in front.
        if (recursive)
            child->collectNodes(container, true, false);
        container.add(child);
    }
}

int32_t FNode::countLeaves() const
{
    int32_t n = countChildren();
    if (n == 0)
        return 1;
    int32_t leaves = 0;
    for (int32_t i = 0; i < n; ++i)
        if (FNode* child = getChild(i); child && child->isKindOf("FNode"))
            leaves += child->countLeaves();
    return leaves;
}

bool FNode::makeChildNamesUnique()
{
    bool unique = true;
    int32_t n = countChildren();
    for (int32_t i = 0; i < n; ++i) {
        for (int32_t j = i + 1; j < n; ++j) {
            FNode* a = getChild(i);
            FNode* b = getChild(j);
            if (!a || !b || !a->hasSameName(b))
                continue;
            // The later of two equal names is changed, and setName still numbers the cleaned text
            // if a sibling has it. A result of false means that duplicates were found, even though
            // they have been renamed.
            unique = false;
            FString cleaned(b->name);
            cleaned.keepIdentifierChars(true);
            b->setName(cleaned);
        }
    }
    return unique;
}

FNode* FNode::findByPath(const char* path, bool emptyIsSelf)
{
    if (!path || !*path)
        return emptyIsSelf ? this : nullptr;
    const char* slash = strchr(path, '\\');
    if (!slash)
        return findChild(path);
    // For "Audio\Out" the child "Audio" is asked for "Out". The recursion passes false, so the
    // empty rest of "Audio\" finds nothing.
    FString first(path, int32_t(slash - path));
    FNode* child = findChild(first);
    return child ? child->findByPath(slash + 1, false) : nullptr;
}

bool FNode::storeAttributes(FAttributes& list) const
{
    list.setString("IDString", name, true);
    int32_t n = countChildren();
    for (int32_t i = 0; i < n; ++i)
        if (FNode* child = getChild(i))
            list.appendObject("Children", child, false);
    return true;
}

bool FNode::loadAttributes(FAttributes& list)
{
    while (CmObject* o = list.getNextObject("Children", "FNode")) {
        if (!addChild(static_cast<FNode*>(o)))
            o->decRef();
    }
    // Assigned directly, past the sibling check of setName; a list without the entry keeps the
    // current name.
    if (const char* text = list.getString("IDString"))
        name = text;
    return true;
}

FNodeID::FNodeID()
{
    setByteSwap(1);
}

FNodeID::FNodeID(const FNodeID& other)
    : FMemoryStream(other)
{
}

bool FNodeID::isSameID(const FNodeID& other) const
{
    int64_t n = getSize();
    if (n != other.getSize())
        return false;
    // Bytes are compared, tags included, so the same names stored in the two byte orders are
    // different ids.
    return n == 0 || memcmp(getData(), other.getData(), size_t(n)) == 0;
}

bool FNodeID::readPath(FTypes::String& path, bool includeFirst)
{
    rewind();
    int32_t tag = 0;
    if (!readInt32(tag))
        return false;
    // A tag that reads as 0x544E4F43 is the expected one with its bytes reversed; the swap setting
    // is then flipped and stays so for later reads.
    if (tag != kEntryTag) {
        if (int32_t(__builtin_bswap32(uint32_t(tag))) != kEntryTag)
            return false;
        setByteSwap(getByteSwap() ? 0 : 1);
    }
    FString text;
    text.readFromStream(*this);
    if (includeFirst)
        path = text;
    for (;;) {
        // The end of the stream or a foreign tag ends the path, and the names read so far count as
        // success.
        if (!readInt32(tag) || tag != kEntryTag)
            return true;
        text.readFromStream(*this);
        if (path.isEmpty())
            path = text;
        else
            path.append('\\').append(text);
    }
}

bool FNodeID::appendName(const char* text)
{
    seek(0, kSeekEnd);
    return writeInt32(kEntryTag) && FString(text).writeToStream(*this);
}
