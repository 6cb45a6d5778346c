#pragma once
#include "framework/base/cmobject.h"
#include "framework/gui/values/uvaluecontainer.h"

struct SampleInfo;
class VstSampler;

// The selected sample's properties as named values for the page's skin:
// channels, sample size and rate, size, length, root key, tune and loop.
// Every value's tag is its position. Main thread.
class SampleInfoController : public CmObject, public UValueContainer
{
public:
    enum : int32_t {
        kName,
        kState,
        kHasLoop,
        kChannels,
        kSampleSize,
        kSampleRate,
        kSize,
        kLength,
        kPitch,
        kTune,
        kLoopStart,
        kLoopEnd,
        kLoopTitle,
    };
    // "state": nothing selected, selected without sample data, shown.
    enum : int32_t { kStateNone = 0, kStateNoData = 1, kStateShown = 2 };

    explicit SampleInfoController(VstSampler* sampler);
    SampleInfoController(const SampleInfoController&) = delete;
    SampleInfoController* clone() const override { return nullptr; }

    void attach() override { incRef(); }
    void detach() override { decRef(); }
    CmObject* getObject() override { return this; }

    // Without a record or a name: "No Selection".
    void showInfo(const SampleInfo* info, const char* name);

    CM_DECLARE_IDENTITY(SampleInfoController, CmObject)

private:
    VstSampler* sampler;
};
