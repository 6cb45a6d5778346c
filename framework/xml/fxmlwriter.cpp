/*
 * Builds each tag in a buffer and sends it through writeLine, which indents it and ends it with CR
 * LF. A start tag that is not empty pushes a copy of its name on the stack of open elements, and
 * the matching end tag pops it. The size of that stack is the indentation of tags, text and
 * comments alike. The stream is shared by reference and may be missing, in which case a non-empty
 * line fails.
 */
#include "framework/xml/fxmlwriter.h"

#include "framework/base/cmbuffer.h"
#include "framework/base/cmlinkedlist.h"
#include "framework/base/cmstring.h"
#include "framework/files/fstream.h"
#include "framework/xml/fxmlparser.h"

#include <cstring>

CM_IMPLEMENT_CLASS(FXmlWriter, CmObject)

namespace {

// The buffer's bytes as a zero-terminated text.
const char* textOf(CmBuffer& buffer)
{
    // The zero goes into the buffer itself, so call this once, when the text is complete, and use
    // the pointer only while the buffer lives unchanged.
    buffer.putChar(0);
    return reinterpret_cast<const char*>(buffer.getData());
}

} // namespace

FXmlWriter::FXmlWriter(FStream* stream, int32_t options)
    : stream(stream)
    , openElements(new CmStack)
    , options(options)
{
    if (stream)
        stream->incRef();
    // The stack takes over the reference from each new CmString pushed; endElement drops it for a
    // popped name.
    openElements->ownership = CmContainer::kTakesOver;
}

FXmlWriter::FXmlWriter(const FXmlWriter& other)
    : CmObject(other)
    , IXmlWriter()
    , stream(other.stream)
    , openElements(new CmStack)
    , options(other.options)
{
    if (stream)
        stream->incRef();
    // Both writers share the stream, but each closes its elements on its own stack.
    openElements->ownership = CmContainer::kTakesOver;
    // The stack's top is its head; append keeps the order.
    for (int32_t i = 0; i < other.openElements->getCount(); ++i)
        openElements->append(new CmString(*static_cast<CmString*>(other.openElements->at(i))));
}

FXmlWriter::~FXmlWriter()
{
    // Elements still open get no end tags here; only their names are freed.
    if (stream)
        stream->decRef();
    openElements->decRef();
}

int32_t FXmlWriter::queryInterface(const FUID& iid, void** obj)
{
    if (iid == IXmlWriter::iid) {
        // The reference belongs to the caller. The cast matters because the IXmlWriter part lies
        // at another address than the CmObject part.
        addRef();
        *obj = static_cast<IXmlWriter*>(this);
        return kResultOk;
    }
    return CmObject::queryInterface(iid, obj);
}

int32_t FXmlWriter::getDepth() const
{
    return openElements->getCount();
}

int32_t FXmlWriter::setStream(FUnknown* unknown)
{
    // The stack stays as it is, so output goes on in the new stream at the same depth.
    if (stream)
        stream->decRef();
    stream = cmCast<FStream>(unknown);
    if (stream)
        stream->incRef();
    return kResultOk;
}

bool FXmlWriter::writeLine(const char* text, int32_t depth)
{
    // Empty text succeeds without output, even with no stream, so "a\n\nb" given to writeText
    // makes two lines, not three.
    if (!text || !*text)
        return true;
    if (!stream)
        return false;
    for (int32_t i = 0; i < depth; ++i)
        if (!stream->writeInt8('\t'))
            return false;
    // A line cut short is a failed line, not a written one.
    int64_t n = int64_t(strlen(text));
    if (stream->writeRaw(text, n) != n)
        return false;
    return stream->writeInt8('\r') && stream->writeInt8('\n');
}

bool FXmlWriter::writeStartTag(const char* name, const CmContainer* attributes, bool isEmpty)
{
    CmBuffer line;
    line.putChar('<');
    line.putText(name);
    if (attributes) {
        CmIterator* it = attributes->newIterator();
        while (!it->isDone()) {
            auto* a = cmCast<FXmlAttribute>(it->next());
            // next() has already moved on, so skipping a foreign object cannot stall the loop.
            if (!a)
                continue;
            line.putChar(' ');
            line.putText(a->getName());
            line.putText("=\"");
            // Without kEscapeValues the value goes out as it is, so the caller must have escaped
            // it.
            if (options & kEscapeValues)
                FXmlParser::appendEscaped(line, a->getValue());
            else
                line.putText(a->getValue());
            line.putChar('"');
        }
        delete it;
    }
    // Taken before the push, so the tag stands at its parent's level: the root gets no tab, its
    // child one. endElement reads the depth after the pop and so lines up.
    int32_t depth = getDepth();
    if (isEmpty) {
        line.putText("/>");
    } else {
        line.putChar('>');
        openElements->push(new CmString(name));
    }
    return writeLine(textOf(line), depth);
}

int32_t FXmlWriter::startElement(const char* name, int32_t count, const char* const* names, const char* const* values,
                                 bool isEmpty)
{
    // Owns the attributes made below and frees them on return. If names or values is null, the
    // element is written without attributes.
    CmLinkedList attributes;
    attributes.ownership = CmContainer::kTakesOver;
    for (int32_t i = 0; i < count && names && values; ++i)
        attributes.append(new FXmlAttribute(names[i], values[i]));
    return writeStartTag(name, &attributes, isEmpty) ? kResultOk : kResultFalse;
}

int32_t FXmlWriter::endElement(const char* name)
{
    auto* top = static_cast<CmString*>(openElements->top());
    // A name that does not match the innermost element changes neither the stack nor the stream.
    if (!top || !name || strcmp(top->text(), name) != 0)
        return kResultFalse;
    CmObject* popped = openElements->pop();
    popped->decRef();
    CmBuffer line;
    line.putText("</");
    line.putText(name);
    line.putChar('>');
    return writeLine(textOf(line), getDepth()) ? kResultOk : kResultFalse;
}

int32_t FXmlWriter::writeText(const char* text, int32_t flag)
{
    if (flag == 0)
        return kResultFalse;
    if (!text)
        return kResultOk;
    // "a\nb" gives the pieces "a" and "b"; a line end at the very end of the text adds no further
    // piece.
    for (const char* p = text; *p;) {
        const char* end = strchr(p, '\n');
        size_t n = end ? size_t(end - p) : strlen(p);
        FTypes::String piece(p, int32_t(n));
        writeLine(piece.text(), getDepth());
        p += n;
        if (*p == '\n')
            ++p;
    }
    return kResultOk;
}

bool FXmlWriter::writeComment(const char* text)
{
    FTypes::String trimmed(text);
    trimmed.trim();
    // A comment of blanks only writes nothing and counts as success.
    if (trimmed.isEmpty())
        return true;
    FTypes::String line("<!-- ");
    line.append(trimmed);
    line.append(" -->");
    writeLine(line.text(), getDepth());
    return true;
}
