// Opens the bytes as a resource archive (header, footer, directory) and reads
// every file entry through the archive, compressed ones through the zlib
// engine.
#include "framework/core/fcomponentregistry.h"
#include "framework/files/fmemorystream.h"
#include "framework/files/fresourcearchive.h"
#include "framework/files/pzlibengine.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

// Walks the tree depth first. The budget is passed by reference, so nested folders draw on one
// total and a spent budget ends the loops of the outer calls too.
void resourceFuzzReadAll(FResourceArchive& archive, FFileArchiveNode* folder, int64_t& budget)
{
    CmILinkedListIterator it(folder->getChildren());
    while (!it.isDone() && budget > 0) {
        auto* node = static_cast<FFileArchiveNode*>(it.next());
        if (node->isFolder()) {
            resourceFuzzReadAll(archive, node, budget);
            continue;
        }
        FPath path;
        archive.getNodePath(node, path);
        FStream* s = archive.openRead(&path, FFileArchive::kReadMode);
        if (!s)
            continue;
        archive.getStreamSize(s);
        char block[4096];
        for (;;) {
            // Each read is charged after it happens, so the total may pass the limit by less than
            // one block; zero or a negative count ends this file.
            int64_t n = s->readRaw(block, sizeof(block));
            if (n <= 0)
                break;
            budget -= n;
            if (budget <= 0)
                break;
        }
        // Also reached when the budget runs out, so an opened stream is closed on both ways out of
        // the loop.
        archive.closeStream(s);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static FComponentRegistry* registry = [] {
        auto* r = new FComponentRegistry;
        PZlibEngine::registerComponent();
        FResourceArchive::setReportErrors(false);
        return r;
    }();
    (void)registry;
    std::vector<uint8_t> bytes(data, data + size);
    auto* stream = new FMemoryStream(bytes.empty() ? nullptr : bytes.data(), int32_t(bytes.size()));
    auto* archive = new FResourceArchive(static_cast<FStream*>(stream));
    // The archive needs a reference of its own from here on, because this one is given up before
    // open().
    stream->release();
    if (archive->open()) {
        // 4,194,304 bytes, or 1,024 full blocks of 4,096.
        int64_t budget = 1 << 22;
        resourceFuzzReadAll(*archive, archive->getRoot(), budget);
        archive->countFiles(archive->getRoot(), true, true, nullptr);
    }
    archive->release();
    return 0;
}
