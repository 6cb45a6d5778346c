#pragma once
// A peer for network tests: a small python3 script run as a child process,
// talking to us on 127.0.0.1 only. The script prints what the test needs
// (its port first) on stdout, one item a line. Every wait is bounded.
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/types.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace nettest {

// Prepended to every script: a watchdog, so a peer never outlives a test.
inline const char* kPeerPrelude = "import signal, socket, struct, sys, os\n"
                                  "signal.alarm(20)\n"
                                  "def say(*a):\n"
                                  "    print(*a, flush=True)\n";

class ScriptedPeer
{
public:
    ScriptedPeer() = default;
    ScriptedPeer(const ScriptedPeer&) = delete;
    ScriptedPeer& operator=(const ScriptedPeer&) = delete;
    ~ScriptedPeer() { finish(0); }

    bool start(const std::string& script, const std::vector<std::string>& args = {})
    {
        int fds[2];
        if (pipe(fds) != 0)
            return false;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", 0, 0);
        std::string text = std::string(kPeerPrelude) + script;
        std::vector<std::string> all { "python3", "-c", text };
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (auto& a : all)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        int r = posix_spawnp(&pid, "python3", &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        if (r != 0) {
            ::close(fds[0]);
            pid = -1;
            return false;
        }
        out = fds[0];
        return true;
    }

    // The next line of the peer's output, without its line feed.
    bool readLine(std::string& line, int timeoutMs = 10000)
    {
        line.clear();
        int64_t deadline = nowMs() + timeoutMs;
        for (;;) {
            size_t nl = pending.find('\n');
            if (nl != std::string::npos) {
                line = pending.substr(0, nl);
                pending.erase(0, nl + 1);
                return true;
            }
            int64_t left = deadline - nowMs();
            if (out < 0 || left <= 0)
                return false;
            pollfd p { out, POLLIN, 0 };
            if (poll(&p, 1, int(left)) <= 0)
                return false;
            char buffer[4096];
            ssize_t n = ::read(out, buffer, sizeof(buffer));
            if (n <= 0)
                return false;
            pending.append(buffer, size_t(n));
        }
    }

    // The port the peer printed first.
    uint16_t readPort(int timeoutMs = 10000)
    {
        std::string line;
        return readLine(line, timeoutMs) ? uint16_t(std::atoi(line.c_str())) : 0;
    }

    // The exit status, or -1 when the peer had to be killed.
    int finish(int timeoutMs = 10000)
    {
        if (pid <= 0)
            return -1;
        int status = 0;
        int64_t deadline = nowMs() + timeoutMs;
        pid_t r;
        while ((r = waitpid(pid, &status, WNOHANG)) == 0 && nowMs() < deadline)
            usleep(10000);
        int result = -1;
        if (r == pid && WIFEXITED(status)) {
            result = WEXITSTATUS(status);
        } else if (r == 0) {
            ::kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
        }
        pid = -1;
        if (out >= 0)
            ::close(out);
        out = -1;
        return result;
    }

private:
    static int64_t nowMs()
    {
        timespec t {};
        clock_gettime(CLOCK_MONOTONIC, &t);
        return int64_t(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
    }

    pid_t pid = -1;
    int out = -1;
    std::string pending;
};

// Waits, in short steps up to the time-out, until the condition holds.
template <class Condition>
bool waitUntil(Condition condition, int timeoutMs = 5000)
{
    for (int waited = 0; waited < timeoutMs; waited += 5) {
        if (condition())
            return true;
        usleep(5000);
    }
    return condition();
}

} // namespace nettest
