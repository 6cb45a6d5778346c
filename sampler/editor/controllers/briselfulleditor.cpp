/*
 * Extends the base editor with its page controllers, floating panels, view buttons and wave
 * commands. Two process-wide makers, installed by other layers, supply the import controllers and
 * extra key commands; with none set, those steps are skipped. createPageControllers registers the
 * pages first, because the panels look several of them up by name, and then fills viewGroup, the
 * radio group that findValue hands out as "selectMacroView". Changes of the view buttons end in
 * valueChanged, while doWaveCommand turns command names into calls on the "waveLoop" page.
 */
#include "sampler/editor/controllers/briselfulleditor.h"

#include "framework/gui/app/ucontroller.h"
#include "framework/gui/controls/uradiogroup.h"
#include "framework/gui/draw/ukeycode.h"
#include "framework/gui/values/cmvaluecontainer.h"
#include "framework/gui/values/ustringvalue.h"
#include "sampler/editor/controllers/vsalternatecontroller.h"
#include "sampler/editor/controllers/vseffectscontroller.h"
#include "sampler/editor/controllers/vsglobaleditorcontroller.h"
#include "sampler/editor/controllers/vslisteditorcontroller.h"
#include "sampler/editor/controllers/vsmacrocontroller.h"
#include "sampler/editor/controllers/vsmodulationcontroller.h"
#include "sampler/editor/controllers/vsoptionseditorcontroller.h"
#include "sampler/editor/controllers/vsplexorcontroller.h"
#include "sampler/editor/controllers/vsquickcontrolseditor.h"
#include "sampler/editor/controllers/vssoundeditorcontroller.h"
#include "sampler/editor/controllers/vstpanelcontroller.h"
#include "sampler/editor/controllers/vswaveloopeditorcontroller.h"
#include "sampler/engine/vstsampler.h"
#include "sampler/model/vstsample.h"
#include "sampler/model/vstsamplerpatch.h"

#include <cstring>

namespace {

// Both makers are null until a setter runs, and each is tested before it is called. They are read
// only while an editor initializes or builds its pages, so a maker set later does not reach an
// editor that is already past that step.
BriselControllerMaker gBriselControllerMaker = nullptr;
BriselKeyCommandsMaker gBriselKeyCommandsMaker = nullptr;

} // namespace

void setBriselControllerMaker(BriselControllerMaker maker) { gBriselControllerMaker = maker; }

void setBriselKeyCommandsMaker(BriselKeyCommandsMaker maker) { gBriselKeyCommandsMaker = maker; }

BriselFullEditor::BriselFullEditor(VstSampler* instrument)
    : BriselEditor(instrument)
{
}

BriselFullEditor::~BriselFullEditor()
{
    // Drops the reference that came with new in createPageControllers. The pointer is still null
    // when the pages were never made.
    if (viewGroup)
        viewGroup->release();
}

void BriselFullEditor::initialize()
{
    // A repeated call must stop here, or the key commands maker would run again for the same
    // editor.
    if (isInitialized())
        return;
    BriselEditor::initialize();
    if (gBriselKeyCommandsMaker)
        gBriselKeyCommandsMaker();
}

bool BriselFullEditor::createPageControllers()
{
    registerController("options", new VsOptionsEditorController(this));
    registerController("global", new VsGlobalEditorController(this));
    // Without a maker the name "import" is not registered at all, unlike the import panel below,
    // which is added with a null controller.
    if (gBriselControllerMaker)
        registerController("import", gBriselControllerMaker(getSampler(), "import"));
    registerController("sound", new VsSoundEditorController(this));
    registerController("list", new VsListEditorController(this));
    registerController("waveLoop", new VsWaveLoopEditorController(this));
    registerController("modulation", new VsModulationController(this));
    registerController("plexor", new VsPlexorController(this));
    registerController("alternate", new VsAlternateController(this));
    registerController("macro", new VsMacroController(this));
    registerController("insertFx", new VsEffectsController(this, VsEffectsController::kInsert));
    registerController("programFx", new VsEffectsController(this, VsEffectsController::kProgram));
    registerController("sendFx", new VsEffectsController(this, VsEffectsController::kSend));
    registerController("quickControls", new VsQuickControlsEditor(this));

    // The panels come after the pages: findController can only find "modulation", "plexor",
    // "alternate" and "quickControls" once they are registered above.
    auto* panels = new VstPanelController;
    panels->addPanel("modulationPanel", findController("modulation"));
    panels->addPanel("plexorPanel", findController("plexor"));
    panels->addPanel("alternatePanel", findController("alternate"));
    panels->addPanel("quickControlsPanel", findController("quickControls"));
    // The import browser's controller comes with the content browser; the
    // panel holds it.
    IController* importPanel = gBriselControllerMaker ? gBriselControllerMaker(getSampler(), "importPanel") : nullptr;
    panels->addPanel("importBrowserWindow", importPanel, kImportPanelStyle);
    // Gives up the reference the maker returned for the caller. This has to follow addPanel, since
    // before it that reference may be the only one keeping the controller alive.
    if (importPanel)
        importPanel->detach();
    registerController("panels", panels);

    auto* settings = new CmValueContainer;
    registerController("viewSettings", settings);
    viewGroup = new URadioValueGroup;
    CmObject* self = static_cast<UPluginEditor*>(this);
    bool first = true;
    for (const char* name : { "showGlobal", "showKeyzones", "showProgramFX", "showSendFX", "showQuickControls" }) {
        // All five buttons share one tag, so valueChanged recognises them with a single test;
        // which one is on is asked of the group, not of the tag.
        UValue* button = settings->addBoolValue(self, kTagViewButton, name);
        // The group answers a click at once, before the editor sees it.
        button->setImmediateNotify(true);
        viewGroup->addValue(button, nullptr);
        // Switches on "showGlobal", the first name, once it has joined the group, so that the
        // group starts with a selection.
        if (first)
            button->setValueNotify(1);
        first = false;
    }
    return true;
}

CmObject* BriselFullEditor::findValue(const char* name)
{
    // The build has to come first: viewGroup is null until createPageControllers has run, and
    // "selectMacroView" would then fall through to the base lookup.
    ensureBuilt();
    if (viewGroup && name && !std::strcmp(name, "selectMacroView"))
        return viewGroup->getIndex();
    return BriselEditor::findValue(name);
}

void BriselFullEditor::valueChanged(UValue* value)
{
    if (value && value->getTag() == kTagViewButton) {
        // One view button is always on; the group switches the others off.
        if (value->getValue() == 0)
            value->setValue(1);
        // Changes of view buttons stop here and are not passed to the base class.
        return;
    }
    BriselEditor::valueChanged(value);
}

// Returns true when the name was recognised and carried out, false to report the command as not
// handled. The category only admits or rejects: the name is then compared, case included, against
// one list shared by "Loop", "Navigate" and "Edit".
bool BriselFullEditor::doWaveCommand(VstSample* zone, const char* category, const char* name)
{
    if (!zone || !category || !name)
        return false;
    if (std::strcmp(category, "Loop") != 0 && std::strcmp(category, "Navigate") != 0
        && std::strcmp(category, "Edit") != 0)
        return false;
    // The lookup names the expected class as well, which the static_cast relies on.
    auto* page = static_cast<VsWaveLoopEditorController*>(findControllerObject("waveLoop", "VsWaveLoopEditorController"));
    if (!page)
        return false;
    // Its commands work on the shown zone's frames: a refresh left for later is done first.
    page->bringUpToDate();
    auto is = [name](const char* n) { return !std::strcmp(name, n); };
    if (is("Zoom to Loop")) {
        page->zoomToLoop();
    } else if (is("Zoom to Start/End Offsets")) {
        page->zoomToOffsets();
    } else if (is("Zoom Full")) {
        page->zoomFull();
    } else if (is("Start/End Offsets to Loop")) {
        page->offsetsToLoop();
    } else if (is("Loop to Start/End Offsets")) {
        page->loopToOffsets();
    } else if (is("Copy Loop to Release Loop") || is("Copy Release Loop to Loop")) {
        // One branch serves both directions; the name decides once, and the lambda applies that
        // choice to each sample.
        const bool toRelease = is("Copy Loop to Release Loop");
        auto copy = [toRelease](VstSample* z) {
            if (toRelease)
                z->copySustainToRelease();
            else
                z->copyReleaseToSustain();
        };
        // With the command key held, the copy goes to the selected samples of the whole program
        // instead of the given zone. With three other samples selected and the zone itself
        // unselected, those three change and the zone does not. A zone without a program falls
        // back to the single copy.
        const bool command = gController && (gController->getKeyModifiers() & UKeyCode::kCommand);
        VstSamplerPatch* program = zone->getPatch() ? zone->getPatch()->getProgramPatch() : nullptr;
        if (command && program) {
            VstPatchSampleIterator walk(program);
            for (VstSample* z = walk.next(); z; z = walk.next())
                if (z->isSelected())
                    copy(z);
        } else {
            copy(zone);
        }
        // Sent once after the loop, however many samples were changed.
        changeCode(IVsEditor::kNotifySampleChanged);
    } else if (is("Select Loop")) {
        // Loop index 0 is the plain loop, 1 the release loop.
        page->selectLoop(0, true);
    } else if (is("Select Release Loop")) {
        page->selectLoop(1, true);
    } else if (is("Locate Start Loop")) {
        page->locate(VsWaveLoopEditorController::kLocateLoopStart);
    } else if (is("Locate End Loop")) {
        page->locate(VsWaveLoopEditorController::kLocateLoopEnd);
    } else if (is("Left")) {
        page->locate(VsWaveLoopEditorController::kLocateStart);
    } else if (is("Right")) {
        page->locate(VsWaveLoopEditorController::kLocateEnd);
    } else if (is("Select All")) {
        page->selectAll();
    } else if (is("Play Loop")) {
        page->togglePlayLoop();
    } else {
        // An unknown name in an accepted category ends here, after the page has already been
        // brought up to date.
        return false;
    }
    return true;
}
