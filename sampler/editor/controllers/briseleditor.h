#pragma once
#include "framework/commands/gcommandmanager.h"
#include "framework/gui/values/uvaluecontainer.h"
#include "sampler/editor/controllers/briseleditorwindow.h"
#include "sampler/editor/controllers/vseditorviews.h"
#include "sampler/pluginui/cview.h"
#include "sampler/pluginui/vstsamplereditor.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class UMenu;
class UMenuItem;
class UValue;
class VsNavigation;
class VsTrackBall;
class VsEditorController;
class VstSample;
class VstSamplerPatch;
struct VstZoneRanges;
class VstPath;
class IProgressVST;
class CmContainer;
// The program slot (0..127) that holds the patch or its program; -1.
int32_t briselProgramSlotOf(VstSampler* sampler, VstSamplerPatch* patch);
namespace platform::dialogs {
struct FileFilter;
}

// The sampler's editor: builds the window from the skin ("macroEditor" for
// the macro page, "editor" for the others), owns the editor's own values
// and the named page controllers, switches between the seven pages and
// answers the engine's notices. Every page controller is a dependent of it
// and hears its change codes (1000..1005) at once. Main thread: the engine
// hands its notices over in its service pass.
class BriselEditor : public VstSamplerEditor, public CControlListener
{
    CM_DECLARE_IDENTITY(BriselEditor, VstSamplerEditor)
public:
    static constexpr int32_t kPageGlobal = 0;
    static constexpr int32_t kPageKeyZones = 1;
    static constexpr int32_t kPageLoop = 2;
    static constexpr int32_t kPageSound = 3;
    static constexpr int32_t kPageImport = 4;
    static constexpr int32_t kPageOptions = 5;
    static constexpr int32_t kPageMacro = 6;
    static constexpr int32_t kPageCount = 7;
    // Change codes beside the engine's own (IVsEditor::kNotify*).
    enum : int32_t { kCodeTriggerRules = 1003 };
    // Tags of the editor's own values.
    enum : int32_t {
        kTagPageFirst = 100,
        kTagRelativeEditMode = 200,
        kTagSelectEditMode = 201,
        kTagSelectionStatus = 202,
        kTagLearn = 203,
        kTagLearning = 204,
        kTagFxUsed = 205,
        kTagDiskStatusReset = 206,
        kTagMidiActivityFirst = 207,
        kTagDiskStatus = 223,
        kTagMidiSelectedFirst = 224,
        kTagVoicesAllocated = 240,
        kTagPerformancePeak = 241,
        kTagKeyzoneLocked = 242,
        kTagCurrentProgramName = 243,
        kTagCurrentSampleName = 244,
        kTagProgramList = 245,
        kTagSampleList = 246,
        kTagSampleOutput = 247,
        kTagProgCategory = 248,
        kTagProgSubCategory = 249,
        kTagSustenutoPedal = 250,
        kTagSoftPedal = 251,
        kTagSustainPedal = 252,
        kTagAbout = 253,
    };
    static constexpr int32_t kWidth = 800;
    static constexpr int32_t kHeight = 580;
    static constexpr int32_t kMacroHeight = 400;

    explicit BriselEditor(VstSampler* instrument);
    ~BriselEditor() override;
    BriselEditor* clone() const override { return nullptr; }

    // Run once when the instrument first opens: the idle work starts; the
    // values, sub-controllers and page controllers wait for their first use.
    virtual void initialize();
    bool isInitialized() const { return initialized; }
    // Makes the values, sub-controllers and page controllers once the
    // instrument has opened: the window's open and every look-up of a value
    // or controller from outside ask for them, the engine's notices do not
    // (a process that never shows the editor never pays for its pages).
    void ensureBuilt();
    bool isBuilt() const { return built; }
    // The full editor adds its pages here.
    virtual bool createPageControllers() { return true; }

    // The page switch; outside 0..6 nothing changes.
    void selectPage(int32_t index);
    int32_t getPage() const { return currentPage; }
    int32_t getPreviousPage() const { return previousPage; }
    UView* getPageContainer() const { return pageContainer; }
    // The pad made for the skin's "trackBall" (the editor views' one, else a
    // plain pad of our own); null while closed.
    ITrackBallView* getTrackBall() const { return trackBall; }
    // The on-screen keyboard made for the skin's "keyboard"; null without one.
    KeyboardViewBase* getKeyboard() const { return static_cast<KeyboardViewBase*>(getKeyboardView()); }
    bool canHostResize();

    // Named sub-controllers; the list holds the only reference.
    void registerController(const char* name, IController* controller);
    IController* findController(const char* name);
    // The object behind the named controller, when it is of that kind (any
    // kind without a class name).
    CmObject* findControllerObject(const char* name, const char* className = nullptr);

    UValueContainer& getEditorValues()
    {
        ensureBuilt();
        return editorValues;
    }
    UValue* findEditorValue(const char* name);
    UValue* createParameterValue(int32_t index);
    int32_t countParameterValues() const { return parameterValues.getCount(); }

    // Reactions.
    virtual void valueChanged(UValue* value);
    void changeCode(int32_t code);
    void updateMeters();
    void updateSelectionStatus();
    void refreshKeyboardMarks(bool withKeyMarks);
    // Selects the zones of the program (folders first) that the pending
    // note plays and makes the first of them current; answers it.
    VstSample* selectZonesByKey(VstSamplerPatch* program);
    // A track-ball position (0..1 each) as bend and modulation for the
    // focus channel.
    void trackBallMoved(float x, float y);
    // The engine's select-edit flag as the editor keeps it.
    bool isSelectEditMode() const { return selectEditMode; }

    // Output menus: kind 0 with the effect busses, 1 with "Program".
    void buildOutputMenu(UMenu* menu, int32_t kind, int32_t baseTag);
    // The program categories (from index -1, "All", when asked), each an
    // item with its index as tag, or a sub-menu of its sub-categories with
    // base tag index x 65536.
    void fillCategoryMenu(UMenu* menu, bool withSubMenus, bool withAll);
    // The category's sub-category names, tags from the base tag on.
    void fillSubCategoryMenu(UMenu* menu, int32_t category, int32_t baseTag, bool withAll);
    // The 128 program slots: "01. name [1]" with the first MIDI channel
    // that plays the program, tag = slot.
    void buildProgramListMenu(UMenu* menu);
    // The current program's tree: folders as sub-menus (first), zones as
    // "n. name" with tags counting the zones of the whole tree; answers the
    // tag of the current zone or -1.
    int32_t buildSampleListMenu(UMenu* menu);
    void setShowSampleRange(bool on);
    bool isShowSampleRange() const { return showSampleRange; }
    // Whether the key-zone view fills its zones ("keyzone"/"PatternFill",
    // on until set); setting it tells the key-zone page.
    void setKeyzonePatternFill(bool on);
    bool isKeyzonePatternFill() const;

    // The program a context menu was opened for; its output menu items
    // ("MenuSelect" with tags above 9000) set that program's output.
    void setContextProgram(VstSamplerPatch* program) { contextProgram = program; }
    VstSamplerPatch* getContextProgram() const { return contextProgram; }
    // During long work: moves the running lamp over the "midiActivity"
    // lamps (at most every 250 ms) and draws one waiting window update.
    void busyTick();
    // The version text and the second text of the about box.
    void aboutTexts(std::string& version, std::string& second);
    // Shows the about texts.
    virtual void showAbout();
    // Opens the user manual of the interface language (else the English one).
    bool showManual();
    // A document of the documentation folder; says so when it is missing.
    bool openDocument(const char* fileName);

    // A read error of the sample files, for every editor of the plug-in.
    static void reportDiskReadError();
    static int32_t getDiskErrorCountdown();

    // Commands.
    // The three key-command tables (68, 50 and 34 rows).
    static const GCommandManager::KeyCommandEntry* getKeyCommandTable(int32_t table, int32_t& count);
    // The start-up function: the command manager's commands and bindings
    // give way to the editor's tables.
    static bool initKeyCommands();
    // Every command of the editor ends here; true when handled.
    virtual bool interpretCommand(const char* category, const char* name);
    bool globalCommand(const char* category, const char* name);
    bool programCommand(VstSamplerPatch* patch, const char* category, const char* name);
    bool sampleCommand(VstSample* zone, const char* category, const char* name);
    // The wave and loop commands; none here.
    virtual bool doWaveCommand(VstSample* zone, const char* category, const char* name)
    {
        (void)zone;
        (void)category;
        (void)name;
        return false;
    }
    // An item titled with the title (the command name without one) that runs
    // the command when the command manager knows it.
    UMenuItem* addCommandItem(UMenu* menu, const char* category, const char* name, const char* title,
                              int32_t index = -1);
    // The menus, built afresh each time.
    void buildGlobalMenu(UMenu* menu);
    void buildProgramMenu(UMenu* menu, VstSamplerPatch* patch);
    void buildSampleMenu(UMenu* menu, VstSample* zone);
    void buildWaveSampleMenu(UMenu* menu, VstSample* zone);
    // The key menu's items: the zones of the current program at the key
    // (tag position + 1), "Clear Key" (tag -1000), the key line.
    void buildKeyMenu(UMenu* menu, int32_t key, int32_t velocity, std::vector<VstSample*>& zones);
    bool showGlobalMenu();
    bool showProgramMenu(VstSamplerPatch* patch);
    bool showSampleMenu(VstSample* zone);
    bool showWaveSampleMenu(VstSample* zone);
    bool showKeyMenu(const UPoint& where, int32_t key, int32_t velocity);
    // Points the zone at a file the user chooses ("Locate" keeps what the
    // zone knows of its file, "Replace" takes the new file's loops); the
    // other missing zones of the old folder follow to the new one.
    bool replaceSampleFile(VstSample* zone, bool locate, bool keepRange, bool resetOffsets);
    bool selectKeyZones(int32_t key, bool toggle, bool add);
    void setSelectedRootKey(int32_t key);
    // The external audio editor: the stored path when it names an absolute,
    // executable regular file.
    bool findExternalEditor();
    bool chooseExternalEditor();
    // The zone's sample file (every selected zone of the current program for
    // null) opened in the external editor; true when the last one started.
    bool editInExternalEditor(VstSample* zone);
    const std::string& getExternalEditorPath() const { return externalEditorPath; }
    // The key the import and mapping commands start at: the last key played
    // on the keyboard, else 48.
    int32_t getImportKey() const;
    VstSample* getContextZone() const { return contextZone; }
    bool isKeyCommandRunning() const { return keyCommandRunning; }
    // The translated text of an editor text, translated on first use.
    static const char* text(const char* english);

    // IKeyboardPlayer's zone operations.
    void setRootKey(int32_t key) override { setSelectedRootKey(key); }
    bool showZoneMenu(const UPoint& where, int32_t key, int32_t velocity) override
    {
        return showKeyMenu(where, key, velocity);
    }
    bool selectZonesAtKey(int32_t key, bool toggle, bool add) override { return selectKeyZones(key, toggle, add); }

    // IController's message: right clicks, commands, then the sub-controllers.
    int32_t notify(FMessage* message) override;

    // VstSamplerEditor and its faces.
    void getEditorRect(URect& rect) override;
    bool openEditor(void* parent) override;
    void closeEditor() override;
    UValue* findParameterValue(int32_t index) override;
    void onParameterChanged(int32_t index, float value) override;
    using PluginGUIEditor::update;
    void update(CmObject* sender, int32_t message) override;
    int32_t receiveMessage(FMessage* message) override;

    // IVsEditor.
    void notify(int32_t code) override;
    void parameterChanged(int32_t index, float value) override;
    // The quick-control page's effect value for that target takes the value,
    // unless it is disabled or being edited.
    void quickControlValueChanged(int32_t index, float value) override;
    // The quick-control page's values of that zone parameter announce a change.
    void userParameterChanged(VstSamplerPatch* program, int32_t parameter, float value) override;
    void notePlayed(int32_t channel, int32_t key, int32_t velocity, bool on) override;
    void showKey(int32_t channel, int32_t key, int32_t velocity, bool on) override;
    void releaseAllKeys() override;
    void showPitchBend(int32_t channel, float value) override;
    void showModWheel(int32_t channel, float value) override;
    void showPedal(int32_t channel, int32_t pedal, bool down) override;
    void instrumentOpened(bool firstOpen) override;
    bool suspendUpdates(bool on) override;
    void zoneNotice(int32_t notice, VstSample* zone) override;
    void busyIdle() override { busyTick(); }
    // The page, as the instrument's global settings keep it.
    int32_t getStoredState() override { return currentPage; }
    void setStoredState(int32_t page) override { selectPage(page); }

    // IKeyboardPlayer: the velocity goes through the focus channel's table.
    void playNote(int32_t key, int32_t velocity, bool on) override;
    // The keyboard's wheel scrolls the key-zone view while its page shows.
    bool wheel(const UPoint& where, float distance) override;

    // IController.
    CmObject* findValue(const char* name) override;
    IController* getController(const char* name) override { return findController(name); }
    UView* createControl(FViewNode* node, CmObject* description) override;
    bool checkCondition(const char* condition) override;

    // CControlListener: the track ball.
    void valueChanged(CControl* control) override;

    // How many times the window content was built (tests and the draw log).
    int32_t getContentBuildCount() const { return contentBuilds; }

    // MIDI learn: the engine's caught controller is kept until the options
    // page takes it (-1: none).
    void learnController(int32_t channel, int32_t controller, float value) override;
    int32_t takeLearnedController() { return midiLearnController.exchange(-1); }

protected:
    void buildContent(UWindow* window) override;
    void forgetViews();
    void createControllers();
    // Where the track ball's bend (two data bytes) and modulation go: both
    // are queued for the focus channel.
    virtual void sendTrackBall(int32_t bendLsb, int32_t bendMsb, int32_t modulation);
    // Pops the menu up at the mouse; the chosen item's tag, or false.
    virtual bool popupMenu(UMenu* menu, int32_t checkIndex, int32_t& tag);
    // Pops a command menu up at the mouse with nothing preselected; the
    // chosen item runs its command.
    virtual bool popupCommandMenu(UMenu* menu);
    // Pops the menu up with the program or zone it was built for as the
    // commands' object, then releases it.
    bool popupContextMenu(UMenu* menu, VstSamplerPatch* program, VstSample* zone);
public:
    // Imports.
    // The program menu's import: asks for files, then for the target or the
    // mapping; false when the user cancelled a question.
    bool importSamples(VstSamplerPatch* target, VstZoneRanges& range, bool clear);
    // Files into the target, file by file with progress, mapped by mode
    // (-1 none, 0 chromatic, 1 note name, 2 note number, 3 white keys,
    // 4 black keys, 5 stacked, 6 velocity split) from the range; program
    // files go into the next programs. False without a sampler or files.
    bool importFiles(VstSamplerPatch* target, const std::vector<std::string>& paths, int32_t mode,
                     const VstZoneRanges* range, bool useRootKey, bool merge, bool folderPerFile);
    // One file into one patch; the new zone or null (an alert tells of a
    // file that could not be imported).
    VstSample* importFile(VstSamplerPatch* patch, const std::string& path, int32_t mode, const VstZoneRanges* range,
                          bool useRootKey, bool merge, bool select);
    static bool isProgramLikeFile(const std::string& path);
    // As each file of a list import starts; cancel set here stops before the next.
    virtual void importProgressStep(int32_t index, const std::string& name, bool& cancel)
    {
        (void)index;
        (void)name;
        (void)cancel;
    }
    // Program operations.
    // Splits the focus program's zones (not those of hidden folders) at a
    // key (mode 0) or a velocity (mode 2); answers how many were split.
    int32_t splitZones(int32_t key, int32_t velocity, int32_t mode);
    // Empties the program (the focus program for null); for the focus
    // program its effect pages reset and, when asked, its channel too.
    void clearProgram(VstSamplerPatch* program, bool resetChannel = false);
    // Empties every program and the global effects; channel n plays program
    // n as it starts (no solo, volume 1, pan centre, the program's output),
    // the focus is channel 0 and the bank is "Brisel" again.
    void clearAll();
    // Outputs for the next start; false when refused or cancelled.
    bool setOutputConfiguration(int32_t mono, int32_t stereo, int32_t surround);
    // A bank's outputs: 0 load unchanged, 1 don't load, 2 load (stored).
    int32_t confirmOutputConfiguration(int32_t mono, int32_t stereo, int32_t surround);
    // The engine's question when a bank wants other outputs: asked only
    // while the editor's window is open (a bank loading without a window,
    // as in a render or a host restoring a song, loads unchanged).
    int32_t askOutputConfiguration(int32_t mono, int32_t stereo, int32_t surround) override;
    // Program and bank files.
    // The program or folder as a program file the user names; archive
    // saves a copy, with its samples copied beside the file.
    bool saveProgram(VstSamplerPatch* patch, bool archive, bool withSamples);
    // Every program (only the loaded ones) as program files in a folder and a
    // bank beside them, or as one bank; the target path replaces the question,
    // the filler hears of each program file before it is written. True when a
    // bank was written.
    bool exportBank(bool loadedOnly, bool withSamples, bool asProgramFiles, const std::string* target,
                    const std::function<void(const std::string&, VstSamplerPatch*)>& filler = nullptr);
    // Program files into the target (as new folders, or into the next empty
    // programs); answers how many loaded.
    int32_t loadProgramFiles(VstSamplerPatch* target, const std::vector<std::string>& files, bool asFolders,
                             bool merge);
    // A program file into the emptied focus program, a bank into the
    // emptied instrument.
    bool openPresetFile(const std::string& path, bool report, bool resetChannel = false);
    // The same with the files (and, for a filled program, the target) asked.
    bool loadProgramFilesAsked(VstSamplerPatch* target, bool asFolders);
    // Asks, then repairs the chosen program files; answers how many.
    int32_t repairProgramFiles();
    // Loads a program file and writes it back in the current form.
    bool repairProgramFile(const std::string& path);
    // A program name as a file name: no path characters, no "..", no
    // leading dot; never empty.
    static std::string programFileName(const char* name);
    // Writes through a temporary file renamed into place; nothing is left
    // of a failed write.
    static bool writeFileSafely(const std::string& path, const std::function<bool(const VstPath&)>& write);

    // The programs (only the loaded ones) with their samples as a new
    // content file the user names, mounted afterwards; a failed or empty
    // export leaves no file.
    bool exportContentFile(bool loadedOnly);
    bool exportContentFileTo(const std::string& path, bool loadedOnly);

    // Missing samples.
    static constexpr int32_t kSearchStages = 5;
    static const char* const kSearchStageNames[kSearchStages];
    // Asks for a folder and searches it (and its sub-folders) for the
    // missing files, stage by stage; the zone only names the search.
    bool searchMissingSamples(VstSample* zone, bool includeAll);
    // After a load: asks whether to search for missing files. False when
    // declined or when the loaded content file is broken.
    bool checkMissingSamples(const std::string& path, bool search);
    // The engine's load notice: the missing-sample question while the
    // window is open; without a window the pool's flag keeps it for the
    // meter update of the next open window. Held back during imports.
    bool fileLoaded(const VstPath& path, bool strict) override;
    // Before each search stage; cancel set here ends the search.
    virtual void searchStageStep(int32_t stage, const char* name, bool& cancel)
    {
        (void)stage;
        (void)name;
        (void)cancel;
    }

    // The meter update's questions: a pending missing-sample question (the
    // pool's flag) and the one notice that physical memory ran out. Each
    // answers whether it did something.
    bool askForMissingSamples();
    bool warnOutOfMemory();
    // Whether the out-of-memory notice may still come (once per process).
    static bool isOutOfMemoryNoticePending();
    static void resetOutOfMemoryNotice();

    // More program operations.
    // The zones of the program (folders first) whose files are missing; each
    // file once in the list. Answers the number of such zones.
    int32_t collectMissingFiles(VstSamplerPatch* program, std::vector<std::string>& files);
    // The zone's exchange text for the clipboard; false when the zone's
    // element could not be written.
    bool copyZoneText(VstSample* zone);
    // What the clipboard hook received last.
    const std::string& getCopiedZoneText() const { return copiedZoneText; }
    // The plug-in's version resource text, read once; null when there is none.
    static const char* versionText();
    static void forgetVersionText();
    // The mounted content files' descriptions, or a note that there are none.
    void aboutContent();

    // No import alerts (batch work).
    void setSilentImport(bool on) { silentImport = on; }
    // Whether the missing-sample question may come up on its own.
    bool mayAskMissingSamples() const { return askMissingSamples; }

    // The progress window of long file work (multi-step with a step bar;
    // style 1 adds the time estimate); the caller owns it.
    virtual IProgressVST* makeProgress(const char* title, bool* cancelFlag, int32_t style, bool multiStep);

protected:
    // The zone's text goes nowhere yet: the editor has no clipboard of its own.
    virtual void putZoneTextOnClipboard(const std::string& text) { copiedZoneText = text; }
    std::string copiedZoneText;
    // The content descriptions in their dialog; false when none was shown.
    virtual bool showContentInfos(CmContainer& descriptions, const char* title);
    // The content file's description before an export; false for Cancel.
    virtual bool askContentDescription(CmObject* description, const char* title);
    // The file questions; empty for Cancel.
    // Each starts in the folder remembered under its key of "Default Paths"
    // and remembers the chosen one there.
    virtual std::string askSaveFile(const char* title, const platform::dialogs::FileFilter& filter,
                                    const char* proposed, const char* folderKey);
    virtual std::string askFolder(const char* title, const char* folderKey);
    virtual std::vector<std::string> askProgramFiles(const char* title, const char* folderKey);
public:
    // The folder remembered under the key ("Default Paths"); a remembered
    // file gives its folder. Empty when none is remembered or it is gone.
    static std::string rememberedFolder(const char* key);
    static void rememberFolder(const char* key, const std::string& path);
protected:
    virtual std::string askSearchFolder(const char* title);
    // 1 or all five stages, from the settings or the user.
    int32_t searchStageCount();
    // The import's questions; false for Cancel. The target question starts
    // on the slot given (the focus program for -1) and answers the chosen one.
    virtual std::vector<std::string> askImportFiles(VstSamplerPatch* target);
    virtual bool askMapping(VstZoneRanges& range, int32_t& mode, bool& useRootKey, int32_t files);
    virtual bool askImportTarget(bool& merge, int32_t& slot);
    VstSamplerPatch* nextImportProgram(VstSamplerPatch* current, bool merge);
    bool silentImport = false;
    bool askMissingSamples = true;

protected:
    void idlePass();
    void stepSpiral();

private:
    void setMidiSelectedLamps();
    // The pad at the focus channel's pitch bend and modulation as they are.
    void showFocusControllers();
    void learnChanged(UValue* value);
    void subCategoryChanged(UValue* value);
    void outputItemChosen(int32_t tag);
    void applyPendingKey();
    int32_t handleInterpret(FMessage* message);
    bool editCommand(const char* name);
    bool navigateCommand(const char* name);
    bool keyZoneCommand(const char* category, const char* name);
    void notice(int32_t code);
    void stepZone(bool forward);
    void createKeySwitches(VstSamplerPatch* patch, bool perFolder);
    bool startExternalEditor(VstSample* zone);
    // The host's product name, "Host" when it gives none.
    std::string hostName() const;
    void endPlayedNote();

    int32_t diskOverloadCountdown = 0;
    UView* pageContainer = nullptr;
    ITrackBallView* trackBall = nullptr;
    VstSamplerPatch* contextProgram = nullptr;
    VstSample* contextZone = nullptr;
    std::string externalEditorPath;
    bool contextMenuShown = false;
    bool keyCommandRunning = false;
    bool interpretRunning = false;
    bool commandHandlerAdded = false;
    int32_t playedKey = -1;
    int32_t playedUntil = 0;
    int32_t currentPage = kPageMacro;
    int32_t requestedPage = kPageMacro;
    int32_t previousPage = kPageMacro;
    int32_t pendingChannel = -1;
    int32_t pendingKey = -1;
    int32_t pendingVelocity = -1;
    int32_t idleCount = 0;
    int32_t contentBuilds = 0;
    bool showSampleRange = true;
    bool savedSelectEditMode = true;
    bool selectEditMode = true;
    bool initialized = false;
    bool built = false;
    bool idleRegistered = false;
    std::atomic<int32_t> midiLearnController { -1 };
    UValueContainer editorValues;
    UValueContainer parameterValues;
    FControllerList controllers;
    // The page controllers among them, held by the list for the editor's life.
    std::vector<VsEditorController*> pages;

    struct Spiral
    {
        bool done = false;
        bool running = false;
        double angle = 0;
        double savedX = 0.5;
        double savedY = 0.5;
    } spiral;
};

// The track ball the editor's pages show, for the callers of this header.
#include "sampler/editor/controllers/vstrackball.h"
