#include "sampler/files/loadfileinfo.h"

#include <cerrno>
#include <string>
#include <unordered_map>

namespace VstLoadFileInfo {
namespace {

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

using Answers = std::unordered_map<std::string, Entry>;

// Owned by the outermost scope of the thread (a plain pointer: the module
// may be unloaded while threads live).
thread_local Answers* tCurrent = nullptr;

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
    Entry& e = (*tCurrent)[path];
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

} // namespace VstLoadFileInfo
