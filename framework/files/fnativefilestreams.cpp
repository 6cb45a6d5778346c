/*
 * Opens, closes and measures the streams of the native file system. A native stream is an
 * FFileStream that holds either a raw descriptor (kFileOpenRaw) or a buffered FILE, and
 * closeStream and getStreamSize cope with both. openRead hands a path inside a mounted archive to
 * that archive and an FUrl to its handler; other paths must name regular files. Streams are
 * reference counted, and closeStream gives up the caller's reference.
 */
#include "framework/files/farchivemanager.h"
#include "framework/files/ffilestream.h"
#include "framework/files/furl.h"
#include "framework/files/furlhandler.h"
#include "framework/files/fnativefilesystem.h"
#include "platform/fs/regularfile.h"
#include "platform/fs/uncached.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr size_t kFileBufferSize = 16384;

// Either flag is enough. In openWrite a true answer adds reading, in openRead it adds writing.
bool writes(int32_t mode)
{
    return (mode & (kFileOpenWrite | kFileOpenWriteToo)) != 0;
}

FFileStream* newStream(FNPath* path, int32_t mode)
{
    auto* stream = new FFileStream(mode);
    path->incRef();
    stream->setPath(path);
    return stream;
}

void fail(FFileStream* stream, int32_t* error)
{
    // errno is read before release(), which may change it. For the same reason no other call may
    // come between the failure and fail().
    if (error)
        *error = errno;
    stream->release();
}

// A buffered handle with the file system's buffer size.
FILE* openHandle(const char* text, const char* how)
{
    FILE* f = fopen(text, how);
    // setvbuf has to come before any reading or writing on the handle.
    if (f)
        setvbuf(f, nullptr, _IOFBF, kFileBufferSize);
    return f;
}

} // namespace

FStream* FNFileSystem::openWrite(FPath* path, int32_t mode, int32_t* error)
{
    FNPath* p = cmCast<FNPath>(path);
    // The folders leading to the file are made first.
    if (!p || !createFolder(p))
        return nullptr;
    FFileStream* stream = newStream(p, mode);
    // Reading the type may read the file: only a new file's stream takes it.
    stream->setFileType(p->getFileType());
    FTypes::String text = p->getNativePath();
    if (mode & kFileOpenRaw) {
        // Both forms empty an existing file on opening, O_TRUNC here and the w of the mode text
        // below, so getFileType() has to run before them.
        int flags = O_CREAT | O_TRUNC | (writes(mode) ? O_RDWR : O_WRONLY);
        int fd = text.isEmpty() ? -1 : platform::fs::openUncached(text.text(), flags, 0666);
        if (fd < 0) {
            fail(stream, error);
            return nullptr;
        }
        stream->setDescriptor(fd);
    } else {
        FILE* f = text.isEmpty() ? nullptr : openHandle(text.text(), writes(mode) ? "wb+" : "wb");
        if (!f) {
            if (text.isEmpty())
                errno = ENAMETOOLONG;
            fail(stream, error);
            return nullptr;
        }
        stream->setFile(f);
    }
    return stream;
}

FStream* FNFileSystem::openRead(FPath* path, int32_t mode, int32_t* error)
{
    if (FFileSystem* fs = FArchiveManager::mountedSystemFor(path)) {
        if (mode & kFileOpenRaw)
            return nullptr;
        FPath* inner = getInnerPath(path);
        // The archive gets fixed flags instead of the caller's mode, and a failure there shows
        // only as null, since error is not passed on.
        FStream* s = inner ? fs->openRead(inner, kFileOpenRead | kFileOpenCopy, nullptr) : nullptr;
        if (inner)
            inner->release();
        return s;
    }
    FNPath* p = cmCast<FNPath>(path);
    if (!p) {
        if ((mode & kFileOpenRead) && cmCast<FUrl>(path))
            return openUrlStream(path);
        return nullptr;
    }
    if (p->isFolder())
        return nullptr;
    FFileStream* stream = newStream(p, mode);
    FTypes::String text = p->getNativePath();
    if (text.isEmpty()) {
        errno = ENOENT;
        fail(stream, error);
        return nullptr;
    }
    // Refused unless it is a regular file (a folder is no file either,
    // whatever the path's kind says).
    const int access = writes(mode) ? O_RDWR : O_RDONLY;
    int fd = platform::fs::openRegularFile(text.text(), access, nullptr, (mode & kFileOpenRaw) != 0);
    if (fd < 0) {
        fail(stream, error);
        return nullptr;
    }
    if (mode & kFileOpenRaw) {
        stream->setDescriptor(fd);
    } else {
        // The mode text has to fit the access the descriptor was opened with. rb+ goes with O_RDWR
        // and, unlike wb+, keeps the content.
        FILE* f = fdopen(fd, writes(mode) ? "rb+" : "rb");
        if (!f) {
            // close() may overwrite errno, so the value from fdopen is kept for fail(). The
            // descriptor is still ours to close because no handle took it over.
            int saved = errno;
            ::close(fd);
            errno = saved;
            fail(stream, error);
            return nullptr;
        }
        setvbuf(f, nullptr, _IOFBF, kFileBufferSize);
        stream->setFile(f);
    }
    return stream;
}

FStream* FNFileSystem::openUrlStream(FPath* path)
{
    FUrl* url = cmCast<FUrl>(path);
    // Tested in this order because getHandler() is used only after bindHandler() succeeded.
    if (!url || !url->bindHandler() || !url->getHandler()->open())
        return nullptr;
    FStream* s = url->getHandler()->getStream();
    // The handler keeps its own reference until it closes.
    if (s)
        s->incRef();
    return s;
}

bool FNFileSystem::closeStream(FStream* stream)
{
    if (!stream)
        return false;
    // The file is closed before the change is announced, so buffered bytes are already written
    // when listeners look at it. The release comes last because the announced path is taken from
    // the stream.
    if (FFileStream* f = cmCast<FFileStream>(stream)) {
        bool wasOpen = f->isOpen();
        // Closes the descriptor and the handle, whichever is in use.
        if (wasOpen)
            f->setDescriptor(-1);
        if (wasOpen && writes(f->getOpenFlags()) && f->getPath())
            notifyChange(kChangeCreated, f->getPath());
    }
    stream->release();
    return true;
}

// Answers 0 for an empty file, but also for another class of stream, for one without descriptor or
// handle and when fstat fails.
int64_t FNFileSystem::getStreamSize(FStream* stream)
{
    FFileStream* f = cmCast<FFileStream>(stream);
    if (!f)
        return 0;
    int fd = f->getDescriptor();
    if (fd == -1 && f->getFile())
        fd = fileno(f->getFile());
    struct stat st;
    if (fd == -1 || fstat(fd, &st) != 0)
        return 0;
    return st.st_size;
}
