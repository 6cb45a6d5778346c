// The chunk walker over the input as a RIFF or IFF file: every chunk of every
// depth is visited; the walk must end and never read past its parent.
#include "sampler/import/core/usfdata.h"
#include "sampler/import/core/usfimportadv.h"

#include <cstddef>
#include <cstdint>

namespace {

class UsfFuzzChunks : public UsfImportAdv
{
public:
    UsfFuzzChunks(const uint8_t* data, size_t size)
    {
        auto* source = new UsfDataMemory(data, size);
        source->markOwned();
        setData(source);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    UsfFuzzChunks walker(data + 1, size - 1);
    walker.setSourceSwap((data[0] & 1) != 0);
    walker.resetChunks((data[0] & 2) != 0);
    int32_t depth = 0;
    int32_t visits = 0;
    // Depth first: enter containers, go back up when a level is exhausted.
    while (depth >= 0 && visits < 100000) {
        if (!walker.readChunk(depth)) {
            --depth;
            continue;
        }
        ++visits;
        if (walker.getChunkSize() < 0)
            __builtin_trap();
        if (walker.isChunk("RIFF", nullptr) || walker.isChunk("LIST", nullptr) || walker.isChunk("FORM", nullptr))
            ++depth;
        else {
            uint8_t head[16];
            walker.seekChunkStart();
            walker.readSource(head, 1, walker.getChunkSize() < 16 ? walker.getChunkSize() : 16);
        }
    }
    return 0;
}
