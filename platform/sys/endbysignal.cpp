/*
 * Restores the signal's default action, unblocks it and raises it; _exit ends the process if the
 * signal did not.
 */
#include "platform/sys/endbysignal.h"

#include <csignal>
#include <cstdio>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

namespace platform::sys {

void endBySignal(int signal)
{
    std::fflush(stdout);
    std::fflush(stderr);
    std::signal(signal, SIG_DFL);
    sigset_t one;
    sigemptyset(&one);
    sigaddset(&one, signal);
    // A blocked signal would only stay pending.
    pthread_sigmask(SIG_UNBLOCK, &one, nullptr);
    raise(signal);
    _exit(128 + signal);
}

} // namespace platform::sys
