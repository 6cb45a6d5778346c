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

// Program lookup for quick controls, bound by the patch tree.
class IVsProgramLookup
{
public:
    virtual ~IVsProgramLookup() = default;
    virtual VstSamplerPatch* findProgram(const char* url) = 0;
    // The program's current URL text; false when it has none.
    virtual bool getProgramUrl(VstSamplerPatch* program, char* buffer, int32_t size) = 0;
    // True when inner is outer or lies inside it.
    virtual bool contains(VstSamplerPatch* outer, VstSamplerPatch* inner) = 0;
};

// A program's eight quick controls. Main thread.
class VsUserParamSet : public CPresetObject
{
public:
    static constexpr int32_t kControls = 8;
    static constexpr int32_t kNameChars = 128;
    static constexpr int32_t kPathChars = 1024;

    class Dependent
    {
    public:
        virtual ~Dependent() = default;
        virtual void quickControlChanged(VsUserParamSet* set, int32_t index) = 0;
    };

    struct Control
    {
        int32_t target = -1;
        int16_t kind = 257;
        char name[kNameChars + 1] = {};
        char path[kPathChars + 1] = {};
        std::unique_ptr<VsParamCurve> curve;
        VstSamplerPatch* program = nullptr;
    };

    VsUserParamSet();
    VsUserParamSet(const VsUserParamSet& other);
    VsUserParamSet& operator=(const VsUserParamSet& other);
    ~VsUserParamSet() override = default;

    const char* getTypeName() const override { return "VsUserParamSet"; }
    bool restore(IPresetRestoreCallback& element) override;
    void store(IPresetStoreCallback& writer) const override;

    void assign(const VsUserParamSet& other);
    void resetControl(int32_t index);
    void resetAll();
    void setDefaults();
    void setName(int32_t index, const char* text);
    void setPath(int32_t index, const char* text);
    void setTarget(int32_t index, int32_t target);
    void setKind(int32_t index, int16_t kind);
    VsParamCurve* getCurve(int32_t index, bool create);
    const Control& getControl(int32_t index) const { return controls[index & 7]; }
    void resolveProgram(int32_t index, IVsProgramLookup* root);
    void resolveAll(IVsProgramLookup* root);
    void refreshPaths(VstSamplerPatch* program, IVsProgramLookup& programs);
    void rebasePaths(const char* prefix);
    void addDependent(Dependent* dependent);
    void removeDependent(Dependent* dependent);
    bool hasDependents() const { return dependents != nullptr; }
    bool writeChunk(VstFileStream& stream) const;
    bool readChunk(VstFileStream& stream);

private:
    Control controls[kControls];
    std::unique_ptr<std::vector<Dependent*>> dependents;
};
