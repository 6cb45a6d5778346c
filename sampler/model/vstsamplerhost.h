#pragma once
#include <cstdint>

class VoiceGroupPool;
class VstPath;
class VstSamplerClipboard;
struct VstZoneRanges;
class VstSample;
class VstSamplerPatch;

// What the zone and patch model asks of the sampler that owns it. The
// instrument implements it; a model without an instrument (tests, detached
// trees) uses these answers. Main thread.
class IVstSamplerHost
{
public:
    // Editor notices the model sends.
    enum : int32_t {
        kNoticeBeforeAudioChange = 1,
        kNoticeSelectionChanged = 1004,
        kNoticeRefreshSampleFiles = 2,
        kNoticeZoneRemoved = 3,
    };

    virtual ~IVstSamplerHost() = default;

    // Mono + 2 x stereo + 6 x 5.1 outputs.
    virtual int32_t getOutputChannelCount() { return 18; }
    virtual VstSamplerPatch* getRootPatch() { return nullptr; }
    // The shared pool the voice groups draw their entries from.
    virtual VoiceGroupPool* getVoiceNodePool() { return nullptr; }
    // The rate new effect slots start at: the one the effects run at.
    virtual float getEffectiveSampleRate() { return 44100.0f; }
    virtual int32_t getBlockSize() { return 1024; }

    // The follow-up after a patch was edited or loaded: re-binds the play
    // slots that play its program; with recheck, re-checks its samples.
    virtual void patchChanged(VstSamplerPatch* /*patch*/, bool /*recheck*/) { }
    // Clears the key maps of every play slot that plays the program.
    virtual void dropProgramKeyMaps(VstSamplerPatch* /*program*/) { }
    virtual VstSample* getCurrentSample() { return nullptr; }
    virtual void setCurrentSample(VstSample* /*zone*/) { }
    // Raised by VstSamplerPatch::copyFrom while its chunk is read back.
    virtual bool isCopying() { return false; }
    virtual void setCopying(bool /*on*/) { }
    // Tells the quick-control set of a program that a name changed.
    virtual void patchNameChanged(VstSamplerPatch* /*program*/) { }
    virtual void notifyEditor(int32_t /*notice*/, VstSample* /*zone*/) { }
    // Whether a preset file's plug-in id belongs to the sampler.
    virtual bool isAcceptedPluginId(int32_t /*id*/) { return false; }

    // Editing, clipboard and import. The instrument answers them; a model
    // without one copies no undo snapshot and imports audio files only.
    virtual VstSamplerClipboard* getClipboard() { return nullptr; }
    // The program the editor shows; none without an editor.
    virtual VstSamplerPatch* getCurrentProgram() { return nullptr; }
    // The key the editor's keyboard has selected, or -1.
    virtual int32_t getSelectedKey() { return -1; }
    // Raised while a program snapshot is taken, as while a program loads.
    virtual void setEditFlags(bool /*on*/) { }
    // The program in slot (0 to 127) was replaced: the table takes it and
    // the play slots playing it re-bind.
    virtual void programReplaced(int32_t /*slot*/, VstSamplerPatch* /*program*/) { }
    // Every play slot re-binds to its program.
    virtual void rebindAllChannels() { }
    // Brings the current zone in line with the current program.
    virtual void syncCurrentSample() { }
    // The sample-file list changed (after imports).
    virtual void fileListChanged() { }
    // Importers of other file kinds; each answers the zones or programs made (0 on failure).
    // Without merge the slice and library imports may replace the patch's zones.
    virtual int32_t importSliceFile(
        VstSamplerPatch* /*patch*/, const VstPath& /*path*/, VstZoneRanges& /*ranges*/, bool /*merge*/)
    {
        return 0;
    }
    virtual int32_t importGrooveFile(
        VstSamplerPatch* /*patch*/, const VstPath& /*path*/, VstZoneRanges& /*ranges*/, bool /*merge*/)
    {
        return 0;
    }
    virtual bool importProgramFile(VstSamplerPatch* /*patch*/, const VstPath& /*path*/, bool /*merge*/)
    {
        return false;
    }
    virtual bool importBankFile(const VstPath& /*path*/) { return false; }
    virtual bool importLibraryFile(VstSamplerPatch* /*patch*/, const VstPath& /*path*/, bool /*merge*/)
    {
        return false;
    }
};
