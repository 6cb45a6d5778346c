/*
 * Tracks a position and the highest position reached while discarding the bytes, so a trial write
 * yields the output's size.
 */
#include "framework/files/fstreamcounter.h"

CM_IMPLEMENT_CLASS(FStreamCounter, FStream)

int64_t FStreamCounter::seek(int64_t pos, int32_t mode)
{
    switch (mode) {
    case kSeekSet:
        position = pos;
        break;
    case kSeekCurrent:
        position += pos;
        break;
    case kSeekEnd:
        position = size - pos;
        break;
    default:
        return -1;
    }
    if (position < 0)
        position = 0;
    // Seeking past the end raises the size too, so a skipped gap counts as output.
    if (position > size)
        size = position;
    return position;
}

int64_t FStreamCounter::writeRaw(const void* /*buffer*/, int64_t n)
{
    if (n <= 0)
        return 0;
    position += n;
    if (position > size)
        size = position;
    return n;
}
