#pragma once
#include "platform/aukit/component.h"
#include "platform/aukit/unithost.h"
#include "platform/vst2/vst2.h"
#include "sampler/pluginbase/cplugin.h"
#include "sampler/pluginbase/vsmidievent.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

class VstSampler;

// The instrument behind the published VST 2 interface: the record a host
// holds, its dispatcher mapped onto the instrument's plug-in interface, and
// the host callback the instrument reports to. The instrument is opened
// through its component entry, as a kit host opens it; processing goes
// straight to it. A block's events are collected as typed channel messages
// and handed to the instrument with the block (program changes, which it
// takes at once, aside), and the host is asked for its time once a block.
// The editor is whatever editor object the instrument holds; a GUI layer
// adds what only the editor can answer (vendorSpecific).
// Threads: process calls and effProcessEvents on the host's audio thread;
// parameter calls on any thread, the render's too; every other call on its
// main thread, never while a block renders.
class VstEffectAdapter : public IPlugInHostLink
{
public:
    // Events a block takes; later ones in the same block are dropped.
    static constexpr int32_t kMaxBlockEvents = 4096;
    // What the instrument reads of the host's time.
    static constexpr int32_t kTimeInfoFlags = kVstPpqPosValid | kVstTempoValid;
    // A host that may render ahead of real time (it does not say it renders
    // in real time) plays every note from memory: resuming waits (bounded,
    // for a disk that never answers) until the start of every sample is cached.
    static constexpr int32_t kOfflineCacheWaitMs = 10000;

    VstEffectAdapter(audioMasterCallback host, platform::aukit::ComponentEntry entry);
    ~VstEffectAdapter() override;
    VstEffectAdapter(const VstEffectAdapter&) = delete;
    VstEffectAdapter& operator=(const VstEffectAdapter&) = delete;

    // Opens the instrument and fills the record; false when it cannot.
    bool open();
    AEffect* getEffect() { return &effect; }
    VstSampler* getInstrument() const { return instrument; }
    PluginGUIEditor* getEditor() const { return editor; }
    bool isEditorOpen() const { return editorOpen; }

    // The adapter behind a record this class made; null for any other.
    static VstEffectAdapter* of(AEffect* effect);

    // Opens an adapter and hands its record over (the host's effClose deletes
    // it); null when the instrument cannot be opened.
    static AEffect* start(std::unique_ptr<VstEffectAdapter> adapter);

    // One idle pass of the open editor: its events and timers, then its size
    // to the host. From the host's effEditIdle or a GUI layer's own pump.
    void editorIdle();

    // A host call found the dispatch lock held by an editor pass on a GUI
    // layer's own thread and waits for it: that pass ends its loops (a menu,
    // a dialog) rather than keep the host's thread waiting on the user.
    static bool isHostCallWaiting() { return hostCallsWaiting.load() > 0; }
    // Takes the lock every host call holds. A call that finds it held waits,
    // counted as waiting when `endsLoops` (the pass then ends its loops).
    static std::unique_lock<std::recursive_mutex> lockForHostCall(std::recursive_mutex& lock, bool endsLoops);

    // The host's callback with the record; 0 without a host.
    intptr_t callHost(int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr, float opt = 0);

protected:
    // The player's vendor requests ('kvCA'): the default bank, the keys a
    // program slot plays here, the slots a channel's program changes pick
    // and the outputs it keeps as left between blocks; the other codes
    // answer 0.
    virtual intptr_t vendorSpecific(intptr_t code, void* ptr, float option);
    // After the instrument is open, before the record is handed out.
    virtual void opened() {}
    // The editor's side, for a GUI layer: a lock every host call but
    // effProcessEvents holds (none here), the editor opened and about to
    // close, a host that sent its idle call, and keys a host forwards.
    virtual std::recursive_mutex* dispatchLock() { return nullptr; }
    virtual void editorOpened() {}
    virtual void editorClosing() {}
    // The host closes the editor while the editor's own loop (its menu, a
    // dialog) runs inside an idle pass: the loops are asked to end, and the
    // editor closes once the pass returned, after the second hook.
    virtual void endEditorLoops() {}
    virtual void editorLoopsEnded() {}
    virtual void hostIdled() {}
    virtual bool editorKey(int32_t character, intptr_t virtualKey, float modifiers, bool down);

    // IPlugInHostLink: the instrument's automation and gestures.
    void automate(int32_t index, float value) override;
    void beginEdit(int32_t index) override;
    bool getChunkFile(char* path) override;
    void endEdit(int32_t index) override;

private:
    static intptr_t dispatchEntry(AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr,
                                  float opt);
    static void processEntry(AEffect* effect, float** inputs, float** outputs, int32_t frames);
    static void processReplacingEntry(AEffect* effect, float** inputs, float** outputs, int32_t frames);
    static void setParameterEntry(AEffect* effect, int32_t index, float value);
    static float getParameterEntry(AEffect* effect, int32_t index);
    // Under the instrument's program-switch lock.
    void setParameterHeld(int32_t index, float value);
    float getParameterHeld(int32_t index);
    // Makes the due parameter changes unless the lock is held elsewhere;
    // every block and host call does, on the host's thread. It only tries
    // the lock, and makes kDuePasses passes at most.
    static constexpr int32_t kDuePasses = 2;
    void applyDueParameters();
    void makeDueParameters();
    bool isDue(int32_t index) const;

    intptr_t dispatch(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt);
    void render(float** inputs, float** outputs, int32_t frames, bool accumulate) noexcept;
    int32_t collectEvents(const VstEvents* events) noexcept;
    bool isParameter(int32_t index) const { return index >= 0 && index < effect.numParams; }
    void applyRenderSettings(double rate, int32_t frames);
    void resume();
    // Tells the instrument the pace the host says it renders at.
    void askRenderPace();
    void suspend();
    bool openEditor(void* parent);
    void closeEditor();
    bool editorSize(int32_t& width, int32_t& height) const;
    void tellEditorSize();

    static inline std::atomic<int32_t> hostCallsWaiting { 0 };

    AEffect effect;
    audioMasterCallback master;
    platform::aukit::UnitHost kit;
    VstSampler* instrument = nullptr;
    PluginGUIEditor* editor = nullptr;
    double sampleRate = 44100;
    int32_t blockSize = 1024;
    bool resumed = false;
    bool editorOpen = false;
    // Idle passes of the editor under way on the stack, and a close asked
    // for inside one.
    int32_t editorPasses = 0;
    bool editorClosePending = false;
    // The editor's size the host last heard of.
    int32_t editorWidth = 0;
    int32_t editorHeight = 0;
    // The block's messages, and those of one slice of a block longer than
    // the block size.
    std::unique_ptr<VsMidiEvent[]> blockEvents;
    int32_t blockEventCount = 0;
    std::unique_ptr<VsMidiEvent[]> sliceEvents;
    std::unique_ptr<float*[]> sliceOutputs;
    // Parameter calls never wait for a program switch under way on another
    // thread (the instrument's program-switch lock held there), whichever
    // thread calls: a change is kept as the parameter's latest value with a
    // mark that it is due, and the due ones are made in index order by the
    // next block or call that finds the lock free. A call that saves or
    // replaces the state waits for the lock and makes them first. While due
    // a parameter reads back as set, otherwise as the instrument last answered.
    std::unique_ptr<std::atomic<float>[]> parameterValues;
    std::unique_ptr<std::atomic<float>[]> dueValues;
    std::unique_ptr<std::atomic<uint64_t>[]> dueMarks;
    std::atomic<bool> parametersDue { false };
    // Under the lock: the due changes are being made on this thread.
    bool makingDueParameters = false;
};
