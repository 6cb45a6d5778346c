#pragma once
#include "sampler/voicedata/presetobject.h"
#include "sampler/voicedata/xfadeenvelope.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

class VstFileStream;
class VstSamplerPatch;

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

    // A control's text of at most N bytes, held at its own length: a bank's
    // hundreds of programs mostly hold short names and no path.
    template <int32_t N>
    class Text
    {
    public:
        operator const char*() const { return text.c_str(); }
        const char* c_str() const { return text.c_str(); }
        void assign(const char* from) { text.assign(from ? from : "", from ? strnlen(from, N) : 0); }
        void clear() { text.clear(); }

    private:
        std::string text;
    };

    struct Control
    {
        int32_t target = -1;
        int16_t kind = 257;
        Text<kNameChars> name;
        Text<kPathChars> path;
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
