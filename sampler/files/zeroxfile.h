#pragma once
#include "framework/base/cmobject.h"

#include <cstdint>
#include <string>
#include <vector>

class FNPath;
class FPath;

// A Zero-X groove file: how a wave file is cut into slices (positions and
// names), the wave file's path and a base key. Read-only; the wave file is
// found, not read. Main thread.
class ZeroXFile : public CmObject
{
public:
    struct Marker
    {
        int32_t position = 0; // sample frame
        std::string name;
    };

    // Shows a message to the user; installed by the dialogs layer (until
    // then messages are dropped).
    using AlertHook = void (*)(const char* message);
    static AlertHook setAlertHook(AlertHook hook);

    ZeroXFile();
    ZeroXFile(const ZeroXFile& other);
    ZeroXFile& operator=(const ZeroXFile&) = delete;
    ~ZeroXFile() override;

    // True when the file was read; every count and length is checked against
    // what remains of the file.
    bool read(FPath* groovePath);
    // The wave file to import (a new path the caller releases), or null; with
    // report set, a missing reference or file is told to the user.
    FNPath* findWaveFile(bool report) const;

    int32_t getBaseKey() const { return baseKey; }
    const std::vector<Marker>& getMarkers() const { return markers; }
    const FNPath* getWavePath() const { return wavePath; }
    const FPath* getGroovePath() const { return groovePath; }

    CM_DECLARE_IDENTITY(ZeroXFile, CmObject)

    static constexpr int32_t kHeaderLength = 51;

private:
    int32_t baseKey = -1;
    std::vector<Marker> markers;
    FPath* groovePath = nullptr;
    FNPath* wavePath = nullptr;
};
