#pragma once
#include "framework/editor/gapplication.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class PStudio;
class QuendrixHandOver;
class UPanel;
class QuendrixMidi;
class UMenu;
class VstPlug;
class VstPlugHost;

// The standalone player: hosts the one instrument in its bundle's
// "plugin.vst", shows its editor in a window, plays it through the audio
// side and answers the File and Help menus. Main thread.
class QuendrixApplication : public GApplication
{
    CM_DECLARE_IDENTITY(QuendrixApplication, GApplication)
public:
    static constexpr const char* kGroup = "Quendrix";
    static constexpr const char* kFirstStartKey = "First Start";
    static constexpr const char* kHybridRewireKey = "HybridRewireMode";
    static constexpr const char* kTempoKey = "Tempo";
    static constexpr const char* kNumeratorKey = "SigNumerator";
    static constexpr const char* kDenominatorKey = "SigDenominator";
    static constexpr const char* kNotFoundAlert = "Plugin \"%s\" not found!";
    static constexpr const char* kEditorFailedAlert = "Failed to open Plugin Editor!";
    static constexpr const char* kRewireSuffix = " (ReWire Slave Mode)";
    static constexpr const char* kHybridRewireSuffix = " (Hybrid ReWire Slave Mode)";
    static constexpr const char* kQuitQuestion = "Do you want to quit %s?";
    // Posted when the program is told to end: quits without asking.
    static constexpr const char* kQuitMessage = "QuendrixQuit";
    // Posted by a render that waits for the plug-in's idle call.
    static constexpr const char* kRenderIdleMessage = "QuendrixRenderIdle";
    // Posted by the second start's service: the documents of a program
    // started again (object "HandOver", a QuendrixHandOver).
    static constexpr const char* kHandOverMessage = "QuendrixHandOver";

    // The about dialog's picture, and the height of the plug-in's name at its foot.
    static constexpr int32_t kAboutPicture = 1000;
    static constexpr int32_t kAboutNameHeight = 25;

    // Menu tags.
    enum : int32_t {
        kTagAbout = 16,
        kTagPreferences = 1001,
        kTagSaveProgram = 1002,
        kTagLoadProgram = 1003,
        kTagSaveBank = 1004,
        kTagSaveDefaultBank = 1005,
        kTagLoadBank = 1006,
        kTagShowMeter = 1007,
        kTagResetMidi = 1008,
        kTagHomePage = 1010,
        kTagForum = 1011,
        kTagUpdates = 1012,
        kTagHelp = 1013,
    };

    explicit QuendrixApplication(const char* name = nullptr);
    ~QuendrixApplication() override;

    int32_t receiveMessage(FMessage* message) override;
    bool initialize() override;
    void onStartup() override;
    UMenuBar* createMenuBar() override;
    UMenu* getFileMenu() const override { return fileMenu; }
    bool canQuit() override;
    // The about dialog: the picture with the plug-in's name at its foot once
    // one is loaded. At start-up it stays up without a modal loop as the
    // start-up screen; from the menu it runs modally.
    void showAbout(bool atStartup) override;
    // Closes the start-up screen once the plug-in host exists.
    void closeAbout() override;
    // A program or bank file: loaded into the plug-in once it is there
    // (until then kept for the start-up); a file it does not take is told
    // on stderr with the reason, and ends a render.
    bool openDocument(const std::string& path, bool flag) override;

    // A file given on the command line (an absolute path), opened by the
    // start-up before the song plays or the audio starts; shown as given.
    void addLaunchDocument(const std::string& path, const std::string& shown);
    // A render ended because one of its files was not taken.
    bool hasDocumentFailed() const { return documentFailed; }
    // The file a render writes (absolute, and as given): a render whose
    // instrument reads it, as a sample or its default bank, is refused.
    void setRenderOutput(const std::string& path, const std::string& shown)
    {
        renderOutput = path;
        renderOutputShown = shown;
    }

    // The start-up sequence after the framework's own start-up hook: the
    // plug-in, its editor, the menus, MIDI and audio. Any failure asks to quit.
    void startup();
    void addHelpItems();
    void addDefaultBankItem();
    void stopAudio();

    // A render opens no window: no editor, no first-start dialog.
    void setRenderMode(bool state) { renderMode = state; }
    bool isRenderMode() const { return renderMode; }
    // Run without a window (not a render): nobody sees the Preferences, so
    // a start with no MIDI input chosen says so on stderr.
    void setHeadless(bool state) { headless = state; }
    VstPlug* getPlug() const { return plug; }
    VstPlugHost* getHost() const { return host; }
    bool isQuitConfirmed() const { return quitConfirmed; }
    bool isAudioStarted() const { return audioStarted; }
    // A ReWire mixer drives the audio (fixed at start-up).
    bool isRewireMode() const { return rewireMode; }
    QuendrixMidi* getMidi() const { return midi; }
    // What ReWire mode appends to window titles ("" in normal mode).
    const char* getRewireTitleSuffix() const;

    // Brings the preferences dialog to the front, or makes it (with the
    // ReWire suffix on its title). A test may put its own opener in place.
    void openSetupDialog();
    UPanel* getSetupDialog() const { return setupDialog; }
    using SetupDialogOpener = void (*)(QuendrixApplication* application);
    static void setSetupDialogOpener(SetupDialogOpener opener);

    // The preferences dialog going away.
    void update(CmObject* sender, int32_t message) override;

    // "Quendrix" from a bundle without a name, with " Standalone" after it.
    static std::string makeApplicationName(const std::string& bundleName);

private:
    bool vendorAsk(const char* code);
    // The launch files, then what second starts handed over meanwhile.
    void openLaunchDocuments();
    // Every document of a second start as "AppStartedTwice", then the lines
    // of those not taken as the answer.
    void answerHandOver(QuendrixHandOver* request);
    // Headless: one line when no MIDI input is chosen, with the setting.
    void tellWhenNoMidiInput();
    // A render's song learns on which keys each program slot has zones.
    void tellRenderProgramKeys();
    // `document`: the file loaded, whose lines name it as it was given.
    void tellMissingSamples(const std::string& document = std::string());
    // A render's output that the instrument reads: one line, and the render
    // ends as for a file not taken.
    bool refuseOutputRead();
    void openWebPage(int32_t tag);

    UMenu* fileMenu = nullptr;
    VstPlugHost* host = nullptr;
    VstPlug* plug = nullptr;
    PStudio* studio = nullptr;
    QuendrixMidi* midi = nullptr;
    UPanel* setupDialog = nullptr;
    bool quitConfirmed = false;
    bool renderMode = false;
    bool headless = false;
    bool audioStarted = false;
    bool rewireMode = false;
    bool hybridMode = false;
    bool started = false;
    // The plug-in is loaded and the launch files are open.
    bool documentsReady = false;
    bool documentFailed = false;
    std::vector<std::pair<std::string, std::string>> launchDocuments;
    std::vector<std::string> waitingDocuments;
    std::vector<QuendrixHandOver*> waitingHandOvers;
    // The lines of the documents not taken since the last answer.
    std::string documentFailures;
    std::string renderOutput;
    std::string renderOutputShown;
};

// The program: picks the user-interface backend, builds the application
// from the bundle's name and runs it. 2 when there is no display to show
// the player on; else 0.
int runApplication();
int quendrixMain(int argc, char** argv);
// Set before quendrixMain: the program renders and shows nothing (the
// render's own backends are chosen by the caller).
void quendrixSetRenderMode(bool state);
