/*
 * Gives browser nodes backed by the import library their default behaviour. A node finds the
 * importer through its parent chain, moves it to its own place and builds child nodes from the
 * folder and file names read there. Because the importer has one current place, it must be opened
 * at a node before that node's names are read. The bank holder is handed down to the children, and
 * constructors and destructor keep its count balanced. Container import walks the same listings to
 * gather program nodes and passes them to a single import job.
 */
#include "sampler/browser/usfbasenode.h"

#include "framework/base/cmlinkedlist.h"
#include "framework/gui/app/ualert.h"
#include "sampler/browser/usfimportjob.h"
#include "sampler/browser/usfnodes.h"
#include "sampler/browser/usfnodesshared.h"
#include "sampler/browserbase/filenodebase.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <deque>

UsfBaseNode::UsfBaseNode(BrowserNode* parent, const char* name, UsfBankHolder* bank)
    : BrowserNode(parent, name)
    , bank(bank)
{
    if (bank) bank->incRef();
}

UsfBaseNode::UsfBaseNode(const UsfBaseNode& other)
    : BrowserNode(other)
    , bank(other.bank)
{
    if (bank) bank->incRef();
}

UsfBaseNode::~UsfBaseNode()
{
    if (bank) bank->decRef();
}

UBitmap* UsfBaseNode::getIcon() const
{
    return usfnodes::usfNodeNamedIcon(getIconName());
}

UsfBankHolder* UsfBaseNode::ensureBank()
{
    if (!bank) bank = new UsfBankHolder;
    return bank;
}

// Climbs one parent at a time until an override answers; a parent that is no UsfBaseNode ends the
// climb with null.
UsfImport* UsfBaseNode::getImporter()
{
    auto* p = cmCast<UsfBaseNode>(getParent());
    return p ? p->getImporter() : nullptr;
}

bool UsfBaseNode::openInImporter(UsfImport*)
{
    return true;
}

// The parent is asked before the node's own importer, so a folder below a library file reports
// that file's code.
int32_t UsfBaseNode::getFileTypeCode()
{
    if (auto* p = cmCast<UsfBaseNode>(getParent())) return p->getFileTypeCode();
    UsfImport* importer = getImporter();
    return importer ? importer->getFormatCode() : 0;
}

void UsfBaseNode::getImportPath(std::string& out)
{
    out.clear();
}

void UsfBaseNode::getSubNodes(CmContainer& out)
{
    UsfImport* importer = getImporter();
    if (!importer) return;
    try {
        if (!openInImporter(importer)) return;
        const int32_t folders = importer->UsfGetFolderCount();
        // Each new child's reference goes to out. After an exception, the children added so far
        // stay there.
        for (int32_t i = 0; i < folders; ++i)
            out.add(new UsfFolderNode(this, importer->UsfGetFolderName(i), bank));
        const int32_t files = importer->UsfGetFileCount();
        for (int32_t i = 0; i < files; ++i)
            out.add(new UsfDiscFileNode(this, importer->UsfGetFileName(i), bank));
    } catch (...) {
        UAlert::show(translateLiteral("getSubNodes: Unhandled exception in USFLIB!"));
    }
}

bool UsfBaseNode::getInfo(FTypes::String& out)
{
    UsfImport* importer = getImporter();
    if (importer) usfnodes::usfNodeAppendFormat(out, importer->getFormatName());
    return true;
}

namespace {

// The program nodes anywhere below the item; the nodes on the way go into
// keep, as the program nodes point to them until the import is done.
void usfNodeCollectPrograms(CmObject* item, CmContainer& programs, CmContainer& keep, int32_t depth)
{
    auto* node = cmCast<BrowserNode>(item);
    if (!node || depth > 64) return;
    CmLinkedList subNodes;
    node->getSubNodes(subNodes);
    for (int32_t i = 0; i < subNodes.getCount(); ++i) {
        CmObject* sub = subNodes.at(i);
        if (cmCast<UsfProgramNode>(sub)) {
            programs.add(sub);
            continue;
        }
        // A node enters keep before its own children do, which lets the caller release them safely
        // by walking keep backwards.
        keep.add(sub);
        usfNodeCollectPrograms(sub, programs, keep, depth + 1);
    }
}

void usfNodeReleaseAll(CmLinkedList& list)
{
    for (int32_t i = 0; i < list.getCount(); ++i)
        if (auto* n = cmCast<BrowserNode>(list.at(i))) n->release();
}

} // namespace

bool UsfBaseNode::performContainerImport(CmContainer& pending, CmContainer& rest, ImportOptions& options)
{
    UsfImport* importer = getImporter();
    if (!importer) return false;
    CmLinkedList programs, keep;
    for (int32_t i = 0; i < pending.getCount(); ++i) {
        CmObject* item = pending.at(i);
        if (auto* program = cmCast<UsfProgramNode>(item)) {
            // Collected programs arrive holding a reference from getSubNodes; this one matches it,
            // so the release after the job is even for both kinds.
            program->addRef();
            programs.add(program);
            continue;
        }
        const int32_t before = programs.getCount();
        usfNodeCollectPrograms(item, programs, keep, 0);
        // An unchanged count means that nothing below the item was a program, so the item is left
        // for others to handle.
        if (programs.getCount() == before) rest.add(item);
    }
    UsfImportJob job(importer, options.sampler, getFileTypeCode());
    bool result = false;
    // When preparation fails the job is skipped and the result stays false, but the nodes below
    // are still released.
    if (usfnodes::usfNodePrepareJob(job, options, false)) result = job.importPrograms(programs, true);
    // With G holding H and H holding a program, keep is G, H: the program goes first, then H, then
    // G.
    usfNodeReleaseAll(programs);
    // Children before their parents.
    for (int32_t i = keep.getCount(); i-- > 0;)
        static_cast<BrowserNode*>(keep.at(i))->release();
    keep.removeAll();
    return result;
}
