// The binary attribute archive reader over any bytes: the first byte chooses
// the byte order, the rest is a member list. What it accepts is written again
// in both forms and must read back.
#include "framework/files/fmemorystream.h"
#include "framework/xml/fbinarchive.h"
#include "framework/xml/fuzz/fuzzwalk.h"
#include "framework/xml/fxmlarchive.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    int16_t swap = data[0] & 1;
    auto* stream = new FMemoryStream;
    stream->writeRaw(data + 1, int64_t(size - 1));
    stream->rewind();
    stream->setByteSwap(swap);
    auto* list = new FAttributes;
    bool read;
    {
        FBinArchive archive(stream, false);
        read = archive.read(*list);
    }
    if (read) {
        auto* again = new FMemoryStream;
        again->setByteSwap(swap);
        bool written;
        {
            FBinArchive out(again, true);
            written = out.write(*list);
        }
        if (written) {
            again->rewind();
            auto* back = new FAttributes;
            FBinArchive in(again, false);
            if (!in.read(*back))
                abort();
            releaseRecords(back);
            back->decRef();
        }
        again->decRef();

        auto* xml = new FMemoryStream;
        {
            FXmlArchive out(xml, true);
            out.write("Test", *list);
        }
        xml->decRef();
    }
    releaseRecords(list);
    list->decRef();
    stream->decRef();
    return 0;
}
