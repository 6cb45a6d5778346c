#pragma once
#include "framework/base/cmobject.h"
#include "sampler/files/vstplugobject.h"

#include <cstddef>
#include <cstdint>
#include <memory>

class VstFileStream;

// Adds a cycling sequence of key offsets to incoming keys; four patterns are
// chosen by key switches. Held keys remember what they were mapped to.
class PitchPattern
{
public:
    PitchPattern() { reset(); }
    virtual ~PitchPattern() = default;

    virtual bool write(VstFileStream& stream) const;
    virtual bool read(VstFileStream& stream);

    void reset();
    void restart();
    void setOffset(int32_t i, int8_t offset) { offsets[i & 3] = offset; }
    void setSwitchKey(int32_t i, uint8_t key);
    void setStart(int32_t i, int8_t position);
    void setEnd(int32_t i, int8_t position);
    bool selectByKey(int32_t key);
    int32_t mapKey(int32_t key);
    int32_t releaseKey(int32_t key);

    bool isEnabled() const { return enabled; }
    void setEnabled(bool on) { enabled = on; }
    int32_t getCurrent() const { return current; }
    int32_t getPosition() const { return position; }
    int32_t getStep() const { return step; }
    int32_t getPairCount() const { return pairCount; }
    int8_t getOffset(int32_t i) const { return offsets[i & 3]; }
    uint8_t getSwitchKey(int32_t i) const { return switchKeys[i & 3]; }
    int8_t getStart(int32_t i) const { return starts[i & 3]; }
    int8_t getEnd(int32_t i) const { return ends[i & 3]; }

private:
    struct KeyPair
    {
        int8_t input;
        int8_t output;
    };

    int8_t offsets[4];
    uint8_t switchKeys[4];
    int8_t starts[4];
    int8_t ends[4];
    KeyPair keyPairs[128];
    int32_t pairCount;
    bool enabled;
    int8_t current;
    int8_t position;
    int8_t step;
};

// A named list of parameter values loaded from a flat record.
class VstProgram : public VstPlugObject
{
public:
    static constexpr int32_t kNameSize = 48;

    struct Entry
    {
        float value = 0.0f;
        int32_t index = 0;
        char text1[12] = {};
        char text2[12] = {};
    };

    explicit VstProgram(int32_t count);
    ~VstProgram() override = default;

    virtual const char* getName() const { return name; }
    virtual void setEntry(int32_t index, float value, const char* textA, const char* textB);
    virtual int64_t writeSource(VstFileStream& stream) const;
    // The record: the name in its first 48 bytes, then a float per entry.
    // False (nothing changed) when it is shorter than that.
    using CmObject::load;
    virtual bool load(const void* record, size_t size);

    int32_t getCount() const { return count; }
    const Entry& getEntry(int32_t i) const { return entries[size_t(i)]; }

private:
    std::unique_ptr<Entry[]> entries;
    int32_t count;
    char name[kNameSize] = {};
};

// A rectangle of the key-by-velocity plane: the overlap of two zones or one
// zone's ranges.
class OverlapSampleFacet : public CmObject
{
public:
    OverlapSampleFacet(int32_t keyLow = 0, int32_t keyHigh = 0, int32_t velocityLow = 0, int32_t velocityHigh = 0,
                       bool flag = false);
    OverlapSampleFacet(const OverlapSampleFacet& other) = default;

    CM_DECLARE_IDENTITY(OverlapSampleFacet, CmObject)
    OverlapSampleFacet* clone() const override { return new OverlapSampleFacet(*this); }
    bool isEqual(const CmObject* other) const override;

    int32_t keyLow;
    int32_t keyHigh;
    int32_t velocityLow;
    int32_t velocityHigh;
    bool flag;
};

struct VsRatioRecord
{
    int32_t header = 0;
    double numerator = 0.0;
    double denominator = 0.0;
    double ratio = 0.0;
    double extra1 = 0.0;
    double extra2 = 0.0;
};

void updateRatio(VsRatioRecord& record);
