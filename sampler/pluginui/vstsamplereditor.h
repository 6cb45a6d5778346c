#pragma once
#include "framework/core/fcontroller.h"
#include "framework/gui/views/uchildwindow.h"
#include "sampler/engine/ivseditor.h"
#include "sampler/pluginui/briselchildwindow.h"
#include "sampler/pluginui/vstplugineditor.h"

#include <cstdint>

class UValue;
class UView;
class VstSamplerClipboard;

// How the on-screen keyboard plays and edits notes through its editor.
class IKeyboardPlayer
{
public:
    virtual ~IKeyboardPlayer() = default;
    virtual void playNote(int32_t key, int32_t velocity, bool on)
    {
        (void)key;
        (void)velocity;
        (void)on;
    }
    virtual void setRootKey(int32_t key) { (void)key; }
    virtual bool showZoneMenu(const UPoint& where, int32_t key, int32_t flags)
    {
        (void)where;
        (void)key;
        (void)flags;
        return false;
    }
    virtual bool selectZonesAtKey(int32_t key, bool keepSelection, bool add)
    {
        (void)key;
        (void)keepSelection;
        (void)add;
        return false;
    }
    virtual bool wheel(const UPoint& where, float distance)
    {
        (void)where;
        (void)distance;
        return false;
    }
};

class VstSamplerEditor;

// The base of the sampler's editor: the editor object with the faces the
// engine (IVsEditor), skin-built views (IController) and the on-screen
// keyboard (IKeyboardPlayer) talk to. Engine notices arrive on the main
// thread (the engine's service pass hands them over). Main thread.
class VstSamplerEditor : public VSTPluginEditor, public IVsEditor, public IController, public IKeyboardPlayer
{
public:
    // Plug-in formats.
    enum : int32_t { kFormatVst = 0, kFormatDxi = 1, kFormatAudioUnit = 2, kFormatRewire = 3 };
    // The size of the editor until a derived editor gives its own.
    static constexpr int32_t kDefaultWidth = 800;
    static constexpr int32_t kDefaultHeight = 580;

    explicit VstSamplerEditor(VstSampler* instrument);
    ~VstSamplerEditor() override;

    VstSampler* getSampler() const;

    // The value that stands for a plug-in parameter; null here.
    virtual UValue* findParameterValue(int32_t tag)
    {
        (void)tag;
        return nullptr;
    }
    // A parameter proxy applied an edit or a typed text.
    virtual void onParameterChanged(int32_t tag, float value)
    {
        (void)tag;
        (void)value;
    }
    // The clipboard of the instrument's programs and zones, made on first use.
    VstSamplerClipboard* getClipboard();
    // The format of the entry that opened the instrument; a host that runs
    // it as a ReWire device (its can-do "KorvelundRewireSlaveMode") makes it
    // kFormatRewire whatever the entry.
    void setPluginFormat(int32_t format);
    int32_t getPluginFormat() const { return pluginFormat; }
    // The key the keyboard view has selected, -1 without a keyboard view.
    virtual int32_t getSelectedKey() { return keyboardView ? selectedKey : -1; }
    void setKeyboardView(UView* view) { keyboardView = view; }
    UView* getKeyboardView() const { return keyboardView; }
    bool updatesSuspended() const { return suspended; }
    void setContentSize(int32_t width, int32_t height);
    // The last note played on the focus channel: channel, key, velocity (-1 none).
    int32_t getLastNoteChannel() const { return lastChannel; }
    int32_t getLastNoteKey() const { return lastKey; }
    int32_t getLastNoteVelocity() const { return lastVelocity; }

    // UPluginEditor.
    void getEditorRect(URect& rect) override;
    // Loads the skin once, then builds the child window in the host window;
    // false when the editor is open already (its window stays).
    bool openEditor(void* parent) override;
    void closeEditor() override;

    // IVsEditor.
    using IController::notify;
    void notify(int32_t code) override;
    void parameterChanged(int32_t index, float value) override;
    void notePlayed(int32_t channel, int32_t key, int32_t velocity, bool on) override;
    void showKey(int32_t, int32_t, int32_t, bool) override {}
    void showPitchBend(int32_t, float) override {}
    void showModWheel(int32_t, float) override {}
    void showPedal(int32_t, int32_t, bool) override {}
    void releaseAllKeys() override {}
    void learnController(int32_t, int32_t, float) override {}
    void instrumentOpened(bool) override {}
    void targetChanged(int32_t, float) override {}
    bool suspendUpdates(bool on) override;
    bool fileLoaded(const VstPath&, bool) override { return true; }
    int32_t askOutputConfiguration(int32_t, int32_t, int32_t) override { return 2; }
    int32_t getStoredState() override { return storedState; }
    void setStoredState(int32_t state) override { storedState = state; }
    void setVoiceBufferSize() override {}
    void refreshStatus() override {}
    int32_t getHostMode() override { return pluginFormat; }

    // IController: the value lookup belongs to the sampler editor.
    CmObject* getObject() override { return static_cast<UPluginEditor*>(this); }
    CmObject* findValue(const char* name) override
    {
        (void)name;
        return nullptr;
    }

    // IKeyboardPlayer: a note for the focus channel on the instrument's queue.
    void playNote(int32_t key, int32_t velocity, bool on) override;

protected:
    // What every opening starts with: false while the window is open; else
    // the skin is loaded (once a process) and rect is the editor's rectangle.
    bool beginOpen(URect& rect);
    // The derived editor fills the open window; nothing here.
    virtual void buildContent(UWindow* window) { (void)window; }

private:
    UView* keyboardView = nullptr;
    VstSamplerClipboard* clipboard = nullptr;
    int32_t pluginFormat = kFormatAudioUnit;
    int32_t contentWidth = kDefaultWidth;
    int32_t contentHeight = kDefaultHeight;
    int32_t selectedKey = -1;
    int32_t storedState = 0;
    int32_t lastChannel = -1;
    int32_t lastKey = -1;
    int32_t lastVelocity = -1;
    bool suspended = false;
};
