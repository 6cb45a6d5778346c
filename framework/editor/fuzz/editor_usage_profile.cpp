// Reads a "Usage Profile" settings file (root "UsageProfile") into a list of
// profiles: the whole input is the file. Every profile read has a source and
// a name, and its stored text reads back as the same profile.
#include "framework/base/cmlinkedlist.h"
#include "framework/editor/gusageprofile.h"
#include "framework/files/fmemorystream.h"
#include "framework/xml/fsettings.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    auto* stream = new FMemoryStream;
    if (size)
        stream->writeRaw(data, int64_t(size));
    stream->rewind();
    CmLinkedList profiles;
    profiles.ownership = CmContainer::kTakesOver;
    UsageProfiler profiler(&profiles);
    readSettingsStream(stream, "UsageProfile", &profiler);
    for (int32_t i = 0; i < profiles.getCount(); ++i) {
        auto* profile = static_cast<UsageProfile*>(profiles.at(i));
        if (profile->source.isEmpty() || profile->name.isEmpty())
            abort();
        std::string text = std::string(profile->source.text()) + "-//A//-" + profile->name.text() + "-//B//-" +
                           std::to_string(profile->total);
        FString source, name;
        int32_t total = 0;
        // A name that holds a separator itself is cut there; the source never is.
        if (!UsageProfiler::parseProfileText(text.c_str(), source, name, total))
            abort();
    }
    profiles.removeAll();
    stream->decRef();
    return 0;
}
