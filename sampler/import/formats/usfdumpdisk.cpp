/*
 * Prints the contents of a disk image or a single sampler file as text appended to out. For an
 * image it picks an importer, collects the paths of the files by a bounded depth-first walk, and
 * only then opens them one by one and loads their programs into fresh banks. For a file it sniffs
 * the header, lets the factory make the importer and hands the rest to usfDumpImporter. Failures
 * of single files or programs raise the status to 1 without ending the run.
 */
#include "sampler/import/formats/usfdumpdisk.h"

#include "sampler/import/core/usfdata.h"
#include "sampler/import/core/usfimport.h"
#include "sampler/import/core/usflib.h"
#include "sampler/import/core/usfprint.h"
#include "sampler/import/formats/usfimportkrz.h"
#include "sampler/import/model/usfbank.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

namespace {

// Folders deeper than this are not walked: no disk format nests further.
constexpr int32_t kUsfDumpDiskDepth = 8;
// Nor more folders than this on a damaged disk.
constexpr int32_t kUsfDumpDiskFolders = 4096;

void usfDumpDiskLine(std::string& out, const std::string& text)
{
    out += text;
    out += '\n';
}

// A FAT image of a Kurzweil disk that carries none of the marks the factory knows.
UsfImport* usfDumpDiskUnmarkedKurzweil(const char* path)
{
    auto* source = new UsfDataFile;
    source->markOwned();
    if (!source->openSource(path)) {
        // No importer holds the source yet, so it has to be deleted here; after the next step
        // nothing in this function deletes it.
        delete source;
        return nullptr;
    }
    auto krz = std::make_unique<UsfImportKrz>(source);
    return krz->isMounted() ? krz.release() : nullptr;
}

} // namespace

int32_t usfDumpDiskImage(const char* path, int32_t only, std::string& out)
{
    if (path == nullptr)
        return -1;
    std::unique_ptr<UsfImport> importer;
    {
        // The factory lives only for this scope; the importer it made is used long after.
        UsfLib lib;
        importer.reset(lib.newImageImport(path));
    }
    if (!importer)
        importer.reset(usfDumpDiskUnmarkedKurzweil(path));
    if (!importer)
        return -1;

    // The files of every folder, found first: opening a file may change
    // what the folders list.
    std::vector<std::string> files;
    // Pairs of path and depth, used as a stack. Paths end in a slash, so names can be appended
    // directly.
    std::vector<std::pair<std::string, int32_t>> folders;
    for (int32_t r = 0; r < importer->UsfGetRootCount(); ++r) {
        const char* root = importer->UsfGetRootName(r);
        if (root != nullptr)
            folders.emplace_back(std::string("/") + root + "/", 0);
    }
    // Folders that fail to open count towards the bound too.
    for (int32_t visited = 0; !folders.empty() && visited < kUsfDumpDiskFolders; ++visited) {
        // Copied out, since pop_back destroys the element.
        auto [folder, depth] = folders.back();
        folders.pop_back();
        if (importer->UsfOpenFolder(folder.c_str()) != kUsfOk)
            continue;
        std::vector<std::string> below;
        for (int32_t i = 0; i < importer->UsfGetFolderCount(); ++i) {
            const char* name = importer->UsfGetFolderName(i);
            // Roots have depth 0, so folders of depth 0 to 7 are walked.
            if (name != nullptr && depth + 1 < kUsfDumpDiskDepth)
                below.push_back(folder + name + "/");
        }
        for (int32_t i = 0; i < importer->UsfGetFileCount(); ++i) {
            const char* name = importer->UsfGetFileName(i);
            if (name != nullptr)
                files.push_back(folder + name);
        }
        // Pushed in reverse so that the stack hands them back in listed order: for A and B, A and
        // what lies below it come before B.
        for (auto it = below.rbegin(); it != below.rend(); ++it)
            folders.emplace_back(*it, depth + 1);
    }

    // snprintf cuts longer texts to fit, so a long path shortens the line instead of overrunning
    // it.
    char line[1200];
    std::snprintf(line, sizeof line, "%s - %s (format %" PRId32 ")", path, importer->getFormatName(),
                  importer->getFormatCode());
    usfDumpDiskLine(out, line);
    int32_t status = 0;
    for (const std::string& file : files) {
        int32_t opened = importer->UsfOpenFile(file.c_str());
        std::snprintf(line, sizeof line, "File %s: %s (%s, version %" PRId32 ")", file.c_str(),
                      UsfImport::getResultText(opened), importer->getFormatName(), importer->getFormatVersion());
        usfDumpDiskLine(out, line);
        if (opened < 0) {
            status = 1;
            continue;
        }
        int32_t programs = importer->UsfGetProgramCount();
        for (int32_t i = 0; i < programs; ++i) {
            // A negative number selects all programs; one past the last matches nothing and leaves
            // the status as it is.
            if (only >= 0 && i != only)
                continue;
            // A new bank per program keeps the printout free of what earlier programs loaded.
            UsfBank bank;
            int32_t result = importer->UsfLoadProgram(i, &bank);
            const char* name = importer->UsfGetProgramName(i);
            std::snprintf(line, sizeof line, "Program %" PRId32 " \"%s\": %s", i, name != nullptr ? name : "",
                          UsfImport::getResultText(result));
            usfDumpDiskLine(out, line);
            if (result < 0)
                status = 1;
            else
                out += usfFormatBank(bank);
        }
    }
    return status;
}

int32_t usfDumpSniffedFile(const char* path, int32_t only, std::string& out)
{
    uint8_t header[UsfLib::kFileHeaderLength] = {};
    // Stays unknown when the file cannot be opened or its header cannot be read in full.
    int32_t type = kUsfFileUnknown;
    {
        // The probe is destroyed before the importer opens the same path.
        UsfDataFile probe;
        if (path != nullptr && probe.openSource(path) && probe.readItemsAt(0, header, 1, sizeof header))
            type = UsfLib::getFileType(header, sizeof header);
    }
    // Declared before the importer, so it is destroyed after it.
    UsfLib lib;
    std::unique_ptr<UsfImport> importer(lib.newFileImport(type));
    if (!importer || importer->UsfOpenFile(path) < 0) {
        out += "usfdump: no importer reads ";
        out += path != nullptr ? path : "";
        out += '\n';
        return 2;
    }
    return usfDumpImporter(*importer, path, only, out);
}
