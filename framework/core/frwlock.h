#pragma once
#include "framework/core/fcondition.h"
#include "framework/core/flock.h"
#include "platform/thread/thread.h"

#include <cstdint>

// A reader-writer lock in which readers go first: waiting writers do not hold
// new readers back. The write lock is recursive and its holder may also take
// read locks; a read lock cannot be upgraded. Any thread.
class FRwLock
{
public:
    explicit FRwLock(const char* name = "FRwLock");
    ~FRwLock();
    FRwLock(const FRwLock&) = delete;
    FRwLock& operator=(const FRwLock&) = delete;

    void lockRead();
    // A read lock only if no other thread holds the write lock.
    bool tryLockRead();
    void unlockRead();
    void lockWrite();
    void unlockWrite();

private:
    FCondition readerGate;
    FCondition writerGate;
    // Held only while the counters are read or changed, never while asleep on a gate.
    FLock stateLock;
    platform::thread::ThreadId owner; // meaningful while writers > 0
    int32_t readers = 0;
    int32_t writers = 0;
    int32_t waitingReaders = 0;
    int32_t waitingWriters = 0;
};
