// The sample header loader over the input, written to a file once as a WAVE
// or AIFF candidate and once under an Akai sample name. Nothing may be read
// outside the file.
#include "sampler/import/formats/usfsamploader.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// A folder of our own for the run, removed at exit.
struct UsfSampLoaderFuzzFolder
{
    std::string path;
    UsfSampLoaderFuzzFolder()
    {
        char pattern[] = "/tmp/usfsamploaderfuzzXXXXXX";
        const char* made = mkdtemp(pattern);
        path = made != nullptr ? made : "";
    }
    ~UsfSampLoaderFuzzFolder()
    {
        if (!path.empty())
            ::rmdir(path.c_str());
    }
};

const std::string& usfSampLoaderFuzzFolder()
{
    static const UsfSampLoaderFuzzFolder folder;
    return folder.path;
}

void usfSampLoaderFuzzLoad(const std::string& path, const uint8_t* data, size_t size)
{
    FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr)
        return;
    bool written = size == 0 || std::fwrite(data, 1, size, out) == size;
    std::fclose(out);
    if (written) {
        UsfSampLoader loader;
        loader.load(path.c_str());
    }
    ::unlink(path.c_str());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string& folder = usfSampLoaderFuzzFolder();
    if (folder.empty())
        return 0;
    usfSampLoaderFuzzLoad(folder + "/input.wav", data, size);
    usfSampLoaderFuzzLoad(folder + "/input.s", data, size);
    return 0;
}
