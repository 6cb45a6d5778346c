#pragma once
#include "framework/base/cmobject.h"
#include "framework/base/fstring.h"
#include "framework/files/fmemorystream.h"

#include <cstdint>

class CmArray;
class CmContainer;

// Texts compare as node names do: exactly, a null text as empty.
inline bool isSameNodeText(const FTypes::String& a, const char* b)
{
    return a.compare(b ? b : "", 0) == 0;
}

// A named node of a tree: a parent link that holds no reference and an ordered
// list of children, each held by one reference of the parent. Names are unique
// among siblings ("Out", "Out 2", ...); paths join names with backslashes.
// Main thread only; no lock.
class FNode : public CmObject
{
    CM_DECLARE_CLASS(FNode, CmObject)
public:
    // Does not insert the node into the parent's list: the creator adds it.
    explicit FNode(const char* name = nullptr, FNode* parent = nullptr);
    // Copies the name only: a clone is a detached node without children.
    FNode(const FNode& other);
    ~FNode() override;

    bool storeAttributes(FAttributes& list) const override;
    bool loadAttributes(FAttributes& list) override;

    virtual bool hasSameName(const FNode* other) const;
    virtual const FString& getName() const { return name; }
    // Renames to the first free numbered variant when a sibling has the name.
    virtual void setName(const char* text);
    // Relative to base (or the root when base is no ancestor); always true.
    virtual bool getPath(FTypes::String& out, const FNode* base) const;
    // By name, then by the untranslated text whose translation the name is.
    virtual FNode* findChild(const char* text) const;
    virtual FNode* getParent() const { return parent; }
    virtual int32_t countChildren() const;
    virtual FNode* getChild(int32_t index) const;
    // Takes over the caller's reference.
    virtual bool addChild(FNode* node);
    // A negative index appends.
    virtual bool insertChild(FNode* node, int32_t index);
    // Hands the parent's reference back to the caller.
    virtual bool removeChild(FNode* node);
    virtual int32_t indexOfChild(const FNode* node) const;
    virtual void removeAllChildren();
    virtual int32_t getIndex() const;

    FNode* findChildExact(const char* text) const;
    bool hasChild(const char* text) const { return findChildExact(text) != nullptr; }
    bool setParent(FNode* newParent);
    bool isAncestorOf(const FNode* node) const;
    void collectNodes(CmContainer& container, bool recursive, bool includeSelf);
    int32_t countLeaves() const;
    bool makeChildNamesUnique();
    FNode* findByPath(const char* path, bool emptyIsSelf);

    // The largest number setName tries before it gives up.
    static constexpr int32_t kLastNameNumber = 99999998;

protected:
    // Inserts at the index (-1: the end) with the sibling rules.
    bool linkChild(FNode* node, int32_t index);
    // Detaches without asking the subclass hooks.
    bool unlinkChild(FNode* node);

    FString name;
    FNode* parent = nullptr;
    CmArray* children = nullptr;
};

// The owner of a tree; subclasses keep the root.
class FTree : public CmObject
{
    CM_DECLARE_CLASS(FTree, CmObject)
public:
    FTree() = default;
    FTree(const FTree& other) = default;

    virtual FNode* getRoot() const { return nullptr; }
};

// The identity of a node as a stream of names, outermost first, each entry the
// tag 'CONT' and a stored text. New ids write big-endian; a reader follows
// whichever byte order the first tag shows.
class FNodeID : public FMemoryStream
{
    CM_DECLARE_CLASS(FNodeID, FMemoryStream)
public:
    static constexpr int32_t kEntryTag = 0x434F4E54; // 'CONT'

    FNodeID();
    FNodeID(const FNodeID& other);

    bool isSameID(const FNodeID& other) const;
    // The names from the second on, joined by backslashes, appended to path;
    // the first one too with includeFirst. False when the first tag is not 'CONT'.
    bool readPath(FTypes::String& path, bool includeFirst);
    // Appends one entry: the inverse of readPath.
    bool appendName(const char* text);
};
