/*
 * Passes a count through an archive's stream and breaks the current time into local calendar
 * fields.
 */
#include "framework/base/cmcountvalue.h"

#include "framework/files/farchive.h"
#include "framework/files/fstream.h"

bool cmLoadCount(FArchive& archive, uint32_t& count)
{
    FStream* stream = archive.getStream();
    count = 0;
    return stream && stream->readInt32u(count);
}

bool cmStoreCount(FArchive& archive, uint32_t count)
{
    FStream* stream = archive.getStream();
    return stream && stream->writeInt32u(count);
}

tm cmLocalNow()
{
    // localtime_r is not required to read the time zone setting itself.
    tzset();
    time_t now = time(nullptr);
    tm local {};
    if (!localtime_r(&now, &local)) {
        now = 1;
        localtime_r(&now, &local);
    }
    return local;
}
