#include "sampler/import/formats/usfdumpdisk.h"

#include "sampler/import/core/usfdata.h"
#include "sampler/import/core/usfimport.h"
#include "sampler/import/core/usfprint.h"
#include "sampler/import/formats/usfimportrd7.h"
#include "sampler/import/formats/usfimports13.h"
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

void usfDumpDiskLine(std::string& out, const std::string& text)
{
    out += text;
    out += '\n';
}

} // namespace

bool usfDumpIsAkaiDisk(const uint8_t* header, size_t length)
{
    static const uint8_t mark[12] = {0x00, 0x00, 0x05, 0x0D, 0x0A, 0x1A, 0x0F, 0x27, 0x14, 0x34, 0x19, 0x41};
    return length >= 14 && std::memcmp(header + 2, mark, sizeof mark) == 0;
}

bool usfDumpIsRolandDisk(const uint8_t* header, size_t length)
{
    return length >= 14 && std::memcmp(header + 4, "S770", 4) == 0;
}

UsfImport* usfDumpMakeAkai(UsfData* source)
{
    return new UsfImportS13(source);
}

UsfImport* usfDumpMakeRoland(UsfData* source)
{
    return new UsfImportRd7(source);
}

int32_t usfDumpDiskImage(const UsfDiskDumpFormat* formats, size_t count, const char* path, int32_t only,
                         std::string& out)
{
    auto source = std::make_unique<UsfDataFile>();
    if (path == nullptr || !source->openSource(path))
        return -1;
    uint8_t header[16] = {};
    if (!source->readItemsDirect(0, header, 1, sizeof header))
        return -1;
    const UsfDiskDumpFormat* format = nullptr;
    for (size_t i = 0; i < count && format == nullptr; ++i) {
        if (formats[i].matches != nullptr && formats[i].matches(header, sizeof header))
            format = &formats[i];
    }
    if (format == nullptr)
        return -1;
    source->markOwned();
    std::unique_ptr<UsfImport> importer(format->make(source.release()));
    if (!importer)
        return -1;

    // The files of every folder, found first: opening a file may change
    // what the folders list.
    std::vector<std::string> files;
    std::vector<std::pair<std::string, int32_t>> folders;
    for (int32_t r = 0; r < importer->UsfGetRootCount(); ++r) {
        const char* root = importer->UsfGetRootName(r);
        if (root != nullptr)
            folders.emplace_back(std::string("/") + root + "/", 0);
    }
    while (!folders.empty()) {
        auto [folder, depth] = folders.back();
        folders.pop_back();
        if (importer->UsfOpenFolder(folder.c_str()) != kUsfOk)
            continue;
        std::vector<std::string> below;
        for (int32_t i = 0; i < importer->UsfGetFolderCount(); ++i) {
            const char* name = importer->UsfGetFolderName(i);
            if (name != nullptr && depth + 1 < kUsfDumpDiskDepth)
                below.push_back(folder + name + "/");
        }
        for (int32_t i = 0; i < importer->UsfGetFileCount(); ++i) {
            const char* name = importer->UsfGetFileName(i);
            if (name != nullptr)
                files.push_back(folder + name);
        }
        for (auto it = below.rbegin(); it != below.rend(); ++it)
            folders.emplace_back(*it, depth + 1);
    }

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
            if (only >= 0 && i != only)
                continue;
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
