// A request as the panel meets it: the first 128 bytes are the control
// segment, the rest the event segment; the first byte also picks how much
// audio is mapped and the block size. The reader must keep every count
// within the mapping and never read an event record past it.
#include "platform/rewire/rewiresharedmemory.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace platform::rewire;
    if (size == 0)
        return 0;
    const size_t audioLength = size_t(data[0]) * 64;
    const int32_t blockSize = int32_t(data[0]) * 4;
    const size_t controlLength = size < size_t(kControlBytes) ? size : size_t(kControlBytes);
    const uint8_t* events = data + controlLength;
    const size_t eventLength = size - controlLength;
    ReWireRequestView view;
    const ReWireRequestCheck check =
        readReWireRequest(data, controlLength, audioLength, eventLength, blockSize, 1024, view);
    if (check != ReWireRequestCheck::Ok)
        return 0;
    if (uint64_t(view.channelCount) * uint64_t(view.frameCapacity) * 4 > audioLength || view.frameCount < 0
        || view.frameCount > view.frameCapacity || view.frameCount > blockSize)
        abort();
    if (view.eventCount < 0 || size_t(view.eventCount) * kEventRecordBytes > eventLength || view.eventCount > 1024)
        abort();
    ReWireEventRecord record;
    for (int32_t i = 0; i < view.eventCount; ++i)
        if (!readReWireEvent(events, eventLength, i, record))
            abort();
    return 0;
}
