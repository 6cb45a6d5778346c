#pragma once

namespace platform::sys {

// Ends the process by `signal`, as if it had not been caught: a shell or a
// script tells an interrupt from a failure by the signal a program ended by
// (exit status 128 + its number). Standard output and error are flushed
// first.
[[noreturn]] void endBySignal(int signal);

} // namespace platform::sys
