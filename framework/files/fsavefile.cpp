#include "framework/files/fsavefile.h"

#include "framework/files/ffilestream.h"
#include "framework/files/ffilesystem.h"
#include "framework/files/fnpath.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

FFileStream* openSaveStream(const char* finalPath, FNPath*& tempPath)
{
    tempPath = nullptr;
    if (!finalPath || finalPath[0] != '/')
        return nullptr;
    std::string pattern(finalPath);
    pattern += ".XXXXXX";
    int fd = mkstemp(pattern.data());
    if (fd < 0)
        return nullptr;
    FILE* f = fdopen(fd, "wb+");
    if (!f) {
        close(fd);
        unlink(pattern.c_str());
        return nullptr;
    }
    auto* stream = new FFileStream(kFileOpenWrite);
    stream->setFile(f);
    tempPath = new FNPath(pattern.c_str(), FPath::kFile);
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
        stream->release();
    }
    if (!tempPath)
        return false;
    FTypes::String tempText = tempPath->getNativePath();
    success = success && stream && finalPath && !tempText.isEmpty() && ::rename(tempText.text(), finalPath) == 0;
    if (!success && !tempText.isEmpty())
        ::unlink(tempText.text());
    tempPath->release();
    return success;
}
