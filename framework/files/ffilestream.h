#pragma once
#include "framework/files/fstream.h"

#include <cstdint>
#include <cstdio>

class FNPath;

namespace FTypes {
class String;
}

// A file of the local file system, through the C library's buffered handle or
// a plain descriptor. Created closed; the file system sets the path and the
// file type and opens it; closed when destroyed.
class FFileStream : public FStream
{
public:
    // The open flags of the file system (kFileOpenRead and the others of
    // ffilesystem.h), kept for it.
    explicit FFileStream(int32_t openFlags = 0);
    // A clone names the same file (its own reference on the path) but is
    // closed, so a file is never closed twice.
    FFileStream(const FFileStream& other);
    ~FFileStream() override;

    using FStream::seek;
    using FStream::tell;
    int64_t readRaw(void* buffer, int64_t n) override;
    int64_t writeRaw(const void* buffer, int64_t n) override;
    int64_t seek(int64_t pos, int32_t mode) override;
    int64_t tell() override;

    void rewind() override;
    void flush() override;
    int64_t readLine(char* buffer, int64_t capacity) override;
    int64_t writeText(const char* text, bool withTerminator = false) override;
    void setProgressHook(IProgressHook* hook) override { progressHook = hook; }

    FNPath* getPath() const { return path; }
    // Takes over the reference handed in.
    void setPath(FNPath* newPath);
    int32_t getOpenFlags() const { return openFlags; }

    // The file system opens the stream with one of these; each takes over the
    // handle or descriptor (closing one held before).
    void setFile(FILE* handle);
    void setDescriptor(int32_t fd);

    FILE* getFile() const { return file; }
    int32_t getDescriptor() const { return descriptor; }
    bool isOpen() const { return file || descriptor != -1; }
    bool isEndOfFile();
    int64_t getSize();
    bool truncate(int64_t length);

    // The first error recorded (an errno value) is kept.
    void setError(int32_t code);
    bool hasError() const { return error != 0; }
    void clearError();
    // raw: the recorded value; otherwise the file system's code.
    int32_t getErrorCode(bool raw) const;
    void getErrorText(FTypes::String& text) const;
    void printError(const char* message) const;

    CM_DECLARE_CLASS(FFileStream, FStream)

    // True when the hook reports cancelling; otherwise its value is raised by n.
    bool hookCancels(int64_t n);
    void closeFile();

    FNPath* path = nullptr;
    int32_t openFlags = 0;
    int32_t error = 0;
    FILE* file = nullptr;
    int32_t lastTransfer = -1; // -1 none, 1 read, 2 write
    int32_t descriptor = -1;
    IProgressHook* progressHook = nullptr;
};
