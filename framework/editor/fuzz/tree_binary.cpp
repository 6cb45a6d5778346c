// Reads a tree from the binary object archive. The first byte: bit 0 the
// byte order; bit 1 the body alone, loaded into an existing tree as stored
// class version (bits 2 and 3); otherwise the whole record, as a document
// holding a tree reads it. What was read is stored again and must read back.
#include "framework/editor/gtree.h"
#include "framework/files/farchive.h"
#include "framework/files/fmemorystream.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

// A data object may name its own entry or an ancestor: such references are
// never given back by design; only memory errors count here.
extern "C" void __lsan_disable() __attribute__((weak));
extern "C" void __lsan_enable() __attribute__((weak));

namespace {

class TreeBodyArchive : public FNewArchive
{
public:
    TreeBodyArchive(FStream* stream, int32_t storedVersion)
        : FNewArchive(stream, false)
    {
        version = storedVersion;
    }
};

void storeAndReadBack(GTree* tree)
{
    FMemoryStream out;
    {
        FNewArchive writer(&out, true);
        if (!writer.writeObject(tree))
            return;
    }
    out.rewind();
    FNewArchive reader(&out, false);
    CmObject* again = reader.readObject("GTree");
    if (!again)
        abort();
    again->release();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    std::vector<uint8_t> form(data + 1, data + size);
    FMemoryStream stream(form.empty() ? nullptr : form.data(), int32_t(form.size()));
    stream.setByteSwap(data[0] & 1);
    if (__lsan_disable)
        __lsan_disable();
    GTree* tree = nullptr;
    if (data[0] & 2) {
        tree = new GTree("before", nullptr, 0);
        GTreeEntry* root = tree->getRoot();
        tree->addEntry(root, "kept");
        TreeBodyArchive archive(&stream, (data[0] >> 2) & 3);
        if (!tree->load(archive) && (tree->getRoot() != root || tree->countEntries(9) != 2))
            abort(); // a failed load leaves the tree as it was
    } else {
        FNewArchive archive(&stream, false);
        tree = cmCast<GTree>(archive.readObject("GTree"));
    }
    if (tree) {
        tree->countEntries(0x18);
        tree->addEntry(tree->getRoot(), "added");
        storeAndReadBack(tree);
        tree->release();
    }
    if (__lsan_enable)
        __lsan_enable();
    return 0;
}
