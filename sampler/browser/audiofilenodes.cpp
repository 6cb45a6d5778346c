/*
 * Sorts a mixed selection into audio paths and program paths and hands both to the editor in one
 * import. Items of other kinds go to rest, for the caller to deal with. When programs are among
 * the files, the free program folders are counted first and the user may back out. Without files,
 * a sampler or an editor the result is false and nothing is loaded.
 */
#include "sampler/browser/audiofilenodes.h"

#include "framework/base/cmlinkedlist.h"
#include "framework/core/utranslator.h"
#include "framework/files/fnpath.h"
#include "framework/gui/app/ualert.h"
#include "sampler/browser/audiofilenodesshared.h"
#include "sampler/browserbase/browserfiletypes.h"
#include "sampler/editor/controllers/briseleditor.h"
#include "sampler/engine/vstsampler.h"
#include "sampler/model/vstsample.h"
#include "sampler/model/vstsamplerpatch.h"
#include "sampler/model/vstsamplespool.h"

#include <strings.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <string>

bool loadSelectedNodes(CmContainer& pending, CmContainer& rest, ImportOptions& options)
{
    std::vector<std::string> audio, programs;
    bool hasProgram = false, hasAudio = false;
    for (int32_t i = 0; i < pending.getCount(); ++i) {
        CmObject* item = pending.at(i);
        auto* node = cmCast<BrowserNode>(item);
        const bool isAudio = cmCast<AudioFileNode>(item) != nullptr;
        const bool isProgram = cmCast<VstProgramNode>(item) || cmCast<KadriScriptNode>(item);
        if (!node || (!isAudio && !isProgram)) {
            rest.add(item);
            continue;
        }
        auto* native = cmCast<FNPath>(node->getPath());
        if (!native) continue;
        FTypes::String text = native->getNativePath();
        if (!text.text()) continue;
        (isAudio ? audio : programs).push_back(text.text());
        // The flag follows the file's type, not the node's class: a script node whose type does
        // not match the program type sets neither flag.
        if (native->getFileType().matches(BrowserFileTypes::program()))
            hasProgram = true;
        else if (isAudio)
            hasAudio = true;
    }
    std::vector<std::string> files = audio;
    files.insert(files.end(), programs.begin(), programs.end());
    if (files.empty() || !options.sampler) return false;
    VstSamplerPatch* target = options.getTargetPatch();
    // The import gets a pointer to this copy, so options.range keeps its values.
    VstZoneRanges range = options.range;
    auto* editor = dynamic_cast<BriselEditor*>(options.sampler->getEditor());
    if (!editor) return false;
    if (hasProgram) {
        const int32_t count = int32_t(programs.size());
        int32_t available = 128;
        // Only a merge has existing folders to count: those in target with intoNewFolder, else
        // those in target's parent. With neither, the limit stays at 128.
        VstSamplerPatch* p = options.merge ? (options.intoNewFolder ? target : (target ? target->getParent() : nullptr))
                                           : nullptr;
        if (p) {
            if (p == options.sampler->getRootPatch()) {
                available = 128;
                // Under the root patch a child takes up a place only when it holds children or
                // samples: 5 filled children leave 123. In other patches each child counts, so 120
                // children leave 8, and loading 10 programs brings up the question.
                for (int32_t c = 0; c < p->getChildCount(); ++c)
                    if (p->getChild(c)->getChildCount() > 0 || p->getChild(c)->getSampleCount() > 0) --available;
            } else {
                available = 128 - p->getChildCount();
            }
        }
        if (available < count) {
            char text[300];
            std::snprintf(text, sizeof text,
                translateLiteral("Not enough Brisel programs available!\nYou are trying to load %d programs, but only %d "
                                 "folders are available!"),
                int(count), int(available));
            // Answer 2 is Cancel. It returns true although nothing was loaded, so the caller does
            // not take the user's choice for a failed import.
            if (UAlert::ask(text, translateLiteral("Continue anyway"), translateLiteral("Cancel")) == 2) return true;
        }
    }
    const bool result = editor->importFiles(target, files, options.mappingMode, &range, options.useRootKey,
        options.merge, options.intoNewFolder);
    if (hasProgram && target) target->deselectAll();
    // Done after the import has read the mode, so this changes the caller's options but not the
    // load just made.
    if (hasAudio && options.useRootKey && options.mappingMode <= 4 && options.keysPerSample == 1)
        options.mappingMode = -1;
    return result;
}
