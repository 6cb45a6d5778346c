/*
 * Opens a bundle folder, reads values from its Info text and loads the executable it names.
 * Bundle::create admits only an absolute path to a folder that has a Contents folder. The
 * executable path comes from the Info file, or from the bundle's own name when that gives no
 * usable one, and getFunction finds symbols only while the executable is loaded.
 */
#include "platform/bundle/bundle.h"

#include "platform/fs/regularfile.h"

#include <cerrno>
#include <fcntl.h>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::bundle {

namespace {

bool isFolder(const std::string& path)
{
    struct stat st;
    // stat follows symbolic links, so a link to a folder counts as a folder.
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string trim(const std::string& s)
{
    size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos)
        return {};
    size_t e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

// Infos are a few lines; a larger file is not an Info file.
constexpr size_t kMaxInfoSize = 64 * 1024;

// Read only when it is a regular file: a FIFO or a device planted as the Info
// file would otherwise stall the caller.
std::string readInfo(const std::string& path)
{
    int fd = platform::fs::openRegularFile(path.c_str(), O_RDONLY);
    if (fd < 0)
        return {};
    std::string text(size_t(kMaxInfoSize), '\0');
    size_t have = 0;
    while (have < text.size()) {
        ssize_t n = read(fd, text.data() + have, text.size() - have);
        // A signal interrupted the read before any data came, so it is tried again.
        if (n < 0 && errno == EINTR)
            continue;
        // End of file and a read error both end the loop, keeping what was read so far.
        if (n <= 0)
            break;
        have += size_t(n);
    }
    text.resize(have);
    close(fd);
    return text;
}

} // namespace

// Gives the last path part without its last extension: "/a/My.Unit.component/" becomes "My.Unit".
std::string baseName(const std::string& path)
{
    std::string p = path;
    while (p.size() > 1 && p.back() == '/')
        p.pop_back();
    size_t slash = p.rfind('/');
    std::string name = slash == std::string::npos ? p : p.substr(slash + 1);
    size_t dot = name.rfind('.');
    // A dot in first place is part of the name, so ".hidden" stays whole.
    if (dot != std::string::npos && dot > 0)
        name.resize(dot);
    return name;
}

std::string parseInfoValue(const std::string& infoText, const std::string& key)
{
    std::istringstream lines(infoText);
    std::string line;
    while (std::getline(lines, line)) {
        std::string l = trim(line);
        if (l.empty() || l[0] == '#')
            continue;
        size_t eq = l.find('=');
        if (eq == std::string::npos)
            continue;
        // Only the first '=' separates, so a value may contain more of them; the first line with
        // the key wins.
        if (trim(l.substr(0, eq)) == key)
            return trim(l.substr(eq + 1));
    }
    return {};
}

Bundle::Bundle(const std::string& path)
    : bundlePath(path)
{
}

std::unique_ptr<Bundle> Bundle::create(const std::string& path)
{
    std::string p = path;
    // Stops at one character so that "/" itself is not emptied.
    while (p.size() > 1 && p.back() == '/')
        p.pop_back();
    if (p.empty() || p[0] != '/' || !isFolder(p) || !isFolder(p + "/Contents"))
        return nullptr;
    return std::unique_ptr<Bundle>(new Bundle(p));
}

std::string Bundle::infoValue(const std::string& key) const
{
    // Reads the file anew on each call, so later changes to it are seen.
    return parseInfoValue(readInfo(contentsPath() + "/Info"), key);
}

std::string Bundle::executablePath() const
{
    std::string name = infoValue("Executable");
    // A name with a slash, "." or ".." could lead out of the executable folder, so the bundle's
    // name replaces it.
    if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..")
        name = baseName(bundlePath);
    return contentsPath() + "/" + kExecutableFolder + "/" + name + kExecutableExtension;
}

bool Bundle::loadExecutable(std::string* error)
{
    // Already loaded: the error text is left untouched.
    if (executable)
        return true;
    executable.reset(SharedObject::open(executablePath(), error));
    return executable != nullptr;
}

void Bundle::unloadExecutable()
{
    // Pointers obtained from getFunction must not be used after this.
    executable.reset();
}

void* Bundle::getFunction(const char* name) const
{
    return executable ? executable->symbol(name) : nullptr;
}

} // namespace platform::bundle
