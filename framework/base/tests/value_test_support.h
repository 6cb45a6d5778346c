#pragma once
#include "framework/base/cmobject.h"
#include "framework/files/farchive.h"
#include "framework/files/fmemorystream.h"

#include <cstdlib>
#include <ctime>
#include <string>

// Sets TZ for the life of the guard and gives the old setting back.
class TimeZoneGuard
{
public:
    explicit TimeZoneGuard(const char* zone)
    {
        if (const char* old = getenv("TZ")) {
            hadOld = true;
            oldZone = old;
        }
        setenv("TZ", zone, 1);
        tzset();
    }
    ~TimeZoneGuard()
    {
        if (hadOld)
            setenv("TZ", oldZone.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    TimeZoneGuard(const TimeZoneGuard&) = delete;
    TimeZoneGuard& operator=(const TimeZoneGuard&) = delete;

private:
    bool hadOld = false;
    std::string oldZone;
};

// A memory stream holding what the object stored through a binary archive.
// The caller releases it.
inline FMemoryStream* storeToStream(const CmObject& object, bool* stored = nullptr)
{
    auto* stream = new FMemoryStream;
    {
        FNewArchive archive(stream, true);
        const bool ok = object.store(archive);
        if (stored)
            *stored = ok;
    }
    stream->rewind();
    return stream;
}

// Loads the object from the stream's content, from its start.
inline bool loadFromStream(CmObject& object, FMemoryStream* stream)
{
    stream->rewind();
    FNewArchive archive(stream, false);
    return object.load(archive);
}
