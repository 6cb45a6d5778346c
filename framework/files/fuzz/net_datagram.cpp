// Parses one presence datagram as the broadcast receive thread does. The
// messenger leaves its own receiver group, so nothing it parses is answered
// over the network.
#include "framework/core/fmessenger.h"
#include "framework/files/nmessenger.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static NMessenger* messenger = [] {
        auto* m = new NMessenger;
        m->removeReceiver(m);
        return m;
    }();
    messenger->handleDatagram(data, int32_t(size > 4096 ? 4096 : size), "127.0.0.1");
    if (gMessenger)
        gMessenger->deliverPosted();
    return 0;
}
