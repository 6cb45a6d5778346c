#pragma once
#include "framework/files/ffilesystem.h"
#include "sampler/pluginui/iplugview.h"
#include "sampler/pluginui/uplugviewdescriptions.h"

#include <cstdint>

class IController;
class UView;

// The read-only file system through which a component's description reads
// the resources it names. Its root is the component's own: "/images/knob.png"
// is asked as "images/knob.png". Names that climb out ("..", a second leading
// "/") and writes answer no stream.
class UPlugFileSys : public FFileSystem
{
    CM_DECLARE_CLASS_ABSTRACT(UPlugFileSys, FFileSystem)
public:
    // The largest resource read into memory.
    static constexpr int32_t kMaxResourceSize = 64 << 20;

    // Takes over the reference that comes with the interface (null allowed).
    explicit UPlugFileSys(IPlugResourceFiles* files);
    UPlugFileSys(const UPlugFileSys&) = delete;
    UPlugFileSys& operator=(const UPlugFileSys&) = delete;
    ~UPlugFileSys() override;
    // A copy would share the interface without a reference of its own.
    UPlugFileSys* clone() const override { return nullptr; }

    FStream* openWrite(FPath* path, int32_t mode, int32_t* error = nullptr) override;
    FStream* openRead(FPath* path, int32_t mode, int32_t* error = nullptr) override;
    bool closeStream(FStream* stream) override;
    bool fileExists(FPath* path) override;
    int64_t getSize(FPath* path) override;
    int64_t getStreamSize(FStream* stream) override;

    // Whether a component may be asked for the name (below the root).
    static bool isAcceptedName(const char* name);

private:
    // The component's size of an accepted name, else -1.
    int32_t sizeOf(const char* name);

    IPlugResourceFiles* files;
};
