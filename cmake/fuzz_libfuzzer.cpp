// The main of a layer's libFuzzer binary: it is started through a link named
// fuzz_<entry>_fuzz and runs that entry point.
#include "cmake/fuzz_replay.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

int (*chosenEntry)(const uint8_t*, size_t) = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    const char* self = *argc > 0 ? (*argv)[0] : "";
    const char* slash = std::strrchr(self, '/');
    const std::string name = slash ? slash + 1 : self;
    for (const BriselFuzzEntry* e = briselFuzzEntries; e->name; ++e)
    {
        if (name == std::string("fuzz_") + e->name + "_fuzz")
            chosenEntry = e->run;
    }
    if (!chosenEntry)
    {
        std::fprintf(stderr, "%s: start this through the link of an entry point:", name.c_str());
        for (const BriselFuzzEntry* e = briselFuzzEntries; e->name; ++e)
            std::fprintf(stderr, " fuzz_%s_fuzz", e->name);
        std::fprintf(stderr, "\n");
        std::exit(2);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return chosenEntry(data, size);
}
