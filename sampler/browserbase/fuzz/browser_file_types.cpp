// Reads the input as the head of a file the browser lists: the sample-list
// content test, and the file tests of a sample list, a program and a bank
// over a file holding the input.
#include "sampler/browserbase/browserfiletypes.h"

#include "framework/files/fnpath.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    int32_t count = size > 1024 ? 1024 : int32_t(size);
    sniffSampleList(data, count);

    char name[] = "/tmp/browser_file_types_XXXXXX";
    int fd = mkstemp(name);
    if (fd < 0)
        return 0;
    bool written = size == 0 || write(fd, data, size) == ssize_t(size);
    close(fd);
    if (written) {
        FNPath path(name, FPath::kFile);
        acceptSampleListFile(&path);
        acceptProgramFile(&path);
        acceptBankFile(&path);
    }
    unlink(name);
    return 0;
}
