// An Info file read from disk, as it comes inside a bundle from outside: the
// input is written as a bundle's Info file and the bundle is asked for its
// executable. The answer always lies in the bundle's Linux folder.
#include "platform/bundle/bundle.h"
#include "platform/sys/fuzz/fuzzfolder.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

const std::string& bundleInfoDiskRoot()
{
    static const std::string bundle = [] {
        const std::string made = platform::sys::makeFuzzFolder("brisel-fuzz-info");
        if (made.empty())
            return std::string();
        std::string b = made + "/Fuzz.bundle";
        std::error_code ignored;
        std::filesystem::create_directories(b + "/Contents/Linux", ignored);
        return b;
    }();
    return bundle;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string& bundle = bundleInfoDiskRoot();
    if (bundle.empty())
        return 0;
    std::ofstream(bundle + "/Contents/Info", std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), std::streamsize(size));
    auto b = platform::bundle::Bundle::create(bundle);
    if (!b)
        abort();
    const std::string executable = b->executablePath();
    const std::string folder = bundle + "/Contents/Linux/";
    if (executable.compare(0, folder.size(), folder) != 0 || executable.find('/', folder.size()) != std::string::npos)
        abort();
    b->infoValue("Executable");
    b->infoValue("");
    return 0;
}
