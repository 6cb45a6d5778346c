// usfdump: prints what the importers read from sampler files and disk images,
// as the model printer shows it. Usage: usfdump FILE [PROGRAM]
#include "sampler/import/core/usfprint.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Each format's importer, tried in order. Readers add their row here.
const UsfDumpMaker kUsfDumpMakers[] = {
    nullptr,
};

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: usfdump FILE [PROGRAM]\n");
        return 2;
    }
    int32_t only = argc == 3 ? static_cast<int32_t>(std::strtol(argv[2], nullptr, 10)) : -1;
    std::string out;
    int32_t status = usfDumpFile(kUsfDumpMakers, sizeof kUsfDumpMakers / sizeof kUsfDumpMakers[0], argv[1], only, out);
    std::fputs(out.c_str(), status == 2 ? stderr : stdout);
    return status;
}
