#pragma once
// Shared by the network tests: the start-up hooks (which make the network
// ready) and python peers on 127.0.0.1.
#include "framework/core/fhostclasses.h"
#include "framework/core/fstartup.h"
#include "framework/files/nstream.h"
#include "platform/net/tests/net_peer.h"

#include <gtest/gtest.h>

#include <string>

class NetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        runInitializers();
        runStartupRegistrations();
        ASSERT_TRUE(NStream::isNetworkReady());
    }
};

// Serves one connection per argument: sends the argument's bytes (hex) and
// closes. Prints its port, then "done".
inline const char* kSendEachPeer = R"(
s = socket.socket()
s.bind(('127.0.0.1', 0))
s.listen(5)
s.settimeout(10)
say(s.getsockname()[1])
for p in sys.argv[1:]:
    c, _ = s.accept()
    c.sendall(bytes.fromhex(p))
    c.close()
say('done')
)";

// Takes one connection and prints what arrived (hex) once the other side
// closed, or after 5 s.
inline const char* kRecordPeer = R"(
s = socket.socket()
s.bind(('127.0.0.1', 0))
s.listen(5)
s.settimeout(10)
say(s.getsockname()[1])
c, _ = s.accept()
c.settimeout(5)
data = b''
try:
    while len(data) < 1000000:
        b = c.recv(65536)
        if not b:
            break
        data += b
except socket.timeout:
    pass
say(data.hex())
)";

inline std::string toHex(const std::string& bytes)
{
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

inline std::string fromHex(const std::string& hex)
{
    std::string out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        out += char(std::stoi(hex.substr(i, 2), nullptr, 16));
    return out;
}
