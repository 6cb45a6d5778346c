// usfdump: prints what the importers read from sampler files and disk images,
// as the model printer shows it. Usage: usfdump FILE [PROGRAM]
#include "sampler/import/formats/usfdumpdisk.h"

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv)
{
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: usfdump FILE [PROGRAM]\n");
        return 2;
    }
    int32_t only = argc == 3 ? static_cast<int32_t>(std::strtol(argv[2], nullptr, 10)) : -1;
    std::string out;
    int32_t status = usfDumpDiskImage(argv[1], only, out);
    if (status < 0)
        status = usfDumpSniffedFile(argv[1], only, out);
    std::fputs(out.c_str(), status == 2 ? stderr : stdout);
    return status;
}
