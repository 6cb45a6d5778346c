#pragma once
#include <cstdint>
#include <memory>
#include <semaphore.h>
#include <string>

namespace platform::thread {

// A counting semaphore that other processes reach by its name (sem_open).
// The creator makes it with mode 0600 and unlinks it; others only open it.
// post, wait and tryWait make no allocation and take no lock of ours.
class NamedSemaphore
{
public:
    // Names follow sem_open: one leading '/' is added when missing; a name
    // with another '/' or longer than 250 characters is refused (null).
    // create fails when the name exists already.
    static std::unique_ptr<NamedSemaphore> create(const std::string& name, uint32_t initial = 0);
    static std::unique_ptr<NamedSemaphore> open(const std::string& name);
    // Removes the name; the semaphore lives on in those that have it open.
    static bool unlink(const std::string& name);
    // The name as sem_open sees it, or empty when it is not allowed.
    static std::string systemName(const std::string& name);

    ~NamedSemaphore(); // closes; unlinks when created here
    NamedSemaphore(const NamedSemaphore&) = delete;
    NamedSemaphore& operator=(const NamedSemaphore&) = delete;

    void post();
    void wait();
    // ms >= 0; 0 only tries. False when the time ran out.
    bool waitFor(int64_t ms);
    bool tryWait() { return waitFor(0); }
    int32_t value() const;

    const std::string& getName() const { return name; }
    bool isCreator() const { return created; }

private:
    NamedSemaphore(sem_t* handle, std::string name, bool created);

    sem_t* handle;
    std::string name;
    bool created;
};

} // namespace platform::thread
