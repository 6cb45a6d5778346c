#include "framework/files/ffilearchivenode.h"

#include "framework/files/ffilearchiveshared.h"
#include "framework/files/fnpath.h"

#include <sys/stat.h>

FFileArchiveNode::FFileArchiveNode()
{
    children.ownership = CmContainer::kTakesOver;
}

FFileArchiveNode::~FFileArchiveNode()
{
    children.removeAll();
    if (localFile)
        localFile->release();
}

bool FFileArchiveNode::isEqual(const CmObject* other) const
{
    auto* node = cmCast<FFileArchiveNode>(other);
    if (!node)
        return false;
    if (isFolder() != node->isFolder())
        return false;
    return filearchive::fileArchiveNameOf(this).compare(filearchive::fileArchiveNameOf(node), 2) == 0;
}

int32_t FFileArchiveNode::compare(const CmObject* other) const
{
    auto* node = cmCast<FFileArchiveNode>(other);
    if (!node)
        return CmObject::compare(other);
    if (isFolder() && !node->isFolder())
        return -1;
    if (!isFolder() && node->isFolder())
        return 1;
    int32_t c = filearchive::fileArchiveNameOf(this).compare(filearchive::fileArchiveNameOf(node), 2);
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

void FFileArchiveNode::addChild(FFileArchiveNode* child)
{
    if (!child)
        return;
    child->parent = this;
    children.append(child);
}

void FFileArchiveNode::removeChild(FFileArchiveNode* child)
{
    if (child && child->parent == this) {
        child->parent = nullptr;
        children.removeLink(child);
    }
}

void FFileArchiveNode::setLocalFile(FNPath* file)
{
    if (file)
        file->incRef();
    if (localFile)
        localFile->release();
    localFile = file;
}

FFileArchiveNode* FFileArchiveNode::firstChild() const
{
    return static_cast<FFileArchiveNode*>(children.at(0));
}
