// Reads the recent documents. The first byte chooses the form: bit 0 clear,
// the rest is an XML settings file with the root "GRecentDocumentPaths" (the
// attribute form of the defaults); bit 0 set, the rest is the binary form in
// a simple archive. Paths whose file is missing are dropped, so what is left
// must name existing files, never more than the list may hold.
#include "framework/editor/grecentdocuments.h"
#include "framework/files/fmemorystream.h"
#include "framework/files/fnativefilesystem.h"
#include "framework/files/fnpath.h"
#include "framework/files/fsimplearchive.h"
#include "framework/xml/fsettings.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    auto* stream = new FMemoryStream;
    if (size > 1)
        stream->writeRaw(data + 1, int64_t(size - 1));
    stream->rewind();
    auto* recent = new GRecentDocumentPaths;
    if (data[0] & 1) {
        FSimpleArchive archive(stream, false);
        recent->load(archive);
    } else {
        readSettingsStream(stream, "GRecentDocumentPaths", recent);
        if (recent->getPaths().getCount() > recent->getMaximumCount() - 1)
            abort();
    }
    for (int32_t i = 0; i < recent->getPaths().getCount(); ++i) {
        auto* path = cmCast<FNPath>(recent->getPaths().at(i));
        if (!path || !gFileSystem || !gFileSystem->fileExists(path))
            abort();
    }
    recent->release();
    stream->decRef();
    return 0;
}
