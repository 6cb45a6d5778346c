/*
 * Makes other samplers' library files and disc images known to the browser and holds the helpers
 * their nodes share. Registration ties each file extension to a factory, which the browser calls
 * to make a node for a matching file. The helpers supply those nodes with paths, icons, display
 * names and the set-up of an import job. The import folder is one object for the whole process, so
 * a folder chosen from one node is the starting point for the next.
 */
#include "sampler/browser/usfnodes.h"

#include "framework/base/cmlinkedlist.h"
#include "framework/files/ffiletype.h"
#include "framework/gui/draw/uicondict.h"
#include "sampler/browser/browsericons.h"
#include "sampler/browser/usfimportjob.h"
#include "sampler/browser/usfnodesshared.h"
#include "sampler/browserbase/filenodebase.h"
#include "sampler/import/model/usfsamp.h"
#include "sampler/import/model/usfvoice.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <deque>

// Explicit instantiation: the members of the template are compiled here for UsfBaseNode.
template class FileNodeBase<UsfBaseNode>;

// With exactly two samples forming a stereo pair, "Piano C3-L" becomes "Piano C3". One mark at
// most is removed, and a name that is nothing but the mark stays, so the result does not become
// empty through it.
std::string usfVoiceDisplayName(const UsfVoice& voice)
{
    UsfSamp* first = voice.getSample(0);
    std::string name = first && first->getName() ? first->getName() : "";
    if (voice.getSampleCount() == 2 && voice.isStereoPair()) {
        for (const char* mark : {"(L)", "-L", "_L", " L", "(l)", "-l", "_l"}) {
            const size_t n = std::strlen(mark);
            if (name.size() > n && name.compare(name.size() - n, n, mark) == 0) {
                name.resize(name.size() - n);
                break;
            }
        }
    }
    if (name.size() > 64) name.resize(64);
    return name;
}

FNPath& usfImportTargetFolder()
{
    static FNPath folder(FPath::kFolder);
    return folder;
}

namespace {

BrowserNode* usfMakeFileNode(BrowserNode* parent, FPath* path)
{
    return new UsfFileNode(parent, path);
}

BrowserNode* usfMakeImageNode(BrowserNode* parent, FPath* path)
{
    return new UsfImageFileNode(parent, path);
}

} // namespace

namespace usfnodes {

std::string usfNodeNativeText(FPath* path)
{
    auto* native = cmCast<FNPath>(path);
    if (!native) return std::string();
    FTypes::String text = native->getNativePath();
    return text.text() ? text.text() : "";
}

// Counts the node itself and the unbroken run of parents of the same kind. A folder inside a
// folder of a program gives 2, because the program node ends the run.
int32_t usfNodeDepth(const BrowserNode* node, const char* kind)
{
    int32_t depth = 0;
    for (const BrowserNode* n = node; n && n->isKindOf(kind); n = n->getParent()) ++depth;
    return depth;
}

UBitmap* usfNodeNamedIcon(const char* name)
{
    if (!name || !*name) return nullptr;
    if (strcmp(name, "CD-ROM") == 0) {
        UIconDict* dict = UIconDict::get();
        return dict ? dict->getNamedIcon(name, 0) : nullptr;
    }
    return browserSkinIcon(name);
}

// Depths outside 1 to 5 take the nearest icon: 0 gives "folderIcon1" and 7 gives "folderIcon5".
const char* usfNodeFolderIcon(int32_t depth)
{
    static const char* const kIcons[] = {"folderIcon1", "folderIcon2", "folderIcon3", "folderIcon4", "folderIcon5"};
    return kIcons[std::clamp(depth, 1, 5) - 1];
}

// The separator goes between parts only: adding "B" to an empty text gives "B", adding it to "A"
// gives "A - B". A null or empty part changes nothing.
void usfNodeAppendFormat(FTypes::String& out, const char* format)
{
    if (!format || !*format) return;
    std::string text = out.text() ? out.text() : "";
    if (!text.empty()) text += " - ";
    text += format;
    out = text.c_str();
}

// The folder is handed over by reference, so the job can update the remembered one. False means
// the user cancelled, and the caller must not start the import.
bool usfNodePrepareJob(UsfImportJob& job, ImportOptions& options, bool forSampleList)
{
    VstSamplerPatch* target = options.getTargetPatch();
    job.setTargetFromPatch(target);
    return job.chooseTargetAndOptions(usfImportTargetFolder(), forSampleList);
}

} // namespace usfnodes

void registerUsfFileTypes()
{
    static bool done = false;
    if (done) return;
    done = true;
    struct Entry
    {
        const char* name;
        const char* mac;
        const char* extension;
        bool image;
    };
    static const Entry kEntries[] = {
        {"Kurzweil", "KRZ", "krz", false}, {"Kurzweil", "K25", "k25", false}, {"Kurzweil", "K26", "k26", false},
        {"Soundfont", "SF2 ", "sf2", false}, {"Giga File", "gig", "gig", false}, {"EXS 24 File", "EXS ", "exs", false},
        {"Kontakt File", "NKI ", "nki", false}, {"Kontakt File", "NKB ", "nkb", false},
        {"ISO Image File", ".iso", "iso", true}, {"NRG File", ".nrg", "nrg", true}, {"BIN File", ".bin", "bin", true},
        {"TOAST File", ".toa", "toast", true},
    };
    // Objects, not pointers: the plug-in module's unload frees them with the
    // module. A deque never moves what it holds, so the registered addresses stay.
    static std::deque<FFileType> types;
    // Extensions such as iso or bin say nothing about the contents, so image entries also register
    // a check of the file itself. Library entries go by their extension alone.
    for (const Entry& e : kEntries) {
        FFileType* type = &types.emplace_back(e.name, e.mac, e.extension, e.extension);
        FFileType::registerType(type);
        registerFileType(type, e.image ? usfMakeImageNode : usfMakeFileNode, e.image ? isSamplerDiscImage : nullptr);
    }
}
