#pragma once
#include "sampler/editor/views/mpeeditor.h"
#include "sampler/editor/views/multimpeeditor.h"

// The two envelopes over the attack part of the zone's waveform.
class WaveMultiMPEEditor : public MultiMPEEditor
{
public:
    WaveMultiMPEEditor(const URect& size, CControlListener* listener, int32_t tag, int32_t envelopeCount,
                       CBitmap* background, int32_t options);

    void drawWave(CDrawContext* context) override;
    void setWaveSource(IWavePeakSource* source) override;
    IWavePeakSource* getWaveSource() const { return wave; }
    // The rectangle the waveform was last drawn in (empty when none was).
    const CRect& getWaveRect() const { return waveRect; }

private:
    IWavePeakSource* wave = nullptr;
    CRect waveRect;
};
