// The sample-list reader over the input written as a list file: entries make
// zones in a program of a pool that never streams, so named files are never
// opened.
#include "sampler/files/vstpath.h"
#include "sampler/import/rex/samplelist.h"
#include "sampler/model/fuzz/modelfuzzpool.h"
#include "sampler/model/vstsamplerpatch.h"

#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    char pattern[] = "/tmp/rex-sample-list-XXXXXX";
    int fd = ::mkstemp(pattern);
    if (fd < 0)
        return 0;
    size_t done = 0;
    while (done < size) {
        ssize_t n = ::write(fd, data + done, size - done);
        if (n <= 0)
            break;
        done += size_t(n);
    }
    ::close(fd);
    {
        ModelFuzzPool pool;
        auto* root = new VstSamplerPatch(nullptr, &pool, nullptr, "ROOT");
        pool.setRootPatch(root);
        VstSamplerPatch* program = root->newFolder();
        if (program != nullptr) {
            program->newFolder();
            VstPath path(pattern);
            readSampleList(path, program, (size & 1) != 0, (size & 2) != 0);
        }
        root->release();
    }
    ::unlink(pattern);
    return 0;
}
