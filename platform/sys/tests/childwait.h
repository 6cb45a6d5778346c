// Waiting for a test's child process with a deadline. A child that hangs
// fails its own test with its threads' stacks and what it wrote to stderr,
// then is killed, instead of stalling every test that runs after it in the
// same process.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <spawn.h>
#include <string>
#include <utility>
#include <vector>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace childwait {

// A render of the demo song under the sanitizers on a loaded 2-core machine
// takes about a minute; this leaves ample margin above any child's normal
// run while still ending a hang long before the test runner would.
constexpr std::chrono::seconds kChildLimit { 240 };

// The stacks of every thread of a running process, as gdb prints them.
inline std::string threadStacks(pid_t pid)
{
    if (access("/usr/bin/gdb", X_OK) != 0)
        return "(no /usr/bin/gdb: no stacks)\n";
    // gdb itself is bounded: an attach that stalls must not become the hang.
    const std::string command = "timeout -s KILL 120 /usr/bin/gdb -nx -p " + std::to_string(pid)
                                + " -batch -ex 'thread apply all bt' 2>&1 </dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return "(gdb could not start)\n";
    std::string text;
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        text.append(buffer, n);
    pclose(pipe);
    return text;
}

// Ends a child that ran past its time: prints its threads' stacks, kills it,
// reaps it and fails the test with its stderr (`errors`, when given, reads
// it). Returns the wait status of the killed child.
inline int expire(pid_t pid, const std::string& what, std::chrono::milliseconds limit,
                  const std::function<std::string()>& errors = {})
{
    const std::string stacks = threadStacks(pid);
    std::fprintf(stderr, "%s (pid %d) still running after %lld ms; its threads:\n%s\n", what.c_str(), int(pid),
                 static_cast<long long>(limit.count()), stacks.c_str());
    kill(pid, SIGKILL);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    std::string text = errors ? errors() : std::string();
    // The end of a long stderr holds what it was doing when it stopped.
    constexpr size_t kShown = 16000;
    if (text.size() > kShown)
        text = "...\n" + text.substr(text.size() - kShown);
    ADD_FAILURE() << what << " (pid " << pid << ") still running after " << limit.count()
                  << " ms: killed; its threads' stacks are on stderr above. Its stderr:\n"
                  << text;
    return status;
}

// Waits up to `limit` for the child to end and gives its wait status in
// `status`. True when it ended by itself; false when it ran past the limit
// (it is then killed and the test failed, see expire) or is not our child.
inline bool waitFor(pid_t pid, int& status, const std::string& what,
                    std::chrono::milliseconds limit = kChildLimit,
                    const std::function<std::string()>& errors = {})
{
    status = 0;
    if (pid <= 0)
        return false;
    const auto until = std::chrono::steady_clock::now() + limit;
    auto pause = std::chrono::milliseconds(1);
    for (;;) {
        const pid_t got = waitpid(pid, &status, WNOHANG);
        if (got == pid)
            return true;
        if (got < 0 && errno != EINTR)
            return false;
        if (std::chrono::steady_clock::now() >= until) {
            status = expire(pid, what, limit, errors);
            return false;
        }
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, std::chrono::milliseconds(20));
    }
}

// The exit code of a wait status; 128 plus the signal for a child a signal
// ended.
inline int exitCode(int status)
{
    return WIFEXITED(status) ? WEXITSTATUS(status) : WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
}

// What a child is started with. Everything is made before the fork: between
// fork and exec the child only calls what cannot allocate, since another
// thread of the test may hold the allocator's lock at the fork.
struct Launch
{
    std::vector<std::string> argv; // argv[0] is the program's path, or a name looked up on PATH
    std::string program; // when set, the file run in place of argv[0]'s
    std::vector<std::pair<std::string, std::string>> set; // over the test's environment
    std::vector<std::string> unset;
    // Empty keeps the test's own stream; an `err` equal to `out` shares its file.
    std::string in, out = "/dev/null", err = "/dev/null", folder;
    // Runs in the child before the exec (a mount namespace, say); false ends
    // it with `cannotSetUp`. It must not allocate where threads may run.
    std::function<bool()> inChild;
    int cannotSetUp = 126;
};

// A program name looked up on PATH as a shell would; a path stays as it is.
inline std::string onPath(const std::string& name)
{
    if (name.empty() || name.find('/') != std::string::npos)
        return name;
    const char* path = std::getenv("PATH");
    std::string folders = path ? path : "/usr/local/bin:/usr/bin:/bin";
    for (size_t from = 0; from <= folders.size();) {
        const size_t to = std::min(folders.find(':', from), folders.size());
        const std::string folder = to > from ? folders.substr(from, to - from) : ".";
        const std::string candidate = folder + "/" + name;
        if (access(candidate.c_str(), X_OK) == 0)
            return candidate;
        from = to + 1;
    }
    return name;
}

// Starts the launch; the child's pid, or -1.
inline pid_t spawn(const Launch& launch)
{
    std::vector<std::string> environment;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        const std::string name = entry.substr(0, entry.find('='));
        bool dropped = std::find(launch.unset.begin(), launch.unset.end(), name) != launch.unset.end();
        for (const auto& v : launch.set)
            dropped = dropped || v.first == name;
        if (!dropped)
            environment.push_back(entry);
    }
    for (const auto& v : launch.set) {
        std::erase_if(environment, [&](const std::string& e) { return e.rfind(v.first + "=", 0) == 0; });
        environment.push_back(v.first + "=" + v.second);
    }
    std::vector<char*> envp;
    for (std::string& e : environment)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    if (launch.argv.empty())
        return -1;
    const std::string program = launch.program.empty() ? onPath(launch.argv[0]) : launch.program;
    std::vector<char*> argv;
    for (const std::string& a : launch.argv)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const bool shared = !launch.err.empty() && launch.err == launch.out;
    // Without code to run in the child, posix_spawn: it shares the test's
    // memory until the exec, where a fork copies the page tables of an
    // ASan process of half a gigabyte and makes each page the test writes
    // afterwards fault. Where it refuses (a stream or folder it cannot
    // open, a program that is not there), the fork below gives the child
    // its usual exit code.
    if (!launch.inChild) {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        if (!launch.in.empty())
            posix_spawn_file_actions_addopen(&actions, 0, launch.in.c_str(), O_RDONLY, 0);
        if (!launch.out.empty())
            posix_spawn_file_actions_addopen(&actions, 1, launch.out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (shared)
            posix_spawn_file_actions_adddup2(&actions, 1, 2);
        else if (!launch.err.empty())
            posix_spawn_file_actions_addopen(&actions, 2, launch.err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (!launch.folder.empty())
            posix_spawn_file_actions_addchdir_np(&actions, launch.folder.c_str());
        pid_t spawned = -1;
        const int refused = posix_spawn(&spawned, program.c_str(), &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        if (refused == 0)
            return spawned;
    }
    const pid_t child = fork();
    if (child == 0) {
        if (!launch.in.empty()) {
            const int in = open(launch.in.c_str(), O_RDONLY | O_CLOEXEC);
            if (in < 0 || dup2(in, 0) < 0)
                _exit(launch.cannotSetUp);
        }
        if (!launch.out.empty()) {
            const int out = open(launch.out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
            if (out < 0 || dup2(out, 1) < 0)
                _exit(launch.cannotSetUp);
        }
        if (shared) {
            if (dup2(1, 2) < 0)
                _exit(launch.cannotSetUp);
        } else if (!launch.err.empty()) {
            const int err = open(launch.err.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
            if (err < 0 || dup2(err, 2) < 0)
                _exit(launch.cannotSetUp);
        }
        if (!launch.folder.empty() && chdir(launch.folder.c_str()) != 0)
            _exit(launch.cannotSetUp);
        if (launch.inChild && !launch.inChild())
            _exit(launch.cannotSetUp);
        execve(program.c_str(), argv.data(), envp.data());
        _exit(127);
    }
    return child;
}

// Starts the launch and waits for its end within `limit`: its exit code
// (128 plus the signal that ended it), or -1 when it could not start or ran
// past the limit (the test then fails, see expire).
inline int run(const Launch& launch, std::chrono::milliseconds limit = kChildLimit,
               const std::function<std::string()>& errors = {})
{
    const pid_t child = spawn(launch);
    if (child < 0)
        return -1;
    std::string what;
    for (const std::string& a : launch.argv)
        what += (what.empty() ? "" : " ") + a;
    int status = 0;
    return waitFor(child, status, what, limit, errors) ? exitCode(status) : -1;
}

// A shell command line run to its end as system() would, with the test's
// stdin, stdout and stderr; its exit code, or -1 as run gives it.
inline int shell(const std::string& command, std::chrono::milliseconds limit = kChildLimit)
{
    Launch launch;
    launch.argv = { "/bin/sh", "-c", command };
    launch.out = launch.err = "";
    return run(launch, limit);
}

// A file of our own for a child's output, removed when it goes.
struct Scratch
{
    Scratch()
    {
        const char* folder = std::getenv("TMPDIR");
        std::string name = std::string(folder && *folder ? folder : "/tmp") + "/childwait-XXXXXX";
        const int fd = mkstemp(name.data());
        if (fd >= 0) {
            close(fd);
            path = name;
        }
    }
    ~Scratch()
    {
        if (!path.empty())
            unlink(path.c_str());
    }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;

    std::string text() const
    {
        std::string text;
        if (FILE* file = std::fopen(path.c_str(), "rb")) {
            char buffer[4096];
            for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;)
                text.append(buffer, n);
            std::fclose(file);
        }
        return text;
    }

    std::string path;
};

// What the launch writes to stdout, read once it has ended; `code` gets its
// exit code as run gives it.
inline std::string output(Launch launch, int* code = nullptr, std::chrono::milliseconds limit = kChildLimit)
{
    Scratch out;
    launch.out = out.path;
    const int got = out.path.empty() ? -1 : run(launch, limit);
    if (code)
        *code = got;
    return out.text();
}

// What a shell command line writes to stdout, as popen would read it; its
// stderr stays the test's.
inline std::string shellOutput(const std::string& command, int* code = nullptr,
                               std::chrono::milliseconds limit = kChildLimit)
{
    Launch launch;
    launch.argv = { "/bin/sh", "-c", command };
    launch.err = "";
    return output(launch, code, limit);
}

// A shell command line fed `input` on its stdin, as popen would write it;
// its exit code as run gives it.
inline int shellInput(const std::string& command, const std::string& input,
                      std::chrono::milliseconds limit = kChildLimit)
{
    Scratch in;
    if (FILE* file = in.path.empty() ? nullptr : std::fopen(in.path.c_str(), "wb")) {
        const bool written = std::fwrite(input.data(), 1, input.size(), file) == input.size();
        if (std::fclose(file) != 0 || !written)
            return -1;
    } else {
        return -1;
    }
    Launch launch;
    launch.argv = { "/bin/sh", "-c", command };
    launch.in = in.path;
    launch.out = launch.err = "";
    return run(launch, limit);
}

// A test program started again as a child of one of its tests runs only the
// body registered under the role the parent names: code that must run in a
// process of its own (saves racing each other, a render that is killed)
// starts from exec, never from a fork of a test that has threads.
constexpr const char* kRoleVariable = "BRISEL_TEST_CHILD_ROLE";

class RoleBody : public ::testing::Test
{
public:
    explicit RoleBody(std::function<void()> body) : body(std::move(body)) {}
    void TestBody() override { body(); }

private:
    std::function<void()> body;
};

// Registers `body` as this program's only test when it was started for
// `role`; the child's exit code is then 0 when the body passed.
inline bool registerRole(const char* role, std::function<void()> body, const char* file, int line)
{
    const char* asked = std::getenv(kRoleVariable);
    if (!asked || std::string(asked) != role)
        return false;
    ::testing::RegisterTest("ChildRole", role, nullptr, nullptr, file, line,
                            [body]() -> ::testing::Test* { return new RoleBody(body); });
    return true;
}

// Whether this program runs as a child for some role.
inline bool inRole() { return std::getenv(kRoleVariable) != nullptr; }

// A launch of this test program again, for `role`.
inline Launch again(const std::string& role)
{
    char self[4096];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    Launch launch;
    launch.argv = { n > 0 ? std::string(self, size_t(n)) : std::string("/proc/self/exe"),
                    "--gtest_filter=ChildRole." + role };
    launch.set = { { kRoleVariable, role } };
    launch.err = "";
    return launch;
}

} // namespace childwait
