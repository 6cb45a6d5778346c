// A second start's request as the running instance reads it from its
// socket: the input is what the peer sent before it closed its end.
#include "platform/launch/secondstart.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Within what a socket's buffer takes at once, so one send writes it all.
    if (size > (1u << 16))
        return 0;
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
        return 0;
    if (size == 0 || send(ends[0], data, size, MSG_NOSIGNAL) == ssize_t(size)) {
        shutdown(ends[0], SHUT_WR);
        std::vector<std::string> documents;
        platform::launch::SecondStart::readRequest(ends[1], 1000, -1, documents);
    }
    close(ends[0]);
    close(ends[1]);
    return 0;
}
