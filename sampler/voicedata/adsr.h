#pragma once
#include <cstdint>
#include <memory>

// A table-driven attack-decay-sustain-release envelope and its player. The
// voices use the multi-point envelope; this family stands beside it.
class ADSR
{
public:
    static constexpr int32_t kTableSize = 4096;

    ADSR(int32_t blockSize, double sampleRate);
    virtual ~ADSR() = default;
    ADSR(const ADSR&) = delete;
    ADSR& operator=(const ADSR&) = delete;

    virtual void setAttack(float knob);
    virtual void setDecay(float knob);
    virtual void setSustain(float level);
    virtual void setRelease(float knob);
    virtual void setVelocity(float v) { velocity = v; }
    virtual void setAttackScale(double s);
    virtual void setDecayScale(double s);
    virtual void setReleaseScale(double s);
    virtual float getAttack() const { return attackKnob; }
    virtual float getDecay() const { return decayKnob; }
    virtual float getSustain() const { return sustain; }
    virtual float getRelease() const { return releaseKnob; }
    virtual float getVelocity() const { return velocity; }
    virtual void setSampleRate(double rate);
    virtual void setBlockSize(int32_t size);
    virtual int32_t getBlockSize() const { return blockSize; }
    virtual int32_t getAttackSamples() const { return attackCount; }
    virtual int32_t getDecaySamples() const { return decayCount; }
    virtual int32_t getReleaseSamples() const { return releaseCount; }
    virtual void buildTables();
    // Seconds for a knob value: 0 below 0.001, 10 s at 1.
    virtual float timeCurve(float knob) const;
    virtual void recompute(bool reset);
    // Fills the buffer for positions p .. p + frames - 1 (at most the block
    // size); answers the last level.
    virtual double render(int32_t position, int32_t frames, double releaseLevel);

    float* getBuffer() const { return buffer.get(); }
    int32_t getAttackDecaySamples() const { return attackDecay; }
    int32_t getTotalSamples() const { return attackDecayRelease; }
    double getReleaseStartLevel() const { return releaseStart; }
    double attackValue(int32_t t) const;
    double decayValue(int32_t i) const;
    double releaseValue(int32_t i, double releaseLevel) const;
    static float riseAt(int32_t index);

private:
    static int32_t tableIndex(double x);

    double sampleRate;
    double attackScale = 1.0, decayScale = 1.0, releaseScale = 1.0;
    float attackKnob = -1.0f, decayKnob = -1.0f, releaseKnob = -1.0f;
    float sustain = 1.0f, velocity = 1.0f;
    float attackTime = 0.0f, decayTime = 0.0f, releaseTime = 0.0f;
    int32_t attackCount = -1, decayCount = -1, releaseCount = -1;
    int32_t attackDecay = 0, attackDecayRelease = 0;
    double attackStep = 0.0, decayStep = 0.0, releaseStep = 0.0;
    double releaseStart = 0.0;
    int32_t blockSize;
    int32_t capacity = 0;
    std::unique_ptr<float[]> buffer;
};

class ADSRProcessor
{
public:
    enum : int32_t { kOff = 0, kAttackDecay = 1, kSustain = 2, kRelease = 3 };

    virtual ~ADSRProcessor() = default;
    virtual void setEnvelope(ADSR* envelope) { adsr = envelope; }
    virtual ADSR* getEnvelope() const { return adsr; }
    virtual int32_t getState() const { return state; }
    virtual void start();
    virtual void release(bool fast);
    // Answers true while the envelope renders; the buffer is the envelope's.
    virtual bool process(float** bufferOut, double* levelOut, int32_t frames, bool wantBuffer);

private:
    double level = 0.0;
    double fastReleaseTime = 0.2;
    ADSR* adsr = nullptr;
    int32_t state = kOff;
    int32_t position = 0;
    bool fastRelease = false;
};

// A small pool of linked nodes and a most-recent list over it.
struct VsRecentNode
{
    double value = 0.0;
    VsRecentNode* next = nullptr;
    VsRecentNode* previous = nullptr;
    int32_t id = -1;
};

class VsRecentNodePool
{
public:
    static constexpr int32_t kNodes = 66;
    static constexpr int32_t kFree = 64;
    VsRecentNodePool();
    VsRecentNode* pop();
    void push(VsRecentNode* node);

private:
    std::unique_ptr<VsRecentNode[]> nodes;
    VsRecentNode* freeList = nullptr;
};

class VsRecentList
{
public:
    explicit VsRecentList(VsRecentNodePool* pool, double defaultValue = 4800.0);
    ~VsRecentList() { releaseAll(); }
    VsRecentList(const VsRecentList&) = delete;
    VsRecentList& operator=(const VsRecentList&) = delete;

    // Answers the previous id of the node that took the value, or -1.
    int32_t setValue(int32_t id, double value);
    // Appends a node from the pool with the default value; false when none is left.
    bool addNode();
    void releaseAll();
    VsRecentNode* getHead() const { return head; }

private:
    void append(VsRecentNode* node);

    double defaultValue;
    VsRecentNodePool* pool;
    VsRecentNode* head = nullptr;
};

// The slow table for a curve of 0 or more, the fast table otherwise.
const float* vsCurveTable(double curve);
// The frequency of MIDI note 0 times two to the power of the octaves.
double noteFrequency(double octaves);
