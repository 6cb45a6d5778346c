// Registers every importer of this layer with the factory at start-up, so the
// factory (a lower layer) can make them by format code.
#include "sampler/import/core/usfdata.h"
#include "sampler/import/core/usflib.h"
#include "sampler/import/formats/usfimportemu.h"
#include "sampler/import/formats/usfimportexs.h"
#include "sampler/import/formats/usfimportgig.h"
#include "sampler/import/formats/usfimportkrz.h"
#include "sampler/import/formats/usfimportnki.h"
#include "sampler/import/formats/usfimportrd7.h"
#include "sampler/import/formats/usfimports13.h"
#include "sampler/import/formats/usfimportsf2.h"

namespace {

// For importers that are built without arguments. The source goes in through setData before the
// pointer leaves, so a caller cannot meet an importer without its source.
template <class T>
UsfImport* usfLibMakersFile(UsfData* source)
{
    auto* importer = new T;
    importer->setData(source);
    return importer;
}

// For importers whose constructor takes the source itself. Kurzweil uses this maker twice, once
// for files and once for disks.
template <class T>
UsfImport* usfLibMakersWithSource(UsfData* source)
{
    return new T(source);
}

// The constructor does the whole job; the object carries no data.
struct UsfLibMakersRegistration
{
    UsfLibMakersRegistration()
    {
        UsfLib::setFileMaker(kUsfFileKurzweil, usfLibMakersWithSource<UsfImportKrz>);
        UsfLib::setFileMaker(kUsfFileGiga, usfLibMakersFile<UsfImportGig>);
        UsfLib::setFileMaker(kUsfFileSoundFont, usfLibMakersFile<UsfImportSf2>);
        UsfLib::setFileMaker(kUsfFileKontakt, usfLibMakersFile<UsfImportNki>);
        UsfLib::setFileMaker(kUsfFileExs, usfLibMakersFile<UsfImportExs>);
        // Disk formats go into a table of makers apart from the file formats.
        UsfLib::setDiskMaker(kUsfDiskAkai, usfLibMakersWithSource<UsfImportS13>);
        UsfLib::setDiskMaker(kUsfDiskRoland, usfLibMakersWithSource<UsfImportRd7>);
        UsfLib::setDiskMaker(kUsfDiskEmu, usfLibMakersWithSource<UsfImportEmu>);
        UsfLib::setDiskMaker(kUsfDiskKurzweil, usfLibMakersWithSource<UsfImportKrz>);
    }
};

// Constructed during static initialisation, before main in an ordinary program. Static
// initialisers in other source files must not count on the makers being set yet, since the order
// between source files is not fixed.
const UsfLibMakersRegistration usfLibMakersRegistered;

} // namespace
