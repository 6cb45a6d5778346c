/*
 * Builds WAVE and AIFF files in memory and reads header fields back at a given offset. AudioBytes
 * appends tags and integers in either byte order, and audioWave and audioAiff use it to assemble
 * whole files whose chunk sizes come from the bytes added. Their header values are not checked, so
 * a test can state a wrong frame count or an odd width on purpose. Two further helpers look for a
 * program in PATH and run it.
 */
#pragma once
#include "sampler/files/tests/files_testsupport.h"
#include "platform/sys/tests/childwait.h"

#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

// Runs a program with an argument vector (no shell); its standard output, and
// whether it ran and exited with 0.
inline bool audioRun(const std::vector<std::string>& args, std::string& out)
{
    childwait::Launch launch;
    launch.argv = args;
    // Starts as a failure, so the answer is true only if output() stores an exit code of 0.
    int code = -1;
    out = childwait::output(launch, &code);
    return code == 0;
}

// Tries each folder of PATH in turn, or the two usual ones if PATH is not set.
inline bool audioHaveProgram(const char* name)
{
    const char* path = getenv("PATH");
    std::string folders = path ? path : "/usr/bin:/bin";
    size_t at = 0;
    while (at <= folders.size()) {
        size_t end = folders.find(':', at);
        // The last folder has no colon after it. Its end is the length of the text, which puts the
        // next start past the end and stops the loop.
        if (end == std::string::npos)
            end = folders.size();
        std::string candidate = folders.substr(at, end - at) + "/" + name;
        if (access(candidate.c_str(), X_OK) == 0)
            return true;
        at = end + 1;
    }
    return false;
}

// Little helpers for byte-exact fixtures.
struct AudioBytes
{
    std::vector<unsigned char> b;

    // Appends exactly four characters without a terminator, so t must have at least four; shorter
    // tags need trailing spaces, as in "fmt ".
    AudioBytes& tag(const char* t)
    {
        b.insert(b.end(), t, t + 4);
        return *this;
    }
    // Low byte first: 0x12345678 is stored as 78 56 34 12. be32 stores the reverse.
    AudioBytes& le32(uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            b.push_back(uint8_t(v >> (8 * i)));
        return *this;
    }
    AudioBytes& le16(uint16_t v)
    {
        b.push_back(uint8_t(v));
        b.push_back(uint8_t(v >> 8));
        return *this;
    }
    AudioBytes& be32(uint32_t v)
    {
        for (int i = 3; i >= 0; --i)
            b.push_back(uint8_t(v >> (8 * i)));
        return *this;
    }
    AudioBytes& be16(uint16_t v)
    {
        b.push_back(uint8_t(v >> 8));
        b.push_back(uint8_t(v));
        return *this;
    }
    AudioBytes& bytes(std::initializer_list<unsigned char> list)
    {
        b.insert(b.end(), list);
        return *this;
    }
    AudioBytes& fill(size_t n, unsigned char v)
    {
        b.insert(b.end(), n, v);
        return *this;
    }
};

// The index is not checked, so at + 3 must lie inside b. Tests assert the file size first where it
// may be wrong.
inline uint32_t audioLe32(const std::vector<unsigned char>& b, size_t at)
{
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

inline uint32_t audioBe32(const std::vector<unsigned char>& b, size_t at)
{
    return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | uint32_t(b[at + 3]);
}

inline uint16_t audioBe16(const std::vector<unsigned char>& b, size_t at)
{
    return uint16_t(b[at] << 8 | b[at + 1]);
}

// A WAVE file: fmt (tag, channels, rate, bits), then data, or data first.
inline std::vector<unsigned char> audioWave(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits,
    const std::vector<unsigned char>& data, bool dataFirst = false)
{
    uint16_t align = uint16_t(channels * ((bits + 7) / 8));
    AudioBytes fmt;
    fmt.tag("fmt ").le32(16).le16(tag).le16(channels).le32(rate).le32(rate * align).le16(align).le16(bits);
    AudioBytes d;
    d.tag("data").le32(uint32_t(data.size()));
    d.b.insert(d.b.end(), data.begin(), data.end());
    // Chunks start at even offsets. The pad byte is left out of the chunk's own size but counts in
    // the RIFF size below.
    if (data.size() & 1)
        d.b.push_back(0);
    AudioBytes w;
    w.tag("RIFF").le32(uint32_t(4 + fmt.b.size() + d.b.size())).tag("WAVE");
    const AudioBytes& first = dataFirst ? d : fmt;
    const AudioBytes& second = dataFirst ? fmt : d;
    w.b.insert(w.b.end(), first.b.begin(), first.b.end());
    w.b.insert(w.b.end(), second.b.begin(), second.b.end());
    return w.b;
}

// An AIFF file with 44100 Hz, the given chunks after COMM and SSND in order.
inline std::vector<unsigned char> audioAiff(uint16_t channels, uint32_t frames, uint16_t bits,
    const std::vector<unsigned char>& data, bool ssndFirst = false, const std::vector<unsigned char>& extra = {})
{
    AudioBytes comm;
    comm.tag("COMM").be32(18).be16(channels).be32(frames).be16(bits).bytes(
        { 0x40, 0x0E, 0xAC, 0x44, 0, 0, 0, 0, 0, 0 });
    AudioBytes ssnd;
    // The size includes the offset and block size fields, both 0 here, in front of the samples.
    ssnd.tag("SSND").be32(uint32_t(8 + data.size())).be32(0).be32(0);
    ssnd.b.insert(ssnd.b.end(), data.begin(), data.end());
    if (data.size() & 1)
        ssnd.b.push_back(0);
    AudioBytes f;
    f.tag("FORM").be32(uint32_t(4 + comm.b.size() + ssnd.b.size() + extra.size())).tag("AIFF");
    // These chunks go directly behind the AIFF tag, ahead of both COMM and SSND, so a reader has
    // to get past them first. They must bring their own headers and padding.
    f.b.insert(f.b.end(), extra.begin(), extra.end());
    const AudioBytes& first = ssndFirst ? ssnd : comm;
    const AudioBytes& second = ssndFirst ? comm : ssnd;
    f.b.insert(f.b.end(), first.b.begin(), first.b.end());
    f.b.insert(f.b.end(), second.b.begin(), second.b.end());
    return f.b;
}
