#pragma once
#include "framework/base/cmtarray.h"
#include "sampler/pluginbase/cplugin.h"
#include "sampler/pluginui/uplugineditor.h"

#include <cstdint>
#include <vector>

class FFileType;
class FNPath;
class FPath;
class FVstFileSystem;
class VstSampler;

// The module's application object: the toolkit in plug-in mode with the
// live instruments in creation order. Main thread.
class VSTPluginApplication : public UPluginApplication
{
    CM_DECLARE_IDENTITY(VSTPluginApplication, UPluginApplication)
public:
    explicit VSTPluginApplication(const char* name);
    ~VSTPluginApplication() override;

    void addInstance(VstSampler* instrument);
    // The first entry equal to it, if any.
    void removeInstance(VstSampler* instrument);
    const std::vector<VstSampler*>& getInstances() const { return instances; }
    // The host's idle: nothing for this instrument.
    void hostIdle() override;

private:
    std::vector<VstSampler*> instances;
};
