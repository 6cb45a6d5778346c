/*
 * Reads and writes go through transfer, which places the inner stream, clips the count to the
 * window, runs the call and takes the new position back. seek and tell deal in offsets from the
 * window's start, while innerPosition is held in the inner stream's own offsets.
 */
#include "framework/files/fstreamproxy.h"

#include "framework/files/ffiletype.h"

CM_IMPLEMENT_CLASS(FStreamProxy, FStream)

FStreamProxy::FStreamProxy(FStream* inner, int64_t start, int64_t length, int32_t openFlags)
    : inner(inner)
    , start(start)
    , innerPosition(start)
    , length(length)
    , openFlags(openFlags)
{
    if (inner) {
        if (inner->hasFileType())
            setFileType(inner->getFileType());
        byteSwap = inner->getByteSwap();
    }
}

template <class Transfer>
int64_t FStreamProxy::transfer(int64_t n, Transfer call)
{
    if (!inner || n < 0)
        return -1;
    inner->seek(innerPosition, kSeekSet);
    if (n == 0)
        return 0;
    int64_t count = n;
    if (length > 0) {
        int64_t end = start + length;
        int64_t p = inner->tell();
        // With start 100, length 50 and position 140, a request for 20 is cut to 10. At position
        // 150 it gives 0, and past that -1.
        if (p + n > end) {
            count = end - p;
            if (count < 0)
                return -1;
            if (count == 0)
                return 0;
        }
    }
    int64_t moved = call(count);
    // Taken from the inner stream, not computed from count, so a short transfer leaves the proxy
    // where the data really stopped.
    innerPosition = inner->tell();
    return moved;
}

int64_t FStreamProxy::readRaw(void* buffer, int64_t n)
{
    return transfer(n, [&](int64_t count) { return inner->readRaw(buffer, count); });
}

int64_t FStreamProxy::writeRaw(const void* buffer, int64_t n)
{
    return transfer(n, [&](int64_t count) { return inner->writeRaw(buffer, count); });
}

int64_t FStreamProxy::seek(int64_t pos, int32_t mode)
{
    if (!inner)
        return -1;
    int64_t target;
    switch (mode) {
    case kSeekSet:
        target = start + pos;
        break;
    case kSeekCurrent:
        target = innerPosition + pos;
        break;
    case kSeekEnd:
        target = start + length + pos;
        break;
    default:
        target = start;
        break;
    }
    if (target < start)
        target = start;
    if (length > 0) {
        if (target > start + length)
            target = start + length;
    } else if (mode == kSeekEnd) {
        // An open window has no length to count from, so the inner stream finds its own end, and
        // this replaces the target computed above.
        if (inner->seek(pos, kSeekEnd) < 0)
            return -1;
        target = inner->tell();
        if (target < start)
            target = start;
    }
    innerPosition = target;
    return tell();
}

int64_t FStreamProxy::tell()
{
    return inner ? innerPosition - start : -1;
}

void FStreamProxy::flush()
{
    if (inner)
        inner->flush();
}
