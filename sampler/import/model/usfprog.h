#pragma once
#include "sampler/import/model/usfbloc.h"
#include "sampler/import/model/usfnode.h"

#include <cstdint>

class UsfEnv;
class UsfLfo;
class UsfMod;
class UsfVoice;

// The node of a program tree: the program at the top, groups and layers below,
// zones (leaves with a voice) at the bottom. A node that does not give a value
// takes it from its parents; setters record in `flags` that their field was
// given. A node owns its voice, its lists and its children; `exclusiveGroup`
// points into some node's `groups`. Walks over a subtree are loops, so a tree
// of any depth is safe. One thread at a time.
class UsfProg : public UsfNode
{
public:
    enum Flag : uint32_t
    {
        kFlagKeyRange = 0x1,
        kFlagVelRange = 0x2,
        kFlagKeyFade = 0x4,
        kFlagVelFade = 0x8,
        kFlagCtlFade = 0x10,
        kFlagPolyphony = 0x20,
        kFlagBend = 0x40,
        kFlagTune = 0x80,
        kFlagTranspose = 0x100,
        kFlagKeyTracking = 0x400,
        kFlagGlide = 0x800,
        kFlagPitchEnv = 0x1000,
        kFlagPan = 0x2000,
        kFlagVolume = 0x4000,
        kFlagVelSens = 0x8000,
        kFlagAmpAmount = 0x10000,
        kFlagLevelKeyScale = 0x20000,
        kFlagAmpEnv = 0x40000,
        kFlagFilter = 0x80000,
        kFlagFilterVel = 0x100000,
        kFlagFilterEnvAmount = 0x200000,
        kFlagFilterKeyTrack = 0x400000,
        kFlagFilterEnv = 0x800000,
        kFlagExclusiveGroup = 0x10000000,
    };
    // Codes of isSet that ask for a list or the voice instead of a flag bit.
    enum Presence : int32_t
    {
        kHasDims = 24,
        kHasLfos = 25,
        kHasMods = 26,
        kHasVoice = 27,
    };
    // Options of groupBySimilarity.
    enum Similarity : int32_t
    {
        kSimilarDims = 1,
        kSimilarRelease = 2,
        kSimilarAmpEnv = 4,
        kSimilarFilterEnv = 8,
        kSimilarKeyTracking = 0x40,
    };

    UsfProg();
    ~UsfProg() override;

    // Setters store unchecked; key, velocity and fade values keep 8 bits.
    void setKeyRange(int32_t low, int32_t high);
    void setVelocityRange(int32_t low, int32_t high);
    void setKeyFade(int32_t lowWidth, int32_t highWidth);
    void setVelocityFade(int32_t lowWidth, int32_t highWidth);
    void setControllerFade(const int32_t points[4], int32_t controller);
    void setPolyphony(int32_t voices);
    void setTune(int32_t cents);
    // Adds to the tune without marking it given.
    void addTune(int32_t cents) { v.tune += cents; }
    void setTranspose(int32_t semitones);
    void setKeyTracking(float factor);
    // A down range of 0 is the up range.
    void setBendRange(int32_t up, int32_t down);
    void setGlide(int32_t milliseconds);
    void setVolume(float gain);
    void setPan(float position);
    void setVelocitySensitivity(float amount);
    void setVelocityVolumes(float soft, float loud);
    void setAmpEnvelopeAmount(float amount);
    void setLevelKeyScaling(int32_t centreKey, float amount);
    void setFilter(int32_t type, int32_t slope, float cutoff, float resonance, bool on);
    void setFilterVelocity(float amount);
    void setFilterEnvelopeAmount(float amount);
    void setFilterKeyTracking(int32_t centreKey, float amount);
    void setExclusiveGroup(UsfGroup* group);
    void setReleaseTrigger(int32_t value) { v.releaseTrigger = value; }
    void setCycleClass(int32_t value) { v.cycleClass = value; }
    void setIndex(int32_t value) { v.index = value; }

    // Ranges intersected over the node and its ancestors.
    void getKeyRange(int32_t& low, int32_t& high) const;
    void getVelocityRange(int32_t& low, int32_t& high) const;
    // The nearest given value; false when none is.
    bool getKeyFade(int32_t& lowWidth, int32_t& highWidth) const;
    bool getVelocityFade(int32_t& lowWidth, int32_t& highWidth) const;
    bool getControllerFade(int32_t points[4], int32_t& controller) const;
    // The node or a descendant gives a controller fade.
    bool hasControllerFade() const;
    int32_t getPolyphony() const;
    // Summed over the node and its ancestors.
    int32_t getTune() const;
    int32_t getTranspose() const;
    float getKeyTracking() const;
    bool getBendRange(int32_t& up, int32_t& down) const;
    int32_t getGlide() const;
    // Multiplied over the node and its ancestors, at least 0.
    float getVolume() const;
    // The node's own.
    float getPan() const { return v.pan; }
    float getVelocitySensitivity() const;
    void getVelocityVolumes(float& soft, float& loud) const;
    float getAmpEnvelopeAmount() const;
    bool getLevelKeyScaling(int32_t& centreKey, float& amount) const;
    // Without a given filter: type 0, slope 0, 20000 Hz, resonance 0, false.
    bool getFilter(int32_t& type, int32_t& slope, float& cutoff, float& resonance) const;
    float getFilterVelocity() const;
    float getFilterEnvelopeAmount() const;
    bool getFilterKeyTracking(int32_t& centreKey, float& amount) const;
    UsfGroup* getExclusiveGroup() const;
    // The nearest value that is not negative.
    int32_t getReleaseTrigger() const;
    bool hasReleaseTrigger() const;
    int32_t getCycleClass() const;
    // The importer's own number for the node; UsfNode::getIndex counts siblings.
    int32_t getIndex() const { return v.index; }
    uint32_t getFlags() const { return v.flags; }
    bool isSet(int32_t code) const;

    // Created empty on the first call.
    UsfVoice* makeVoice();
    UsfVoice* getVoice() const { return voice; }
    UsfEnv* addEnvelope(int32_t scheme, int32_t kind);
    // The node's first envelope of the kind, else the nearest ancestor's.
    UsfEnv* findEnvelope(int32_t kind) const;
    UsfLfo* addLfo();
    UsfLfo* getLfo(int32_t i) const;
    int32_t getLfoCount() const;
    UsfMod* addMod(int32_t source, int32_t destination);
    // Own modulations first, then the parent's, and so on.
    int32_t getModCount() const;
    UsfMod* getMod(int32_t i) const;
    UsfGroup* addGroup();
    int32_t getGroupCount() const;
    UsfGroup* getGroup(int32_t i) const;
    UsfDim* addDim();
    UsfDim* addDimension(int32_t type, int32_t low, int32_t high);
    UsfDim* addKeySwitch(int32_t lowKey, int32_t highKey);
    UsfDim* addNoteTrigger(int32_t value);
    void appendDim(UsfDim* dim);
    // Own dimensions first, then the parent's, and so on.
    int32_t getDimCount() const;
    UsfDim* getDim(int32_t i) const;
    // The node or a descendant has a dimension of its own.
    bool hasDims() const;
    UsfProg* newChild(const char* name);

    // A deep copy of the other node's settings, lists and voice (its samples
    // counted once more); the tree links and the own groups stay.
    void copyFrom(const UsfProg& other);
    // Folds an ancestor's settings into this node before it leaves it.
    void mergeFrom(const UsfProg& ancestor);
    // The display name of a dimension: "Modwheel[0:63]", "Keyswitch C1-D1"...
    // At most size - 1 characters and a terminating zero.
    static void describeDimension(char* buffer, int32_t size, int32_t type, int32_t low, int32_t high);
    // Crossfades over the overlaps of the children's ranges.
    void computeKeyFades(int32_t maxFadeIn, int32_t maxFadeOut);
    void computeVelocityFades(int32_t maxFadeIn, int32_t maxFadeOut);
    void updateKeyRangeFromLeaves();
    int32_t getLeafCount() const;

    // The content browser's preparation, in this order.
    void splitStereoPairs();
    void removeEmptyLeaves();
    void flatten();
    void splitByDimensions();

    void groupByKeyRange(bool sorted);
    void groupByVelocityRange(bool sorted);
    void groupByDimensions();
    void groupBySimilarity(int32_t options, double tolerance);

    UsfProg* getParentProg() const { return static_cast<UsfProg*>(getParent()); }

private:
    // The node itself or its nearest ancestor with the flag, else null.
    const UsfProg* findFlagged(uint32_t flag) const;
    void regroup(int32_t mode, bool sorted, int32_t options, double tolerance);
    // mergeFrom with the ancestor's effective ranges already known.
    void mergeRanges(const UsfProg& ancestor, const int32_t ranges[4]);
    static void computeFades(UsfProg& node, bool velocity, int32_t maxFadeIn, int32_t maxFadeOut);

    // The plain settings, copied as one by copyFrom.
    struct Values
    {
        uint8_t keyLow = 0;
        uint8_t keyHigh = 127;
        uint8_t velLow = 0;
        uint8_t velHigh = 127;
        uint8_t keyFadeLow = 0;
        uint8_t keyFadeHigh = 0;
        uint8_t velFadeLow = 0;
        uint8_t velFadeHigh = 0;
        uint8_t ctlFade[4] = {};
        int32_t ctlFadeSource = -1;
        int32_t polyphony = 0;
        int32_t tune = 0;
        int32_t transpose = 0;
        float keyTracking = 1.0f;
        int32_t bendUp = 0;
        int32_t bendDown = 0;
        int32_t glide = 0;
        float volume = 1.0f;
        float pan = 0.0f;
        float velocitySensitivity = -1.0f;
        float ampEnvAmount = -1.0f;
        int32_t levelKeyCenter = 60;
        float levelKeyScale = 0.0f;
        // The filter block, folded whole by mergeFrom.
        struct Filter
        {
            int32_t on = 0;
            int32_t type = 0;
            int32_t slope = 0;
            float cutoff = 0.0f;
            float resonance = 0.0f;
            float velocity = 0.0f;
            float envAmount = 0.0f;
            int32_t keyCenter = 60;
            float keyTracking = 0.0f;
        } filter;
        UsfGroup* exclusiveGroup = nullptr;
        int32_t releaseTrigger = 0;
        int32_t cycleClass = -1;
        int32_t index = 0;
        uint32_t flags = 0;
    } v;
    UsfVoice* voice = nullptr;
    UsfBlocList<UsfEnv> envelopes;
    UsfBlocList<UsfLfo> lfos;
    UsfBlocList<UsfMod> mods;
    UsfBlocList<UsfGroup> groups;
    UsfBlocList<UsfDim> dims;
};
