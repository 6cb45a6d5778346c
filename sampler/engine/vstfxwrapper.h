#pragma once
#include "sampler/voicedata/vseffect.h"

#include <cstdint>
#include <memory>

class CPlugIn;

// An effect with the plug-in interface in a slot. It owns the plug-in.
// Threads as for any slot effect: process on the render thread, the rest on
// the main thread while the bank is not processing.
class VstFxWrapper : public VsEffect
{
public:
    explicit VstFxWrapper(std::unique_ptr<CPlugIn> plugin);

    int32_t getNumParameters() override;
    float getParameter(int32_t index) override;
    void setParameter(int32_t index, float value) override;
    void getParameterName(int32_t index, char* text) override;
    // The plug-in's display followed by its label ("-6.0" "dB").
    void getParameterDisplay(int32_t index, char* text) override;
    bool setParameterFromText(int32_t index, const char* text) override;
    // Suspends the plug-in around the change; the rate and block size are
    // kept, so activating the effect later passes the same ones again.
    void setSampleRate(float rate, int32_t blockSize) override;
    void process(float* pair[2], int32_t frames, double tempo, double songPosition) override;
    bool setSpeakerArrangement(int32_t inputKind, int32_t outputKind) override;

    CPlugIn& getPlugIn() const { return *plugin; }

protected:
    ~VstFxWrapper() override;

private:
    bool valid(int32_t index);

    std::unique_ptr<CPlugIn> plugin;
};
