#pragma once
#include "framework/files/fstream.h"
#include "framework/gui/description/ftagnode.h"
#include "framework/gui/draw/ucolor.h"

#include <span>

// The fields of one node kind, each described once: its attribute (read and
// written in the table's order; none without a name) and its place in the
// stored record (none below 0; the record holds the places in rising order).
// A kind's own fields follow its base class's in both forms.
template <class Node> struct UINodeFields
{
    using ReadText = void (*)(Node& node, const UIAttributes& list, const char* name);
    using WriteText = void (*)(const Node& node, UIAttributes& list, const char* name);
    using ReadRecord = bool (*)(Node& node, FStream& stream);
    using WriteRecord = bool (*)(const Node& node, FStream& stream);

    struct Field
    {
        const char* name;
        ReadText readText;
        WriteText writeText;
        int32_t record = -1;
        ReadRecord readRecord = nullptr;
        WriteRecord writeRecord = nullptr;
    };

    // ---- walking a table

    static void readAttributes(Node& node, const UIAttributes& list, std::span<const Field> fields)
    {
        for (const Field& f : fields)
            if (f.readText) f.readText(node, list, f.name);
    }

    static void writeAttributes(const Node& node, UIAttributes& list, std::span<const Field> fields)
    {
        for (const Field& f : fields)
            if (f.writeText) f.writeText(node, list, f.name);
    }

    static bool read(Node& node, FStream& stream, std::span<const Field> fields)
    {
        for (int32_t place = 0; const Field* f = atPlace(fields, place); ++place)
            if (!f->readRecord(node, stream)) return false;
        return true;
    }

    static bool write(const Node& node, FStream& stream, std::span<const Field> fields)
    {
        for (int32_t place = 0; const Field* f = atPlace(fields, place); ++place)
            if (!f->writeRecord(node, stream)) return false;
        return true;
    }

    // ---- the stored forms of the field types

    static bool readValue(FStream& s, int32_t& v) { return s.readInt32(v); }
    static bool readValue(FStream& s, int16_t& v) { return s.readInt16(v); }
    static bool readValue(FStream& s, FString& v) { return UINodeStream::readText(s, v); }
    static bool readValue(FStream& s, UColor& v) { return UINodeStream::readColor(s, v); }
    static bool readValue(FStream& s, URect& v) { return UINodeStream::readRect(s, v); }
    static bool readValue(FStream& s, UPoint& v) { return UINodeStream::readPoint(s, v); }
    static bool writeValue(FStream& s, int32_t v) { return s.writeInt32(v); }
    static bool writeValue(FStream& s, int16_t v) { return s.writeInt16(v); }
    static bool writeValue(FStream& s, const FString& v) { return UINodeStream::writeText(s, v.text()); }
    static bool writeValue(FStream& s, const UColor& v) { return UINodeStream::writeColor(s, v); }
    static bool writeValue(FStream& s, const URect& v) { return UINodeStream::writeRect(s, v); }
    static bool writeValue(FStream& s, const UPoint& v) { return UINodeStream::writePoint(s, v); }

    template <auto F> static bool readStored(Node& node, FStream& stream) { return readValue(stream, node.*F); }
    template <auto F> static bool writeStored(const Node& node, FStream& stream) { return writeValue(stream, node.*F); }

    // A field of the record alone.
    template <auto F> static Field stored(int32_t record)
    {
        return { nullptr, nullptr, nullptr, record, readStored<F>, writeStored<F> };
    }
    // Kept in the record's layout without a meaning: written as 0, skipped on reading.
    static Field reserved(int32_t record)
    {
        return { nullptr, nullptr, nullptr, record,
            [](Node&, FStream& s) {
                int32_t ignored = 0;
                return s.readInt32(ignored);
            },
            [](const Node&, FStream& s) { return s.writeInt32(0); } };
    }
    // An attribute with hand-made readers, stored as its member or not at all.
    template <auto F = nullptr>
    static Field custom(const char* name, ReadText readText, WriteText writeText, int32_t record = -1)
    {
        if constexpr (F == nullptr)
            return { name, readText, writeText, -1, nullptr, nullptr };
        else
            return { name, readText, writeText, record, readStored<F>, writeStored<F> };
    }

    // The field stored with hand-made record readers.
    static Field storedAs(Field field, int32_t record, ReadRecord readRecord, WriteRecord writeRecord)
    {
        field.record = record;
        field.readRecord = readRecord;
        field.writeRecord = writeRecord;
        return field;
    }

    // ---- attributes

    template <auto F> static Field withText(const char* name, ReadText readText, int32_t record)
    {
        return { name, readText,
            [](const Node& n, UIAttributes& l, const char* a) { l.setAttribute(a, (n.*F).text()); }, record,
            record < 0 ? nullptr : readStored<F>, record < 0 ? nullptr : writeStored<F> };
    }
    // Text: "" when missing.
    template <auto F> static Field text(const char* name, int32_t record = -1)
    {
        return withText<F>(
            name,
            [](Node& n, const UIAttributes& l, const char* a) {
                const char* t = l.findAttribute(a);
                n.*F = t ? t : "";
            },
            record);
    }
    // Text: kept when missing.
    template <auto F> static Field givenText(const char* name, int32_t record = -1)
    {
        return withText<F>(
            name,
            [](Node& n, const UIAttributes& l, const char* a) {
                if (const char* t = l.findAttribute(a)) n.*F = t;
            },
            record);
    }
    // A user-visible text, translated while reading; kept when missing.
    template <auto F> static Field givenTranslated(const char* name, int32_t record = -1)
    {
        return withText<F>(
            name,
            [](Node& n, const UIAttributes& l, const char* a) {
                if (const char* t = l.findAttribute(a)) n.*F = UISyntax::translateText(t);
            },
            record);
    }
    // A user-visible text, translated while reading; "" when missing.
    template <auto F> static Field translated(const char* name, int32_t record = -1)
    {
        return withText<F>(
            name,
            [](Node& n, const UIAttributes& l, const char* a) {
                const char* t = UISyntax::translateText(l.findAttribute(a));
                n.*F = t ? t : "";
            },
            record);
    }

    // An integer ("#" hexadecimal or decimal); Default when missing.
    template <auto F, int32_t Default> static Field integer(const char* name, int32_t record = -1)
    {
        return { name,
            [](Node& n, const UIAttributes& l, const char* a) {
                n.*F = static_cast<std::remove_reference_t<decltype(n.*F)>>(l.getIntAttribute(a, Default));
            },
            [](const Node& n, UIAttributes& l, const char* a) { l.setIntAttribute(a, n.*F); }, record,
            record < 0 ? nullptr : readStored<F>, record < 0 ? nullptr : writeStored<F> };
    }
    // A decimal; kept when missing.
    template <auto F> static Field givenInteger(const char* name, int32_t record = -1)
    {
        return { name, [](Node& n, const UIAttributes& l, const char* a) { l.readIntAttribute(a, n.*F); },
            [](const Node& n, UIAttributes& l, const char* a) { l.setIntAttribute(a, n.*F); }, record,
            record < 0 ? nullptr : readStored<F>, record < 0 ? nullptr : writeStored<F> };
    }

    // Flag words of the table; 0 when missing.
    template <auto F, const auto& Words> static Field flags(const char* name, int32_t record = -1)
    {
        return { name,
            [](Node& n, const UIAttributes& l, const char* a) {
                n.*F = static_cast<std::remove_reference_t<decltype(n.*F)>>(
                    parseWordFlags(l.findAttribute(a), Words, uiWordCount(Words)));
            },
            writeFlags<F, Words>, record, record < 0 ? nullptr : readStored<F>, record < 0 ? nullptr : writeStored<F> };
    }
    // Flag words of the table; kept when missing.
    template <auto F, const auto& Words> static Field givenFlags(const char* name, int32_t record = -1)
    {
        return { name,
            [](Node& n, const UIAttributes& l, const char* a) {
                if (const char* t = l.findAttribute(a)) n.*F = parseWordFlags(t, Words, uiWordCount(Words));
            },
            writeFlags<F, Words>, record, record < 0 ? nullptr : readStored<F>, record < 0 ? nullptr : writeStored<F> };
    }
    template <auto F, const auto& Words> static void writeFlags(const Node& n, UIAttributes& l, const char* a)
    {
        FTypes::String t;
        writeWordFlags(t, n.*F, Words, uiWordCount(Words));
        l.setAttribute(a, t.text());
    }
    // One word of the table; 0 when missing or unknown.
    template <auto F, const auto& Words> static Field choice(const char* name, int32_t record = -1)
    {
        return { name,
            [](Node& n, const UIAttributes& l, const char* a) {
                n.*F = parseWordChoice(l.findAttribute(a), Words, uiWordCount(Words), 0);
            },
            [](const Node& n, UIAttributes& l, const char* a) {
                l.setAttribute(a, writeWordChoice(n.*F, Words, uiWordCount(Words)));
            },
            record, record < 0 ? nullptr : readStored<F>, record < 0 ? nullptr : writeStored<F> };
    }

    // "x,y"; kept when missing or malformed.
    template <auto F> static Field point(const char* name, int32_t record = -1)
    {
        return { name, [](Node& n, const UIAttributes& l, const char* a) { l.getPointAttribute(a, n.*F); },
            [](const Node& n, UIAttributes& l, const char* a) { l.setPointAttribute(a, n.*F); }, record,
            record < 0 ? nullptr : readStored<F>, record < 0 ? nullptr : writeStored<F> };
    }
    // A colour; kept when missing or malformed.
    template <auto F> static Field color(const char* name, int32_t record = -1)
    {
        return { name, [](Node& n, const UIAttributes& l, const char* a) { l.getColorAttribute(a, n.*F); },
            [](const Node& n, UIAttributes& l, const char* a) {
                FTypes::String t;
                UColor::toString(n.*F, t);
                l.setAttribute(a, t.text());
            },
            record, record < 0 ? nullptr : readStored<F>, record < 0 ? nullptr : writeStored<F> };
    }
    // Edge attachment words; kept when missing.
    template <auto F> static Field attach(const char* name, int32_t record = -1)
    {
        return { name,
            [](Node& n, const UIAttributes& l, const char* a) {
                if (const char* t = l.findAttribute(a)) n.*F = UISyntax::parseAttach(t);
            },
            [](const Node& n, UIAttributes& l, const char* a) {
                FTypes::String t;
                UISyntax::writeAttach(t, n.*F);
                l.setAttribute(a, t.text());
            },
            record, record < 0 ? nullptr : readStored<F>, record < 0 ? nullptr : writeStored<F> };
    }

private:
    static const Field* atPlace(std::span<const Field> fields, int32_t place)
    {
        for (const Field& f : fields)
            if (f.record == place) return &f;
        return nullptr;
    }
};

// The four operations of a kind that has a field table, after its base's.
#define UI_NODE_FIELD_IO(Node, Base, table)                                                                            \
    void Node::readAttributes(const UIAttributes& list)                                                                \
    {                                                                                                                  \
        Base::readAttributes(list);                                                                                    \
        UINodeFields<Node>::readAttributes(*this, list, table);                                                        \
    }                                                                                                                  \
    void Node::writeAttributes(UIAttributes& list) const                                                               \
    {                                                                                                                  \
        Base::writeAttributes(list);                                                                                   \
        UINodeFields<Node>::writeAttributes(*this, list, table);                                                       \
    }                                                                                                                  \
    bool Node::read(FStream& stream)                                                                                   \
    {                                                                                                                  \
        return Base::read(stream) && UINodeFields<Node>::read(*this, stream, table);                                   \
    }                                                                                                                  \
    bool Node::write(FStream& stream) const                                                                            \
    {                                                                                                                  \
        return Base::write(stream) && UINodeFields<Node>::write(*this, stream, table);                                 \
    }
