/*
 * Wraps POSIX named semaphores, so that processes share one count through a name. Names pass
 * through systemName before they reach the system, and a refused name or a failed sem_open gives
 * null, so an object that exists holds an open handle. Only an object that created its name
 * removes it on destruction. Waits go on after a signal handler interrupts them.
 */
#include "platform/thread/namedsemaphore.h"

#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>

namespace platform::thread {

std::string NamedSemaphore::systemName(const std::string& name)
{
    std::string result = !name.empty() && name[0] == '/' ? name : "/" + name;
    // The limit of 251 is the slash plus 250 characters, and a size below 2 is a slash alone. The
    // search starts at 1 to pass over the leading slash.
    if (result.size() < 2 || result.size() > 251 || result.find('/', 1) != std::string::npos)
        return {};
    return result;
}

std::unique_ptr<NamedSemaphore> NamedSemaphore::create(const std::string& name, uint32_t initial)
{
    const std::string system = systemName(name);
    if (system.empty() || initial > uint32_t(SEM_VALUE_MAX))
        return nullptr;
    // O_EXCL makes a taken name fail; without it two objects could both count as creator and
    // unlink the name.
    sem_t* handle = sem_open(system.c_str(), O_CREAT | O_EXCL, 0600, unsigned(initial));
    if (handle == SEM_FAILED)
        return nullptr;
    return std::unique_ptr<NamedSemaphore>(new NamedSemaphore(handle, system, true));
}

std::unique_ptr<NamedSemaphore> NamedSemaphore::open(const std::string& name)
{
    const std::string system = systemName(name);
    if (system.empty())
        return nullptr;
    sem_t* handle = sem_open(system.c_str(), 0);
    if (handle == SEM_FAILED)
        return nullptr;
    return std::unique_ptr<NamedSemaphore>(new NamedSemaphore(handle, system, false));
}

bool NamedSemaphore::unlink(const std::string& name)
{
    const std::string system = systemName(name);
    return !system.empty() && sem_unlink(system.c_str()) == 0;
}

NamedSemaphore::NamedSemaphore(sem_t* h, std::string n, bool c)
    : handle(h)
    , name(std::move(n))
    , created(c)
{
}

NamedSemaphore::~NamedSemaphore()
{
    sem_close(handle);
    if (created)
        sem_unlink(name.c_str());
}

void NamedSemaphore::post()
{
    sem_post(handle);
}

void NamedSemaphore::wait()
{
    while (sem_wait(handle) != 0 && errno == EINTR) {
    }
}

bool NamedSemaphore::waitFor(int64_t ms)
{
    if (ms <= 0) {
        while (sem_trywait(handle) != 0)
            if (errno != EINTR)
                return false;
        return true;
    }
    // sem_timedwait, which every tool knows as a wait, on the wall clock.
    timespec until {};
    // The end is fixed once, before the loop, so an interrupted wait resumes with the time left
    // and not with ms anew.
    clock_gettime(CLOCK_REALTIME, &until);
    until.tv_sec += time_t(ms / 1000);
    until.tv_nsec += long(ms % 1000) * 1000000L;
    if (until.tv_nsec >= 1000000000L) {
        until.tv_nsec -= 1000000000L;
        ++until.tv_sec;
    }
    for (;;) {
        if (sem_timedwait(handle, &until) == 0)
            return true;
        if (errno != EINTR)
            return false;
    }
}

int32_t NamedSemaphore::value() const
{
    int v = 0;
    sem_getvalue(handle, &v);
    return int32_t(v);
}

} // namespace platform::thread
