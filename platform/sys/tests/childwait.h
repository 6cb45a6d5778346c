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
#include <fcntl.h>
#include <functional>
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
    std::vector<std::string> argv; // argv[0] is the program's path
    std::vector<std::pair<std::string, std::string>> set; // over the test's environment
    std::vector<std::string> unset;
    std::string out = "/dev/null", err = "/dev/null", folder;
    // Runs in the child before the exec (a mount namespace, say); false ends
    // it with `cannotSetUp`. It must not allocate where threads may run.
    std::function<bool()> inChild;
    int cannotSetUp = 126;
};

// Forks and execs the launch; the child's pid, or -1.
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
    std::vector<char*> argv;
    for (const std::string& a : launch.argv)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    if (launch.argv.empty())
        return -1;
    const pid_t child = fork();
    if (child == 0) {
        const int out = open(launch.out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        const int err = open(launch.err.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (out < 0 || err < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0)
            _exit(launch.cannotSetUp);
        if (!launch.folder.empty() && chdir(launch.folder.c_str()) != 0)
            _exit(launch.cannotSetUp);
        if (launch.inChild && !launch.inChild())
            _exit(launch.cannotSetUp);
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    return child;
}

} // namespace childwait
