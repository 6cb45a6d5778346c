#include "framework/files/ffilestream.h"

#include "framework/core/ftypesstring.h"
#include "framework/files/fnativefilesystem.h"
#include "framework/files/fnpath.h"
#include "framework/core/iprogresshook.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

CM_IMPLEMENT_CLASS(FFileStream, FStream)

namespace {

enum : int32_t {
    kTransferNone = -1,
    kTransferRead = 1,
    kTransferWrite = 2,
};

} // namespace

FFileStream::FFileStream(int32_t openFlags)
    : openFlags(openFlags)
{
}

FFileStream::FFileStream(const FFileStream& other)
    : FStream(other)
    , path(other.path)
    , openFlags(other.openFlags)
{
    if (path)
        path->addRef();
}

FFileStream::~FFileStream()
{
    if (path)
        path->release();
    closeFile();
}

void FFileStream::closeFile()
{
    if (descriptor != -1)
        ::close(descriptor);
    descriptor = -1;
    if (file)
        fclose(file);
    file = nullptr;
    lastTransfer = kTransferNone;
}

void FFileStream::setPath(FNPath* newPath)
{
    if (path == newPath)
        return;
    if (path)
        path->release();
    path = newPath;
}

void FFileStream::setFile(FILE* handle)
{
    closeFile();
    file = handle;
}

void FFileStream::setDescriptor(int32_t fd)
{
    closeFile();
    descriptor = fd;
}

bool FFileStream::hookCancels(int64_t n)
{
    if (!progressHook)
        return false;
    if (progressHook->isCanceled())
        return true;
    progressHook->setValue(int32_t(progressHook->getValue() + n));
    return false;
}

int64_t FFileStream::readRaw(void* buffer, int64_t n)
{
    if (hookCancels(n))
        return -1;
    if (n <= 0)
        return 0;
    if (descriptor != -1)
        return ::read(descriptor, buffer, size_t(uint32_t(n)));
    if (!file)
        return 0;
    if (lastTransfer == kTransferWrite)
        fseeko(file, ftello(file), SEEK_SET);
    size_t count = fread(buffer, 1, size_t(n), file);
    if (ferror(file))
        setError(errno ? errno : EIO);
    lastTransfer = kTransferRead;
    return int64_t(count);
}

int64_t FFileStream::writeRaw(const void* buffer, int64_t n)
{
    if (hookCancels(n))
        return -1;
    if (n <= 0)
        return 0;
    if (descriptor != -1)
        return ::write(descriptor, buffer, size_t(uint32_t(n)));
    if (!file)
        return 0;
    if (lastTransfer == kTransferRead)
        fseeko(file, ftello(file), SEEK_SET);
    size_t count = fwrite(buffer, 1, size_t(n), file);
    if (ferror(file))
        setError(errno ? errno : EIO);
    lastTransfer = kTransferWrite;
    return int64_t(count);
}

int64_t FFileStream::seek(int64_t pos, int32_t mode)
{
    if (progressHook) {
        if (mode == kSeekSet)
            progressHook->setValue(int32_t(pos));
        else if (mode == kSeekCurrent)
            progressHook->setValue(int32_t(progressHook->getValue() + pos));
    }
    int whence = mode == kSeekCurrent ? SEEK_CUR : mode == kSeekEnd ? SEEK_END : SEEK_SET;
    if (descriptor != -1)
        return lseek(descriptor, pos, whence);
    if (!file)
        return -1;
    lastTransfer = kTransferNone;
    if (fseeko(file, pos, whence) != 0)
        return -1;
    return tell();
}

int64_t FFileStream::tell()
{
    if (descriptor != -1)
        return lseek(descriptor, 0, SEEK_CUR);
    if (file)
        return ftello(file);
    return -1;
}

void FFileStream::rewind()
{
    if (progressHook)
        progressHook->setValue(0);
    if (descriptor != -1) {
        lseek(descriptor, 0, SEEK_SET);
    } else if (file) {
        ::rewind(file);
        lastTransfer = kTransferNone;
    }
}

void FFileStream::flush()
{
    if (file) {
        fflush(file);
        lastTransfer = kTransferNone;
    }
}

int64_t FFileStream::readLine(char* buffer, int64_t capacity)
{
    return FStream::readLine(buffer, capacity);
}

int64_t FFileStream::writeText(const char* text, bool withTerminator)
{
    return FStream::writeText(text, withTerminator);
}

bool FFileStream::isEndOfFile()
{
    if (descriptor != -1) {
        struct stat info;
        if (fstat(descriptor, &info) != 0)
            return true;
        return tell() == int64_t(info.st_size);
    }
    if (file)
        return feof(file) != 0;
    return true;
}

int64_t FFileStream::getSize()
{
    if (descriptor != -1) {
        off_t here = lseek(descriptor, 0, SEEK_CUR);
        off_t end = lseek(descriptor, 0, SEEK_END);
        lseek(descriptor, here, SEEK_SET);
        return end;
    }
    if (file) {
        off_t here = ftello(file);
        fseeko(file, 0, SEEK_END);
        off_t end = ftello(file);
        fseeko(file, here, SEEK_SET);
        lastTransfer = kTransferNone;
        return end;
    }
    return 0;
}

bool FFileStream::truncate(int64_t length)
{
    int fd = descriptor != -1 ? descriptor : file ? fileno(file) : -1;
    if (fd == -1)
        return false;
    if (file)
        fflush(file);
    return ftruncate(fd, length) == 0;
}

void FFileStream::setError(int32_t code)
{
    if (code != 0 && error == 0)
        error = code;
}

void FFileStream::clearError()
{
    error = 0;
    if (file)
        clearerr(file);
}

int32_t FFileStream::getErrorCode(bool raw) const
{
    return raw ? error : FNFileSystem::errorCode(error);
}

void FFileStream::getErrorText(FTypes::String& text) const
{
    FTypes::String description;
    FNFileSystem::errorText(error, description);
    text.append(description);
}

void FFileStream::printError(const char* message) const
{
    if (file)
        perror(message);
}
