#pragma once
#include "framework/base/cmobject.h"
#include "framework/base/fstring.h"
#include "platform/vst2/vst2.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class FStream;
class UWindow;
class VstPlugEditorWind;
class VstPlugHost;

namespace platform::bundle {
class Bundle;
}

// One loaded plug-in: its module, its effect and typed calls for the
// dispatcher opcodes the player uses. Every call answers 0 or does nothing
// without an effect. Opened suspended; the audio side resumes it.
class VstPlug : public CmObject
{
    CM_DECLARE_IDENTITY(VstPlug, CmObject)
public:
    VstPlug();
    VstPlug(const VstPlug&) = delete;
    VstPlug& operator=(const VstPlug&) = delete;
    // Leaves the idle handlers and unloads the module.
    ~VstPlug() override;

    intptr_t dispatch(int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr, float opt = 0.0f);
    int32_t getNumInputs() const { return effect ? effect->numInputs : 0; }
    int32_t getNumOutputs() const { return effect ? effect->numOutputs : 0; }
    bool canReplacing() const { return effect && (effect->flags & effFlagsCanReplacing); }
    void processReplacing(float** inputs, float** outputs, int32_t frames);
    void process(float** inputs, float** outputs, int32_t frames);
    void resume();
    void suspend();
    bool isSuspended() const { return suspended; }
    bool canDo(const char* text);
    void setSampleRate(float rate);
    void setBlockSize(int32_t frames);
    bool setProgram(int32_t index);
    // The trimmed name and its length; -1 when the plug-in refuses.
    int32_t getProgramName(FString& text);
    void getOutputName(int32_t output, FString& text);
    bool isOutputStereo(int32_t output);
    int32_t getOutputChannelCount(int32_t output);
    // A channel position past the arrangement's list gives its last label;
    // an unknown arrangement leaves the text as it was.
    void getOutputChannelLabel(int32_t output, int32_t channel, FString& text);

    // Program and bank files: one record at the stream's position. The
    // readers check every count against what is left and hand the plug-in
    // only what fits its parameters.
    bool writeProgram(FStream& stream);
    bool writeBank(FStream& stream);
    bool readProgram(FStream& stream);
    bool readBank(FStream& stream);

    // The File menu's commands: a file dialog, then the record written
    // (through a temporary file and a rename) or read. 1 done, 0 cancelled
    // (or a bank save of a plug-in without programs), -1 when the file
    // cannot be opened; a record that is not taken ends quietly.
    int32_t saveProgram();
    int32_t loadProgram();
    int32_t saveBank();
    int32_t loadBank();
    // The same without the dialog; a path the plug-in cannot be told whole
    // (pathFault) is -1 with errno ENAMETOOLONG, nothing read or written.
    int32_t saveProgramTo(const std::string& path);
    int32_t saveBankTo(const std::string& path);
    int32_t loadProgramFrom(const std::string& path);
    int32_t loadBankFrom(const std::string& path);
    // Sends the wheel request; false when the plug-in throws.
    bool sendWheel(int32_t distance);
    // The plug-in is told the file it reads or writes by its whole path, in
    // kVstChunkFilePathSize bytes: empty when the path fits, else why not.
    static std::string pathFault(const std::string& path);

    VstPlugEditorWind* getEditorWindow() const { return editorWindow; }
    // The display's id of the editor window handed to effEditOpen; 0 when closed.
    uint64_t getNativeWindow() const { return nativeWindow; }

    // "Idle": effIdle when the plug-in asked for idle time.
    int32_t receiveMessage(FMessage* message) override;

    AEffect* getEffect() const { return effect; }
    const FString& getName() const { return name; }
    int32_t getFoundIndex() const { return foundIndex; }
    int32_t getLoadedIndex() const { return loadedIndex; }
    bool getNeedsIdle() const { return needsIdle; }
    void setNeedsIdle(bool on) { needsIdle = on; }

private:
    friend class VstPlugHost;
    friend class VstPlugEditorWind;

    bool accepts(bool bank, int32_t version, int32_t id, int32_t fxVersion, int32_t count);

    std::unique_ptr<platform::bundle::Bundle> module;
    AEffect* effect = nullptr;
    int32_t foundIndex = -1;
    int32_t loadedIndex = -1;
    FString name;
    bool needsIdle = false;
    bool suspended = true;
    VstPlugEditorWind* editorWindow = nullptr;
    uint64_t nativeWindow = 0;
};

// The host of the player's plug-ins: finds "plugin.vst" in the player's own
// Contents folder and nowhere else, loads and opens it, keeps the time info
// every plug-in reads and answers the host callback. One instance.
class VstPlugHost
{
public:
    static constexpr int32_t kMaxPlugins = 1024;
    static constexpr const char* kExpectedName = "plugin.vst";
    // The 12-character product text answered to the plug-ins.
    static constexpr const char* kProductText = "Quendrix 1.0";
    static constexpr const char* kVendorText = "Korvelund";

    VstPlugHost();
    VstPlugHost(const VstPlugHost&) = delete;
    VstPlugHost& operator=(const VstPlugHost&) = delete;
    ~VstPlugHost();

    static VstPlugHost* getInstance();

    void findPlugin();
    void getExpectedPluginName(FString& text) const { text = kExpectedName; }
    int32_t getFoundCount() const { return int32_t(found.size()); }
    bool getFileName(int32_t index, FString& text) const;
    // The new plug-in, opened (effOpen, 44100, 1024) and suspended; null on any failure.
    VstPlug* loadPlugin(int32_t foundIndex);
    // The same from an entry function the caller has already (tests, built-ins).
    VstPlug* loadPluginEntry(const char* name, VstPluginMainProc entry, int32_t foundIndex = -1);
    bool closePlugin(VstPlug* plug);
    // Opens the plug-in's editor in a window of its own (or brings it to the
    // front); false when the plug-in gives no editor rectangle.
    bool openEditor(VstPlug* plug);
    void closeEditor(VstPlug* plug);
    UWindow* getEditorWindow(VstPlug* plug) const;
    int32_t getLoadedCount() const { return int32_t(loaded.size()); }
    VstPlug* getLoaded(int32_t index) const;

    // The rate is taken from 16000 up, the tempo from 10 up. Any thread; the
    // values apply at the next updateTimeInfo, since the plug-in reads the
    // time info on the audio thread.
    void setTimeInfo(double sampleRate, double tempo, int32_t numerator, int32_t denominator);
    // Audio thread, once a block. Nanoseconds or quarter position -1: not known.
    void updateTimeInfo(double samplePosition, double nanoseconds, double quarterPosition, bool playing);
    const VstTimeInfo& getTimeInfo() const { return timeInfo; }

    void setCurrentFile(const char* path) { currentFile = path ? path : ""; }
    const std::string& getCurrentFile() const { return currentFile; }
    // In ReWire device mode the host also claims "KorvelundRewireSlaveMode".
    void setRewireMode(bool on) { rewireMode = on; }
    // Answered to audioMasterGetCurrentProcessLevel: a render runs offline.
    void setProcessLevel(int32_t level) { processLevel = level; }
    bool getNeedIdle() const { return needIdle; }

    static intptr_t masterCallback(AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr,
                                   float opt);

    // Any thread (a signal's watcher): the program is to end. A plug-in
    // whose own loop (its menu, a dialog) idles the host meanwhile has its
    // editor closed from there, which ends the loop and lets the quit run.
    static void requestTermination() { terminationRequested.store(true); }
    static bool isTerminationRequested() { return terminationRequested.load(); }

private:
    intptr_t answer(AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt);
    VstPlug* findLoaded(const AEffect* effect) const;

    std::vector<std::string> found;
    std::string pluginFolder;
    std::vector<VstPlug*> loaded;
    bool needIdle = false;
    bool rewireMode = false;
    int32_t processLevel = kVstProcessLevelUnknown;
    static inline std::atomic<bool> terminationRequested { false };
    std::string currentFile;
    VstTimeInfo timeInfo;
    struct PendingTime
    {
        std::atomic<double> sampleRate { 0 };
        std::atomic<double> tempo { 0 };
        std::atomic<int32_t> numerator { 4 };
        std::atomic<int32_t> denominator { 4 };
        std::atomic<bool> changed { false };
    } pendingTime;
};

class FFileType;
// The file types of program ("fxp") and bank ("fxb") files.
const FFileType& vstProgramFileType();
const FFileType& vstBankFileType();
