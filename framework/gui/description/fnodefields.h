#pragma once
#include "framework/gui/description/ftagnode.h"
#include "framework/gui/draw/ucolor.h"

#include <cstddef>
#include <iterator>
#include <type_traits>

// The member a field names, held as a member of the node base with its type.
struct UINodeMember
{
    enum class Type : uint8_t { none, i32, i16, text, color, rect, point };

    Type type = Type::none;
    int32_t FTagNode::*i32 = nullptr;
    int16_t FTagNode::*i16 = nullptr;
    FString FTagNode::*text = nullptr;
    UColor FTagNode::*color = nullptr;
    URect FTagNode::*rect = nullptr;
    UPoint FTagNode::*point = nullptr;
};

// How a field's attribute is read and written. The "given" forms keep the
// member when the attribute is missing; the others set their default.
enum class UINodeSyntax : uint8_t {
    none,
    text, // "" when missing
    givenText,
    translated, // a user-visible text, translated while reading
    givenTranslated,
    integer, // "#" hexadecimal or decimal
    givenInteger, // decimal
    flags, // the words of a table, 0 when missing
    givenFlags,
    choice, // one word of a table, 0 when missing or unknown
    givenChoice, // 0 when unknown
    point, // "x,y", kept when malformed
    color, // kept when malformed
    attach, // edge attachment words
    reserved, // no attribute; stored as 0, skipped on reading
};

// A field in the forms every kind shares.
struct UINodeField
{
    const char* name = nullptr;
    UINodeSyntax syntax = UINodeSyntax::none;
    int32_t record = -1;
    UINodeMember member;
    const UIWord* words = nullptr;
    int32_t wordCount = 0;
    int32_t defaultValue = 0;
};

void uiReadNodeField(FTagNode& node, const UIAttributes& list, const UINodeField& field);
void uiWriteNodeField(const FTagNode& node, UIAttributes& list, const UINodeField& field);
bool uiReadNodeRecord(FTagNode& node, FStream& stream, const UINodeField& field);
bool uiWriteNodeRecord(const FTagNode& node, FStream& stream, const UINodeField& field);

// The fields of one node kind, each described once: its attribute (read and
// written in the table's order) and its place in the stored record (none
// below 0; the record holds the places in rising order). A kind's own fields
// follow its base class's in both forms. A field may read or write by hand
// where its kind does something of its own.
struct UINodeFieldEntry
{
    using ReadText = void (*)(FTagNode& node, const UIAttributes& list, const char* name);
    using WriteText = void (*)(const FTagNode& node, UIAttributes& list, const char* name);
    using ReadRecord = bool (*)(FTagNode& node, FStream& stream);
    using WriteRecord = bool (*)(const FTagNode& node, FStream& stream);

    UINodeField form;
    ReadText readText = nullptr;
    WriteText writeText = nullptr;
    ReadRecord readRecord = nullptr;
    WriteRecord writeRecord = nullptr;
};

// Walking a kind's table.
namespace UINodeFieldIO {
void readAttributes(
    FTagNode& node, const UIAttributes& list, const UINodeFieldEntry* begin, const UINodeFieldEntry* end);
void writeAttributes(
    const FTagNode& node, UIAttributes& list, const UINodeFieldEntry* begin, const UINodeFieldEntry* end);
bool read(FTagNode& node, FStream& stream, const UINodeFieldEntry* begin, const UINodeFieldEntry* end);
bool write(const FTagNode& node, FStream& stream, const UINodeFieldEntry* begin, const UINodeFieldEntry* end);
} // namespace UINodeFieldIO

// The makers of a kind's fields; members are given as the kind's.
template <class Node> struct UINodeFields
{
    using Field = UINodeFieldEntry;
    using ReadText = Field::ReadText;
    using WriteText = Field::WriteText;
    using ReadRecord = Field::ReadRecord;
    using WriteRecord = Field::WriteRecord;

    // The members

    template <class T> static constexpr UINodeMember member(T Node::*m)
    {
        using Type = UINodeMember::Type;
        UINodeMember r;
        if constexpr (std::is_same_v<T, int32_t>)
            r = { Type::i32, static_cast<int32_t FTagNode::*>(m) };
        else if constexpr (std::is_same_v<T, int16_t>)
            r = { Type::i16, nullptr, static_cast<int16_t FTagNode::*>(m) };
        else if constexpr (std::is_same_v<T, FString>)
            r = { Type::text, nullptr, nullptr, static_cast<FString FTagNode::*>(m) };
        else if constexpr (std::is_same_v<T, UColor>)
            r = { Type::color, nullptr, nullptr, nullptr, static_cast<UColor FTagNode::*>(m) };
        else if constexpr (std::is_same_v<T, URect>)
            r = { Type::rect, nullptr, nullptr, nullptr, nullptr, static_cast<URect FTagNode::*>(m) };
        else {
            static_assert(
                std::is_same_v<T, UPoint>, "a node field holds a number, a text, a colour, a rectangle or a point");
            r = { Type::point, nullptr, nullptr, nullptr, nullptr, nullptr, static_cast<UPoint FTagNode::*>(m) };
        }
        return r;
    }

    // The fields

    template <class M>
    static constexpr Field standard(UINodeSyntax syntax, M m, const char* name, int32_t record,
        const UIWord* words = nullptr, int32_t wordCount = 0, int32_t defaultValue = 0)
    {
        Field f;
        f.form = { name, syntax, record, member(m), words, wordCount, defaultValue };
        return f;
    }
    // A maker of the fields of one syntax: a member and its attribute's name,
    // and for the word syntaxes the words of its table.
    template <UINodeSyntax syntax> struct Maker
    {
        template <class M> constexpr Field operator()(M m, const char* name, int32_t record = -1) const
        {
            return standard(syntax, m, name, record);
        }
    };
    template <UINodeSyntax syntax> struct WordMaker
    {
        template <class M, size_t N>
        constexpr Field operator()(M m, const UIWord (&words)[N], const char* name, int32_t record = -1) const
        {
            return standard(syntax, m, name, record, words, int32_t(N));
        }
    };
    static constexpr Maker<UINodeSyntax::text> text {};
    static constexpr Maker<UINodeSyntax::givenText> givenText {};
    static constexpr Maker<UINodeSyntax::translated> translated {};
    static constexpr Maker<UINodeSyntax::givenTranslated> givenTranslated {};
    template <class M> static constexpr Field integer(M m, int32_t defaultValue, const char* name, int32_t record = -1)
    {
        return standard(UINodeSyntax::integer, m, name, record, nullptr, 0, defaultValue);
    }
    static constexpr Maker<UINodeSyntax::givenInteger> givenInteger {};
    static constexpr WordMaker<UINodeSyntax::flags> flags {};
    static constexpr WordMaker<UINodeSyntax::givenFlags> givenFlags {};
    static constexpr WordMaker<UINodeSyntax::choice> choice {};
    static constexpr WordMaker<UINodeSyntax::givenChoice> givenChoice {};
    static constexpr Maker<UINodeSyntax::point> point {};
    static constexpr Maker<UINodeSyntax::color> color {};
    static constexpr Maker<UINodeSyntax::attach> attach {};
    // A member of the record alone.
    template <class M> static constexpr Field stored(M m, int32_t record)
    {
        return standard(UINodeSyntax::none, m, nullptr, record);
    }
    // Kept in the record's layout without a meaning: written as 0, skipped on reading.
    static constexpr Field reserved(int32_t record)
    {
        Field f;
        f.form.syntax = UINodeSyntax::reserved;
        f.form.record = record;
        return f;
    }

    // An attribute read and written by hand (a null writer: never written),
    // stored as the member or not at all.
    static constexpr Field custom(const char* name, ReadText readText, WriteText writeText)
    {
        Field f;
        f.form.name = name;
        f.readText = readText;
        f.writeText = writeText;
        return f;
    }
    template <class M>
    static constexpr Field custom(M m, const char* name, ReadText readText, WriteText writeText, int32_t record)
    {
        Field f = standard(UINodeSyntax::none, m, name, record);
        f.readText = readText;
        f.writeText = writeText;
        return f;
    }
    // The field read by hand, written as it is.
    static constexpr Field readingBy(ReadText readText, Field field)
    {
        field.readText = readText;
        return field;
    }
    // The field stored by hand.
    static constexpr Field storedAs(Field field, int32_t record, ReadRecord readRecord, WriteRecord writeRecord)
    {
        field.form.record = record;
        field.readRecord = readRecord;
        field.writeRecord = writeRecord;
        return field;
    }
};

// The four operations of a kind that has a field table, after its base's.
#define UI_NODE_FIELD_IO(Node, Base, table)                                                                            \
    void Node::readAttributes(const UIAttributes& list)                                                                \
    {                                                                                                                  \
        Base::readAttributes(list);                                                                                    \
        UINodeFieldIO::readAttributes(*this, list, std::begin(table), std::end(table));                                \
    }                                                                                                                  \
    void Node::writeAttributes(UIAttributes& list) const                                                               \
    {                                                                                                                  \
        Base::writeAttributes(list);                                                                                   \
        UINodeFieldIO::writeAttributes(*this, list, std::begin(table), std::end(table));                               \
    }                                                                                                                  \
    bool Node::read(FStream& stream)                                                                                   \
    {                                                                                                                  \
        return Base::read(stream) && UINodeFieldIO::read(*this, stream, std::begin(table), std::end(table));           \
    }                                                                                                                  \
    bool Node::write(FStream& stream) const                                                                            \
    {                                                                                                                  \
        return Base::write(stream) && UINodeFieldIO::write(*this, stream, std::begin(table), std::end(table));         \
    }

// A kind's field table and its four operations, after its base's: the
// fields are given by the makers of UINodeFields<Node>, without the prefix.
#define UI_NODE_FIELD_TABLE(Node, Base, ...)                                                                           \
    namespace {                                                                                                        \
    struct Node##FieldTable : UINodeFields<Node>                                                                       \
    {                                                                                                                  \
        static constexpr Field list[] = { __VA_ARGS__ };                                                               \
    };                                                                                                                 \
    }                                                                                                                  \
    UI_NODE_FIELD_IO(Node, Base, Node##FieldTable::list)
