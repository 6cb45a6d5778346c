#pragma once
#include "sampler/files/vstplugobject.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

class FPath;
class FProgressHook;
class SampleAudioFileNewDs;
class IVstSamplerHost;
class IProgressHook;
class VstPath;
class VstSample;
class VstSamplerPatch;

namespace FTypes {
class String;
}

// The single owner of the zones, of their shared sample paths and of their
// audio streams, and the settings every zone shares (rate, block size,
// preload time). Main thread, except the two take... flags, which read atomics
// the streaming threads set.
class VstSamplesPool : public VstPlugObject
{
public:
    // The folder search goes this many levels below its folder.
    static constexpr int32_t kMaxSearchDepth = 11;
    static constexpr int32_t kDefaultVoiceBufferSize = 160;

    explicit VstSamplesPool(IVstSamplerHost* sampler = nullptr);
    ~VstSamplesPool() override;
    VstSamplesPool(const VstSamplesPool&) = delete;
    VstSamplesPool& operator=(const VstSamplesPool&) = delete;

    virtual void resume() = 0;
    // A streamed file for the zone; null when the file cannot be opened.
    virtual SampleAudioFileNewDs* openStream(const FPath& path, VstSample* zone) = 0;
    // Releases the stream's locked pages, closes it and clears the reference.
    virtual void closeStream(SampleAudioFileNewDs*& stream) = 0;
    virtual int32_t getCacheSizeMb() { return 0; }
    virtual int32_t getTotalMemoryMb() { return 0; }
    virtual void setMemorySizesMb(int32_t /*total*/, int32_t /*cache*/) { }
    virtual void setSampleRate(double rate) = 0;
    virtual bool takeDiskActivity() = 0;
    virtual bool takeOverload() = 0;
    virtual double setPreloadTime(double seconds, bool force) = 0;
    virtual void setProcessing(bool on) = 0;
    virtual void setVoiceCount(int32_t count) = 0;
    virtual void waitForStreaming(int32_t milliseconds) = 0;
    // Whether the start of every zone's sample (its preload) is in memory,
    // so a note can start at once. Main thread.
    virtual bool isPreloadCached() { return true; }
    virtual void suspend() = 0;
    virtual void start() = 0;
    virtual bool appendStatusText(FTypes::String& text) = 0;

    VstSample* newSample(VstSamplerPatch* patch);
    void deleteSample(VstSample* zone);
    // The shared path of path's text with one reference more; a null path
    // makes an empty one only with create.
    VstPath* acquirePath(const VstPath* path, bool create);
    void releasePath(VstPath* path);
    // The pool goes next: zones destroyed from now on leave their paths to
    // it, which frees every path whatever references remain.
    void beginClose() { closing = true; }
    bool isClosing() const { return closing; }
    void setScope(VstSamplerPatch* patch) { scopePatch = patch; }
    VstSamplerPatch* getScope() const { return scopePatch; }
    void setRootPatch(VstSamplerPatch* patch) { rootPatch = patch; }
    VstSamplerPatch* getRootPatch() const { return rootPatch; }
    void setBlockSize(int32_t frames);
    int32_t getBlockSize() const { return blockSize; }
    double getSampleRate() const { return sampleRate; }
    double getPreloadTime() const { return preloadTime; }
    int32_t getOutputChannelCount() const;
    IVstSamplerHost* getSampler() const { return sampler; }
    void setSampler(IVstSamplerHost* host) { sampler = host; }
    int32_t getZoneCount() const { return zoneCount; }
    int32_t getPathCount() const { return pathCount; }
    // Kept for the instrument's globals chunk, which stores and restores it.
    int32_t getVoiceBufferSize() const { return voiceBufferSize; }
    void setVoiceBufferSize(int32_t frames) { voiceBufferSize = frames; }
    bool getMissingSamplesFlag() const { return missingSamples != 0; }
    void setMissingSamplesFlag(bool on) { missingSamples = on ? 1 : 0; }

    bool programMissesSamples(VstSamplerPatch* program);
    int32_t countMissingSamples(VstSamplerPatch* program);
    int32_t countMissingSamplesAll(bool checkFiles);
    bool anySampleMissing(bool checkFiles);

    // Rewrites a file name for a search; name holds VstPath::kMaxText bytes.
    static void swapExtension(char* name, int32_t mode);
    // Looks each missing sample up by its file name in the browser's file
    // database, through the search the browser installs; without one it
    // finds nothing.
    bool searchInDatabase(int32_t mode, bool all, IProgressHook* progress);
    // One search serves one whole load, so the user's choices hold from
    // sample to sample. locate answers the found file's path text, or an
    // empty text.
    class MovedSampleSearch
    {
    public:
        virtual ~MovedSampleSearch() = default;
        virtual std::string locate(const char* fileName, const char* formerLocation) = 0;
    };
    using MovedSampleSearchFactory = MovedSampleSearch* (*)();
    static void setMovedSampleSearch(MovedSampleSearchFactory factory);
    bool searchInFolder(const VstPath& folder, int32_t mode, bool all, IProgressHook* progress);
    bool searchInFolderTree(const VstPath& folder, const volatile uint8_t* cancel, int32_t mode, bool all,
        IProgressHook* progress);
    bool searchFrom(const VstPath& folder, const volatile uint8_t* cancel, int32_t mode, bool all,
        IProgressHook* progress);
    bool relocateSamples(const VstPath* oldPath, const VstPath* newPath, const VstPath* alternative,
        const volatile uint8_t* cancel, int32_t mode, bool all, IProgressHook* progress);

    CM_DECLARE_IDENTITY(VstSamplesPool, VstPlugObject)

protected:
    // The top of the pool's tree walks: the scope patch when set, else the root.
    VstSamplerPatch* walkTop() const { return scopePatch ? scopePatch : rootPatch; }
    bool isSearched(const VstSample& zone, bool all) const;

    double sampleRate = 44100.0;
    double preloadTime = 0.7;
    // Found by their text without a copy of it: a bank's load asks for each
    // zone's path twice and its close once.
    struct PathTextHash
    {
        using is_transparent = void;
        size_t operator()(std::string_view text) const noexcept { return std::hash<std::string_view> {}(text); }
    };
    std::unordered_map<std::string, VstPath*, PathTextHash, std::equal_to<>> paths;
    VstSamplerPatch* rootPatch = nullptr;
    VstSamplerPatch* scopePatch = nullptr;
    int32_t zoneCount = 0;
    int32_t pathCount = 0;
    int32_t blockSize = 1024;
    int32_t voiceBufferSize = kDefaultVoiceBufferSize;
    uint8_t missingSamples = 0;
    bool closing = false;
    IVstSamplerHost* sampler = nullptr;
    int32_t searchDepth = 0;
    // Device and inode of every folder the running tree search went into:
    // links may lead back to a folder already searched.
    std::set<std::pair<uint64_t, uint64_t>> searchedFolders;
};

// The class made on this one, for the callers of this header.
#include "sampler/model/vstsamplespoolmock.h"
