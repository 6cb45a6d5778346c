// The Zero-X groove reader over any bytes, then the wave file search.
#include "framework/files/fnpath.h"
#include "sampler/files/fuzz/fuzzfiles.h"
#include "sampler/files/zeroxfile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1 << 20)) return 0;
    std::string path = fuzzWrite("input.zgr", data, size);
    auto* p = new FNPath(path.c_str(), FPath::kFile);
    auto* z = new ZeroXFile;
    if (z->read(p)) {
        if (FNPath* wave = z->findWaveFile(false)) wave->release();
        ZeroXFile copy(*z);
    }
    z->release();
    p->release();
    return 0;
}
