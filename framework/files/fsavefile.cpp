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
