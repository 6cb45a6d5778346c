#pragma once
#include "sampler/files/chunkversions.h"
#include "sampler/model/vstsampleparameters.h"
#include "sampler/voicedata/multipointenvelope.h"
#include "sampler/voicedata/stepenvelope.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

class AudioFile;
class FString;
class SampleAudioFileNewDs;
class VoiceGroup;
class VstFileStream;
class VstPath;
class VstSamplerPatch;
class VstSamplesPool;

namespace FTypes {
class String;
}

// Key and velocity ranges handed to the range setters and to file imports.
// A keyLow of -2 tells setSampleFile to keep the zone's ranges.
struct VstZoneRanges
{
    int32_t keyLow = 0;
    int32_t keyHigh = 127;
    int32_t velocityLow = 0;
    int32_t velocityHigh = 127;
};

// A zone: one sample mapped over a key and velocity range, with its parameter
// block, its envelopes, its audio stream and the derived state from which the
// voice engine picks a render kernel. Made and returned only by the samples
// pool; owned by one patch. Edited on the main thread (or the thread loading a
// program); the render thread reads the fields without a lock.
class VstSample : public VstSampleParameters
{
public:
    // state
    enum : uint32_t {
        kStateWholeSample = 0x100,
        kStateLfoBypass = 0x200,
        kStateEngine = 0x400,
        kStateUnloaded = 0x800,
        kStateReverse = 0x1000,
        kStateLoadTried = 0x2000,
        kStateCrossFade = 0x4000,
        kStateNoStreamSetup = 0x10000,
    };
    // modulationMask
    enum : uint32_t {
        kModLfo1 = 0x1,
        kModLfo2 = 0x2,
        kModNoise = 0x4,
        kModPitch = 0x8,
        kModFatness = 0x10,
        kModFilter = 0x20,
        kModGlide = 0x40,
        kModStepEnvelope = 0x80,
        kModAttack = 0x100,
        kModRelease = 0x200,
        kModSampleStart = 0x400,
        kModSends = 0x800,
    };
    // muteWord: bit 1 keeps the zone out of host automation; bit 10 is the
    // voice engine's legato mark.
    enum : uint32_t {
        kMuteMuted = 0x1,
        kMuteExcludeFromAutomation = 0x2,
        kMuteLegatoMark = 0x400,
    };
    // Change code handed to the stream when the zone's mapping changed.
    static constexpr int32_t kStreamZoneChanged = 1;
    static constexpr int32_t kShaperSize = 4096;
    static constexpr int32_t kSends = 4;
    static constexpr int32_t kMaxLegatoMode = 2;
    static constexpr int32_t kMaxOverlapCount = 16;

    // Only through VstSamplesPool::newSample.
    VstSample(VstSamplesPool* pool, double hostSampleRate, int32_t blockSize);
    ~VstSample() override;
    VstSample(const VstSample&) = delete;
    VstSample& operator=(const VstSample&) = delete;

    // ISampleAudioStreamSource
    SampleAudioFileNewDs* getStream() override { return stream; }
    double getPreloadSeconds() const override;

    void setName(const char* text);
    void getName(char* buffer) const;
    void setHostSampleRate(double rate);
    void setBlockSize(int32_t frames) { blockSize = frames; }
    VstSamplesPool* getPool() const { return pool; }
    VstSamplerPatch* getPatch() const { return patch; }
    void setPatch(VstSamplerPatch* owner) { patch = owner; }
    const VstPath* getSamplePath() const { return samplePath; }

    bool isSelected() const { return (flags & kFlagSelected) != 0; }
    void setSelected(bool on);
    bool isMuted() const { return (muteWord & kMuteMuted) != 0; }
    void setMuted(bool on);
    bool isLoaded() const { return loaded != 0; }
    bool isMissing() const { return !loaded && (state & kStateLoadTried) != 0; }
    bool isUnloadedOnRequest() const { return (state & kStateUnloaded) != 0; }
    // A voice holds the zone (keyVoices): the render reads its audio fields.
    bool isSounding() const;
    bool isOneShot() const { return (flags & kFlagRawPlay) != 0 && loops[(loopSet & 1) * 2].mode == 3; }

    // Audio.
    bool loadAudio(bool reload);
    void reloadAudio();
    void unloadAudio(bool markUnloaded);
    bool setSamplePath(const VstPath* path);
    bool setSampleFile(const VstPath* path, VstZoneRanges& ranges, bool skipFileInfo, bool applyFileInfo);
    void readFileInfo(bool applyRange, bool applyRoot, AudioFile* file);
    void setWholeSamplePreload(bool on);
    void setOffsets(double start, double end, int32_t range);
    void setStartOffset(double start);
    void setEndOffset(double end);
    void setStartRange(int32_t frames);

    // Loops; index 0 is the sustain and 1 the release loop of the active set.
    void setLoopSet(int32_t set);
    void setLoopStart(int32_t index, double frame);
    void setLoopEnd(int32_t index, double frame);
    void setLoopTune(int32_t index, double tune);
    void setLoopFade(int32_t index, int32_t frames);
    void setLoopMode(int32_t index, int32_t mode);
    void setOneShot(bool on);
    void copyReleaseToSustain();
    void copySustainToRelease();
    void resetLoopsAndOffsets();

    // Ranges.
    void setKeyRange(int32_t low, int32_t high);
    void setZoneRange(const VstZoneRanges& ranges, int32_t newRootKey);
    void moveKeyRange(int32_t newLow);
    void setKeyCrossFade(int32_t low, int32_t high);
    void setVelocityCrossFade(int32_t low, int32_t high);
    bool hasKeyCrossFade() const { return keyCrossFadeLow < keyCrossFadeHigh; }
    bool hasVelocityCrossFade() const { return velocityCrossFadeLow < velocityCrossFadeHigh; }
    bool overlaps(const VstSample& other) const;
    void markTriggerKeys(uint8_t table[128]) const;
    void markTriggerVelocities(uint8_t table[128]) const;

    // Modulation rows.
    void setModSource(int32_t row, int32_t source);
    void setModAmountSource(int32_t row, int32_t source);
    void setModDestination(int32_t row, int32_t destination);
    void setModRow(int32_t row, int32_t source, float sourceValue, int32_t amountSource, float amountValue,
        int32_t destination);
    XFadeEnvelope* getModCurve(int32_t row, bool create);
    bool setModCurveTable(int32_t row, bool on);
    bool modCurveTableExists(int32_t row) const;
    void setSend(int32_t index, float level);
    float getSend(int32_t index) const { return index >= 0 && index < kSends ? sends[index] : 0.0f; }

    // Envelopes and groups.
    // Editable through a const zone, as its parameters are.
    MultiPointEnvelope* getFilterEnvelope() const { return const_cast<MultiPointEnvelope*>(&filterEnvelope); }
    MultiPointEnvelope* getAmpEnvelope() const { return const_cast<MultiPointEnvelope*>(&ampEnvelope); }
    StepEnvelope* getStepEnvelope() const { return const_cast<StepEnvelope*>(&stepEnvelope); }
    MultiPointEnvelope* getEditEnvelope();
    void selectEditEnvelope(bool amp);
    VoiceGroup* getVoiceGroupRecord() const;
    int32_t getVoiceGroupVoices() const;
    // Answers the shaper table, null when fatness is off or memory ran out.
    float* setFatness(float value);
    void updateModulationState();
    void chooseKernelGroup();
    void rebuildActiveRows();
    void getInfoText(FTypes::String* text, bool withRoot, bool withFile) const;

    // Legato: 0 off, 1 on, 2 on from the range start. Overlap count 0..16.
    void setLegatoMode(int32_t mode);
    void setOverlapCount(int32_t count);
    int32_t getLegatoMode() const { return legatoMode; }
    int32_t getOverlapCount() const { return overlapCount; }

    // Copies.
    VstSample* clone() const override;
    void copyFrom(const VstSample& source, bool parametersOnly);

    // The 257 zone and program parameters; those that code outside their
    // table writes by name.
    enum : int32_t {
        kParamVelocityLow = 74,
        kParamVelocityHigh = 75,
        kParamKeyLow = 76,
        kParamKeyHigh = 77,
    };
    void setParameter(int32_t index, float value);
    float getParameter(int32_t index) const;
    void getParameterName(int32_t index, char* text) const { parameterName(index, text); }
    // The name of zone parameter index (64 bytes of text at most), for lists
    // made without a zone.
    static void parameterName(int32_t index, char* text);
    void getParameterLabel(int32_t index, char* text) const;
    // UTF-8; text holds at least 64 bytes.
    void getParameterDisplay(int32_t index, char* text) const;
    bool stringToParameter(int32_t index, const char* text, float& value) const;

    // The zone chunk "BrSm".
    bool write(VstFileStream& stream);
    // A count in the chunk below 0 or past what it holds refuses the zone,
    // with what it counts in `fault` ("counts -1 sends, below 0").
    bool read(VstFileStream& stream, bool parametersOnly, std::string* fault = nullptr);
    bool readOld(VstFileStream& stream, bool parametersOnly);

    // Tells the stream the zone's mapping changed.
    void notifyStreamChanged();
    // Tells the stream loop index (0 sustain, 1 release) of the active set.
    void tellStreamLoop(int32_t index);
    // The sampler's total output channel count, 0 without a pool.
    int32_t outputChannelCount() const;

    // Fields added to the parameter block, in declaration order.
    double hostSampleRate = 44100.0;
    double rateRatio = 1.0;
    int32_t reserved = 0;
    // In the zone itself: a bank makes thousands of zones.
    float sends[kSends] = {};
    VstPath* samplePath = nullptr;
    SampleAudioFileNewDs* stream = nullptr;
    MultiPointEnvelope filterEnvelope { MultiPointEnvelope::kMaxPoints };
    MultiPointEnvelope ampEnvelope { MultiPointEnvelope::kMaxPoints };
    StepEnvelope stepEnvelope { 16, StepEnvelope::kUnipolar | StepEnvelope::kSync };
    std::unique_ptr<MultiPointEnvelope> editEnvelope;
    VstSamplerPatch* patch = nullptr;
    float* shaperTable = nullptr;
    uint8_t activeSources[kModRows] = {};
    uint8_t activeAmounts[kModRows] = {};
    uint8_t activeDestinations[kModRows] = {};
    uint8_t activeConstants[2 * kModRows] = {};
    int32_t blockSize = 1024;
    uint8_t keyCrossFadeLow = 0;
    uint8_t keyCrossFadeHigh = 0;
    uint8_t velocityCrossFadeLow = 0;
    uint8_t velocityCrossFadeHigh = 0;
    int32_t kernelGroup = 0;
    int32_t activeRowCount = 0;
    int32_t activeConstantCount = 0;
    int32_t voiceMode = 0;
    int32_t mode2 = 0;
    int32_t reserved2 = 0;
    uint32_t modulationMask = 0;
    uint32_t modulationMaskCopy = 0;
    uint32_t muteWord = 0;
    uint32_t state = 0;
    uint8_t editEnvelopeIsAmp = 1;
    uint8_t filterActive = 1;
    uint8_t filterEnvelopeActive = 1;
    uint8_t ampEnvelopeActive = 1;
    uint8_t loaded = 0;
    VstSamplesPool* pool = nullptr;
    // Read by the voice engine and the sound page.
    int32_t legatoMode = 0;
    int32_t overlapCount = 0;
    // Voices of this zone sounding on each key; the voice engine counts them
    // atomically from the threads that start and kill voices. Sixteen bits:
    // a bank holds over a thousand zones, and the count only decides a
    // retrigger against an overlap count of at most 16.
    std::atomic<uint16_t> keyVoices[128] = {};

    CM_DECLARE_IDENTITY(VstSample, VstSampleParameters)

private:
    bool validLoopIndex(int32_t index) const { return index >= 0 && index <= 1 && index + 2 * (loopSet & 1) < 4; }
    VstSampleLoop& loopAt(int32_t index) { return loops[index + 2 * (loopSet & 1)]; }
    // One loop of the current set over the other (a one-shot mode becomes off).
    void copyLoop(int32_t from, int32_t to);
    // The pool's path for the new one (none without a pool); the old one goes
    // back to the pool.
    void replaceSamplePath(const VstPath* path);
    void updateCrossFadeState();
    void clampOutput();
    std::string readBody(VstFileStream& stream, int32_t version, bool parametersOnly);
    void finishRead();
    void convertStartRange(int32_t amount);
    static void fillShaperBase();
    // The zone chunk's fields, in the order they are stored.
    struct ChunkFields;
};
