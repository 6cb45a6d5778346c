#pragma once
#include <cstdint>

class VstPath;
class VstSample;
class VstSamplerPatch;

// What the instrument and its voice engine tell an open editor. Every call
// comes on the main thread: the voice engine and the instrument post what
// happens on the render or MIDI thread, and VstSampler::serviceEngine hands
// it over.
class IVsEditor
{
public:
    // Codes of notify.
    enum : int32_t {
        kNotifySampleChanged = 1000,  // the current sample
        kNotifyProgramChanged = 1001, // the focus channel's program, or the reported channel's
        kNotifyFocusChanged = 1002,   // the focus channel
        kNotifySelectionChanged = 1004,
        kNotifySuspended = 1005,
    };
    // getHostMode while the host runs the instrument as a ReWire device.
    static constexpr int32_t kHostModeRewireDevice = 3;

    virtual ~IVsEditor() = default;

    virtual void notify(int32_t code) = 0;
    virtual void parameterChanged(int32_t index, float value) = 0;
    virtual void notePlayed(int32_t channel, int32_t key, int32_t velocity, bool on) = 0;
    virtual void showKey(int32_t channel, int32_t key, int32_t velocity, bool on) = 0;
    virtual void showPitchBend(int32_t channel, float value) = 0;
    virtual void showModWheel(int32_t channel, float value) = 0;
    virtual void showPedal(int32_t channel, int32_t pedal, bool down) = 0;
    virtual void releaseAllKeys() = 0;
    virtual void learnController(int32_t channel, int32_t controller, float value) = 0;
    // A quick control's target (an effect parameter id) took a value.
    virtual void quickControlValueChanged(int32_t index, float value)
    {
        (void)index;
        (void)value;
    }
    // A zone or program parameter of a program changed (the parameter's own
    // number, not the plug-in index).
    virtual void userParameterChanged(VstSamplerPatch* program, int32_t parameter, float value)
    {
        (void)program;
        (void)parameter;
        (void)value;
    }

    // With true the editor builds its values and controllers.
    virtual void instrumentOpened(bool firstOpen) = 0;
    // A quick-control target beyond the zone parameters changed.
    virtual void targetChanged(int32_t target, float value) = 0;
    // Answers whether updates were suspended before.
    virtual bool suspendUpdates(bool on) = 0;
    // After a program, bank or saved state was loaded; may offer to search
    // for missing samples. False when the user declined.
    virtual bool fileLoaded(const VstPath& path, bool strict) = 0;
    // A bank asks for other outputs: 0 keep them, 1 apply them (the
    // instrument stops loading), 2 apply them at the next opening.
    virtual int32_t askOutputConfiguration(int32_t mono, int32_t stereo, int32_t surround) = 0;
    // A value the editor keeps in the global settings.
    virtual int32_t getStoredState() = 0;
    virtual void setStoredState(int32_t state) = 0;
    // The pool's voice buffer size changed.
    virtual void setVoiceBufferSize() = 0;
    virtual void refreshStatus() = 0;
    virtual int32_t getHostMode() = 0;
    // A model notice about a zone (IVstSamplerHost::kNotice*): its audio is
    // about to change, it was removed, or the sample files must be shown
    // anew (zone may be null).
    virtual void zoneNotice(int32_t notice, VstSample* zone)
    {
        (void)notice;
        (void)zone;
    }
    // Called now and then during long work on the main thread, so that the
    // editor keeps showing it is alive.
    virtual void busyIdle() {}
};

// Suspends the editor's updates for its scope and restores what was before;
// does nothing without an editor.
class VsEditorUpdateLock
{
public:
    explicit VsEditorUpdateLock(IVsEditor* editor)
        : editor(editor)
        , was(editor && editor->suspendUpdates(true))
    {
    }
    ~VsEditorUpdateLock()
    {
        if (editor)
            editor->suspendUpdates(was);
    }
    VsEditorUpdateLock(const VsEditorUpdateLock&) = delete;
    VsEditorUpdateLock& operator=(const VsEditorUpdateLock&) = delete;

private:
    IVsEditor* editor;
    bool was;
};

// One notice of the voice engine, waiting for the main thread.
struct VsEditorNotice
{
    enum : int16_t {
        kNone = 0,
        kNotePlayed,
        kShowKey,
        kShowPitchBend,
        kShowModWheel,
        kShowPedal,
        kReleaseAllKeys,
        kLearnController,
        kParameterChanged,
    };

    int16_t kind = kNone; // kNone: what an empty queue answers
    int16_t channel = 0;
    int16_t a = 0;        // key, pedal, controller or parameter index
    int16_t b = 0;        // velocity
    bool on = false;
    float value = 0;

    // Calls the editor operation the notice stands for.
    void deliverTo(IVsEditor& editor) const;
};
