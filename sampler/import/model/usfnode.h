#pragma once
#include <cstdint>

// A named node of a tree. A node owns its name and its children; deleting it
// takes it out of its sibling chain and deletes its whole subtree bottom-up
// without recursion, so no depth a source file can produce overflows the stack.
// One thread at a time.
class UsfNode
{
public:
    UsfNode() = default;
    UsfNode(const UsfNode&) = delete;
    UsfNode& operator=(const UsfNode&) = delete;
    virtual ~UsfNode();

    // Null or empty text leaves the node nameless.
    void setName(const char* text);
    const char* getName() const { return name; }
    // Copies at most max characters and a terminating zero (the buffer holds
    // max + 1 bytes); returns the copied length.
    int32_t copyName(char* buffer, int32_t max) const;
    // Case-sensitive; a nameless node equals nothing.
    bool nameEquals(const char* text) const;

    UsfNode* getNext() const { return next; }
    UsfNode* getPrev() const { return prev; }
    UsfNode* getParent() const { return parent; }
    UsfNode* getFirstChild() const { return firstChild; }
    // Raw links: they do not keep the tree's invariants, the operations below do.
    void setNext(UsfNode* node) { next = node; }
    void setPrev(UsfNode* node) { prev = node; }
    void setParent(UsfNode* node) { parent = node; }
    void setFirstChild(UsfNode* node)
    {
        firstChild = node;
        lastChild = nullptr;
    }

    // The child must not be linked elsewhere. Costs the same however many
    // children there are, unless raw links changed the chain since.
    void appendChild(UsfNode* child);
    void insertFirstChild(UsfNode* child);
    // The node becomes this node's next sibling.
    void insertAfter(UsfNode* node);
    // Out of the sibling chain; the parent pointer stays.
    void unlink();

    UsfNode* findChild(const char* text) const;
    UsfNode* getChild(int32_t index) const;
    int32_t getChildCount() const;
    // Siblings before this node.
    int32_t getIndex() const;
    // The leaves below this node in depth-first order: null starts, null ends.
    // A caller that moves or deletes a leaf fetches the following one first.
    UsfNode* nextLeaf(UsfNode* previous) const;

    // Sibling links followed, in all trees, to find the end of a chain for
    // appending or to update it on unlinking: a count of work for tests.
    static uint64_t tailSearchSteps();

protected:
    // Program and sample names become file names in the content browser: for
    // such nodes "/" turns into "_" and the names "." and ".." into "_", "__".
    void setFileSafeNames() { fileSafeNames = true; }

private:
    char* name = nullptr;
    UsfNode* next = nullptr;
    UsfNode* prev = nullptr;
    UsfNode* parent = nullptr;
    UsfNode* firstChild = nullptr;
    // The last child, or null when unknown (then found by walking). A tree's
    // root keeps the last top-level node here.
    UsfNode* lastChild = nullptr;
    bool fileSafeNames = false;

    friend class UsfTree;
};

// A list of top-level nodes hanging on the `next` link of an embedded nameless
// root; a top-level node has no parent and the first one's `prev` is the root.
// Destroying the tree deletes every top-level node, first to last.
class UsfTree
{
public:
    UsfTree() = default;
    UsfTree(const UsfTree&) = delete;
    UsfTree& operator=(const UsfTree&) = delete;
    virtual ~UsfTree();

    void append(UsfNode* node);
    UsfNode* at(int32_t index) const;
    int32_t count() const;
    void clear();
    UsfNode* first() const { return root.getNext(); }

private:
    UsfNode root;
};

// Replaces the characters of a name that would let it name another place when
// it is used as a file name: "/" anywhere, and a name that is all "." of one
// or two characters. Works in place on a zero-terminated text.
void usfMakeFileSafeName(char* text);
