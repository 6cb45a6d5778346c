#pragma once
// What every JACK client of the process shares. libjack keeps one set of
// globals for all the clients of a process, made at the first open and undone
// at the last close. A client whose server went must be closed before any
// other is opened (else the new one runs on the old server's globals), and
// not too soon after the loss: libjack's own threads still wind the client
// down for a moment, and a close inside that time can deadlock in libjack
// holding its global lock, after which every open hangs as well.
#include <cstdint>

namespace platform::sys::jackclients {

// How long after a loss a lost client may be closed.
constexpr int64_t kCloseGraceNanos = 2000000000;

// Any thread, a server's shutdown callback among them (signal-safe): a client
// of ours lost its server now.
void noteLoss();
// After its close: the lost client is gone.
void noteClosed();
// Whether a lost client may be closed now.
bool mayClose();
// Nanoseconds until a lost client may be closed (0 when it may).
int64_t untilMayClose();
// Whether a client may be opened: no lost client of the process is open.
bool mayOpen();

} // namespace platform::sys::jackclients
