// Loads a bit set, a byte buffer or a container from the input. The first byte
// chooses what, the second the byte order; the rest is the stored form.
#include "framework/base/cmarray.h"
#include "framework/base/cmbitset.h"
#include "framework/base/cmbuffer.h"
#include "framework/base/cmlinkedlist.h"
#include "framework/base/cmorderedarray.h"
#include "framework/base/fuzz/containerfuzz.h"

#include <cstddef>
#include <cstdint>

namespace {

void loadContainerForm(uint8_t what, FArchive& archive)
{
    switch (what % 5) {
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
        fuzzLoadContainer(new CmArray, archive);
        break;
    case 3:
        fuzzLoadContainer(new CmOrderedArray, archive);
        break;
    default:
        fuzzLoadContainer(new CmLinkedList, archive);
        break;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return fuzzStoredForm(data, size, loadContainerForm);
}
