/*
 * Works out the user's config, data, cache and temporary folders from the environment and the
 * password database, and makes them on request. The application folders join an XDG base with
 * applicationName and go through makeFolders. The temporary folders are made with a single mkdir
 * and handed out only after isPrivateFolder has checked them. The application name and the
 * temporary folder last chosen are shared by all threads under nameLock.
 */
#include "platform/fs/folders.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <mutex>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::fs {

namespace {

// Guards appName and tempFolder. It is not recursive, so code that holds it must not call
// applicationName.
std::mutex nameLock;
std::string appName;
std::string tempFolder;

std::string programName()
{
    char buffer[PATH_MAX];
    // readlink adds no terminating NUL, so the path is built from the returned length.
    // "/usr/bin/app" gives "app".
    ssize_t n = readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
    if (n <= 0)
        return "Brisel";
    std::string path(buffer, size_t(n));
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// An XDG variable counts only when it holds an absolute path.
std::string xdg(const char* variable, const char* fallback)
{
    const char* v = getenv(variable);
    if (v && v[0] == '/')
        return v;
    std::string home = homeFolder();
    return home.empty() ? std::string() : home + fallback;
}

std::string withApplication(const std::string& base, bool create)
{
    if (base.empty())
        return {};
    std::string path = base + "/" + applicationName();
    if (create && !makeFolders(path, 0700))
        return {};
    return path;
}

// Ours, a real folder, and closed to everyone else.
bool isPrivateFolder(const std::string& path)
{
    // lstat does not follow links, so a symbolic link planted under the name fails the folder test
    // instead of leading elsewhere.
    struct stat st;
    if (lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid())
        return false;
    // A folder of ours with any group or other bit set is closed here, not refused: 0755 becomes
    // 0700. It is refused only when chmod fails.
    if ((st.st_mode & 0077) != 0 && chmod(path.c_str(), 0700) != 0)
        return false;
    return true;
}

} // namespace

void setApplicationName(const std::string& name)
{
    std::lock_guard<std::mutex> guard(nameLock);
    appName = name;
    // The remembered folder carries the old name, so the next call of privateTempFolder has to
    // choose again.
    tempFolder.clear();
}

std::string applicationName()
{
    std::lock_guard<std::mutex> guard(nameLock);
    if (appName.empty())
        appName = programName();
    return appName;
}

std::string homeFolder()
{
    const char* home = getenv("HOME");
    if (home && home[0] == '/')
        return home;
    struct passwd pw;
    struct passwd* found = nullptr;
    // The strings that pw points to live in this buffer, so the folder is copied into the returned
    // text before the buffer goes away.
    char buffer[4096];
    if (getpwuid_r(getuid(), &pw, buffer, sizeof(buffer), &found) == 0 && found && found->pw_dir)
        return found->pw_dir;
    return {};
}

std::string configHome()
{
    return xdg("XDG_CONFIG_HOME", "/.config");
}

std::string dataHome()
{
    return xdg("XDG_DATA_HOME", "/.local/share");
}

std::vector<std::string> dataFolders()
{
    const char* text = std::getenv("XDG_DATA_DIRS");
    // A variable that is set but empty counts as unset. "/opt/share/::data" gives only
    // "/opt/share": the slash is cut, and the empty and the relative entry are dropped.
    const std::string list = text && *text ? text : "/usr/local/share:/usr/share";
    std::vector<std::string> folders;
    size_t start = 0;
    while (start <= list.size()) {
        size_t end = list.find(':', start);
        if (end == std::string::npos)
            end = list.size();
        std::string folder = list.substr(start, end - start);
        while (folder.size() > 1 && folder.back() == '/')
            folder.pop_back();
        // A relative entry would read from whatever the working folder is.
        if (!folder.empty() && folder[0] == '/')
            folders.push_back(folder);
        start = end + 1;
    }
    return folders;
}

std::string cacheHome()
{
    return xdg("XDG_CACHE_HOME", "/.cache");
}

std::string cacheFolder(bool create)
{
    return withApplication(cacheHome(), create);
}

std::string preferencesFolder(bool create)
{
    return withApplication(configHome(), create);
}

std::string applicationDataFolder(bool create)
{
    return withApplication(dataHome(), create);
}

namespace {

std::string tempBase()
{
    const char* t = getenv("TMPDIR");
    std::string base = t && t[0] == '/' ? t : "/tmp";
    while (base.size() > 1 && base.back() == '/')
        base.pop_back();
    return base;
}

} // namespace

std::string sharedTempFolderPath(const std::string& name)
{
    if (name.empty() || name.find('/') != std::string::npos)
        return {};
    // The user's id in the name keeps two users of one /tmp apart: name "x" and id 1000 give
    // "/tmp/x-1000".
    return tempBase() + "/" + name + "-" + std::to_string(geteuid());
}

std::string sharedPrivateTempFolder(const std::string& name)
{
    std::string path = sharedTempFolderPath(name);
    if (path.empty())
        return {};
    // An existing folder is as good as a new one, but EEXIST also comes for a file, a link or
    // another user's folder, so the check follows in both cases.
    if ((mkdir(path.c_str(), 0700) == 0 || errno == EEXIST) && isPrivateFolder(path))
        return path;
    return {};
}

std::string privateTempFolder()
{
    std::string base = tempBase();
    // Fetched before the guard below, because applicationName locks nameLock itself and would
    // deadlock inside it.
    std::string name = applicationName();
    std::lock_guard<std::mutex> guard(nameLock);
    // The remembered folder is used again only while it lies below the present base and still
    // passes the check. After TMPDIR changes from /tmp to /var/tmp the prefix no longer fits and a
    // new folder is chosen.
    if (!tempFolder.empty() && tempFolder.compare(0, base.size() + 1, base + "/") == 0 && isPrivateFolder(tempFolder))
        return tempFolder;
    std::string path = base + "/" + name + "-" + std::to_string(geteuid());
    if ((mkdir(path.c_str(), 0700) == 0 || errno == EEXIST) && isPrivateFolder(path)) {
        tempFolder = path;
        return path;
    }
    // The usual name is taken by something we must not trust.
    std::string pattern = base + "/" + name + "-XXXXXX";
    // mkdtemp replaces the X's in place and makes the folder with mode 0700, so pattern holds the
    // real path afterwards. Remembering it keeps later calls from making one more folder each
    // time.
    if (!mkdtemp(pattern.data()))
        return {};
    tempFolder = pattern;
    return pattern;
}

bool makeFolders(const std::string& path, unsigned mode)
{
    if (path.empty())
        return false;
    struct stat st;
    if (stat(path.c_str(), &st) == 0)
        return S_ISDIR(st.st_mode);
    size_t slash = path.find_last_of('/');
    // Parents come first: for "/a/b/c" with only "/a" present, the recursion makes "/a/b" and then
    // this call makes "/a/b/c". The slash > 0 test ends it below the root.
    if (slash != std::string::npos && slash > 0 && !makeFolders(path.substr(0, slash), mode))
        return false;
    // Another process may make the folder between the stat above and this mkdir. EEXIST is
    // therefore no failure as long as a folder is what stands there now.
    if (mkdir(path.c_str(), mode) == 0 || errno == EEXIST)
        return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    return false;
}

} // namespace platform::fs
