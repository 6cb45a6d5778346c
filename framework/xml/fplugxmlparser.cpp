/*
 * Lets components read XML through IXmlParser and IXmlParser2 on top of FXmlParser, and registers
 * creators for this parser and for the XML writer with the host classes. A component calls setup
 * with a stream and a handler, then parse; the base parser reports through startElement,
 * endElement and characters, which pass each event on to that handler. Without a handler, parse
 * and stop answer 5. A handler may call stop from inside a callback.
 */
#include "framework/xml/fplugxmlparser.h"

#include "framework/base/cmarray.h"
#include "framework/core/fhostclasses.h"
#include "framework/files/ffiletype.h"
#include "framework/files/fstream.h"
#include "framework/core/fstartup.h"
#include "framework/xml/fxmlwriter.h"

namespace {

// Defined ahead of the initializer below, since statics of one file are constructed in order and
// registerType takes this object's address.
FFileType xmlFileType("XML File", nullptr, "xml", "xml", "text/xml");

bool registerXmlFileType()
{
    FFileType::registerType(&xmlFileType);
    return true;
}
FPreInitializer xmlParserStartup(registerXmlFileType, "FXmlParser", 0);

FUnknown* newParser()
{
    return static_cast<IXmlParser2*>(new FPlugXmlParser);
}

FUnknown* newWriter()
{
    return static_cast<IXmlWriter*>(new FXmlWriter(nullptr, FXmlWriter::kEscapeValues));
}

void registerXmlHostClasses()
{
    FHostClasses::registerClass(IXmlParser::iid, newParser);
    FHostClasses::registerClass(IXmlParser2::iid, newParser);
    FHostClasses::registerClass(IXmlWriter::iid, newWriter);
}
FStartupRegistration xmlHostClasses(registerXmlHostClasses);

} // namespace

FPlugXmlParser::FPlugXmlParser()
    : FXmlParser(nullptr, true)
{
}

int32_t FPlugXmlParser::queryInterface(const FUID& iid, void** obj)
{
    if (iid == FUnknown::iid || iid == IXmlParser::iid || iid == IXmlParser2::iid) {
        addRef();
        *obj = static_cast<IXmlParser2*>(this);
        return kResultOk;
    }
    *obj = nullptr;
    return kNoInterface;
}

int32_t FPlugXmlParser::release()
{
    // The count starts at 1 for the creator. The 0 is a literal because refCount is gone after the
    // delete.
    if (--refCount == 0) {
        delete this;
        return 0;
    }
    return refCount;
}

int32_t FPlugXmlParser::setup(FUnknown* unknown, IXmlParserHandler* h)
{
    if (handler)
        return kResultFalse;
    handler = h;
    auto* stream = cmCast<FStream>(unknown);
    if (!stream)
        return kInvalidArgument;
    setStream(stream);
    return kResultOk;
}

int32_t FPlugXmlParser::parse(void* userData)
{
    if (!handler)
        return 5;
    return FXmlParser::parse(userData) ? kResultOk : kResultFalse;
}

int32_t FPlugXmlParser::stop(int32_t code)
{
    if (!handler)
        return 5;
    // Only records the error; the callback that called stop still runs on to its own return.
    error = code == 1 ? kErrorUnexpectedTag : kErrorMalformed;
    return kResultOk;
}

int32_t FPlugXmlParser::getCurrentElement(const char*& name)
{
    const char* e = FXmlParser::getCurrentElement();
    name = e ? e : "";
    return kResultOk;
}

int32_t FPlugXmlParser::setKeepBlanks(bool keep)
{
    // Clears just this bit, so a kStopAfterRoot set earlier survives.
    options = keep ? (options | kKeepBlanks) : (options & ~uint32_t(kKeepBlanks));
    return kResultOk;
}

int32_t FPlugXmlParser::setStopAfterRoot()
{
    options |= kStopAfterRoot;
    return kResultOk;
}

int32_t FPlugXmlParser::syncStream()
{
    if (FStream* s = getStream())
        s->seek(getPosition(), kSeekSet);
    return kResultOk;
}

bool FPlugXmlParser::startElement(const char* name, CmArray* attributes, bool isEmpty, void* userData)
{
    int32_t count = attributes ? attributes->getCount() : 0;
    // Must come before the loop, which fills arrays of fixed size: 50 attributes pass, 51 answer
    // false and the handler never sees the element.
    if (!handler || count > kMaxAttributes)
        return false;
    // These arrays live only for this call, so a handler must not keep them.
    const char* names[kMaxAttributes];
    const char* values[kMaxAttributes];
    for (int32_t i = 0; i < count; ++i) {
        auto* a = static_cast<FXmlAttribute*>(attributes->at(i));
        names[i] = a->getName();
        values[i] = a->getValue();
    }
    return handler->onStartElement(this, name, count, names, values, isEmpty, userData);
}

bool FPlugXmlParser::endElement(const char* name, void* userData)
{
    return handler && handler->onEndElement(this, name, userData);
}

void FPlugXmlParser::characters(const char* data, int32_t length, void* userData)
{
    if (handler)
        handler->onCharacters(this, data, length, userData);
}
