/*
 * Searches the drives for sampler discs and passes them to the import page. The page's update
 * starts searchDiscs, which has collectDiscNodes turn the finder's results into device nodes,
 * builds a title from their names and sends both in one message. The finder and the progress
 * display are function pointers shared by all controllers, so replacing one affects every later
 * search.
 */
#include "sampler/browser/usfdiscimportcontroller.h"

#include "sampler/browser/importcontroller.h"
#include "sampler/browser/usfnodes.h"
#include "sampler/import/core/usflib.h"

#include "framework/base/cmlinkedlist.h"
#include "framework/core/fmessage.h"
#include "framework/core/utranslator.h"
#include "framework/gui/app/ucontroller.h"
#include "sampler/editor/controllers/vstprogressdialog.h"

#include <cstdio>
#include <memory>

namespace {

UsfDiscImportController::DiscFinder gUsfDiscFinder = nullptr;

IProgressVST* usfDiscSearchDialog(const char* title)
{
    auto* dialog = new VstProgressDialog(title, nullptr, 4, false);
    dialog->setStatusText(title);
    dialog->show();
    return dialog;
}

UsfDiscImportController::SearchProgress gUsfSearchProgress = usfDiscSearchDialog;

// The progress redraws and the page stays alive while the drives are read.
void usfDiscLetEventsThrough()
{
    if (gController) gController->processPendingEvents();
}

std::vector<UsfDiscImportController::FoundDisc> usfFindDiscsWithLibrary()
{
    std::vector<UsfDiscImportController::FoundDisc> found;
    try {
        UsfLib lib;
        int32_t indices[10] = {};
        int32_t formats[10] = {};
        const int32_t count = lib.SearchForSamplerDisk(indices, formats, 10);
        // The arrays hold ten entries, so a larger count is cut to ten. A disc without an importer
        // is skipped.
        for (int32_t i = 0; i < count && i < 10; ++i)
            if (UsfImport* importer = lib.NewDiskImport(indices[i])) {
                const char* name = lib.getDeviceName(indices[i]);
                // The importer outlives the local library object and passes to whoever receives
                // the list. If a later drive throws, the discs found before it are still returned.
                found.push_back({ importer, name ? name : "" });
            }
    } catch (...) {
        // A failing drive search finds nothing.
    }
    return found;
}

} // namespace

UsfDiscImportController::UsfDiscImportController(ImportController* page)
    : DiscImportController(page)
{
    addBoolValue(this, kTagBrowseDisc, "browseDisc");
}

void UsfDiscImportController::setDiscFinder(DiscFinder finder)
{
    gUsfDiscFinder = finder;
}

void UsfDiscImportController::setSearchProgress(SearchProgress progress)
{
    gUsfSearchProgress = progress ? progress : usfDiscSearchDialog;
}

void UsfDiscImportController::update(CmObject* sender, int32_t message)
{
    // Only the page's own updates start a search; others go to the base class.
    if (sender && sender == importController) {
        searchDiscs();
        return;
    }
    DiscImportController::update(sender, message);
}

int32_t UsfDiscImportController::collectDiscNodes(CmContainer& out)
{
    const char* title = translateLiteral("Searching for disc ...");
    // Deleted on return, which ends the progress display; a custom function may answer null, hence
    // the check in the loop.
    std::unique_ptr<IProgressVST> progress(gUsfSearchProgress(title));
    usfDiscLetEventsThrough();
    const std::vector<FoundDisc> discs = gUsfDiscFinder ? gUsfDiscFinder() : usfFindDiscsWithLibrary();
    int32_t count = 0;
    for (const FoundDisc& disc : discs) {
        // The node takes over the importer. It has no parent yet.
        auto* node = new UsfDeviceNode(nullptr, disc.importer, disc.deviceName.c_str());
        out.add(node);
        ++count;
        if (progress) progress->setStatusText(node->getName());
        usfDiscLetEventsThrough();
    }
    return count;
}

bool UsfDiscImportController::searchDiscs()
{
    auto* nodes = new CmLinkedList;
    collectDiscNodes(*nodes);
    std::vector<std::string> names;
    for (int32_t i = 0; i < nodes->getCount(); ++i)
        names.push_back(static_cast<BrowserNode*>(nodes->at(i))->getName());
    // With no disc, or no page to take them, the nodes' references are given back here before the
    // list goes.
    if (names.empty() || !importController) {
        for (int32_t i = nodes->getCount(); i-- > 0;)
            static_cast<BrowserNode*>(nodes->at(i))->release();
        nodes->decRef();
        return false;
    }
    std::string title;
    if (names.size() == 1) {
        title = names[0];
    } else {
        // One disc gives just its name; two named A and B give "2 Discs: A, B" in the untranslated
        // text. Only the head is limited to the buffer, as the names are appended to the string.
        char head[64];
        std::snprintf(head, sizeof head, translateLiteral("%d Discs: "), int(names.size()));
        title = head;
        for (size_t i = 0; i < names.size(); ++i)
            title += names[i] + (i + 1 < names.size() ? ", " : "");
    }
    FMessage open("openDiscNodes");
    open.setObject("nodes", nodes, 0);
    open.setString("treeTitle", title.c_str());
    importController->receiveMessage(&open);
    // Drops only the list's reference; the nodes are not released here, unlike in the branch
    // above.
    nodes->decRef();
    return true;
}
