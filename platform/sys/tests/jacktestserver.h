// A JACK server of a test's own: jackd on the dummy driver under a name no
// other process uses, started as a child that ends with the test (and with
// the test process, should it die). The test's clients find it through
// JACK_DEFAULT_SERVER, which start() sets for this process; a program the
// test starts gets the same variable. Included by tests that link libjack.
#pragma once

#include "platform/sys/tests/childwait.h"

#include <jack/jack.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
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
        setenv("JACK_DEFAULT_SERVER", name.c_str(), 1);
        setenv("JACK_NO_START_SERVER", "1", 1);
        setenv("JACK_NO_AUDIO_RESERVATION", "1", 1);
        const std::string rate = std::to_string(kRate);
        const std::string frames = std::to_string(period);
        childwait::Launch launch;
        launch.argv = { "/usr/bin/jackd", "-n", name, "-d", "dummy", "-r", rate, "-p", frames, "-C", "2", "-P", "2" };
        launch.inChild = [] { return prctl(PR_SET_PDEATHSIG, SIGTERM) == 0; };
        child = childwait::spawn(launch);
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
    std::string name;
    pid_t child = -1;
};
