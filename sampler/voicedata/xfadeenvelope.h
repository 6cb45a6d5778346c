#pragma once
#include "sampler/voicedata/presetobject.h"

#include <cstdint>
#include <memory>
#include <vector>

class VstFileStream;
class VstSamplerPatch;

// A crossfade curve over the 128 positions of a controller, key or velocity:
// rise from point 0 to 1, hold, fall from point 2 to 3. Main thread.
class XFadeEnvelope : public CPresetObject
{
public:
    explicit XFadeEnvelope(uint32_t count = 4);
    ~XFadeEnvelope() override = default;

    const char* getTypeName() const override { return "XFadeEnvelope"; }
    bool restore(IPresetRestoreCallback& element) override;
    void store(IPresetStoreCallback& writer) const override;
    virtual void setPoint(uint32_t index, int32_t x, int32_t y, bool keepOrder);
    virtual bool write(VstFileStream& stream) const;
    virtual bool read(VstFileStream& stream);

    void setPreset(int32_t kind);
    void assign(const XFadeEnvelope& other);
    bool equals(const XFadeEnvelope& other) const;
    bool writeElement(IPresetStoreCallback& writer, const char* name, int32_t index) const;
    int32_t evaluate(bool rising, float t) const;
    void fillTable(uint16_t table[128]) const;
    void fillTable7(uint8_t table[128]) const;

    uint32_t getCount() const { return count; }
    uint8_t getX(int32_t i) const { return x[i & 3]; }
    uint16_t getY(int32_t i) const { return y[i & 3]; }
    float getCurveIn() const { return curveIn; }
    float getCurveOut() const { return curveOut; }
    void setCurves(float in, float out);

protected:
    uint8_t x[4] = { 0, 0, 0, 127 };
    uint16_t y[4] = { 0, 0, 0, 65535 };
    float curveIn = 0.0f;
    float curveOut = 0.0f;
    uint32_t count;
};

// A quick control's response: two points and one bend.
class VsParamCurve : public XFadeEnvelope
{
public:
    VsParamCurve();
    float value(float input) const { return float(evaluate(true, input)) / 65535.0f; }
    float inverse(float level) const;
};

// The twelve preset curves of the modulation page.
struct XFadePresetBank
{
    static constexpr int32_t kCount = 12;
    XFadePresetBank();
    void setBankCurve(int32_t index, const XFadeEnvelope& curve);
    XFadeEnvelope curves[kCount];
    int32_t count = kCount;
};

// The quick controls made on these curves, for the callers of this header.
#include "sampler/voicedata/vsuserparamset.h"
