#pragma once
#include "framework/files/farchive.h"
#include "framework/files/fstream.h"

// The end of an object's binary load or store: a field that could not be
// moved (a stream that ended early) fails it and marks the archive, so the
// objects after it are not read from the wrong place.
inline bool drawArchiveDone(FArchive& archive, bool allMoved)
{
    if (!allMoved && archive.getError() == kArchiveNoError)
        archive.setError(kArchiveUnexpected);
    return archive.getError() == kArchiveNoError;
}
