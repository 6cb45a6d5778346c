/*
 * Runs the standalone player: it loads the plug-in, opens its editor and the documents, starts
 * MIDI and audio, and answers the menus. startup() drives this in a fixed order and branches for
 * an offline render, which has no editor and no dialogs of its own, and for ReWire, where the
 * mixer supplies audio and MIDI. Documents may come from the launch, from later open requests or
 * from a second start's hand-over; those that arrive early wait until openLaunchDocuments() sets
 * documentsReady. Failures go to stderr and are collected as text, which becomes the answer to a
 * hand-over. Optional plug-in features are asked for by four-letter codes through vendorAsk(). The
 * destructor takes everything down, users of the plug-in before the plug-in itself.
 */
#include "player/app/quendrixapplication.h"

#include "framework/base/cmstring.h"
#include "framework/base/fstring.h"
#include "framework/commands/gaction.h"
#include "framework/commands/gcommandmanager.h"
#include "framework/core/fdefaults.h"
#include "framework/core/fmessage.h"
#include "framework/core/fmessenger.h"
#include "framework/core/utranslator.h"
#include "framework/editor/gpreferencemanager.h"
#include "framework/gui/app/ghtmlbrowser.h"
#include "framework/gui/app/uaboutdialog.h"
#include "framework/gui/app/ualert.h"
#include "framework/gui/app/ucontroller.h"
#include "framework/gui/app/ushellhelpers.h"
#include "framework/gui/controls/ulabel.h"
#include "framework/gui/description/uidescription.h"
#include "framework/gui/draw/ucolor.h"
#include "framework/gui/draw/ufont.h"
#include "framework/gui/description/uiwizard.h"
#include "framework/gui/lists/umenu.h"
#include "framework/gui/lists/umenubar.h"
#include "framework/files/fnpath.h"
#include "framework/xml/fsettings.h"
#include "player/app/asiocontrolpanel.h"
#include "player/app/quendrixaudio.h"
#include "player/app/quendrixdocuments.h"
#include "player/app/quendrixhandover.h"
#include "player/app/quendrixsong.h"
#include "player/app/pmidiport.h"
#include "player/app/quendrixrewireengine.h"
#include "player/app/quendrixsetup.h"
#include "player/app/quendrixmidi.h"
#include "player/app/vstplugeditorwind.h"
#include "player/app/vstplughost.h"
#include "player/devices/pstudio.h"
#include "platform/bundle/bundle.h"
#include "platform/bundle/image.h"
#include "platform/sys/printablename.h"
#include "platform/ui/ui.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#ifndef QUENDRIX_HOME_PAGE
// The three page addresses are defaults; a build can define the macros itself to replace them.
#define QUENDRIX_HOME_PAGE "https://www.korvelund.example/"
#endif
#ifndef QUENDRIX_FORUM_PAGE
#define QUENDRIX_FORUM_PAGE "https://forum.korvelund.example/"
#endif
#ifndef QUENDRIX_UPDATES_PAGE
#define QUENDRIX_UPDATES_PAGE "https://www.korvelund.example/updates/"
#endif

namespace {

// Read by quendrixPostRenderIdle() on the render thread, so startup() sets it before that function
// is registered.
QuendrixApplication* gQuendrixRenderIdleTarget = nullptr;

// The render thread's request, for the main thread.
void quendrixPostRenderIdle()
{
    if (FMessenger* messenger = FMessenger::getMain())
        messenger->post(gQuendrixRenderIdleTarget, new FMessage(QuendrixApplication::kRenderIdleMessage), true);
    // The main thread may be asleep waiting for window events; without the wake the render could
    // wait long for its answer.
    platform::ui::backend().wake();
}

// While null, openSetupDialog() shows the built-in dialog.
QuendrixApplication::SetupDialogOpener quendrixSetupOpener = nullptr;

// Translates the pattern first and then fills it in, so a translation must keep the single %s of
// its original. Results over 511 characters are cut, and a null text counts as empty.
std::string quendrixFormat(const char* pattern, const char* text)
{
    char buffer[512];
    std::snprintf(buffer, sizeof(buffer), translateLiteral(pattern), text ? text : "");
    return buffer;
}

int32_t quendrixDefaultInt(const char* key, int32_t fallback)
{
    int32_t value = fallback;
    if (gDefaultPool && gDefaultPool->getInt(QuendrixApplication::kGroup, key, value))
        return value;
    // Returns the fallback itself and not value, so it does not matter what a failed lookup left
    // there.
    return fallback;
}

} // namespace

void QuendrixApplication::setSetupDialogOpener(SetupDialogOpener opener)
{
    quendrixSetupOpener = opener;
}

std::string QuendrixApplication::makeApplicationName(const std::string& bundleName)
{
    // "Foo" becomes "Foo Standalone"; an empty bundle name falls back to a fixed one.
    return (bundleName.empty() ? std::string("Quendrix") : bundleName) + " Standalone";
}

QuendrixApplication::QuendrixApplication(const char* name)
    : GApplication(1, name)
{
    if (!gPreferenceManager)
        gPreferenceManager = new GPreferenceManager;
    // No skin: the only described view is the preferences dialog's own template.
    auto* description = new UIDescription;
    UIWizard::getInstance()->setDescription(description);
    description->release();
    studio = new PStudio;
    if (!gHTMLBrowser)
        gHTMLBrowser = new GHTMLBrowser(1);
    // The start-up screen is closed by the start-up itself.
    setStartupWindowTime(0);
}

QuendrixApplication::~QuendrixApplication()
{
    // A render waiting for an idle call that will never come goes on.
    if (renderMode)
        closeQuendrixRenderIdle();
    // Messages still queued for this object are dropped before its members go.
    if (FMessenger* messenger = FMessenger::getMain())
        messenger->cancelPosted(this);
    for (QuendrixHandOver* request : waitingHandOvers) {
        // The second start is waiting for a reply, so it gets one even though its files were not
        // opened. The release matches the incRef() in receiveMessage().
        request->complete("quendrix: the running player quit before it opened the documents\n");
        request->release();
    }
    waitingHandOvers.clear();
    if (rewireMode) {
        if (QuendrixRewireEngine* engine = QuendrixRewireEngine::getInstance())
            engine->closeBridge();
    }
    // The dialog's controller holds the plug-in, the host and the MIDI input.
    if (setupDialog) {
        // With the dependency gone, update() no longer hears of the dialog's end, so the pointer
        // is cleared by hand before the close.
        setupDialog->removeDependent(this);
        UPanel* dialog = setupDialog;
        setupDialog = nullptr;
        dialog->close();
    }
    // Audio was started with the plug-in, so it has to stop before the plug-in is closed below.
    stopAudio();
    if (midi) {
        midi->disconnect();
        midi->decRef();
        midi = nullptr;
    }
    if (studio) {
        studio->removeAllDevices();
        studio->release();
        studio = nullptr;
    }
    // The plug-in is closed through its host, so the host is deleted after it.
    if (plug && host)
        host->closePlugin(plug);
    plug = nullptr;
    delete host;
    host = nullptr;
    // A render leaves what the user set as it was.
    if (gDefaultPool && !renderMode)
        gDefaultPool->save(true);
    delete gHTMLBrowser;
    gHTMLBrowser = nullptr;
    QuendrixRewireEngine::destroyInstance();
    if (fileMenu)
        fileMenu->release();
    UIWizard::destroyInstance();
}

bool QuendrixApplication::initialize()
{
    UApplication::initialize();
    // The result tells whether the stored settings could be loaded.
    return gDefaultPool && gDefaultPool->load();
}

void QuendrixApplication::onStartup()
{
    UApplication::onStartup();
    startup();
}

void QuendrixApplication::startup()
{
    if (started)
        return;
    // Set before any work, so a call that comes in while start-up is under way returns at once.
    started = true;
    if (gDefaultPool)
        gDefaultPool->restoreAutoSavers();
    // A render is never a ReWire device.
    QuendrixRewireEngine* engine = renderMode ? nullptr : QuendrixRewireEngine::instance();
    // An engine whose bridge does not open leaves rewireMode false; the engine is then taken down
    // further below.
    rewireMode = engine && engine->openBridge();
    // The host learns of ReWire and offline processing before it loads the plug-in, so both
    // already hold during the load.
    host = new VstPlugHost;
    host->setRewireMode(rewireMode);
    // A render is offline: the plug-in may take its time to read its samples.
    if (renderMode)
        host->setProcessLevel(kVstProcessLevelOffline);
    {
        UWaitCursorScope wait(true);
        plug = host->loadPlugin(0);
    }
    if (!plug) {
        // Nothing can be opened now: a second start waiting for its answer hears so.
        documentsReady = true;
        waitingDocuments.clear();
        // With no plug-in each document fails with a reason, and waiting hand-overs receive that
        // reason as their answer.
        openLaunchDocuments();
        FString expected;
        host->getExpectedPluginName(expected);
        UAlert::show(quendrixFormat(kNotFoundAlert, expected.text()).c_str());
        if (engine)
            engine->closeBridge();
        closeAbout();
        gController->requestQuit();
        return;
    }
    closeAbout();
    // Reports on what the plug-in read while loading, before any document is opened.
    tellMissingSamples();
    if (renderMode)
        refuseOutputRead();
    // A render skips the editor. For the others a failed editor ends the start, before any
    // document is opened.
    if (!renderMode && !host->openEditor(plug)) {
        UAlert::show(translateLiteral(kEditorFailedAlert));
        gController->requestQuit();
        return;
    }
    {
        UWaitCursorScope wait(true);
        // Needs the loaded plug-in, since some of the items depend on what it says it supports.
        addHelpItems();
        addDefaultBankItem();
    }
    // Before the audio starts: a render's song plays what its files hold.
    openLaunchDocuments();
    // Only a render sets this flag; a normal start goes on after a file it could not load.
    if (documentFailed) {
        gController->requestQuit();
        return;
    }
    if (renderMode) {
        // Comes after the documents, so the tables describe the bank the song will play.
        tellRenderProgramKeys();
        gQuendrixRenderIdleTarget = this;
        openQuendrixRenderIdle(&quendrixPostRenderIdle);
    }
    if (rewireMode) {
        // The mixer drives audio and MIDI; hybrid mode keeps our own input too.
        hybridMode = quendrixDefaultInt(kHybridRewireKey, 0) != 0;
        // hybridMode must be settled before the window title is set below, because the suffix
        // depends on it.
        if (hybridMode) {
            midi = new QuendrixMidi;
            midi->connectConfiguredInput();
        }
        engine->setPlugin(plug);
        if (UWindow* window = host->getEditorWindow(plug)) {
            const std::string title = std::string(window->getWindowTitle()) + getRewireTitleSuffix();
            window->setWindowTitle(title.c_str());
        }
        // ReWire ends its start here. audioStarted stays false, so stopAudio() later has nothing
        // to stop.
        return;
    }
    if (engine) {
        // The bridge did not open, so the engine is of no use to a normal start.
        engine->closeBridge();
        QuendrixRewireEngine::destroyInstance();
    }
    // A render listens to every source: its song is the only one.
    if (renderMode && gDefaultPool)
        gDefaultPool->setString(QuendrixMidi::kSettingsGroup, QuendrixMidi::kPortKey, PMergedMidiInput::kName);
    midi = new QuendrixMidi;
    midi->connectConfiguredInput();
    // A headless player has no dialog to choose an input in, so the hint goes to stderr.
    if (headless && !renderMode)
        tellWhenNoMidiInput();
    // The merged input may have looked for sources before the MIDI system's
    // sockets existed; a render's song must be heard from its first event.
    if (renderMode && studio)
        if (auto* merged = cmCast<PMergedMidiInput>(studio->findDevice(PMergedMidiInput::kName)))
            merged->activatePorts();
    QuendrixAudioStart audio = startPlayerAudio(plug, stderr, !headless);
    if (!audio.started) {
        UAlert::show(translateLiteral(audio.alert.c_str()));
        gController->requestQuit();
        return;
    }
    audioStarted = true;
    installAsioControlPanel();
    int32_t firstStart = 0;
    // A missing key marks the first start: the preferences open once, the key is stored, and the
    // editor window is brought back to the front. The value itself is not looked at, so even a
    // stored 0 counts as started before.
    if (!renderMode && gDefaultPool && !gDefaultPool->getInt(kGroup, kFirstStartKey, firstStart)) {
        if (gCommandManager)
            gCommandManager->executeCommand("File", "Preferences");
        gDefaultPool->setInt(kGroup, kFirstStartKey, 1);
        if (UWindow* window = host->getEditorWindow(plug))
            window->activateWindow();
    }
    // Needs running audio for the sample rate. Where nothing is stored the plug-in is told 120
    // beats per minute in 4/4.
    if (QuendrixAudio* processor = QuendrixAudio::getInstance())
        host->setTimeInfo(processor->getSampleRate(), quendrixDefaultInt(kTempoKey, 120),
                          quendrixDefaultInt(kNumeratorKey, 4), quendrixDefaultInt(kDenominatorKey, 4));
}

void QuendrixApplication::tellWhenNoMidiInput()
{
    const char* stored = gDefaultPool ? gDefaultPool->getString(QuendrixMidi::kSettingsGroup, QuendrixMidi::kPortKey)
                                      : nullptr;
    // Nothing stored and an empty string both count as no choice.
    if (stored && *stored)
        return;
    const std::string file = quendrixSettingsFileHint();
    std::fprintf(stderr,
                 "quendrix: no MIDI input is chosen, so no notes arrive; with no player running, set \"%s\" of the "
                 "group \"%s\" in %s to \"%s\" (every source) or to one source's name\n",
                 QuendrixMidi::kPortKey, QuendrixMidi::kSettingsGroup, platform::sys::printableName(file).c_str(),
                 PMergedMidiInput::kName);
    std::fflush(stderr);
}

void QuendrixApplication::addLaunchDocument(const std::string& path, const std::string& shown)
{
    // Keeps the path to open together with the spelling used on the command line, which messages
    // show instead.
    launchDocuments.emplace_back(path, shown);
}

bool QuendrixApplication::openDocument(const std::string& path, bool /*flag*/)
{
    // True here means the path was queued; whether it loads is found out in openLaunchDocuments().
    if (!documentsReady) {
        waitingDocuments.push_back(path);
        return true;
    }
    // A render ends at its first file that is not taken.
    if (documentFailed)
        return false;
    // An empty reason means the document was loaded; otherwise the text says why not.
    const std::string reason = plug ? quendrixLoadDocument(*plug, path) : "there is no instrument to load it into";
    if (reason.empty()) {
        tellMissingSamples(path);
        // Each file a render loads may bring in new samples, so the output path is checked against
        // them again.
        return !(renderMode && refuseOutputRead());
    }
    std::string shown = path;
    for (const auto& [launched, given] : launchDocuments)
        if (launched == path)
            shown = given;
    // A launch given as drums.fxp on a player without a plug-in gives "quendrix: drums.fxp: there
    // is no instrument to load it into". The line goes to stderr and also into documentFailures
    // for a hand-over's answer.
    const std::string line = "quendrix: " + platform::sys::printableName(shown + ": " + reason) + "\n";
    std::fputs(line.c_str(), stderr);
    std::fflush(stderr);
    documentFailures += line;
    if (renderMode)
        documentFailed = true;
    return false;
}

void QuendrixApplication::openLaunchDocuments()
{
    // Must be set first, or openDocument() would queue the documents again instead of loading
    // them.
    documentsReady = true;
    for (const auto& document : launchDocuments)
        if (!openDocument(document.first, false) && renderMode)
            break;
    // Failures of the launch documents have been printed and belong to no hand-over.
    documentFailures.clear();
    std::vector<std::string> waiting;
    // The queues are emptied into locals before the work starts, so the loops do not run over a
    // member vector that could grow under them.
    waiting.swap(waitingDocuments);
    for (const std::string& path : waiting)
        openDocument(path, false);
    std::vector<QuendrixHandOver*> handOvers;
    handOvers.swap(waitingHandOvers);
    for (QuendrixHandOver* request : handOvers) {
        answerHandOver(request);
        request->release();
    }
}

void QuendrixApplication::answerHandOver(QuendrixHandOver* request)
{
    // The second start was told the player is busy: its files stay closed.
    if (!request->begin())
        return;
    // The answer must hold only the failures of this request, so lines from earlier ones are
    // dropped.
    documentFailures.clear();
    for (const std::string& path : request->getDocuments()) {
        // Each path takes the message route of a second start, as a quoted command line, so a
        // space does not split it: /a b.fxp is sent as "/a b.fxp". The lines openDocument() adds
        // on the way are the answer, which is empty when it reported no failure.
        auto* message = new FMessage("AppStartedTwice");
        message->setObject("CommandLine", new CmString(("\"" + path + "\"").c_str()), 1);
        receiveMessage(message);
        message->release();
    }
    request->complete(documentFailures);
    documentFailures.clear();
}

// Copies two sets of tables from the plug-in to the render's song: 16 bytes for each of 128
// program slots, then 128 bytes for each of 16 channels. The slot or channel number travels in the
// float argument. A reply other than 1 ends the whole transfer, and the song keeps what it was
// given up to then. Without a song nothing is asked.
void QuendrixApplication::tellRenderProgramKeys()
{
    QuendrixSong* song = getQuendrixRenderSong();
    for (int32_t slot = 0; song && slot < 128; ++slot) {
        uint8_t keys[16] = {};
        if (plug->dispatch(effVendorSpecific, vstFourCC("kvCA"), vstFourCC("Keys"), keys, float(slot)) != 1)
            return;
        song->setProgramKeys(slot, keys);
    }
    for (int32_t channel = 0; song && channel < 16; ++channel) {
        int8_t slots[128] = {};
        if (plug->dispatch(effVendorSpecific, vstFourCC("kvCA"), vstFourCC("Prog"), slots, float(channel)) != 1)
            return;
        song->setProgramChoices(channel, slots);
    }
}

// Asks the plug-in whether the render's output path is a file it reads, so that a render does not
// overwrite its own source. True means the render must not go on; documentFailed is then set as
// well, which stops the remaining documents and ends the start.
bool QuendrixApplication::refuseOutputRead()
{
    if (renderOutput.empty() || !plug)
        return false;
    std::vector<char> text(renderOutput.begin(), renderOutput.end());
    // The buffer carries the path in and a name back, so it has room for the terminating zero and
    // at least 4096 bytes: a path of 10 characters gets 4096, one of 5000 gets 5001.
    text.resize(std::max<size_t>(text.size() + 1, 4096), 0);
    const intptr_t kind
        = plug->dispatch(effVendorSpecific, vstFourCC("kvCA"), vstFourCC("Read"), text.data(), float(text.size()));
    // 1 stands for a sample and 2 for a bank; other replies mean the path is not in use.
    if (kind != 1 && kind != 2)
        return false;
    text.back() = 0;
    const std::string name = text.data();
    // The name from the plug-in is added in brackets only when it differs from the output as the
    // user wrote it.
    std::fprintf(stderr, "quendrix: %s: is %s the render reads%s\n",
                 platform::sys::printableName(renderOutputShown).c_str(), kind == 1 ? "a sample" : "a bank",
                 name == renderOutputShown ? "" : (" (" + platform::sys::printableName(name) + ")").c_str());
    std::fflush(stderr);
    documentFailed = true;
    return true;
}

// After a bank or program was loaded: the samples it left missing, and those
// its search took from other folders, one line each on stderr.
void QuendrixApplication::tellMissingSamples(const std::string& document)
{
    // The lines name the file and what lies in its folder as the command
    // line named it.
    std::string full;
    // For a launch of /music/kit/a.fxp given as kit/a.fxp, full is "/music/kit/" and shown is
    // "kit/", so "/music/kit/kick.wav" is printed as "kit/kick.wav". Given as plain a.fxp, shown
    // is empty and "kick.wav" remains. Where the document is not from the launch, full stays empty
    // and paths are left as they are.
    std::string shown;
    for (const auto& [launched, given] : launchDocuments)
        if (launched == document) {
            const size_t slash = launched.find_last_of('/');
            const size_t givenSlash = given.find_last_of('/');
            full = platform::sys::printableName(launched.substr(0, slash + 1));
            shown = givenSlash == std::string::npos ? std::string()
                                                    : platform::sys::printableName(given.substr(0, givenSlash + 1));
        }
    std::vector<char> text(16384, 0);
    if (!plug
        || plug->dispatch(effVendorSpecific, vstFourCC("kvCA"), vstFourCC("Miss"), text.data(), float(text.size()))
            != 1)
        return;
    // Ends the text even if the plug-in filled the whole buffer; what does not fit in 16383
    // characters is not printed.
    text.back() = 0;
    const std::string lines = text.data();
    for (size_t at = 0; at < lines.size();) {
        // The last line may lack its newline: find() then gives npos, and the minimum takes the
        // end of the text.
        const size_t end = std::min(lines.find('\n', at), lines.size());
        std::string line = lines.substr(at, end - at);
        // Where a path begins: the line's start, or after a space.
        for (size_t place = 0; !full.empty() && (place = line.find(full, place)) != std::string::npos;)
            if (place == 0 || line[place - 1] == ' ') {
                line.replace(place, full.size(), shown);
                // The search goes on behind the inserted text. Searching it again could match once
                // more and never end.
                place += shown.size();
            } else {
                // A match in the middle of a longer path is not the document's folder, so it is
                // stepped over.
                place += full.size();
            }
        if (end > at)
            std::fprintf(stderr, "quendrix: %s\n", platform::sys::printableName(line).c_str());
        at = end + 1;
    }
    std::fflush(stderr);
}

const char* QuendrixApplication::getRewireTitleSuffix() const
{
    if (!rewireMode)
        return "";
    return translateLiteral(hybridMode ? kHybridRewireSuffix : kRewireSuffix);
}

void QuendrixApplication::stopAudio()
{
    if (!audioStarted)
        return;
    // Cleared first, so a repeated call returns without stopping the audio twice.
    audioStarted = false;
    stopPlayerAudio();
}

// Sends a four-letter code to the plug-in and reports whether it answered 1. Here the codes
// starting with '?' ask whether a feature exists and those with 'S' carry it out; the option is 0
// for the first kind and 1 for the rest. Without a plug-in, or with a code of another length, the
// answer is false.
bool QuendrixApplication::vendorAsk(const char* code)
{
    if (!plug || !code || std::strlen(code) != 4)
        return false;
    // The first letter lands in the highest byte: "?Hel" becomes 0x3F48656C. The casts to uint8_t
    // keep a character above 127 from spreading its sign into the other bytes.
    const int32_t value = int32_t((uint32_t(uint8_t(code[0])) << 24) | (uint32_t(uint8_t(code[1])) << 16)
                                  | (uint32_t(uint8_t(code[2])) << 8) | uint32_t(uint8_t(code[3])));
    const float option = code[0] == '?' ? 0.0f : 1.0f;
    return plug->dispatch(effVendorSpecific, vstFourCC("kvCA"), value, nullptr, option) == 1;
}

void QuendrixApplication::addHelpItems()
{
    UMenuBar* bar = gController ? gController->getMenuBar() : nullptr;
    UMenu* help = bar ? bar->getHelpMenu() : nullptr;
    if (!help)
        return;
    // Offered only if the plug-in has help of its own to show; the three web pages are listed in
    // either case.
    if (vendorAsk("?Hel")) {
        help->addItem(translateLiteral("Help..."), kTagHelp, this);
        help->addItem(UMenuItem::kSeparatorTitle, 0, nullptr);
    }
    help->addItem(translateLiteral("Korvelund Home Page"), kTagHomePage, this);
    help->addItem(translateLiteral("Users Forum"), kTagForum, this);
    help->addItem(translateLiteral("Product Updates"), kTagUpdates, this);
    // A true answer also proves that plug is set, which the next lines rely on for its name.
    if (vendorAsk("?Abo")) {
        help->addItem(UMenuItem::kSeparatorTitle, 0, nullptr);
        if (UMenuItem* about = help->addItem(quendrixFormat("About %s", plug->getName().text()).c_str(), kTagAbout,
                                             this))
            about->setName("about item");
    }
}

void QuendrixApplication::addDefaultBankItem()
{
    if (!fileMenu || !vendorAsk("?ADB"))
        return;
    // The new item goes directly below "Save Bank..."; the index is -1 if that item is not found.
    UMenuItem* bank = fileMenu->findItemByTag(kTagSaveBank);
    const int32_t index = bank ? fileMenu->getItemIndex(bank) + 1 : -1;
    fileMenu->insertItem(index, translateLiteral("Save as Default Bank"), kTagSaveDefaultBank, this);
}

UMenuBar* QuendrixApplication::createMenuBar()
{
    // Registers the command that the first start executes and that receiveMessage() picks up as
    // "Interpret".
    if (gCommandManager)
        gCommandManager->findOrCreateCommand("File", "Preferences...", nullptr);
    auto* bar = new UMenuBar(this, getName());
    // A menu bar can be made again, so the reference to the previous File menu is given up first.
    if (fileMenu)
        fileMenu->release();
    fileMenu = new UMenu(translateLiteral("File"));
    const auto commandKey = [](char letter) {
        return UKeyCode(uint8_t(letter), uint8_t(letter + UKeyCode::kCharacterKeyOffset), UKeyCode::kCommand);
    };
    if (UMenuItem* item = fileMenu->addItem(translateLiteral("Preferences..."), kTagPreferences, this)) {
        item->setKey(UKeyCode(0, 40, UKeyCode::kCommand));
        item->setName("preferences item");
    }
    fileMenu->addItem(UMenuItem::kSeparatorTitle, 0, nullptr);
    if (UMenuItem* item = fileMenu->addItem(translateLiteral("Save Program..."), kTagSaveProgram, this))
        item->setKey(commandKey('S'));
    if (UMenuItem* item = fileMenu->addItem(translateLiteral("Load Program..."), kTagLoadProgram, this))
        item->setKey(commandKey('O'));
    fileMenu->addItem(translateLiteral("Save Bank..."), kTagSaveBank, this);
    fileMenu->addItem(translateLiteral("Load Bank..."), kTagLoadBank, this);
    fileMenu->addItem(UMenuItem::kSeparatorTitle, 0, nullptr);
    if (UMenuItem* item = fileMenu->addItem(translateLiteral("Reset MIDI"), kTagResetMidi, this))
        item->setKey(commandKey('R'));
    fileMenu->addItem(UMenuItem::kSeparatorTitle, 0, nullptr);
    if (UMenuItem* item = fileMenu->addItem(translateLiteral("Quit"), 7, this)) {
        item->setKey(commandKey('Q'));
        item->setName("quit item");
    }
    fileMenu->setFlags(fileMenu->getFlags() | UMenuItem::kFixedEnabling);
    auto* help = new UMenu(translateLiteral("Help"));
    // This reference belongs to the fileMenu member, which outlives the call: addDefaultBankItem()
    // still uses it, and the destructor releases it.
    fileMenu->addRef();
    bar->addMenu(fileMenu);
    bar->setHelpMenu(help);
    return bar;
}

void QuendrixApplication::openWebPage(int32_t tag)
{
    // Each tag other than the first two opens the updates page, so callers pass only the three
    // page tags.
    const char* address = tag == kTagHomePage ? QUENDRIX_HOME_PAGE
                          : tag == kTagForum  ? QUENDRIX_FORUM_PAGE
                                              : QUENDRIX_UPDATES_PAGE;
    if (gHTMLBrowser)
        gHTMLBrowser->openURL(address);
}

int32_t QuendrixApplication::receiveMessage(FMessage* message)
{
    if (message->isName(kRenderIdleMessage)) {
        if (plug)
            plug->dispatch(effIdle);
        // Reported even without a plug-in, because the render thread is waiting for it.
        quendrixRenderIdleDone();
        return 1;
    }
    if (message->isName(kHandOverMessage)) {
        if (auto* request = cmCast<QuendrixHandOver>(message->getObject("HandOver"))) {
            if (documentsReady) {
                answerHandOver(request);
            } else {
                // The request outlives this message, so it is held until openLaunchDocuments() or
                // the destructor answers and releases it.
                request->incRef();
                waitingHandOvers.push_back(request);
            }
        }
        return 1;
    }
    if (message->isName(kQuitMessage)) {
        // Set ahead of the request, so canQuit() agrees without asking the user.
        quitConfirmed = true;
        if (gController)
            gController->requestQuit();
        return 1;
    }
    if (message->isName("MenuSelect")) {
        const int32_t tag = int32_t(message->getInt("Tag"));
        switch (tag) {
        case kTagAbout:
            // If the plug-in shows its own box the matter ends here; otherwise the message goes on
            // to the base class.
            if (plug && vendorAsk("SAbo"))
                return 1;
            break;
        case kTagPreferences:
            openSetupDialog();
            break;
        case kTagSaveProgram:
            if (plug)
                plug->saveProgram();
            break;
        case kTagLoadProgram:
            if (plug)
                plug->loadProgram();
            break;
        case kTagSaveBank:
            if (plug)
                plug->saveBank();
            break;
        case kTagSaveDefaultBank:
            if (plug && vendorAsk("SADB"))
                return 1;
            break;
        case kTagLoadBank:
            if (plug)
                plug->loadBank();
            break;
        case kTagResetMidi:
            if (midi)
                midi->resetMidi();
            break;
        case kTagHomePage:
        case kTagForum:
        case kTagUpdates:
            openWebPage(tag);
            break;
        case kTagHelp:
            if (plug && vendorAsk("SHel"))
                return 1;
            break;
        default:
            break;
        }
        // The base class sees the selection even after a case above has acted on it. If it returns
        // 0, tags above 1000 still count as handled, while a lower one such as Quit's 7 is
        // reported as not handled.
        const int32_t answer = UApplication::receiveMessage(message);
        return answer ? answer : (tag > 1000 ? 1 : 0);
    }
    if (message->isName("MenuCanSelect"))
        return 1;
    if (message->isName("Interpret"))
        if (auto* action = cmCast<GAction>(message->getObject("Action")))
            if (std::strcmp(action->getCategory(), "File") == 0 && std::strcmp(action->getName(), "Preferences") == 0) {
                openSetupDialog();
                return 1;
            }
    return GApplication::receiveMessage(message);
}

void QuendrixApplication::openSetupDialog()
{
    if (quendrixSetupOpener) {
        // An installed opener replaces the built-in dialog entirely, including the check for one
        // that is already open.
        quendrixSetupOpener(this);
        return;
    }
    if (setupDialog) {
        // There is at most one dialog; asking again brings it to the front.
        setupDialog->activateWindow();
        return;
    }
    setupDialog = new QuendrixSetupDialog(host, plug, midi);
    if (rewireMode) {
        const std::string title = std::string(setupDialog->getWindowTitle()) + getRewireTitleSuffix();
        setupDialog->setWindowTitle(title.c_str());
    }
    // Being a dependent lets update() clear the pointer when the user closes the dialog. Without
    // that, the next request would activate a window that no longer exists.
    setupDialog->addDependent(this);
    setupDialog->show();
}

void QuendrixApplication::update(CmObject* sender, int32_t message)
{
    if (sender && sender == setupDialog && message == kDestroyed)
        setupDialog = nullptr;
    GApplication::update(sender, message);
}

bool QuendrixApplication::canQuit()
{
    if (quitConfirmed)
        return true;
    // The question is only put while an editor window is open, so a headless player or a render
    // quits unasked.
    if (!plug || !host || !host->getEditorWindow(plug))
        return true;
    const int32_t answer = UAlert::ask(quendrixFormat(kQuitQuestion, getName()).c_str(), translateLiteral("Quit"),
                                       translateLiteral("Cancel"));
    if (answer != 1)
        return false;
    // Remembered, so a further check during the same quit does not ask again.
    quitConfirmed = true;
    return true;
}

void QuendrixApplication::showAbout(bool atStartup)
{
    // A render shows nothing.
    if (renderMode || getAboutWindow())
        return;
    auto* about = new UAboutDialog(atStartup, getName(), kAboutPicture, false);
    if (plug) {
        FTypes::Point size;
        about->getSize(size);
        // The plug-in's name goes in a strip along the bottom edge, as wide as the picture. Before
        // the plug-in is loaded the box appears without it.
        auto* name = new ULabel(FTypes::Rect(0, size.y - kAboutNameHeight, size.x, size.y), plug->getName().text(),
                                0, 0);
        UFont font(4, 12, UFont::kBold, 0);
        font.setColor(UColor(1));
        name->setFont(font);
        about->addView(name);
    }
    // Only the start-up window is noted; it is the one that startup() closes once the plug-in has
    // loaded or failed.
    if (atStartup)
        setAboutWindow(about);
    about->present();
}

void QuendrixApplication::closeAbout()
{
    // Calls that come before startup() has made the host are ignored, so the start-up window stays
    // up until loading has begun.
    if (host)
        UApplication::closeAbout();
}
