/*
 * Runs the sampler's editor: it keeps the named values and controllers, builds the window from
 * view descriptions and passes changes between the engine and the controls. The work has two
 * stages, initialize for the idle handler and ensureBuilt for values and controllers, which the
 * first lookup triggers. User actions arrive through update and valueChanged, engine news through
 * changeCode and the notice methods. Page switches and redraws are posted as messages and handled
 * in receiveMessage. The idle pass serves the engine, then the meters, the last played key and the
 * track ball. View pointers are valid only between buildContent and forgetViews.
 */
#include "sampler/editor/controllers/briseleditor.h"

#include "framework/core/fdefaults.h"
#include "framework/core/fmessage.h"
#include "framework/core/fmessenger.h"
#include "framework/gui/app/ghtmlbrowser.h"
#include "framework/gui/app/ualert.h"
#include "framework/gui/app/ucommondialog.h"
#include "framework/gui/app/ucontroller.h"
#include "framework/gui/app/ueventhandler.h"
#include "framework/gui/controls/ucontrol.h"
#include "framework/gui/description/fviewnode.h"
#include "framework/gui/description/uiwizard.h"
#include "framework/gui/draw/ucolor.h"
#include "framework/gui/draw/ukeycode.h"
#include "framework/gui/lists/umenu.h"
#include "framework/gui/lists/umenuvalue.h"
#include "framework/gui/skins/ucolortheme.h"
#include "framework/gui/skins/ucolorthememanager.h"
#include "framework/gui/values/ustringvalue.h"
#include "framework/gui/views/udrawport.h"
#include "framework/gui/views/uscheme.h"
#include "framework/gui/views/uwindow.h"
#include "platform/ui/ui.h"
#include "sampler/browserbase/browsernode.h"
#include "sampler/editor/controllers/briseleditorshared.h"
#include "sampler/editor/controllers/briselschemes.h"
#include "sampler/editor/controllers/iidletimerinstaller.h"
#include "sampler/editor/controllers/vsdisplayvalues.h"
#include "sampler/editor/controllers/vseditorcontroller.h"
#include "sampler/editor/controllers/vskeyzonescontroller.h"
#include "sampler/editor/controllers/vsoptionseditorcontroller.h"
#include "sampler/editor/controllers/vsquickcontrolseditor.h"
#include "sampler/editor/controllers/vstaboutdialog.h"
#include "sampler/editor/controllers/vstopeditor.h"
#include "sampler/editor/controllers/vstpanelcontroller.h"
#include "sampler/engine/triggerrules.h"
#include "sampler/engine/vstsampler.h"
#include "sampler/engine/vstsamplerchannel.h"
#include "sampler/engine/vstsamplervoices.h"
#include "sampler/files/platformutils.h"
#include "sampler/files/vspatchcategory.h"
#include "sampler/model/vstsample.h"
#include "sampler/model/vstsamplerpatch.h"
#include "sampler/model/vstsamplespool.h"

#include <strings.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// Indexed by the page constants, so the order must match them. A name serves twice: as the name of
// the page button's value and as the name of the view description that selectPage and
// createControl build.
const char* const kPageNames[BriselEditor::kPageCount] = {
    "globalEditor", "keyzonesEditor", "loopEditor", "soundEditor", "importEditor", "optionsEditor", "macroEditor",
};

// One per plug-in, shared by its editors.
std::atomic<int32_t> diskErrorCountdown { 0 };
// The busy tick's running lamp (main thread): its position and when it last
// moved.
int32_t busyLampPosition = 0;
int32_t busyLampTicks = 0;
// False until the first move, so the first busy tick moves the lamp at once instead of comparing
// with a tick count that was never taken.
bool busyLampMoved = false;

constexpr const char* kDigitalPerformerIdentifier = "com.motu.DigitalPerformer";

// The skin's icons of the browser's file types ("icon.fxp" and the like)
// enter the icon dictionary once the preferences are read: by then every
// file type is registered, and the skin bitmaps follow the skin when it loads.
[[maybe_unused]] const bool fileTypeIconsHooked = (addDefaultsLoadedHook(&registerFileTypeIcons), true);

// The page container ("editorFrame"). It paints under every page it holds,
// so a page switch leaves nothing of the page before whatever lies behind
// it. Its class stays a plain view's, so a secondary click on it still opens
// the editor's menu.
class BriselPageFrame : public UView
{
public:
    using UView::UView;

    bool drawBackground(const FTypes::Rect& update) override
    {
        briseleditor::briselPaintEditorBack(this, update, true);
        return true;
    }
};

} // namespace

BriselEditor::BriselEditor(VstSampler* instrument)
    : VstSamplerEditor(instrument)
{
    controllers.allowPaths = true;
}

// Undoes what outlives the window: the idle handler added in initialize and messages still waiting
// in the messenger. A posted message delivered later would reach a destroyed editor.
BriselEditor::~BriselEditor()
{
    if (idleRegistered && gController)
        gController->removeIdleHandler(static_cast<UPluginEditor*>(this));
    // The casts go by way of UPluginEditor, the same base under which this class posts its
    // messages.
    if (gMessenger)
        gMessenger->cancelPosted(static_cast<FUnknown*>(static_cast<CmObject*>(static_cast<UPluginEditor*>(this))));
    // Named with its class because a virtual call from a destructor cannot reach a derived
    // override anyway. It returns at once when no window is open.
    BriselEditor::closeEditor();
}

// Starts a countdown that updateMeters works off. From 4 the lamp shows the error on three meter
// updates (4, 3, 2) and then stays at the count of 1 as a reminder until the reset value sets it
// to 0. Another error meanwhile starts again from 4. The counter is atomic and may be set from any
// thread.
void BriselEditor::reportDiskReadError() { diskErrorCountdown.store(4); }

int32_t BriselEditor::getDiskErrorCountdown() { return diskErrorCountdown.load(); }

void BriselEditor::instrumentOpened(bool firstOpen)
{
    if (firstOpen && !initialized)
        initialize();
}

// Does the part of the setup that needs no pages. Controllers and values wait for ensureBuilt, so
// an instrument whose editor is never looked at does not pay for them.
void BriselEditor::initialize()
{
    if (initialized)
        return;
    initialized = true;
    // The editor's schemes serve every editor of the process; the skin,
    // which may be read before the pages are made, sees the defines.
    BriselScheme::getInstance();
    UIWizard* wizard = UIWizard::getInstance();
    wizard->define("AudioUnit");
    wizard->define("MacOS");
    // The idle work serves the engine with or without a window.
    if (gController) {
        gController->addIdleHandler(static_cast<UPluginEditor*>(this));
        // Remembered because the destructor removes the handler only if it was really added here.
        idleRegistered = true;
    }
}

// Makes the values and controllers on first need. The lookup methods call it, so asking for a name
// can trigger the whole construction. Before initialize has run it does nothing, and the lookups
// then search lists that are not filled yet.
void BriselEditor::ensureBuilt()
{
    if (!initialized || built)
        return;
    // Set before the work starts, since the calls below come back here through findController and
    // findEditorValue. With the flag still false they would build everything again without end.
    built = true;
    createControllers();
    CmObject* self = static_cast<UPluginEditor*>(this);
    editorValues.addBoolValue(self, kTagRelativeEditMode, "RelativeEditMode");
    editorValues.addBoolValue(self, kTagSelectEditMode, "SelectEditMode")->setValue(selectEditMode ? 1 : 0);
    editorValues.addIntValue(0, 3, self, kTagSelectionStatus, "SelectionStatus");
    updateSelectionStatus();
    // The macro page turns select editing off while it is shown; this copy is what selectPage
    // restores when that page is left.
    savedSelectEditMode = selectEditMode;
    for (int32_t p = 0; p < kPageCount; ++p)
        editorValues.addBoolValue(self, kTagPageFirst + p, kPageNames[p]);
    // The page chosen before the pages existed (the macro page unless one
    // was), its button on.
    const int32_t before = previousPage;
    const int32_t requested = requestedPage;
    // Switches on the button of the current page. The call overwrites previousPage and
    // requestedPage, which is why both were saved above and are put back below.
    selectPage(currentPage);
    previousPage = before;
    requestedPage = requested;
    registerController("tipDisplay", new VsToolTipDisplay);
    createPageControllers();
    {
        VstSettingsGroup general("General");
        int32_t show = 0;
        if (general.getInt("Show Samples Range on Keyboard", show))
            showSampleRange = show > 0;
        VstSettingsGroup favorites("Favorites");
        char key[16];
        // The settings count from 1 and the user names from 0, so Fav1 becomes user name 0 and
        // Fav5 user name 4. A missing or empty entry leaves the name as it is.
        for (int32_t n = 1; n <= 5; ++n) {
            std::snprintf(key, sizeof key, "Fav%d", n);
            if (const char* text = favorites.getString(key))
                if (*text)
                    VsPatchCategory::setUserName(n - 1, text);
        }
    }
    // Brings the fresh values to the present state. Changes that came before this point were not
    // shown in them, as changeCode does little more than pass its code on until the pages exist.
    changeCode(IVsEditor::kNotifyProgramChanged);
    changeCode(IVsEditor::kNotifySampleChanged);
    setMidiSelectedLamps();
}

void BriselEditor::createControllers()
{
    CmObject* self = static_cast<UPluginEditor*>(this);
    editorValues.addBoolValue(self, kTagAbout, "about");
    char name[32];
    for (int32_t n = 1; n <= 16; ++n) {
        std::snprintf(name, sizeof name, "midiActivity%d", n);
        // The sixteen tags follow one another, so a lamp's index is its tag minus the first tag.
        // The handlers and the meter loop compute with that.
        editorValues.addBoolValue(self, kTagMidiActivityFirst + n - 1, name);
        std::snprintf(name, sizeof name, "midiSelected%d", n);
        editorValues.addBoolValue(self, kTagMidiSelectedFirst + n - 1, name);
    }
    editorValues.addIntValue(0, 1024, self, kTagVoicesAllocated, "VoicesAllocated");
    editorValues.addFloatValue(0.0f, 100.0f, self, kTagPerformancePeak, "PerformancePeak");
    editorValues.addBoolValue(self, kTagKeyzoneLocked, "KeyzoneLocked");
    editorValues.addIntValue(0, 4, self, kTagDiskStatus, "diskStatus");
    editorValues.addBoolValue(self, kTagFxUsed, "FxUsed");
    editorValues.addBoolValue(self, kTagDiskStatusReset, "diskStatusReset");
    editorValues.addStringValue(self, kTagCurrentProgramName, "currentProgramName");
    editorValues.addStringValue(self, kTagCurrentSampleName, "currentSampleName");
    editorValues.addBoolValue(self, kTagProgramList, "programList");
    editorValues.addBoolValue(self, kTagSampleList, "sampleList");
    auto* outputs = new UMenu;
    // Kind 0 with base tag 0 makes an item's tag equal to the value of the sample output,
    // including the negative ones for the effect inserts.
    buildOutputMenu(outputs, 0, 0);
    editorValues.addValue(new UMenuValue(outputs, true), self, kTagSampleOutput, "sampleOutput");
    // Drops the reference that came from new, after the menu value has been given the menu. The
    // category menu below is handled the same way.
    outputs->release();
    auto* categories = new UMenu;
    fillCategoryMenu(categories, false, false);
    editorValues.addValue(new UMenuValue(categories, true), self, kTagProgCategory, "progCategory");
    categories->release();
    // Starts without a menu of its own; its entries depend on the category and are filled in
    // whenever a category is chosen or a program is shown.
    editorValues.addValue(new UMenuValue(nullptr, true), self, kTagProgSubCategory, "progSubCategory");
    registerController("keyzones", new VsKeyZonesController(this));
    editorValues.addBoolValue(self, kTagSustenutoPedal, "sustenutoPedal");
    editorValues.addBoolValue(self, kTagSoftPedal, "softPedal");
    editorValues.addBoolValue(self, kTagSustainPedal, "sustainPedal");
    editorValues.addBoolValue(self, kTagLearn, "Learn");
    editorValues.addBoolValue(self, kTagLearning, "Learning");
    registerController("topEditor", new VsTopEditor(this));
}

// Takes over the controller: after the call the list keeps it alive and the caller must not
// release it. A null controller is ignored.
void BriselEditor::registerController(const char* name, IController* controller)
{
    if (!controller)
        return;
    controllers.addController(name, controller);
    // Controllers of the page class are also kept in a plain list, which zoneNotice asks before it
    // sends anything round.
    if (auto* page = cmCast<VsEditorController>(controller->getObject()))
        pages.push_back(page);
    // The list's hold is the only one.
    controller->detach();
}

IController* BriselEditor::findController(const char* name)
{
    ensureBuilt();
    return controllers.findController(name);
}

// Gives null both for an unknown name and for an object of another class. Callers that pass a
// class name can therefore static_cast the result after a null test; without a class name no check
// is made.
CmObject* BriselEditor::findControllerObject(const char* name, const char* className)
{
    IController* c = findController(name);
    CmObject* object = c ? c->getObject() : nullptr;
    if (object && className && !object->isKindOf(className))
        return nullptr;
    return object;
}

// The name is looked up among the editor's own values only, not among the parameters, and a find
// that is not a UValue counts as none.
UValue* BriselEditor::findEditorValue(const char* name)
{
    ensureBuilt();
    CmObject* v = editorValues.findValue(name);
    return v && v->isKindOf("UValue") ? static_cast<UValue*>(v) : nullptr;
}

// Gives each output a tag that is its position in a row of channels: stereo pairs take two
// numbers, mono outputs one and surround groups six. With two stereo, two mono and one surround
// output and base 0, the stereo items get 0 and 2, the mono items 4 and 5, and the surround group
// starts at 6.
void BriselEditor::buildOutputMenu(UMenu* menu, int32_t kind, int32_t baseTag)
{
    if (!menu)
        return;
    VstSampler* sampler = getSampler();
    // Without a sampler the menu still offers one stereo output.
    const int32_t stereo = sampler ? sampler->getOutputCount(2) : 1;
    const int32_t mono = sampler ? sampler->getOutputCount(1) : 0;
    const int32_t surround = sampler ? sampler->getOutputCount(6) : 0;
    if (kind == 1) {
        menu->addItem("Program", baseTag - 1);
        menu->addItem("~-~");
    } else if (kind == 0) {
        // The special targets lie below the base tag, at odd distances because each takes two
        // numbers like a stereo pair. The lowest, base - 9, matches the parameter value 0.
        menu->addItem("Ins.1 FX", baseTag - 1);
        menu->addItem("Ins.2 FX", baseTag - 3);
        menu->addItem("Ins.3 FX", baseTag - 5);
        menu->addItem("Ins.4 FX", baseTag - 7);
        menu->addItem("~-~");
        menu->addItem("Prog. FX", baseTag - 9);
        menu->addItem("~-~");
    }
    char text[32];
    for (int32_t n = 1; n <= stereo; ++n) {
        std::snprintf(text, sizeof text, "Stereo %d", n);
        menu->addItem(text, baseTag + 2 * (n - 1));
    }
    if (stereo > 0 && mono > 0)
        menu->addItem("~-~");
    for (int32_t n = 1; n <= mono; ++n) {
        std::snprintf(text, sizeof text, "Mono %d", n);
        menu->addItem(text, baseTag + 2 * stereo + n - 1);
    }
    if ((stereo > 0 || mono > 0) && surround > 0)
        menu->addItem("~-~");
    for (int32_t j = 0; j < surround; ++j) {
        // Skips the numbers used by the stereo and mono items, then six for each surround group
        // already added.
        const int32_t first = baseTag + 2 * stereo + mono + 6 * j;
        char name[16];
        if (surround == 1)
            std::snprintf(name, sizeof name, "5.1");
        else
            std::snprintf(name, sizeof name, "5.1 %d", j + 1);
        auto* sub = new UMenu(name);
        sub->addItem(name, first);
        // Skips the four characters "5.1 " to reach the group number, so the name "5.1 2" yields
        // the item "5.1 C2". A single group has no number and uses formats without a placeholder.
        const char* suffix = surround == 1 ? "" : name + 4;
        std::snprintf(text, sizeof text, surround == 1 ? "5.1 C" : "5.1 C%s", suffix);
        sub->addItem(text, first + 2);
        std::snprintf(text, sizeof text, surround == 1 ? "5.1 LFE" : "5.1 LFE%s", suffix);
        sub->addItem(text, first + 3);
        std::snprintf(text, sizeof text, surround == 1 ? "5.1 LsRs" : "5.1 LsRs%s", suffix);
        sub->addItem(text, first + 4);
        menu->appendMenuItem(sub);
    }
}

// Tells whether the window may change its size in this host. An unknown host or one without an
// identifier counts as able to; the listed ones are refused or judged by version. Identifiers are
// compared without regard to case.
bool BriselEditor::canHostResize()
{
    VstSampler* sampler = getSampler();
    char id[64] = {};
    if (!sampler || !sampler->getHostBundleIdentifier(id))
        return true;
    if (!strcasecmp(id, CPlugIn::kLogicProIdentifier) || !strcasecmp(id, CPlugIn::kLogicExpressIdentifier)
        || !strcasecmp(id, CPlugIn::kLogicRezudoIdentifier) || !strcasecmp(id, CPlugIn::kLogicRezudoOldIdentifier)) {
        const int32_t version = sampler->getHostBundleVersion();
        // The version is packed with the major number in the top byte and the next part below it.
        // 0x06440000 passes both tests, 0x06430000 fails the second.
        return ((version >> 24) & 0xFF) >= 6 && ((version >> 16) & 0xFF) >= 0x44;
    }
    if (!strcasecmp(id, CPlugIn::kGarageBandIdentifier) || !strcasecmp(id, kDigitalPerformerIdentifier))
        return false;
    return true;
}

void BriselEditor::getEditorRect(URect& rect)
{
    // The macro page is lower than the others, but a host that cannot resize keeps the full height
    // there too.
    const bool small = currentPage == kPageMacro && canHostResize();
    rect = URect(0, 0, kWidth, small ? kMacroHeight : kHeight);
}

// Opens the window in a fixed order: values and controllers first, then the window, then its
// content, and the handlers last. Code called on the way asks getEditorWindow, so the window is
// recorded before the values are refreshed and the views are made. closeEditor takes back the
// registrations made here.
bool BriselEditor::openEditor(void* parent)
{
    ensureBuilt();
    URect r;
    // A refusal here leaves nothing to undo, as no window and no handler exist yet.
    if (!beginOpen(r))
        return false;
    char id[64] = {};
    VstSampler* sampler = getSampler();
    uint32_t style = 0x2000300;
    // Only the first eight characters of the identifier are compared, so longer identifiers with
    // that beginning match as well.
    if (sampler && sampler->getHostBundleIdentifier(id) && !strncmp(id, "Velquist", 8)
        && sampler->getHostBundleVersion() <= 6999)
        style = 0x3000300;
    auto* window = new BriselEditorWindow(pluginParentWindowId(parent), r, this, style, nullptr);
    // A redraw that erases first erases with the editor's own colour.
    UColor back;
    if (BriselScheme* scheme = BriselScheme::getInstance(); scheme && scheme->findColor("editorBack", back))
        window->setBackground(UBrush(back));
    setEditorWindow(window);
    setOpenParent(parent);
    if (auto* tips = static_cast<VsToolTipDisplay*>(findControllerObject("tipDisplay", "VsToolTipDisplay")))
        tips->setWindow(window);
    window->setController(this);
    // What changed while no window was open (the default bank loads after
    // the editor is set up, and tells it nothing but the loaded file) is
    // shown as it is now.
    changeCode(IVsEditor::kNotifyProgramChanged);
    changeCode(IVsEditor::kNotifySampleChanged);
    buildContent(window);
    window->show();
    idleCount = 0;
    // The lookup names no class, so the cast to the interface decides whether the object can
    // install the timer; a null result skips the step.
    if (auto* options = dynamic_cast<IIdleTimerInstaller*>(findControllerObject("options")))
        options->installIdleTimer();
    if (gController)
        if (CmObject* alternate = findControllerObject("alternate"))
            gController->addIdleHandler(alternate);
    // Commands reach the editor also when its window is not the front one.
    if (gCommandManager && !commandHandlerAdded) {
        gCommandManager->addHandler(static_cast<UPluginEditor*>(this));
        commandHandlerAdded = true;
    }
    if (gMessenger)
        gMessenger->post(static_cast<UPluginEditor*>(this), new FMessage("ForceUpdate"));
    return true;
}

// Takes the window down in the reverse sense of openEditor. Handlers and timers go first, while
// the window still exists, then the base class closes it, and only then are the pointers to its
// views dropped. Calling it without a window does nothing.
void BriselEditor::closeEditor()
{
    if (!getEditorWindow())
        return;
    if (gCommandManager && commandHandlerAdded) {
        gCommandManager->removeHandler(static_cast<UPluginEditor*>(this));
        commandHandlerAdded = false;
    }
    // A note started from the editor is ended here, because idlePass stops looking at its end time
    // once the window is gone.
    endPlayedNote();
    if (auto* options = dynamic_cast<IIdleTimerInstaller*>(findControllerObject("options")))
        options->removeIdleTimer();
    if (gController)
        if (CmObject* alternate = findControllerObject("alternate"))
            gController->removeIdleHandler(alternate);
    if (auto* panels = static_cast<VstPanelController*>(findControllerObject("panels", "VstPanelController")))
        panels->closeAllPanels(false);
    gColorThemeManager.closeEditor();
    // Read again after the calls above rather than assumed. The window is cut off from this
    // controller before the base class closes it.
    if (UWindow* w = getEditorWindow())
        w->setController(nullptr);
    VstSamplerEditor::closeEditor();
    forgetViews();
    if (auto* tips = static_cast<VsToolTipDisplay*>(findControllerObject("tipDisplay", "VsToolTipDisplay")))
        tips->setWindow(nullptr);
    // Parameter values are made on demand by findValue and findParameterValue, so the next window
    // gets new ones. The editor's own values stay.
    parameterValues.removeAll();
}

// Clears the pointers to views that are about to go or are gone. It also reopens the way for
// createControl, which refuses to make a page frame, track ball or keyboard while the old pointer
// is set.
void BriselEditor::forgetViews()
{
    setKeyboardView(nullptr);
    pageContainer = nullptr;
    trackBall = nullptr;
    if (auto* top = static_cast<VsTopEditor*>(findControllerObject("topEditor", "VsTopEditor")))
        top->forgetViews();
}

// Replaces the whole content of the window. The pointers are forgotten before the views are
// removed, and createView then calls createControl for the special nodes, which sets them again.
void BriselEditor::buildContent(UWindow* window)
{
    if (!window)
        return;
    forgetViews();
    window->removeAllViews();
    ++contentBuilds;
    // The macro page is a complete layout of its own, while the other pages share the "editor"
    // layout and differ only in what its page frame holds.
    UView* content
        = UIWizard::getInstance()->createView(currentPage == kPageMacro ? "macroEditor" : "editor", this, nullptr);
    if (content)
        window->addView(content);
}

// Switches to a page and brings the buttons, the select mode, the window size and the affected
// controllers along. Without a window it records the page and lights its button; openEditor builds
// the views later.
void BriselEditor::selectPage(int32_t index)
{
    // Kept even for an index that the range test below turns away, so the request can differ from
    // the page shown.
    requestedPage = index;
    if (index < 0 || index >= kPageCount)
        return;
    BriselScheme::makeCurrent();
    previousPage = currentPage;
    for (int32_t p = 0; p < kPageCount; ++p)
        if (UValue* button = editorValues.findValueByTag(kTagPageFirst + p))
            button->setValue(p == index ? 1 : 0);
    UWindow* window = getEditorWindow();
    if (!window) {
        currentPage = index;
        return;
    }
    // The page is already on screen, so nothing is rebuilt. The buttons were still set above,
    // which matters because a click on the lit one may have switched it off.
    if (pageContainer && pageContainer->isAttached() && currentPage == index)
        return;
    // Going to or from the macro page changes the layout itself, so the content is built anew.
    // This makes a new keyboard, whose marks must be set again.
    if (currentPage == kPageMacro || index == kPageMacro) {
        // Done while currentPage still names the macro page: select editing returns to the state
        // it had before that page was entered.
        if (currentPage == kPageMacro && index != kPageMacro && savedSelectEditMode)
            editorValues.setValueNotifyOf(kTagSelectEditMode, 1);
        currentPage = index;
        buildContent(window);
        refreshKeyboardMarks(true);
        refreshKeyboardMarks(false);
    } else {
        currentPage = index;
        if (pageContainer) {
            // Between the other pages only the content of the frame changes; the keyboard and the
            // track ball stay as they are.
            pageContainer->removeAllViews();
            if (UView* page = UIWizard::getInstance()->createView(kPageNames[index], this, nullptr))
                pageContainer->addView(page);
            pageContainer->invalidate();
        }
    }
    if (index == kPageMacro) {
        // The mode is read only when coming from another page. On a repeated selection of the
        // macro page it would read the 0 set just below and lose the user's choice.
        if (previousPage != kPageMacro)
            savedSelectEditMode = editorValues.getValueOf(kTagSelectEditMode) > 0;
        if (savedSelectEditMode)
            editorValues.setValueNotifyOf(kTagSelectEditMode, 0);
        if (IController* macro = findController("macro")) {
            FMessage message("updateOptions");
            macro->notify(&message);
        }
    } else if (index == kPageKeyZones) {
        if (auto* kz = static_cast<VsKeyZonesController*>(findControllerObject("keyzones", "VsKeyZonesController")))
            kz->setLocked(editorValues.getValueOf(kTagKeyzoneLocked) > 0);
    }
    URect r;
    // The size depends on currentPage, so it is taken after the page has changed.
    getEditorRect(r);
    setEditorSize(r);
    // Starts the track ball's opening movement once for this editor, on a page that has the ball.
    // The ball's position is saved first, as stepSpiral puts it back at the end.
    if (!spiral.done && !spiral.running && index != kPageMacro && trackBall) {
        spiral.running = true;
        spiral.angle = 0;
        spiral.savedX = trackBall->getBallX();
        spiral.savedY = trackBall->getBallY();
    }
}

// Finds a value by the name a view description gives. The editor's own values come first; names
// that begin with "param:" are then looked up among the parameters, and the value is made if it
// does not exist yet. Anything else gives null.
CmObject* BriselEditor::findValue(const char* name)
{
    if (!name || !*name)
        return nullptr;
    ensureBuilt();
    if (CmObject* v = editorValues.findValue(name))
        return v;
    if (std::strncmp(name, "param:", 6) != 0)
        return nullptr;
    // Steps over the six characters of the prefix, leaving the bare parameter name.
    const char* param = name + 6;
    if (CmObject* v = parameterValues.findValue(param))
        return v;
    VstSampler* sampler = getSampler();
    if (!sampler)
        return nullptr;
    char text[100];
    // Compares by name over the whole index range, so it is slow, but it runs once for a name: the
    // value made is stored and found above next time. If two indices share a name, the lower one
    // wins.
    for (int32_t index = 0; index < 3920; ++index) {
        // Emptied for each index so that one without a name cannot match the text left from the
        // index before.
        text[0] = 0;
        sampler->getParameterName(index, text);
        if (text[0] && std::strcmp(text, param) == 0)
            return createParameterValue(index);
    }
    return nullptr;
}

// Makes and stores a value without looking for an existing one. Callers must search first, or the
// list would hold two values for one index.
UValue* BriselEditor::createParameterValue(int32_t index)
{
    VstSampler* sampler = getSampler();
    if (!sampler)
        return nullptr;
    UValue* value = index >= 160 && index <= 171 ? new VstAmountParameter(sampler, index)
                                                 : new VstSamplerParameter(sampler, index);
    char text[100] = {};
    sampler->getParameterName(index, text);
    // The tag is the parameter index. findParameterValue, parameterChanged and the tests on tag
    // numbers in changeCode and applyPendingKey depend on it.
    parameterValues.addValue(value, nullptr, index, text);
    return value;
}

UValue* BriselEditor::findParameterValue(int32_t index)
{
    if (UValue* v = parameterValues.findValueByTag(index))
        return v;
    return createParameterValue(index);
}

// Makes the few views that need the editor's state: page frame, track ball and keyboard. For any
// other node it returns null. Each is made once for a content; a second node of the same name
// gives null while the first is held.
UView* BriselEditor::createControl(FViewNode* node, CmObject* description)
{
    (void)description;
    if (!node)
        return nullptr;
    const char* name = node->getName();
    const URect r = node->getRect();
    if (!std::strcmp(name, "editorFrame")) {
        if (pageContainer)
            return nullptr;
        pageContainer = new BriselPageFrame(r, "editorFrame");
        // On the macro page the frame stays empty, because that page is not shown inside a frame.
        if (currentPage != kPageMacro)
            if (UView* page = UIWizard::getInstance()->createView(kPageNames[currentPage], this, nullptr))
                pageContainer->addView(page);
        return pageContainer;
    }
    if (!std::strcmp(name, "trackBall")) {
        if (trackBall)
            return nullptr;
        EditorViewRequest request;
        request.rect = r;
        request.listener = this;
        request.editor = this;
        CControl* pad = makeEditorView("trackBall", request);
        // Null both when no view was made and when it is of another kind. Deleting a null pointer
        // does nothing, so the one branch covers both cases.
        trackBall = dynamic_cast<ITrackBallView*>(pad);
        if (!trackBall) {
            delete pad;
            // Without the editor views a plain pad stands in.
            auto* plain = new VsTrackBall(r, this, 0);
            trackBall = plain;
            pad = plain;
        }
        // A new ball knows nothing of the present state, so the look and the focus channel's bend
        // and modulation are set before it is shown.
        trackBall->setSelectEditLook(selectEditMode);
        showFocusControllers();
        return pad;
    }
    if (!std::strcmp(name, "keyboard")) {
        if (getKeyboardView())
            return nullptr;
        EditorViewRequest request;
        request.rect = r;
        request.editor = this;
        CControl* made = makeEditorView("keyboard", request);
        auto* keyboard = dynamic_cast<KeyboardViewBase*>(made);
        if (!keyboard) {
            delete made;
            return nullptr;
        }
        // Recorded before the key zones controller and the marks are updated, since
        // refreshKeyboardMarks reaches the keyboard through this record.
        setKeyboardView(keyboard);
        if (auto* kz = static_cast<VsKeyZonesController*>(findControllerObject("keyzones", "VsKeyZonesController")))
            kz->takeProgramArea();
        UColor first, second;
        BriselScheme* scheme = BriselScheme::getInstance();
        // The colours are set only if the scheme defines both; with one missing the keyboard keeps
        // those it has.
        if (scheme && scheme->findColor("kbUsedKey1", first) && scheme->findColor("kbUsedKey2", second)) {
            keyboard->setUsedKeyColours(editorSchemeColor("kbUsedKey1", CColor {}),
                                        editorSchemeColor("kbUsedKey2", CColor {}));
            keyboard->setDirty(true);
        }
        refreshKeyboardMarks(true);
        refreshKeyboardMarks(false);
        return keyboard;
    }
    return nullptr;
}

// Answers the conditions named in view descriptions. The page conditions follow currentPage, so it
// must be set before views are created. An unknown or null condition is false, and the last name
// is true in any state.
bool BriselEditor::checkCondition(const char* condition)
{
    if (!condition)
        return false;
    if (!std::strcmp(condition, "isGlobalEditor"))
        return currentPage == kPageGlobal;
    if (!std::strcmp(condition, "isSoundEditor"))
        return currentPage == kPageSound;
    if (!std::strcmp(condition, "isMacroEditor"))
        return currentPage == kPageMacro;
    if (!std::strcmp(condition, "isNoResize"))
        return !canHostResize();
    return !std::strcmp(condition, "RAMSaveOption");
}

void BriselEditor::update(CmObject* sender, int32_t message)
{
    // Other messages and senders of other classes are dropped, which makes the cast to UValue
    // valid.
    if (sender && message == kChanged && sender->isKindOf("UValue"))
        valueChanged(static_cast<UValue*>(sender));
}

// Acts on a changed value by its tag: first the three ranges of page buttons, activity lamps and
// channel lamps, then the single tags. Several values work as push buttons: they act when above 0
// and are then set back to 0, which comes in here again and does nothing.
void BriselEditor::valueChanged(UValue* value)
{
    VstSampler* sampler = getSampler();
    const int32_t tag = value->getTag();
    if (tag >= kTagPageFirst && tag < kTagPageFirst + kPageCount) {
        // The switch is posted because selectPage can remove the very button whose change is being
        // reported; the views must stay until this notification has ended.
        if (gMessenger) {
            auto* message = new FMessage("setEditor");
            message->setInt("select", tag - kTagPageFirst);
            gMessenger->post(static_cast<UPluginEditor*>(this), message);
        }
        return;
    }
    if (tag >= kTagMidiActivityFirst && tag < kTagMidiActivityFirst + 16) {
        // The activity lamps stand for slots, so the index is the focus channel directly. The
        // selected lamps below stand for MIDI channels and need a search.
        if (sampler)
            sampler->setFocusChannel(tag - kTagMidiActivityFirst);
        return;
    }
    if (tag >= kTagMidiSelectedFirst && tag < kTagMidiSelectedFirst + 16) {
        // Clicking the lit lamp would switch it off and leave no channel selected, so it is lit
        // again.
        if (value->getValue() == 0) {
            value->setValue(1);
            return;
        }
        VstSamplerVoices* voices = sampler ? sampler->getVoices() : nullptr;
        // Takes the first slot that listens on the MIDI channel of the lamp. With the first slot
        // on MIDI channel 4, counted from 0, the fifth lamp selects slot 0.
        for (int32_t slot = 0; voices && slot < 16; ++slot) {
            VstSamplerChannel* channel = voices->getSlot(slot);
            if (channel && channel->getMidiChannel() + kTagMidiSelectedFirst == tag) {
                sampler->setFocusChannel(slot);
                return;
            }
        }
        // No slot uses this MIDI channel, so the lamp goes out again and the focus stays.
        value->setValue(0);
        return;
    }
    switch (tag) {
    case kTagRelativeEditMode:
        if (sampler)
            sampler->setRelativeGroupEdit(value->getValue() > 0);
        break;
    case kTagSelectEditMode:
        selectEditMode = value->getValue() > 0;
        updateSelectionStatus();
        if (trackBall)
            trackBall->setSelectEditLook(selectEditMode);
        break;
    case kTagFxUsed:
        if (value->getValue() > 0 && sampler) {
            sampler->updateProgramEffectFlags();
            sampler->updateGlobalEffectFlag();
        }
        break;
    case kTagDiskStatusReset:
        if (value->getValue() > 0) {
            // Clears the reminder that remains after a disk read error; the next meter update
            // takes it off the lamp.
            diskErrorCountdown.store(0);
            value->setValue(0);
        }
        break;
    case kTagKeyzoneLocked:
        if (auto* kz = static_cast<VsKeyZonesController*>(findControllerObject("keyzones", "VsKeyZonesController")))
            kz->setProgramLocked(sampler ? sampler->getFocusPatch() : nullptr, value->getValue() > 0);
        break;
    case kTagCurrentProgramName:
        if (sampler && sampler->getFocusPatch()) {
            FTypes::String text;
            value->toString(text);
            sampler->setPatchName(sampler->getFocusPatch(), text.text());
            changeCode(IVsEditor::kNotifyProgramChanged);
        }
        break;
    case kTagCurrentSampleName:
        if (sampler && sampler->getCurrentSample()) {
            FTypes::String text;
            value->toString(text);
            sampler->setSampleName(sampler->getCurrentSample(), text.text());
            changeCode(IVsEditor::kNotifySampleChanged);
        }
        break;
    case kTagLearn:
        learnChanged(value);
        break;
    case kTagProgramList:
        if (value->getValue() > 0 && sampler) {
            auto* menu = new UMenu;
            buildProgramListMenu(menu);
            int32_t chosen = -1;
            int32_t current = -1;
            for (int32_t slot = 0; slot < 128; ++slot)
                if (sampler->getProgramSlot(slot) && sampler->getProgramSlot(slot) == sampler->getFocusPatch())
                    current = slot;
            // The menu's tags are slot numbers. Empty slots are listed too, so the chosen one is
            // tested before the channel is switched to it.
            if (popupMenu(menu, current, chosen) && chosen >= 0)
                if (sampler->getProgramSlot(chosen))
                    sampler->setChannelProgram(sampler->getFocusChannel(), chosen, true, true);
            menu->release();
            value->setValue(0);
        }
        break;
    case kTagSampleList:
        if (value->getValue() > 0 && sampler) {
            // Holds back redraws until the block ends, so the menu and the change of sample lead
            // to one drawing.
            VsEditorUpdateLock lock(this);
            auto* menu = new UMenu;
            const int32_t current = buildSampleListMenu(menu);
            int32_t chosen = -1;
            if (popupMenu(menu, current, chosen) && chosen >= 0)
                if (VstSamplerPatch* program = sampler->getFocusPatch()) {
                    // The menu tags count the zones in the order of this iterator, so the walk
                    // counts along until it meets the chosen number.
                    int32_t n = 0;
                    VstPatchSampleIterator walk(program);
                    for (VstSample* zone = walk.next(); zone; zone = walk.next(), ++n)
                        if (n == chosen) {
                            sampler->changeCurrentSample(zone);
                            break;
                        }
                }
            menu->release();
            value->setValue(0);
        }
        break;
    case kTagProgCategory:
        if (auto* sub = static_cast<UMenuValue*>(editorValues.findValueByTag(kTagProgSubCategory))) {
            // The list of subcategories belongs to the category, so it is filled again first and
            // the program then goes to entry 0, which any list begins with.
            fillSubCategoryMenu(sub->getMenuObject(), value->getValue(), 0, false);
            if (VstSamplerPatch* program = sampler ? sampler->getFocusPatch() : nullptr) {
                program->category = int16_t(value->getValue());
                program->subCategory = 0;
                sub->setValue(0);
            }
        }
        break;
    case kTagProgSubCategory:
        subCategoryChanged(value);
        break;
    case kTagAbout:
        if (value->getValue() > 0) {
            showAbout();
            value->setValue(0);
        }
        break;
    case kTagSampleOutput:
        if (sampler) {
            // The special targets lie below the outputs, hence the 8 added to the count. With
            // getOutputCount(0) at 8 the total is 16: if the menu begins at -9, output 0 is stored
            // as 9 / 16 = 0.5625 and output 7 as 16 / 16 = 1.0.
            const float total = float(sampler->getOutputCount(0) + 8);
            sampler->setFocusPatchParameter(5, float(value->getValue() - value->getMin()) / total, false);
            sampler->updateProgramEffectFlags();
        }
        break;
    case kTagSustenutoPedal:
    case kTagSoftPedal:
    case kTagSustainPedal:
        if (sampler) {
            // The same numbering as in showPedal: 0 for sustain, 1 for sostenuto and 2 for soft.
            const int32_t kind = tag == kTagSustenutoPedal ? 1 : tag == kTagSoftPedal ? 2 : 0;
            sampler->setPendingPedal(sampler->getFocusChannel(), kind, value->getValue() > 0);
        }
        break;
    default:
        break;
    }
}

// Handles the Learn button. Switching it on starts collecting the zones that are played; switching
// it off ends that and offers to unload the rest. With Command held after such a run it offers to
// load the samples again instead.
void BriselEditor::learnChanged(UValue* value)
{
    VstSampler* sampler = getSampler();
    VstSamplerVoices* voices = sampler ? sampler->getVoices() : nullptr;
    if (!voices)
        return;
    const bool command = gController && (gController->getKeyModifiers() & UKeyCode::kCommand);
    // kTagLearning becomes 1 when Learn is switched off, so the reload is offered only after a run
    // has ended. The button is set back to 0 so that the click starts no new run.
    if (editorValues.getValueOf(kTagLearning) == 1 && command) {
        value->setValue(0);
        if (UAlert::ask("Do you want to reload all samples (unloaded by the RAMSave)?", "Reload", "Cancel") == 1) {
            // Goes over the programs of the sixteen channels; a program on no channel is not
            // reloaded here.
            for (int32_t c = 0; c < 16; ++c)
                if (VstSamplerPatch* program = sampler->getChannelPatch(c))
                    program->loadSamples(true, false);
            changeCode(IVsEditor::kNotifyProgramChanged);
        }
        return;
    }
    const bool on = value->getValue() > 0;
    editorValues.setValueOf(kTagLearning, on ? 0 : 1);
    if (on) {
        voices->startCollectingPlayedZones();
        return;
    }
    // Collecting ends before the question, so notes played while the dialog is open do not count.
    // If the user cancels, nothing is unloaded.
    voices->stopCollectingPlayedZones();
    if (UAlert::ask("Are you sure you want to apply the RAMSave process?\n (This will unload any unused samples from "
                    "RAM.\nYou can reload these samples using the \"Reload Samples (from RAMSave)\" option in the "
                    "context menu.)",
                    "Apply", "Cancel")
        == 1)
        voices->unloadUnplayedZones();
    changeCode(IVsEditor::kNotifyProgramChanged);
}

void BriselEditor::subCategoryChanged(UValue* value)
{
    VstSampler* sampler = getSampler();
    VstSamplerPatch* program = sampler ? sampler->getFocusPatch() : nullptr;
    if (!program)
        return;
    // Stored in the program first, whether or not the rest of the method goes on to rename the
    // entry.
    const int32_t sub = value->getValue();
    program->subCategory = int16_t(sub);
    // Command on one of the five favourites renames it.
    const bool command = gController && (gController->getKeyModifiers() & UKeyCode::kCommand);
    // The favourites are category 1 and their names begin at subcategory 2, after two fixed
    // entries. Anything else ends here with the choice stored.
    if (program->category != 1 || sub <= 1 || !command)
        return;
    const char* current = VsPatchCategory::getName({ 1, int16_t(sub) }, false);
    std::string text = current ? current : "";
    if (!UCommonDialog::askText("Rename", "Favorites SubCategory", text.c_str(), text, false))
        return;
    FTypes::String trimmed(text.c_str());
    trimmed.trim();
    // Subcategory 2 is user name 0 and setting Fav1, subcategory 6 is user name 4 and Fav5.
    // ensureBuilt reads the settings back with the same offsets.
    VsPatchCategory::setUserName(sub - 2, trimmed.text());
    char key[16];
    std::snprintf(key, sizeof key, "Fav%d", int(sub - 1));
    VstSettingsGroup("Favorites").setString(key, trimmed.text());
    // The open menu still holds the old name, so its entries are made again.
    if (value->isKindOf("UMenuValue"))
        fillSubCategoryMenu(static_cast<UMenuValue*>(value)->getMenuObject(), 1, 0, false);
}

// Asks for category names from 0 upwards until there is none, so a new category needs no change
// here. With withAll an entry "All" with tag -1 comes first.
void BriselEditor::fillCategoryMenu(UMenu* menu, bool withSubMenus, bool withAll)
{
    if (!menu)
        return;
    for (int32_t index = withAll ? -1 : 0;; ++index) {
        const char* name = index < 0 ? "All" : VsPatchCategory::getCategoryName({ int16_t(index), 0 }, false);
        if (!name)
            break;
        if (index == 2)
            menu->addItem("~-~");
        if (!withSubMenus || index < 0) {
            menu->addItem(name, index);
            continue;
        }
        auto* sub = new UMenu(name);
        // Packs category and subcategory into one tag: category 3 with subcategory 2 gives 3 *
        // 65536 + 2 = 196610. Dividing by 65536 and taking the remainder gives them back.
        fillSubCategoryMenu(sub, index, index * 65536, false);
        menu->appendMenuItem(sub);
    }
}

void BriselEditor::fillSubCategoryMenu(UMenu* menu, int32_t category, int32_t baseTag, bool withAll)
{
    if (!menu)
        return;
    // Emptied first because the same menu object is filled again for each category.
    menu->removeAll();
    for (int32_t index = withAll ? -1 : 0;; ++index) {
        const char* name = VsPatchCategory::getName({ int16_t(category), int16_t(index) }, false);
        if (!name)
            break;
        // Sets the first two entries apart from the rest, as in the category menu.
        if (index == 2)
            menu->addItem("~-~");
        menu->addItem(name, baseTag + index);
    }
}

// Lists the 128 program slots, with an empty name for an empty slot so that the position in the
// menu equals the slot number. A program in use also shows its MIDI channel, counted from 1: slot
// 4 holding "Pad" on MIDI channel 0 reads "05. Pad [1]".
void BriselEditor::buildProgramListMenu(UMenu* menu)
{
    VstSampler* sampler = getSampler();
    if (!menu || !sampler)
        return;
    char text[200];
    for (int32_t slot = 0; slot < 128; ++slot) {
        VstSamplerPatch* program = sampler->getProgramSlot(slot);
        const char* name = program ? program->name() : "";
        int32_t channel = -1;
        // Ends at the first channel that plays the program; further ones are not shown.
        for (int32_t c = 0; c < 16 && channel < 0; ++c)
            if (program && sampler->getChannelPatch(c) == program)
                if (VstSamplerChannel* s = sampler->getVoices() ? sampler->getVoices()->getSlot(c) : nullptr)
                    channel = s->getMidiChannel() + 1;
        if (channel > 0)
            std::snprintf(text, sizeof text, slot + 1 < 10 ? "0%d. %s [%d]" : "%d. %s [%d]", int(slot + 1), name,
                          int(channel));
        else
            std::snprintf(text, sizeof text, slot + 1 < 10 ? "0%d. %s" : "%d. %s", int(slot + 1), name);
        menu->addItem(text, slot);
    }
}

namespace {

// Folders first, then the zones; tags count the zones of the whole tree in
// the walking order of VstPatchSampleIterator.
void briselSampleListLevel(UMenu* menu, VstSamplerPatch* level, VstSample* current, int32_t& tag, int32_t& currentTag)
{
    char text[200];
    for (int32_t c = 0; c < level->getChildCount(); ++c) {
        VstSamplerPatch* folder = level->getChild(c);
        if (!folder)
            continue;
        auto* sub = new UMenu(folder->name());
        // The counters are passed by reference, so the numbering runs on through the folders
        // instead of starting again in each.
        briselSampleListLevel(sub, folder, current, tag, currentTag);
        menu->appendMenuItem(sub);
    }
    for (int32_t i = 0; i < level->getSampleCount(); ++i) {
        VstSample* zone = level->getSample(i);
        if (!zone)
            continue;
        char name[128] = {};
        zone->getName(name);
        // The number shown starts at 1 in each folder, unlike the tag, so the two must not be
        // taken for one another.
        std::snprintf(text, sizeof text, "%d. %s", int(i + 1), name);
        menu->addItem(text, tag);
        if (zone == current && currentTag < 0)
            currentTag = tag;
        // Counted only for zones that exist, after the test above, so empty places do not shift
        // the numbers.
        ++tag;
    }
}

} // namespace

namespace briseleditor {

// Fills the given area with the scheme's "editorBack" colour, or with the view's own background
// brush if the scheme has none. If both are missing the port's present brush is used.
void briselPaintEditorBack(UView* view, const FTypes::Rect& update, bool frameCoordinates)
{
    UDrawPort port(view);
    if (frameCoordinates)
        port.useFrameCoordinates();
    UColor color;
    UScheme* scheme = view->getScheme();
    if (scheme && scheme->findColor("editorBack", color))
        port.setBrush(UBrush(color));
    else if (UBrush* brush = view->getBackground())
        port.setBrush(*brush);
    FTypes::Rect r = update;
    // Limits the fill to the view's own area, however large the update rectangle is.
    r.bound(FTypes::Rect(0, 0, view->getWidth(), view->getHeight()));
    port.fillRect(r);
}

} // namespace briseleditor

// Returns the tag of the current sample for the check mark, or -1 if there is no program, no menu
// or the sample is not in this program.
int32_t BriselEditor::buildSampleListMenu(UMenu* menu)
{
    VstSampler* sampler = getSampler();
    VstSamplerPatch* program = sampler ? sampler->getFocusPatch() : nullptr;
    if (!menu || !program)
        return -1;
    int32_t tag = 0;
    int32_t currentTag = -1;
    briselSampleListLevel(menu, program, sampler->getCurrentSample(), tag, currentTag);
    return currentTag;
}

void BriselEditor::learnController(int32_t channel, int32_t controller, float value)
{
    (void)channel;
    (void)value;
    // Numbers outside 0..127 are dropped, so the stored controller can be used as an index into
    // 128 entries. A later number replaces an earlier one.
    if (controller >= 0 && controller < 128)
        midiLearnController.store(controller);
}

bool BriselEditor::popupMenu(UMenu* menu, int32_t checkIndex, int32_t& tag)
{
    if (!menu || !gController)
        return false;
    FTypes::Point where;
    gController->getMousePosition(where);
    // Set before the menu opens, so a menu closed without a choice does not leave an old tag
    // behind. Callers test both the result and the tag.
    tag = -1;
    return menu->popup(where, checkIndex, &tag) >= 0;
}

void BriselEditor::setShowSampleRange(bool on)
{
    showSampleRange = on;
    // Written at once; ensureBuilt reads it when an editor is built the next time.
    VstSettingsGroup("General").setInt("Show Samples Range on Keyboard", on ? 1 : 0);
    if (UView* keyboard = getKeyboardView())
        keyboard->invalidate();
    refreshKeyboardMarks(false);
}

void BriselEditor::setKeyzonePatternFill(bool on)
{
    VstSettingsGroup("keyzone").setInt("PatternFill", on ? 1 : 0);
    if (auto* kz = static_cast<VsKeyZonesController*>(findControllerObject("keyzones", "VsKeyZonesController")))
        kz->setPatternFill(on);
}

bool BriselEditor::isKeyzonePatternFill() const
{
    int32_t fill = 1;
    VstSettingsGroup("keyzone").getInt("PatternFill", fill);
    return fill > 0;
}

void BriselEditor::notify(int32_t code) { changeCode(code); }

// The central place for news from the engine and the editor itself. It updates the values that
// show the changed thing, passes the code on to the objects that depend on the editor, and redraws
// the window. The controllers read the editor's values, so these are set before the code is passed
// on.
void BriselEditor::changeCode(int32_t code)
{
    VstSampler* sampler = getSampler();
    CmObject* self = static_cast<UPluginEditor*>(this);
    // Before its pages exist the editor has nothing to show; making them
    // shows the state as it is then.
    if (!built) {
        // The trigger rules' code stays with the editor, pages made or not.
        if (code != kCodeTriggerRules)
            self->changed(code);
        return;
    }
    switch (code) {
    case IVsEditor::kNotifySampleChanged: {
        // While a program chunk is being read the current sample may change many times, so these
        // notices are dropped altogether, the redraw included.
        if (sampler && sampler->isReadingProgramChunk())
            return;
        VstSample* zone = sampler ? sampler->getCurrentSample() : nullptr;
        for (int32_t i = 0; i < parameterValues.getCount(); ++i) {
            auto* v = static_cast<UValue*>(parameterValues.getValueAt(i));
            // Tags up to 127 do not belong to the sample and are left alone. A value the user is
            // editing is also skipped, as a refresh would disturb the entry.
            if (!v || v->getTag() <= 127 || v->isEditing())
                continue;
            v->setEnabled(zone != nullptr);
            v->changed(kChanged);
        }
        updateSelectionStatus();
        if (auto* name = static_cast<UStringValue*>(findEditorValue("currentSampleName"))) {
            char text[128] = "No Sample";
            if (zone)
                zone->getName(text);
            name->setText(text);
        }
        if (UValue* output = editorValues.findValueByTag(kTagSampleOutput)) {
            if (zone && sampler) {
                const int32_t total = sampler->getOutputCount(0) + 8;
                // The reverse of the calculation in valueChanged: a stored 0.5625 with a total of
                // 16 gives 9, and 9 - 9 = 0 is the first output. A stored 0 gives -9, the program
                // effects.
                output->setValue(int32_t(std::floor(zone->getParameter(5) * float(total))) - 9);
            } else {
                output->setValueNotify(0);
            }
            output->setEnabled(zone != nullptr);
        }
        refreshKeyboardMarks(false);
        self->changed(code);
        break;
    }
    case IVsEditor::kNotifyProgramChanged: {
        VstSamplerPatch* program = sampler ? sampler->getFocusPatch() : nullptr;
        if (auto* name = static_cast<UStringValue*>(findEditorValue("currentProgramName")))
            name->setText(program ? program->name() : "No Program");
        editorValues.setValueOf(kTagProgCategory, program ? program->category : 0);
        // The menu is filled before the subcategory value is set below, so that the number finds
        // its entry.
        if (auto* sub = static_cast<UMenuValue*>(editorValues.findValueByTag(kTagProgSubCategory)))
            fillSubCategoryMenu(sub->getMenuObject(), program ? program->category : 0, 0, false);
        editorValues.setValueOf(kTagProgSubCategory, program ? program->subCategory : 0);
        refreshKeyboardMarks(true);
        refreshKeyboardMarks(false);
        if (auto* kz = static_cast<VsKeyZonesController*>(findControllerObject("keyzones", "VsKeyZonesController"))) {
            // The lock belongs to the program, so both the lamp and the key zones view take it
            // from the program now in focus.
            editorValues.setValueOf(kTagKeyzoneLocked, kz->isLocked(program) ? 1 : 0);
            kz->setLocked(kz->isLocked(program));
        }
        self->changed(code);
        break;
    }
    case IVsEditor::kNotifyFocusChanged:
        setMidiSelectedLamps();
        showFocusControllers();
        self->changed(code);
        break;
    case kCodeTriggerRules:
        // Changed rules alter the switch keys marked on the keyboard; this code is not passed on
        // to dependents.
        refreshKeyboardMarks(true);
        break;
    case IVsEditor::kNotifySelectionChanged:
        updateSelectionStatus();
        self->changed(code);
        break;
    case IVsEditor::kNotifySuspended:
        // After a suspend the matching note-offs may not come, which would leave keys drawn as
        // pressed.
        releaseAllKeys();
        self->changed(code);
        break;
    default:
        self->changed(code);
        break;
    }
    // The window shows the change; deferred while updates are suspended.
    if (UWindow* window = getEditorWindow())
        window->redrawWindow(true);
}

// Lights the lamp of the focus slot's MIDI channel, which can differ from the slot's number.
// Without a focus slot the channel is -1 and no lamp is lit.
void BriselEditor::setMidiSelectedLamps()
{
    VstSampler* sampler = getSampler();
    VstSamplerVoices* voices = sampler ? sampler->getVoices() : nullptr;
    VstSamplerChannel* focus = voices ? voices->getSlot(sampler->getFocusChannel()) : nullptr;
    const int32_t midi = focus ? focus->getMidiChannel() : -1;
    for (int32_t i = 0; i < 16; ++i)
        editorValues.setValueOf(kTagMidiSelectedFirst + i, i == midi ? 1 : 0);
}

void BriselEditor::showFocusControllers()
{
    VstSampler* sampler = getSampler();
    VstSamplerVoices* voices = sampler ? sampler->getVoices() : nullptr;
    if (!trackBall || !voices)
        return;
    // Before any controller came: the bend in the middle, the modulation at 0.
    const int32_t channel = sampler->getFocusChannel();
    // The bend runs from -1 to 1 and the ball from 0 to 1, so a bend of 0 gives (0 + 1) / 2 = 0.5.
    // The vertical axis is turned round: modulation 0 puts the ball at 1.
    trackBall->setBallPosition((voices->getChannelPitchBend(channel) + 1.0) / 2.0,
                               1.0 - voices->getChannelModWheel(channel));
}

// Sets the status to 2 when select editing is off, 3 when nothing is selected or there is no
// program, 0 for one selected zone and 1 for several.
void BriselEditor::updateSelectionStatus()
{
    int32_t status = 3;
    VstSampler* sampler = getSampler();
    if (!selectEditMode) {
        status = 2;
    } else if (VstSamplerPatch* program = sampler ? sampler->getFocusPatch() : nullptr) {
        int32_t selected = 0;
        VstPatchSampleIterator walk(program);
        // Stops at the second selected zone, as the status does not distinguish higher counts.
        for (VstSample* zone = walk.next(); zone && selected < 2; zone = walk.next())
            if (zone->isSelected())
                ++selected;
        status = selected >= 2 ? 1 : selected == 1 ? 0 : 3;
    }
    editorValues.setValueOf(kTagSelectionStatus, status);
}

// Rebuilds what the keyboard shows besides pressed keys. The switch marks are rebuilt only on
// request, the sample ranges at each call. Without a keyboard it returns at once.
void BriselEditor::refreshKeyboardMarks(bool withKeyMarks)
{
    KeyboardViewBase* keyboard = getKeyboard();
    if (!keyboard)
        return;
    VstSampler* sampler = getSampler();
    VstSamplerPatch* program = sampler ? sampler->getFocusPatch() : nullptr;
    if (withKeyMarks) {
        // Keys that switch zones: the last key played in a range counts up
        // from 1, a key held in a range down from -1.
        keyboard->clearKeyMarks();
        int32_t switches = 0, held = 0;
        VstPatchSampleIterator walk(program);
        for (VstSample* zone = program ? walk.next() : nullptr; zone; zone = walk.next()) {
            const VsTriggerRule rule = VsTriggerRule::fromZone(*zone);
            for (int32_t i = 0; i < 3; ++i) {
                const uint8_t kind = rule.controller[i];
                // The controllers are numbered from 0 but their conditions from 1, hence i + 1. A
                // condition that is off, or one not about keys, gives no mark.
                if (rule.playIf[i + 1] == VsTriggerRule::kOff
                    || (kind != VsTriggerRule::kKeySwitch && kind != VsTriggerRule::kKeyboardRange))
                    continue;
                const int32_t mark = kind == VsTriggerRule::kKeySwitch ? ++switches : -++held;
                const int32_t low = std::clamp(vsTriggerDenormalize(rule.low[i]), 0, 127);
                const int32_t high = std::clamp(vsTriggerDenormalize(rule.high[i]), 0, 127);
                // Where ranges overlap the later zone's mark replaces the earlier one. The mark is
                // limited to what fits in eight bits.
                for (int32_t key = low; key <= high; ++key)
                    keyboard->setKeyMark(key, int8_t(std::clamp(mark, -127, 127)));
            }
        }
    }
    // Cleared even when the ranges are switched off, which is how they vanish from the keyboard.
    keyboard->clearKeyGroups();
    if (showSampleRange && program) {
        // Each key shows the first zone that holds it.
        bool taken[128] = {};
        VstPatchSampleIterator walk(program);
        for (VstSample* zone = walk.next(); zone; zone = walk.next())
            for (int32_t key = std::max(0, zone->keyLow); key <= std::min(127, zone->keyHigh); ++key)
                if (!taken[key]) {
                    taken[key] = true;
                    // The zone's address serves only as a number that differs between zones.
                    keyboard->setKeyGroup(key, int64_t(reinterpret_cast<intptr_t>(zone)));
                }
    }
    keyboard->invalidate();
}

void BriselEditor::parameterChanged(int32_t index, float value)
{
    // Before its pages exist the editor has nothing to show, and a notice
    // makes none: it may come on the engine's service thread.
    if (!built)
        return;
    if (UValue* v = parameterValues.findValueByTag(index))
        if (!v->isEditing())
            v->changed(kChanged);
    onParameterChanged(index, value);
}

void BriselEditor::quickControlValueChanged(int32_t index, float value)
{
    if (!built)
        return;
    auto* page = static_cast<VsQuickControlsEditor*>(findControllerObject("quickControls", "VsQuickControlsEditor"));
    UValue* target = page ? page->effectValueFor(index) : nullptr;
    // A value that is disabled or being edited is left alone, so a notice cannot overwrite the
    // user's own movement.
    if (target && target->isEnabled() && !target->isEditing())
        target->setNormalized(value);
}

void BriselEditor::userParameterChanged(VstSamplerPatch* program, int32_t parameter, float value)
{
    if (!built)
        return;
    (void)program;
    (void)value;
    if (auto* page = static_cast<VsQuickControlsEditor*>(findControllerObject("quickControls", "VsQuickControlsEditor")))
        page->parameterChanged(parameter);
}

// Refreshes displays that depend on a parameter without showing it themselves. Indices below 128
// are not sample parameters and end here.
void BriselEditor::onParameterChanged(int32_t index, float value)
{
    if (index < 128)
        return;
    auto* kz = static_cast<VsKeyZonesController*>(findControllerObject("keyzones", "VsKeyZonesController"));
    if (index == 154 || index == 158) {
        // These two affect the value two places before them: a change of 154 refreshes 152, a
        // change of 158 refreshes 156.
        if (UValue* v = parameterValues.findValueByTag(index - 2))
            v->changed(kChanged);
    } else if (index == 202 || index == 203 || index == 384) {
        if (kz)
            kz->redraw();
    } else if (index == 204 || index == 205) {
        if (kz)
            kz->redraw();
        // 204 and 205 take key numbers, as applyPendingKey shows, so the keyboard's sample ranges
        // change along with the zone view.
        refreshKeyboardMarks(false);
    } else if ((index >= 266 && index <= 268) || index == 276 || (index >= 282 && index <= 284) || index == 292
               || (index >= 367 && index <= 370)) {
        // Both pages draw the envelopes, so both are told, whichever is on screen.
        for (const char* name : { "sound", "macro" })
            if (IController* page = findController(name)) {
                FMessage message("updateEnvelopes");
                page->notify(&message);
            }
    }
    // The quick controls on that parameter follow.
    VstSampler* sampler = getSampler();
    // The pages count these parameters from 0, so index 130 arrives there as 2.
    userParameterChanged(sampler ? sampler->getFocusPatch() : nullptr, index - 128, value);
}

void BriselEditor::zoneNotice(int32_t notice, VstSample* zone)
{
    // A bank's load tells of each of its zones: the pages hear it only when
    // one of them holds something of the zone.
    if (std::none_of(pages.begin(), pages.end(),
                     [&](const VsEditorController* page) { return page->hearsZoneNotice(notice, zone); }))
        return;
    FMessage message(VsEditorController::kZoneNoticeMessage);
    message.setInt("notice", notice);
    // Messages carry numbers, so the zone travels as its address; receivers must turn it back
    // before use.
    message.setInt("zone", int64_t(reinterpret_cast<intptr_t>(zone)));
    controllers.notify(&message);
}

// Shows a note on the keyboard and keeps its key and velocity for applyPendingKey, which acts on
// them in the next idle pass. Notes of channels other than the focus channel go no further than
// the base class.
void BriselEditor::notePlayed(int32_t channel, int32_t key, int32_t velocity, bool on)
{
    VstSamplerEditor::notePlayed(channel, key, velocity, on);
    VstSampler* sampler = getSampler();
    if (!sampler || channel != sampler->getFocusChannel())
        return;
    if (on) {
        // Later notes replace earlier ones, so of several that arrive between two idle passes the
        // last one counts. A note-off leaves the stored key in place.
        pendingChannel = channel;
        pendingKey = key;
        pendingVelocity = velocity;
    }
    if (KeyboardViewBase* keyboard = getEditorWindow() ? getKeyboard() : nullptr)
        keyboard->noteOnOff(key, on);
}

// Only draws the key. Unlike notePlayed it stores nothing, so it neither selects zones nor fills
// in a focused field.
void BriselEditor::showKey(int32_t channel, int32_t key, int32_t velocity, bool on)
{
    (void)velocity;
    VstSampler* sampler = getSampler();
    if (!sampler || channel != sampler->getFocusChannel())
        return;
    if (KeyboardViewBase* keyboard = getEditorWindow() ? getKeyboard() : nullptr)
        keyboard->noteOnOff(key, on);
}

void BriselEditor::releaseAllKeys()
{
    if (KeyboardViewBase* keyboard = getEditorWindow() ? getKeyboard() : nullptr)
        keyboard->allNotesOff();
}

// Used on the key zones page only; false tells the caller that the movement was not taken here.
bool BriselEditor::wheel(const UPoint& where, float distance)
{
    if (currentPage != kPageKeyZones)
        return false;
    auto* kz = static_cast<VsKeyZonesController*>(findControllerObject("keyzones", "VsKeyZonesController"));
    return kz && kz->wheel(where, distance);
}

void BriselEditor::showPitchBend(int32_t channel, float value)
{
    VstSampler* sampler = getSampler();
    // Moves one axis and passes the other back unchanged. showModWheel does the same the other way
    // round.
    if (trackBall && sampler && channel == sampler->getFocusChannel())
        trackBall->setBallPosition(1.0f - value, trackBall->getBallY());
}

void BriselEditor::showModWheel(int32_t channel, float value)
{
    VstSampler* sampler = getSampler();
    if (trackBall && sampler && channel == sampler->getFocusChannel())
        trackBall->setBallPosition(trackBall->getBallX(), 1.0f - value);
}

void BriselEditor::showPedal(int32_t channel, int32_t pedal, bool down)
{
    VstSampler* sampler = getSampler();
    if (!sampler || channel != sampler->getFocusChannel())
        return;
    const int32_t tag = pedal == 1 ? kTagSustenutoPedal : pedal == 2 ? kTagSoftPedal : kTagSustainPedal;
    editorValues.setValueOf(tag, down ? 1 : 0);
}

bool BriselEditor::suspendUpdates(bool on)
{
    const bool was = VstSamplerEditor::suspendUpdates(on);
    // What was held back is drawn once, when the last lock ends.
    if (was && !on)
        if (UWindow* window = getEditorWindow())
            if (window->isUpdateDeferred()) {
                window->setUpdateDeferred(false);
                window->redrawWindow(true);
            }
    return was;
}

void BriselEditor::valueChanged(CControl* control)
{
    // Control and track ball are pointers to different bases of one object, so the control is cast
    // to the interface before the two are compared.
    if (!control || !trackBall || dynamic_cast<ITrackBallView*>(control) != trackBall)
        return;
    trackBallMoved(float(trackBall->getBallX()), float(trackBall->getBallY()));
}

// Splits the horizontal position into the two seven-bit halves of a MIDI pitch bend. The middle,
// 0.5, gives 8192, which is 64 * 128 + 0. The vertical axis is reversed and scaled to 0..127, so y
// = 0.25 gives 95.
void BriselEditor::trackBallMoved(float x, float y)
{
    const int32_t a = int32_t(16384.0f * x);
    sendTrackBall(a % 128, a / 128, int32_t((1.0f - y) * 127.0f));
}

void BriselEditor::sendTrackBall(int32_t bendLsb, int32_t bendMsb, int32_t modulation)
{
    VstSampler* sampler = getSampler();
    if (!sampler)
        return;
    // The far right (16384) is kept as the top bend, not wrapped to 0.
    sampler->queuePitchBend(sampler->getFocusChannel(), bendMsb * 128 + bendLsb);
    // Controller 1 is the modulation wheel in MIDI.
    sampler->queueController(sampler->getFocusChannel(), 1, modulation);
}

// Handles the messages that the editor posts to itself and those of the idle timer, the menus and
// the window. A result of 1 means handled; whatever is not known here goes to the base class.
int32_t BriselEditor::receiveMessage(FMessage* message)
{
    if (!message)
        return 0;
    if (message->isName("Idle")) {
        idlePass();
        return 1;
    }
    if (message->isName("setEditor")) {
        const int32_t select = int32_t(message->getInt("select"));
        const int32_t modifiers = gController ? gController->getKeyModifiers() : 0;
        // Command with the import page opens the browser in a panel of its own and leaves the page
        // as it is. The click has already changed the button, so it is set back to match the page
        // shown.
        if (select == kPageImport && (modifiers & UKeyCode::kCommand)) {
            if (IController* panels = findController("panels")) {
                FMessage show("showPanel");
                show.setString("name", "importBrowserWindow");
                panels->notify(&show);
            }
            editorValues.setValueOf(kTagPageFirst + kPageImport, currentPage == kPageImport ? 1 : 0);
            return 1;
        }
        selectPage(select);
        return 1;
    }
    if (message->isName("Interpret"))
        return handleInterpret(message);
    if (message->isName("ForceUpdate")) {
        if (UWindow* window = getEditorWindow())
            window->invalidate();
        return 1;
    }
    if (message->isName("MenuSelect")) {
        CmObject* item = message->getObject("MenuItem");
        // Accepts the menu item itself or, if there is none of that class, the plain number under
        // "Tag".
        const int32_t tag = item && item->isKindOf("UMenuItem") ? static_cast<UMenuItem*>(item)->getTag()
                                                                 : int32_t(message->getInt("Tag"));
        outputItemChosen(tag);
        return 1;
    }
    // The window asks us first; the preload control's text is computed by
    // the options page's disk-streaming section.
    if (message->isName("GetToolTip")) {
        auto* options = dynamic_cast<VsOptionsEditorController*>(findControllerObject("options"));
        if (DiskStreamingOptionsController* streaming = options ? options->getDiskStreaming() : nullptr)
            if (streaming->receiveMessage(message) == 1)
                return 1;
    }
    return VstSamplerEditor::receiveMessage(message);
}

void BriselEditor::outputItemChosen(int32_t tag)
{
    // The first output has tag 10000 and is stored as (10000 - 9991) / total = 9 / total, the same
    // position the sample output uses. "Program" has tag 9999 and becomes 8 / total.
    VstSampler* sampler = getSampler();
    // The program context menu's output items (base tag 10000).
    if (tag <= 9000 || !contextProgram || !sampler)
        return;
    const float total = float(sampler->getOutputCount(0) + 8);
    sampler->setPatchParameter(contextProgram, 5, float(tag - 9991) / total, false);
    sampler->updateProgramEffectFlags();
    changeCode(IVsEditor::kNotifySampleChanged);
}

// Keeps the window alive during long work that does not return to the event loop: a lamp runs
// through the sixteen activity lights, moving at most once in 250 ticks, and one waiting draw
// event is handled.
void BriselEditor::busyTick()
{
    if (!gController)
        return;
    const int32_t now = gController->getTicks();
    if (!busyLampMoved || now - busyLampTicks >= 250) {
        busyLampMoved = true;
        busyLampTicks = now;
        editorValues.setValueOf(kTagMidiActivityFirst + busyLampPosition, 0);
        // The remainder takes the lamp from the last light back to the first.
        busyLampPosition = (busyLampPosition + 1) % 16;
        editorValues.setValueOf(kTagMidiActivityFirst + busyLampPosition, 1);
    }
    // One waiting draw, so the window does not look frozen.
    platform::ui::Event draw;
    if (gEventHandler && platform::ui::backend().peekEvent(platform::ui::EventType::expose, 0, -1, &draw)) {
        gEventHandler->handleEvent(draw);
        gController->refreshWindows();
    }
}

// Plays a note on the focus channel. A velocity within 0..127 goes through that channel's velocity
// map first; the range tests protect the table index, and other values are queued unchanged.
void BriselEditor::playNote(int32_t key, int32_t velocity, bool on)
{
    VstSampler* sampler = getSampler();
    if (!sampler)
        return;
    const int32_t focus = sampler->getFocusChannel();
    VstSamplerVoices* voices = sampler->getVoices();
    if (voices && focus >= 0 && focus < 16 && velocity >= 0 && velocity <= 127)
        velocity = voices->getVelocityMap(focus)[velocity];
    sampler->queueNote(focus, key, velocity, on);
}

void BriselEditor::aboutTexts(std::string& version, std::string& second)
{
    version = "3.5.0.593";
    if (const char* note = versionText())
        version += std::string(" ") + note;
    version += " - Built on Dec 14 2007";
    // Cleared because the pool's status is optional and the line below appends to whatever is
    // there.
    second.clear();
    VstSampler* sampler = getSampler();
    FTypes::String status;
    if (sampler && sampler->getSamplePool() && sampler->getSamplePool()->appendStatusText(status))
        second = std::string(20, ' ') + status.text();
    second += " - Version 32Bit - ";
    switch (getPluginFormat()) {
    case kFormatRewire:
        second += "ReWire Format - ";
        break;
    case kFormatDxi:
        second += "DXi Format - ";
        break;
    case kFormatAudioUnit:
        second += "AU Format - ";
        break;
    default:
        second += "VST Format - ";
        break;
    }
    second += "Thanks to everyone who tested, reported and suggested.";
}

void BriselEditor::showAbout()
{
    // The dialog may make its own scheme the current one, so the present scheme is noted and
    // restored after it closes.
    UScheme* scheme = UScheme::getCurrent();
    std::string version;
    std::string second;
    aboutTexts(version, second);
    if (UAlert::hasToolkitBackend()) {
        auto* dialog = new VstAboutDialog(version.c_str(), second.c_str(), nullptr);
        dialog->runModal();
        // The dialog has run to its end when runModal returns, so the reference from new can be
        // dropped.
        dialog->release();
    } else {
        // Without the toolkit's windows the texts go to the alert backend.
        UAlert::show((version + "\n" + second).c_str(), "OK");
    }
    if (scheme)
        UScheme::setCurrent(scheme);
    if (gController)
        gController->refreshWindows();
}

bool BriselEditor::showManual() { return openDocument("Brisel_3_Manual.pdf"); }

bool BriselEditor::openDocument(const char* fileName)
{
    // Success ends here. In the other cases the method returns false, so a caller need not report
    // anything itself.
    if (openDocumentation(fileName, nullptr))
        return true;
    // A document that is there but finds no viewer is told of by the
    // opener's report; one that is missing is told of here.
    if (!documentationExists(fileName, nullptr)) {
        char message[512];
        std::snprintf(message, sizeof(message), text("The document %s could not be found."), fileName);
        reportCannotOpen(message);
    }
    return false;
}

// The regular work between events. The engine is served even without a window; the rest needs one.
void BriselEditor::idlePass()
{
    if (VstSampler* sampler = getSampler())
        sampler->serviceEngine();
    if (!getEditorWindow())
        return;
    // The count is tested before it rises, so the meters are updated on the 32nd pass, when it
    // stands at 31, and then it starts again from 0.
    if (idleCount++ > 30) {
        idleCount = 0;
        updateMeters();
    }
    applyPendingKey();
    // Comparing the difference with 0, rather than the two tick counts with each other, is the
    // usual way to test a running counter.
    if (playedKey >= 0 && gController && gController->getTicks() - playedUntil >= 0)
        endPlayedNote();
    if (spiral.running)
        stepSpiral();
}

// Uses the last note played for the field that has the focus, or else to select zones. A key field
// takes the key and a velocity field the velocity. The stored numbers are set to -1 afterwards, so
// a note acts once.
void BriselEditor::applyPendingKey()
{
    if (pendingKey < 0 && pendingVelocity < 0)
        return;
    UView* focus = gController ? gController->getFocusView() : nullptr;
    UValue* value = nullptr;
    if (focus && focus->isKindOf("UControl"))
        value = static_cast<UControl*>(focus)->getValue();
    if (pendingKey >= 0) {
        bool consumed = false;
        // Numeric mode 0 marks a key field; the velocity part below looks for mode 1.
        if (value && value->isKindOf("VsKeyValue") && static_cast<VsKeyValue*>(value)->getNumericMode() == 0) {
            value->setValueNotify(pendingKey);
            consumed = true;
        } else if (value && value->isKindOf("VstSamplerParameter")
                   && (value->getTag() == 204 || value->getTag() == 205 || value->getTag() == 147)) {
            // Brings the key to 0..1: key 60 becomes 60 / 127, about 0.47.
            value->setNormalized(float(pendingKey) / 127.0f);
            consumed = true;
        }
        if (consumed && gController)
            gController->killFocus();
        VstSampler* sampler = getSampler();
        // Must come before the key is cleared, as selectZonesByKey reads the stored key, velocity
        // and channel itself. It runs only if no field took the key and the option is set.
        if (!consumed && sampler && (sampler->getOptionFlags() & VstSampler::kOptionKeyActivatesSample))
            selectZonesByKey(sampler->getFocusPatch());
        pendingKey = -1;
    }
    if (pendingVelocity >= 0) {
        bool consumed = false;
        if (value && value->isKindOf("VsKeyValue") && static_cast<VsKeyValue*>(value)->getNumericMode() == 1) {
            value->setNormalized(float(pendingVelocity) / 127.0f);
            value->notifyTarget();
            consumed = true;
        } else if (value && value->isKindOf("VstSamplerParameter")
                   && (value->getTag() == 202 || value->getTag() == 203)) {
            value->setNormalized(float(pendingVelocity) / 127.0f);
            consumed = true;
        }
        // The key part may have taken the focus away already, so it is dropped here only if the
        // same view still holds it.
        if (consumed && gController && focus == gController->getFocusView())
            gController->killFocus();
        pendingVelocity = -1;
    }
    pendingChannel = -1;
}

// Selects the zones that a stored note would hit, going through the folders below a program before
// its own zones, and makes one of them the current sample. Returns null if nothing matches.
VstSample* BriselEditor::selectZonesByKey(VstSamplerPatch* program)
{
    VstSampler* sampler = getSampler();
    if (!sampler || !program)
        return nullptr;
    VsEditorUpdateLock lock(this);
    // The note came on a channel that plays another program, so its key says nothing about the
    // zones here.
    if (pendingChannel >= 0 && program->getProgramPatch() != sampler->getChannelPatch(pendingChannel))
        return nullptr;
    VstSample* candidate = nullptr;
    for (int32_t c = 0; c < program->getChildCount(); ++c)
        candidate = selectZonesByKey(program->getChild(c));
    // A hidden folder keeps its own zones out of the selection, though the folders below it have
    // been searched.
    if (!program->isHidden())
        for (int32_t i = 0; i < program->getSampleCount(); ++i) {
            VstSample* zone = program->getSample(i);
            if (!zone || zone->isMuted())
                continue;
            // Both limits are inclusive, for key and velocity alike.
            if (pendingKey < zone->keyLow || pendingKey > zone->keyHigh || pendingVelocity < zone->velocityLow
                || pendingVelocity > zone->velocityHigh)
                continue;
            sampler->setSampleSelected(zone, true, false);
            // A zone found in a folder below comes first; otherwise the first match at this level
            // is taken.
            if (!candidate)
                candidate = zone;
        }
    if (candidate) {
        // Read before the change, since afterwards the candidate would be the current sample in
        // any case. If it was already current, the new selection is announced here.
        const bool wasCurrent = candidate == sampler->getCurrentSample();
        sampler->changeCurrentSample(candidate);
        if (wasCurrent)
            changeCode(IVsEditor::kNotifySelectionChanged);
    }
    return candidate;
}

// Moves the ball one step along a spiral that makes two turns and closes on the middle. After 40
// steps of a tenth of pi the ball returns to its saved position and the movement does not start
// again.
void BriselEditor::stepSpiral()
{
    // The ball is gone, for instance after a switch to the macro page, so the movement is ended
    // for good.
    if (!trackBall) {
        spiral.running = false;
        spiral.done = true;
        return;
    }
    constexpr double kPi = 3.14159265358979323846;
    // The angle is a sum of many small steps and may fall just short of 4 pi; the small margin
    // keeps that from adding a step.
    if (spiral.angle >= 4.0 * kPi - 1e-9) {
        spiral.running = false;
        spiral.done = true;
        trackBall->setBallPosition(spiral.savedX, spiral.savedY);
        return;
    }
    const double turned = 2.0 * kPi - spiral.angle;
    // Shrinks evenly from 0.6 at the start to 0 at 4 pi; halfway, at 2 pi, it is 0.3.
    const double radius = (1.0 - spiral.angle / (4.0 * kPi)) * 0.6;
    trackBall->setBallPosition(radius * std::sin(turned) + 0.5, radius * std::cos(turned) + 0.5);
    spiral.angle += kPi / 10.0;
}

// Copies the engine's load and activity into the values that the lamps and meters show. idlePass
// calls it at intervals rather than on each pass.
void BriselEditor::updateMeters()
{
    VstSampler* sampler = getSampler();
    if (!sampler)
        return;
    VstSamplerVoices* voices = sampler->getVoices();
    editorValues.setValueOf(kTagVoicesAllocated, voices ? voices->getActiveCount() : 0);
    editorValues.setValueOf(kTagFxUsed, sampler->isAnyEffectStageInUse() || sampler->areGlobalEffectsInUse() ? 1 : 0);
    if (UValue* peak = editorValues.findValueByTag(kTagPerformancePeak))
        if (peak->isKindOf("UFloatValue"))
            static_cast<UFloatValue*>(peak)->setFloatValue(float(sampler->takePeakLoad() * 100.0));
    const uint32_t mask = sampler->getActiveSlotMask();
    // One bit for each slot: with bit 3 set the fourth lamp is lit. This also puts out a lamp that
    // busyTick left on.
    for (int32_t i = 0; i < 16; ++i)
        editorValues.setValueOf(kTagMidiActivityFirst + i, (mask >> i) & 1);
    if (VstSamplesPool* pool = sampler->getSamplePool())
        if (pool->takeOverload())
            diskOverloadCountdown = 2;
    int32_t base = 0;
    if (diskOverloadCountdown > 0) {
        base = 2;
        --diskOverloadCountdown;
    }
    // The lamp value combines two conditions: 2 is an overload, 1 is added for an earlier read
    // error, so 3 means both, and 4 is a recent read error, which hides the others.
    int32_t lamp = base;
    const int32_t errors = diskErrorCountdown.load();
    if (errors == 1) {
        lamp = base + 1;
    } else if (errors > 1) {
        lamp = 4;
        diskErrorCountdown.store(errors - 1);
    }
    editorValues.setValueOf(kTagDiskStatus, lamp);
    // The warning about memory comes only if the question about missing samples was not put, so
    // the two do not follow each other in one pass.
    if (!askForMissingSamples())
        warnOutOfMemory();
}
