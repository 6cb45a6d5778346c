// A host's saved state handed back to the instrument: the kit's keys, the
// chunk info and the chunk, any of them missing, short or long. The input is
// a list of records {key length (1 byte), key, value length (2 bytes, little
// endian), value}; a cut record ends the list. The state is then saved and
// restored again.
#include "platform/aukit/testhost/testhost.h"
#include "sampler/pluginshell/pluginmodule.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

platform::aukit::TestHost& restoreStateHost()
{
    static platform::aukit::TestHost* host = [] {
        platform::aukit::ComponentDescription d;
        d.type = platform::aukit::fourCharCode("aumu");
        d.subtype = platform::aukit::fourCharCode("VsSr");
        d.manufacturer = platform::aukit::fourCharCode("Kvld");
        auto* h = new platform::aukit::TestHost(&VstSamplerEditEntry, d);
        if (h->open() != 0 || h->initialize() != 0)
            abort();
        return h;
    }();
    return *host;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    platform::aukit::SavedState state;
    size_t at = 0;
    while (at < size) {
        const size_t keyLength = data[at++];
        if (size - at < keyLength + 2)
            break;
        std::string key(reinterpret_cast<const char*>(data + at), keyLength);
        at += keyLength;
        const size_t valueLength = size_t(data[at]) | size_t(data[at + 1]) << 8;
        at += 2;
        if (size - at < valueLength)
            break;
        state[key].assign(data + at, data + at + valueLength);
        at += valueLength;
    }
    platform::aukit::TestHost& host = restoreStateHost();
    const platform::aukit::Status s = host.restoreState(state);
    if (s != 0 && s != platform::aukit::kInvalidPropertyValue)
        abort();
    platform::aukit::SavedState saved;
    if (host.saveState(saved) != 0 || host.restoreState(saved) != 0)
        abort();
    if (host.render(64) != 0)
        abort();
    return 0;
}
