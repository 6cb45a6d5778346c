#pragma once
#include "framework/core/ftypesstring.h"
#include "framework/core/funknown.h"

#include <cstdint>
#include <string>

class BrowserNode;
class FPath;
class ImportOptions;
class UBitmap;
class UsfImportJob;

// What the nodes of imported sampler disks share.
namespace usfnodes {
std::string usfNodeNativeText(FPath* path);

int32_t usfNodeDepth(const BrowserNode* node, const char* kind);

UBitmap* usfNodeNamedIcon(const char* name);

const char* usfNodeFolderIcon(int32_t depth);

void usfNodeAppendFormat(FTypes::String& out, const char* format);

template <class Face, class Node>
int32_t usfNodeQuery(Node* node, const FUID& id, void** object)
{
    if (id == Face::iid) {
        node->addRef();
        *object = static_cast<Face*>(node);
        return kResultOk;
    }
    return kNoInterface;
}

// Job set-up of every node's import: the target, the folder and the options.
bool usfNodePrepareJob(UsfImportJob& job, ImportOptions& options, bool forSampleList);

} // namespace usfnodes
