#include "platform/bundle/image.h"

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <mutex>
#include <sys/auxv.h>
#include <unistd.h>

namespace platform::bundle {

namespace {

std::mutex overrideLock;
std::string contentsOverride;

// The file mapped at the address as /proc/self/maps names it (always
// absolute, links resolved); empty for an anonymous mapping or none.
std::string mappedFileOf(const void* address)
{
    const uintptr_t at = reinterpret_cast<uintptr_t>(address);
    FILE* maps = std::fopen("/proc/self/maps", "re");
    if (!maps)
        return {};
    std::string found;
    char line[PATH_MAX + 128];
    while (found.empty() && std::fgets(line, sizeof line, maps)) {
        unsigned long long start = 0, end = 0;
        int consumed = 0;
        // start-end perms offset dev inode, then the path after spaces.
        if (std::sscanf(line, "%llx-%llx %*s %*s %*s %*s%n", &start, &end, &consumed) < 2 || consumed <= 0)
            continue;
        if (at < start || at >= end)
            continue;
        const char* path = line + consumed;
        while (*path == ' ')
            ++path;
        if (*path != '/')
            break;
        found = path;
        if (!found.empty() && found.back() == '\n')
            found.pop_back();
    }
    std::fclose(maps);
    return found;
}

// The real path of an image's file; empty when it names no file (gone since
// it was mapped, or nothing at all).
std::string resolvedImagePath(const std::string& path)
{
    char resolved[PATH_MAX];
    if (path.empty() || !realpath(path.c_str(), resolved) || resolved[0] != '/')
        return {};
    return resolved;
}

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
    // A shared object's name is the one it was opened by. A relative one
    // ("dir/x.so", "./dir/x.so") names the file only from the working folder
    // of the moment the host opened it: the kernel's mapping of the address
    // names the file itself.
    if (!info.dli_fname || info.dli_fname[0] != '/')
        return resolvedImagePath(mappedFileOf(address));
    const std::string resolved = resolvedImagePath(info.dli_fname);
    return resolved.empty() ? info.dli_fname : resolved;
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
