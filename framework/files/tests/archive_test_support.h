#pragma once
#include "framework/core/fcomponentregistry.h"
#include "framework/files/fresourcearchive.h"
#include "framework/files/pzlibengine.h"
#include "framework/files/tests/files_test_support.h"
#include "platform/dialogs/dialogs.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

// A test folder with a component registry of its own that offers the zlib
// engine; the process-wide archive settings are put back afterwards.
class ArchiveTest : public FilesTestFolder
{
protected:
    void SetUp() override
    {
        FilesTestFolder::SetUp();
        savedRegistry = gComponentRegistry;
        registry = new FComponentRegistry;
        PZlibEngine::registerComponent();
        savedVersion = FResourceArchive::getResourceVersion();
        savedReport = FResourceArchive::getReportErrors();
        platform::dialogs::script::reset();
    }

    void TearDown() override
    {
        FResourceArchive::setResourceVersion(savedVersion);
        FResourceArchive::setReportErrors(savedReport);
        platform::dialogs::script::reset();
        delete registry;
        gComponentRegistry = savedRegistry;
        FilesTestFolder::TearDown();
    }

    // Takes the registry away, so that no engine can be made.
    void dropRegistry()
    {
        delete registry;
        registry = nullptr;
        gComponentRegistry = nullptr;
    }

    FComponentRegistry* registry = nullptr;

private:
    FComponentRegistry* savedRegistry = nullptr;
    int16_t savedVersion = 0;
    bool savedReport = true;
};

// Writes the bytes of a resource archive by hand, in the file's own order.
class ResourceBytes
{
public:
    explicit ResourceBytes(bool header = true)
    {
        if (header)
            text("Korvelund Resource File\r\n");
    }

    ResourceBytes& text(const std::string& t)
    {
        bytes.insert(bytes.end(), t.begin(), t.end());
        return *this;
    }
    ResourceBytes& raw(const std::vector<uint8_t>& b)
    {
        bytes.insert(bytes.end(), b.begin(), b.end());
        return *this;
    }
    ResourceBytes& i32(int32_t v)
    {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(uint8_t(uint32_t(v) >> (8 * i)));
        return *this;
    }
    ResourceBytes& i64(int64_t v)
    {
        for (int i = 0; i < 8; ++i)
            bytes.push_back(uint8_t(uint64_t(v) >> (8 * i)));
        return *this;
    }
    // A version 1 or 2 entry; the data size only for compressed ones.
    ResourceBytes& entry(int32_t flags, int32_t offset, int32_t stored, const std::string& name, int32_t data = 0)
    {
        i32(flags).i32(offset).i32(stored);
        if (flags & 4)
            i32(data);
        text(name);
        bytes.push_back(0);
        return *this;
    }
    ResourceBytes& entry64(int32_t flags, int64_t offset, int64_t stored, const std::string& name, int64_t data = 0)
    {
        i32(flags).i64(offset).i64(stored);
        if (flags & 4)
            i64(data);
        text(name);
        bytes.push_back(0);
        return *this;
    }
    ResourceBytes& footer(const std::string& engineId, int32_t directorySize, int32_t count, int32_t footerSize,
                          const char* tag)
    {
        if (!engineId.empty()) {
            std::string id = engineId;
            id.resize(32, '\0');
            text(id);
        }
        i32(directorySize).i32(count).i32(footerSize);
        return text(std::string(tag, 4));
    }
    size_t size() const { return bytes.size(); }

    std::vector<uint8_t> bytes;
};

inline std::string asString(const std::vector<uint8_t>& b)
{
    return std::string(b.begin(), b.end());
}

// The whole content of an entry, or "<none>" when it does not open.
inline std::string readEntry(FFileArchive& archive, const char* fullPath, int32_t mode = FFileArchive::kReadMode)
{
    FPath p(fullPath, FPath::kFile);
    FStream* s = archive.openRead(&p, mode);
    if (!s)
        return "<none>";
    std::string out;
    char block[4096];
    for (;;) {
        int64_t n = s->readRaw(block, sizeof(block));
        if (n <= 0)
            break;
        out.append(block, size_t(n));
    }
    archive.closeStream(s);
    return out;
}

// The names of a folder's entries in list order, deleted ones included.
inline std::vector<std::string> listFolder(FFileArchive& archive, const char* folderPath)
{
    std::vector<std::string> names;
    FPath folder(folderPath, FPath::kFolder);
    FFileIterator* it = archive.newIterator(&folder, false);
    if (!it)
        return { "<none>" };
    it->reset();
    while (FPath* p = it->next())
        names.push_back(std::string(p->getName()) + (p->isFolder() ? "/" : ""));
    delete it;
    return names;
}
