#include "framework/files/ffilearchivesubstream.h"

#include "framework/base/cmstring.h"
#include "framework/base/cmtime.h"
#include "framework/core/iprogresshook.h"
#include "framework/files/fconsole.h"
#include "framework/files/ffilearchive.h"
#include "framework/files/ffileiterator.h"
#include "framework/files/ffilestream.h"
#include "framework/files/fnativefilesystem.h"
#include "framework/files/fnpath.h"

#include <sys/stat.h>

#include <cstring>
#include <vector>

FFileArchiveSubStream::FFileArchiveSubStream(FStream* handle, bool own, int64_t start, int64_t length)
    : FStreamProxy(handle, start, length, 1)
    , ownHandle(own)
{
    if (handle && !own)
        handle->incRef();
}

FFileArchiveSubStream::~FFileArchiveSubStream()
{
    FStream* handle = getInnerStream();
    if (!handle)
        return;
    if (ownHandle && gFileSystem)
        gFileSystem->closeStream(handle);
    else
        handle->release();
}
