/*
 * Merges the parts of a split Giga file into one file and offers this as a menu command on the
 * first part's node. mergeGigaParts leads the user through target folder, free space and each
 * further part, while GigaPartMerger does the reading and writing and names the part that comes
 * next. The output counts as a result only after commit, so a cancel or error on the way returns
 * an empty path. The node passes its own file as the first part and then has the page show the
 * merged file.
 */
#include "sampler/browser/multigiganode.h"

#include "framework/core/fmessage.h"
#include "framework/core/iprogresshook.h"
#include "framework/core/utranslator.h"
#include "framework/files/ffiletype.h"
#include "framework/gui/app/ualert.h"
#include "framework/gui/lists/ucontextmenu.h"
#include "platform/dialogs/dialogs.h"
#include "sampler/browser/importcontroller.h"
#include "sampler/browser/importpageaccess.h"
#include "sampler/browser/multigiganodeshared.h"
#include "sampler/browser/usfimportjob.h"
#include "sampler/browser/usfnodes.h"

#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <vector>

namespace {

IProgressHook* gigaDefaultProgress()
{
    return new IProgressHook;
}

// Never null, since the setter replaces null with the default, so the merge uses it unchecked.
GigaProgressFactory gGigaProgressFactory = gigaDefaultProgress;

std::string gigaFolderText(const FNPath& folder)
{
    FTypes::String text = folder.getNativePath();
    return text.text() ? text.text() : "";
}

FFileType& gigaPartType()
{
    static FFileType type("Giga File _H1", ".gi!", "gi!", "gi!");
    return type;
}

// A part chosen by the user: the open-file dialog over the part's type.
std::string gigaChoosePart(GigaMergeState& state, int32_t part)
{
    platform::dialogs::FileDialogRequest request;
    request.kind = platform::dialogs::FileDialogKind::OpenFile;
    request.title = translateLiteral("Choose a Giga Multi-File");
    // The label names the wanted part, such as "Giga File _H2", but the extension is the same for
    // all parts; the chosen file is not checked here.
    request.filters.push_back({"Giga File _H" + std::to_string(part), "gi!", 0});
    request.startFolder = gigaFolderText(state.sourceFolder);
    std::vector<std::string> chosen = platform::dialogs::runFileDialog(request);
    if (chosen.empty()) return std::string();
    FNPath folder(chosen.front().c_str(), FPath::kFile);
    // Cuts the chosen file down to its folder, so the dialog for the next part opens there.
    folder.ascend();
    folder.setKind(FPath::kFolder);
    state.sourceFolder.assign(folder);
    return chosen.front();
}

void gigaShow(const char* format, const std::string& name)
{
    char text[1200];
    std::snprintf(text, sizeof text, translateLiteral(format), name.c_str());
    UAlert::show(text);
}

} // namespace

void setGigaProgressFactory(GigaProgressFactory factory)
{
    gGigaProgressFactory = factory ? factory : gigaDefaultProgress;
}

std::string mergeGigaParts(GigaMergeState& state, const char* firstPart)
{
    // Cleared first, so that every early return leaves an empty result even when the state is used
    // again.
    state.result.clear();
    std::string first = firstPart ? firstPart : gigaChoosePart(state, 1);
    if (first.empty()) return std::string();
    GigaPartMerger merger;
    // This length serves both the free-space question and the progress maximum; zero or less means
    // the first part was not accepted.
    const int64_t length = merger.openFirstPart(first.c_str());
    if (length <= 0) {
        UAlert::show(translateLiteral("This is not the correct file, its name should be like this XXXX_H1.gi!"));
        return std::string();
    }
    platform::dialogs::FileDialogRequest request;
    request.kind = platform::dialogs::FileDialogKind::ChooseFolder;
    request.title = translateLiteral("Choose a target folder");
    request.startFolder = gigaFolderText(state.targetFolder);
    std::vector<std::string> folder = platform::dialogs::runFileDialog(request);
    if (folder.empty()) return std::string();
    state.targetFolder.setFullPath(folder.front().c_str(), FPath::kFolder);
    merger.setDestinationFolder(folder.front().c_str());

    uint64_t freeBytes = 0;
    // Shifting by 20 turns bytes into whole megabytes: 5368709120 bytes show as 5120. A failed
    // query shows 0, and the user may still continue.
    const int64_t freeMb = UsfImportJob::querySpace(folder.front(), freeBytes) ? int64_t(freeBytes >> 20) : 0;
    char question[400];
    std::snprintf(question, sizeof question,
        translateLiteral("This file needs %.1f MB of free space in the target directory (%d MB available).\nDo you want "
                         "to continue?"),
        double(length) / 1048576.0, int(freeMb));
    if (UAlert::ask(question, translateLiteral("Continue"), translateLiteral("Cancel")) != 1) return std::string();

    std::unique_ptr<IProgressHook> progress(gGigaProgressFactory());
    // The hook counts in 32 bits, so maximum and value are clamped alike. For 3000000000 bytes the
    // maximum is 2147483647, and the display stays full from there to the end.
    progress->setMax(int32_t(std::min<int64_t>(length, INT32_MAX)));
    progress->begin();
    // Calls end() on every way out below. It is declared after progress and so destroyed before
    // it, while the hook still exists.
    struct EndProgress
    {
        IProgressHook* hook;
        ~EndProgress() { hook->end(); }
    } ending{progress.get()};
    if (!merger.ensureOutput()) {
        gigaShow("Error during opening: the merged file \"%s\" could not be opened!", merger.getOutputName());
        return std::string();
    }
    // False means cancelled and nothing else. The copy loop also stops when copyBlock returns
    // false, so the callers test hasFailed() afterwards.
    auto copyPart = [&](int32_t part, const std::string& path) {
        char status[1200];
        std::snprintf(status, sizeof status, translateLiteral("File %d: %s"), int(part), multigiganode::gigaFileName(path).c_str());
        progress->setText(status);
        while (merger.copyBlock()) {
            progress->setValue(int32_t(std::min<uint64_t>(merger.getWritten(), INT32_MAX)));
            if (progress->isCanceled()) return false;
        }
        return !progress->isCanceled();
    };
    if (!copyPart(1, first)) return std::string();
    int32_t part = merger.nextPart();
    // After the first part, 0 is an error, because at least one more part must follow. Inside the
    // loop below, 0 means that the last part has been copied.
    if (part == 0 || merger.hasFailed()) {
        gigaShow("Error during writing: the merged file \"%s\" could not be written!", merger.getOutputName());
        return std::string();
    }
    while (part != 0) {
        std::string path = gigaChoosePart(state, part);
        // Closing the chooser gives up the whole merge before commit.
        if (path.empty()) return std::string();
        if (!merger.openNextInput(path.c_str()) || merger.hasFailed()) {
            gigaShow("Error during writing: the merged file \"%s\" could not be written!", merger.getOutputName());
            return std::string();
        }
        if (!copyPart(part, path)) return std::string();
        if (merger.hasFailed()) {
            gigaShow("Error during writing: the merged file \"%s\" could not be written!", merger.getOutputName());
            return std::string();
        }
        part = merger.nextPart();
    }
    if (!merger.commit()) {
        gigaShow("Error during writing: the merged file \"%s\" could not be written!", merger.getOutputName());
        return std::string();
    }
    // A further merge with the same state then starts its part dialogs where this file was
    // written.
    state.sourceFolder.assign(state.targetFolder);
    state.result = merger.getOutputPath();
    return state.result;
}

MultiGigaFileNode::MultiGigaFileNode(BrowserNode* parent, FPath* path)
    : FileNode(parent, path, nullptr)
{
    subNodeLevel = kLevelEmpty;
}

void MultiGigaFileNode::addMenuItems(UContextMenu& menu)
{
    menu.addItem(translateLiteral("Merge multiple Giga files ..."), kTagMerge, this);
}

int32_t MultiGigaFileNode::receiveMessage(FMessage* message)
{
    // 0 leaves the message to others; 1 means it was taken, even when no page is found to work
    // with.
    if (!message || !message->isName("MenuSelect") || message->getInt("Tag") != kTagMerge) return 0;
    auto* page = cmCast<ImportController>(findImportController(this));
    if (!page) return 1;
    GigaMergeState state;
    // The target folder is shared with the USF import. It is written back after the merge whatever
    // the outcome, so a newly chosen folder is remembered even after a cancel.
    state.targetFolder.assign(usfImportTargetFolder());
    auto* native = cmCast<FNPath>(getNativePath());
    std::string first;
    if (native) {
        FTypes::String text = native->getNativePath();
        first = text.text() ? text.text() : "";
    }
    // Without a native path the null makes the merge ask for part 1 as well.
    const std::string merged = mergeGigaParts(state, first.empty() ? nullptr : first.c_str());
    usfImportTargetFolder().assign(state.targetFolder);
    if (!merged.empty()) {
        // The page shows the merged file where it was written.
        incRef();
        // The node holds a reference to itself around showPath, so it outlives any change to the
        // tree that the call brings about.
        auto* path = new FNPath(merged.c_str(), FPath::kFile);
        page->showPath(path);
        path->decRef();
        decRef();
    }
    return 1;
}

namespace {

BrowserNode* gigaMakeNode(BrowserNode* parent, FPath* path)
{
    return new MultiGigaFileNode(parent, path);
}

} // namespace

namespace multigiganode {

// "/a/Piano_H1.gi!" gives "Piano_H1.gi!"; a text without a slash comes back whole.
std::string gigaFileName(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace multigiganode

void registerMultiGigaFileType()
{
    static bool done = false;
    if (done) return;
    done = true;
    // Static because both registrations receive its address and may use it after this function
    // returns.
    static FFileType registered("Giga File _H1", ".gi!", "gi!", "gi!");
    FFileType::registerType(&registered);
    registerFileType(&registered, gigaMakeNode, nullptr);
    (void)gigaPartType();
}
