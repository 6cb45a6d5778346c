/*
 * Turns an attribute tree into lines of XML and reads such text back into a tree. Writing walks
 * the tree depth first, one line per write, while an id table numbers the objects and a pending
 * list keeps those put off until after the members. Reading runs the tokenizer with a handler that
 * starts a nested parse for an element's content, with a context telling it what to fill.
 * References are gathered in an id map and joined to their definitions after the parse. Element
 * names, length limits and depth limits have to agree between the two halves.
 */
#include "framework/xml/fxmlarchive.h"

#include "framework/base/cmarray.h"
#include "framework/base/cmbuffer.h"
#include "framework/base/cmlinkedlist.h"
#include "framework/files/fmemorystream.h"
#include "framework/xml/fattributes.h"
#include "framework/xml/fxmlobject.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Spare line buffers of the writer, shared by all archives.
CmBufferPool& linePool()
{
    static CmBufferPool pool;
    return pool;
}

constexpr uint32_t kLineBufferSize = 1024;

// The root element's name must survive the reader's tokenizer unchanged.
bool isUsableRootName(const char* name)
{
    // The longest name let through has kTokenSize - 2 characters.
    if (!name || !*name || strlen(name) >= size_t(FXmlParser::kTokenSize - 1))
        return false;
    // These characters would end the name early or be taken as markup when the tag is read back.
    for (const char* p = name; *p; ++p)
        if (strchr(" \t\r\n/><&\"'=?!", *p))
            return false;
    return true;
}

// Answers null for a missing attribute and for a missing attribute array. The loop doesn't stop at
// the first match, so of two attributes with the same name the last one counts.
const char* attributeValue(CmArray* attributes, const char* name)
{
    const char* found = nullptr;
    for (int32_t i = 0; attributes && i < attributes->getCount(); ++i) {
        auto* a = static_cast<FXmlAttribute*>(attributes->at(i));
        if (a && strcmp(a->getName(), name) == 0)
            found = a->getValue();
    }
    return found;
}

// Gives 0 to 15, or -1 for any other character. The binary reader relies on the -1 to step over
// the tabs and line ends between digits.
int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

} // namespace

// One output line built in a buffer from the pool. Records when an attribute
// value is longer than the reader accepts.
struct FXmlArchiveLine
{
    CmBuffer buffer;
    bool tooLong = false;

    FXmlArchiveLine()
    {
        linePool().acquireInto(buffer, kLineBufferSize);
        buffer.rewind();
    }
    ~FXmlArchiveLine()
    {
        buffer.rewind();
        linePool().releaseFrom(buffer);
    }
    // The destructor hands the buffer back to the pool, so a copied line would hand back a buffer
    // it never acquired.
    FXmlArchiveLine(const FXmlArchiveLine&) = delete;
    FXmlArchiveLine& operator=(const FXmlArchiveLine&) = delete;

    // Clears the length mark together with the text, which lets one line object serve for many
    // lines in a row. Text not yet passed to writeLine is lost.
    FXmlArchiveLine& start(const char* text)
    {
        buffer.rewind();
        tooLong = false;
        buffer.putText(text);
        return *this;
    }
    FXmlArchiveLine& text(const char* t)
    {
        buffer.putText(t);
        return *this;
    }
    FXmlArchiveLine& attribute(const char* name, const char* value, bool escape)
    {
        buffer.putChar(' ');
        buffer.putText(name);
        buffer.putText("=\"");
        // The fill size before the value is kept so that the value can be measured as written,
        // with whatever escaping added to it.
        uint32_t before = buffer.getFillSize();
        if (escape)
            FXmlParser::appendEscaped(buffer, value);
        else
            buffer.putText(value ? value : "");
        // A value of kMaxAttributeValue - 1 characters still passes; one more marks the line. The
        // mark stays until the next start, and writeLine turns it into a failed write.
        if (buffer.getFillSize() - before >= uint32_t(FXmlParser::kMaxAttributeValue))
            tooLong = true;
        buffer.putChar('"');
        return *this;
    }
    FXmlArchiveLine& integer(const char* name, int64_t v)
    {
        char n[32];
        snprintf(n, sizeof n, "%lld", static_cast<long long>(v));
        return attribute(name, n, false);
    }
    // Fifty significant digits are far more than the 17 a double needs to come back unchanged. 0.5
    // is written as 0.5, while 0.1 becomes 0.1000000000000000055511151231257827021181583404541.
    // Sign, point and exponent add only a few characters, so 96 bytes are enough.
    FXmlArchiveLine& real(const char* name, double v)
    {
        char n[96];
        snprintf(n, sizeof n, "%.50g", v);
        return attribute(name, n, false);
    }
};


FXmlArchive::FXmlArchive(FStream* stream, bool writing)
    : FAttributeArchiveBase(stream, writing)
{
}

FXmlArchive::~FXmlArchive()
{
    linePool().trim(0);
}

// Writing.

bool FXmlArchive::writeLine(FXmlArchiveLine& line, int32_t level)
{
    // Tested before the indent goes out, so a refused line leaves no partial line in the stream.
    if (!stream || line.tooLong)
        return false;
    // Three spaces a level, in one write for the usual depths.
    static const char kIndent[] = "                                                ";
    constexpr int64_t kIndentChars = int64_t(sizeof kIndent) - 1;
    // A negative level is treated as 0. When the indent is longer than the constant, further
    // rounds write the rest.
    for (int64_t left = 3 * int64_t(std::max(level, 0)); left > 0;) {
        const int64_t n = std::min(left, kIndentChars);
        if (stream->writeRaw(kIndent, n) != n)
            return false;
        left -= n;
    }
    int64_t n = line.buffer.getFillSize();
    if (n > 0 && stream->writeRaw(line.buffer.getData(), n) != n)
        return false;
    return stream->writeInt8('\r');
}

bool FXmlArchive::writeEmptyLine()
{
    return stream && stream->writeInt8('\r');
}

bool FXmlArchive::write(const char* rootName, FAttributes& list)
{
    // The name is checked before the first write: a refused name leaves the stream untouched.
    if (!stream || !isUsableRootName(rootName))
        return false;
    FXmlArchiveLine line;
    line.start("<").text(rootName).text(">");
    if (!writeLine(line, 0))
        return false;
    FObjectIdTable table;
    CmLinkedList pending;
    // The list takes a reference to each deferred object, which keeps it alive until writePending
    // has written it.
    pending.ownership = CmContainer::kRetains;
    if (!writeMembers(list, table, pending, 1) || !writePending(table, pending))
        return false;
    line.start("</").text(rootName).text(">");
    return writeLine(line, 0);
}

// Writes the definitions that were put off, each followed by an empty line. With nothing pending
// it adds no line at all.
bool FXmlArchive::writePending(FObjectIdTable& table, CmLinkedList& pending)
{
    if (pending.isEmpty())
        return true;
    if (!writeEmptyLine())
        return false;
    // Writing one object can append others to the same list, so the loop goes on until the list is
    // empty rather than for a fixed count. Each definition starts again at level 1, which gives
    // its own members the full inline depth. The reference that came with removeFirst is given up
    // whether or not the write succeeded.
    while (CmObject* object = pending.removeFirst()) {
        bool ok = writeObject(object, table, pending, 1, nullptr) && writeEmptyLine();
        object->decRef();
        if (!ok)
            return false;
    }
    return true;
}

bool FXmlArchive::writeRootObjects(const char* rootName)
{
    if (!stream || !isUsableRootName(rootName))
        return false;
    FXmlArchiveLine line;
    line.start("<").text(rootName).text(">");
    if (!writeLine(line, 0) || !writeLine(line.start("<rootObjects>"), 1))
        return false;
    // One table and one pending list serve both kinds of root, so an object reached from several
    // of them is defined once and named by the same number everywhere.
    FObjectIdTable table;
    CmLinkedList pending;
    pending.ownership = CmContainer::kRetains;

    // The object of a root: an object, or the object behind an interface.
    auto rootObject = [](FStringIDAttribute* m) -> CmObject* {
        if (!m)
            return nullptr;
        if (CmObject* o = m->getObject())
            return o;
        return cmCast<CmObject>(m->getInterface());
    };

    // Reference roots are written as a name and a number alone; the object's definition follows
    // after the rootObjects element. A second root for the same object finds the number already
    // there and defers nothing. A root without an object fails the whole write.
    for (int32_t i = 0; referenceRoots && i < referenceRoots->getMemberCount(); ++i) {
        FStringIDAttribute* m = referenceRoots->getMember(i);
        CmObject* object = archiveWrittenForm(rootObject(m));
        if (!object)
            return false;
        uint64_t id;
        if (auto* unresolved = cmCast<FXmlReference>(object)) {
            id = table.numberForUnresolved(unresolved->getId());
        } else {
            id = table.find(object);
            if (!id) {
                id = table.enter(object);
                pending.append(object);
            }
        }
        line.start("<root").attribute("name", m->getName().text(), true).integer("ID", int64_t(id)).text("/>");
        if (!writeLine(line, 2))
            return false;
    }
    // Content roots are written in place as the members the object stores. The object gets no
    // number here, so if a member elsewhere refers to it, it is also defined there as an ordinary
    // object.
    for (int32_t i = 0; contentRoots && i < contentRoots->getMemberCount(); ++i) {
        FStringIDAttribute* m = contentRoots->getMember(i);
        CmObject* object = rootObject(m);
        if (!object)
            return false;
        auto* attributes = new FAttributes;
        bool ok = object->storeAttributes(*attributes);
        line.start("<root").attribute("name", m->getName().text(), true).text(">");
        ok = ok && writeLine(line, 2) && writeMembers(*attributes, table, pending, 3)
             && writeLine(line.start("</root>"), 2);
        // Released before the result is looked at, so that the failing path frees the list too.
        attributes->decRef();
        if (!ok)
            return false;
    }
    if (!writeLine(line.start("</rootObjects>"), 1) || !writePending(table, pending))
        return false;
    line.start("</").text(rootName).text(">");
    return writeLine(line, 0);
}

// Writes one element per member at the given level and calls itself for nested lists. The id table
// and the pending list are passed through the whole recursion; their state after one member
// decides how the next is written.
bool FXmlArchive::writeMembers(FAttributes& list, FObjectIdTable& table, CmLinkedList& pending, int32_t level)
{
    // Nothing is written deeper than the reader reads.
    if (level > FXmlArchiveParser::kMaxDepth - 4)
        return false;
    FXmlArchiveLine line;
    for (int32_t i = 0; i < list.getMemberCount(); ++i) {
        FStringIDAttribute* m = list.getMember(i);
        if (!m)
            return false;
        const char* name = m->getName().text();
        switch (m->getType()) {
        case FAttributeValue::kInteger:
            line.start("<int").attribute("name", name, true).integer("value", m->getInt64()).text("/>");
            if (!writeLine(line, level))
                return false;
            continue;
        case FAttributeValue::kFloat:
            line.start("<float").attribute("name", name, true).real("value", m->getFloat()).text("/>");
            if (!writeLine(line, level))
                return false;
            continue;
        case FAttributeValue::kText:
            line.start("<string").attribute("name", name, true).attribute("value", m->getText(), true).text("/>");
            if (!writeLine(line, level))
                return false;
            continue;
        case FAttributeValue::kObject:
            break;
        default:
            continue; // interfaces and raw pointers are not written
        }

        CmObject* object = m->getObject();
        // A member with an empty object is left out and will be absent after reading back; it
        // doesn't fail the write.
        if (!object)
            continue;
        // A nested list has no number. One held in two places is written in full twice, and one
        // that held itself would run into the level limit above and fail.
        if (object->isTypeOf("FAttributes")) {
            line.start("<member").attribute("name", name, true).text(">");
            if (!writeLine(line, level) || !writeMembers(*static_cast<FAttributes*>(object), table, pending, level + 1)
                || !writeLine(line.start("</member>"), level))
                return false;
            continue;
        }
        if (auto* l = cmCast<FAttrList>(object)) {
            // An empty list is left out as well, so it comes back as a missing member and not as a
            // list without items.
            if (l->getCount() == 0)
                continue;
            // These names are the ones the reader compares in its list branch to choose the list
            // class. A new kind of list needs an entry in both places; without one here the member
            // is skipped.
            const char* type = cmCast<FObjectList>(l)    ? "obj"
                               : cmCast<FSubList>(l)     ? "list"
                               : cmCast<FIntList>(l)     ? "int"
                               : cmCast<FFloatList>(l)   ? "float"
                               : cmCast<FStringList>(l)  ? "string"
                                                         : nullptr;
            if (!type)
                continue;
            line.start("<list").attribute("name", name, true).attribute("type", type, false).text(">");
            if (!writeLine(line, level) || !writeListItems(*l, table, pending, level + 1)
                || !writeLine(line.start("</list>"), level))
                return false;
            continue;
        }
        if (object->isTypeOf("CmBuffer") || object->isTypeOf("FAttrBuffer") || object->isTypeOf("FMemoryStream")) {
            uint32_t size = list.getBinarySize(name);
            auto* bytes = static_cast<const uint8_t*>(list.getBinaryData(name));
            line.start("<bin").attribute("name", name, true).text(">");
            if (!writeLine(line, level))
                return false;
            static const char kHex[] = "0123456789ABCDEF";
            // Each line holds up to 32 bytes as 64 digits: 70 bytes give lines of 32, 32 and 6
            // bytes. The tabs take the place of the usual indent, which is why writeLine gets
            // level 0. Missing data leaves an element with no digits.
            for (uint32_t at = 0; bytes && at < size; at += 32) {
                line.start("");
                for (int32_t t = 0; t <= level; ++t)
                    line.buffer.putChar('\t');
                for (uint32_t k = at; k < size && k < at + 32; ++k) {
                    // High half first, as the reader puts them together: the byte 167 becomes A7.
                    line.buffer.putChar(uint8_t(kHex[bytes[k] >> 4]));
                    line.buffer.putChar(uint8_t(kHex[bytes[k] & 15]));
                }
                if (!writeLine(line, 0))
                    return false;
            }
            if (!writeLine(line.start("</bin>"), level))
                return false;
            continue;
        }

        CmObject* item = archiveWrittenForm(object);
        if (!item)
            return false;
        uint64_t id;
        // A reference whose definition was never found is written with a fresh number that no
        // definition carries, so it is again unresolved after reading.
        if (auto* unresolved = cmCast<FXmlReference>(item)) {
            id = table.numberForUnresolved(unresolved->getId());
        } else {
            id = table.find(item);
            if (!id) {
                // An object not yet numbered is defined in place down to kMaxInlineLevel. At level
                // 7 its definition goes here; at level 8 it gets a number, a place in the pending
                // list and the short reference below. The number must be entered at once, or a
                // second mention before the definition would defer it again.
                if (level <= kMaxInlineLevel) {
                    if (!writeObject(item, table, pending, level, name))
                        return false;
                    continue;
                }
                id = table.enter(item);
                pending.append(item);
            }
        }
        line.start("<obj").attribute("name", name, true).integer("ID", int64_t(id)).text("/>");
        if (!writeLine(line, level))
            return false;
    }
    return true;
}

bool FXmlArchive::writeListItems(FAttrList& list, FObjectIdTable& table, CmLinkedList& pending, int32_t level)
{
    FXmlArchiveLine line;
    list.reset();
    bool ok = true;
    int32_t count = list.getCount();
    for (int32_t i = 0; ok && i < count; ++i) {
        if (auto* ints = cmCast<FIntList>(&list)) {
            ok = writeLine(line.start("<item").integer("value", ints->at(i)).text("/>"), level);
        } else if (auto* floats = cmCast<FFloatList>(&list)) {
            ok = writeLine(line.start("<item").real("value", floats->at(i)).text("/>"), level);
        } else if (auto* texts = cmCast<FStringList>(&list)) {
            ok = writeLine(line.start("<item").attribute("value", texts->at(i), true).text("/>"), level);
        } else if (auto* sub = cmCast<FSubList>(&list)) {
            FAttributes* item = sub->at(i);
            // A null entry fails the write. The item is always written as an opening and a closing
            // line, even for a list without members, because the reader refuses a sub-list item
            // closed in its own tag.
            ok = item && writeLine(line.start("<item>"), level) && writeMembers(*item, table, pending, level + 1)
                 && writeLine(line.start("</item>"), level);
        } else if (auto* objects = cmCast<FObjectList>(&list)) {
            CmObject* item = archiveWrittenForm(objects->at(i));
            if (!item) {
                ok = false;
            } else if (auto* unresolved = cmCast<FXmlReference>(item)) {
                // In a list a reference is an item whose value is the number; a first mention
                // becomes an obj element instead.
                uint64_t id = table.numberForUnresolved(unresolved->getId());
                ok = writeLine(line.start("<item").integer("value", int64_t(id)).text("/>"), level);
            } else if (uint64_t id = table.find(item)) {
                ok = writeLine(line.start("<item").integer("value", int64_t(id)).text("/>"), level);
            } else {
                // Objects in lists are defined in place at any level, as kMaxInlineLevel is
                // applied to members alone. What bounds the depth here is the level check in
                // writeMembers.
                ok = writeObject(item, table, pending, level, nullptr);
            }
        }
    }
    list.reset();
    return ok;
}

bool FXmlArchive::writeObject(CmObject* object, FObjectIdTable& table, CmLinkedList& pending, int32_t level,
                              const char* name)
{
    object = archiveWrittenForm(object);
    // An unresolved reference has no class and no attributes, so there is nothing to define;
    // callers write its number instead.
    if (!object || cmCast<FXmlReference>(object))
        return false;
    FAttributes* attributes;
    const char* className;
    auto* instance = cmCast<FXmlInstance>(object);
    // A record that still has its attributes is written from them without making the real object.
    // The extra reference matches the one a new list starts with, so both paths end with the same
    // decRef.
    if (instance) {
        attributes = instance->getAttributes();
        attributes->incRef();
        className = instance->getObjectClassName();
    } else {
        attributes = new FAttributes;
        if (!object->storeAttributes(*attributes)) {
            attributes->decRef();
            return false;
        }
        className = archiveClassName(object);
    }
    // Entered before the members are written: an object that contains itself, directly or through
    // others, is then found in the table and written as a reference, which ends the recursion. A
    // deferred object already has its number, and enter returns that one.
    uint64_t id = table.enter(object);
    FXmlArchiveLine line;
    line.start("<obj").attribute("class", className, false);
    if (name)
        line.attribute("name", name, true);
    line.integer("ID", int64_t(id)).text(">");
    bool ok = writeLine(line, level) && writeMembers(*attributes, table, pending, level + 1)
              && writeLine(line.start("</obj>"), level);
    attributes->decRef();
    return ok;
}

// Reading.

bool FXmlArchive::read(const char* rootName, FAttributes& list)
{
    // Members go straight into the caller's list as they are met, so a failed read can leave it
    // partly filled.
    return readDocument(rootName, &list);
}

bool FXmlArchive::readRootObjects(const char* rootName)
{
    return readDocument(rootName, nullptr);
}

bool FXmlArchive::readDocument(const char* rootName, FAttributes* list)
{
    if (!stream || !rootName)
        return false;
    // Declared before the parser, which keeps a reference to it.
    FXmlIdMap map;
    FXmlArchiveParser parser(stream, map);
    // The choice made here separates the two document forms. Without a document list a plain
    // member at the top fails, and without the root lists a root element does.
    if (list) {
        parser.documentList = list;
    } else {
        parser.referenceRoots = obtainReferenceRoots();
        parser.contentRoots = obtainContentRoots();
    }
    FXmlArchiveParser::Context context;
    context.kind = FXmlArchiveParser::Context::kDocument;
    context.rootName = rootName;
    bool ok = parser.parse(&context);
    if (ok && !parser.rootSeen) {
        // An empty or cut-off file is no document.
        parser.setError(FXmlParser::kErrorUnexpectedEnd);
        ok = false;
    }
    // A number without a definition doesn't fail the read; its reference simply stays without a
    // target.
    if (ok)
        map.resolve();
    // Comes after resolve, since definitions that stand after the members are reached through the
    // targets set there. It also runs after a failed parse, where instances held by the map may
    // already have attributes.
    map.dropUnreachable({ list, parser.referenceRoots, parser.contentRoots });
    readError = parser.getError();
    readLine = parser.getLine();
    return ok;
}

FXmlArchiveParser::FXmlArchiveParser(FStream* stream, FXmlIdMap& map)
    : FXmlParser(stream, true)
    , map(map)
{
}

// Null when the context fills a typed list or a binary stream. An int element inside an int list
// therefore finds no target and stops the parse.
FAttributes* FXmlArchiveParser::targetList(Context& context) const
{
    if (context.kind == Context::kDocument)
        return documentList;
    return cmCast<FAttributes>(context.target);
}

// Reads the element's content with a nested parse in the context.
bool FXmlArchiveParser::readContent(Context& context, bool isEmpty)
{
    if (isEmpty)
        return true;
    return parse(&context);
}

// Handles one opening tag; false stops the parse. Branches that start a nested parse give the
// children a context of their own. When a branch returns true without one, as for rootObjects, the
// children arrive here again with the context of their parent.
bool FXmlArchiveParser::startElement(const char* name, CmArray* attributes, bool isEmpty, void* userData)
{
    auto& context = *static_cast<Context*>(userData);
    if (getDepth() > kMaxDepth)
        return false;
    const char* nameValue = attributeValue(attributes, "name");
    FAttributes* target = targetList(context);

    if (strcmp(name, "rootObjects") == 0)
        return true;
    if (strcmp(name, "root") == 0) {
        // Roots belong to the document: one met inside a root would replace
        // the list the outer parse is still filling.
        if (!nameValue || context.kind != Context::kDocument)
            return false;
        if (isEmpty) {
            // Zero means no number throughout, so a missing or unreadable ID has to be refused
            // here.
            uint64_t id = uint64_t(FAttributeValue::textToInteger(attributeValue(attributes, "ID")));
            if (!id || !referenceRoots)
                return false;
            auto* reference = new FXmlReference(id);
            // The map takes a reference of its own, apart from the one passed to the list below.
            map.addPending(reference);
            return referenceRoots->setObject(nameValue, reference, FAttributes::kOwned);
        }
        if (!contentRoots)
            return false;
        auto* content = new FAttributes;
        // Put into the root list before it is filled, so the content has an owner even when the
        // nested parse fails halfway.
        contentRoots->setObject(nameValue, content, FAttributes::kOwned);
        Context inner;
        inner.kind = Context::kObject;
        inner.target = content;
        return parse(&inner);
    }
    if (strcmp(name, "int") == 0 || strcmp(name, "float") == 0 || strcmp(name, "string") == 0) {
        const char* value = attributeValue(attributes, "value");
        // A member without a name, or a string without a value, is passed over and reading goes
        // on.
        if (!nameValue || (name[0] == 's' && !value))
            return true;
        if (!target)
            return false;
        // The first letter is enough to tell the three names apart.
        if (name[0] == 'i')
            return target->setIntAttribute(nameValue, FAttributeValue::textToInteger(value));
        if (name[0] == 'f')
            return target->setFloat(nameValue, FAttributeValue::textToFloat(value));
        return target->setString(nameValue, value, true);
    }
    if (strcmp(name, "member") == 0) {
        if (!nameValue || !target)
            return false;
        auto* nested = new FAttributes;
        target->setObject(nameValue, nested, FAttributes::kOwned);
        Context inner;
        inner.kind = Context::kMember;
        inner.target = nested;
        return readContent(inner, isEmpty);
    }
    if (strcmp(name, "bin") == 0) {
        if (!nameValue || !target)
            return false;
        auto* data = new FMemoryStream;
        target->setObject(nameValue, data, FAttributes::kOwned);
        Context inner;
        inner.kind = Context::kBinary;
        inner.target = data;
        bool ok = readContent(inner, isEmpty);
        // Filling leaves the stream at its end; whoever uses the member expects to read from the
        // start.
        data->rewind();
        return ok;
    }
    if (strcmp(name, "list") == 0) {
        const char* type = attributeValue(attributes, "type");
        if (!nameValue || !type)
            return false;
        Context inner;
        CmObject* list;
        if (strcmp(type, "int") == 0) {
            inner.kind = Context::kIntList;
            list = new FIntList;
        } else if (strcmp(type, "float") == 0) {
            inner.kind = Context::kFloatList;
            list = new FFloatList;
        } else if (strcmp(type, "string") == 0) {
            inner.kind = Context::kStringList;
            list = new FStringList(true);
        } else if (strcmp(type, "obj") == 0) {
            inner.kind = Context::kObjectList;
            list = new FObjectList(true);
        } else if (strcmp(type, "list") == 0) {
            inner.kind = Context::kSubList;
            list = new FSubList;
        } else {
            return true; // its items meet the enclosing context and are ignored
        }
        // No one has taken the new list over yet, so it must be released here.
        if (!target) {
            list->decRef();
            return false;
        }
        target->setObject(nameValue, list, FAttributes::kOwned);
        inner.target = list;
        return readContent(inner, isEmpty);
    }
    // What an item may look like depends on the list being filled. Numbers, texts and references
    // must be closed in their own tag, while a sub-list item must have content. Items outside a
    // known list are ignored.
    if (strcmp(name, "item") == 0) {
        const char* value = attributeValue(attributes, "value");
        switch (context.kind) {
        case Context::kIntList:
            if (!isEmpty)
                return false;
            return static_cast<FIntList*>(context.target)->add(FAttributeValue::textToInteger(value));
        case Context::kFloatList:
            if (!isEmpty)
                return false;
            return static_cast<FFloatList*>(context.target)->add(FAttributeValue::textToFloat(value));
        case Context::kStringList:
            if (!isEmpty)
                return false;
            if (value)
                static_cast<FStringList*>(context.target)->add(value);
            return true;
        case Context::kObjectList: {
            uint64_t id = uint64_t(FAttributeValue::textToInteger(value));
            if (!isEmpty || !id)
                return false;
            auto* reference = new FXmlReference(id);
            map.addPending(reference);
            return static_cast<FObjectList*>(context.target)->add(reference);
        }
        case Context::kSubList: {
            if (isEmpty)
                return false;
            auto* item = new FAttributes;
            static_cast<FSubList*>(context.target)->add(item);
            Context inner;
            inner.kind = Context::kSubListItem;
            inner.target = item;
            return parse(&inner);
        }
        default:
            return true;
        }
    }
    if (strcmp(name, "obj") == 0) {
        uint64_t id = uint64_t(FAttributeValue::textToInteger(attributeValue(attributes, "ID")));
        if (!attributes || attributes->getCount() == 0 || !id)
            return false;
        // Set only inside an object list; there neither definitions nor references need a name.
        auto* objects = context.kind == Context::kObjectList ? static_cast<FObjectList*>(context.target) : nullptr;
        const char* className = attributeValue(attributes, "class");
        // A class makes the element a definition; without one it is a reference to a number
        // defined elsewhere.
        if (className) {
            auto* content = new FAttributes;
            Context inner;
            inner.kind = Context::kObject;
            inner.target = content;
            // The content is read before the instance is made, so definitions nested inside enter
            // the map first. A failure is returned only after the instance has found its owner
            // below.
            bool ok = readContent(inner, isEmpty);
            auto* instance = new FXmlInstance(id, className, content);
            map.addInstance(instance);
            // The creation reference goes to the member, to the object list or nowhere.
            // Definitions after the members have no name, so they take the last path even though
            // the document list is a target.
            if (target && nameValue)
                target->setObject(nameValue, instance, FAttributes::kOwned);
            else if (objects)
                objects->add(instance);
            else
                instance->decRef(); // held by the id map alone
            return ok;
        }
        if (objects) {
            auto* reference = new FXmlReference(id);
            map.addPending(reference);
            return objects->add(reference);
        }
        if (!nameValue || !target)
            return false;
        auto* reference = new FXmlReference(id);
        map.addPending(reference);
        return target->setObject(nameValue, reference, FAttributes::kOwned);
    }
    // The root element opens no context: its children are read with the document's own. Other
    // unknown names at this level are reported as malformed.
    if (context.kind == Context::kDocument) {
        if (context.rootName && strcmp(name, context.rootName) == 0) {
            rootSeen = true;
            return true;
        }
        setError(kErrorMalformed);
        return false;
    }
    return false;
}

bool FXmlArchiveParser::endElement(const char*, void*)
{
    return true;
}

void FXmlArchiveParser::characters(const char* data, int32_t length, void* userData)
{
    auto& context = *static_cast<Context*>(userData);
    if (context.kind != Context::kBinary)
        return;
    auto* stream = cmCast<FMemoryStream>(context.target);
    if (!stream)
        return;
    // A call without characters finishes the stream and drops a half byte left over: from "4A 4"
    // only the byte 74 is kept.
    if (length == 0) {
        stream->compact();
        stream->rewind();
        context.nibbles = 0;
        return;
    }
    for (int32_t i = 0; i < length; ++i) {
        int d = hexDigit(data[i]);
        if (d < 0)
            continue;
        // The half byte is kept in the context and not in a local, so a pair may be split between
        // two calls: a 4 ending one and an A starting the next still give 4 * 16 + 10 = 74.
        context.nibble[context.nibbles++] = uint8_t(d);
        if (context.nibbles == 2) {
            uint8_t b = uint8_t(context.nibble[0] << 4 | context.nibble[1]);
            stream->writeRaw(&b, 1);
            context.nibbles = 0;
        }
    }
}
