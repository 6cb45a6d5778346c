// A folder of crafted bundles, as the "Components" folder may hold: the input
// is a list of (name, content) pairs separated by NUL bytes, laid out as files
// below a fresh folder (names keep to letters, digits and ". _-/", never
// climb, never name a "Linux" folder, so no executable is ever laid out and
// nothing is loaded). The component registry then scans the folder, reading
// each bundle's Info file and trying its cache group, as at start-up.
#include "framework/core/fcomponentregistry.h"
#include "framework/core/fdefaults.h"
#include "framework/files/fnativefilesystem.h"
#include "framework/files/fnpath.h"
#include "framework/xml/fattributes.h"
#include "platform/sys/fuzz/fuzzfolder.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace {

// Letters, digits and ". _-/" only; no empty, "." or ".." part, no "Linux".
std::string moduleScanName(const std::string& raw)
{
    std::string cleaned;
    for (char c : raw)
        if (isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '_' || c == '-' || c == ' ' || c == '/')
            cleaned += c;
    std::string out;
    size_t start = 0;
    int parts = 0;
    while (start <= cleaned.size() && parts < 6) {
        size_t end = cleaned.find('/', start);
        if (end == std::string::npos)
            end = cleaned.size();
        std::string part = cleaned.substr(start, end - start);
        start = end + 1;
        if (part.empty() || part == "." || part == ".." || part == "Linux" || part.size() > 64)
            continue;
        out += (out.empty() ? "" : "/") + part;
        ++parts;
    }
    return out;
}

const std::string& moduleScanRoot()
{
    static const std::string root = platform::sys::makeFuzzFolder("brisel-fuzz-scan");
    return root;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static std::unique_ptr<FNFileSystem> fileSystem(gFileSystem ? nullptr : new FNFileSystem);
    const std::string& root = moduleScanRoot();
    if (root.empty())
        return 0;
    const std::string folder = root + "/Components";
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    std::filesystem::create_directories(folder, ignored);

    const std::string input(reinterpret_cast<const char*>(data), size);
    size_t at = 0;
    for (int entry = 0; entry < 32 && at < input.size(); ++entry) {
        size_t nameEnd = input.find('\0', at);
        if (nameEnd == std::string::npos)
            nameEnd = input.size();
        size_t contentEnd = nameEnd < input.size() ? input.find('\0', nameEnd + 1) : nameEnd;
        if (contentEnd == std::string::npos)
            contentEnd = input.size();
        const std::string name = moduleScanName(input.substr(at, nameEnd - at));
        const std::string content = nameEnd < input.size() ? input.substr(nameEnd + 1, contentEnd - nameEnd - 1) : "";
        at = contentEnd + 1;
        if (name.empty())
            continue;
        const std::string path = folder + "/" + name;
        if (name.back() == '/' || content == "/") {
            std::filesystem::create_directories(path, ignored);
            continue;
        }
        std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
        if (std::filesystem::is_directory(path, ignored))
            continue;
        std::ofstream(path, std::ios::binary) << content;
    }

    FComponentRegistry* saved = gComponentRegistry;
    {
        FComponentRegistry registry;
        FNPath scanned(folder.c_str(), FPath::kFolder);
        registry.scanFolder(&scanned, nullptr);
        for (int32_t i = 0; i < registry.getModuleCount(); ++i) {
            FString key;
            registry.getModuleKey(registry.getModuleAt(i), key);
        }
        registry.countDescriptions("Plug-in");
    }
    gComponentRegistry = saved;
    // The cache groups written by the scan go, so the pool does not grow from
    // one input to the next.
    auto* empty = new FAttributes;
    gDefaultPool->loadAttributes(*empty);
    empty->release();
    gDefaultPool->restoreAutoSavers();
    return 0;
}
