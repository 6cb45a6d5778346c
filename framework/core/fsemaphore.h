#pragma once
#include <atomic>
#include <cstdint>
#include <memory>

namespace platform::thread {
class Semaphore;
}

// A counting semaphore; invalid when the system could not create it, and then
// every wait fails and every signal does nothing. Any thread.
class FSemaphore
{
public:
    explicit FSemaphore(int32_t initial);
    ~FSemaphore();
    FSemaphore(const FSemaphore&) = delete;
    FSemaphore& operator=(const FSemaphore&) = delete;

    bool isValid() const { return handle != nullptr; }
    // Negative waits without limit; true when the semaphore was taken.
    bool wait(int32_t ms);
    // n <= 0 releases every thread waiting now; otherwise signals n times.
    // Answers n.
    int32_t signal(int32_t n);

private:
    std::unique_ptr<platform::thread::Semaphore> handle;
};

// A rendezvous of a fixed number of parties, reusable round after round.
class FBarrier
{
public:
    explicit FBarrier(int32_t parties);
    ~FBarrier();
    FBarrier(const FBarrier&) = delete;
    FBarrier& operator=(const FBarrier&) = delete;

    // Blocks until all parties have called it in this round.
    void wait();

private:
    int32_t parties;
    std::atomic<int32_t> entered { 0 };
    // The turnstile lets arrivals through one at a time; the gate holds them
    // until the last one comes.
    std::unique_ptr<platform::thread::Semaphore> gate;
    std::unique_ptr<platform::thread::Semaphore> turnstile;
    int32_t arrivals = 0; // changed only by the one thread past the turnstile
};
