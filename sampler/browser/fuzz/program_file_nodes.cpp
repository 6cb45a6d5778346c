// Lists program and bank files as the browser's file nodes do: the head, the
// zones and programs of every chunk found, and the reference trailers.
#include "sampler/browser/programfilewalk.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace ProgramFileWalk;
    IdTest anyId = [](int32_t) { return true; };
    int64_t program = programChunkOffset(data, size, anyId);
    if (program >= 0) {
        int64_t end = -1;
        for (const Item& item : listProgram(data, size, program, &end))
            if (!item.isZone)
                listProgram(data, size, item.chunkOffset);
        if (end >= 0)
            readReferenceTrailer(data, size, end);
    }
    int64_t bank = bankChunkOffset(data, size, anyId);
    if (bank >= 0) {
        std::string reference;
        for (const Item& item : listBank(data, size, bank, anyId, &reference))
            listProgram(data, size, item.chunkOffset);
    }
    listProgram(data, size, 0);
    programName(data, size, 0);
    return 0;
}
