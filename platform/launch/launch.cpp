/*
 * Starts child processes, collects their exit statuses and opens files, URLs and folders with the
 * desktop's opener. Starts go through spawnProgram; the child is then either waited for on the
 * calling thread or given to reapLater, whose detached thread waits and updates two shared
 * records: the ids still running and the targets whose opener failed. openWithDefault adds to the
 * second record itself when nothing could be started, and takeFailedOpenings empties it. Each
 * record, like the opener override, has a mutex of its own.
 */
#include "platform/launch/launch.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <set>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace platform::launch {

namespace {

std::mutex openerLock;
std::string openerOverride;
// Children not reaped yet: their ids stay theirs until the reaper waits.
// Never destroyed: a reaper thread may still erase its child while the
// process exits.
struct Children {
    std::mutex lock;
    std::set<pid_t> running;
};

Children& children()
{
    static Children* const all = new Children;
    return *all;
}

// An opener that fails later than this is taken for a viewer that ran.
constexpr auto kOpenerFailureWindow = std::chrono::seconds(10);

struct FailedOpenings {
    std::mutex lock;
    std::vector<std::string> targets;
};

// An object, not a pointer kept for good: a plug-in that holds this layer is
// unloaded, and what it made must go with it.
FailedOpenings& failedOpenings()
{
    static FailedOpenings all;
    return all;
}

void addFailedOpening(const std::string& target)
{
    std::lock_guard<std::mutex> guard(failedOpenings().lock);
    failedOpenings().targets.push_back(target);
}

bool isExecutableFile(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}


// A child ended by a signal has no exit code and gives -1, so it counts as a failure like a
// nonzero code does: exit(3) gives 3, a kill gives -1.
int exitCodeOf(int status)
{
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

std::string findOnPath(const char* name)
{
    const char* path = getenv("PATH");
    std::string list = path ? path : "/usr/local/bin:/usr/bin:/bin";
    size_t start = 0;
    while (start <= list.size()) {
        size_t end = list.find(':', start);
        if (end == std::string::npos)
            end = list.size();
        std::string folder = list.substr(start, end - start);
        // Empty entries are passed over like relative ones: with PATH "bin::/usr/bin" only
        // /usr/bin is tried.
        if (!folder.empty() && folder[0] == '/') {
            std::string candidate = folder + "/" + name;
            if (isExecutableFile(candidate))
                return candidate;
        }
        start = end + 1;
    }
    return {};
}

namespace {

// Answers 0 on failure, which the callers test as pid <= 0. The argument vector only points into
// program and arguments, so both have to stay unchanged until posix_spawn returns.
pid_t spawnProgram(const std::string& program, const std::vector<std::string>& arguments)
{
    if (program.empty() || program[0] != '/')
        return 0;
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : arguments)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0)
        return 0;
    return pid;
}

// Nobody waits for the child; a thread of its own reaps it. With a target,
// the child is an opener whose early failure is kept for takeFailedOpenings.
void reapLater(pid_t pid, const std::string& openedTarget = {})
{
    {
        // Entered before the thread exists, so the reaper's erase cannot come ahead of the insert
        // and leave a dead id behind.
        std::lock_guard<std::mutex> guard(children().lock);
        children().running.insert(pid);
    }
    const auto started = std::chrono::steady_clock::now();
    std::thread([pid, openedTarget, started] {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        // An opener that exits with 4 after 2 seconds is recorded; the same exit after 15 seconds
        // is not.
        if (!openedTarget.empty() && exitCodeOf(status) != 0
            && std::chrono::steady_clock::now() - started < kOpenerFailureWindow)
            addFailedOpening(openedTarget);
        std::lock_guard<std::mutex> guard(children().lock);
        children().running.erase(pid);
    }).detach();
}

} // namespace

bool startProgram(const std::string& program, const std::vector<std::string>& arguments, int* exitStatus)
{
    const pid_t pid = spawnProgram(program, arguments);
    if (pid <= 0)
        return false;
    // A child waited for here is not entered in children(), so isChildRunning answers false for it
    // even while it runs.
    if (exitStatus) {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        *exitStatus = exitCodeOf(status);
        return true;
    }
    reapLater(pid);
    return true;
}

int64_t startProgramProcess(const std::string& program, const std::vector<std::string>& arguments)
{
    const pid_t pid = spawnProgram(program, arguments);
    if (pid <= 0)
        return 0;
    reapLater(pid);
    return pid;
}

bool isChildRunning(int64_t processId)
{
    std::lock_guard<std::mutex> guard(children().lock);
    return processId > 0 && children().running.count(pid_t(processId)) != 0;
}

void setOpener(const std::string& absolutePath)
{
    std::lock_guard<std::mutex> guard(openerLock);
    openerOverride = absolutePath;
}

std::string opener()
{
    {
        std::lock_guard<std::mutex> guard(openerLock);
        if (!openerOverride.empty())
            return openerOverride;
    }
    return findOnPath("xdg-open");
}

bool openWithDefault(const std::string& target)
{
    if (target.empty() || target[0] == '-')
        return false;
    const std::string program = opener();
    const pid_t pid = program.empty() ? 0 : spawnProgram(program, { target });
    if (pid <= 0) {
        // Recorded here only when no child exists; otherwise the reaper decides, so one call adds
        // its target at most once.
        addFailedOpening(target);
        return false;
    }
    reapLater(pid, target);
    return true;
}

std::vector<std::string> takeFailedOpenings()
{
    std::lock_guard<std::mutex> guard(failedOpenings().lock);
    std::vector<std::string> taken;
    taken.swap(failedOpenings().targets);
    return taken;
}

bool reveal(const std::string& path)
{
    struct stat st;
    if (path.empty() || path[0] != '/' || lstat(path.c_str(), &st) != 0)
        return false;
    std::string folder = path;
    // lstat does not follow links, so a link to a folder counts as an item and its parent is
    // opened. "/home/a/b.txt" opens "/home/a"; "/b.txt" has its only slash at 0 and opens "/".
    if (!S_ISDIR(st.st_mode)) {
        size_t slash = folder.find_last_of('/');
        folder = slash == 0 ? "/" : folder.substr(0, slash);
    }
    return openWithDefault(folder);
}

} // namespace platform::launch
