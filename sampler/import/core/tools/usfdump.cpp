// usfdump: prints what the importers read from sampler files and disk images,
// as the model printer shows it. Usage: usfdump FILE [PROGRAM]
#include "sampler/import/core/usfimportadv.h"
#include "sampler/import/core/usfprint.h"
#include "sampler/import/model/usfbank.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

using UsfDumpMaker = UsfImport* (*)();

// Each format's importer, tried in order. Readers add their row here.
const UsfDumpMaker kUsfDumpMakers[] = {
    nullptr,
};

int usfDumpFile(UsfImport& importer, const char* path, int32_t only)
{
    std::printf("%s - %s (format %d, version %d)\n", path, importer.getFormatName(), importer.getFormatCode(),
                importer.getFormatVersion());
    int32_t count = importer.UsfGetProgramCount();
    int status = 0;
    for (int32_t i = 0; i < count; ++i) {
        if (only >= 0 && i != only)
            continue;
        UsfBank bank;
        int32_t result = importer.UsfLoadProgram(i, &bank);
        std::printf("Program %d \"%s\": %s\n", i, importer.UsfGetProgramName(i), UsfImport::getResultText(result));
        if (result < 0) {
            status = 1;
            continue;
        }
        std::fputs(usfFormatBank(bank).c_str(), stdout);
    }
    return status;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: usfdump FILE [PROGRAM]\n");
        return 2;
    }
    const char* path = argv[1];
    int32_t only = argc == 3 ? static_cast<int32_t>(std::strtol(argv[2], nullptr, 10)) : -1;
    for (UsfDumpMaker make : kUsfDumpMakers) {
        if (make == nullptr)
            break;
        std::unique_ptr<UsfImport> importer(make());
        if (importer && importer->UsfOpenFile(path) >= 0)
            return usfDumpFile(*importer, path, only);
    }
    std::fprintf(stderr, "usfdump: no importer reads %s\n", path);
    return 1;
}
