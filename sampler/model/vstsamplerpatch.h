#pragma once
#include "sampler/files/vstplugobject.h"

#include <cstdint>

class Alternate;
class IVstSamplerHost;
class PitchPattern;
class VoiceGroup;
class VsEffectSlots;
class VsUserParamSet;
class VstFileStream;
class VstPath;
class VstSample;
class VstSamplesPool;

// A node of the program tree: the root, a program (the root's children) or a
// folder below a program. Holds its zones in position order, its child
// patches and, at program level, alternation, effect slots, quick controls and
// sixteen voice groups. Main thread only; the render thread reaches zones only
// through the play slots' key maps.
class VstSamplerPatch : public VstPlugObject
{
public:
    static constexpr int32_t kMaxZones = 2048;
    static constexpr int32_t kMaxChildren = 128;
    static constexpr int32_t kVoiceGroups = 16;
    static constexpr int32_t kCurveRecords = 8;
    static constexpr int32_t kNameSize = 64;

    VstSamplerPatch(IVstSamplerHost* sampler, VstSamplesPool* pool, VstSamplerPatch* parent, const char* name);
    ~VstSamplerPatch() override;
    VstSamplerPatch(const VstSamplerPatch&) = delete;
    VstSamplerPatch& operator=(const VstSamplerPatch&) = delete;

    virtual void addSample(VstSample* zone);
    virtual void removeSample(VstSample* zone, bool release);
    virtual void removeAllSamples(bool notify);
    virtual int32_t getSampleCount() const { return zoneCount; }
    virtual int32_t getTotalSampleCount() const;
    virtual int32_t indexOfSample(const VstSample* zone) const;
    virtual VstSample* getSample(int32_t index) const;
    virtual VstSamplerPatch* newFolder();
    virtual void removeAllChildren(bool notify);
    virtual void removeAll(bool notify);
    virtual int32_t getChildCount() const { return childCount; }
    virtual VstSamplerPatch* getChild(int32_t index) const;
    virtual VoiceGroup* getVoiceGroup(int32_t index) const;
    virtual VstSamplerPatch* getParent() const { return parent; }
    virtual void setParent(VstSamplerPatch* patch) { parent = patch; }
    virtual VstSamplerPatch* getTreeRoot() const { return treeRoot; }
    virtual void setTreeRoot(VstSamplerPatch* patch) { treeRoot = patch; }
    virtual IVstSamplerHost* getSampler() const { return sampler; }
    virtual void getName(char* buffer) const;
    virtual bool isAlwaysInRam() const { return alwaysInRam != 0; }

    VstSamplerPatch* getProgramPatch();
    VstSamplesPool* getPool() const { return pool; }
    void setName(const char* name);
    const char* name() const { return nameText; }

    CM_DECLARE_IDENTITY(VstSamplerPatch, VstPlugObject)

    // Fields, in stored order.
    double curveRecords[kCurveRecords][4] = {};
    VstSample* zones[kMaxZones] = {};
    VstSamplerPatch* parent = nullptr;
    VstSamplerPatch* treeRoot = nullptr;
    VstSamplerPatch* children[kMaxChildren] = {};
    VoiceGroup* voiceGroups[kVoiceGroups] = {};
    VstSamplesPool* pool = nullptr;
    IVstSamplerHost* sampler = nullptr;
    PitchPattern* pitchPattern = nullptr;
    Alternate* alternate = nullptr;
    VsEffectSlots* insertEffects = nullptr;
    VsEffectSlots* programEffects = nullptr;
    VsUserParamSet* quickControls = nullptr;
    int32_t programValue = 0;
    int32_t zoneCount = 0;
    int32_t childCount = 0;
    int32_t walkPosition = 0;
    int32_t walkCursor = 0;
    int32_t editedLoopKind = 0;
    uint32_t folderFlags = 0;
    float programGain = 1.0f;
    char nameText[kNameSize] = {};
    int16_t category = 0;
    int16_t subCategory = 0;
    uint8_t marked = 0;
    uint8_t audioLoaded = 0;
    uint8_t alwaysPreload = 0;
    uint8_t alwaysInRam = 0;
};

// Walks every zone of a tree, depth first, children before a patch's own
// zones. Keeps its cursors in the patches: one walk per tree at a time.
class VstPatchSampleIterator
{
public:
    explicit VstPatchSampleIterator(VstSamplerPatch* top);
    VstSample* next();

private:
    VstSamplerPatch* top;
    VstSamplerPatch* current;
    VstSamplerPatch* parent;
};
