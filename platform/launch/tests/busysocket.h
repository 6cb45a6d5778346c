#pragma once
#include <cerrno>
#include <cstring>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

// A socket in a running instance's place that takes no connection: bound,
// listening with a queue of one, which the connections made here fill, as
// idle peers fill a real one. Tests only.
struct BusySocket
{
    explicit BusySocket(const std::string& path)
    {
        listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
        if (bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 || listen(listener, 0) != 0)
            return;
        for (int i = 0; i < 16; ++i) {
            const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
            if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
                full = errno == EAGAIN;
                close(fd);
                break;
            }
            held.push_back(fd);
        }
    }
    ~BusySocket()
    {
        for (int fd : held)
            close(fd);
        close(listener);
    }
    BusySocket(const BusySocket&) = delete;
    BusySocket& operator=(const BusySocket&) = delete;

    int listener = -1;
    std::vector<int> held;
    // Whether a connection more would wait.
    bool full = false;
};
