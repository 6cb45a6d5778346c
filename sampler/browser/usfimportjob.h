#pragma once
#include "framework/files/fnpath.h"

#include <cstddef>
#include <cstdint>
#include <string>

class CmContainer;
class IProgressHook;
class UsfImport;
class UsfProg;
class UsfProgramFolderNode;
class UsfProgramNode;
class UsfSampleNode;
class UsfStream;
class UsfVoice;
class VstSample;
class VstSampler;
class VstSamplerPatch;

// One import of other samplers' programs and samples into the sampler: picks
// the program slots, builds the patches, converts every model zone into a
// sampler zone and writes the samples held inside the source as WAVE files
// into the chosen folder (once per model sample: the bank remembers the file).
// Lives for one user action; user-interface thread.
class UsfImportJob
{
public:
    enum : int32_t {
        kModeReplace = 0,
        kModeMerge = 1,
        kModeInsert = 2,
        kModeUseEmpty = 3,
    };
    static constexpr int32_t kGroupSlots = 129;
    // A zone's name keeps at most this many characters; its sample file is
    // named after it.
    static constexpr int32_t kZoneNameChars = 63;
    // Counters that keep a sample file apart from one of the same name
    // ("name1" to "name99999"), and its temporary from another's.
    static constexpr int32_t kNameCounters = 100000;
    static constexpr int32_t kTemporaryCounters = 1000;
    // The longest name of a file an import writes into its sample folder:
    // "." name 99999 ".wav.part" 999, the temporary of the longest sample.
    static constexpr size_t kLongestSampleFileName = 1 + kZoneNameChars + 5 + 4 + 5 + 3;

    UsfImportJob(UsfImport* importer, VstSampler* sampler, int32_t fileTypeCode);
    UsfImportJob(const UsfImportJob&) = delete;
    UsfImportJob& operator=(const UsfImportJob&) = delete;
    ~UsfImportJob();

    // The slot of the program holding the patch becomes the target.
    void setTargetFromPatch(VstSamplerPatch* patch);
    // The target folder (starting at the remembered one, which follows the
    // choice) and the options; false when either is cancelled.
    bool chooseTargetAndOptions(FNPath& rememberedFolder, bool forSampleList);
    bool begin(bool multiStep);
    // Runs once; answers ok.
    bool finish(bool ok);

    bool importSamples(CmContainer& nodes, const char* programName);
    bool importPrograms(CmContainer& nodes, bool useFolderNames);
    bool importProgram(VstSamplerPatch* target, UsfProgramNode* node, bool merge, IProgressHook* hook,
        bool useFolderNames);
    bool importProgramFolder(VstSamplerPatch* patch, UsfProgramFolderNode* node, IProgressHook* hook);
    bool convertSample(VstSamplerPatch* patch, UsfSampleNode* node, IProgressHook* hook);
    // The conversion of one sample (channel) of a model zone into a new zone
    // of the patch; the zone is named name. False when a precondition fails
    // (nothing made) or the sample file could not be written (the zone stays,
    // without audio).
    bool convertZone(VstSamplerPatch* patch, UsfProg* zone, int32_t channel, const char* name, IProgressHook* hook);
    // Converts every zone below the model node into the patch, groups into
    // child folders; answers the zones made.
    int32_t convertTree(VstSamplerPatch* patch, UsfProg* node, IProgressHook* hook);
    bool playPreview(UsfVoice* voice, float start, float volume, int32_t flag);

    // Frames first..last of the voice's streams into buffer (interleaved
    // 16-bit values, or floats for samples above 16 bits), an alternating
    // loop written forward then backward. Answers the frames read.
    static int32_t readFrames(UsfVoice* voice, int32_t channel, UsfStream* stream0, UsfStream* stream1, void* buffer,
        int32_t first, int32_t last);

    // Trimmed, trailing dots dropped, characters a file name cannot hold
    // replaced; never empty, never "." or "..", never starting with ".".
    static std::string cleanName(const char* text);
    // cleanName with every '.' replaced by '_' (program and folder names).
    static std::string cleanFolderName(const char* text);
    // The program slot (or new folder) the next program goes into; index
    // moves on as the mode says. Null when there is none.
    static VstSamplerPatch* pickProgramSlot(VstSampler* sampler, int32_t& index, int32_t mode, bool createFolders);

    // Free bytes of the volume holding a folder; false when unknown.
    using SpaceQuery = bool (*)(const std::string& folder, uint64_t& freeBytes);
    static void setSpaceQuery(SpaceQuery query);
    // The installed query's answer.
    static bool querySpace(const std::string& folder, uint64_t& freeBytes);
    // The options dialog; the default keeps the options as they are and
    // answers true.
    using OptionsDialog = bool (*)(UsfImportJob& job, bool forSampleList);
    static void setOptionsDialog(OptionsDialog dialog);
    // The folder chooser; the default asks the dialogs layer.
    using FolderChooser = bool (*)(const char* title, FNPath& folder);
    static void setFolderChooser(FolderChooser chooser);
    // The progress shown during a run (owned by the job); the default shows
    // nothing.
    using ProgressFactory = IProgressHook* (*)(bool multiStep);
    static void setProgressFactory(ProgressFactory factory);

    VstSampler* sampler = nullptr;
    UsfImport* importer = nullptr;
    int32_t fileTypeCode = 0;
    IProgressHook* multiStepHook = nullptr;
    IProgressHook* hook = nullptr;
    int32_t targetProgram = -1;
    int32_t importMode = kModeReplace;
    bool createFolders = false;
    bool createDirectories = false;
    bool shareSamples = false;
    bool createFXP = false;
    FNPath targetFolder{FPath::kFolder};
    FNPath sampleFolder{FPath::kFolder};
    VstSamplerPatch* lastPatch = nullptr;
    int32_t nextProgram = 0;
    int32_t groupSlots[kGroupSlots] = {};
    int32_t groupCounter = 0;
    bool diskFullShown = false;
    // Samples written at 44,100 Hz because their library gave them no rate.
    int32_t ratelessWaves = 0;
    bool programsExhausted = false;
    bool canceled = false;
    bool finished = false;

private:
    bool hasExternalSamples() const { return fileTypeCode == 15 || fileTypeCode == 17; }
    void freeGroupSlots();
    bool isCanceled() const;
    // Writes or locates the file of the zone's sample; the zone's audio path
    // is set on success.
    bool exportSample(VstSample* zone, UsfProg* model, int32_t channel, bool stereo, int32_t start, int32_t& end,
        int32_t loopStart, int32_t loopEnd, const char* zoneName, const char* nodeName);
    bool convertZoneAudio(
        VstSample* zone, UsfProg* model, int32_t channel, bool stereo, const char* zoneName, const char* name);
    bool writeWaveFile(const std::string& path, UsfVoice* voice, int32_t channel, bool stereo, int32_t end,
        int32_t rootKey, int32_t loopStart, int32_t loopEnd);
    bool importNodeList(VstSamplerPatch* patch, CmContainer& nodes, IProgressHook* step);
    static bool makeFolder(const FNPath& folder);
};
