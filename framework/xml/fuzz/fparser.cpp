// The character tokenizer over any bytes: the first byte chooses the order in
// which words, tokens, counted characters, lines and terminated stretches are
// read; the rest is the text. Every read must keep inside what it was given.
#include "framework/files/fmemorystream.h"
#include "framework/xml/fparser.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    auto* stream = new FMemoryStream;
    if (size > 1)
        stream->writeRaw(data + 1, int64_t(size - 1));
    stream->rewind();
    {
        FParser parser(stream);
        parser.setStream(stream);
        if (data[0] & 0x80) {
            parser.setSeparators(" \t,;");
            parser.setWordChars("_-.");
        }
        uint32_t step = data[0];
        const int64_t limit = int64_t(size) * 2 + 16;
        for (int64_t guard = 0; guard < limit && parser.getCurrent() != 0; ++guard, ++step) {
            FTypes::String text;
            const int64_t before = stream->tell();
            switch (step % 7) {
            case 0:
                parser.readWord(text);
                break;
            case 1:
                parser.readToken(text, step & 8);
                break;
            case 2:
                parser.skipSeparators();
                break;
            case 3:
                if (parser.readChars(text, int32_t(step % 13)) > 13)
                    abort();
                break;
            case 4:
                parser.readLine(text);
                break;
            case 5:
                parser.readUntil(step & 16 ? "-->" : "\n", text);
                break;
            default:
                parser.skipLine();
                break;
            }
            if (text.length() > int32_t(size))
                abort();
            FTypes::String key, value;
            FParser::splitKeyValue(text.text(), key, value);
            if (key.length() + value.length() > text.length())
                abort();
            // A step that took nothing is followed by one that takes a character.
            if (stream->tell() == before)
                parser.accept(parser.getCurrent());
        }
        parser.rewind();
    }
    stream->release();
    return 0;
}
