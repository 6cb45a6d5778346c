// Finding moved sample files again: the folder search in its five stages
// and the question after a load.
#include "sampler/editor/controllers/briseleditor.h"
#include "framework/gui/app/ualert.h"
#include "framework/gui/app/ucontroller.h"
#include "sampler/editor/controllers/vstprogressdialog.h"
#include "platform/dialogs/dialogs.h"
#include "sampler/engine/vstsampler.h"
#include "sampler/files/platformutils.h"
#include "sampler/files/vstsamplememory.h"
#include "sampler/files/vstpath.h"
#include "sampler/model/vstsample.h"
#include "sampler/model/vstsamplerpatch.h"
#include "sampler/model/vstsamplespool.h"
#include <atomic>
#include <cstdio>

// The index is the stage number handed to the pool's searchFrom, so the order must match the
// stages there. The names are translated when shown.
const char* const BriselEditor::kSearchStageNames[kSearchStages] = {
    "Standard Search", "Search with exchanging extension", "Search without extension", "Search with Aiff extension",
    "Search with Wave extension",
};

// Returns an empty string when no folder was chosen, which the caller takes as cancelled.
std::string BriselEditor::askSearchFolder(const char* title)
{
    platform::dialogs::FileDialogRequest request;
    request.kind = platform::dialogs::FileDialogKind::ChooseFolder;
    request.title = title;
    const std::vector<std::string> chosen = platform::dialogs::runFileDialog(request);
    return chosen.empty() ? std::string() : chosen.front();
}

// Returns how many stages to run, counted from stage 0: all of them with extension swapping,
// otherwise just the standard search. With the question switched off, the stored setting decides.
int32_t BriselEditor::searchStageCount()
{
    VstSettingsGroup search("search");
    int32_t dontAsk = 0;
    search.getInt("DontAskForExtensionSwap", dontAsk);
    if (dontAsk > 0) {
        int32_t swap = 0;
        search.getInt("SearchWithExtensionSwap", swap);
        return swap > 0 ? kSearchStages : 1;
    }
    const int32_t answer = UAlert::ask(text("Do you want to search with swapping file extension?\n(Use this when "
                                            "exchanging samples between Mac and PC)"),
                                       text("Swapping Extension"), text("Standard search"));
    search.setInt("DontAskForExtensionSwap", 0);
    return answer == 1 ? kSearchStages : 1;
}

// Asks for a folder, searches it stage by stage, then reloads the programs. The result is false
// only without a pool; a cancelled dialog or a search without a hit still returns true.
bool BriselEditor::searchMissingSamples(VstSample* zone, bool includeAll)
{
    VstSampler* sampler = getSampler();
    VstSamplesPool* pool = sampler ? sampler->getSamplePool() : nullptr;
    if (!pool)
        return false;
    VsEditorUpdateLock lock(this);
    char zoneName[128] = "?";
    char fileName[VstPath::kMaxText] = {};
    if (zone) {
        zone->getName(zoneName);
        if (zone->getSamplePath())
            zone->getSamplePath()->getFileName(fileName);
    }
    char title[VstPath::kMaxText + 256];
    // A zone "Kick" with file kick.wav gives Search "kick.wav" (Kick) in. Without a file name the
    // zone name moves into the quotes and the brackets stay empty; without a zone it is "?".
    std::snprintf(title, sizeof title, text("Search \"%s\" (%s) in"), fileName[0] ? fileName : zoneName,
                  fileName[0] ? zoneName : "");
    const std::string folder = askSearchFolder(title);
    if (folder.empty())
        return true;
    const int32_t stages = searchStageCount();

    bool cancel = false;
    std::string progressTitle = std::string("Brisel: ") + text("Search in Directories and Load...");
    // The dialog gets the address of cancel, so the variable must outlive it. It may also be null,
    // and the search then runs without a display.
    IProgressVST* progress = makeProgress(progressTitle.c_str(), &cancel, 0, true);
    if (progress) {
        progress->setMin(0);
        progress->setMax(100);
        progress->setStepMin(0);
        progress->setStepMax(kSearchStages - 1);
        progress->show();
    }
    volatile uint8_t stop = 0;
    bool found = false;
    for (int32_t stage = 0; stage < stages && !cancel; ++stage) {
        searchStageStep(stage, kSearchStageNames[stage], cancel);
        if (cancel || (progress && progress->isCancelled()))
            break;
        if (progress) {
            char step[128];
            std::snprintf(step, sizeof step, "%d: %s", int(stage + 1), text(kSearchStageNames[stage]));
            progress->setStep(stage);
            progress->setStepText(step);
        }
        stop = cancel ? 1 : 0;
        VstProgressCopyHook hook(progress);
        found = pool->searchFrom(VstPath(folder.c_str()), &stop, stage, includeAll, progress ? &hook : nullptr);
        // Later stages loosen the file name match, so they run only while the search has not
        // succeeded and something is still missing.
        if (found || !pool->anySampleMissing(includeAll))
            break;
    }
    delete progress;
    // An unsuccessful or cancelled search raises the flag again, which lets askForMissingSamples
    // put its question another time.
    pool->setMissingSamplesFlag(!found);
    // The zones that point at a file again load it.
    for (int32_t s = 0; s < VstSampler::kProgramSlots; ++s)
        if (VstSamplerPatch* program = sampler->getProgramSlot(s)) {
            program->loadSamples(false, false);
            sampler->patchChanged(program, false);
        }
    changeCode(IVsEditor::kNotifySampleChanged);
    return true;
}

// Returns false when the user cancels or samples are missing from a content archive. True means
// nothing was missing or a search was started, not that the files were found.
bool BriselEditor::checkMissingSamples(const std::string& path, bool search)
{
    VstSampler* sampler = getSampler();
    VstSamplesPool* pool = sampler ? sampler->getSamplePool() : nullptr;
    if (!pool)
        return true;
    // Tests for a prefix: rfind from position 0 can match only at the very start of the path.
    const bool inContent = path.rfind("archive:", 0) == 0;
    if (inContent)
        search = false;
    VsEditorUpdateLock lock(this);
    const int32_t missing = pool->countMissingSamplesAll(search);
    if (missing <= 0)
        return true;
    char message[512];
    if (inContent) {
        std::snprintf(message, sizeof message,
                      text("Some audio file(s) could not be found (%d samples).\nThe content file seems to be broken."),
                      missing);
        UAlert::show(message, text("OK"));
        return false;
    }
    VstSettingsGroup import("import");
    int32_t dontAsk = 0;
    import.getInt("DontAskForSearch", dontAsk);
    // Stays 1, the automatic search, when the settings say not to ask.
    int32_t answer = 1;
    if (dontAsk <= 0) {
        std::snprintf(message, sizeof message,
                      text("Some audio file(s) could not be found (%d samples).\nDo you want to search for them "
                           "automatically?"),
                      missing);
        answer = UAlert::ask(message, text("Automatically"), text("Manually"), text("Cancel"));
        import.setInt("DontAskForSearch", 0);
    }
    if (answer == 1) {
        bool cancel = false;
        const std::string title = std::string("Brisel: ") + text("Search in Directories and Load...");
        IProgressVST* progress = makeProgress(title.c_str(), &cancel, 0, true);
        if (progress) {
            progress->setMin(0);
            // Counted from 0, so 12 missing samples give a range of 0 to 11.
            progress->setMax(missing - 1);
            progress->show();
        }
        sampler->searchMissingSamples(VstPath(path.c_str()), search ? 1 : 0);
        delete progress;
        return true;
    }
    if (answer == 2) {
        searchMissingSamples(sampler->getCurrentSample(), true);
        return true;
    }
    return false;
}

// With an editor window the question comes at once. Without one the load counts as successful and
// only the flag is raised, for askForMissingSamples to pick up later.
bool BriselEditor::fileLoaded(const VstPath& path, bool strict)
{
    if (!askMissingSamples)
        return true;
    if (!getEditorWindow()) {
        VstSampler* sampler = getSampler();
        VstSamplesPool* pool = sampler ? sampler->getSamplePool() : nullptr;
        if (pool && pool->countMissingSamplesAll(false) > 0)
            pool->setMissingSamplesFlag(true);
        return true;
    }
    return checkMissingSamples(path.getCString() ? path.getCString() : "", strict);
}

namespace {

// Once per process, whichever editor shows it.
std::atomic<bool> gSearchOutOfMemoryPending { true };

bool searchModalShown() { return gController && gController->isModal(); }

} // namespace

// Returns true if the question was shown, whatever the answer. Nothing is asked while another
// modal view is open, and the flag then stays raised for a later call.
bool BriselEditor::askForMissingSamples()
{
    VstSampler* sampler = getSampler();
    VstSamplesPool* pool = sampler ? sampler->getSamplePool() : nullptr;
    if (!pool || !askMissingSamples || !pool->getMissingSamplesFlag() || searchModalShown())
        return false;
    // Lowered before the question, so one raise asks once. The count is taken afresh because
    // samples may have turned up since.
    pool->setMissingSamplesFlag(false);
    const int32_t missing = pool->countMissingSamplesAll(false);
    if (missing <= 0)
        return false;
    char message[256];
    std::snprintf(message, sizeof message,
                  text("Some audio file(s) could not be found (%d samples).\nDo you want to search for them?"),
                  missing);
    if (UAlert::ask(message, text("Search"), text("Cancel")) == 1)
        searchMissingSamples(sampler->getCurrentSample(), true);
    return true;
}

bool BriselEditor::warnOutOfMemory()
{
    if (!gSearchOutOfMemoryPending.load() || !gSampleMemory->hasRunOut() || searchModalShown())
        return false;
    // The exchange lets a single caller show the alert, even if several passed the test above
    // together. The others still return true.
    if (gSearchOutOfMemoryPending.exchange(false))
        UAlert::show(text("Out of physical RAM - the OS is now going to swap out memory.\nPlease reduce the "
                          "'Preload into RAM' value on the Options Page."),
                     text("OK"));
    return true;
}

bool BriselEditor::isOutOfMemoryNoticePending() { return gSearchOutOfMemoryPending.load(); }

void BriselEditor::resetOutOfMemoryNotice() { gSearchOutOfMemoryPending.store(true); }
