// Loads a bit set, a byte buffer or a container from the input. The first byte
// chooses what, the second the byte order; the rest is the stored form.
#include "framework/base/cmarray.h"
#include "framework/base/cmbitset.h"
#include "framework/base/cmbuffer.h"
#include "framework/base/cmlinkedlist.h"
#include "framework/base/cmorderedarray.h"
#include "framework/files/farchive.h"
#include "framework/files/fmemorystream.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// Elements of a container stored with mode 0, and objects that refer to
// themselves, are never given back by design; only memory errors count here.
extern "C" void __lsan_disable() __attribute__((weak));
extern "C" void __lsan_enable() __attribute__((weak));

namespace {

void loadContainer(CmContainer* c, FArchive& archive)
{
    if (__lsan_disable)
        __lsan_disable();
    c->load(archive);
    c->ownership = CmContainer::kTakesOver;
    c->release();
    if (__lsan_enable)
        __lsan_enable();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    std::vector<uint8_t> form(data + 2, data + size);
    FMemoryStream stream(form.empty() ? nullptr : form.data(), int32_t(form.size()));
    stream.setByteSwap(data[1] & 1);
    FNewArchive archive(&stream, false);
    switch (data[0] % 5) {
    case 0: {
        CmBitSet bits;
        if (bits.load(archive))
            bits.countSet();
        break;
    }
    case 1: {
        CmBuffer buffer;
        buffer.load(archive);
        break;
    }
    case 2:
        loadContainer(new CmArray, archive);
        break;
    case 3:
        loadContainer(new CmOrderedArray, archive);
        break;
    default:
        loadContainer(new CmLinkedList, archive);
        break;
    }
    return 0;
}
