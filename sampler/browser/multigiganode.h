#pragma once
#include "framework/files/fnpath.h"
#include "sampler/browser/gigapartmerger.h"
#include "sampler/browserbase/browsernode.h"

#include <cstdint>
#include <cstdio>
#include <string>

class IProgressHook;

// The first part ("XXXX_H1.gi!") of a Giga instrument cut into parts; its
// menu merges the parts into "XXXX.gig".
class MultiGigaFileNode : public FileNode
{
public:
    enum : int32_t { kTagMerge = 100 };

    MultiGigaFileNode(BrowserNode* parent, FPath* path);
    MultiGigaFileNode* clone() const override { return new MultiGigaFileNode(*this); }

    void addMenuItems(UContextMenu& menu) override;
    int32_t receiveMessage(FMessage* message) override;

    CM_DECLARE_IDENTITY(MultiGigaFileNode, FileNode)
};

// Where the merge's choosers start, and its result.
struct GigaMergeState
{
    FNPath targetFolder{FPath::kFolder};
    FNPath sourceFolder{FPath::kFolder};
    std::string result; // the merged file, empty until a merge succeeded
};

// The whole merge with its questions: target folder, free space, the further
// parts; the merged file's path, or empty when it failed or was cancelled.
std::string mergeGigaParts(GigaMergeState& state, const char* firstPart);
// The progress shown during the merge (owned by the merge); the default
// shows nothing. Its cancel ends the merge without a file.
using GigaProgressFactory = IProgressHook* (*)();
void setGigaProgressFactory(GigaProgressFactory factory);
// The file type of first parts, with its node; once per process.
void registerMultiGigaFileType();
