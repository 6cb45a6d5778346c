#pragma once
#include "platform/fs/savetemporary.h"
#include "sampler/files/vstfilestream.h"

#include <cstdio>
#include <string>

// A plain file behind a VstFileStream. Reading opens an existing regular file
// (never a pipe or device, which would block); writing without the raw bit
// writes a temporary file beside the target that replaces it on close, synced
// first; the raw bit gives a descriptor past the system file cache that works
// in place (created when missing, never truncated). One thread at a time.
class VstNativeFileStream : public IVstFileStream
{
public:
    // A save writes "<target>.XXXXXX" followed by this, XXXXXX being six
    // letters or digits.
    static constexpr const char* kTemporarySuffix = platform::fs::kSaveTemporarySuffix;
    // A temporary file untouched this long belongs to a save that was killed;
    // the first save into its folder (once per folder and process) removes it.
    static constexpr int64_t kStaleTemporarySeconds = 5 * 60;

    // Null when the file cannot be opened with the mode.
    static VstNativeFileStream* open(const char* nativePath, int32_t mode);
    // Whether a file name has the form of our temporary files.
    static bool isTemporaryName(const char* name);
    ~VstNativeFileStream() override;

    bool isValid() const override { return true; }
    bool setSize(int64_t size) override;
    int64_t getSize() override;
    int64_t tell() override;
    void rewind() override;
    int64_t seek(int64_t offset, int32_t whence) override;
    bool flush() override;
    int64_t write(const void* data, int64_t count) override;
    int64_t read(void* data, int64_t count) override;
    bool close(bool keep) override;
    // A file opened for reading goes on with its own descriptor's reads.
    void dropReadBuffer() override;

private:
    VstNativeFileStream() = default;
    // The buffered handle needs a position call between reads and writes.
    void turn(int32_t to);

    int fd = -1;
    FILE* file = nullptr;
    int32_t direction = -1; // -1 unknown, 1 read, 2 write
    bool failed = false; // a write or sync went wrong
    bool uncached = false; // the descriptor's reads leave no pages in the system cache
    bool readOnly = false; // an existing file opened for reading only
    // The position as this stream moved it, -1 when not known: asking the
    // system is a call per field of a header or bank.
    int64_t position = -1;
    // A file opened for reading only is taken at the size it had when first asked.
    int64_t knownSize = -1;
    std::string temporaryPath; // set while a new content is being saved
    std::string targetPath;
};
