// The editor's commands: the key-command tables, the way a key or a menu
// item reaches BriselEditor::interpretCommand, the menus and the Global,
// program and sample commands, the keyboard's key menu and the external
// audio editor.

#include "sampler/editor/controllers/briseleditor.h"

#include "framework/commands/gaction.h"
#include "framework/core/fmessage.h"
#include "framework/core/fstartup.h"
#include "framework/core/utranslator.h"
#include "framework/gui/app/ualert.h"
#include "framework/gui/app/ucommondialog.h"
#include "framework/gui/app/ucontroller.h"
#include "framework/gui/app/ushellhelpers.h"
#include "framework/gui/draw/ukeycode.h"
#include "framework/gui/lists/umenu.h"
#include "framework/gui/skins/ucolortheme.h"
#include "framework/gui/skins/ucolorthememanager.h"
#include "framework/gui/values/uvalue.h"
#include "framework/gui/views/uwindow.h"
#include "platform/dialogs/dialogs.h"
#include "platform/launch/launch.h"
#include "sampler/browserbase/vskeypitch.h"
#include "sampler/editor/controllers/vseditorcontroller.h"
#include "sampler/editor/controllers/vskeyzonescontroller.h"
#include "sampler/editor/controllers/vstpanelcontroller.h"
#include "sampler/engine/vstsampler.h"
#include "sampler/engine/vstsamplervoices.h"
#include "sampler/files/platformutils.h"
#include "sampler/files/vstpath.h"
#include "sampler/model/vstsample.h"
#include "sampler/model/vstsamplerclipboard.h"
#include "sampler/model/vstsamplerpatch.h"
#include "sampler/model/vstsamplespool.h"
#include "sampler/pluginui/cview.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

// The web addresses of the Global menu; a build may set its own.
#ifndef BRISEL_HOMEPAGE_MAKER
#define BRISEL_HOMEPAGE_MAKER "https://www.korvelund.example/"
#endif
#ifndef BRISEL_HOMEPAGE_PRODUCT
#define BRISEL_HOMEPAGE_PRODUCT "https://www.korvelund.example/brisel/"
#endif
#ifndef BRISEL_PRODUCT_UPDATES
#define BRISEL_PRODUCT_UPDATES "https://www.korvelund.example/brisel/updates/"
#endif
#ifndef BRISEL_USER_FORUM
#define BRISEL_USER_FORUM "https://forum.korvelund.example/"
#endif
#ifndef BRISEL_ASSOCIATION_PAGE
#define BRISEL_ASSOCIATION_PAGE "https://www.imsta.org/"
#endif
#ifndef BRISEL_ASSOCIATION_TITLE
// Used as the menu title of the association page in buildGlobalMenu and, unlike the other titles
// of that submenu, not passed through text(). A build that sets its own BRISEL_ASSOCIATION_PAGE
// should set this too, or the item would name one page and open another.
#define BRISEL_ASSOCIATION_TITLE "www.imsta.org"
#endif

namespace {

using BriselKeyEntry = GCommandManager::KeyCommandEntry;

// Category and name are the real identity of a command: interpretCommand and its helpers compare
// them with strcmp, and the menu builders look them up with the same spelling. Renaming a row
// means changing every handler and menu that uses it. A row has either a character in the third
// column or a number in the fourth, and rows with neither have no key of their own. A command may
// have two rows, as "Delete" does, to answer to two keys.
const BriselKeyEntry kKeyTableA[] = {
    { "Page", "Global", 0, 45, 0 },
    { "Page", "Keyzone", 0, 46, 0 },
    { "Page", "Loop", 0, 47, 0 },
    { "Page", "Sound", 0, 48, 0 },
    { "Page", "Browser", 0, 49, 0 },
    { "Page", "Options", 0, 50, 0 },
    { "Page", "Macro", 0, 51, 0 },
    { "Page", "Envelope", 0, 48, 1 },
    { "Page", "Modulation", 0, 49, 1 },
    { "Page", "Plexor", 0, 50, 1 },
    { "Page", "FX", 0, 51, 1 },
    { "Page", "QuickControls", 0, 0, 0 },
    { "Edit", "Key Activate", 'A', 0, 3 },
    { "Edit", "Select None", 'A', 0, 5 },
    { "Edit", "Select All", 'A', 0, 4 },
    { "Edit", "Inverse Selection", 0, 0, 0 },
    { "Edit", "Undo", 'Z', 0, 4 },
    { "Edit", "Copy", 'C', 0, 4 },
    { "Edit", "Cut", 'X', 0, 4 },
    { "Edit", "Paste", 'V', 0, 4 },
    { "Edit", "Delete", 0, 22, 0 },
    { "Edit", "Delete", 0, 1, 0 },
    { "Navigate", "Zoom In", 'H', 0, 0 },
    { "Navigate", "Zoom Out", 'G', 0, 0 },
    { "Navigate", "Zoom In Vertical", 'H', 0, 1 },
    { "Navigate", "Zoom Out Vertical", 'G', 0, 1 },
    { "Navigate", "Left", 0, 11, 0 },
    { "Navigate", "Right", 0, 13, 0 },
    { "Navigate", "Select Left", 0, 12, 0 },
    { "Navigate", "Select Right", 0, 14, 0 },
    { "Navigate", "Move Left", 0, 11, 1 },
    { "Navigate", "Move Right", 0, 13, 1 },
    { "Navigate", "Move Up", 0, 12, 1 },
    { "Navigate", "Move Down", 0, 14, 1 },
    { "Navigate", "Size HiKey Left", 0, 11, 2 },
    { "Navigate", "Size HiKey Right", 0, 13, 2 },
    { "Navigate", "Size LoKey Left", 0, 11, 4 },
    { "Navigate", "Size LoKey Right", 0, 13, 4 },
    { "Navigate", "Size HiVel Up", 0, 12, 2 },
    { "Navigate", "Size HiVel Down", 0, 14, 2 },
    { "Navigate", "Size LoVel Up", 0, 12, 4 },
    { "Navigate", "Size LoVel Down", 0, 14, 4 },
    { "Navigate", "Focus LoKey", 0, 0, 0 },
    { "Navigate", "Focus HiKey", 0, 0, 0 },
    { "Navigate", "Focus LoVel", 0, 0, 0 },
    { "Navigate", "Focus HiVel", 0, 0, 0 },
    { "Navigate", "Focus RootKey", 0, 0, 0 },
    { "Global", "Clear All", 0, 0, 0 },
    { "Global", "Clear Current Program", 0, 0, 0 },
    { "Global", "Save All Programs with Samples", 0, 0, 0 },
    { "Global", "Save All Programs without Sample", 0, 0, 0 },
    { "Global", "Save 16 CH Programs with Samples", 0, 0, 0 },
    { "Global", "Save 16 CH Programs without Sample", 0, 0, 0 },
    { "Global", "Save Bank", 0, 0, 0 },
    { "Global", "Save as Default Bank", 0, 0, 0 },
    { "Global", "Save Content File", 0, 0, 0 },
    { "Global", "Save Content File (16 CH Programs)", 0, 0, 0 },
    { "Global", "Search in Directories", 0, 0, 0 },
    { "Global", "Help", 0, 0, 0 },
    { "Global", "History", 0, 0, 0 },
    { "Global", "HomePage Korvelund", 0, 0, 0 },
    { "Global", "HomePage Product", 0, 0, 0 },
    { "Global", "Product Update", 0, 0, 0 },
    { "Global", "Users Forum", 0, 0, 0 },
    { "Global", "HomePage IMSTA", 0, 0, 0 },
    { "Global", "About Content", 0, 0, 0 },
    { "Global", "About", 0, 0, 0 },
    { "Global", "Choose External Audio Editor", 0, 0, 0 },
};

// None of these rows carries a key; they are listed so that the command manager knows the names
// and addCommandItem can tie menu items to them. programCommand interprets them all, so a new row
// needs a branch there as well.
const BriselKeyEntry kKeyTableB[] = {
    { "Program", "New Folder", 0, 0, 0 },
    { "Program", "Create Folder per Sample", 0, 0, 0 },
    { "Program", "Load Folder", 0, 0, 0 },
    { "Program", "Save Folder", 0, 0, 0 },
    { "Program", "Load Program", 0, 0, 0 },
    { "Program", "Save Folder with Samples", 0, 0, 0 },
    { "Program", "Save Folder without Sample", 0, 0, 0 },
    { "Program", "Preload Samples", 0, 0, 0 },
    { "Program", "Reload Samples (from RAMSave)", 0, 0, 0 },
    { "Program", "Import Sample", 0, 0, 0 },
    { "Program", "Rename", 0, 0, 0 },
    { "Program", "Always Preload", 0, 0, 0 },
    { "Program", "Always in RAM", 0, 0, 0 },
    { "Program", "Mute", 0, 0, 0 },
    { "Program", "Unmute", 0, 0, 0 },
    { "Program", "Unmute All", 0, 0, 0 },
    { "Program", "Solo", 0, 0, 0 },
    { "Program", "Set as Active Program", 0, 0, 0 },
    { "Program", "Sort by Pitch", 0, 0, 0 },
    { "Program", "Sort by Alpha", 0, 0, 0 },
    { "Program", "Refresh (Loops and Tuning)", 0, 0, 0 },
    { "Program", "Refresh (only Loops)", 0, 0, 0 },
    { "Program", "Hide", 0, 0, 0 },
    { "Program", "Hide Others", 0, 0, 0 },
    { "Program", "Show Others", 0, 0, 0 },
    { "Program", "Show", 0, 0, 0 },
    { "Program", "Expand", 0, 0, 0 },
    { "Program", "Map Chromatic", 0, 0, 0 },
    { "Program", "Map on Black Keys", 0, 0, 0 },
    { "Program", "Map on White Keys", 0, 0, 0 },
    { "Program", "Map Velocity", 0, 0, 0 },
    { "Program", "Fill Gaps (Pitch)", 0, 0, 0 },
    { "Program", "Fill Gaps (Velocity)", 0, 0, 0 },
    { "Program", "Fill Gaps (Pitch+Velo)", 0, 0, 0 },
    { "Program", "Fill Gaps (Velo+Pitch)", 0, 0, 0 },
    { "Program", "Root to Low Key", 0, 0, 0 },
    { "Program", "Root to Mid Key", 0, 0, 0 },
    { "Program", "Root to High Key", 0, 0, 0 },
    { "Program", "X-Fade Pitch", 0, 0, 0 },
    { "Program", "X-Fade Velocity", 0, 0, 0 },
    { "Program", "Delete Pitch X-Fade", 0, 0, 0 },
    { "Program", "Delete Velocity X-Fade", 0, 0, 0 },
    { "Program", "Paste Parameters", 0, 0, 0 },
    { "Program", "Reset Parameters", 0, 0, 0 },
    { "Program", "Edit in External", 0, 0, 0 },
    { "Program", "Load Selected", 0, 0, 0 },
    { "Program", "Unload Selected", 0, 0, 0 },
    { "Program", "Search and Replace", 0, 0, 0 },
    { "Program", "Create KeySwitches per Sample", 0, 0, 0 },
    { "Program", "Create KeySwitches per Folder", 0, 0, 0 },
};

// "Sample" rows end in sampleCommand and "Loop" rows in doWaveCommand. "Select All" exists here
// under "Loop" and in the first table under "Edit"; the category decides which handler sees it
// first, so the two are separate commands.
const BriselKeyEntry kKeyTableC[] = {
    { "Sample", "Locate", 0, 0, 0 },
    { "Sample", "Search in Directories", 0, 0, 0 },
    { "Sample", "Replace", 0, 0, 0 },
    { "Sample", "Always in RAM", 0, 0, 0 },
    { "Sample", "Unload", 0, 0, 0 },
    { "Sample", "Load", 0, 0, 0 },
    { "Sample", "Rename", 0, 0, 0 },
    { "Sample", "X-Fade Pitch", 0, 0, 0 },
    { "Sample", "X-Fade Velocity", 0, 0, 0 },
    { "Sample", "Exclude from Automation", 0, 0, 0 },
    { "Sample", "Mute", 0, 0, 0 },
    { "Sample", "Solo/Unmute All", 0, 0, 0 },
    { "Sample", "Bring to Front", 0, 0, 0 },
    { "Sample", "Send to Back", 0, 0, 0 },
    { "Sample", "Center in Keyzone", 0, 0, 0 },
    { "Sample", "Edit in External", 0, 0, 0 },
    { "Sample", "Edit in Host", 0, 0, 0 },
    { "Sample", "Reset Parameters", 0, 0, 0 },
    { "Sample", "Copy Parameters", 0, 0, 0 },
    { "Sample", "Paste Parameters", 0, 0, 0 },
    { "Sample", "Play", 'P', 0, 0 },
    { "Loop", "Zoom to Loop", 0, 0, 0 },
    { "Loop", "Zoom to Start/End Offsets", 0, 0, 0 },
    { "Loop", "Zoom Full", 'F', 0, 1 },
    { "Loop", "Start/End Offsets to Loop", 0, 0, 0 },
    { "Loop", "Loop to Start/End Offsets", 0, 0, 0 },
    { "Loop", "Copy Loop to Release Loop", 0, 0, 0 },
    { "Loop", "Copy Release Loop to Loop", 0, 0, 0 },
    { "Loop", "Locate Start Loop", 0, 15, 0 },
    { "Loop", "Locate End Loop", 0, 16, 0 },
    { "Loop", "Select Loop", '1', 0, 0 },
    { "Loop", "Select Release Loop", '2', 0, 0 },
    { "Loop", "Play Loop", 'P', 0, 2 },
    { "Loop", "Select All", 'A', 0, 4 },
};

// Runs once the application object exists.
const FInitializer gBriselKeyCommandsInitializer(&BriselEditor::initKeyCommands, "BriselInitKeyCommands",
                                                 "GApplication");

// Exact, case-sensitive comparison. A null on either side gives false, even when both are null, so
// a missing name matches no command.
bool briselIs(const char* a, const char* b) { return a && b && !std::strcmp(a, b); }

int32_t briselModifiers() { return gController ? gController->getKeyModifiers() : 0; }

// The zones of a tree with the selection mark.
std::vector<VstSample*> briselSelectedZones(VstSamplerPatch* patch)
{
    // The zones are gathered before the caller touches them, so a loop over the result does not
    // depend on the iterator while it changes zones. A null patch gives an empty list, which
    // callers treat as "nothing selected".
    std::vector<VstSample*> zones;
    if (!patch)
        return zones;
    VstPatchSampleIterator walk(patch);
    for (VstSample* zone = walk.next(); zone; zone = walk.next())
        if (zone->isSelected())
            zones.push_back(zone);
    return zones;
}

// Stops at the first zone that passes the test. The test is a plain function pointer, so the
// lambdas given to it cannot capture anything. A null patch gives false.
bool briselAnyZone(VstSamplerPatch* patch, bool (*test)(const VstSample*))
{
    if (!patch)
        return false;
    VstPatchSampleIterator walk(patch);
    for (VstSample* zone = walk.next(); zone; zone = walk.next())
        if (test(zone))
            return true;
    return false;
}

// Counts the direct children only and leaves out empty slots, so the result can be lower than
// getChildCount. Null counts as 0, which lets buildProgramMenu pass getParent() without looking at
// it first.
int32_t briselCountFolders(const VstSamplerPatch* patch)
{
    int32_t n = 0;
    for (int32_t c = 0; patch && c < patch->getChildCount(); ++c)
        if (patch->getChild(c))
            ++n;
    return n;
}

std::string briselKeyName(int32_t key)
{
    char text[16] = {};
    getNoteName(key, text, sizeof text);
    return text;
}

// The format is often a translated text, so every translation has to keep exactly one %s. User
// text such as a program name goes in as the argument and not as the format, so a percent sign in
// it stays a plain character. "*** %s ***" with "Strings" gives "*** Strings ***". Results longer
// than 511 characters are cut.
std::string briselFormat(const char* format, const char* a)
{
    char text[512];
    std::snprintf(text, sizeof text, format, a);
    return text;
}

// Absolute, a regular file, executable.
bool briselIsExecutable(const std::string& path)
{
    if (path.empty() || path[0] != '/')
        return false;
    // stat follows symbolic links, so a link to a program passes. The test for a regular file is
    // needed because directories normally carry the execute permission too and would get through
    // access() alone.
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(path.c_str(), X_OK) == 0;
}

// A zone's audio file as an absolute path outside content files; empty
// otherwise.
std::string briselExternalPath(const VstSample* zone)
{
    const VstPath* path = zone ? zone->getSamplePath() : nullptr;
    const char* text = path ? path->getCString() : nullptr;
    if (!text || path->isUrl() || text[0] != '/')
        return std::string();
    return text;
}

// Writes what buildKeyMenu later reads back: 122 on the 0 to 123 scale in parameter 218 makes that
// menu add its "KS" mark, and parameter 212 holds the key it prints. Parameter 215 receives the
// same key. The key must lie in 0 to 127; createKeySwitches checks the upper end before it calls.
void briselSetKeySwitch(VstSample* zone, int32_t key)
{
    zone->setParameter(218, normalizeFromInt(122, 0, 123));
    zone->setParameter(212, normalizeFromInt(key, 0, 127));
    zone->setParameter(215, normalizeFromInt(key, 0, 127));
}

} // namespace

// The index runs from 0 to 2; any other index gives a null table with a count of 0, so count is
// set on every path. The sizes come from the arrays themselves and follow when rows are added. A
// fourth table needs a case here and a higher loop limit in initKeyCommands.
const GCommandManager::KeyCommandEntry* BriselEditor::getKeyCommandTable(int32_t table, int32_t& count)
{
    switch (table) {
    case 0:
        count = int32_t(sizeof kKeyTableA / sizeof kKeyTableA[0]);
        return kKeyTableA;
    case 1:
        count = int32_t(sizeof kKeyTableB / sizeof kKeyTableB[0]);
        return kKeyTableB;
    case 2:
        count = int32_t(sizeof kKeyTableC / sizeof kKeyTableC[0]);
        return kKeyTableC;
    default:
        count = 0;
        return nullptr;
    }
}

bool BriselEditor::initKeyCommands()
{
    if (!gCommandManager)
        return true;
    // Both lists are emptied first, so a second run replaces the commands instead of adding them
    // twice. This also drops whatever others had registered with the same manager before, so
    // additional commands have to be added after this has run.
    gCommandManager->removeAllKeyCommands();
    gCommandManager->removeAllCommands();
    for (int32_t t = 0; t < 3; ++t) {
        int32_t count = 0;
        const GCommandManager::KeyCommandEntry* table = getKeyCommandTable(t, count);
        gCommandManager->addKeyCommands(table, count);
    }
    return true;
}

// Gives a pointer into the table, which stays valid for the rest of the run: nothing is erased and
// a std::map does not move its entries when others are added. Callers rely on that when they hold
// one text while asking for the next, as the "Search and Replace" command does with its title.
// Null gives an empty string, and a text without a translation comes back in English.
const char* BriselEditor::text(const char* english)
{
    // Each text is translated once; the table keeps the answer.
    static std::map<std::string, std::string> cells;
    if (!english)
        return "";
    auto found = cells.find(english);
    if (found == cells.end()) {
        const char* translated = translateLiteral(english);
        found = cells.emplace(english, translated ? translated : english).first;
    }
    return found->second.c_str();
}

// Offers a key to the command manager before the window handles it. For a key that yields a
// character the virtual key is cleared in a copy, because the character rows of the tables have 0
// in that column. The base class gets the untouched original, so it still sees both values when no
// command took the key.
bool BriselEditorWindow::onKeyDown(const UKeyCode& key)
{
    UKeyCode command = key;
    if (command.character)
        command.virtualKey = 0;
    if (gCommandManager && gCommandManager->handleKey(command))
        return true;
    return BriselChildWindow::onKeyDown(key);
}

// Takes two messages for the editor itself and passes everything else to the controllers. An
// "Interpret" message that no handler accepted goes on to them as well, since handleInterpret
// answers 0 in that case.
int32_t BriselEditor::notify(FMessage* message)
{
    if (!message)
        return 0;
    if (message->isName("RightMouseClick")) {
        CmObject* view = message->getObject("MouseView");
        const char* name = view ? view->getClassName() : "";
        // The class name has to match exactly. A right click on a plain background view opens the
        // Global menu, while a control with another class name falls through to the controllers,
        // which can show a menu of their own. A message without "MouseView" has an empty name here
        // and matches nothing.
        for (const char* background : { "CFrame", "UImage", "UBaseView", "UView", "UChildWindow", "ULabel" })
            if (!std::strcmp(name, background))
                return showGlobalMenu() ? 1 : -1;
    }
    if (message->isName("Interpret")) {
        const int32_t answer = handleInterpret(message);
        if (answer)
            return answer;
    }
    return controllers.notify(message);
}

// Offers the command first to the view with the focus and only then to interpretCommand, so a
// focused view can keep a key for itself by answering 1. Returns 1 when someone took the command
// and 0 otherwise.
int32_t BriselEditor::handleInterpret(FMessage* message)
{
    // The focus view may send the same message back to the editor. The flag makes such a nested
    // call answer 0 at once, which ends the recursion. It is cleared at the single exit below, so
    // a new early return in between would leave the editor deaf to commands.
    if (interpretRunning)
        return 0;
    interpretRunning = true;
    int32_t answer = 0;
    if (gController)
        if (UView* focus = gController->getFocusView())
            if (focus->receiveMessage(message) == 1)
                answer = 1;
    CmObject* object = message->getObject("Action");
    if (!answer && object && object->isKindOf("GAction")) {
        auto* action = static_cast<GAction*>(object);
        // Copies are taken because a command can open dialogs and change a lot before it returns;
        // the two names then do not depend on the action object staying as it is.
        const std::string category = action->getCategory();
        const std::string name = action->getName();
        // While popupContextMenu has its menu open, the command counts as a menu command and keeps
        // the clicked program or zone. At any other time it counts as a key command:
        // interpretCommand then drops the context, and programCommand and "Paste" may choose a
        // marked folder as their target.
        keyCommandRunning = !contextMenuShown;
        const bool handled = interpretCommand(category.c_str(), name.c_str());
        keyCommandRunning = false;
        if (handled)
            answer = 1;
    }
    interpretRunning = false;
    return answer;
}

void BriselEditor::notice(int32_t code) { static_cast<UPluginEditor*>(this)->changed(code); }

// Routes a command by category, and true means it was taken. "Page", "Program" and "Global" are
// decided in their own branch, whatever the answer. A "Sample", "Edit", "Loop" or "Navigate"
// command that its first handler refuses goes on to the page being shown: the key zone page
// through keyZoneCommand, the loop page through its wave controller. Without a sampler nothing is
// interpreted.
bool BriselEditor::interpretCommand(const char* category, const char* name)
{
    VstSampler* sampler = getSampler();
    if (!category || !name || !sampler)
        return false;
    // A key has no clicked object. Clearing both pointers makes the branches below fall back to
    // the sampler's current sample and focus program.
    if (keyCommandRunning) {
        contextZone = nullptr;
        contextProgram = nullptr;
    }
    if (briselIs(category, "Page")) {
        // The position in this list is the page number given to selectPage, so the order has to
        // follow the kPage constants, and kPageCount must not exceed the number of names.
        // "Keyzone", for example, is entry 1 and selects page 1.
        static const char* const kPages[] = { "Global", "Keyzone", "Loop", "Sound", "Browser", "Options", "Macro" };
        for (int32_t p = 0; p < kPageCount; ++p)
            if (briselIs(name, kPages[p])) {
                selectPage(p);
                return true;
            }
        IController* sound = findController("sound");
        // Sets a value of the sound controller by name and notifies its listeners, so the sub-view
        // switches just as if the user had clicked. If the controller or the value is missing, or
        // the value is of another class, nothing happens.
        auto setSoundValue = [sound](const char* value, int32_t v) {
            CmObject* found = sound ? sound->findValue(value) : nullptr;
            if (found && found->isKindOf("UValue"))
                static_cast<UValue*>(found)->setValueNotify(v);
        };
        if (briselIs(name, "Envelope")) {
            selectPage(kPageSound);
            setSoundValue("selectSoundView", 0);
            setSoundValue("selectEnvView", 0);
            if (sound) {
                FMessage select("Select Envelope");
                sound->notify(&select);
            }
        } else if (briselIs(name, "Modulation") || briselIs(name, "Plexor")) {
            // These two share a sub-view and differ in one value. "Plexor" gives selectSoundView 1
            // and selectModulationView 1; "Modulation" gives 1 and 0. The page is selected first,
            // then the views inside it.
            selectPage(kPageSound);
            setSoundValue("selectSoundView", 1);
            setSoundValue("selectModulationView", briselIs(name, "Plexor") ? 1 : 0);
        } else if (briselIs(name, "FX")) {
            selectPage(kPageSound);
            setSoundValue("selectSoundView", 2);
        } else if (briselIs(name, "QuickControls")) {
            if (auto* panels = static_cast<VstPanelController*>(findControllerObject("panels", "VstPanelController")))
                panels->showPanel("quickControlsPanel");
        }
        return true;
    }
    // editCommand gets the first chance. What it refuses continues below: "Select None", or
    // "Select All" while the loop page is shown, goes to doWaveCommand and, if that refuses too,
    // to the handler of the current page.
    if (briselIs(category, "Edit") && editCommand(name))
        return true;
    if (briselIs(category, "Sample")) {
        // The zone under a context menu wins over the current sample, so the command hits what the
        // user clicked even when another zone is current.
        if (sampleCommand(contextZone ? contextZone : sampler->getCurrentSample(), category, name))
            return true;
    } else if (briselIs(category, "Program")) {
        return programCommand(contextProgram ? contextProgram : sampler->getFocusPatch(), category, name);
    } else if (briselIs(category, "Global")) {
        return globalCommand(category, name);
    } else if (briselIs(category, "Loop") || briselIs(category, "Edit")) {
        if (doWaveCommand(contextZone ? contextZone : sampler->getCurrentSample(), category, name))
            return true;
    }
    if (briselIs(category, "Navigate") && navigateCommand(name))
        return true;
    if (currentPage == kPageKeyZones)
        return keyZoneCommand(category, name);
    // Navigation that navigateCommand left alone ends here on the loop page. "Navigate"/"Left" is
    // an example: it is neither a channel step, a zone step nor a focus command, so the wave
    // controller is asked first and doWaveCommand after it.
    if (currentPage == kPageLoop) {
        auto* wave = static_cast<VsEditorController*>(findControllerObject("waveLoop", "VsEditorController"));
        if (wave && wave->doCommand(category, name))
            return true;
        return doWaveCommand(contextZone ? contextZone : sampler->getCurrentSample(), category, name);
    }
    return false;
}

// Works with two levels. The object is the clicked program or folder, or the focus program for a
// key; the program is what getProgramPatch gives for it. Cut and paste use the object, whereas
// copy, delete and the selection commands use the whole program. Returns false for names it does
// not know so that interpretCommand can try other handlers.
bool BriselEditor::editCommand(const char* name)
{
    VstSampler* sampler = getSampler();
    VstSamplerClipboard* clipboard = getClipboard();
    VstSamplerPatch* object = contextProgram ? contextProgram : sampler->getFocusPatch();
    VstSamplerPatch* program = object ? object->getProgramPatch() : nullptr;
    if (briselIs(name, "Key Activate")) {
        IController* options = findController("options");
        // Flips the option through the value on the options page when there is one, so its
        // listeners are notified of the new state. Otherwise the flag is flipped in the sampler
        // directly.
        CmObject* value = options ? options->findValue("keyActivatesSample") : nullptr;
        if (value && value->isKindOf("UValue"))
            static_cast<UValue*>(value)->setValueNotify(static_cast<UValue*>(value)->getValue() ? 0 : 1);
        else
            sampler->setOptionFlags(sampler->getOptionFlags() ^ VstSampler::kOptionKeyActivatesSample);
        return true;
    }
    if (briselIs(name, "Undo")) {
        VsEditorUpdateLock lock(this);
        // Undo needs no program. All three notifications follow because the step taken back may
        // have touched the program, a zone or the selection, and the editor cannot tell from here
        // which it was.
        if (clipboard)
            clipboard->undo();
        changeCode(IVsEditor::kNotifyProgramChanged);
        changeCode(IVsEditor::kNotifySampleChanged);
        changeCode(IVsEditor::kNotifySelectionChanged);
        return true;
    }
    if (briselIs(name, "Copy")) {
        if (clipboard && program)
            clipboard->writeXml(program);
        changeCode(IVsEditor::kNotifySelectionChanged);
        return true;
    }
    const bool cut = briselIs(name, "Cut");
    const bool del = briselIs(name, "Delete");
    const bool paste = briselIs(name, "Paste");
    // On the loop page this name is meant for the waveform. Leaving the flag false makes the
    // function return false below, and the command travels on to doWaveCommand.
    const bool selectAll = briselIs(name, "Select All") && currentPage != kPageLoop;
    const bool inverse = briselIs(name, "Inverse Selection");
    if (!cut && !del && !paste && !selectAll && !inverse)
        return false;
    // The command is known but has nothing to work on. It still counts as handled, so it does not
    // wander on to the page handlers.
    if (!program)
        return true;
    VsEditorUpdateLock lock(this);
    if (cut) {
        if (clipboard)
            clipboard->cut(object, true);
    } else if (del) {
        VstSettingsGroup edit("edit");
        // Starts at 0, so asking is the default; a stored value above 0 skips the question.
        int32_t dontAsk = 0;
        edit.getInt("DontAskForDelete", dontAsk);
        if (dontAsk <= 0) {
            bool stop = false;
            const int32_t answer = UAlert::ask(text("Are you sure you want to delete the selected programs/samples?"),
                                               text("Delete"), text("Cancel"), nullptr, &stop);
            if (stop)
                edit.setInt("DontAskForDelete", 1);
            // Answer 1 is the first button, "Delete". Any other way out of the dialog leaves here
            // before the clipboard or the program is touched.
            if (answer != 1)
                return true;
        }
        if (clipboard)
            clipboard->clearPrograms(program, true);
    } else if (paste) {
        // A menu pastes into the clicked object. With a key there is no clicked object, so a
        // marked folder inside an unmarked program becomes the target; if the program itself is
        // marked, or no folder is, the paste goes to the program.
        VstSamplerPatch* target = object;
        if (keyCommandRunning && !program->isMarked())
            if (VstSamplerPatch* folder = program->findMarkedChild())
                target = folder;
        if (clipboard)
            clipboard->paste(target, nullptr, false, false);
    } else if (selectAll) {
        program->selectAll();
    } else {
        program->invertSelection();
    }
    changeCode(IVsEditor::kNotifyProgramChanged);
    changeCode(IVsEditor::kNotifySelectionChanged);
    return true;
}

// Gives the same names different meanings per page. On the Macro and Global pages, Select Left and
// Right step the focus channel; elsewhere they step from zone to zone. Move Up and Down step the
// channel on every page except the key zone page, where this returns false so that keyZoneCommand
// can move the zones.
bool BriselEditor::navigateCommand(const char* name)
{
    VstSampler* sampler = getSampler();
    const bool moveUpDown = briselIs(name, "Move Up") || briselIs(name, "Move Down");
    if (currentPage == kPageMacro || currentPage == kPageGlobal || (moveUpDown && currentPage != kPageKeyZones)) {
        const int32_t focus = sampler->getFocusChannel();
        if (briselIs(name, "Select Left") || briselIs(name, "Move Up")) {
            // Channels run from 0 to 15 and wrap round: from 0 a step back gives 15, and below,
            // from 15 a step forward gives 0.
            sampler->setFocusChannel(focus <= 0 ? 15 : focus - 1);
            return true;
        }
        if (briselIs(name, "Select Right") || briselIs(name, "Move Down")) {
            sampler->setFocusChannel(focus >= 15 ? 0 : focus + 1);
            return true;
        }
    } else if (briselIs(name, "Select Left") || briselIs(name, "Select Right")) {
        stepZone(briselIs(name, "Select Right"));
        return true;
    }
    // All commands whose name begins with "Focus" share this path. The full name travels in the
    // message, so the top editor decides which field is meant. The command counts as taken even if
    // that controller does not exist.
    if (!std::strncmp(name, "Focus", 5)) {
        if (IController* top = findController("topEditor")) {
            FMessage focus("Focus");
            focus.setString("name", name);
            top->notify(&focus);
        }
        return true;
    }
    return false;
}

// Makes the next or previous zone current and selects it. If the current zone sits in a folder of
// the focus program, the step stays among the zones directly in that folder; otherwise it runs
// through every zone of the program. The list wraps at both ends, and an empty list changes
// nothing.
void BriselEditor::stepZone(bool forward)
{
    VstSampler* sampler = getSampler();
    VstSamplerPatch* program = sampler->getFocusPatch();
    if (!program)
        return;
    VstSample* current = sampler->getCurrentSample();
    // The containment test matters when the current sample belongs to another program: its folder
    // must not be used, so the step falls back to the focus program as a whole.
    VstSamplerPatch* level = current && current->getPatch() && program->containsChild(current->getPatch(), true)
                                 ? current->getPatch()
                                 : program;
    std::vector<VstSample*> zones;
    if (level == program) {
        VstPatchSampleIterator walk(program);
        for (VstSample* zone = walk.next(); zone; zone = walk.next())
            zones.push_back(zone);
    } else {
        for (int32_t i = 0; i < level->getSampleCount(); ++i)
            if (VstSample* zone = level->getSample(i))
                zones.push_back(zone);
    }
    if (zones.empty())
        return;
    const auto at = std::find(zones.begin(), zones.end(), current);
    // A missing current zone gets -1 and thus starts at the first zone going forward or at the
    // last going back. Otherwise the index wraps: with 5 zones, forward from 4 gives 5 % 5 = 0,
    // and back from 0 gives (0 + 4) % 5 = 4. Adding n - 1 instead of subtracting 1 keeps the
    // operand from going negative, where % in C++ would give -1.
    int32_t index = at == zones.end() ? -1 : int32_t(at - zones.begin());
    const int32_t n = int32_t(zones.size());
    if (index < 0)
        index = forward ? 0 : n - 1;
    else
        index = forward ? (index + 1) % n : (index + n - 1) % n;
    VsEditorUpdateLock lock(this);
    // With any modifier held the earlier selection stays, so stepping adds zones to it. Without
    // one the new zone is the only one selected.
    if (briselModifiers() == 0)
        program->deselectAll();
    sampler->setSampleSelected(zones[size_t(index)], true, false);
    sampler->changeCurrentSample(zones[size_t(index)]);
    // Reuses the menu command so that the key zone view brings the new zone into sight in the same
    // way.
    sampleCommand(zones[size_t(index)], "Sample", "Center in Keyzone");
    changeCode(IVsEditor::kNotifySelectionChanged);
}

// Handles what the key zone page understands: selecting none or all, zooming, scrolling, and
// moving or resizing the selected zones. Known names return true even when the program or the
// navigation is missing; false is kept for names that belong elsewhere.
bool BriselEditor::keyZoneCommand(const char* category, const char* name)
{
    VstSampler* sampler = getSampler();
    VstSamplerPatch* program = sampler->getFocusPatch();
    auto* kz = static_cast<VsKeyZonesController*>(findControllerObject("keyzones", "VsKeyZonesController"));
    if (briselIs(category, "Edit")) {
        if (!briselIs(name, "Select None") && !briselIs(name, "Select All"))
            return false;
        if (program) {
            if (briselIs(name, "Select All"))
                program->selectAll();
            else
                program->deselectAll();
        }
        changeCode(IVsEditor::kNotifyProgramChanged);
        changeCode(IVsEditor::kNotifySelectionChanged);
        return true;
    }
    if (!briselIs(category, "Navigate"))
        return false;
    VsNavigation* navigation = kz ? kz->getNavigation() : nullptr;
    if (briselIs(name, "Zoom In") || briselIs(name, "Zoom Out")) {
        if (navigation)
            navigation->setValueNotifyOf(briselIs(name, "Zoom In") ? "zoomInX" : "zoomOutX", 1);
        return true;
    }
    if (briselIs(name, "Zoom In Vertical") || briselIs(name, "Zoom Out Vertical")) {
        // The vertical zoom changes by 10 per key press and is set with a notification, so the
        // view follows. This code does not limit the sum itself.
        if (UValue* zoom = navigation ? navigation->findValueByTag(VsNavigation::kTagZoomY) : nullptr)
            zoom->setValueNotify(zoom->getValue() + (briselIs(name, "Zoom In Vertical") ? 10 : -10));
        return true;
    }
    if (briselIs(name, "Left") || briselIs(name, "Right")) {
        if (UValue* scroll = navigation ? navigation->findValueByTag(VsNavigation::kTagScrollX) : nullptr) {
            // One press scrolls by a tenth of the full range. The clamp keeps the position within
            // 0 to 1: from 0.05, "Left" would give -0.05 and ends at 0. Listeners are told in a
            // separate call because the normalized value is set first.
            const float step = briselIs(name, "Left") ? -0.1f : 0.1f;
            scroll->setNormalized(std::clamp(scroll->getNormalized() + step, 0.0f, 1.0f));
            scroll->notifyTarget();
        }
        return true;
    }
    // One row per command, giving what is added to each of the four edges of a zone. Equal
    // non-zero steps on both ends of a range are a move; a step on one end is a resize. The loop
    // below tells them apart by exactly that, so a new row needs no further code.
    struct Move
    {
        const char* name;
        int32_t lowKey, highKey, lowVelocity, highVelocity;
    };
    static const Move kMoves[] = {
        { "Move Left", -1, -1, 0, 0 },       { "Move Right", 1, 1, 0, 0 },        { "Move Up", 0, 0, 1, 1 },
        { "Move Down", 0, 0, -1, -1 },       { "Size HiKey Left", 0, -1, 0, 0 },  { "Size HiKey Right", 0, 1, 0, 0 },
        { "Size LoKey Left", -1, 0, 0, 0 },  { "Size LoKey Right", 1, 0, 0, 0 },  { "Size HiVel Up", 0, 0, 0, 1 },
        { "Size HiVel Down", 0, 0, 0, -1 },  { "Size LoVel Up", 0, 0, 1, 0 },     { "Size LoVel Down", 0, 0, -1, 0 },
    };
    for (const Move& move : kMoves) {
        if (!briselIs(name, move.name))
            continue;
        if (!program)
            return true;
        VsEditorUpdateLock lock(this);
        // Each selected zone is judged on its own, and one that cannot take the step stays as it
        // is while the others change. The new edges are computed into locals first, so a refused
        // zone is never left half changed.
        for (VstSample* zone : briselSelectedZones(program)) {
            const int32_t lk = std::clamp(zone->keyLow + move.lowKey, 0, 127);
            const int32_t hk = std::clamp(zone->keyHigh + move.highKey, 0, 127);
            const int32_t lv = std::clamp(zone->velocityLow + move.lowVelocity, 0, 127);
            const int32_t hv = std::clamp(zone->velocityHigh + move.highVelocity, 0, 127);
            // A move keeps the zone's size; a resize never turns a range over.
            const bool moveKeys = move.lowKey != 0 && move.lowKey == move.highKey;
            const bool moveVelocities = move.lowVelocity != 0 && move.lowVelocity == move.highVelocity;
            // The clamp alone would squash a zone at the border. Keys 120 to 127 with "Move Right"
            // give 121 and a clamped 127, a span of 6 instead of 7, so the zone stays put. Keys 60
            // to 60 with "Size HiKey Left" give a high key of 59 below the low key of 60 and are
            // refused as well. A resize beyond 127 is merely clamped.
            if (lk > hk || lv > hv || (moveKeys && hk - lk != zone->keyHigh - zone->keyLow)
                || (moveVelocities && hv - lv != zone->velocityHigh - zone->velocityLow))
                continue;
            zone->keyLow = lk;
            zone->keyHigh = hk;
            zone->velocityLow = lv;
            zone->velocityHigh = hv;
        }
        // Sent once after all zones are done, so the sampler sees the finished ranges rather than
        // one message per zone.
        sampler->patchChanged(program, false);
        if (kz)
            kz->redraw();
        changeCode(IVsEditor::kNotifySampleChanged);
        return true;
    }
    return false;
}

// Runs the commands of the Global menu. Most branches return true as soon as the name is known,
// including when the user cancels the dialog, so true does not mean that something was changed.
bool BriselEditor::globalCommand(const char* category, const char* name)
{
    if (!briselIs(category, "Global"))
        return false;
    VstSampler* sampler = getSampler();
    VsEditorUpdateLock lock(this);
    if (briselIs(name, "Clear All")) {
        if (UAlert::ask(text("Are you sure you want to clear all programs?"), text("Clear all"), text("Cancel")) == 1)
            clearAll();
        return true;
    }
    if (briselIs(name, "Clear Current Program")) {
        if (UAlert::ask(text("Are you sure you want to clear the current program?"), text("Clear current"),
                        text("Cancel"))
            == 1)
            clearProgram(nullptr);
        return true;
    }
    // The flags go to exportBank in this order. The rows for 16 channels differ from the "All
    // Programs" rows in loadedOnly, and "Save Bank" is the one row that does not write program
    // files.
    struct Export
    {
        const char* name;
        bool loadedOnly;
        bool withSamples;
        bool asProgramFiles;
    };
    static const Export kExports[] = {
        { "Save All Programs with Samples", false, true, true },
        { "Save All Programs without Sample", false, false, true },
        { "Save 16 CH Programs with Samples", true, true, true },
        { "Save 16 CH Programs without Sample", true, false, true },
        { "Save Bank", false, false, false },
    };
    for (const Export& e : kExports)
        if (briselIs(name, e.name)) {
            exportBank(e.loadedOnly, e.withSamples, e.asProgramFiles, nullptr);
            return true;
        }
    if (briselIs(name, "Repair FXP")) {
        repairProgramFiles();
        return true;
    }
    if (briselIs(name, "Search in Directories")) {
        // Starts from the current sample, which is why buildGlobalMenu offers this item only when
        // a current sample exists.
        searchMissingSamples(sampler ? sampler->getCurrentSample() : nullptr, true);
        return true;
    }
    if (briselIs(name, "Save Content File") || briselIs(name, "Save Content File (16 CH Programs)")) {
        // Both names share one export; the flag is true for the item limited to the 16 channel
        // programs.
        exportContentFile(briselIs(name, "Save Content File (16 CH Programs)"));
        return true;
    }
    if (briselIs(name, "About Content")) {
        aboutContent();
        return true;
    }
    if (briselIs(name, "Save as Default Bank")) {
        if (sampler)
            sampler->saveDefaultBank();
        return true;
    }
    if (briselIs(name, "Set Data Folder"))
        return true;
    if (briselIs(name, "Choose External Audio Editor")) {
        chooseExternalEditor();
        return true;
    }
    if (briselIs(name, "Help")) {
        showManual();
        return true;
    }
    if (briselIs(name, "History")) {
        openDocument("What_is_new.pdf");
        return true;
    }
    if (briselIs(name, "About")) {
        showAbout();
        return true;
    }
    struct Web
    {
        const char* name;
        const char* url;
    };
    // The names have to match the rows of the first key table and the items of the web submenu.
    // The addresses come from the macros at the top, so a build can change them without touching
    // this list.
    static const Web kWeb[] = {
        { "HomePage Korvelund", BRISEL_HOMEPAGE_MAKER }, { "HomePage Product", BRISEL_HOMEPAGE_PRODUCT },
        { "Product Update", BRISEL_PRODUCT_UPDATES },    { "Users Forum", BRISEL_USER_FORUM },
        { "HomePage IMSTA", BRISEL_ASSOCIATION_PAGE },
    };
    for (const Web& web : kWeb)
        if (briselIs(name, web.name)) {
            openUrl(web.url);
            return true;
        }
    return false;
}

// Adds an item tied to a command if the manager knows category and name; otherwise a plain item
// with the same title, which carries no command. A misspelt name therefore still shows up in the
// menu but does nothing through interpretCommand. Without a title the command name is shown. The
// result is null for a null menu, so callers test it before setting a check mark or disabling the
// item.
UMenuItem* BriselEditor::addCommandItem(UMenu* menu, const char* category, const char* name, const char* title,
                                        int32_t index)
{
    if (!menu)
        return nullptr;
    const char* shown = title ? title : name;
    if (gCommandManager && gCommandManager->findCommand(category, name))
        return menu->insertCommand(category, name, shown, index);
    return menu->insertItem(index, shown);
}

// Opens the menu at the mouse position. True says that the menu was put up, not that an item was
// chosen: the chosen command arrives separately through interpretCommand.
bool BriselEditor::popupCommandMenu(UMenu* menu)
{
    if (!menu || !gController)
        return false;
    FTypes::Point where;
    gController->getMousePosition(where);
    menu->popup(where, -1);
    return true;
}

void BriselEditor::buildGlobalMenu(UMenu* menu)
{
    VstSampler* sampler = getSampler();
    const char* g = "Global";
    addCommandItem(menu, g, "Clear All", text("Clear All..."));
    addCommandItem(menu, g, "Clear Current Program", text("Clear Current Program..."));
    // Submenus are filled and then handed to the parent with appendMenuItem; this code keeps no
    // hold on them afterwards, and popupContextMenu releases the top menu only.
    auto* archive = new UMenu(text("Archive"));
    addCommandItem(archive, g, "Save All Programs with Samples", text("Save All Programs with Samples..."));
    addCommandItem(archive, g, "Save All Programs without Sample", text("Save All Programs without Sample..."));
    addCommandItem(archive, g, "Save 16 CH Programs with Samples", text("Save 16 CH Programs with Samples..."));
    addCommandItem(archive, g, "Save 16 CH Programs without Sample", text("Save 16 CH Programs without Sample..."));
    addCommandItem(archive, g, "Save Bank", text("Save Bank..."));
    addCommandItem(archive, g, "Save as Default Bank", text("Save as Default Bank"));
    archive->addItem("~-~");
    addCommandItem(archive, g, "Save Content File", text("Save Brisel Content File..."));
    addCommandItem(archive, g, "Save Content File (16 CH Programs)",
                   text("Save Brisel Content File (only 16 CH Programs)..."));
    menu->appendMenuItem(archive);
    bool missing = false;
    // The search item appears only if some zone in the whole bank is missing. A current sample is
    // required too, because globalCommand passes it to the search.
    if (sampler && sampler->getCurrentSample())
        missing = briselAnyZone(sampler->getRootPatch(), [](const VstSample* z) { return z->isMissing(); });
    if (missing) {
        menu->addItem("~-~");
        addCommandItem(menu, g, "Search in Directories", text("Search in Directories..."));
    }
    menu->addItem("~-~");
    addCommandItem(menu, g, "Choose External Audio Editor", text("Choose External Audio Editor..."));
    // The skin's colours: "Edit Theme..." and the current theme's presets.
    menu->appendMenuItem(gColorThemeManager.buildMenu());
    menu->addItem("~-~");
    addCommandItem(menu, g, "Help", text("Help..."));
    addCommandItem(menu, g, "History", text("Version History..."));
    menu->addItem("~-~");
    auto* web = new UMenu(text("Korvelund on the Web"));
    addCommandItem(web, g, "HomePage Korvelund", text("Korvelund Homepage"));
    addCommandItem(web, g, "HomePage Product", text("Brisel Website"));
    addCommandItem(web, g, "Product Update", text("Product Updates"));
    addCommandItem(web, g, "Users Forum", text("User Forum"));
    web->addItem("~-~");
    addCommandItem(web, g, "HomePage IMSTA", BRISEL_ASSOCIATION_TITLE);
    menu->appendMenuItem(web);
    menu->addItem("~-~");
    addCommandItem(menu, g, "About Content", text("About Content..."));
    addCommandItem(menu, g, "About", "About Brisel 3...");
}

// Passes neither program nor zone, so an "Edit" or "Sample" command arriving while this menu is
// open would use the focus program or the current sample.
bool BriselEditor::showGlobalMenu()
{
    auto* menu = new UMenu;
    buildGlobalMenu(menu);
    return popupContextMenu(menu, nullptr, nullptr);
}

// Shows a menu for a clicked program or zone and takes over the caller's reference: the menu is
// released here, so it must not be null and must not be used after the call. Returns whether the
// menu could be shown.
bool BriselEditor::popupContextMenu(UMenu* menu, VstSamplerPatch* program, VstSample* zone)
{
    contextProgram = program;
    contextZone = zone;
    contextMenuShown = true;
    // The context is valid only during this call. A command that arrived later would find
    // contextMenuShown false, be taken for a key command, and lose the clicked object. The three
    // fields are therefore set before and reset after, in every case.
    const bool shown = popupCommandMenu(menu);
    contextMenuShown = false;
    contextProgram = nullptr;
    contextZone = nullptr;
    menu->release();
    return shown;
}

int32_t BriselEditor::getImportKey() const
{
    // The last played note picks the key for imports and mapping. With no usable note, for example
    // -1, key 48 is used. buildProgramMenu shows this same key in its titles, so the user sees
    // where the zones will go.
    const int32_t key = getLastNoteKey();
    return key >= 0 && key <= 127 ? key : 48;
}

// Builds the menu of a program or folder and shows only items that have something to work on. The
// texts say "Program" for a direct child of the root and "Folder" for anything deeper, while the
// command behind both is the same. Since programCommand gets its patch from popupContextMenu, the
// menu has to be opened with the patch it was built for.
void BriselEditor::buildProgramMenu(UMenu* menu, VstSamplerPatch* patch)
{
    VstSampler* sampler = getSampler();
    if (!menu || !patch || !sampler)
        return;
    const char* p = "Program";
    const char* e = "Edit";
    const bool folder = patch->getParent() && patch->getParent() != sampler->getRootPatch();
    const bool holds = patch->getTotalSampleCount() > 0 || briselCountFolders(patch) > 0;
    const bool selected = !briselSelectedZones(patch).empty();
    // Counts the patch itself too, so a value above 1 means there is at least one other folder
    // next to it. "Solo", "Hide Others" and "Show Others" make sense only then.
    const int32_t siblings = briselCountFolders(patch->getParent());
    const int32_t key = getImportKey();
    const std::string keyText = briselKeyName(key);
    menu->addItem(briselFormat("*** %s ***", patch->name()).c_str());
    menu->addItem("~-~");
    addCommandItem(menu, p, "New Folder", text("New Folder"));
    if (selected)
        addCommandItem(menu, p, "Create Folder per Sample", text("Create Folder per Sample"));
    addCommandItem(menu, p, "Load Folder", text("Load Folder(s)..."));
    addCommandItem(menu, p, "Save Folder", text(folder ? "Save Folder..." : "Save Program..."));
    addCommandItem(menu, p, "Load Program", text("Load Program(s)..."));
    auto* archive = new UMenu(text("Archive"));
    addCommandItem(archive, p, "Save Folder with Samples",
                   text(folder ? "Save Folder with Samples..." : "Save Program with Samples..."));
    addCommandItem(archive, p, "Save Folder without Sample",
                   text(folder ? "Save Folder without Sample..." : "Save Program without Sample..."));
    menu->appendMenuItem(archive);
    addCommandItem(menu, p, "Import Sample", briselFormat(text("Import Sample(s) (%s)..."), keyText.c_str()).c_str());
    menu->addItem("~-~");
    addCommandItem(menu, p, "Rename", text("Rename ..."));
    // These two tests look through the whole tree below the patch: one zone that is not loaded is
    // enough for "Preload Samples", and one unloaded on request is enough for the reload item.
    if (briselAnyZone(patch, [](const VstSample* z) { return !z->isLoaded(); }))
        addCommandItem(menu, p, "Preload Samples", text("Preload Samples"));
    if (briselAnyZone(patch, [](const VstSample* z) { return z->isUnloadedOnRequest(); }))
        addCommandItem(menu, p, "Reload Samples (from RAMSave)", text("Reload Samples (from RAMSave)"));
    if (UMenuItem* item = addCommandItem(menu, p, "Always Preload", text("Always Preload")))
        item->setChecked(patch->isAlwaysPreload());
    if (UMenuItem* item = addCommandItem(menu, p, "Always in RAM", text("Always in RAM")))
        item->setChecked(patch->isAlwaysInRam());
    if (holds) {
        if (folder && siblings > 1) {
            addCommandItem(menu, p, "Solo", text("Solo"));
            addCommandItem(menu, p, "Unmute All", text("Unmute All"));
        }
        if (patch->isAnyMuted())
            addCommandItem(menu, p, "Unmute", text("Unmute"));
        addCommandItem(menu, p, "Mute", text("Mute"));
    }
    if (UMenuItem* item = addCommandItem(menu, p, "Set as Active Program", text("Set as Active Program")))
        item->setChecked(patch == sampler->getFocusPatch());
    menu->addItem("~-~");
    addCommandItem(menu, e, "Undo", text("Undo"));
    menu->addItem("~-~");
    addCommandItem(menu, e, "Cut", text("Cut"));
    addCommandItem(menu, e, "Copy", text("Copy"));
    // The item stays visible but is disabled while the clipboard has nothing to paste, so the menu
    // keeps its layout.
    if (UMenuItem* item = addCommandItem(menu, e, "Paste", text("Paste")))
        item->setEnabled(getClipboard() && getClipboard()->canPaste());
    // editCommand gives "Delete" the enclosing program and not the clicked patch. Offering it only
    // for a marked patch keeps a click on an unmarked folder from looking as if that folder would
    // go.
    if (patch->isMarked())
        addCommandItem(menu, e, "Delete", text("Delete"));
    if (holds) {
        menu->addItem("~-~");
        addCommandItem(menu, e, "Select All", text("Select All"));
        addCommandItem(menu, e, "Inverse Selection", text("Inverse Selection"));
        auto* sort = new UMenu(text("Sort"));
        addCommandItem(sort, p, "Sort by Pitch", text("by pitch"));
        addCommandItem(sort, p, "Sort by Alpha", text("alphabetically"));
        menu->appendMenuItem(sort);
        if (folder) {
            if (patch->isHidden())
                addCommandItem(menu, p, "Show", text("Show"));
            else
                addCommandItem(menu, p, "Hide", text("Hide"));
            if (siblings > 1) {
                addCommandItem(menu, p, "Hide Others", text("Hide Others"));
                addCommandItem(menu, p, "Show Others", text("Show Others"));
            }
        }
    }
    // Everything in this block works on selected zones inside the patch, so the whole part is left
    // out when none is selected.
    if (selected) {
        menu->addItem("~-~");
        auto* map = new UMenu(text("Map Selected"));
        addCommandItem(map, p, "Expand", text("Expand (Pitch)"));
        addCommandItem(map, p, "Map Chromatic", briselFormat(text("Map Chromatic (%s)"), keyText.c_str()).c_str());
        // Only the item that fits the start key is shown, so mapping on black keys begins on a
        // black key and mapping on white keys on a white one.
        if (KeyPitch::isBlackKey(key))
            addCommandItem(map, p, "Map on Black Keys",
                           briselFormat(text("Map on Black Keys (%s)"), keyText.c_str()).c_str());
        else
            addCommandItem(map, p, "Map on White Keys",
                           briselFormat(text("Map on White Keys (%s)"), keyText.c_str()).c_str());
        addCommandItem(map, p, "Map Velocity", briselFormat(text("Map Velocity (%s)"), keyText.c_str()).c_str());
        addCommandItem(map, p, "Fill Gaps (Pitch)", text("Fill gaps (Pitch)"));
        addCommandItem(map, p, "Fill Gaps (Velocity)", text("Fill gaps (Velocity)"));
        addCommandItem(map, p, "Fill Gaps (Pitch+Velo)", text("Fill gaps (Pitch+Velocity)"));
        addCommandItem(map, p, "Fill Gaps (Velo+Pitch)", text("Fill gaps (Velocity+Pitch)"));
        menu->appendMenuItem(map);
        auto* root = new UMenu(text("Set Root Key Selected"));
        addCommandItem(root, p, "Root to Low Key", text("to low key"));
        addCommandItem(root, p, "Root to Mid Key", text("to mid key"));
        addCommandItem(root, p, "Root to High Key", text("to high key"));
        menu->appendMenuItem(root);
        auto* xfade = new UMenu(text("X-Fade Selected"));
        addCommandItem(xfade, p, "X-Fade Pitch", text("Pitch"));
        addCommandItem(xfade, p, "X-Fade Velocity", text("Velocity"));
        addCommandItem(xfade, p, "Delete Pitch X-Fade", text("Delete Pitch X-Fade"));
        addCommandItem(xfade, p, "Delete Velocity X-Fade", text("Delete Velocity X-Fade"));
        menu->appendMenuItem(xfade);
        auto* others = new UMenu(text("Others to Selected"));
        addCommandItem(others, p, "Refresh (Loops and Tuning)", text("Refresh (loops and tuning)"));
        addCommandItem(others, p, "Refresh (only Loops)", text("Refresh (loops only)"));
        addCommandItem(others, p, "Reset Parameters", text("Reset Parameters"));
        if (getClipboard() && getClipboard()->hasCopiedParameters())
            addCommandItem(others, p, "Paste Parameters", text("Paste Parameters"));
        others->addItem("~-~");
        // This call also reads the stored program path into externalEditorPath, which the next
        // lines use for the title. It has to come before them.
        if (findExternalEditor()) {
            char name[256] = {};
            VstPath editorPath(externalEditorPath.c_str());
            editorPath.getFileName(name);
            addCommandItem(others, p, "Edit in External",
                           briselFormat(text("Edit in External Editor [%s]"), name).c_str());
        }
        addCommandItem(others, p, "Create KeySwitches per Folder", text("Create KeySwitches per Folder"));
        addCommandItem(others, p, "Create KeySwitches per Sample", text("Create KeySwitches per Sample"));
        others->addItem("~-~");
        addCommandItem(others, p, "Load Selected", text("Load"));
        addCommandItem(others, p, "Unload Selected", text("Unload"));
        others->addItem("~-~");
        addCommandItem(others, p, "Search and Replace", text("Search and replace characters in filename..."));
        others->addItem("~-~");
        auto* output = new UMenu(text("Output"));
        buildOutputMenu(output, 1, 10000);
        others->appendMenuItem(output);
        menu->appendMenuItem(others);
    }
    if (holds) {
        menu->addItem("~-~");
        if (UMenuItem* info = menu->addItem("---------------- Info ----------------"))
            info->setEnabled(false);
        char size[64] = {};
        formatByteSize(size, sizeof size, double(patch->getAudioSize(true)));
        const int32_t zones = patch->getTotalSampleCount();
        const int32_t folders = briselCountFolders(patch);
        char line[256];
        // The format itself is a translated text, so a translation has to keep the number, kind
        // and order of its placeholders. Singular and plural are separate texts: 2 folders with 12
        // zones use "Contains %d folders (%d samples), %s", and one zone without folders uses
        // "Contains %d sample, %s".
        if (folders == 0)
            std::snprintf(line, sizeof line, text(zones == 1 ? "Contains %d sample, %s" : "Contains %d samples, %s"),
                          int(zones), size);
        else
            std::snprintf(line, sizeof line,
                          text(folders == 1 ? "Contains %d folder (%d samples), %s"
                                            : "Contains %d folders (%d samples), %s"),
                          int(folders), int(zones), size);
        menu->addItem(line);
        // Both start at -1, so the line is left out when getKeyExtent finds no keys to report.
        int32_t low = -1;
        int32_t high = -1;
        patch->getKeyExtent(low, high);
        if (low >= 0 && high >= low) {
            std::snprintf(line, sizeof line, text("low key %s  (%d) - high key %s  (%d)"), briselKeyName(low).c_str(),
                          int(low), briselKeyName(high).c_str(), int(high));
            menu->addItem(line);
        }
    } else if (folder && siblings > 1) {
        // An empty folder skipped the block above that offers these two items, so they are added
        // here; hiding or showing the neighbours does not depend on what this folder holds.
        menu->addItem("~-~");
        addCommandItem(menu, p, "Hide Others", text("Hide Others"));
        addCommandItem(menu, p, "Show Others", text("Show Others"));
    }
}

bool BriselEditor::showProgramMenu(VstSamplerPatch* patch)
{
    if (!patch)
        return false;
    auto* menu = new UMenu;
    buildProgramMenu(menu, patch);
    return popupContextMenu(menu, patch, nullptr);
}

namespace {

// Turns the zone's info text into one menu item per line. A trailing carriage return and a leading
// "-T" are removed, and empty lines are dropped. "-TRate\r\n\r\nMono" gives the two items "Rate"
// and "Mono".
void briselInfoLines(UMenu* menu, VstSample* zone)
{
    if (UMenuItem* info = menu->addItem("---------------- Info ----------------"))
        info->setEnabled(false);
    FTypes::String text;
    zone->getInfoText(&text, true, true);
    std::string all = text.text() ? text.text() : "";
    size_t start = 0;
    while (start < all.size()) {
        // The last line may lack a newline; its end is then the end of the text, start moves one
        // past the size, and the loop stops.
        size_t end = all.find('\n', start);
        if (end == std::string::npos)
            end = all.size();
        std::string line = all.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.compare(0, 2, "-T") == 0)
            line.erase(0, 2);
        if (!line.empty())
            menu->addItem(line.c_str());
        start = end + 1;
    }
}

} // namespace

// Builds the menu of a zone in the key zone view or a list. Check marks and disabled items are
// read from the zone at this moment, so the menu has to be built anew each time it is shown.
void BriselEditor::buildSampleMenu(UMenu* menu, VstSample* zone)
{
    VstSampler* sampler = getSampler();
    if (!menu || !zone || !sampler)
        return;
    const char* s = "Sample";
    const char* e = "Edit";
    char name[128] = "?";
    zone->getName(name);
    menu->addItem(briselFormat("*** %s ***", name[0] ? name : "?").c_str());
    menu->addItem("~-~");
    if (!zone->isLoaded() && zone->isMissing()) {
        addCommandItem(menu, s, "Locate", text("Locate..."));
        addCommandItem(menu, s, "Search in Directories", text("Search in Directories..."));
    }
    addCommandItem(menu, s, "Replace", text("Replace..."));
    addCommandItem(menu, s, "Rename", text("Rename ..."));
    // The item is disabled for a zone of a single key, since a fade over pitch needs at least two
    // keys. The velocity item below asks the same of the velocity range.
    if (UMenuItem* item = addCommandItem(menu, s, "X-Fade Pitch", text("X-Fade Pitch")))
        item->setEnabled(zone->keyLow != zone->keyHigh && zone->releaseMode != 3);
    if (UMenuItem* item = addCommandItem(menu, s, "X-Fade Velocity", text("X-Fade Velocity")))
        item->setEnabled(zone->velocityHigh > zone->velocityLow);
    if (UMenuItem* item = addCommandItem(menu, s, "Exclude from Automation", text("Exclude from Automation")))
        item->setChecked((zone->muteWord & VstSample::kMuteExcludeFromAutomation) != 0);
    menu->addItem("~-~");
    if (UMenuItem* item = addCommandItem(menu, s, "Mute", text("Mute")))
        item->setChecked(zone->isMuted());
    addCommandItem(menu, s, "Solo/Unmute All", text("Solo/Unmute All"));
    addCommandItem(menu, s, "Bring to Front", text("Bring To Front"));
    addCommandItem(menu, s, "Send to Back", text("Send To Back"));
    addCommandItem(menu, s, "Center in Keyzone", text("Center in Keyzone"));
    menu->addItem("~-~");
    // Editing in the host takes precedence, and the external editor is offered only when the host
    // cannot do it. The external item also needs a file outside content files and an editor that
    // still exists; findExternalEditor fills externalEditorPath for the title and is therefore the
    // last test.
    if (sampler->canHostDo("editFile") > 0) {
        addCommandItem(menu, s, "Edit in Host", briselFormat(text("Edit in %s"), hostName().c_str()).c_str());
    } else if ((zone->isLoaded() || !zone->isMissing()) && !briselExternalPath(zone).empty()
               && findExternalEditor()) {
        char editorName[256] = {};
        VstPath editorPath(externalEditorPath.c_str());
        editorPath.getFileName(editorName);
        addCommandItem(menu, s, "Edit in External", briselFormat(text("Edit in External Editor [%s]"), editorName).c_str());
    }
    // Tests the same state bit that sampleCommand reads when it toggles the setting, so the mark
    // shows what a click will reverse.
    if (UMenuItem* item = addCommandItem(menu, s, "Always in RAM", text("Always in RAM")))
        item->setChecked((zone->state & VstSample::kStateWholeSample) != 0);
    if (zone->isLoaded())
        addCommandItem(menu, s, "Unload", text("Unload"));
    else
        addCommandItem(menu, s, "Load", text("Load"));
    menu->addItem("~-~");
    addCommandItem(menu, e, "Undo", text("Undo"));
    menu->addItem("~-~");
    VstSamplerPatch* program = sampler->getFocusPatch();
    // This menu is opened with a zone but no program, so editCommand would act on the focus
    // program. The items are offered only if the zone belongs to that program; otherwise a click
    // on a zone would edit a different one.
    if (program && zone->getPatch() && zone->getPatch()->getProgramPatch() == program) {
        addCommandItem(menu, e, "Cut", text("Cut"));
        addCommandItem(menu, e, "Copy", text("Copy"));
        if (UMenuItem* item = addCommandItem(menu, e, "Paste", text("Paste")))
            item->setEnabled(getClipboard() && getClipboard()->canPaste());
        addCommandItem(menu, e, "Delete", text("Delete"));
    }
    auto* parameters = new UMenu(text("Parameters"));
    addCommandItem(parameters, s, "Reset Parameters", text("Reset Parameters"));
    addCommandItem(parameters, s, "Copy Parameters", text("Copy Parameters"));
    addCommandItem(parameters, s, "Paste Parameters", text("Paste Parameters"));
    menu->appendMenuItem(parameters);
    menu->addItem("~-~");
    briselInfoLines(menu, zone);
}

bool BriselEditor::showSampleMenu(VstSample* zone)
{
    if (!zone)
        return false;
    auto* menu = new UMenu;
    buildSampleMenu(menu, zone);
    return popupContextMenu(menu, nullptr, zone);
}

// The menu for a zone shown as a waveform. Most items use the "Loop" category and go straight to
// doWaveCommand with the clicked zone, whatever the selection in the program is.
void BriselEditor::buildWaveSampleMenu(UMenu* menu, VstSample* zone)
{
    VstSampler* sampler = getSampler();
    if (!menu || !zone || !sampler)
        return;
    const char* l = "Loop";
    char name[128] = "?";
    zone->getName(name);
    menu->addItem(briselFormat("*** %s ***", name[0] ? name : "?").c_str());
    menu->addItem("~-~");
    addCommandItem(menu, "Sample", "Rename", text("Rename ..."));
    auto* zoom = new UMenu(text("Zoom"));
    addCommandItem(zoom, l, "Zoom to Loop", text("Zoom to Loop"));
    addCommandItem(zoom, l, "Zoom to Start/End Offsets", text("Zoom to Start/End Offsets"));
    addCommandItem(zoom, l, "Zoom Full", text("Zoom Full"));
    menu->appendMenuItem(zoom);
    addCommandItem(menu, l, "Start/End Offsets to Loop", text("Start/End Offsets to Loop"));
    addCommandItem(menu, l, "Loop to Start/End Offsets", text("Loop to Start/End Offsets"));
    addCommandItem(menu, l, "Copy Loop to Release Loop", text("Copy Loop to Release Loop"));
    addCommandItem(menu, l, "Copy Release Loop to Loop", text("Copy Release Loop to Loop"));
    menu->addItem("~-~");
    if (sampler->canHostDo("editFile") > 0) {
        addCommandItem(menu, "Sample", "Edit in Host", briselFormat(text("Edit in %s"), hostName().c_str()).c_str());
    } else if (!briselExternalPath(zone).empty() && findExternalEditor()) {
        char editorName[256] = {};
        VstPath editorPath(externalEditorPath.c_str());
        editorPath.getFileName(editorName);
        addCommandItem(menu, "Sample", "Edit in External",
                       briselFormat(text("Edit in External Editor [%s]"), editorName).c_str());
    }
    if (zone->isLoaded())
        addCommandItem(menu, "Sample", "Unload", text("Unload"));
    else
        addCommandItem(menu, "Sample", "Load", text("Load"));
    menu->addItem("~-~");
    // The names "Left" and "Right" are the general navigation commands; the loop page gives them
    // the meaning in these titles, because its wave controller receives them after navigateCommand
    // has passed. The same commands scroll the view on the key zone page.
    addCommandItem(menu, "Navigate", "Left", text("Locate Start Offset"));
    addCommandItem(menu, "Navigate", "Right", text("Locate End Offset"));
    addCommandItem(menu, l, "Select Loop", text("Select Loop"));
    addCommandItem(menu, l, "Select Release Loop", text("Select Release Loop"));
    addCommandItem(menu, l, "Locate Start Loop", text("Locate Start Loop"));
    addCommandItem(menu, l, "Locate End Loop", text("Locate End Loop"));
    menu->addItem("~-~");
    addCommandItem(menu, "Edit", "Undo", text("Undo"));
    menu->addItem("~-~");
    // Uses the "Loop" category on purpose: "Edit"/"Select All" would select all zones of the
    // program when another page is shown.
    addCommandItem(menu, l, "Select All", text("Select All"));
    menu->addItem("~-~");
    briselInfoLines(menu, zone);
}

bool BriselEditor::showWaveSampleMenu(VstSample* zone)
{
    if (!zone)
        return false;
    auto* menu = new UMenu;
    buildWaveSampleMenu(menu, zone);
    return popupContextMenu(menu, nullptr, zone);
}

// Runs a command on one program or folder. Branches that change something end with a notification
// so that the views are redrawn, and a cancelled dialog still returns true. False means the name
// is unknown, and since interpretCommand returns this answer directly, no other handler is tried.
bool BriselEditor::programCommand(VstSamplerPatch* patch, const char* category, const char* name)
{
    VstSampler* sampler = getSampler();
    if (!briselIs(category, "Program") || !patch || !sampler)
        return false;
    VsEditorUpdateLock lock(this);
    VstSamplerClipboard* clipboard = getClipboard();
    VstSamplerPatch* program = patch->getProgramPatch();
    VstSamplerPatch* root = sampler->getRootPatch();
    // A key command on a program that holds a selected folder works on that folder.
    if (keyCommandRunning && program && !program->isMarked()) {
        // Only the listed commands are redirected. Others, such as saving, loading and mapping,
        // stay with the program even when a folder in it is marked.
        for (const char* folderCommand : { "New Folder", "Create Folder per Sample", "Rename", "Mute", "Unmute",
                                           "Unmute All", "Solo" })
            if (briselIs(name, folderCommand))
                if (VstSamplerPatch* folder = program->findMarkedChild())
                    patch = folder;
    }
    if (briselIs(name, "Load Folder") || briselIs(name, "Load Program")) {
        loadProgramFilesAsked(patch, briselIs(name, "Load Folder"));
        notice(IVsEditor::kNotifyProgramChanged);
        return true;
    }
    if (briselIs(name, "Save Folder") || briselIs(name, "Save Folder with Samples")
        || briselIs(name, "Save Folder without Sample")) {
        // The two flags split the three commands: "Save Folder" gives false and false, "with
        // Samples" true and true, "without Sample" true and false.
        saveProgram(patch, !briselIs(name, "Save Folder"), briselIs(name, "Save Folder with Samples"));
        return true;
    }
    if (briselIs(name, "Import Sample") || briselIs(name, "Import Sample (Clear)")) {
        VstZoneRanges range;
        // Low and high key are the same, so the range handed to the import starts as the single
        // key shown in the menu title.
        range.keyLow = range.keyHigh = getImportKey();
        importSamples(patch, range, briselIs(name, "Import Sample (Clear)"));
        return true;
    }
    const int32_t importKey = getImportKey();
    auto ranges = [](int32_t low, int32_t high) {
        VstZoneRanges r;
        r.keyLow = low;
        r.keyHigh = high;
        r.velocityLow = 0;
        r.velocityHigh = 127;
        return r;
    };
    if (briselIs(name, "New Folder")) {
        patch->newFolder();
        notice(IVsEditor::kNotifyProgramChanged);
    } else if (briselIs(name, "Create Folder per Sample")) {
        // The copy is taken before the change, so the clipboard holds the program as it was. Other
        // branches that alter parameters follow the same order.
        if (clipboard)
            clipboard->copyProgram(patch);
        patch->createFolderPerSample();
        notice(IVsEditor::kNotifyProgramChanged);
    } else if (briselIs(name, "Preload Samples")) {
        UWaitCursorScope wait(true);
        patch->loadSamples(true, false);
        notice(IVsEditor::kNotifyProgramChanged);
    } else if (briselIs(name, "Reload Samples (from RAMSave)")
               || briselIs(name, "Reload Samples (from RAMSave) only unmuted")) {
        const bool unmutedOnly = briselIs(name, "Reload Samples (from RAMSave) only unmuted");
        // Activity is switched on for the time of the loop and off after it. Nothing between the
        // two may return early, or the display would stay on.
        editorValues.setValueOf("showActivity", 1);
        VstPatchSampleIterator walk(patch);
        for (VstSample* zone = walk.next(); zone; zone = walk.next())
            if (zone->isUnloadedOnRequest() && (!unmutedOnly || !zone->isMuted()))
                zone->loadAudio(false);
        notice(IVsEditor::kNotifyProgramChanged);
        editorValues.setValueOf("showActivity", 0);
    } else if (briselIs(name, "Rename")) {
        std::string entered;
        const bool top = patch->getParent() == root;
        if (UCommonDialog::askText(text("Rename to ..."), text(top ? "Program name" : "Folder name"), patch->name(),
                                   entered, false)) {
            // The name is trimmed before it is set, so blanks typed around it do not become part
            // of it. Cancelling the dialog leaves the name alone.
            FTypes::String trimmed(entered.c_str());
            trimmed.trim();
            sampler->setPatchName(patch, trimmed.text());
            changeCode(IVsEditor::kNotifyProgramChanged);
        }
    } else if (briselIs(name, "Always Preload")) {
        patch->setAlwaysPreload(!patch->isAlwaysPreload());
        sampler->updateLoadedPrograms();
    } else if (briselIs(name, "Always in RAM")) {
        patch->setAlwaysInRam(!patch->isAlwaysInRam());
    } else if (briselIs(name, "Mute")) {
        patch->setMuted(true, false);
        notice(IVsEditor::kNotifyProgramChanged);
    } else if (briselIs(name, "Unmute")) {
        patch->setMuted(false, false);
        // Only a direct child of the root is also made visible; a folder further down keeps its
        // hidden state when it is unmuted.
        if (patch->getParent() == root)
            patch->setHidden(false, false);
        notice(IVsEditor::kNotifyProgramChanged);
    } else if (briselIs(name, "Unmute All") || briselIs(name, "Solo")) {
        VstSamplerPatch* parent = patch->getParent();
        const bool solo = briselIs(name, "Solo");
        // Solo hides and mutes the patch's neighbours and mutes the zones lying loose in the
        // parent. "Unmute All" runs the same loops with the opposite value, includes the patch,
        // and leaves it as the one marked folder. With folders A, B and C, Solo on B hides and
        // mutes A and C. Holding the command modifier skips this step, so folders soloed before
        // stay audible and B joins them.
        if (parent && !(solo && (briselModifiers() & UKeyCode::kCommand))) {
            for (int32_t c = 0; c < parent->getChildCount(); ++c) {
                VstSamplerPatch* folder = parent->getChild(c);
                if (!folder || (solo && folder == patch))
                    continue;
                folder->deselectAllSamples();
                folder->setMarked(!solo && folder == patch);
                folder->setHidden(solo, false);
                folder->setMuted(solo, false);
            }
            for (int32_t i = 0; i < parent->getSampleCount(); ++i)
                if (VstSample* zone = parent->getSample(i))
                    zone->setMuted(solo);
        }
        if (solo) {
            // The patch is shown and unmuted even if an earlier Solo on a neighbour had hidden it.
            // The folders above it are made visible as well, because the patch could not be seen
            // inside a hidden parent. The root is left out.
            patch->setHidden(false, false);
            patch->setMuted(false, false);
            for (VstSamplerPatch* up = patch->getParent(); up && up != root; up = up->getParent())
                up->setHidden(false, false);
        }
        notice(IVsEditor::kNotifyProgramChanged);
    } else if (briselIs(name, "Set as Active Program")) {
        // A direct child of the root has a slot and is assigned to the focus channel. A deeper
        // folder gives -1 and becomes the focus patch without changing the channel's program.
        const int32_t slot = root ? root->indexOfChild(patch) : -1;
        if (slot >= 0)
            sampler->setChannelProgram(sampler->getFocusChannel(), slot, true, false);
        else
            sampler->setFocusPatch(patch);
        changeCode(IVsEditor::kNotifyProgramChanged);
    } else if (briselIs(name, "Sort by Pitch") || briselIs(name, "Sort by Alpha")) {
        if (briselIs(name, "Sort by Pitch"))
            patch->sortByPitch();
        else
            patch->sortByName();
        notice(IVsEditor::kNotifyProgramChanged);
    } else if (briselIs(name, "Refresh (Loops and Tuning)") || briselIs(name, "Refresh (only Loops)")) {
        patch->refreshSamples(true, briselIs(name, "Refresh (Loops and Tuning)"));
        notice(IVsEditor::kNotifyProgramChanged);
    } else if (briselIs(name, "Hide") || briselIs(name, "Show")) {
        const bool hide = briselIs(name, "Hide");
        // The mark is removed before hiding, so no folder stays marked while it is out of sight.
        if (hide)
            patch->setMarked(false);
        patch->setHidden(hide, false);
        if (!hide)
            for (VstSamplerPatch* up = patch->getParent(); up && up != root; up = up->getParent())
                up->setHidden(false, false);
        notice(IVsEditor::kNotifyProgramChanged);
    } else if (briselIs(name, "Hide Others") || briselIs(name, "Show Others")) {
        VstSamplerPatch* parent = patch->getParent();
        for (int32_t c = 0; parent && c < parent->getChildCount(); ++c)
            if (VstSamplerPatch* folder = parent->getChild(c))
                if (folder != patch)
                    folder->setHidden(briselIs(name, "Hide Others"), false);
        notice(IVsEditor::kNotifyProgramChanged);
    } else if (briselIs(name, "Expand")) {
        patch->expandKeyRanges(true);
        changeCode(IVsEditor::kNotifyProgramChanged);
    } else if (briselIs(name, "Map Chromatic")) {
        patch->mapChromatic(importKey, 1, true);
        changeCode(IVsEditor::kNotifyProgramChanged);
    } else if (briselIs(name, "Map on Black Keys")) {
        // Key 48 is a C, a white key, and also the fallback of getImportKey. The mapping then
        // starts on 49, the black key next to it.
        patch->mapOnBlackKeys(importKey == 48 ? 49 : importKey, true);
        changeCode(IVsEditor::kNotifyProgramChanged);
    } else if (briselIs(name, "Map on White Keys")) {
        patch->mapOnWhiteKeys(importKey, true);
        changeCode(IVsEditor::kNotifyProgramChanged);
    } else if (briselIs(name, "Map Velocity")) {
        patch->mapVelocity(ranges(importKey, importKey), true);
        changeCode(IVsEditor::kNotifyProgramChanged);
    } else if (!std::strncmp(name, "Fill Gaps (", 11)) {
        // The position in this list is the kind given to fillGaps, so the order must stay. The
        // prefix test above compares the 11 characters of "Fill Gaps (", and a name with that
        // beginning but an unknown ending returns false.
        static const char* const kKinds[] = { "Fill Gaps (Pitch)", "Fill Gaps (Velocity)", "Fill Gaps (Pitch+Velo)",
                                              "Fill Gaps (Velo+Pitch)" };
        for (int32_t kind = 0; kind < 4; ++kind)
            if (briselIs(name, kKinds[kind])) {
                patch->fillGaps(kind, true);
                changeCode(IVsEditor::kNotifyProgramChanged);
                return true;
            }
        return false;
    } else if (briselIs(name, "Root to Low Key") || briselIs(name, "Root to Mid Key")
               || briselIs(name, "Root to High Key")) {
        // Low, mid and high become 0, 1 and 2. Both notifications are sent, as the root keys show
        // in the zone's values and in the view of the program.
        patch->setRootKeys(briselIs(name, "Root to Low Key") ? 0 : briselIs(name, "Root to Mid Key") ? 1 : 2, true);
        changeCode(IVsEditor::kNotifySampleChanged);
        notice(IVsEditor::kNotifyProgramChanged);
    } else if (briselIs(name, "X-Fade Pitch") || briselIs(name, "Delete Pitch X-Fade")) {
        patch->setKeyCrossFades(briselIs(name, "X-Fade Pitch"), true);
        notice(IVsEditor::kNotifyProgramChanged);
    } else if (briselIs(name, "X-Fade Velocity") || briselIs(name, "Delete Velocity X-Fade")) {
        patch->setVelocityCrossFades(briselIs(name, "X-Fade Velocity"), true);
        notice(IVsEditor::kNotifyProgramChanged);
    } else if (briselIs(name, "Paste Parameters")) {
        if (clipboard) {
            clipboard->copyProgram(patch);
            clipboard->pasteParametersToSelection(patch);
        }
        changeCode(IVsEditor::kNotifySampleChanged);
        notice(IVsEditor::kNotifyProgramChanged);
    } else if (briselIs(name, "Reset Parameters")) {
        if (UAlert::ask(text("Are you sure you want to reset the parameters?"), text("Reset Parameters"),
                        text("Cancel"))
            == 1) {
            if (clipboard) {
                clipboard->copyProgram(patch);
                clipboard->resetParametersOfSelection(patch);
            }
            changeCode(IVsEditor::kNotifySampleChanged);
            notice(IVsEditor::kNotifyProgramChanged);
        }
    } else if (briselIs(name, "Edit in External")) {
        // Null stands for all selected zones of the focus program, see editInExternalEditor.
        editInExternalEditor(nullptr);
    } else if (briselIs(name, "Load Selected")) {
        patch->loadSelectedSamples();
        notice(IVsEditor::kNotifyProgramChanged);
    } else if (briselIs(name, "Unload Selected")) {
        patch->unloadSelectedSamples(true, false);
        notice(IVsEditor::kNotifyProgramChanged);
    } else if (briselIs(name, "Search and Replace")) {
        std::string find;
        std::string replace;
        const char* title = text("Search and replace characters in filename...");
        // An empty search text ends the command like a cancel, since there is nothing to look for.
        // An empty replacement is let through and removes the text that was found.
        if (!UCommonDialog::askText(title, text("Search"), "", find, false) || find.empty())
            return true;
        if (!UCommonDialog::askText(title, text("Replace by"), "", replace, false))
            return true;
        const bool inNames = UAlert::ask(text("Replace in sample name, too?"), text("Yes"), text("No")) == 1;
        if (VstSamplerPatch* current = sampler->getFocusPatch()) {
            std::vector<const VstPath*> done;
            std::vector<VstSample*> skipped;
            current->searchAndReplace(find.c_str(), replace.c_str(), inNames, true, done, skipped);
        }
        changeCode(IVsEditor::kNotifyProgramChanged);
    } else if (briselIs(name, "Create KeySwitches per Sample") || briselIs(name, "Create KeySwitches per Folder")) {
        createKeySwitches(patch, briselIs(name, "Create KeySwitches per Folder"));
    } else {
        return false;
    }
    return true;
}

// Gives zones rising key-switch keys, beginning with the last played note, or 1 if there was none.
// With folders in the patch all their zones are set, whether selected or not; without folders only
// the selected zones are. Per folder, the zones of one folder share a key: starting at 24, folders
// of 3 and 2 zones get 24 and 25. Per sample they get 24 to 26 and 27 to 28.
void BriselEditor::createKeySwitches(VstSamplerPatch* patch, bool perFolder)
{
    VstSampler* sampler = getSampler();
    if (VstSamplerClipboard* clipboard = getClipboard())
        clipboard->copyProgram(patch);
    const int32_t last = getLastNoteKey();
    int32_t key = last >= 0 && last <= 127 ? last : 1;
    // Keys end at 127. Once the counter is past that, the remaining zones keep their settings
    // instead of receiving a key out of range.
    auto setZone = [&key](VstSample* zone) {
        if (zone && key <= 127)
            briselSetKeySwitch(zone, key);
    };
    if (briselCountFolders(patch) > 0) {
        // The folders one level down, or of a folder holding only folders, those.
        std::vector<VstSamplerPatch*> folders;
        for (int32_t c = 0; c < patch->getChildCount(); ++c) {
            VstSamplerPatch* child = patch->getChild(c);
            if (!child)
                continue;
            // A child that holds only folders is replaced by those folders, since it has no zones
            // of its own to set. This goes one level further and no deeper.
            if (child->getSampleCount() == 0 && briselCountFolders(child) > 0) {
                for (int32_t d = 0; d < child->getChildCount(); ++d)
                    if (VstSamplerPatch* grandChild = child->getChild(d))
                        folders.push_back(grandChild);
            } else {
                folders.push_back(child);
            }
        }
        for (VstSamplerPatch* folder : folders) {
            for (int32_t i = 0; i < folder->getSampleCount(); ++i) {
                setZone(folder->getSample(i));
                if (!perFolder)
                    ++key;
            }
            if (perFolder)
                ++key;
        }
    } else {
        // Here the patch itself is the only folder, so per folder the counter never moves and all
        // selected zones share one key.
        for (int32_t i = 0; i < patch->getSampleCount(); ++i) {
            VstSample* zone = patch->getSample(i);
            if (!zone || !zone->isSelected())
                continue;
            setZone(zone);
            if (!perFolder)
                ++key;
        }
    }
    // The voices are refreshed after all zones have their new keys; done earlier, they would work
    // from the old ones.
    if (sampler->getVoices() && patch->getProgramPatch())
        sampler->getVoices()->refreshKeySwitchKeys(patch->getProgramPatch());
    changeCode(kCodeTriggerRules);
    if (auto* kz = static_cast<VsKeyZonesController*>(findControllerObject("keyzones", "VsKeyZonesController")))
        kz->redraw();
    notice(IVsEditor::kNotifyProgramChanged);
    notice(IVsEditor::kNotifySampleChanged);
}

// Runs a command on one zone. stepZone calls it too, for "Center in Keyzone". A null zone or an
// unknown name gives false, and interpretCommand then lets the page handlers try. A cancelled
// dialog returns true.
bool BriselEditor::sampleCommand(VstSample* zone, const char* category, const char* name)
{
    VstSampler* sampler = getSampler();
    if (!briselIs(category, "Sample") || !zone || !sampler)
        return false;
    VsEditorUpdateLock lock(this);
    VstSamplerClipboard* clipboard = getClipboard();
    VstSamplerPatch* folder = zone->getPatch();
    if (briselIs(name, "Search in Directories")) {
        searchMissingSamples(zone, true);
        return true;
    }
    if (briselIs(name, "Locate") || briselIs(name, "Replace")) {
        // "Locate" and "Replace" share one function; the flag says that the file is the same one
        // found again, in which case the loops are kept.
        replaceSampleFile(zone, briselIs(name, "Locate"), true, false);
        changeCode(IVsEditor::kNotifySampleChanged);
    } else if (briselIs(name, "Always in RAM")) {
        zone->setWholeSamplePreload((zone->state & VstSample::kStateWholeSample) == 0);
    } else if (briselIs(name, "Load")) {
        // Works as a switch: on a loaded zone this command unloads it. The menus offer "Load" only
        // for a zone that is not loaded, where it does what the name says.
        if (zone->isLoaded()) {
            zone->unloadAudio(false);
        } else {
            zone->loadAudio(false);
            if (folder)
                sampler->patchChanged(folder, false);
        }
        changeCode(IVsEditor::kNotifySampleChanged);
    } else if (briselIs(name, "Unload")) {
        zone->unloadAudio(false);
        changeCode(IVsEditor::kNotifySampleChanged);
    } else if (briselIs(name, "Rename")) {
        char current[128] = {};
        zone->getName(current);
        std::string entered;
        if (UCommonDialog::askText(text("Rename to ..."), text("Sample name"), current, entered, false)) {
            FTypes::String trimmed(entered.c_str());
            trimmed.trim();
            sampler->setSampleName(zone, trimmed.text());
            changeCode(IVsEditor::kNotifySampleChanged);
        }
    } else if (briselIs(name, "Bring to Front") || briselIs(name, "Send to Back")) {
        if (folder) {
            if (briselIs(name, "Bring to Front"))
                folder->moveSampleToFront(zone);
            else
                folder->moveSampleToBack(zone);
        }
        notice(IVsEditor::kNotifySampleChanged);
        if (auto* kz = static_cast<VsKeyZonesController*>(findControllerObject("keyzones", "VsKeyZonesController")))
            kz->redraw();
    } else if (briselIs(name, "X-Fade Pitch") || briselIs(name, "X-Fade Velocity")) {
        if (folder) {
            if (briselIs(name, "X-Fade Pitch"))
                folder->toggleKeyCrossFade(zone);
            else
                folder->toggleVelocityCrossFade(zone);
        }
        notice(IVsEditor::kNotifyProgramChanged);
    } else if (briselIs(name, "Exclude from Automation")) {
        zone->muteWord ^= VstSample::kMuteExcludeFromAutomation;
    } else if (briselIs(name, "Mute")) {
        // The clicked zone decides the new state, and the others take that state instead of each
        // being flipped. With a muted zone selected next to an audible one, a click on the audible
        // one leaves both muted. The selected zones of the folder, the clicked zone and all
        // folders inside it are set.
        const bool mute = !zone->isMuted();
        if (folder) {
            for (int32_t i = 0; i < folder->getSampleCount(); ++i)
                if (VstSample* z = folder->getSample(i))
                    if (z->isSelected() || z == zone)
                        z->setMuted(mute);
            for (int32_t c = 0; c < folder->getChildCount(); ++c)
                if (VstSamplerPatch* child = folder->getChild(c))
                    child->setMuted(mute, false);
        } else {
            zone->setMuted(mute);
        }
        notice(IVsEditor::kNotifySampleChanged);
    } else if (briselIs(name, "Solo/Unmute All")) {
        if (folder) {
            // Any mute in the folder is cleared first, and only a folder without mutes is soloed.
            // Two uses in a row therefore go from solo back to everything audible.
            if (folder->isAnyMuted())
                folder->setMuted(false, false);
            else
                folder->soloSample(zone);
        }
        notice(IVsEditor::kNotifySampleChanged);
    } else if (briselIs(name, "Center in Keyzone")) {
        if (auto* kz = static_cast<VsKeyZonesController*>(findControllerObject("keyzones", "VsKeyZonesController"))) {
            kz->fitToZone(sampler->getFocusPatch(), zone);
            kz->redraw();
        }
    } else if (briselIs(name, "Edit in External")) {
        editInExternalEditor(zone);
    } else if (briselIs(name, "Edit in Host")) {
        // A zone in a content file has no path of its own for the host to open; the empty text
        // ends the command without an effect.
        const std::string file = briselExternalPath(zone);
        if (!file.empty())
            sampler->editFileInHost(file.c_str());
    } else if (briselIs(name, "Copy Parameters")) {
        if (clipboard)
            clipboard->copyParameters(zone);
    } else if (briselIs(name, "Paste Parameters")) {
        if (clipboard) {
            clipboard->copyProgram(folder);
            clipboard->pasteParametersToZone(zone);
        }
        changeCode(IVsEditor::kNotifySampleChanged);
    } else if (briselIs(name, "Reset Parameters")) {
        if (UAlert::ask(text("Are you sure you want to reset the parameters?"), text("Reset Parameters"),
                        text("Cancel"))
            == 1) {
            if (clipboard) {
                clipboard->copyProgram(folder);
                clipboard->resetParametersOfZone(zone);
            }
            changeCode(IVsEditor::kNotifySampleChanged);
        }
    } else if (briselIs(name, "Play")) {
        // The earlier test note is ended first, because only one key is remembered and a second
        // note would leave the first without its note off. Low key and high velocity both lie
        // within the zone's ranges, so the zone can answer. playedUntil is set 1000 ticks ahead as
        // the time to end the note.
        endPlayedNote();
        playNote(zone->keyLow, zone->velocityHigh, true);
        sampler->serviceEngine();
        playedKey = zone->keyLow;
        playedUntil = (gController ? gController->getTicks() : 0) + 1000;
    } else {
        return false;
    }
    return true;
}

void BriselEditor::endPlayedNote()
{
    // -1 means that no test note is sounding, which makes repeated calls harmless. The key is
    // reset after the note off, so each note is ended once.
    if (playedKey < 0)
        return;
    playNote(playedKey, 0, false);
    playedKey = -1;
}

// Asks for a file and puts it into the zone. If the file is not accepted, the old file, loops and
// loaded state are restored, a message is shown and the result is false. For "Locate" the loops
// stay, as the audio is taken to be the same; for "Replace" they are cleared before the new file
// is read. Cancelling the dialog changes nothing.
bool BriselEditor::replaceSampleFile(VstSample* zone, bool locate, bool keepRange, bool resetOffsets)
{
    VstSampler* sampler = getSampler();
    char zoneName[128] = "?";
    char fileName[VstPath::kMaxText] = {};
    if (zone) {
        zone->getName(zoneName);
        if (zone->getSamplePath())
            zone->getSamplePath()->getFileName(fileName);
    }
    char title[VstPath::kMaxText + 256];
    // The title names the file and puts the zone name in brackets: Locate "kick.wav" (Kick). For a
    // zone without a file, the zone name takes the first place and the brackets stay empty.
    std::snprintf(title, sizeof title, text(locate ? "Locate \"%s\" (%s)" : "Replace \"%s\" (%s) with"),
                  fileName[0] ? fileName : zoneName, fileName[0] ? zoneName : "");
    platform::dialogs::FileDialogRequest request;
    request.kind = platform::dialogs::FileDialogKind::OpenFile;
    request.title = title;
    request.filters = { { "Wave File", "wav", 0 }, { "AIFC File", "aifc", 0 }, { "AIFF File", "aif", 0 },
                        { "SoundDesigner II File", "sd2", 0 } };
    const std::vector<std::string> chosen = platform::dialogs::runFileDialog(request);
    if (chosen.empty() || !zone || !sampler)
        return false;
    VstPath newPath;
    if (!newPath.setFromHostFile(chosen.front().c_str()))
        newPath.setPath(chosen.front().c_str());
    // The old path is copied as text, because setSampleFile may change the path object that
    // belongs to the zone, and both the way back and the pool need the old value.
    VstPath oldPath;
    if (zone->getSamplePath())
        oldPath.setRaw(zone->getSamplePath()->getCString());
    // What the zone had, for a file that turns out not to be one.
    VstSampleLoop keptLoops[4];
    std::copy(std::begin(zone->loops), std::end(zone->loops), std::begin(keptLoops));
    const bool wasLoaded = zone->isLoaded();
    if (!locate)
        for (VstSampleLoop& loop : zone->loops)
            loop.reset();
    VstZoneRanges ranges;
    ranges.keyLow = -2;
    if (!zone->setSampleFile(&newPath, ranges, locate, !keepRange)) {
        VstZoneRanges keep;
        keep.keyLow = -2;
        if (!oldPath.isEmpty())
            zone->setSampleFile(&oldPath, keep, true, false);
        // The loops are put back after the old file, so that whatever setSampleFile does to them
        // is overwritten by the kept values. Audio is read again only if it had been loaded
        // before.
        std::copy(std::begin(keptLoops), std::end(keptLoops), std::begin(zone->loops));
        if (wasLoaded)
            zone->loadAudio(false);
        char message[VstPath::kMaxText + 256];
        std::snprintf(message, sizeof message, text("Cannot replace %s with this file:\n%s"), zoneName,
                      chosen.front().c_str());
        UAlert::show(message, text("OK"));
        return false;
    }
    if (resetOffsets)
        zone->setOffsets(0, 0, zone->startRange);
    zone->loadAudio(false);
    if (zone->getPatch())
        sampler->patchChanged(zone->getPatch(), false);
    // Reached only after the new file was accepted. The pool gets the old and the new path as a
    // pair, and the flag for missing samples is worked out anew, since this may have been the last
    // one missing.
    if (VstSamplesPool* pool = sampler->getSamplePool()) {
        if (!oldPath.isEmpty()) {
            const volatile uint8_t cancel = 0;
            pool->relocateSamples(&oldPath, &newPath, nullptr, &cancel, 0, false, nullptr);
        }
        pool->setMissingSamplesFlag(pool->anySampleMissing(false));
    }
    return true;
}

// Lists the zones of the focus program whose key range covers the key; the velocity is only
// printed in the last line and filters nothing. The zones vector is filled in step with the items:
// tag n belongs to zones[n - 1]. showKeyMenu depends on that to find the chosen zone, so an item
// must not be added without its entry.
void BriselEditor::buildKeyMenu(UMenu* menu, int32_t key, int32_t velocity, std::vector<VstSample*>& zones)
{
    VstSampler* sampler = getSampler();
    VstSamplerPatch* program = sampler ? sampler->getFocusPatch() : nullptr;
    zones.clear();
    if (!menu)
        return;
    if (program) {
        VstPatchSampleIterator walk(program);
        // At most 99 zones are listed, which keeps the tags within 1 to 99 and the menu within
        // bounds in a densely layered program.
        for (VstSample* zone = walk.next(); zone && zones.size() < 99; zone = walk.next())
            if (key >= zone->keyLow && key <= zone->keyHigh)
                zones.push_back(zone);
    }
    char line[512];
    for (size_t i = 0; i < zones.size(); ++i) {
        VstSample* zone = zones[i];
        char name[128] = {};
        zone->getName(name);
        std::string title;
        if (zone->getPatch() && zone->getPatch() != program) {
            std::snprintf(line, sizeof line, "%s => %s", zone->getPatch()->name(), name);
            title = line;
        } else {
            title = name;
        }
        // Looks at three slots, numbered 218 to 220, for the value that briselSetKeySwitch writes,
        // and prints the key from the matching slot starting at 212. The first match ends the
        // search, so a zone gets the mark once.
        for (int32_t k = 0; k < 3; ++k)
            if (denormalizeToInt(zone->getParameter(218 + k), 0, 123) == 122) {
                title += " (KS=" + briselKeyName(denormalizeToInt(zone->getParameter(212 + k), 0, 127)) + ")";
                break;
            }
        std::snprintf(line, sizeof line, " [%d - %d]", int(zone->velocityLow), int(zone->velocityHigh));
        title += line;
        if (UMenuItem* item = menu->addItem(title.c_str(), int32_t(i) + 1))
            item->setChecked(zone->isSelected());
    }
    if (!zones.empty()) {
        menu->addItem("~-~");
        // The tag lies far from the range 1 to 99, so it cannot be mistaken for a zone. The item
        // is left out when no zone covers the key.
        menu->addItem(text("Clear Key"), -1000);
        menu->addItem("~-~");
    }
    std::snprintf(line, sizeof line, text("Key: %s (%d), Vel.:%d"), briselKeyName(key).c_str(), int(key), int(velocity));
    menu->addItem(line);
}

// Opens the menu of a key and carries out the choice: a zone becomes the only selected and the
// current one, or "Clear Key" removes the listed zones. The menu can be released before the tag is
// used, because the zones are held in a separate list. Returns true also when nothing was chosen;
// false only means there is no sampler.
bool BriselEditor::showKeyMenu(const UPoint& where, int32_t key, int32_t velocity)
{
    (void)where;
    VstSampler* sampler = getSampler();
    if (!sampler)
        return false;
    auto* menu = new UMenu;
    std::vector<VstSample*> zones;
    buildKeyMenu(menu, key, velocity, zones);
    int32_t tag = 0;
    const bool chosen = popupMenu(menu, -1, tag);
    menu->release();
    if (!chosen)
        return true;
    VstSamplerPatch* program = sampler->getFocusPatch();
    if (tag == -1000 && program) {
        VsEditorUpdateLock lock(this);
        program->deselectAll();
        if (VstSamplerClipboard* clipboard = getClipboard())
            clipboard->copyProgram(program);
        // A removed zone disappears completely, also from the other keys it covered. The program
        // is handed to the clipboard before the first removal. All zones are selected in a loop of
        // their own before any is taken out.
        for (VstSample* zone : zones)
            zone->setSelected(true);
        for (VstSample* zone : zones)
            if (VstSamplerPatch* owner = zone->getPatch()) {
                // The current sample is cleared first, so the sampler does not keep pointing to a
                // zone that has just left its folder.
                if (zone == sampler->getCurrentSample())
                    sampler->changeCurrentSample(nullptr);
                owner->removeSample(zone, true);
            }
        sampler->patchChanged(program, false);
        changeCode(IVsEditor::kNotifyProgramChanged);
    } else if (tag >= 1 && tag <= int32_t(zones.size()) && program) {
        VsEditorUpdateLock lock(this);
        program->deselectAll();
        sampler->setSampleSelected(zones[size_t(tag - 1)], true, false);
        sampler->changeCurrentSample(zones[size_t(tag - 1)]);
        changeCode(IVsEditor::kNotifySelectionChanged);
    }
    return true;
}

// Selects by key. A negative key means the whole program: toggle decides between all and none. For
// a real key, toggle has no influence; add keeps the earlier selection, and the first selected
// zone that covers the key becomes current. If there is none, the current sample stays. Without a
// focus program the call still returns true.
bool BriselEditor::selectKeyZones(int32_t key, bool toggle, bool add)
{
    VstSampler* sampler = getSampler();
    if (!sampler)
        return false;
    VstSamplerPatch* program = sampler->getFocusPatch();
    if (!program)
        return true;
    {
        VsEditorUpdateLock lock(this);
        if (key < 0) {
            if (toggle)
                program->selectAll();
            else
                program->deselectAll();
        } else {
            if (!add)
                program->deselectAll();
            program->selectSamplesInRange(key, key + 1, 0, 127, true);
            VstSample* first = nullptr;
            VstPatchSampleIterator walk(program);
            for (VstSample* zone = walk.next(); zone; zone = walk.next())
                if (!first && zone->isSelected() && key >= zone->keyLow && key <= zone->keyHigh)
                    first = zone;
            if (first)
                sampler->changeCurrentSample(first);
        }
    }
    // Sent after the block above has ended, so the update lock is already gone when the views hear
    // of the new selection.
    changeCode(IVsEditor::kNotifyProgramChanged);
    return true;
}

// Works only on the key zone page and does nothing elsewhere. The program is copied to the
// clipboard before the root keys change, and the sampler is told before the views are.
void BriselEditor::setSelectedRootKey(int32_t key)
{
    VstSampler* sampler = getSampler();
    VstSamplerPatch* program = sampler ? sampler->getFocusPatch() : nullptr;
    if (!program || currentPage != kPageKeyZones)
        return;
    if (VstSamplerClipboard* clipboard = getClipboard())
        clipboard->copyProgram(program);
    program->setRootKeyOfSelected(key);
    sampler->patchChanged(program, false);
    changeCode(IVsEditor::kNotifySampleChanged);
}

// Reads the stored path and tests it on every call, so a program that was removed or lost its
// execute permission is noticed. externalEditorPath is then empty. Callers run this right before
// they use that field.
bool BriselEditor::findExternalEditor()
{
    VstSettingsGroup edit("edit");
    const char* stored = edit.getString("ExternalAudioEditorPath");
    externalEditorPath = stored && briselIsExecutable(stored) ? stored : "";
    return !externalEditorPath.empty();
}

bool BriselEditor::chooseExternalEditor()
{
    // Called for its effect on externalEditorPath, which gives the dialog its start folder; a
    // missing editor is no obstacle here.
    findExternalEditor();
    platform::dialogs::FileDialogRequest request;
    request.kind = platform::dialogs::FileDialogKind::OpenFile;
    request.title = text("Choose External Audio Editor...");
    request.filters.push_back({ "Executable", "", 0 });
    if (!externalEditorPath.empty()) {
        VstPath folder(externalEditorPath.c_str());
        folder.toParent();
        if (const char* start = folder.getCString())
            request.startFolder = start;
    }
    const std::vector<std::string> chosen = platform::dialogs::runFileDialog(request);
    // A cancelled dialog or a file that cannot be executed leaves both the field and the stored
    // setting as they were. Only an accepted choice is written to the settings.
    if (chosen.empty() || !briselIsExecutable(chosen.front()))
        return false;
    externalEditorPath = chosen.front();
    VstSettingsGroup("edit").setString("ExternalAudioEditorPath", externalEditorPath.c_str());
    return true;
}

std::string BriselEditor::hostName() const
{
    char name[64] = {};
    VstSampler* sampler = getSampler();
    // Used in titles such as "Edit in %s", which need a name in any case. "Host" stands in when
    // there is no sampler or the host gives no name or an empty one.
    return sampler && sampler->getHostProductString(name) && name[0] ? std::string(name) : std::string("Host");
}

// Expects externalEditorPath to be filled by findExternalEditor beforehand, as
// editInExternalEditor does. A zone without a file of its own gives false, and nothing is started.
bool BriselEditor::startExternalEditor(VstSample* zone)
{
    const std::string file = briselExternalPath(zone);
    if (file.empty())
        return false;
    // An argument vector, no shell; the absolute path is never read as an option.
    return platform::launch::startProgram(externalEditorPath, { file });
}

// Opens one zone, or with null every selected zone of the focus program. The program is started
// once per zone. The series stops at the first zone that fails, and the result is then false
// although earlier ones are already open. With no zone selected the result is false as well.
bool BriselEditor::editInExternalEditor(VstSample* zone)
{
    if (!findExternalEditor())
        return false;
    if (zone)
        return startExternalEditor(zone);
    VstSampler* sampler = getSampler();
    bool started = false;
    for (VstSample* selected : briselSelectedZones(sampler ? sampler->getFocusPatch() : nullptr)) {
        started = startExternalEditor(selected);
        if (!started)
            break;
    }
    return started;
}
