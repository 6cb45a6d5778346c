#include "framework/files/fsavefile.h"

#include "framework/files/ffilestream.h"
#include "framework/files/ffilesystem.h"
#include "framework/files/fnpath.h"
#include "platform/fs/savetemporary.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <unistd.h>

FFileStream* openSaveStream(const char* finalPath, FNPath*& tempPath)
{
    tempPath = nullptr;
    if (!finalPath || finalPath[0] != '/')
        return nullptr;
    std::string temporary;
    int fd = platform::fs::createSaveTemporary(finalPath, temporary);
    if (fd < 0)
        return nullptr;
    FILE* f = fdopen(fd, "wb+");
    if (!f) {
        close(fd);
        unlink(temporary.c_str());
        return nullptr;
    }
    auto* stream = new FFileStream(kFileOpenWrite);
    stream->setFile(f);
    tempPath = new FNPath(temporary.c_str(), FPath::kFile);
    tempPath->incRef();
    stream->setPath(tempPath);
    return stream;
}

bool finishSaveStream(FFileStream* stream, FNPath* tempPath, const char* finalPath, bool success)
{
    if (stream) {
        stream->flush();
        FILE* f = stream->getFile();
        success = success && !stream->hasError() && (!f || (fflush(f) == 0 && fsync(fileno(f)) == 0));
    }
    if (!tempPath) {
        if (stream)
            stream->release();
        return false;
    }
    // Renamed while still open: the file's lock marks it as a save's until it
    // is in place.
    FTypes::String tempText = tempPath->getNativePath();
    success = success && stream && finalPath && !tempText.isEmpty() && ::rename(tempText.text(), finalPath) == 0;
    if (!success && !tempText.isEmpty())
        ::unlink(tempText.text());
    if (stream)
        stream->release();
    tempPath->release();
    return success;
}

namespace {

bool isSaveTemporary(const std::string& name)
{
    return platform::fs::isSaveTemporaryName(name);
}

} // namespace

int removeStaleSaveTemporaries(const char* folder)
{
    if (!folder || folder[0] != '/')
        return 0;
    return platform::fs::removeStaleTemporaries(folder, isSaveTemporary, int64_t(time(nullptr)),
                                                platform::fs::kLockedTemporaryMinimumAge);
}
