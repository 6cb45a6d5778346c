// The XML tokenizer and the XML attribute archive reader over any bytes. The
// first byte chooses the tokenizer's options; the rest is the document. What
// the archive reader accepts is written again and must read back.
#include "framework/files/fmemorystream.h"
#include "framework/xml/fuzz/fuzzwalk.h"
#include "framework/xml/fxmlarchive.h"
#include "framework/xml/fxmlparser.h"

#include <cstdint>
#include <cstdlib>

namespace {

class Consumer : public FXmlParser
{
public:
    using FXmlParser::FXmlParser;
    uint32_t sum = 0;

protected:
    bool startElement(const char* name, CmArray*, bool isEmpty, void* userData) override
    {
        sum += uint32_t(name[0]) + isEmpty;
        // Read some elements through a nested parse, as the archive reader does.
        if (!isEmpty && name[0] == 'n')
            return parse(userData);
        return name[0] != 'x';
    }
    void characters(const char* data, int32_t length, void*) override
    {
        for (int32_t i = 0; i < length; ++i)
            sum += uint8_t(data[i]);
    }
    void comment(const char* text, void*, int32_t) override { sum += uint8_t(text[0]); }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    auto* stream = new FMemoryStream;
    stream->writeRaw(data + 1, int64_t(size - 1));
    stream->rewind();
    {
        Consumer parser(stream, (data[0] & 0x80) == 0);
        parser.setOptions(data[0] & (FXmlParser::kDeliverComments | FXmlParser::kKeepBlanks | FXmlParser::kStopAfterRoot));
        parser.parse(nullptr);
        FTypes::String line;
        parser.getErrorLine(line);
    }

    stream->rewind();
    auto* list = new FAttributes;
    bool read;
    {
        FXmlArchive archive(stream, false);
        read = archive.read("Test", *list);
    }
    if (read)
        rewriteAndReread(list, "Test");
    releaseRecords(list);
    list->decRef();
    stream->decRef();
    return 0;
}
