#pragma once
#include "sampler/files/vstplugobject.h"
#include "sampler/model/vstsampleloop.h"
#include "sampler/streaming/isampleaudiostreamsource.h"

#include <atomic>
#include <cstdint>

class XFadeEnvelope;

// The flat parameter block of a zone: loops, play range and every sound
// setting the voice engine reads while a voice plays. Normalised values are
// 0..1 unless a field says otherwise. Main thread writes; the render thread
// reads without a lock.
class VstSampleParameters : public VstPlugObject, public ISampleAudioStreamSource
{
public:
    enum : uint32_t {
        kFlagSelected = 0x01,
        kFlagNoTranspose = 0x02,
        kFlagRawPlay = 0x04,
        kFlagCtrlInRelease = 0x08,
        kFlagEnv1Bypass = 0x10,
        kFlagEnv2Bypass = 0x20,
        kFlagDcfBypass = 0x40,
        kFlagDcaBypass = 0x80,
    };
    static constexpr int32_t kModRows = 12;
    static constexpr int32_t kCurveRows = 13;
    static constexpr int32_t kCurveTableSize = 128;
    static constexpr int32_t kShapingSources = 9;
    static constexpr int32_t kMaxStartRange = 32768;

    struct Shaping
    {
        float offset;
        float range;
    };

    // Loops reset, flags 0, empty name, every other field 0; the zone fills
    // the defaults with setDefaults.
    VstSampleParameters();
    VstSampleParameters(const VstSampleParameters&) = delete;
    VstSampleParameters& operator=(const VstSampleParameters&) = delete;
    ~VstSampleParameters() override;

    // The default of every field.
    void setDefaults();
    // volume × ampEnvAmount, times (1 + 64 × boost) when boost is above 0.
    void updateEffectiveGain();
    // Whether modulation row i has a source, an amount source and a destination.
    bool isModRowActive(int32_t row) const;
    // The curve table of a row, null when none (render thread: inside a
    // VstRenderGuard pass).
    const uint16_t* getCurveTable(int32_t row) const
    {
        return row >= 0 && row < kCurveRows ? modCurveTables[row].load(std::memory_order_acquire) : nullptr;
    }
    // Publishes a new table (or none) for a row and frees the old one once no
    // render pass can hold it. Main thread.
    void replaceCurveTable(int32_t row, uint16_t* table);
    // The optional curve of a row (owned; made by the zone).
    XFadeEnvelope* getCurve(int32_t row) const { return row >= 0 && row < kCurveRows ? modCurves[row] : nullptr; }
    // The name, cut to 63 characters.
    void setName(const char* text);
    // Sustain (release = false) or release loop of the active set.
    VstSampleLoop& activeLoop(bool release) { return loops[(loopSet & 1) * 2 + (release ? 1 : 0)]; }

    // ISampleAudioStreamSource; the zone answers getStream.
    int32_t getChannelCount() override { return channelCount; }
    double getPlayStart() const override { return sampleStart; }
    double getPlayEnd() const override { return sampleEnd; }
    int32_t getPreloadMinimum() const override { return startRange; }
    int32_t getKeyLow() const override { return keyLow; }
    int32_t getKeyHigh() const override { return keyHigh; }
    int32_t getRootKey() const override { return rootKey; }
    int32_t getCoarseTune() const override { return coarse; }
    int32_t getOctave() const override { return octave; }
    uint32_t getZoneFlags() const override { return flags; }
    // Without a samples pool the zone keeps 1.6 s.
    double getPreloadSeconds() const override { return 1.6; }

    VstSampleLoop loops[4];
    double volume = 0;
    double pan = 0;
    double sampleStart = 0;
    double sampleEnd = 0;
    float cutoff = 0;
    float resonance = 0;
    float filterEnvAmount = 0;
    float fatness = 0;
    float filterSlope = 0;
    float filterVelocity = 0;
    float ampEnvAmount = 0;
    float effectiveGain = 0;
    float tuneFine = 0;
    float spread = 0;
    float velocityAmount = 0;
    float glide = 0;
    float lfo1Frequency = 0;
    float lfo1Delay = 0;
    float lfo1Sync = 0;
    float lfo2Frequency = 0;
    float lfo2Delay = 0;
    float lfo2Sync = 0;
    float boost = 0;
    float keyOffDecay = 0;
    float voicePriority = 0;
    float modValues[kModRows] = {};
    float modValueLow[kModRows] = {};
    float modValueHigh[kModRows] = {};
    Shaping shaping[kShapingSources] = {};
    float ctrlShapingOffset[4] = {};
    float ctrlShapingRange[4] = {};
    float releaseAmount = 0;
    std::atomic<uint16_t*> modCurveTables[kCurveRows] = {};
    XFadeEnvelope* modCurves[kCurveRows] = {};
    float triggerLow[3] = {};
    float triggerHigh[3] = {};
    uint8_t triggerController[3] = {};
    uint8_t triggerCondition[4] = {};
    uint8_t triggerBool[3] = {};
    uint8_t triggerLogic = 0;
    int32_t velocityLow = 0;
    int32_t velocityHigh = 0;
    int32_t keyLow = 0;
    int32_t keyHigh = 0;
    int32_t rootKey = 0;
    int32_t octave = 0;
    int32_t coarse = 0;
    int32_t voiceGroup = 0;
    int32_t channelCount = 0;
    int32_t output = 0;
    int32_t filterType = 0;
    int32_t position = 0;
    int32_t lfo1Waveform = 0;
    int32_t lfo2Waveform = 0;
    int32_t startRange = 0;
    int32_t releaseMode = 0;
    uint8_t controllers[4] = {};
    uint8_t modSource[kModRows] = {};
    uint8_t modAmountSource[kModRows] = {};
    uint8_t modDestination[kModRows] = {};
    uint8_t shapingFunction[kShapingSources] = {};
    uint8_t ctrlShapingFunction[4] = {};
    int32_t filterVendor = 0;
    int32_t loopSet = 0;
    uint32_t flags = 0;
    char name[64] = {};

    CM_DECLARE_IDENTITY(VstSampleParameters, VstPlugObject)
};
