#include "platform/bundle/image.h"

#include <climits>
#include <cstdlib>
#include <dlfcn.h>
#include <mutex>
#include <sys/auxv.h>
#include <unistd.h>

namespace platform::bundle {

namespace {

std::mutex overrideLock;
std::string contentsOverride;

} // namespace

std::string imagePathOf(const void* address)
{
    Dl_info info {};
    if (!address || dladdr(address, &info) == 0)
        return {};
    // For the program itself the loader reports argv[0], which may be a bare
    // name found through PATH; resolved against the working folder it would
    // let a file planted there decide. The kernel knows the real file.
    Dl_info program {};
    const void* programHeaders = reinterpret_cast<const void*>(getauxval(AT_PHDR));
    if (programHeaders && dladdr(programHeaders, &program) != 0 && program.dli_fbase == info.dli_fbase)
        return programImagePath();
    // A shared object's name is the one it was opened by: only an absolute
    // one says where it lies.
    if (!info.dli_fname || info.dli_fname[0] != '/')
        return {};
    char resolved[PATH_MAX];
    if (realpath(info.dli_fname, resolved) && resolved[0] == '/')
        return resolved;
    return info.dli_fname;
}

std::string programImagePath()
{
    char target[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", target, sizeof(target) - 1);
    if (n <= 0 || size_t(n) >= sizeof(target) - 1 || target[0] != '/')
        return {};
    return std::string(target, size_t(n));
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
