#pragma once
#include "framework/base/cmilinkedlist.h"
#include "framework/core/fuid.h"
#include "framework/files/ffilesystem.h"
#include "framework/files/fpath.h"
#include "framework/files/fstreamproxy.h"

#include <cstdint>

class FConsole;
class FFileArchive;
class FNPath;
class IProgressHook;

// A window onto an entry's bytes in the archive file. Over a handle of its
// own it closes that handle through the native file system when it goes;
// over the archive's shared stream it holds a reference on it, so a stream
// kept after the archive closed reads nothing instead of freed memory.
class FFileArchiveSubStream : public FStreamProxy
{
public:
    FFileArchiveSubStream(FStream* handle, bool ownHandle, int64_t start, int64_t length);
    FFileArchiveSubStream(const FFileArchiveSubStream&) = delete;
    FFileArchiveSubStream& operator=(const FFileArchiveSubStream&) = delete;
    ~FFileArchiveSubStream() override;

    bool ownsHandle() const { return ownHandle; }

    FFileArchiveSubStream* clone() const override { return nullptr; }
    CM_DECLARE_IDENTITY(FFileArchiveSubStream, FStreamProxy)

private:
    bool ownHandle;
};
