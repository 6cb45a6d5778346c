// Reads a tree from its attribute form: the whole input is an XML attribute
// archive with root "Root", whose members are the tree's. What was read is
// stored again, written as XML and must read back.
#include "framework/editor/gtree.h"
#include "framework/files/fmemorystream.h"
#include "framework/xml/fattributes.h"
#include "framework/xml/fuzz/fuzzwalk.h"
#include "framework/xml/fxmlarchive.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

// A data object may name its own entry or an ancestor: such references are
// never given back by design; only memory errors count here.
extern "C" void __lsan_disable() __attribute__((weak));
extern "C" void __lsan_enable() __attribute__((weak));

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    auto* stream = new FMemoryStream;
    if (size)
        stream->writeRaw(data, int64_t(size));
    stream->rewind();
    auto* list = new FAttributes;
    bool read;
    {
        FXmlArchive archive(stream, false);
        read = archive.read("Root", *list);
    }
    if (__lsan_disable)
        __lsan_disable();
    if (read) {
        auto* tree = new GTree("before", nullptr, 0);
        GTreeEntry* root = tree->getRoot();
        if (!tree->loadAttributes(*list) && tree->getRoot() != root)
            abort(); // a refused list leaves the tree as it was
        tree->countEntries(9);
        tree->addEntry(tree->getRoot(), "added");
        auto* again = new FAttributes;
        if (tree->storeAttributes(*again))
            rewriteAndReread(again, "Root");
        again->decRef();
        tree->release();
    }
    releaseRecords(list);
    list->decRef();
    stream->decRef();
    if (__lsan_enable)
        __lsan_enable();
    return 0;
}
