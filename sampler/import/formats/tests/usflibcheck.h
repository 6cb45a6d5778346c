// Opening a written fixture the way the content browser does: the file's kind
// from its first bytes, its importer from the factory.
#pragma once
#include "sampler/import/core/usfdata.h"
#include "sampler/import/core/usfimport.h"
#include "sampler/import/core/usflib.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <vector>
#include <memory>
#include <string>

// The importer that opened path, or null; type receives the sniffed code.
inline std::unique_ptr<UsfImport> usfLibCheckOpen(const std::string& path, int32_t& type)
{
    uint8_t header[UsfLib::kFileHeaderLength] = {};
    type = -1;
    {
        UsfDataFile probe;
        if (!probe.openSource(path.c_str()) || !probe.readItemsAt(0, header, 1, sizeof header))
            return nullptr;
    }
    type = UsfLib::getFileType(header, sizeof header);
    UsfLib lib;
    std::unique_ptr<UsfImport> importer(lib.newFileImport(type));
    if (!importer || importer->UsfOpenFile(path.c_str()) < 0)
        return nullptr;
    return importer;
}

// The disk importer the factory makes for an image file, with its root opened.
inline std::unique_ptr<UsfImport> usfLibCheckImage(const std::string& path)
{
    UsfLib lib;
    std::unique_ptr<UsfImport> importer(lib.newImageImport(path.c_str()));
    if (importer && importer->UsfGetRootCount() > 0 && importer->UsfGetRootName(0) != nullptr) {
        std::string root = std::string("/") + importer->UsfGetRootName(0) + "/";
        if (importer->UsfOpenFolder(root.c_str()) != kUsfOk)
            return nullptr;
    }
    return importer;
}

// Writes bytes (after prefix zero bytes) to a new file of that name in a
// private folder; the file and folder go when the object does.
struct UsfLibCheckFile
{
    std::string folder;
    std::string path;

    UsfLibCheckFile(const std::string& name, const std::vector<uint8_t>& bytes, size_t prefix = 0)
    {
        char pattern[] = "/tmp/usf-factory-XXXXXX";
        if (::mkdtemp(pattern) == nullptr)
            return;
        folder = pattern;
        path = folder + "/" + name;
        std::ofstream out(path, std::ios::binary);
        std::string zeros(prefix, '\0');
        out.write(zeros.data(), std::streamsize(zeros.size()));
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    ~UsfLibCheckFile()
    {
        if (!path.empty())
            ::unlink(path.c_str());
        if (!folder.empty())
            ::rmdir(folder.c_str());
    }
};
