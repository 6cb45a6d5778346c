#pragma once
#include "sampler/import/model/usfbloc.h"

#include <cstdint>

// Unit schemes of the raw values an importer hands to an envelope.
enum UsfEnvScheme : int32_t
{
    kUsfEnvStored = 0,
    kUsfEnvAkai = 1,
    kUsfEnvRoland = 4,
    kUsfEnvKurzweil = 5,
    kUsfEnvEmu3 = 6,
    kUsfEnvEmu4 = 7,
    kUsfEnvSoundFont = 9,
    kUsfEnvGiga = 10,
    kUsfEnvExs = 11,
    kUsfEnvKontakt = 14,
};

enum UsfStageType : int32_t
{
    kUsfStageDelay = 0,
    kUsfStageAttack = 1,
    kUsfStageHold = 2,
    kUsfStageDecay = 3,
    kUsfStageRelease = 4,
};

// An envelope of up to seven stages, each a start level (0..1) and a duration
// (0..60 s). Raw values are converted from the envelope's unit scheme when a
// stage is added; only the converted values are kept.
class UsfEnv : public UsfBloc
{
public:
    static constexpr int32_t kMaxStages = 7;
    static constexpr int32_t kMaxKeyScales = 6;

    // kind: 0 amplitude, 1 filter, 2 pitch or auxiliary
    UsfEnv(int32_t scheme, int32_t kind) : scheme(scheme), kind(kind) {}

    // Appends a stage starting at the level; answers the stage count.
    int32_t addStage(int32_t type, double level, double time);
    // Appends a stage ending at the level; extra selects a variant of scheme 20.
    int32_t addStageTo(int32_t type, double time, double endLevel, int32_t extra);
    int32_t getStageCount() const { return stageCount; }
    int32_t getStageType(int32_t i) const;
    // Start level of stage i; index 7 is the level at the end of the seventh.
    float getLevel(int32_t i) const;
    float getTime(int32_t i) const;
    // The first release stage, else the last stage (-1 without stages).
    int32_t getSustainStage() const;
    // 0 when no stage has the type.
    float getTimeOfType(int32_t type) const;
    // 1 when no stage has the type.
    float getLevelOfType(int32_t type) const;
    // One level and time per letter of "WAHDR"; other letters are skipped.
    // Answers the number of entries written.
    int32_t getShape(const char* letters, float* levels, float* times) const;
    bool isSimilar(const UsfEnv& other, double tolerance) const;
    void addKeyScale(int32_t source, int32_t stage, double amount);
    int32_t getKeyScaleCount() const { return keyScaleCount; }
    void setOutputScheme(int32_t code) { outputScheme = code; }
    int32_t getOutputScheme() const { return outputScheme; }
    int32_t getScheme() const { return scheme; }
    int32_t getKind() const { return kind; }
    // Every field but the list link.
    void copyFrom(const UsfEnv& other);
    // Scheme and kind stay.
    void reset();

    // The conversions of one unit scheme, limited to 0..1 and 0..60 s. The
    // first stage of a Kurzweil envelope reads the long table.
    static double convertLevel(int32_t scheme, double raw);
    static double convertTime(int32_t scheme, int32_t type, double raw, int32_t extra, bool firstStage);

    struct Stage
    {
        float level = 0;
        float time = 0;
        int32_t stageType = 0;
    };
    struct KeyScale
    {
        uint8_t source = 0;
        uint8_t stage = 0;
        float amount = 0;
    };

private:
    int32_t scheme;
    int32_t outputScheme = 0;
    int32_t kind;
    Stage stages[kMaxStages] = {};
    float finalLevel = 0;
    int32_t stageCount = 0;
    KeyScale keyScales[kMaxKeyScales] = {};
    int32_t keyScaleCount = 0;
};

class UsfLfo : public UsfBloc
{
public:
    void setRate(float value, bool synced);
    void setFade(float value) { fade = value; }
    void setWaveform(int32_t value) { waveform = value; }
    void setKeyTrigger(bool on) { keyTrigger = on ? 1 : 0; }
    float getRate() const { return rate; }
    float getFade() const { return fade; }
    int32_t getWaveform() const { return waveform; }
    bool isSync() const { return sync != 0; }
    bool isKeyTrigger() const { return keyTrigger != 0; }
    void copyFrom(const UsfLfo& other);

private:
    // Hz, or with sync a note value of the sampler's LFO sync table.
    float rate = 3.0f;
    int32_t waveform = 1;
    // In the importer's own units.
    float fade = 0;
    uint8_t sync = 0;
    uint8_t keyTrigger = 0;
};

// A modulation routing. source: 0 none (controller only), 1..3 LFO 1..3, 4 and 5
// the source format's first and second envelope, 6 the auxiliary envelope;
// destination: 1 amplitude, 2 pitch, 3 cutoff, 4 resonance, 5 pan.
class UsfMod : public UsfBloc
{
public:
    UsfMod(int32_t source, int32_t destination) : source(source), destination(destination) {}

    void setAmount(float value) { amount = value; }
    void setController(int32_t code) { controller = code; }
    void setControllerAmount(float value) { controllerAmount = value; }
    int32_t getSource() const { return source; }
    int32_t getDestination() const { return destination; }
    float getAmount() const { return amount; }
    int32_t getController() const { return controller; }
    float getControllerAmount() const { return controllerAmount; }
    void copyFrom(const UsfMod& other);

private:
    int32_t source;
    int32_t destination;
    float amount = 0;
    int32_t controller = -1;
    float controllerAmount = 0;
};
