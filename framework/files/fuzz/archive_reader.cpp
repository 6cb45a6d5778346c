// Reads objects from an object archive. The first byte chooses the archive
// (bit 0: simple archive), whether objects are read shared (bit 1) and whether
// the reader asks for a kind (bit 2); the second byte is the byte order; the
// rest is the archive. What was read is then written again.
#include "framework/base/cmobject.h"
#include "framework/files/farchive.h"
#include "framework/files/fmemorystream.h"
#include "framework/files/fsimplearchive.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

// Containers stored without ownership and objects that refer to themselves are
// never given back by design; only memory errors count here.
extern "C" void __lsan_disable() __attribute__((weak));
extern "C" void __lsan_enable() __attribute__((weak));

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    std::vector<uint8_t> form(data + 2, data + size);
    FMemoryStream stream(form.empty() ? nullptr : form.data(), int32_t(form.size()));
    stream.setByteSwap(data[1] & 1);
    std::unique_ptr<FArchive> archive;
    if (data[0] & 1)
        archive = std::make_unique<FSimpleArchive>(&stream, false);
    else
        archive = std::make_unique<FNewArchive>(&stream, false);
    bool shared = data[0] & 2;
    const char* kind = data[0] & 4 ? "FStream" : nullptr;
    if (__lsan_disable)
        __lsan_disable();
    std::vector<CmObject*> objects;
    for (int i = 0; i < 64 && archive->getError() == 0; ++i) {
        if (CmObject* o = archive->readObject(kind, shared))
            objects.push_back(o);
        archive->getClassVersion("FMemoryStream");
        if (stream.tell() >= stream.getSize())
            break;
    }
    archive.reset();
    // What was read is written again through both writers, shared and not,
    // as a program storing what it loaded would.
    for (int kind = 0; kind < 4; ++kind) {
        FMemoryStream out;
        std::unique_ptr<FArchive> writer;
        if (kind & 1)
            writer = std::make_unique<FSimpleArchive>(&out, true);
        else
            writer = std::make_unique<FNewArchive>(&out, true);
        for (CmObject* o : objects)
            writer->writeObject(o, kind & 2);
    }
    for (CmObject* o : objects)
        o->release();
    if (__lsan_enable)
        __lsan_enable();
    return 0;
}
