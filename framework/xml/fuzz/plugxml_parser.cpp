// The XML reader that components see, over any bytes. The first byte chooses
// blank keeping, stopping after the root, and when the handler stops the
// parse; the rest is the document. The handler checks what it is handed.
#include "framework/files/fmemorystream.h"
#include "framework/xml/fplugxmlparser.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

class PlugFuzzHandler : public IXmlParserHandler
{
public:
    explicit PlugFuzzHandler(uint32_t stopAt)
        : stopAt(stopAt)
    {
    }

    bool onStartElement(IXmlParser2* parser, const char* name, int32_t count, const char* const* names,
                        const char* const* values, bool isEmpty, void*) override
    {
        // The arrays may be null only when count is 0.
        if (!name || count < 0 || count > FPlugXmlParser::kMaxAttributes || (count > 0 && (!names || !values)))
            abort();
        // The lengths matter less than the reads: strlen walks each string to its end, so a memory
        // checker notices one that is freed or unterminated.
        for (int32_t i = 0; i < count; ++i)
            sum += uint32_t(strlen(names[i]) + strlen(values[i]));
        const char* current = nullptr;
        parser->getCurrentElement(current);
        if (!current)
            abort();
        sum += isEmpty;
        // Counted before the comparison, so the first element is 1 and a stopAt of 0 does not stop
        // at any early element.
        if (++elements == stopAt)
            parser->stop(int32_t(stopAt & 1));
        // True even after a stop, so ending the parse rests on the recorded error, not on this
        // answer.
        return true;
    }
    bool onEndElement(IXmlParser2* parser, const char* name, void*) override
    {
        if (!name)
            abort();
        const char* current = nullptr;
        parser->getCurrentElement(current);
        return true;
    }
    void onCharacters(IXmlParser2*, const char* data, int32_t length, void*) override
    {
        if (length < 0 || (length > 0 && !data))
            abort();
        // Touches every byte of the stated length.
        for (int32_t i = 0; i < length; ++i)
            sum += uint8_t(data[i]);
    }

    uint32_t stopAt;
    uint32_t elements = 0;
    uint32_t sum = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    auto* stream = new FMemoryStream;
    if (size > 1)
        stream->writeRaw(data + 1, int64_t(size - 1));
    // Writing left the position at the end.
    stream->rewind();
    auto* parser = new FPlugXmlParser;
    // Byte 13, for example, keeps blanks, does not stop after the root, and stops at element 3
    // with code 1.
    PlugFuzzHandler handler(data[0] >> 2);
    parser->setKeepBlanks(data[0] & 1);
    if (data[0] & 2)
        parser->setStopAfterRoot();
    if (parser->setup(static_cast<CmObject*>(stream), &handler) == 0) {
        parser->parse(nullptr);
        parser->syncStream();
    }
    // The parser goes before the stream and the handler it was given.
    parser->release();
    stream->release();
    return 0;
}
