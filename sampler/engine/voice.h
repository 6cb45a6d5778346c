#pragma once
#include "sampler/effects/vsnoisetables.h"
#include "sampler/voicedata/voicegroup.h"

#include <cstdint>

class Voicer;

// One playing note of the generic voice engine: the channel's values taken at
// start, its links in the allocator's lists, its state and the frames at
// which it starts and releases inside a block. The allocator owns it once
// added. Render thread only, except construction.
class Voice : public IVoiceGroupMember
{
public:
    enum : int32_t { kFree = 0, kActive = 1, kFinished = 2 };

    Voice(void* host, uint8_t channel);
    Voice(const Voice&) = delete;
    Voice& operator=(const Voice&) = delete;
    virtual ~Voice();

    // Adds `frames` frames into `outputs`, already advanced to the voice's
    // first frame; `blockOffset` is that frame inside the host block.
    virtual void render(float** inputs, float** outputs, int32_t frames, int32_t blockOffset);
    virtual void setOwner(Voicer* allocator) { owner = allocator; }
    virtual void start(int32_t key, double velocity, int32_t extra);
    // True: the release has begun and the voice keeps sounding. False: free it now.
    virtual bool release() { return false; }
    // True: the voice fades out and keeps sounding until it ends. False: free it now.
    bool fadeOut() override { return false; }
    double getGroupLevel() const override { return level; }
    int32_t getGroupKey() const override { return key; }
    virtual void kill() {}
    virtual void setVolume(double v);
    virtual void setPan(double p);
    virtual void setPitchBend(double) {}
    virtual void setModWheel(double) {}
    virtual void controlChange(int32_t, int32_t) {}
    virtual void setPressure(double) {}
    virtual void setPanSpread(double s);
    virtual void setReleasing(bool r) { released = r; }
    virtual void setSustained(bool s) { sustained = s; }
    virtual void setStartOffset(int32_t frames) { startOffset = frames; }
    virtual void setReleaseOffset(int32_t frames) { releaseOffset = frames; }

    // The voice has ended: state kFinished, and the allocator is told, so
    // that it can free the voice without looking at every other.
    void finish();
    // Its keys in the block's sort of waiting voices (Voicer::takeGroupKeys),
    // each held to 0..keys - 1.
    void setSortKeys(int32_t key, int32_t order, int32_t keys)
    {
        sortKey = int16_t(key < 0 ? 0 : (key < keys ? key : keys - 1));
        sortOrder = int16_t(order < 0 ? 0 : (order < keys ? order : keys - 1));
    }

    void setPanMode(bool enabled, bool byVelocity, bool random);
    // Linear pan law over the volume; the spread moves the pan by up to half
    // the stereo width either way.
    void updateGains();

    double volume = 0.75;
    double pan = 0.5;
    double pitchBend = 0;
    double modWheel = 0;
    double gainLeft = 0.5;
    double gainRight = 0.5;
    double spread = 0;
    double spreadNoise = 0;
    double releaseVelocity = 0;
    double detune = 0;
    VsNoiseReader panNoise;
    Voice* prevVoice = nullptr; // newer voice in the active list
    // The active voices of the voice's channel, in the active list's order.
    Voice* olderOnChannel = nullptr;
    Voice* newerOnChannel = nullptr;
    Voicer* owner = nullptr;
    void* host;
    // From here on, what every block reads of every voice: together, and
    // next to the subclass's own such fields, they take few cache lines.
    double velocity = 0.5;
    double level = 1.0; // written by the subclass's render, read when stealing
    Voice* nextVoice = nullptr; // older voice in the active list; next in the free list
    int32_t startOffset = 0;
    int32_t releaseOffset = 0;
    int32_t keyVelocity = 0;
    int32_t poolIndex = 0;
    // Changed only while the voice starts: the allocator's lists by key
    // follow it once the start is done.
    uint8_t key = 54;
    uint8_t program;
    uint8_t channel;
    int32_t state = kFree;
    bool released = false;
    bool stolen = false;
    bool panEnabled = false;
    bool scaleByVelocity = false;
    bool randomPan = false;
    bool sustained = false;
    bool noteOffPending = false;
    bool sostenutoHeld = false;

private:
    friend class Voicer;
    bool inActiveList = false; // guards the lists against a double free
    bool endNoted = false;     // in the allocator's list of ended voices
    // The key whose list of its channel the voice is in (the allocator's
    // lists by key), and its neighbours there.
    uint8_t listedKey = 0;
    // Its keys in the block's sort of waiting voices (groupKey, groupOrder),
    // and the next voice of its key there.
    int16_t sortKey = 0;
    int16_t sortOrder = 0;
    Voice* sortNext = nullptr;
    Voice* olderOnKey = nullptr;
    Voice* newerOnKey = nullptr;
};
