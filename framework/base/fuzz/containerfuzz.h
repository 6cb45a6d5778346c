#pragma once
#include "framework/base/cmcontainer.h"
#include "framework/files/farchive.h"
#include "framework/files/fmemorystream.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// Containers read with mode 0, and objects that refer to themselves, never
// give their elements back by design; only memory errors count here.
extern "C" void __lsan_disable() __attribute__((weak));
extern "C" void __lsan_enable() __attribute__((weak));

// Loads a new container from the archive, hands it to check when it loaded,
// then releases it with its elements.
template <class Check>
void fuzzLoadContainer(CmContainer* c, FArchive& archive, Check check)
{
    if (__lsan_disable)
        __lsan_disable();
    if (c->load(archive))
        check(c);
    c->ownership = CmContainer::kTakesOver;
    c->release();
    if (__lsan_enable)
        __lsan_enable();
}

inline void fuzzLoadContainer(CmContainer* c, FArchive& archive)
{
    fuzzLoadContainer(c, archive, [](CmContainer*) {});
}

// The input's first byte chooses what is read, the second the byte order;
// the rest is the stored form, which load reads through an archive.
template <class Load>
int fuzzStoredForm(const uint8_t* data, size_t size, Load load)
{
    if (size < 2)
        return 0;
    std::vector<uint8_t> form(data + 2, data + size);
    FMemoryStream stream(form.empty() ? nullptr : form.data(), int32_t(form.size()));
    stream.setByteSwap(data[1] & 1);
    FNewArchive archive(&stream, false);
    load(data[0], archive);
    return 0;
}
