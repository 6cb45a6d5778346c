/*
 * Shows a sampler library file as a node whose children are its programs. The file's kind is
 * worked out once, from extension or header, and decides which importer is made on first need.
 * Copies share that importer through a counted record, while info and icon use it only if it
 * already exists, so merely displaying a file doesn't create one.
 */
#include "sampler/browser/usffilenode.h"

#include "sampler/browser/usfnodes.h"
#include "sampler/browser/usfnodesshared.h"
#include "sampler/browserbase/filenodebase.h"
#include "sampler/import/core/usfdata.h"
#include "sampler/import/core/usflib.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <deque>

namespace {

// The kind of a library file from its extension, else from its first bytes.
int32_t usfNodeTypeOf(FPath* path)
{
    FTypes::String extension;
    if (path && path->getExtension(extension) && extension.text()) {
        std::string e = extension.text();
        // The cast matters because tolower is undefined for negative char values. "K26" becomes
        // "k26" and matches the Kurzweil case.
        for (char& c : e) c = char(std::tolower(static_cast<unsigned char>(c)));
        if (e == "krz" || e == "k25" || e == "k26") return kUsfFileKurzweil;
        if (e == "gig") return kUsfFileGiga;
        if (e == "sf2") return kUsfFileSoundFont;
        if (e == "nki" || e == "nkb") return kUsfFileKontakt;
        if (e == "exs") return kUsfFileExs;
    }
    const std::string text = usfnodes::usfNodeNativeText(path);
    if (text.empty()) return 0;
    UsfDataFile probe;
    uint8_t header[UsfLib::kFileHeaderLength] = {};
    if (!probe.openSource(text.c_str()) || !probe.readItemsAt(0, header, 1, sizeof header)) return 0;
    // A negative answer is raised to 0, since a negative typeCode means that the kind has not been
    // determined yet.
    return std::max(UsfLib::getFileType(header, sizeof header), 0);
}

} // namespace

UsfFileNode::UsfFileNode(BrowserNode* parent, FPath* path)
    : FileNodeBase<UsfBaseNode>(parent, path)
{
    subNodeLevel = kLevelNodes;
}

UsfFileNode::UsfFileNode(const UsfFileNode& other)
    : FileNodeBase<UsfBaseNode>(other)
    , shared(other.shared)
    , typeCode(other.typeCode)
{
    // A copy made before the first getImporter call has nothing to share and later makes its own
    // importer. The count is a plain integer, so copies must not be made or destroyed
    // concurrently.
    if (shared) ++shared->count;
}

UsfFileNode::~UsfFileNode()
{
    if (shared && --shared->count == 0) {
        delete shared->importer;
        delete shared;
    }
}

int32_t UsfFileNode::queryInterface(const FUID& id, void** object)
{
    if (usfnodes::usfNodeQuery<IImportItem>(this, id, object) == kResultOk) return kResultOk;
    if (usfnodes::usfNodeQuery<IProgramItem>(this, id, object) == kResultOk) return kResultOk;
    return BrowserNode::queryInterface(id, object);
}

int32_t UsfFileNode::getFileTypeCode()
{
    // An unknown kind is stored as 0, so the file is probed only once.
    if (typeCode < 0) typeCode = usfNodeTypeOf(path);
    return typeCode;
}

UsfImport* UsfFileNode::getImporter()
{
    if (!shared) {
        // The record is made even if no importer follows, so a failure is remembered and not
        // retried on each call.
        shared = new SharedImporter;
        const int32_t code = getFileTypeCode();
        if (code != 0) {
            try {
                UsfLib lib;
                shared->importer = lib.newFileImport(code);
            } catch (...) {
                shared->importer = nullptr;
            }
        }
    }
    return shared->importer;
}

bool UsfFileNode::openInImporter(UsfImport* importer)
{
    const std::string text = usfnodes::usfNodeNativeText(path);
    if (!importer || text.empty()) return false;
    try {
        return importer->UsfOpenFile(text.c_str()) >= 0;
    } catch (...) {
        return false;
    }
}

void UsfFileNode::getSubNodes(CmContainer& out)
{
    UsfImport* importer = getImporter();
    // The importer may stand at another place, so the file is opened again before its programs are
    // counted.
    if (!importer || !openInImporter(importer)) return;
    const int32_t count = importer->UsfGetProgramCount();
    for (int32_t i = 0; i < count; ++i)
        out.add(new UsfProgramNode(this, importer->UsfGetProgramName(i), i, bank));
}

bool UsfFileNode::getInfo(FTypes::String& out)
{
    getFileInfo(out);
    if (shared && shared->importer) usfnodes::usfNodeAppendFormat(out, shared->importer->getFormatName());
    return true;
}

void UsfFileNode::getImportPath(std::string& out)
{
    out = usfnodes::usfNodeNativeText(path);
}

UBitmap* UsfFileNode::getIcon() const
{
    // The name is empty until the importer exists, so the icon can change once the file has been
    // opened.
    UBitmap* named = usfnodes::usfNodeNamedIcon(getIconName());
    return named ? named : icon;
}

const char* UsfFileNode::getIconName() const
{
    if (!shared || !shared->importer) return "";
    const int32_t version = shared->importer->getFormatVersion();
    if (typeCode == kUsfFileGiga) {
        // The thousands of the version choose the icon: 1500 gives giga1Icon, 2000 gives
        // giga2Icon, and 4000 or more falls through to the empty name.
        if (version < 2000) return "giga1Icon";
        if (version < 3000) return "giga2Icon";
        if (version < 4000) return "giga3Icon";
    }
    if (typeCode == kUsfFileKontakt && version >= 2000 && version < 3000) {
        // An nkb file has the same kind but keeps its file icon.
        FTypes::String extension;
        if (path && path->getExtension(extension) && extension.text() && strcasecmp(extension.text(), "nki") == 0)
            return "kontakt2Icon";
    }
    return "";
}

bool UsfFileNode::performImport(CmContainer& pending, CmContainer& rest, ImportOptions& options)
{
    return performContainerImport(pending, rest, options);
}
