// Operations on whole programs (split, clear) and the output configuration.
#include "sampler/editor/controllers/briseleditor.h"
#include "framework/gui/app/ualert.h"
#include "framework/gui/app/ushellhelpers.h"
#include "framework/base/cmarray.h"
#include "sampler/editor/controllers/vseffectscontroller.h"
#include "sampler/editor/controllers/vsglobaleditorcontroller.h"
#include "sampler/voicedata/vseffect.h"
#include "sampler/pluginshell/pluginmodule.h"
#include "sampler/engine/vstsampler.h"
#include "sampler/engine/vstsamplervoices.h"
#include "sampler/files/fvstfilesystem.h"
#include "sampler/files/vstfilesystem.h"
#include "sampler/files/vstpath.h"
#include "sampler/model/vstsamplerxml.h"
#include "sampler/pluginui/archiveinfocontroller.h"
#include "sampler/files/platformutils.h"
#include "sampler/model/vstsample.h"
#include "sampler/model/vstsamplerclipboard.h"
#include "sampler/model/vstsamplerpatch.h"
#include "sampler/model/vstsamplespool.h"
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Goes depth first, subpatches before the patch's own zones, and appends without clearing the
// list. A hidden subpatch is left out with everything below it, but the patch passed in is not
// itself tested.
void splitCollect(VstSamplerPatch* patch, std::vector<VstSample*>& zones)
{
    for (int32_t i = 0; i < patch->getChildCount(); ++i)
        if (VstSamplerPatch* child = patch->getChild(i))
            if (!child->isHidden())
                splitCollect(child, zones);
    for (int32_t i = 0; i < patch->getSampleCount(); ++i)
        if (VstSample* zone = patch->getSample(i))
            zones.push_back(zone);
}

} // namespace

// Cuts zones of the focus program in two at a key (mode 0) or a velocity (mode 2) and returns how
// many were cut; other modes change nothing and return 0. The zone keeps the lower part, and a
// copy in the same patch takes the rest.
int32_t BriselEditor::splitZones(int32_t key, int32_t velocity, int32_t mode)
{
    VstSampler* sampler = getSampler();
    VstSamplerPatch* program = sampler ? sampler->getFocusPatch() : nullptr;
    if (!program || (mode != 0 && mode != 2))
        return 0;
    // The program goes to the clipboard while still unsplit, even when no zone turns out to cross
    // the split point.
    if (VstSamplerClipboard* clipboard = getClipboard())
        clipboard->copyProgram(program);
    VsEditorUpdateLock lock(this);
    // Collected first: the copies join the same patches.
    std::vector<VstSample*> zones;
    splitCollect(program, zones);
    int32_t splits = 0;
    for (VstSample* zone : zones) {
        const bool byKey = mode == 0;
        const int32_t at = byKey ? key : velocity;
        const int32_t low = byKey ? zone->keyLow : zone->velocityLow;
        const int32_t high = byKey ? zone->keyHigh : zone->velocityHigh;
        // The split point becomes the lowest value of the upper part. A zone 36 to 60 split at 48
        // gives 36 to 47 and 48 to 60; split at 36 it is skipped, since its lower part would be
        // empty.
        if (!(low < at && high >= at))
            continue;
        VstSamplerPatch* owner = zone->getPatch();
        if (!owner || owner->getSampleCount() >= VstSamplerPatch::kMaxZones)
            continue;
        VstSample* copy = sampler->getSamplePool()->newSample(owner);
        if (!copy)
            continue;
        copy->copyFrom(*zone, false);
        copy->position = owner->getSampleCount();
        owner->addSample(copy);
        if (byKey) {
            // The bounds move only once the copy exists, so a full patch or a failed newSample
            // leaves the zone whole.
            zone->keyHigh = at - 1;
            copy->keyLow = at;
        } else {
            zone->velocityHigh = at - 1;
            copy->velocityLow = at;
        }
        copy->setSelected(false);
        ++splits;
    }
    sampler->patchChanged(program, false);
    changeCode(IVsEditor::kNotifyProgramChanged);
    return splits;
}

// Empties the given program, or the focus program when it is null. Effect pages and the channel
// are reset only for the focus program; for another one resetChannel has no effect.
void BriselEditor::clearProgram(VstSamplerPatch* program, bool resetChannel)
{
    VstSampler* sampler = getSampler();
    if (!sampler)
        return;
    // The current sample is let go before removeAll, as it may be one of the zones about to be
    // removed.
    sampler->changeCurrentSample(nullptr);
    if (!program)
        program = sampler->getFocusPatch();
    if (!program)
        return;
    VsEditorUpdateLock lock(this);
    program->removeAll(true);
    sampler->patchChanged(program, false);
    if (program == sampler->getFocusPatch()) {
        for (const char* page : { "programFx", "insertFx" })
            if (auto* effects = dynamic_cast<VsEffectsController*>(findControllerObject(page)))
                effects->resetValues();
        if (resetChannel)
            if (auto* global = dynamic_cast<VsGlobalEditorController*>(findControllerObject("global")))
                global->resetChannel(sampler->getFocusChannel());
    }
    changeCode(IVsEditor::kNotifyProgramChanged);
}

void BriselEditor::clearAll()
{
    VstSampler* sampler = getSampler();
    if (!sampler)
        return;
    UWaitCursorScope wait(true);
    VsEditorUpdateLock lock(this);
    for (const char* page : { "programFx", "insertFx", "sendFx" })
        if (auto* effects = dynamic_cast<VsEffectsController*>(findControllerObject(page)))
            effects->resetValues();
    sampler->changeCurrentSample(nullptr);
    for (int32_t s = 0; s < VstSampler::kProgramSlots; ++s)
        if (VstSamplerPatch* program = sampler->getProgramSlot(s)) {
            program->removeAll(true);
            sampler->patchChanged(program, false);
        }
    auto* global = dynamic_cast<VsGlobalEditorController*>(findControllerObject("global"));
    VstSamplerVoices* voices = sampler->getVoices();
    for (int32_t channel = 0; channel < 16; ++channel) {
        // Channel n goes back to program slot n.
        sampler->setChannelProgram(channel, channel, true, false);
        if (global) {
            global->resetChannel(channel);
            continue;
        }
        // Without the global page the engine alone goes back to the start.
        if (voices && voices->isSoloed(channel))
            voices->toggleSolo(channel, false);
        // Controller 121 is MIDI's Reset All Controllers; controller 10 is pan, with 64 as the
        // centre.
        sampler->queueController(channel, 121, 0);
        sampler->setChannelVolume(channel, 1.0f);
        sampler->queueController(channel, 10, 64);
        sampler->setChannelOutput(channel, -1);
    }
    if (VsEffectSlots* effects = sampler->getGlobalEffects())
        effects->clear();
    changeCode(IVsEditor::kNotifyProgramChanged);
    // Channel 0 has the focus afterwards in either case. If it had it already, only the
    // notification is sent.
    if (sampler->getFocusChannel() != 0)
        sampler->setFocusChannel(0);
    else
        changeCode(IVsEditor::kNotifyFocusChanged);
    sampler->updateGlobalEffectFlag();
    sampler->updateProgramEffectFlags();
    sampler->setBankName("Brisel");
}

// Counts missing zones, not files: three missing zones that share one file return 3 but add one
// name. Hidden subpatches are included, and a null program or child counts as 0. Names are added
// to what the list already holds, without duplicates.
int32_t BriselEditor::collectMissingFiles(VstSamplerPatch* program, std::vector<std::string>& files)
{
    if (!program)
        return 0;
    int32_t count = 0;
    for (int32_t i = 0; i < program->getChildCount(); ++i)
        count += collectMissingFiles(program->getChild(i), files);
    for (int32_t i = 0; i < program->getSampleCount(); ++i) {
        VstSample* zone = program->getSample(i);
        if (!zone || !zone->isMissing())
            continue;
        ++count;
        const VstPath* path = zone->getSamplePath();
        // A missing zone without a path has been counted by now but has no name to report.
        if (!path || !path->getCString())
            continue;
        char shown[VstPath::kMaxText] = {};
        vstFileSystem()->getDisplayName(shown, *path);
        const std::string file = shown[0] ? shown : path->getCString();
        if (std::find(files.begin(), files.end(), file) == files.end())
            files.push_back(file);
    }
    return count;
}

bool BriselEditor::copyZoneText(VstSample* zone)
{
    // Without a zone or a sample path the clipboard keeps what it had.
    if (!zone || !zone->getSamplePath())
        return false;
    std::string text;
    VstExchangeXml::appendHeader(text, "<originator>Brisel</originator>");
    VstExchangeXml::appendRegion(text, *zone);
    VstExchangeXml::appendFooter(text);
    putZoneTextOnClipboard(text);
    return true;
}

namespace {

std::string gProgramOpsVersionText;
bool gProgramOpsVersionLoaded = false;

} // namespace

const char* BriselEditor::versionText()
{
    // The plug-in's version note: the first line of Resources/version.txt.
    if (!gProgramOpsVersionLoaded) {
        // Set before the file is opened, so a missing or empty file is not tried again on each
        // call, only after forgetVersionText.
        gProgramOpsVersionLoaded = true;
        const std::string& bundle = pluginBundlePath();
        if (!bundle.empty())
            if (FILE* file = std::fopen((bundle + "/Contents/Resources/version.txt").c_str(), "rb")) {
                char line[256] = {};
                if (std::fgets(line, sizeof line, file)) {
                    std::string text = line;
                    // Strips the line end and trailing spaces, so "abc \r\n" becomes "abc"; a line
                    // of only these ends up empty and is reported as null.
                    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
                        text.pop_back();
                    gProgramOpsVersionText = text;
                }
                std::fclose(file);
            }
    }
    // The pointer leads into the global string, so it must not be kept across forgetVersionText.
    return gProgramOpsVersionText.empty() ? nullptr : gProgramOpsVersionText.c_str();
}

void BriselEditor::forgetVersionText()
{
    gProgramOpsVersionLoaded = false;
    gProgramOpsVersionText.clear();
}

void BriselEditor::aboutContent()
{
    auto* fileSystem = dynamic_cast<FVstFileSystem*>(vstFileSystem());
    CmArray descriptions;
    // The dialog is opened only if at least one description was collected; a file system of
    // another type skips both calls and leads to the alert.
    if (fileSystem && fileSystem->collectArchiveInfos(descriptions) > 0
        && showContentInfos(descriptions, text("About Content..."))) {
        descriptions.removeAll();
        return;
    }
    descriptions.removeAll();
    UAlert::show(text("Content file(s) not found! Please select \"Locate Brisel Content\" in the Browser."),
                 text("OK"));
}

bool BriselEditor::showContentInfos(CmContainer& descriptions, const char* title)
{
    return ArchiveInfoController::showArchiveInfos(descriptions, title, 0, nullptr);
}

// Stores a new number of outputs for the next load; the running sampler keeps its outputs. True
// means the counts were stored or already match, false that they were invalid or the user
// declined.
bool BriselEditor::setOutputConfiguration(int32_t mono, int32_t stereo, int32_t surround)
{
    VstSampler* sampler = getSampler();
    if (!sampler)
        return false;
    // The argument of getOutputCount is the channels per output: 1 for mono, 2 for stereo, 6 for
    // 5.1. Equal counts return before any question is asked.
    if (mono == sampler->getOutputCount(1) && stereo == sampler->getOutputCount(2)
        && surround == sampler->getOutputCount(6))
        return true;
    if (mono < 0 || stereo < 0 || surround < 0 || mono + stereo + surround == 0) {
        UAlert::show(text("At least one output is required."), text("OK"));
        return false;
    }
    if (UAlert::ask(text("Are you sure you want to change the number of outputs?"), text("Apply"), text("Cancel"))
        != 1)
        return false;
    if (VstSettingsGroup* group = sampler->getSettingsGroup()) {
        group->setInt("numMonoOutputs", mono);
        group->setInt("numStereoOutputs", stereo);
        group->setInt("num51Outputs", surround);
    }
    VstSettingsGroup("configuration").setInt("OutputsUserChange", 1);
    char message[256];
    std::snprintf(message, sizeof message, text("Please reload %s to apply the changes."), "Brisel");
    UAlert::show(message, text("OK"));
    return true;
}

int32_t BriselEditor::askOutputConfiguration(int32_t mono, int32_t stereo, int32_t surround)
{
    // Without an editor window no question is shown, and 0 lets the bank load with the outputs as
    // they are.
    return getEditorWindow() ? confirmOutputConfiguration(mono, stereo, surround) : 0;
}

// Returns 0 to load without a change, 1 not to load, and 2 to load with the new counts stored for
// the next reload.
int32_t BriselEditor::confirmOutputConfiguration(int32_t mono, int32_t stereo, int32_t surround)
{
    VstSampler* sampler = getSampler();
    if (!sampler || !sampler->canConfigureOutputs())
        return 0;
    std::string message = text("The bank you are trying to load requires a different output configuration:\n");
    char line[256];
    std::snprintf(line, sizeof line, "\t=> %d  Mono\n\t=> %d  Stereo\n\t=> %d  5.1\n", mono, stereo, surround);
    message += line;
    // A translation must keep the three %d in the order mono, stereo, 5.1.
    std::snprintf(line, sizeof line, text("The current configuration is:\n\t=> %d  Mono\n\t=> %d  Stereo\n\t=> %d  5.1\n"),
                  sampler->getOutputCount(1), sampler->getOutputCount(2), sampler->getOutputCount(6));
    message += line;
    message += text("Do you want to apply the new output configuration?");
    const int32_t answer = UAlert::ask(message.c_str(), text("Load, apply on reload"),
                                       text("Don't load, apply on reload"), text("Don't apply, but load it"));
    // setOutputConfiguration asks once more; declining there gives 0, so the bank still loads with
    // the old outputs.
    if (answer == 1)
        return setOutputConfiguration(mono, stereo, surround) ? 2 : 0;
    if (answer == 2) {
        // The result is not needed: the user chose not to load, whether or not the counts get
        // stored.
        setOutputConfiguration(mono, stereo, surround);
        return 1;
    }
    return 0;
}
