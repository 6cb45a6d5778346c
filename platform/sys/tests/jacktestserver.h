// A JACK server of a test's own: jackd on the dummy driver under a name no
// other process uses, started as a child that ends with the test (and with
// the test process, should it die). The test's clients find it through
// JACK_DEFAULT_SERVER, which start() sets for this process; a program the
// test starts gets the same variable. Included by tests that link libjack.
#pragma once

#include "platform/sys/jackclients.h"
#include "platform/sys/tests/childwait.h"

#include <jack/jack.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

class JackTestServer
{
public:
    static constexpr int kRate = 44100;
    static constexpr int kPeriod = 256;

    JackTestServer()
    {
        static int serial = 0;
        name = "brisel-test-" + std::to_string(getpid()) + "-" + std::to_string(++serial);
    }
    ~JackTestServer() { stop(); }
    JackTestServer(const JackTestServer&) = delete;
    JackTestServer& operator=(const JackTestServer&) = delete;

    // Whether jackd is installed here.
    static bool installed() { return access("/usr/bin/jackd", X_OK) == 0; }

    // True once the server answers clients (bounded wait).
    bool start(int period = kPeriod)
    {
        if (child > 0)
            return true;
        jack_set_error_function(&quiet);
        jack_set_info_function(&quiet);
        setenv("JACK_NO_START_SERVER", "1", 1);
        setenv("JACK_NO_AUDIO_RESERVATION", "1", 1);
        // The probe below is a client of this process: it may open only once
        // a client of ours that lost a server is closed.
        const auto lostClosed = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!platform::sys::jackclients::mayOpen() && std::chrono::steady_clock::now() < lostClosed)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (!platform::sys::jackclients::mayOpen())
            return false;
        static const bool reclaimed = (reclaimStale(), true);
        (void)reclaimed;
        setenv("JACK_DEFAULT_SERVER", name.c_str(), 1);
        const std::string rate = std::to_string(kRate);
        const std::string frames = std::to_string(period);
        child = spawnServer(name, rate, frames);
        if (child < 0)
            return false;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < until) {
            jack_status_t status {};
            if (jack_client_t* probe = jack_client_open("probe", JackNoStartServer, &status)) {
                jack_client_close(probe);
                return true;
            }
            int ended = 0;
            if (waitpid(child, &ended, WNOHANG) == child) {
                child = -1;
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        stop();
        return false;
    }

    // Ends the server and waits for it.
    void stop()
    {
        if (child <= 0)
            return;
        kill(child, SIGTERM);
        int status = 0;
        childwait::waitFor(child, status, "jackd, asked to end", std::chrono::seconds(30));
        child = -1;
    }

    bool running() const { return child > 0; }
    const std::string& getName() const { return name; }

private:
    static void quiet(const char*) {}

    // In a process group of its own, so that a runner ending the test's group
    // with SIGKILL leaves it the SIGTERM of its parent's death, on which it
    // takes its entry out of JACK's registry. A client may take up to 10 s
    // for a cycle before the server drops it: a sanitized client on a loaded
    // machine can miss the default half second and would hear nothing more.
    static pid_t spawnServer(const std::string& server, const std::string& rate, const std::string& frames)
    {
        childwait::Launch launch;
        launch.argv = { "/usr/bin/jackd", "-n", server, "-t", "10000", "-d", "dummy", "-r", rate, "-p", frames, "-C", "2", "-P", "2" };
        launch.inChild = [] { return setpgid(0, 0) == 0 && prctl(PR_SET_PDEATHSIG, SIGTERM) == 0; };
        return childwait::spawn(launch);
    }

    // JACK's registry has room for eight servers and frees an entry only
    // when a server of the same name starts again. A server of ours that was
    // killed left its entry behind; once eight were, no server started on
    // the machine. Each such entry whose test process is gone is taken back
    // by starting and ending a server of its name.
    static void reclaimStale()
    {
        std::ifstream registry("/dev/shm/jack-shm-registry", std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(registry)), std::istreambuf_iterator<char>());
        static const std::regex entry(":(brisel-test-([0-9]+)-[0-9]+):");
        std::set<std::string> stale;
        for (std::sregex_iterator it(text.begin(), text.end(), entry), end; it != end; ++it) {
            const pid_t owner = pid_t(std::stol((*it)[2].str()));
            if (owner != getpid() && kill(owner, 0) != 0 && errno == ESRCH)
                stale.insert((*it)[1].str());
        }
        for (const std::string& server : stale) {
            const pid_t reclaimer = spawnServer(server, std::to_string(kRate), std::to_string(kPeriod));
            if (reclaimer <= 0)
                continue;
            // It has taken the entry once it answers (or it failed and ended).
            setenv("JACK_DEFAULT_SERVER", server.c_str(), 1);
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            int status = 0;
            bool ended = false;
            while (!ended && std::chrono::steady_clock::now() < until) {
                jack_status_t opened {};
                if (jack_client_t* probe = jack_client_open("probe", JackNoStartServer, &opened)) {
                    jack_client_close(probe);
                    break;
                }
                ended = waitpid(reclaimer, &status, WNOHANG) == reclaimer;
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
            if (!ended) {
                kill(reclaimer, SIGTERM);
                childwait::waitFor(reclaimer, status, "jackd taking back " + server, std::chrono::seconds(30));
            }
        }
    }

    std::string name;
    pid_t child = -1;
};
