// Archive URLs as sample paths hold them: a parse that succeeds names a
// token and an entry inside the archive.
#include "sampler/files/fvstfilesystem.h"
#include "sampler/files/vstpath.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string text(reinterpret_cast<const char*>(data), size);
    text = text.substr(0, strnlen(text.c_str(), text.size()));
    VstUrl path(text.c_str());
    ArchiveLocation location;
    if (FVstFileSystem::parseArchiveUrl(location, path)) {
        if (location.token.isEmpty() || location.entryText.isEmpty() || strchr(location.token.text(), '/'))
            abort();
        if (strncmp(path.getCString(), "archive://", 10) != 0)
            abort();
        if (location.entry)
            abort(); // nothing is mounted here
    }
    return 0;
}
