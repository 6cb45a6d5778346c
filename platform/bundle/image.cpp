#include "platform/bundle/image.h"

#include <climits>
#include <cstdlib>
#include <dlfcn.h>
#include <mutex>

namespace platform::bundle {

namespace {

std::mutex overrideLock;
std::string contentsOverride;

} // namespace

std::string imagePathOf(const void* address)
{
    Dl_info info {};
    if (!address || dladdr(address, &info) == 0 || !info.dli_fname || !*info.dli_fname)
        return {};
    // The loader reports the name it was given; make it absolute and plain.
    char resolved[PATH_MAX];
    if (realpath(info.dli_fname, resolved))
        return resolved;
    return info.dli_fname[0] == '/' ? std::string(info.dli_fname) : std::string();
}

std::string ownImagePath()
{
    return imagePathOf(reinterpret_cast<const void*>(&ownImagePath));
}

std::string contentsFolderOfImage(const std::string& imagePath)
{
    size_t slash = imagePath.rfind('/');
    if (slash == std::string::npos || slash == 0)
        return {};
    std::string folder = imagePath.substr(0, slash); // .../Contents/Linux
    const std::string tail = "/Contents/Linux";
    if (folder.size() <= tail.size() || folder.compare(folder.size() - tail.size(), tail.size(), tail) != 0)
        return {};
    return folder.substr(0, folder.size() - std::string("/Linux").size());
}

std::string contentsFolder()
{
    {
        std::lock_guard<std::mutex> guard(overrideLock);
        if (!contentsOverride.empty())
            return contentsOverride;
    }
    return contentsFolderOfImage(ownImagePath());
}

void setContentsFolderOverride(const std::string& path)
{
    std::string p = path;
    while (p.size() > 1 && p.back() == '/')
        p.pop_back();
    std::lock_guard<std::mutex> guard(overrideLock);
    contentsOverride = p;
}

} // namespace platform::bundle
