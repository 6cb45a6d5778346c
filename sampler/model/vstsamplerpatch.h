#pragma once
#include "sampler/files/chunkversions.h"
#include "sampler/files/vstplugobject.h"
#include "sampler/model/vstpatchsampleiterator.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

class Alternate;
class IVstSamplerHost;
class PitchPattern;
class VoiceGroup;
class VsEffectSlots;
class VsUserParamSet;
class VstFileStream;
class IProgressHook;
class VstPath;
class VstPathMap;
class VstSample;
class VstSamplesPool;
struct VstZoneRanges;

// A count in the words of a refusal: "1 zone", "3 zones".
std::string patchCountText(int64_t count, const char* one, const char* many);
// A patch's read fault after its subject: " counts ...", ", folder 2 counts
// ...", ", zone 3 counts ...".
std::string patchFaultJoint(const std::string& fault);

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
    static constexpr int32_t kHeaderSize = 2048;
    // Deeper trees are refused when read and written (each level is a nested chunk).
    static constexpr int32_t kMaxDepth = 64;
    enum : uint32_t { kFolderHidden = 1, kFolderFlag1 = 2, kFolderFlag2 = 4 };

    VstSamplerPatch(IVstSamplerHost* sampler, VstSamplesPool* pool, VstSamplerPatch* parent, const char* name);
    ~VstSamplerPatch() override;
    VstSamplerPatch(const VstSamplerPatch&) = delete;
    VstSamplerPatch& operator=(const VstSamplerPatch&) = delete;

    // Zones.
    virtual void addSample(VstSample* zone);
    virtual void removeSample(VstSample* zone, bool release);
    virtual void removeAllSamples(bool notify);
    virtual void deleteSelectedSamples(bool notifyEach, bool update);
    virtual void clearPatch(bool selectionOnly);
    virtual bool selectAllSamples();
    virtual void selectSamplesInRange(int32_t keyLow, int32_t keyHigh, int32_t velocityLow, int32_t velocityHigh,
        bool select);
    virtual void setSelectionToRange(int32_t keyLow, int32_t keyHigh, int32_t velocityLow, int32_t velocityHigh,
        bool select);
    virtual bool deselectAllSamples();
    virtual int32_t getSampleCount() const { return zoneCount; }
    virtual int32_t getTotalSampleCount() const;
    virtual int64_t getAudioSize(bool recursive) const;
    virtual int32_t indexOfSample(const VstSample* zone) const;
    virtual VstSample* getSample(int32_t index) const;
    virtual VstSample* getSampleAt(int32_t flatIndex) const;
    virtual VstSample* getFirstSample(bool recursive) const;
    virtual VstSample* getFirstSelectedSample(bool recursive) const;
    virtual void moveSample(VstSample* zone, int32_t position);
    virtual void moveSampleToFront(VstSample* zone);
    virtual void moveSampleToBack(VstSample* zone);
    virtual void setKeyCrossFades(bool on, bool update);
    virtual void setVelocityCrossFades(bool on, bool update);
    virtual void toggleKeyCrossFade(VstSample* zone);
    virtual void toggleVelocityCrossFade(VstSample* zone);
    virtual void setZoneRanges(const VstZoneRanges& ranges, bool update);
    virtual void getKeyExtent(int32_t& low, int32_t& high) const;
    virtual void markConditionKeys(uint8_t table[128]) const;
    virtual void markConditionKeysAlt(uint8_t table[128]) const;
    // Up to capacity + 1 zones answering the key into out (when given); the
    // first answering zone when out is null. Never stores past capacity.
    virtual VstSample* findSamplesForKey(int32_t key, int32_t& count, VstSample** out, int32_t capacity,
        bool recursive) const;
    virtual int32_t getProgramValue();
    virtual void setProgramValue(int32_t value);
    virtual void refreshSamples(bool flag, bool loopsAndTuning);
    virtual void resetLoops();
    virtual void resetSelectedLoops();

    // Folder flags.
    virtual void setHidden(bool on, bool recursive) { setFolderFlag(kFolderHidden, on, recursive); }
    virtual bool isHidden() const { return (folderFlags & kFolderHidden) != 0; }
    virtual void setFolderFlag1(bool on, bool recursive) { setFolderFlag(kFolderFlag1, on, recursive); }
    virtual bool isFolderFlag1() const { return (folderFlags & kFolderFlag1) != 0; }
    virtual void setFolderFlag2(bool on, bool recursive) { setFolderFlag(kFolderFlag2, on, recursive); }
    virtual bool isFolderFlag2() const { return (folderFlags & kFolderFlag2) != 0; }

    // Children.
    virtual VstSamplerPatch* newFolder();
    virtual void createFolderPerSample();
    virtual void removeChild(VstSamplerPatch* child);
    virtual void removeAllChildren(bool notify);
    virtual void removeMarkedChildren(bool notify);
    virtual void markAllChildren();
    virtual bool clearMarks();
    virtual int32_t getChildCount() const { return childCount; }
    virtual VstSamplerPatch* getChild(int32_t index) const;
    // The former child, which the caller now owns; none for an unused index.
    virtual VstSamplerPatch* replaceChild(int32_t index, VstSamplerPatch* patch);
    virtual int32_t indexOfChild(const VstSamplerPatch* child) const;
    virtual bool containsChild(const VstSamplerPatch* child, bool deep) const;
    virtual VstSamplerPatch* getChildAfter(const VstSamplerPatch* child) const;
    virtual VstSamplerPatch* findMarkedChild() const;
    virtual void getPathNames(VstPath& path) const;
    virtual VstSamplerPatch* findChildByName(const char* name) const;
    virtual VstSamplerPatch* findPatchByPath(const VstPath& path);
    virtual void resetToDefaults(bool notify);

    // Audio.
    virtual void unloadAllSamples(bool notify, bool markUnloaded);
    // Unloads every zone no voice holds (VstSample::isSounding) and answers
    // how many it left loaded for their voices.
    int32_t unloadSilentSamples();
    // Zones found in the list are kept and taken out of it.
    virtual int32_t unloadSamplesExcept(std::vector<VstSample*>& keep, bool notify, bool markUnloaded);
    virtual void unloadSelectedSamples(bool notify, bool markUnloaded);
    virtual int32_t countUnloadedSamples(bool onRequest, bool skipMuted) const;

    // Selection and muting.
    virtual void removeAll(bool notify);
    virtual void deleteSelection(bool notify);
    virtual void selectAll();
    virtual bool deselectAll();
    virtual void invertSelection();
    virtual int32_t getSelectedCount() const;
    virtual void soloSample(VstSample* zone);
    virtual void setMuted(bool on, bool selectedOnly);
    virtual bool isAnyMuted() const;
    virtual void setRootKeyOfSelected(int32_t key);

    // Key-map tools on the selected zones; with update an undo snapshot
    // comes first and the patch-changed follow-up last.
    virtual void expandKeyRanges(bool update);
    virtual void mapChromatic(int32_t start, int32_t width, bool update);
    virtual void mapOnBlackKeys(int32_t start, bool update);
    virtual void mapOnWhiteKeys(int32_t start, bool update);
    virtual void mapVelocity(const VstZoneRanges& range, bool update);
    // 0 pitch, 1 velocity, 2 pitch then velocity, 3 velocity then pitch.
    virtual void fillGaps(int32_t mode, bool update);
    // 0 low key, 1 middle key, 2 high key.
    virtual void setRootKeys(int32_t mode, bool update);
    virtual void sortByPitch();
    virtual void sortByName();
    // Paste: duplicates of the source's zones and folders join this patch.
    virtual void mergeFrom(const VstSamplerPatch& source, int32_t targetKey, bool takeName);
    // One file by its extension; the zone made from an audio file, else none.
    virtual VstSample* importFile(const VstPath& path, VstZoneRanges& ranges, bool applyFileInfo, int32_t& count,
        bool merge);
    virtual VstSample* importFiles(const VstPath* const* paths, int32_t n, VstZoneRanges& ranges, bool applyFileInfo,
        bool merge);
    // Exchange text; 0 unless it begins with "<?xml". ranges may be null.
    virtual int32_t importXml(const char* text, int32_t length, const VstZoneRanges* ranges, bool merge);
    // Replaces the first find in sample paths (and names); done holds the
    // path objects already changed, skipped the zones left for them.
    virtual void searchAndReplace(const char* find, const char* replace, bool inNames, bool selectedOnly,
        std::vector<const VstPath*>& done, std::vector<VstSample*>& skipped);

    // "Save Folder with Samples": copies the zones' files (not those inside
    // content archives) into folder, each child into a sub-folder named after
    // it, and points the zones at the copies. pathMap remembers copies made,
    // so a file is copied once. False when the progress object cancels.
    virtual bool collectSamples(const VstPath& folder, VstPathMap& pathMap, IProgressHook* progress);
    // Program effect parameters 355 to 411 (insert-effect parameters, send
    // levels, slot switches); without insert effects nothing is set.
    virtual void setEffectParameter(int32_t index, float value);
    virtual float getEffectParameter(int32_t index);
    virtual void getEffectParameterName(int32_t index, char* text, int32_t size, bool withNames);

    // Copies and the patch chunk "BrPa".
    VstSamplerPatch* clone() const override;
    virtual void copyFrom(const VstSamplerPatch& source);
    virtual bool read(VstFileStream& stream);
    virtual bool write(VstFileStream& stream);
    // Why the last read refused its chunk, when the chunk is damaged:
    // "counts 2147483647 zones, more than its record holds", "has version
    // 4104, ...", with the folders it lies in first ("folder 2 counts ...");
    // empty when the last read took its chunk or failed otherwise.
    const std::string& getReadFault() const { return readFault; }

    virtual bool loadSamples(bool force, bool skipMuted);
    virtual bool loadSelectedSamples();
    virtual bool reloadSelectedSamples(bool applyRange, bool applyRoot, bool unused);
    virtual void getName(char* buffer) const;
    virtual bool setMarked(bool on);
    virtual bool isMarked() const { return marked != 0; }
    virtual bool isAudioLoaded() const { return audioLoaded != 0; }
    virtual void setAlwaysPreload(bool on);
    virtual bool isAlwaysPreload() const { return alwaysPreload != 0; }
    virtual void setAlwaysInRam(bool on);
    virtual bool isAlwaysInRam() const { return alwaysInRam != 0; }
    virtual VoiceGroup* getVoiceGroup(int32_t index) const;
    virtual bool hasParent() const { return parent != nullptr; }
    virtual void setParent(VstSamplerPatch* patch) { parent = patch; }
    virtual VstSamplerPatch* getParent() const { return parent; }
    virtual void setTreeRoot(VstSamplerPatch* patch) { treeRoot = patch; }
    virtual VstSamplerPatch* getTreeRoot() const { return treeRoot; }
    virtual IVstSamplerHost* getSampler() const { return sampler; }
    virtual PitchPattern* getPitchPattern(bool create);
    virtual Alternate* getAlternate(bool create);
    virtual void bindQuickControls();

    VstSamplerPatch* getProgramPatch();
    const VstSamplerPatch* getProgramPatch() const { return const_cast<VstSamplerPatch*>(this)->getProgramPatch(); }
    VsEffectSlots* getInsertEffects(bool create, bool keepEmpty);
    VsEffectSlots* getProgramEffects(bool create);
    VsUserParamSet* getQuickControls(bool create);
    VstSamplesPool* getPool() const { return pool; }
    void setName(const char* name);
    const char* name() const { return nameText; }
    // Program and bank files: "CcnK", then "FPCh" or "FBCh" and a plug-in id the sampler accepts.
    static bool isProgramFile(const VstPath& path, IVstSamplerHost* sampler);
    static bool isBankFile(const VstPath& path, IVstSamplerHost* sampler);
    void cleanNames();
    // Reads or writes the category and sub-category of a program file in
    // place (reading asks the category cache first). A function set with
    // setCategoryAccess replaces the file access; null restores it.
    using CategoryAccess = bool (*)(const VstPath& path, int16_t category[2], bool write);
    static bool accessProgramFileCategory(const VstPath& path, int16_t category[2], bool write);
    static void setCategoryAccess(CategoryAccess access);
    // Lets the category cache read program files and the archive export read
    // a program's pair through this model. Called once at start.
    static void installCategoryReaders();

    CM_DECLARE_IDENTITY(VstSamplerPatch, VstPlugObject)

    // Up to kMax pointers in rows of kRow taken as they are written: most
    // patches of a bank hold a few zones and children or none. A row, once
    // taken, stays where it is until the patch goes, so an entry read on
    // another thread is never read from freed room; reads through a const
    // patch take no row.
    template <class T, int32_t kMax, int32_t kRow>
    class Rows
    {
    public:
        static constexpr int32_t kRows = (kMax + kRow - 1) / kRow;

        Rows() = default;
        Rows(const Rows&) = delete;
        Rows& operator=(const Rows&) = delete;
        ~Rows()
        {
            if (rows)
                for (int32_t r = 0; r < kRows; ++r)
                    delete[] rows[r];
            delete[] rows;
        }
        T* operator[](size_t i) const
        {
            T** row = rows ? rows[i / kRow] : nullptr;
            return row ? row[i % kRow] : nullptr;
        }
        T*& operator[](size_t i)
        {
            if (!rows)
                rows = new T**[kRows]();
            T**& row = rows[i / kRow];
            if (!row)
                row = new T*[kRow]();
            return row[i % kRow];
        }
        // Sorts the first count entries, equal ones kept in their order.
        template <class Less>
        void stableSort(int32_t count, Less less)
        {
            std::vector<T*> line(size_t(std::max(count, 0)));
            for (size_t i = 0; i < line.size(); ++i)
                line[i] = (*this)[i];
            std::stable_sort(line.begin(), line.end(), less);
            for (size_t i = 0; i < line.size(); ++i)
                (*this)[i] = line[i];
        }

    private:
        T*** rows = nullptr;
    };
    // The zones in position order.
    using Zones = Rows<VstSample, kMaxZones, 64>;
    // A program's folders; the root's 128 program slots.
    using Children = Rows<VstSamplerPatch, kMaxChildren, 16>;

    // Fields, in stored order.
    double curveRecords[kCurveRecords][4] = {};
    Zones zones;
    VstSamplerPatch* parent = nullptr;
    VstSamplerPatch* treeRoot = nullptr;
    Children children;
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
    // Not stored: what getReadFault answers.
    std::string readFault;

private:
    void setFolderFlag(uint32_t bit, bool on, bool recursive);
    void patchChanged(bool recheck);
    void dropKeyMaps();
    void releaseZone(VstSample* zone);
    bool readChunk(VstFileStream& stream, int32_t depth);
    bool writeChunk(VstFileStream& stream, int32_t depth);
    bool readBody(VstFileStream& stream, int32_t version, int64_t chunkStart, int32_t depth);
};
