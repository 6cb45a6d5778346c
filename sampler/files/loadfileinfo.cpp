#include "sampler/files/loadfileinfo.h"

#include <cerrno>
#include <dirent.h>
#include <string>
#include <string_view>
#include <unistd.h>
#include <unordered_map>
#include <unordered_set>

namespace VstLoadFileInfo {
namespace {

// Names are looked up by their text where it lies, without a copy.
struct LoadFileInfoTextHash
{
    using is_transparent = void;
    size_t operator()(std::string_view text) const noexcept { return std::hash<std::string_view> {}(text); }
};
using LoadFileInfoNames = std::unordered_set<std::string, LoadFileInfoTextHash, std::equal_to<>>;
template <class V> using LoadFileInfoMap = std::unordered_map<std::string, V, LoadFileInfoTextHash, std::equal_to<>>;

struct Answer
{
    bool known = false;
    int error = 0;
    struct stat info {};
};

struct Entry
{
    Answer link; // lstat
    Answer target; // stat
};

// A folder's names, listed once it has been asked about often enough.
struct Folder
{
    int asked = 0;
    bool listed = false;
    LoadFileInfoNames names;
};

struct Answers
{
    LoadFileInfoMap<Entry> paths;
    LoadFileInfoMap<Folder> folders;
};

// A listing costs a few calls, a look one: a folder is listed at its 8th.
constexpr int kListAfter = 8;

// Owned by the outermost scope of the thread (a plain pointer: the module
// may be unloaded while threads live).
thread_local Answers* tCurrent = nullptr;

// Every name in the folder, when it can be read and searched: then a name
// is there exactly when lstat finds it.
bool loadFileInfoList(const std::string& folder, LoadFileInfoNames& names)
{
    if (::access(folder.c_str(), X_OK) != 0)
        return false;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return false;
    errno = 0;
    while (const dirent* entry = ::readdir(dir))
        names.emplace(entry->d_name);
    const bool whole = errno == 0;
    ::closedir(dir);
    return whole;
}

bool loadFileInfoTell(const Answer& a, struct stat& info)
{
    if (a.error != 0) {
        errno = a.error;
        return false;
    }
    info = a.info;
    return true;
}

bool loadFileInfoAsk(const char* path, Answer& a, bool follow)
{
    a.known = true;
    a.error = (follow ? ::stat(path, &a.info) : ::lstat(path, &a.info)) == 0 ? 0 : (errno ? errno : ENOENT);
    return a.error == 0;
}

} // namespace

Scope::Scope()
{
    if (!tCurrent) {
        tCurrent = new Answers;
        own = tCurrent;
    }
}

Scope::~Scope()
{
    if (own) {
        tCurrent = nullptr;
        delete static_cast<Answers*>(own);
    }
}

bool look(const char* path, struct stat& info, bool follow)
{
    if (!path) {
        errno = EINVAL;
        return false;
    }
    if (!tCurrent)
        return (follow ? ::stat(path, &info) : ::lstat(path, &info)) == 0;
    Entry& e = tCurrent->paths[path];
    if (!follow || !e.target.known) {
        if (!e.link.known)
            loadFileInfoAsk(path, e.link, false);
        // What is no link is its own target, and a name that is not there
        // has no target either: one question answers both.
        if (!follow || e.link.error == ENOENT || (e.link.error == 0 && !S_ISLNK(e.link.info.st_mode)))
            return loadFileInfoTell(e.link, info);
        loadFileInfoAsk(path, e.target, true);
    }
    return loadFileInfoTell(e.target, info);
}

bool exists(const char* path)
{
    struct stat info;
    if (!path || !path[0])
        return false;
    if (!tCurrent)
        return ::lstat(path, &info) == 0;
    const std::string_view text(path);
    if (auto known = tCurrent->paths.find(text); known != tCurrent->paths.end() && known->second.link.known)
        return known->second.link.error == 0;
    const size_t slash = text.rfind('/');
    const std::string_view name = slash == std::string_view::npos ? std::string_view() : text.substr(slash + 1);
    if (name.empty() || name == "." || name == "..")
        return look(path, info, false);
    const std::string_view folder = slash == 0 ? std::string_view("/") : text.substr(0, slash);
    auto known = tCurrent->folders.find(folder);
    if (known == tCurrent->folders.end())
        known = tCurrent->folders.emplace(std::string(folder), Folder()).first;
    Folder& f = known->second;
    if (!f.listed && ++f.asked == kListAfter)
        f.listed = loadFileInfoList(std::string(folder), f.names);
    if (f.listed)
        return f.names.find(name) != f.names.end();
    return look(path, info, false);
}

} // namespace VstLoadFileInfo
