#pragma once
#include "framework/base/cmobject.h"
#include "framework/base/fstring.h"

#include <cstdint>

class VstPlug;

// Which driver output each plug-in output goes to, stored per plug-in and
// driver. Written on the main thread; read without a lock by the audio
// processor, which the main thread stops around every change of outputs.
class VstPlugRouting : public CmObject
{
    CM_DECLARE_IDENTITY(VstPlugRouting, CmObject)
public:
    static constexpr const char* kGroupFormat = "VstPlugRouting\\%s\\%s";
    static constexpr const char* kKeyFormat = "Port%d";

    explicit VstPlugRouting(VstPlug* plug);
    ~VstPlugRouting() override;
    VstPlugRouting(const VstPlugRouting&) = delete;
    VstPlugRouting& operator=(const VstPlugRouting&) = delete;

    using CmObject::load;
    void load(const char* driverName);
    void save(const char* driverName);

    int32_t getCount() const { return count; }
    // The route of each output, getCount() of them.
    const int32_t* getRoutes() const { return current; }
    int32_t getRoute(int32_t output) const { return output >= 0 && output < count ? current[output] : 0; }
    void setRoute(int32_t output, int32_t driverOutput)
    {
        if (output >= 0 && output < count)
            current[output] = driverOutput;
    }
    int32_t getDefault(int32_t output) const { return output >= 0 && output < count ? defaults[output] : 0; }
    void resetToDefaults();
    const FString& getPluginName() const { return pluginName; }

private:
    FString pluginName;
    int32_t* current = nullptr;
    int32_t* defaults = nullptr;
    int32_t count = 0;
};
