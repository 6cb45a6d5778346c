// A program file's category pair over any bytes (written to a temporary
// file). A file that reads takes a new pair that changes only its four
// bytes and reads back; a refused file is left as it was.
#include "sampler/files/vstpath.h"
#include "sampler/model/vstsamplerpatch.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <unistd.h>
#include <vector>

namespace {

std::vector<uint8_t> programCategoryFuzzRead(const char* path)
{
    std::ifstream f(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 65536) return 0;
    char file[] = "/tmp/program-category-XXXXXX";
    const int fd = mkstemp(file);
    if (fd < 0) return 0;
    const bool written = size == 0 || write(fd, data, size) == ssize_t(size);
    close(fd);
    if (written) {
        const VstPath path(file);
        int16_t pair[2] = { 0, 0 };
        const bool known = VstSamplerPatch::accessProgramFileCategory(path, pair, false);
        int16_t fresh[2] = { int16_t(pair[0] ^ 0x5A5A), int16_t(pair[1] ^ 0x0101) };
        const bool changed = VstSamplerPatch::accessProgramFileCategory(path, fresh, true);
        if (changed != known) abort();
        const std::vector<uint8_t> after = programCategoryFuzzRead(file);
        if (after.size() != size) abort();
        for (size_t i = 0; i < size; ++i)
            if (after[i] != data[i] && (!known || i < 100 || i >= 104)) abort();
        if (known) {
            int16_t back[2] = { 0, 0 };
            if (!VstSamplerPatch::accessProgramFileCategory(path, back, false)) abort();
            if (back[0] != fresh[0] || back[1] != fresh[1]) abort();
        }
    }
    unlink(file);
    return 0;
}
