#pragma once
#include "framework/base/fstring.h"
#include "framework/base/upoint.h"
#include "framework/base/urect.h"
#include "framework/gui/description/uiattributes.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class FStream;
class FViewNode;
class UColor;
class UIDescription;

// A word of a fixed vocabulary and its bits.
struct UIWord
{
    const char* word;
    int64_t value;
};

// The word-list rule: each table word counts when its first occurrence in the
// text stands alone (no letter before or after it); the values of the words
// that count, ORed, low 32 bits.
int32_t parseWordFlags(const char* text, const UIWord* table, int32_t count);
// The first table word that counts; the default when none.
int32_t parseWordChoice(const char* text, const UIWord* table, int32_t count, int32_t defaultValue);
// The words whose values share a bit with the flags, joined by "|".
void writeWordFlags(FTypes::String& out, int32_t flags, const UIWord* table, int32_t count);
// The word of the value, "" when it has none.
const char* writeWordChoice(int32_t value, const UIWord* table, int32_t count);
template <size_t N>
constexpr int32_t uiWordCount(const UIWord (&)[N])
{
    return int32_t(N);
}

// The syntaxes of the description's attribute values.
namespace UISyntax {
// "#" then hexadecimal digits (the character after "#" is skipped), or a
// decimal with an optional sign; false when there are no digits.
bool parseInteger(const char* text, int32_t& out);
// A leading decimal (optional blanks, optional sign); false without digits.
bool parseDecimal(const char*& text, int32_t& out);
// "*" reads as 2147483647; four decimals separated by commas.
bool parseFour(const char* text, int32_t values[4]);
// Colour text, scheme standard colour name or scheme named colour.
bool parseColor(const char* text, UColor& out);
// "\\" becomes "/" when read, "/" becomes "\\" when written.
void readPath(FString& field, const char* text);
void writePath(FTypes::String& out, const char* path);
// Name comparison of the description: the default mode, an empty name
// greater than any non-empty one.
int32_t compareNames(const char* a, const char* b);
bool namesEqual(const char* a, const char* b);
// Sums and differences of coordinates, held within 32 bits (unbounded
// sizes are 2147483647).
int32_t clampAdd(int32_t a, int32_t b);
int32_t clampSub(int32_t a, int32_t b);
// Edge attachment: exactly "all" is 0xF00, else the words "left" 0x100,
// "top" 0x200, "right" 0x400 and "bottom" 0x800.
int32_t parseAttach(const char* text);
void writeAttach(FTypes::String& out, int32_t attach);
// The translation of a user-visible text while reading, when the
// description translates; its untranslated key while writing.
const char* translateText(const char* text);
const char* untranslateText(const char* text);
} // namespace UISyntax

// The stored text form of node bodies, refusing texts above 50000 bytes.
namespace UINodeStream {
bool readText(FStream& stream, FString& out);
bool writeText(FStream& stream, const char* text);
bool readColor(FStream& stream, UColor& out);
bool writeColor(FStream& stream, const UColor& color);
bool readRect(FStream& stream, URect& out);
bool writeRect(FStream& stream, const URect& r);
bool readPoint(FStream& stream, UPoint& out);
bool writePoint(FStream& stream, const UPoint& p);
// A count, then each attribute's name and value; none for a missing list.
// Reading replaces the list; a repeated name is kept as a pair of its own
// or, without keepRepeats, replaces the earlier value.
bool readAttributes(FStream& stream, UIAttributes*& list, bool keepRepeats);
bool writeAttributes(FStream& stream, const UIAttributes* list);
} // namespace UINodeStream

// Identity of a node class: its type id (its index in the tag table), the
// kind test up its chain of tagged base classes, and a fresh node of its class.
#define UI_DECLARE_NODE(Name, Base, Id)                                                                             \
public:                                                                                                            \
    static constexpr int32_t kType = Id;                                                                           \
    int32_t getType() const override { return Id; }                                                               \
    bool isKindOf(int32_t type) const override { return type == Id || Base::isKindOf(type); }                      \
    FTagNode* newInstance() const override { return new Name; }

// A node class with its own attribute form and stored record.
#define UI_DECLARE_FIELD_NODE(Name, Base, Id)                                                                          \
    UI_DECLARE_NODE(Name, Base, Id)                                                                                    \
    void readAttributes(const UIAttributes& list) override;                                                            \
    void writeAttributes(UIAttributes& list) const override;                                                           \
    bool read(FStream& stream) override;                                                                               \
    bool write(FStream& stream) const override;

// A node kind that adds nothing to its base but its identity.
#define UI_NODE_KIND(Name, Base, Id)                                                                                   \
    class Name : public Base                                                                                           \
    {                                                                                                                  \
        UI_DECLARE_NODE(Name, Base, Id)                                                                                \
    }

// A node kind that only adds fields (the members after the id, with their
// defaults), read and stored through the kind's field table.
#define UI_FIELD_NODE_KIND(Name, Base, Id, ...)                                                                        \
    class Name : public Base                                                                                           \
    {                                                                                                                  \
        UI_DECLARE_FIELD_NODE(Name, Base, Id)                                                                          \
        __VA_ARGS__                                                                                                    \
    }

// A field kind that is valid only where the condition over its fields holds.
#define UI_VALID_FIELD_NODE_KIND(Name, Base, Id, valid, ...)                                                           \
    class Name : public Base                                                                                           \
    {                                                                                                                  \
        UI_DECLARE_FIELD_NODE(Name, Base, Id)                                                                          \
        bool isValid() const override { return valid; }                                                                \
        __VA_ARGS__                                                                                                    \
    }

// A node of the skin description: one per element. A node owns its children
// and is owned by its parent (the root by its UIDescription); not counted.
// Main thread only.
class FTagNode
{
public:
    static constexpr int32_t kType = 0;
    static constexpr int32_t kTagCount = 93;
    // The longest text a node keeps (the stored form refuses longer ones).
    static constexpr int32_t kMaxTextLength = 49999;

    FTagNode() = default;
    FTagNode(const FTagNode&) = delete;
    FTagNode& operator=(const FTagNode&) = delete;
    virtual ~FTagNode();

    virtual void readAttributes(const UIAttributes& list);
    virtual void writeAttributes(UIAttributes& list) const;
    virtual bool resolve();
    // The reader drops a fresh node that answers false.
    virtual bool isValid() const { return true; }
    virtual void setText(const char* /*text*/) {}
    virtual const char* getText() const { return nullptr; }
    virtual UIDescription* getDescription() const;
    // The binary record body; true when every field was read or written.
    virtual bool read(FStream& stream);
    virtual bool write(FStream& stream) const;
    virtual FTagNode* newInstance() const { return new FTagNode; }
    virtual int32_t getType() const { return 0; }
    virtual bool isKindOf(int32_t type) const { return type == 0; }

    // The tree

    // A fresh node of the tag-table entry; null for an entry without a class.
    static FTagNode* createTagNode(int32_t type);
    // The entry's tag text; null outside the table.
    static const char* getTagName(int32_t type);
    // The index of a tag (exact comparison); -1 when it is not in the table.
    static int32_t findTag(const char* tag);

    bool addChild(FTagNode* child);
    bool addChildSorted(FTagNode* child);
    bool insertChild(FTagNode* child, int32_t index);
    // Does not destroy the child, which keeps its parent pointer.
    bool removeChild(FTagNode* child);
    int32_t removeChildrenOfType(int32_t type);
    FTagNode* findAncestorOfType(int32_t type) const;
    FTagNode* findChild(const char* name, int32_t kind, bool deep) const;
    FTagNode* findSortedChild(const char* name, int32_t kind) const;
    FTagNode* findChildIndexed(const char* name, int32_t kind) const;
    FViewNode* findViewNode(const char* name, bool throughVariants) const;
    FViewNode* findViewNodeThroughVariants(const char* name) const;
    FTagNode* previousViewSibling() const;
    void appendName(const char* text);

    // The property children (type 42).
    int32_t getPropertyCount() const;
    const char* getPropertyNameAt(int32_t index) const;
    const char* getPropertyValueAt(int32_t index) const;
    const char* getProperty(const char* name) const;
    int32_t getIntProperty(const char* name, int32_t defaultValue) const;
    bool getBoolProperty(const char* name, bool defaultValue) const;

    FTagNode* getParent() const { return parent; }
    int32_t getChildCount() const { return int32_t(children.size()); }
    FTagNode* getChild(int32_t index) const { return children[size_t(index)]; }
    const char* getName() const { return name.text(); }
    const char* getData() const { return data.text(); }
    void setName(const char* text) { name = text ? text : ""; }
    void setData(const char* text) { data = text ? text : ""; }

    FTagNode* parent = nullptr;
    std::vector<FTagNode*> children;
    FString name;
    FString data;
    // The text line the element was read from (1-based); 0 when the node was
    // made otherwise. Errors of a build name it.
    int32_t line = 0;
};
