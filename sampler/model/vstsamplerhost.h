#pragma once
#include <cstdint>

class VoiceGroupPool;
class VstSample;
class VstSamplerPatch;

// What the zone and patch model asks of the sampler that owns it. The
// instrument implements it; a model without an instrument (tests, detached
// trees) uses these answers. Main thread.
class IVstSamplerHost
{
public:
    // Editor notices the model sends.
    enum : int32_t {
        kNoticeBeforeAudioChange = 1,
        kNoticeSelectionChanged = 1004,
        kNoticeRefreshSampleFiles = 2,
        kNoticeZoneRemoved = 3,
    };

    virtual ~IVstSamplerHost() = default;

    // Mono + 2 x stereo + 6 x 5.1 outputs.
    virtual int32_t getOutputChannelCount() { return 18; }
    virtual VstSamplerPatch* getRootPatch() { return nullptr; }
    // The shared pool the voice groups draw their entries from.
    virtual VoiceGroupPool* getVoiceNodePool() { return nullptr; }
    virtual double getProcessingRate() { return 44100.0; }
    virtual int32_t getBlockSize() { return 1024; }

    // The follow-up after a patch was edited or loaded: re-binds the play
    // slots that play its program; with recheck, re-checks its samples.
    virtual void patchChanged(VstSamplerPatch* /*patch*/, bool /*recheck*/) { }
    // Clears the key maps of every play slot that plays the program.
    virtual void dropProgramKeyMaps(VstSamplerPatch* /*program*/) { }
    virtual VstSample* getCurrentSample() { return nullptr; }
    virtual void setCurrentSample(VstSample* /*zone*/) { }
    // Raised by VstSamplerPatch::copyFrom while its chunk is read back.
    virtual bool isCopying() { return false; }
    virtual void setCopying(bool /*on*/) { }
    // Tells the quick-control set of a program that a name changed.
    virtual void patchNameChanged(VstSamplerPatch* /*program*/) { }
    virtual void notifyEditor(int32_t /*notice*/, VstSample* /*zone*/) { }
    // Whether a preset file's plug-in id belongs to the sampler.
    virtual bool isAcceptedPluginId(int32_t /*id*/) { return false; }
};
