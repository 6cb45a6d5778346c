/*
 * Moves a tag node's members to and from two outside forms, an attribute list and a binary record,
 * as directed by tables of field entries. The attribute walks go through a table in its own order,
 * while the record walks ask for places 0, 1, 2 and so on, so the two orders are independent. In
 * both forms an entry's own function pointer is used where it is set, and the shared routines
 * serve the rest. A record walk stops at the first field that fails, and the fields read before it
 * keep their new values.
 */
#include "framework/gui/description/fnodefields.h"

#include "framework/files/fstream.h"

namespace {

// Whatever is not i16 is taken as i32, so callers may pass only members of these two types; the
// pointers of other types leave i32 null.
int32_t nodeFieldInt(const FTagNode& node, const UINodeMember& m)
{
    return m.type == UINodeMember::Type::i16 ? node.*m.i16 : node.*m.i32;
}

// An i16 member keeps only the low 16 bits of the value: 70000 is stored as 4464.
void setNodeFieldInt(FTagNode& node, const UINodeMember& m, int32_t value)
{
    if (m.type == UINodeMember::Type::i16)
        node.*m.i16 = int16_t(value);
    else
        node.*m.i32 = value;
}

} // namespace

// The syntax, not the member's type, decides which member pointer is used. A table entry must
// therefore pair a syntax with a fitting member, or a null member pointer is dereferenced.
void uiReadNodeField(FTagNode& node, const UIAttributes& list, const UINodeField& f)
{
    const UINodeMember& m = f.member;
    switch (f.syntax) {
    case UINodeSyntax::text: {
        const char* t = list.findAttribute(f.name);
        node.*m.text = t ? t : "";
        break;
    }
    case UINodeSyntax::givenText:
        if (const char* t = list.findAttribute(f.name))
            node.*m.text = t;
        break;
    // translateText hands null back as null, so a missing attribute ends as "".
    case UINodeSyntax::translated: {
        const char* t = UISyntax::translateText(list.findAttribute(f.name));
        node.*m.text = t ? t : "";
        break;
    }
    case UINodeSyntax::givenTranslated:
        if (const char* t = list.findAttribute(f.name))
            node.*m.text = UISyntax::translateText(t);
        break;
    case UINodeSyntax::integer:
        setNodeFieldInt(node, m, list.getIntAttribute(f.name, f.defaultValue));
        break;
    // This form writes through the i32 pointer directly, without setNodeFieldInt, so it suits
    // int32_t members only.
    case UINodeSyntax::givenInteger:
        list.readIntAttribute(f.name, node.*m.i32);
        break;
    case UINodeSyntax::flags:
        setNodeFieldInt(node, m, parseWordFlags(list.findAttribute(f.name), f.words, f.wordCount));
        break;
    case UINodeSyntax::givenFlags:
        if (const char* t = list.findAttribute(f.name))
            setNodeFieldInt(node, m, parseWordFlags(t, f.words, f.wordCount));
        break;
    case UINodeSyntax::choice:
        setNodeFieldInt(node, m, parseWordChoice(list.findAttribute(f.name), f.words, f.wordCount, 0));
        break;
    // Only a missing attribute keeps the member; one that is present but holds no word of the
    // table sets 0.
    case UINodeSyntax::givenChoice:
        if (const char* t = list.findAttribute(f.name))
            setNodeFieldInt(node, m, parseWordChoice(t, f.words, f.wordCount, 0));
        break;
    case UINodeSyntax::point:
        list.getPointAttribute(f.name, node.*m.point);
        break;
    case UINodeSyntax::color:
        list.getColorAttribute(f.name, node.*m.color);
        break;
    // Although it has no "given" in its name, this form also leaves the member alone when the
    // attribute is missing.
    case UINodeSyntax::attach:
        if (const char* t = list.findAttribute(f.name))
            setNodeFieldInt(node, m, UISyntax::parseAttach(t));
        break;
    // Fields that live in the record alone end here and take nothing from the list.
    case UINodeSyntax::none:
    case UINodeSyntax::reserved:
        break;
    }
}

// The "given" forms share the cases of the plain ones, because a member has a value at the time of
// writing and the difference matters only on reading.
void uiWriteNodeField(const FTagNode& node, UIAttributes& list, const UINodeField& f)
{
    const UINodeMember& m = f.member;
    FTypes::String t;
    switch (f.syntax) {
    case UINodeSyntax::text:
    case UINodeSyntax::givenText:
    case UINodeSyntax::translated:
    case UINodeSyntax::givenTranslated:
        list.setAttribute(f.name, (node.*m.text).text());
        break;
    case UINodeSyntax::integer:
    case UINodeSyntax::givenInteger:
        list.setIntAttribute(f.name, nodeFieldInt(node, m));
        break;
    // writeWordFlags empties the string before it adds words, so nothing has to be cleared here.
    // With no bit matched the attribute is set to "".
    case UINodeSyntax::flags:
    case UINodeSyntax::givenFlags:
        writeWordFlags(t, nodeFieldInt(node, m), f.words, f.wordCount);
        list.setAttribute(f.name, t.text());
        break;
    // A value that is not in the table is written as "", which the choice forms read back as 0.
    case UINodeSyntax::choice:
    case UINodeSyntax::givenChoice:
        list.setAttribute(f.name, writeWordChoice(nodeFieldInt(node, m), f.words, f.wordCount));
        break;
    case UINodeSyntax::point:
        list.setPointAttribute(f.name, node.*m.point);
        break;
    case UINodeSyntax::color:
        UColor::toString(node.*m.color, t);
        list.setAttribute(f.name, t.text());
        break;
    case UINodeSyntax::attach:
        UISyntax::writeAttach(t, nodeFieldInt(node, m));
        list.setAttribute(f.name, t.text());
        break;
    // A custom field with a null writer arrives here with the syntax none, which is how it stays
    // out of the written attributes.
    case UINodeSyntax::none:
    case UINodeSyntax::reserved:
        break;
    }
}

// Here the member's type decides, not the syntax, so a field made by stored(), with the syntax
// none, is still read from the record.
bool uiReadNodeRecord(FTagNode& node, FStream& stream, const UINodeField& f)
{
    const UINodeMember& m = f.member;
    // This must come before the switch: a reserved field has no member, and the type none would
    // make the whole record fail.
    if (f.syntax == UINodeSyntax::reserved) {
        int32_t ignored = 0;
        return stream.readInt32(ignored);
    }
    switch (m.type) {
    case UINodeMember::Type::i32:
        return stream.readInt32(node.*m.i32);
    case UINodeMember::Type::i16:
        return stream.readInt16(node.*m.i16);
    case UINodeMember::Type::text:
        return UINodeStream::readText(stream, node.*m.text);
    case UINodeMember::Type::color:
        return UINodeStream::readColor(stream, node.*m.color);
    case UINodeMember::Type::rect:
        return UINodeStream::readRect(stream, node.*m.rect);
    case UINodeMember::Type::point:
        return UINodeStream::readPoint(stream, node.*m.point);
    case UINodeMember::Type::none:
        break;
    }
    // Reached by a field that has a place but neither a member nor a record function of its own.
    return false;
}

bool uiWriteNodeRecord(const FTagNode& node, FStream& stream, const UINodeField& f)
{
    const UINodeMember& m = f.member;
    // The zero takes the same four bytes that reading skips, which keeps the fields after it at
    // their positions.
    if (f.syntax == UINodeSyntax::reserved)
        return stream.writeInt32(0);
    switch (m.type) {
    case UINodeMember::Type::i32:
        return stream.writeInt32(node.*m.i32);
    case UINodeMember::Type::i16:
        return stream.writeInt16(node.*m.i16);
    case UINodeMember::Type::text:
        return UINodeStream::writeText(stream, (node.*m.text).text());
    case UINodeMember::Type::color:
        return UINodeStream::writeColor(stream, node.*m.color);
    case UINodeMember::Type::rect:
        return UINodeStream::writeRect(stream, node.*m.rect);
    case UINodeMember::Type::point:
        return UINodeStream::writePoint(stream, node.*m.point);
    case UINodeMember::Type::none:
        break;
    }
    return false;
}

namespace {

// If two entries claim one place, the first in the table is used. Entries with the default place
// of -1 are not found, as the walks start at 0.
const UINodeFieldEntry* nodeFieldAtPlace(const UINodeFieldEntry* begin, const UINodeFieldEntry* end, int32_t place)
{
    for (const UINodeFieldEntry* f = begin; f != end; ++f)
        if (f->form.record == place)
            return f;
    return nullptr;
}

} // namespace

void UINodeFieldIO::readAttributes(FTagNode& node, const UIAttributes& list, const UINodeFieldEntry* begin,
                                   const UINodeFieldEntry* end)
{
    for (const UINodeFieldEntry* f = begin; f != end; ++f) {
        // The hand-written reader gets the attribute's name from the entry, so one function can
        // serve several fields.
        if (f->readText)
            f->readText(node, list, f->form.name);
        else
            uiReadNodeField(node, list, f->form);
    }
}

void UINodeFieldIO::writeAttributes(const FTagNode& node, UIAttributes& list, const UINodeFieldEntry* begin,
                                    const UINodeFieldEntry* end)
{
    for (const UINodeFieldEntry* f = begin; f != end; ++f) {
        // A field made by readingBy has no writer of its own but keeps its syntax, so the shared
        // routine writes it.
        if (f->writeText)
            f->writeText(node, list, f->form.name);
        else
            uiWriteNodeField(node, list, f->form);
    }
}

// The walk ends at the first place without an entry and then reports success. Places must
// therefore run from 0 without a gap: with 0, 1 and 3 in the table, 3 would not be read. An empty
// table reads nothing and returns true.
bool UINodeFieldIO::read(FTagNode& node, FStream& stream, const UINodeFieldEntry* begin, const UINodeFieldEntry* end)
{
    for (int32_t place = 0; const UINodeFieldEntry* f = nodeFieldAtPlace(begin, end, place); ++place)
        if (!(f->readRecord ? f->readRecord(node, stream) : uiReadNodeRecord(node, stream, f->form)))
            return false;
    return true;
}

// Walks the places just as read does; the record carries no names or tags, so the two must agree
// on order and size for each field.
bool UINodeFieldIO::write(const FTagNode& node, FStream& stream, const UINodeFieldEntry* begin,
                          const UINodeFieldEntry* end)
{
    for (int32_t place = 0; const UINodeFieldEntry* f = nodeFieldAtPlace(begin, end, place); ++place)
        if (!(f->writeRecord ? f->writeRecord(node, stream) : uiWriteNodeRecord(node, stream, f->form)))
            return false;
    return true;
}
