#pragma once
#include "framework/core/ftypesstring.h"
#include "framework/files/ffilestream.h"
#include "framework/files/fnativefilesystem.h"
#include "framework/files/fnpath.h"
#include "framework/files/fsavefile.h"

#include <cstdint>

class FPath;
class FPresetPool;
class FStream;

// What the preset pool and its file lists share.
namespace presetpool {
inline FPresetPool* thePool = nullptr;

// Files in the preset folders come from anywhere: only regular files of a
// bounded size are read.
FStream* openPresetRead(FPath* path);

bool hasExtension(FPath* path, const char* extension);

bool isFolderEntry(FPath* entry);

// Writes through a new file beside the target and a rename; the write
// function answers whether the content is complete.
template <class Write>
bool saveFileSafely(FNPath& target, Write write)
{
    if (!gFileSystem || !gFileSystem->createFolder(&target))
        return false;
    FTypes::String text = target.getNativePath();
    if (text.isEmpty())
        return false;
    FNPath* temp = nullptr;
    FFileStream* stream = openSaveStream(text.text(), temp);
    if (!stream)
        return false;
    bool ok = write(static_cast<FStream*>(stream));
    return finishSaveStream(stream, temp, text.text(), ok);
}

} // namespace presetpool
