// Stored paths as programs hold them: texts, Windows paths and old binary
// file records, read one after another until the bytes run out.
#include "sampler/files/vstmemorystream.h"
#include "sampler/files/vstpath.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) return 0;
    VstMemoryStream stream(static_cast<const void*>(data), int64_t(size));
    VstPath path;
    for (int i = 0; i < 64 && stream.tell() < stream.getSize(); ++i) {
        int64_t before = stream.tell();
        path.readFrom(stream);
        if (stream.tell() <= before || stream.tell() > stream.getSize()) abort();
        if (!path.isEmpty() && strlen(path.getCString()) >= size_t(VstPath::kMaxText)) abort();
        char out[VstPath::kMaxText];
        path.getFileName(out);
        path.getHost(out);
        path.getUrlPath(out);
        path.toParent();
    }
    stream.rewind();
    path.readFixed(stream);
    return 0;
}
