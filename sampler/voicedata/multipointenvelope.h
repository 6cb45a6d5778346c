#pragma once
#include "sampler/voicedata/presetobject.h"

#include <cstdint>
#include <memory>

class VstFileStream;

struct MpePoint
{
    double duration = 0.0; // units of 10 seconds
    double level = 0.0;
    double delta = 0.0; // next level minus this level
    double curve = 0.0; // -1..1; 0 straight, > 0 starts slowly
};

// A breakpoint envelope of up to 32 points with a sustain point, a sustain
// loop and tempo sync. Main thread only; voices play copies. The first eight
// points live in the envelope; room for all 32 is taken when a later one is
// written and kept from then on, so a player that reads the points while
// they are edited never reads freed room.
class MultiPointEnvelope : public CPresetObject
{
public:
    static constexpr int32_t kMaxPoints = 32;
    static constexpr int32_t kInlinePoints = 8;
    static constexpr int32_t kTableSize = 4096;
    static constexpr double kMinDuration = 0.0005;
    enum : int32_t { kSync = 1, kTriplet = 2, kLoop = 4 };

    explicit MultiPointEnvelope(int32_t capacity = kMaxPoints);
    MultiPointEnvelope(const MultiPointEnvelope& other);
    MultiPointEnvelope& operator=(const MultiPointEnvelope& other);
    ~MultiPointEnvelope() override = default;

    const char* getTypeName() const override { return "MultiPointEnvelope"; }
    bool restore(IPresetRestoreCallback& element) override;
    void store(IPresetStoreCallback& writer) const override;

    virtual int32_t insertPoint(int32_t index);
    virtual void removePoint(int32_t index);
    virtual void setPoint(int32_t index, const MpePoint* point);
    virtual const MpePoint& getPoint(int32_t index) const;
    virtual double getTotalDuration() const { return getDuration(0, count - 1); }
    virtual double getDuration(int32_t from, int32_t to) const;
    virtual int32_t getLimit() const { return 160; }
    virtual void validate();
    virtual bool write(VstFileStream& stream) const;
    virtual bool read(VstFileStream& stream);
    virtual bool writeVersion1(VstFileStream& stream) const;
    virtual bool readVersion1(VstFileStream& stream);
    virtual void assign(const MultiPointEnvelope& other);
    virtual void assignCurves(const MultiPointEnvelope& other);
    virtual void setSustainPoint(int32_t index) { sustainIndex = index; }
    virtual void setLoopStart(int16_t index);
    virtual void setLoopEnd(int16_t index);
    virtual void setCurve(int32_t index, double curve);
    virtual void updateDeltas();

    // Called by the zone after a point was edited in place.
    void pointChanged() { validate(); }

    int32_t getCount() const { return count; }
    int32_t getCapacity() const { return capacity; }
    int32_t getSustainPoint() const { return sustainIndex; }
    int16_t getLoopStart() const { return loopStart; }
    int16_t getLoopEnd() const { return loopEnd; }
    int32_t getMode() const { return mode; }
    void setMode(int32_t m) { mode = m; }
    const MpePoint* getPoints() const { return points; }

    // Slow table for a curve of 0 or more, fast table otherwise.
    static const float* getCurveTable(double curve);

private:
    friend class MPEProcessor;
    // Sustain index and loop points lie among the points in use.
    void clampIndexes();
    void resetDefault();
    // Makes points[0 .. n) writable (n at most kMaxPoints).
    void makeRoom(int32_t n);
    // Point i of the 32, zero past the room taken.
    const MpePoint& pointAt(int32_t i) const;
    int32_t roomSize() const { return spill ? kMaxPoints : kInlinePoints; }

    MpePoint inlinePoints[kInlinePoints];
    std::unique_ptr<MpePoint[]> spill;
    MpePoint* points = inlinePoints;
    int32_t sustainIndex = 0;
    int32_t capacity = kMaxPoints;
    int32_t count = 0;
    int16_t loopStart = 1;
    int16_t loopEnd = 2;
    int32_t mode = 0;
    // While a preset is restored: the loop points it gave, before clamping.
    int16_t restoredLoopStart = 1;
    int16_t restoredLoopEnd = 2;
    bool restoredLoopGiven = false;
    bool finalLevel = true;
};

// The player of these envelopes, for the callers of this header.
#include "sampler/voicedata/mpeprocessor.h"
