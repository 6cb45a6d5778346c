#pragma once
#include <cstdint>
#include <functional>

class IVstFileStream;
class IProgressHook;
class VstFileStream;
class VstPath;

// The sampler's file services. This plain form serves the local file system;
// the content-archive file system derives from it and answers for
// "archive://" URLs. Keeps no state: any thread.
class IVstFileSystem
{
public:
    constexpr IVstFileSystem() = default;
    IVstFileSystem(const IVstFileSystem&) = delete;
    IVstFileSystem& operator=(const IVstFileSystem&) = delete;
    virtual ~IVstFileSystem() = default;

    // Any existing item (readable or not, so that makeUnique never picks the
    // name of a file it cannot see into).
    virtual bool exists(const VstPath& path);
    // True when the folder exists already or was made (0777 before umask).
    virtual bool createFolder(const VstPath& path);
    // The text in the system's 8-bit encoding (1024-byte out buffer).
    virtual void getDisplayName(char* out, const VstPath& path);
    // The destination gets the source's content; a failed or stopped copy
    // leaves the destination as it was. options belong to the archive form.
    virtual bool copyFile(const VstPath& source, const VstPath& destination, int32_t options, IProgressHook* progress);
    // Seconds since 1 January 1904; 0 for an empty path or a missing item.
    virtual int64_t getModificationDate(const VstPath& path);
    // A new native stream (owned by the caller) for the stream's path, or null.
    virtual IVstFileStream* openStream(VstFileStream& stream, int32_t mode);
};

// The file system every path and stream uses: the plain one until module
// set-up installs another. Set on the main thread before streaming starts.
IVstFileSystem* vstFileSystem();
// Null restores the plain one; answers the previous one.
IVstFileSystem* setVstFileSystem(IVstFileSystem* fileSystem);
IVstFileSystem* plainVstFileSystem();

// The whole content of one stream into another: source opened for reading,
// destination written anew, 16384 bytes at a time, the progress hook told the
// running total and asked for a stop. Both streams are closed at the end; a
// failed copy drops what the destination received.
bool copyStreams(VstFileStream& source, VstFileStream& destination, IProgressHook* progress);
// The rest of an open source, 16384 bytes at a time, to write (which answers
// the bytes it took), the progress hook told the running total and asked for
// a stop. The source is closed at the end; true when all of it went over.
bool pumpStream(VstFileStream& source, const std::function<int64_t(const void*, int64_t)>& write,
                IProgressHook* progress);

// Seconds between 1 January 1904 and 1 January 1970.
constexpr int64_t kMacEpochOffset = 2082844800;
