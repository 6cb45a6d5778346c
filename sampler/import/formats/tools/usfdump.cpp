// usfdump: prints what the importers read from sampler files and disk images,
// as the model printer shows it. Usage: usfdump FILE [PROGRAM]
#include "sampler/import/core/usfdata.h"
#include "sampler/import/core/usfprint.h"
#include "sampler/import/formats/usfdumpdisk.h"
#include "sampler/import/formats/usfdumpdisks.h"
#include "sampler/import/formats/usfimportexs.h"
#include "sampler/import/formats/usfimportgig.h"
#include "sampler/import/formats/usfimportnki.h"
#include "sampler/import/formats/usfimportkrz.h"
#include "sampler/import/formats/usfimportsf2.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

template <class T>
UsfImport* usfDumpMake()
{
    auto* importer = new T;
    auto* source = new UsfDataFile;
    source->markOwned();
    importer->setData(source);
    return importer;
}

// Each format's importer, tried in order. Readers add their row here.
const UsfDumpMaker kUsfDumpMakers[] = {
    usfDumpMake<UsfImportSf2>,
    usfDumpMake<UsfImportGig>,
    usfDumpMake<UsfImportExs>,
    usfDumpMake<UsfImportNki>,
    usfDumpMake<UsfImportKrz>,
};

// Disk images, tried before the files by their marks.
const UsfDiskDumpFormat kUsfDumpDisks[] = {
    {usfDumpIsAkaiDisk, usfDumpMakeAkai},
    {usfDumpIsRolandDisk, usfDumpMakeRoland},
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
    int32_t status = usfDumpDiskImage(kUsfDumpDisks, sizeof kUsfDumpDisks / sizeof kUsfDumpDisks[0], argv[1], only, out);
    if (status < 0)
        status = usfDumpFile(kUsfDumpMakers, sizeof kUsfDumpMakers / sizeof kUsfDumpMakers[0], argv[1], only, out);
    // Kurzweil FAT and E-mu disks.
    if (status == 2) {
        std::string disk;
        if (int32_t s = usfDumpKrzEmuImage(argv[1], only, disk); s != 2) {
            status = s;
            out = disk;
        }
    }
    std::fputs(out.c_str(), status == 2 ? stderr : stdout);
    return status;
}
