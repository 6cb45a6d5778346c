// Reads an HTTP response header: the bytes are cut into lines as a network
// stream's readLine cuts them (at a line feed or a zero byte, a CR before the
// LF dropped, a lone LF kept) and handed to the header reader in turn.
#include "framework/files/fhttpresponsereader.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FHttpResponseReader reader;
    size_t at = 0;
    bool first = true;
    for (int i = 0; i < 100000; ++i) {
        size_t start = at;
        while (at < size && data[at] != '\n' && data[at] != 0)
            ++at;
        bool ended = at < size;
        size_t end = at;
        if (ended)
            ++at;
        FString line;
        if (ended && end == start && data[end] == '\n')
            line.assign("\n");
        else
            line.assign(reinterpret_cast<const char*>(data + start),
                        int32_t(end > start && data[end - 1] == '\r' && ended && data[end] == '\n' ? end - start - 1
                                                                                                   : end - start));
        FHttpResponseReader::Outcome o = first ? reader.readStatusLine(line) : reader.readLine(line);
        first = false;
        if (o != FHttpResponseReader::kMore || (!ended && start == end))
            break;
    }
    return 0;
}
