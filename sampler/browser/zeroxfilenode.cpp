/*
 * Stands for a groove file in the browser tree and lists its slices as child nodes. Nothing is
 * read when the node is made; the first request for children or for the groove object parses the
 * file, and the result, good or bad, is kept. Slice nodes come back to this node for the groove
 * object, so they depend on it as their parent. Importing hands whole files to importGrooveFile.
 */
#include "sampler/browser/zeroxfilenode.h"

#include "framework/files/fnpath.h"
#include "sampler/browser/audiofilenodes.h"
#include "sampler/browser/audiofilenodesshared.h"
#include "sampler/browserbase/browserfiletypes.h"
#include "sampler/engine/vstsamplergroove.h"
#include "sampler/files/zeroxfile.h"
#include "sampler/model/vstsample.h"
#include "sampler/model/vstsamplerpatch.h"

#include <strings.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <string>

ZeroXFileNode::ZeroXFileNode(BrowserNode* parent, FPath* path)
    : FileNode(parent, path, nullptr)
{
    subNodeLevel = kLevelLeaves;
}

ZeroXFileNode::ZeroXFileNode(const ZeroXFileNode& other)
    : FileNode(other)
    , grooveFile(other.grooveFile)
    , readTried(other.readTried)
{
    // The copy shares the parsed file and takes its own reference, which its destructor gives
    // back. A failed read is copied too, through readTried.
    if (grooveFile) grooveFile->incRef();
}

ZeroXFileNode::~ZeroXFileNode()
{
    if (grooveFile) grooveFile->decRef();
}

int32_t ZeroXFileNode::queryInterface(const FUID& id, void** object)
{
    if (audiofilenodes::audioNodeQuery<IImportItem>(this, id, object)) return kResultOk;
    return BrowserNode::queryInterface(id, object);
}

ZeroXFile* ZeroXFileNode::getGrooveFile()
{
    if (!grooveFile && !readTried) {
        // Set before the attempt, so a file that cannot be read, or a path that is not an FNPath,
        // is not tried again at each call.
        readTried = true;
        if (cmCast<FNPath>(path)) {
            grooveFile = new ZeroXFile;
            if (!grooveFile->read(path)) {
                grooveFile->decRef();
                grooveFile = nullptr;
            }
        }
    }
    return grooveFile;
}

void ZeroXFileNode::getSubNodes(CmContainer& out)
{
    ZeroXFile* groove = getGrooveFile();
    if (!groove) return;
    // Signed on purpose: with no markers m - 1 is -1 and the loop does not run, where an unsigned
    // size would wrap. Nine markers give slices 0 to 7.
    const int32_t m = int32_t(groove->getMarkers().size());
    for (int32_t i = 0; i < m - 1; ++i)
        out.add(new ZeroXSliceNode(this, groove, i));
}

bool ZeroXFileNode::performImport(CmContainer& pending, CmContainer& rest, ImportOptions& options)
{
    VstSamplerPatch* target = options.getTargetPatch();
    for (int32_t i = 0; i < pending.getCount(); ++i) {
        CmObject* item = pending.at(i);
        auto* node = cmCast<ZeroXFileNode>(item);
        if (!node) {
            rest.add(item);
            continue;
        }
        // A fresh copy for each file, so changes made to it for one import cannot reach the next.
        VstZoneRanges range = options.range;
        if (target) importGrooveFile(node->getPath(), target, options.sampler, range, options.merge, nullptr);
    }
    return true;
}
