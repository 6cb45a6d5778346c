/*
 * Prints the programs of a disk image after choosing the importer by the first four bytes. An
 * image marked EMU3 gets UsfImportEmu; anything else must mount as a FAT disk in UsfImportKrz or
 * is refused. The paths are gathered breadth-first from the root, then each file is opened and its
 * programs are loaded and appended to out.
 */
#include "sampler/import/formats/usfdumpdisks.h"

#include "sampler/import/core/usfdata.h"
#include "sampler/import/core/usfprint.h"
#include "sampler/import/formats/usfimportemu.h"
#include "sampler/import/formats/usfimportkrz.h"
#include "sampler/import/model/usfbank.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <deque>
#include <memory>
#include <vector>

namespace {

// Every file below the root, folders breadth-first; bounded for damaged disks.
std::vector<std::string> usfDumpDiskFiles(UsfImport& importer, const std::string& root)
{
    std::vector<std::string> files;
    // Used as a queue: subfolders join at the back and wait until the folders already queued are
    // done. Paths keep a trailing slash so that names append directly.
    std::deque<std::string> folders = {root};
    for (int32_t visited = 0; !folders.empty() && visited < 4096; ++visited) {
        // Copied before pop_front destroys it.
        std::string folder = folders.front();
        folders.pop_front();
        // A folder that does not open is passed over, yet it still uses up one of the 4096 visits.
        if (importer.UsfOpenFolder(folder.c_str()) != kUsfOk)
            continue;
        for (int32_t i = 0; i < importer.UsfGetFolderCount(); ++i) {
            if (const char* name = importer.UsfGetFolderName(i))
                folders.push_back(folder + name + "/");
        }
        for (int32_t i = 0; i < importer.UsfGetFileCount(); ++i) {
            if (const char* name = importer.UsfGetFileName(i))
                files.push_back(folder + name);
        }
    }
    return files;
}

} // namespace

int32_t usfDumpKrzEmuImage(const char* path, int32_t only, std::string& out)
{
    auto* source = new UsfDataFile;
    source->markOwned();
    char mark[4] = {};
    if (!source->openSource(path) || !source->readItemsAt(0, mark, 1, 4)) {
        // Both importers are made further down, so at this point the source still has to be
        // deleted by hand.
        delete source;
        return 2;
    }
    std::unique_ptr<UsfImport> importer;
    std::string root;
    if (std::memcmp(mark, "EMU3", 4) == 0) {
        importer = std::make_unique<UsfImportEmu>(source);
        // The root is a path prefix: the importer's OpenFolder takes a one-part path as the root
        // without comparing the name.
        root = "/Emu/";
    } else {
        auto krz = std::make_unique<UsfImportKrz>(source);
        if (!krz->isMounted())
            return 2;
        importer = std::move(krz);
        root = "/Kurzweil/";
    }
    int32_t status = 0;
    char line[1200];
    // The list is complete before the first file is opened, so opening files cannot disturb the
    // folder walk.
    for (const std::string& file : usfDumpDiskFiles(*importer, root)) {
        // A file that does not open is left out silently and does not change the status; only a
        // failed program does.
        if (importer->UsfOpenFile(file.c_str()) != kUsfOk)
            continue;
        std::snprintf(line, sizeof line, "%s %s - %s (format %" PRId32 ", version %" PRId32 ")\n", path, file.c_str(),
                      importer->getFormatName(), importer->getFormatCode(), importer->getFormatVersion());
        out += line;
        for (int32_t i = 0; i < importer->UsfGetProgramCount(); ++i) {
            if (only >= 0 && i != only)
                continue;
            UsfBank bank;
            int32_t result = importer->UsfLoadProgram(i, &bank);
            const char* name = importer->UsfGetProgramName(i);
            std::snprintf(line, sizeof line, "Program %" PRId32 " \"%s\": %s\n", i, name != nullptr ? name : "",
                          UsfImport::getResultText(result));
            out += line;
            if (result < 0)
                status = 1;
            else
                out += usfFormatBank(bank);
        }
    }
    return status;
}
