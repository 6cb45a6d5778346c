// The program and bank file readers over any bytes: the first byte chooses
// the reader (even: a program file, odd: a bank file), the rest is written to
// a file the reader opens.
#include "sampler/engine/vstsampler.h"
#include "sampler/files/vstpath.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

VstSampler& instrumentFilesSampler()
{
    static VstSampler* sampler = [] {
        auto* s = new VstSampler(nullptr, 1, 3920);
        s->open();
        return s;
    }();
    return *sampler;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    char name[] = "/tmp/instrument-files-XXXXXX";
    const int fd = mkstemp(name);
    if (fd < 0)
        return 0;
    const ssize_t wrote = write(fd, data + 1, size - 1);
    close(fd);
    if (wrote == ssize_t(size - 1)) {
        VstSampler& s = instrumentFilesSampler();
        const VstPath path(name);
        if (data[0] & 1)
            s.loadBankFile(path, nullptr);
        else
            s.loadProgramFile(path, s.getProgramSlot(0), (data[0] & 2) != 0);
    }
    unlink(name);
    return 0;
}
